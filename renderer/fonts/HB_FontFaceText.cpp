// Text drawing and measuring of a font face.
#include <cfloat>
#include <cmath>
#include <vector>

#include "base/CError.h"
#include "renderer/context/TextOperations.h"
#include "renderer/fonts/Glyphs.h"
#include "renderer/fonts/HB_FontFace.h"
#include "renderer/fonts/TextRendering.h"

namespace {

// FreeType sets no glyph size above 65535 pixels per em, and cairo fails its
// context for good when it cannot: such glyphs are not drawn or measured.
bool sizeFitsFreeType(DrawingContext& a_Context) {
  Matrix t_Font;
  a_Context.getFontMatrix(t_Font);
  double t_ScaleX = 1.0;
  double t_ScaleY = 1.0;
  if (cairo_t* t_pCairo = a_Context.cairo()) {
    cairo_surface_get_device_scale(cairo_get_target(t_pCairo), &t_ScaleX, &t_ScaleY);
  }
  // cairo rasterises at the size in device pixels, so the surface's device scale counts too: a
  // font size of 1 under a user-space scale of 40000 on a surface with device scale 2 gives 80000
  // and is refused.
  const Matrix t_Device =
      multiplyMatrix(multiplyMatrix(t_Font, a_Context.getCtm()), Matrix(t_ScaleX, 0, 0, t_ScaleY, 0, 0));
  // cairo's scale factors of the glyph size: the length of the x basis
  // vector, and the area over it.
  const double t_X = std::hypot(t_Device.xx, t_Device.yx);
  // A zero x basis vector would divide by zero; the height then counts as 0 and the size passes.
  const double t_Y = t_X > 0.0 ? std::fabs(t_Device.xx * t_Device.yy - t_Device.yx * t_Device.xy) / t_X : 0.0;
  // Written as "not above" so that a NaN in the matrix fails the comparison and is refused like a
  // size that is too large.
  if (t_X <= 65535.0 && t_Y <= 65535.0) {
    return true;
  }
  CError::Warning("HB_FontFace: glyphs of more than 65535 pixels per em are not drawn");
  return false;
}

// Runs a_Step in glyph space (the text matrix, then a_Glyph, after the
// user-space matrix) between a cairo save and restore. A text matrix or
// glyph matrix without inverse gives no glyph space: nothing is done.
template <typename Step>
bool inGlyphSpace(DrawingContext& a_Context, const Matrix& a_Glyph, Step a_Step) {
  // Whatever the step sets in the graphics state (matrix, font face, font options) ends with the
  // restore. A cairo path is not part of that state, so outlines added by the step survive and can
  // be stroked or clipped under the caller's matrix.
  a_Context.save();
  bool t_Done = a_Context.concatCtmChecked(a_Context.textState().textMatrix) &&
                a_Context.concatCtmChecked(a_Glyph) && sizeFitsFreeType(a_Context);
  if (t_Done) {
    t_Done = a_Step();
  }
  a_Context.restore();
  return t_Done;
}

}  // namespace

void HB_FontFace::setFontOptions(DrawingContext* a_pContext) const {
  if (cairo_t* t_pCairo = a_pContext->cairo()) {
    cairo_set_font_options(t_pCairo, m_pFontOptions);
  }
}

bool HB_FontFace::renderGlyphs(DrawingContext* a_pContext, const cairo_glyph_t* a_pRecords, int32_t a_Count,
                               const Matrix& a_Glyph) {
  if (a_pContext == nullptr || a_Count < 0) {
    return false;
  }
  DrawingContext& t_Context = *a_pContext;
  const int32_t t_Mode = t_Context.textState().renderingMode;
  if (a_Count == 0 || a_pRecords == nullptr || t_Mode == kTextInvisible) {
    return true;
  }
  auto t_Fill = [&] {
    return cairoFace(a_pContext) && (t_Context.showGlyphs(a_pRecords, a_Count), true);
  };
  auto t_Outline = [&] {
    return cairoFace(a_pContext) && (t_Context.glyphPath(a_pRecords, a_Count), true);
  };
  switch (t_Mode) {
    case kTextFill:
      t_Context.newPath();
      return inGlyphSpace(t_Context, a_Glyph, t_Fill);
    case kTextStroke:
      t_Context.newPath();
      // The negated test also sends a NaN width this way.
      if (!(t_Context.getLineWidth() > 0.0)) {
        return true;
      }
      if (!inGlyphSpace(t_Context, a_Glyph, t_Outline)) {
        return false;
      }
      // Stroked after the restore, so the pen has the width and shape of user space and is not
      // stretched by the text and glyph matrices.
      t_Context.doStroke(false);
      return true;
    case kTextFillStroke:
      t_Context.newPath();
      if (!(t_Context.getLineWidth() > 0.0)) {
        return inGlyphSpace(t_Context, a_Glyph, t_Fill);
      }
      // Fill and stroke of one glyph are finished before the next begins, so where glyphs overlap
      // the later fill covers the earlier stroke. One fill and one stroke over the whole run would
      // put all strokes on top.
      for (int32_t t_Glyph = 0; t_Glyph < a_Count; ++t_Glyph) {
        const cairo_glyph_t* t_pRecord = a_pRecords + t_Glyph;
        const bool t_Drawn = inGlyphSpace(t_Context, a_Glyph, [&] {
          if (!cairoFace(a_pContext)) {
            return false;
          }
          t_Context.showGlyphs(t_pRecord, 1);
          t_Context.glyphPath(t_pRecord, 1);
          return true;
        });
        if (!t_Drawn) {
          return false;
        }
        t_Context.doStroke(false);
      }
      return true;
    // Unlike the painting modes, these start no new path: outlines of earlier runs must stay in it
    // for the later clip.
    case kTextFillClip:
    case kTextStrokeClip:
    case kTextFillStrokeClip:
    case kTextClip:
      // The outlines stay in the path for the end of the text object.
      return inGlyphSpace(t_Context, a_Glyph, t_Outline);
    default:
      return true;
  }
}

bool HB_FontFace::showGlyphs(DrawingContext* a_pContext, Glyphs& a_Run, bool a_FitToWidths) {
  if (a_pContext == nullptr) {
    return false;
  }
  // A copy, because the context's own text state is changed by the advance at the end.
  const TextState t_State = a_pContext->textState();
  const GlyphSpace t_Space(t_State);
  if (t_Space.empty()) {
    return true;
  }
  // The glyph matrix carries the font size, so cairo's own size must be 1 or it would be applied
  // twice.
  a_pContext->setFontSize(1.0);
  setFontOptions(a_pContext);
  cairo_glyph_t* t_pRecords = a_Run.records();
  const int32_t t_Count = t_pRecords != nullptr ? a_Run.count() : 0;
  double t_X = 0.0;
  double t_Y = 0.0;
  bool t_Result = true;
  if (!a_FitToWidths) {
    // The displacements become positions for cairo and are put back after.
    std::vector<double> t_Saved(static_cast<size_t>(t_Count) * 2);
    // Displacements 0.5 and 0.6 without spacing become positions 0 and 0.5, and the sum 1.1 is the
    // advance of the run.
    for (int32_t t_Glyph = 0; t_Glyph < t_Count; ++t_Glyph) {
      cairo_glyph_t& t_Record = t_pRecords[t_Glyph];
      t_Saved[2 * t_Glyph] = t_Record.x;
      t_Saved[2 * t_Glyph + 1] = t_Record.y;
      t_Record.x = t_X;
      t_Record.y = t_Y;
      t_X += t_Saved[2 * t_Glyph] + t_Space.spacing(a_Run, t_Glyph);
      t_Y += t_Saved[2 * t_Glyph + 1];
    }
    // Testing the sums is enough: once an infinity or NaN has entered a sum, no later addition
    // makes it finite again.
    if (std::isfinite(t_X) && std::isfinite(t_Y)) {
      t_Result = renderGlyphs(a_pContext, t_pRecords, t_Count, t_Space.glyphMatrix);
    } else {
      CError::Warning("HB_FontFace::showGlyphs: a run whose positions are no finite numbers is not drawn");
      t_Result = false;
    }
    // Put back also when drawing failed, since the caller's run must keep its displacements.
    for (int32_t t_Glyph = 0; t_Glyph < t_Count; ++t_Glyph) {
      t_pRecords[t_Glyph].x = t_Saved[2 * t_Glyph];
      t_pRecords[t_Glyph].y = t_Saved[2 * t_Glyph + 1];
    }
    advanceTextByRun(a_pContext->textState(), t_X * t_Space.h, t_Y * t_Space.fontSize);
    return t_Result;
  }
  for (int32_t t_Glyph = 0; t_Glyph < t_Count; ++t_Glyph) {
    const cairo_glyph_t t_Record = t_pRecords[t_Glyph];
    const double t_Width = glyphWidths(static_cast<uint32_t>(t_Record.index));
    // A displacement of 0.6 for a glyph whose own advance is 0.5 gives a ratio of 1.2. A glyph
    // without advance is drawn unstretched.
    const double t_Ratio = t_Width > 0.0 ? t_Record.x / t_Width : 1.0;
    // Character and word spacing are added outside the ratio: they move the next glyph but do not
    // widen this one.
    const double t_Advance = t_Record.x * t_Space.h + t_State.charSpacing +
                             (a_Run.receivesWordSpacing(t_Glyph) ? t_State.wordSpacing : 0.0);
    // The record sits at the origin because its place is the matrix's translation; a position in
    // the record would be stretched along with the glyph.
    const cairo_glyph_t t_AtOrigin{t_Record.index, 0.0, 0.0};
    const Matrix t_Stretched(t_Ratio * t_Space.h, 0, 0, t_Space.fontSize, t_X, t_Y - t_State.rise);
    // The call stands left of the &&, so the remaining glyphs are still drawn after one fails,
    // while the failure stays in the result.
    t_Result = renderGlyphs(a_pContext, &t_AtOrigin, 1, t_Stretched) && t_Result;
    t_X += t_Advance;
    t_Y += t_Record.y;
  }
  advanceTextByRun(a_pContext->textState(), t_X, t_Y);
  return t_Result;
}

void HB_FontFace::showGlyphsWithKernings(DrawingContext* a_pContext, Glyphs& a_Run) {
  if (a_pContext == nullptr) {
    return;
  }
  const TextState t_State = a_pContext->textState();
  // A font matrix this close to 0 draws nothing, and cairo fails its
  // context on one without inverse, as in the other form.
  if (GlyphSpace(t_State).empty()) {
    return;
  }
  const double t_Scale = t_State.horizontalScaling / 100.0;
  const double t_Inverse = std::fabs(t_Scale) < DBL_EPSILON ? 1.0 : 1.0 / t_Scale;
  // The horizontal scale holds for this run only: left in the user-space
  // matrix it would shrink everything drawn after it.
  const Matrix t_Ctm = a_pContext->getCtm();
  if (!a_pContext->concatCtmChecked(Matrix(t_Scale, 0, 0, 1.0, 0, 0))) {
    return;
  }
  cairo_glyph_t* t_pRecords = a_Run.records();
  const int32_t t_Count = t_pRecords != nullptr ? a_Run.count() : 0;
  std::vector<double> t_Saved(static_cast<size_t>(t_Count));
  for (int32_t t_Glyph = 0; t_Glyph < t_Count; ++t_Glyph) {
    t_Saved[t_Glyph] = t_pRecords[t_Glyph].x;
    t_pRecords[t_Glyph].x *= t_Inverse;
  }
  a_pContext->setFontSize(t_State.fontSize);
  setFontOptions(a_pContext);
  renderGlyphs(a_pContext, t_pRecords, t_Count, Matrix());
  for (int32_t t_Glyph = 0; t_Glyph < t_Count; ++t_Glyph) {
    t_pRecords[t_Glyph].x = t_Saved[t_Glyph];
  }
  a_pContext->setMatrix(t_Ctm);
}

bool HB_FontFace::glyphBoxes(DrawingContext* a_pContext, const Glyphs& a_Run, int32_t a_Count, double* a_pBoxes) {
  // The face is put on the context last, so refused arguments leave the context untouched; it must
  // be there before the extents are read.
  if (a_pContext == nullptr || a_pBoxes == nullptr || a_Count < 0 || a_Run.count() != a_Count ||
      (a_Count > 0 && !a_Run.hasRecords()) || !cairoFace(a_pContext)) {
    return false;
  }
  const GlyphSpace t_Space(a_pContext->textState());
  // Success, but the caller's boxes are left as they were.
  if (t_Space.empty()) {
    return true;
  }
  const Matrix t_Device = glyphToDevice(*a_pContext, t_Space);
  // At size 1 the extents come out in em units. The size stays 1 afterwards.
  a_pContext->setFontSize(1.0);
  cairo_font_extents_t t_Extents{};
  if (!sizeFitsFreeType(*a_pContext)) {
    return false;
  }
  a_pContext->fontExtents(&t_Extents);
  // cairo gives the ascent as a positive height above the baseline while y grows downwards, so the
  // top edge is its negative.
  writeGlyphBoxes(t_Device, t_Space, a_Run, 1.0, -t_Extents.ascent, t_Extents.descent, a_pBoxes);
  return true;
}
