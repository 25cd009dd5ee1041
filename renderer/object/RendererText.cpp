// The renderer object's text on its drawing context: the Draw_ parts of the
// generated text-state operations (RendererOperations.h), glyph drawing and
// measuring in the current font, and the glyphs of user fonts.
#include <algorithm>
#include <functional>
#include <memory>

#include "base/CError.h"
#include "renderer/context/DrawingContext.h"
#include "renderer/context/TextOperations.h"
#include "renderer/fonts/Glyphs.h"
#include "renderer/fonts/HB_FontFace.h"
#include "renderer/fonts/TextRendering.h"
#include "renderer/include/ZubRendererResourceCallback.h"
#include "renderer/object/ZubRendererImpl.h"

// Sets text parameters in the drawing context's text state, then draws, measures and maps glyphs
// with the font that state holds. The Draw_ setters use m_pContext untested, so a context must
// exist when they are called, while the glyph operations check for one themselves. A run goes
// either to the font's face or, for a user font, glyph by glyph back into the owning renderer,
// which replays a recorded panel for each. Such a panel may itself draw text, so this path can
// re-enter itself; m_ReplayedGlyphs bounds that nesting, and m_Resources is switched and restored
// around each replay.
void ZubRendererImpl::Draw_doCharSpacing(double a_Spacing) { m_pContext->textState().charSpacing = a_Spacing; }

void ZubRendererImpl::Draw_doWordSpacing(double a_Spacing) { m_pContext->textState().wordSpacing = a_Spacing; }

void ZubRendererImpl::Draw_doHorizontalScaling(double a_Percent) {
  m_pContext->textState().horizontalScaling = a_Percent;
}

void ZubRendererImpl::Draw_doTextLeading(double a_Leading) { m_pContext->textState().leading = a_Leading; }

// The stored code is not the PDF number: 3 is stored as 4 and 7 as 8, while 0 stays 0. A value
// read from renderingMode must therefore not be passed back in here.
void ZubRendererImpl::Draw_doTextRenderingMode(int32_t a_Mode) { setPdfTextRenderingMode(*m_pContext, a_Mode); }

// Stored negated: the glyph drawing reads it so.
void ZubRendererImpl::Draw_doTextRise(double a_Rise) { m_pContext->textState().rise = -a_Rise; }

// The offset is scaled by the line matrix: (5, 5) under (2, 0, 0, 2, 10, 20) moves the line origin
// to (20, 30).
void ZubRendererImpl::Draw_doMoveTextPosition(double a_Tx, double a_Ty) {
  moveTextPosition(m_pContext->textState(), a_Tx, a_Ty);
}

void ZubRendererImpl::Draw_doTextMatrix(double a_A, double a_B, double a_C, double a_D, double a_E, double a_F) {
  setTextMatrix(m_pContext->textState(), Matrix(a_A, a_B, a_C, a_D, a_E, a_F));
}

// Only the text matrix is scaled; the line matrix keeps its values.
void ZubRendererImpl::Draw_doScaleTextMatrix(double a_Sx, double a_Sy) {
  scaleTextMatrix(m_pContext->textState(), a_Sx, a_Sy);
}

void ZubRendererImpl::Draw_doTextAdvance(double a_Advance) { advanceText(m_pContext->textState(), a_Advance); }

// The leading is scaled too: 12 under a vertical scale of 2 lowers y by 24, from 30 to 6.
void ZubRendererImpl::Draw_doNextLine() { nextLine(m_pContext->textState()); }

namespace {

// The run of a vector that this library made; none for any other.
Glyphs* RunOf(ZubRendererGlyphVector* a_pVector) {
  // The cast also yields null for a null vector, so callers need one test for both cases. The
  // result points into the vector and is valid only as long as it lives.
  auto* t_pVector = dynamic_cast<ZubRendererImplGlyphVector*>(a_pVector);
  return t_pVector != nullptr ? &t_pVector->glyphs() : nullptr;
}

// A face draws through cairo; a user font replays each glyph's panel
// through its owner.
void DrawGlyphs(ZubRendererImplFont& a_Font, DrawingContext& a_Context, Glyphs& a_Run) {
  if (HB_FontFace* t_pFace = a_Font.face()) {
    t_pFace->showGlyphs(&a_Context, a_Run, a_Font.fitToWidths());
    return;
  }
  std::function<bool(uint32_t)> t_DrawGlyph;
  if (ZubRendererImpl* t_pOwner = a_Font.owner()) {
    // Returning false stops the run before the lost context is used again: if 'a' ends the
    // document, the 'b' after it is not drawn.
    t_DrawGlyph = [&a_Font, &a_Context, t_pOwner](uint32_t a_Code) {
      t_pOwner->drawUserFontGlyph(static_cast<int32_t>(a_Code), a_Font.fontHandle(), a_Font.resources());
      // The caller's callback may have ended the document.
      return t_pOwner->drawingContext() == &a_Context;
    };
  }
  drawUserFontGlyphs(a_Context, a_Run, a_Font.fontMatrix(), t_DrawGlyph);
}

int32_t GlyphBoxes(ZubRendererImplFont& a_Font, DrawingContext& a_Context, const Glyphs& a_Run, int32_t a_Count,
                   double* a_pBoxes) {
  // The count must match the run exactly. Asking for 3 boxes of a run of 2 returns 0 and leaves
  // the caller's array untouched.
  if (a_pBoxes == nullptr || a_Run.count() != a_Count || a_Count < 0) {
    return 0;
  }
  // Each glyph takes eight doubles, so a run of two needs room for 16 and the second record starts
  // at index 8.
  if (HB_FontFace* t_pFace = a_Font.face()) {
    // The records are zeros where the face measures nothing.
    std::fill(a_pBoxes, a_pBoxes + static_cast<size_t>(a_Count) * 8, 0.0);
    return t_pFace->glyphBoxes(&a_Context, a_Run, a_Count, a_pBoxes) ? 1 : 0;
  }
  const double* t_pBox = a_Font.bbox();
  return userFontGlyphBoxes(a_Context, a_Run, a_Font.fontMatrix(), t_pBox[1], t_pBox[3], a_pBoxes);
}

}  // namespace

void ZubRendererImpl::doDrawGlyphs(ZubRendererGlyphVector* a_pGlyphs, int32_t a_Count) {
  CError::Info("RENDERER %p Context %p: doDrawGlyphs[%d chars]", Self(), Ctx(), a_Count);
  const Busy t_Busy(*this);
  // The operation owns the vector in every case; the count is the trace's.
  const std::unique_ptr<ZubRendererGlyphVector> t_pVector(a_pGlyphs);
  // This copy keeps the font alive through the run, since a glyph's panel may set another font in
  // the text state.
  const std::shared_ptr<ZubRendererImplFont> t_pFont = currentFont();
  if (Glyphs* t_pRun = RunOf(a_pGlyphs); t_pRun != nullptr && t_pFont != nullptr && m_pContext != nullptr) {
    DrawGlyphs(*t_pFont, *m_pContext, *t_pRun);
  }
}

// Records here hold positions rather than advances: 130 draws at x 130 from a text origin of 0,
// and the text matrix does not move. The vector is deleted on return, as in doDrawGlyphs.
void ZubRendererImpl::doDrawGlyphsWithKernings(ZubRendererGlyphVector* a_pGlyphs, int32_t a_Count) {
  CError::Info("RENDERER %p Context %p: doDrawGlyphsWithKernings[%d chars]", Self(), Ctx(), a_Count);
  const std::unique_ptr<ZubRendererGlyphVector> t_pVector(a_pGlyphs);
  const std::shared_ptr<ZubRendererImplFont> t_pFont = currentFont();
  Glyphs* t_pRun = RunOf(a_pGlyphs);
  // A user font draws nothing in this form.
  if (t_pRun != nullptr && t_pFont != nullptr && t_pFont->face() != nullptr && m_pContext != nullptr) {
    t_pFont->face()->showGlyphsWithKernings(m_pContext, *t_pRun);
  }
}

// The vector is only borrowed, so a caller can measure it and then hand it to a drawing operation,
// which deletes it.
int32_t ZubRendererImpl::getGlyphBoxes(ZubRendererGlyphVector* a_pGlyphs, int32_t a_Count, double* a_pBoxes) {
  const std::shared_ptr<ZubRendererImplFont> t_pFont = currentFont();
  Glyphs* t_pRun = RunOf(a_pGlyphs);
  if (t_pRun == nullptr || t_pFont == nullptr || m_pContext == nullptr) {
    return 0;
  }
  return GlyphBoxes(*t_pFont, *m_pContext, *t_pRun, a_Count, a_pBoxes);
}

int32_t ZubRendererImpl::mapCharacter(const char* a_pGlyphName, int32_t a_CharCode, uint16_t* a_pUnicode,
                                      uint16_t* a_pGlyphIndex) {
  const std::shared_ptr<ZubRendererImplFont> t_pFont = currentFont();
  if (t_pFont == nullptr) {
    return 0;
  }
  // Only the low byte of the code counts: 0x148 is looked up as 0x48, 'H'.
  return t_pFont->mapCharacter(a_pGlyphName, static_cast<uint8_t>(a_CharCode & 0xFF), a_pUnicode, a_pGlyphIndex);
}

void ZubRendererImpl::drawUserFontGlyph(int32_t a_GlyphCode, uintptr_t a_Font, uintptr_t a_Resources) {
  CError::Info("RENDERER %p: drawUserFontGlyph(%d, %p, %p)", Self(), a_GlyphCode, Handle(a_Font), Handle(a_Resources));
  if (m_pCallback == nullptr) {
    return;
  }
  const uintptr_t t_Glyph = m_pCallback->findGlyph(a_Font, a_GlyphCode);
  // The shared pointer holds the panel through its replay, whose own glyph lookups go through the
  // same cache.
  const std::shared_ptr<ZubRendererImplPanel> t_pPanel = t_Glyph != 0 ? m_GlyphCache.get(t_Glyph) : nullptr;
  if (t_pPanel == nullptr) {
    CError::Info("RENDERER GLYPH DESCRIPTION NOT FOUND.\n");
    return;
  }
  // A glyph panel that draws its own glyph, directly or through others,
  // would replay without end.
  if (std::find(m_ReplayedGlyphs.begin(), m_ReplayedGlyphs.end(), t_Glyph) != m_ReplayedGlyphs.end()) {
    CError::Warning("RENDERER %p: drawUserFontGlyph(%d, %p): a glyph panel inside its own replay is not drawn", Self(),
                    a_GlyphCode, Handle(a_Font));
    return;
  }
  // The list holds the glyphs still being replayed, so its size is the nesting depth. With a limit
  // of 32, a chain starting at code 98 is drawn up to 129, and 130 is refused.
  if (m_ReplayedGlyphs.size() >= static_cast<size_t>(kMaxGlyphDepth)) {
    CError::Warning("RENDERER %p: drawUserFontGlyph(%d, %p): glyph panels nested deeper than %d are not drawn",
                    Self(), a_GlyphCode, Handle(a_Font), kMaxGlyphDepth);
    return;
  }
  const uintptr_t t_Saved = m_Resources;
  const ZubRendererImplMacro* t_pRecording = t_pPanel->recorder();
  // Names inside the panel resolve against the recording's own resources first, then the font's;
  // with neither, the current ones stay in force.
  if (t_pRecording != nullptr && t_pRecording->resources() != 0) {
    m_Resources = t_pRecording->resources();
  } else if (a_Resources != 0) {
    m_Resources = a_Resources;
  }
  m_ReplayedGlyphs.push_back(t_Glyph);
  ReplayWithinBudget(*t_pPanel);
  m_ReplayedGlyphs.pop_back();
  // Restored so that whatever was drawing the text finds its own names again.
  m_Resources = t_Saved;
}
