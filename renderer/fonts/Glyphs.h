// A run of glyphs as cairo takes it, and the renderer's glyph vector over one.
//
// The records are cairo's own glyph records, so a run goes to cairo without
// copying. A record's index is the glyph index in the font, or the character
// code shifted left by 8 bits while no glyph index is known. Beside the
// records a list of 16-bit cluster values marks the glyphs that receive word
// spacing: entry i is the glyph's character code, or the word-space code for
// a glyph set as a word space.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "renderer/include/ZubRendererGlyphVector.h"

class Glyphs {
 public:
  // count + 1 records of 24 bytes stay below 2^31 bytes.
  static constexpr int32_t kMaxCount = 89478484;
  static constexpr uint16_t kWordSpaceCode = 32;
  // The index of the record after the last glyph.
  static constexpr unsigned long kEndMark = 0xFFFFFFFFu;

  // Records for 1 to kMaxCount glyphs, zero-filled, and count + 1 cluster
  // entries of 0. Any other count, or a failed allocation, gives a run
  // without records; a negative count is taken as 0.
  explicit Glyphs(int32_t a_Count);
  // No records, count 0.
  Glyphs();
  Glyphs(const Glyphs& a_Other);
  Glyphs& operator=(const Glyphs& a_Other);
  ~Glyphs() = default;

  // Record a_Glyph becomes (glyph index or code << 8, x, y); its cluster entry
  // the word-space code with a_WordSpace, else the character code when that
  // is not 0. A glyph number outside 0 to count - 1, or a run without records,
  // changes nothing.
  void setGlyph(int32_t a_Glyph, uint16_t a_CharCode, uint16_t a_GlyphIndex, double a_X, double a_Y,
                bool a_WordSpace);

  // The records, or null for a run without records.
  cairo_glyph_t* records() { return m_pRecords.get(); }
  const cairo_glyph_t* records() const { return m_pRecords.get(); }
  // The number of glyphs given at creation; records exist for them only
  // when records() is not null.
  int32_t count() const { return m_Count; }
  bool hasRecords() const { return m_pRecords != nullptr; }
  // Cluster entry a_Glyph, 0 beyond the list.
  uint16_t cluster(int32_t a_Glyph) const;
  size_t clusterCount() const { return m_Clusters.size(); }
  bool receivesWordSpacing(int32_t a_Glyph) const { return cluster(a_Glyph) == m_WordSpaceCode; }
  // The character code of a record: its index shifted right by 8 bits, or,
  // for an index from 1 to 255, the cluster entry.
  uint16_t charCode(int32_t a_Glyph) const;
  // Records set with an index other than 0 and 0xFFFF.
  uint32_t nonEmptyCount() const { return m_NonEmptyCount; }

 private:
  void makeRecords(int32_t a_Count);
  bool holds(int32_t a_Glyph) const { return m_pRecords != nullptr && a_Glyph >= 0 && a_Glyph < m_Count; }

  std::unique_ptr<cairo_glyph_t[]> m_pRecords;
  int32_t m_Count = 0;
  std::vector<uint16_t> m_Clusters;
  uint16_t m_WordSpaceCode = kWordSpaceCode;
  uint32_t m_NonEmptyCount = 0;
};

class ZubRendererImplGlyphVector : public ZubRendererGlyphVector {
 public:
  explicit ZubRendererImplGlyphVector(int32_t a_Count) : m_Glyphs(a_Count) {}
  ZubRendererImplGlyphVector() = default;

  void setGlyph(int32_t a_Glyph, uint16_t a_CharCode, uint16_t a_GlyphIndex, double a_X, double a_Y,
                bool a_WordSpace) override {
    m_Glyphs.setGlyph(a_Glyph, a_CharCode, a_GlyphIndex, a_X, a_Y, a_WordSpace);
  }
  ZubRendererGlyphVector* clone() override;

  Glyphs& glyphs() { return m_Glyphs; }
  const Glyphs& glyphs() const { return m_Glyphs; }

 private:
  Glyphs m_Glyphs;
};
