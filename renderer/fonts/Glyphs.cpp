/*
 * Stores a run of glyphs as cairo records with a parallel list of cluster values, and copies such
 * runs. The records are fixed at creation, and setGlyph then fills them one by one. A run that got
 * no records still has its count, and setGlyph does nothing on it.
 */
#include "renderer/fonts/Glyphs.h"

#include <algorithm>
#include <new>

static_assert(sizeof(cairo_glyph_t) == 24, "a glyph record is cairo's 24-byte record");

Glyphs::Glyphs(int32_t a_Count) : m_Count(std::max(a_Count, 0)) {
  makeRecords(m_Count);
  if (m_pRecords) {
    m_Clusters.assign(static_cast<size_t>(m_Count) + 1, 0);
  }
}

// An empty run's list has room for a short line of text.
Glyphs::Glyphs() : m_Clusters(250, 0) {}

Glyphs::Glyphs(const Glyphs& a_Other) { *this = a_Other; }

Glyphs& Glyphs::operator=(const Glyphs& a_Other) {
  if (this == &a_Other) {
    return *this;
  }
  // If the new allocation fails, the copy has the source's count and clusters but no records, so
  // test hasRecords() before reading them.
  m_pRecords.reset();
  m_Count = a_Other.m_Count;
  if (a_Other.m_pRecords) {
    makeRecords(m_Count);
    if (m_pRecords) {
      std::copy_n(a_Other.m_pRecords.get(), m_Count, m_pRecords.get());
    }
  }
  m_Clusters = a_Other.m_Clusters;
  m_WordSpaceCode = a_Other.m_WordSpaceCode;
  m_NonEmptyCount = a_Other.m_NonEmptyCount;
  return *this;
}

void Glyphs::makeRecords(int32_t a_Count) {
  if (a_Count < 1 || a_Count > kMaxCount) {
    return;
  }
  m_pRecords.reset(new (std::nothrow) cairo_glyph_t[static_cast<size_t>(a_Count) + 1]());
  if (m_pRecords) {
    m_pRecords[a_Count].index = kEndMark;
  }
}

void Glyphs::setGlyph(int32_t a_Glyph, uint16_t a_CharCode, uint16_t a_GlyphIndex, double a_X, double a_Y,
                      bool a_WordSpace) {
  if (!holds(a_Glyph)) {
    return;
  }
  // Without a glyph index, code 65 is stored as 65 << 8 = 16640, and charCode shifts it back to
  // 65.
  const unsigned long t_Index = a_GlyphIndex != 0 ? a_GlyphIndex : static_cast<unsigned long>(a_CharCode) << 8;
  m_pRecords[a_Glyph] = cairo_glyph_t{t_Index, a_X, a_Y};
  if (t_Index != 0 && t_Index != 0xFFFF) {
    ++m_NonEmptyCount;
  }
  if (!a_WordSpace && a_CharCode == 0) {
    return;
  }
  const size_t t_Entry = static_cast<size_t>(a_Glyph);
  if (t_Entry >= m_Clusters.size()) {
    m_Clusters.resize(t_Entry + 32, 0);
  }
  m_Clusters[t_Entry] = a_WordSpace ? m_WordSpaceCode : a_CharCode;
}

uint16_t Glyphs::cluster(int32_t a_Glyph) const {
  if (a_Glyph < 0 || static_cast<size_t>(a_Glyph) >= m_Clusters.size()) {
    return 0;
  }
  return m_Clusters[static_cast<size_t>(a_Glyph)];
}

uint16_t Glyphs::charCode(int32_t a_Glyph) const {
  if (!holds(a_Glyph)) {
    return 0;
  }
  const unsigned long t_Index = m_pRecords[a_Glyph].index;
  // The smallest shifted code is 1 << 8 = 256, so a smaller index must be a glyph index.
  if (t_Index >= 1 && t_Index <= 255) {
    return cluster(a_Glyph);
  }
  return static_cast<uint16_t>(t_Index >> 8);
}

ZubRendererGlyphVector* ZubRendererImplGlyphVector::clone() {
  auto* t_pClone = new ZubRendererImplGlyphVector();
  // The caller owns the new vector.
  t_pClone->m_Glyphs = m_Glyphs;
  return t_pClone;
}
