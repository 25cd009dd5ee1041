/*
 * Turns text-state settings and a run of glyphs into drawing, advances and boxes. GlyphSpace takes
 * its numbers from the text state once per run; writeGlyphBoxes and drawUserFontGlyphs then walk
 * the records with the same running sum of scaled displacement and spacing, so measured and drawn
 * positions agree. Drawing ends by moving the context's text matrix and measuring leaves it alone,
 * so a run's boxes must be asked for before it is drawn.
 */
#include "renderer/fonts/TextRendering.h"

#include <cfloat>
#include <cmath>

#include "renderer/context/TextOperations.h"

namespace {

// At half width and size 20, h is 10 and a spacing of 1 becomes 0.1; the later product with h
// gives 1 again. A NaN h fails the comparison and leaves the spacing as it is.
double perH(double a_Value, double a_H) { return std::fabs(a_H) > DBL_EPSILON ? a_Value / a_H : a_Value; }

}  // namespace

// Members initialise in the order of their declaration, so h must stay declared ahead of the two
// spacings that divide by it.
GlyphSpace::GlyphSpace(const TextState& a_State)
    : fontSize(a_State.fontSize),
      h(a_State.horizontalScaling * a_State.fontSize / 100.0),
      charSpacing(perH(a_State.charSpacing, h)),
      wordSpacing(perH(a_State.wordSpacing, h)),
      glyphMatrix(h, 0, 0, a_State.fontSize, 0, -a_State.rise) {}

Point transformPoint(const Matrix& a_Matrix, double a_X, double a_Y) {
  return Point{a_Matrix.xx * a_X + a_Matrix.xy * a_Y + a_Matrix.x0, a_Matrix.yx * a_X + a_Matrix.yy * a_Y + a_Matrix.y0};
}

Point transformDistance(const Matrix& a_Matrix, double a_X, double a_Y) {
  return Point{a_Matrix.xx * a_X + a_Matrix.xy * a_Y, a_Matrix.yx * a_X + a_Matrix.yy * a_Y};
}

void advanceTextByRun(TextState& a_State, double a_Tx, double a_Ty) {
  // A run whose advance is no number leaves the text matrix usable.
  if (std::isfinite(a_Tx) && std::isfinite(a_Ty)) {
    translateTextMatrix(a_State, a_Tx, a_Ty);
  }
}

Matrix glyphToDevice(DrawingContext& a_Context, const GlyphSpace& a_Space) {
  return multiplyMatrix(a_Space.glyphMatrix, multiplyMatrix(a_Context.textState().textMatrix, a_Context.getCtm()));
}

void writeGlyphBoxes(const Matrix& a_Device, const GlyphSpace& a_Space, const Glyphs& a_Run, double a_Scale,
                     double a_Top, double a_Bottom, double* a_pBoxes) {
  const cairo_glyph_t* t_pRecords = a_Run.records();
  if (t_pRecords == nullptr) {
    return;
  }
  // Offsets carry no translation and are the same for every glyph, so they are computed once.
  const Point t_Top = transformDistance(a_Device, 0.0, a_Top);
  const Point t_Bottom = transformDistance(a_Device, 0.0, a_Bottom);
  double t_X = 0.0;
  double t_Y = 0.0;
  for (int32_t t_Glyph = 0; t_Glyph < a_Run.count(); ++t_Glyph) {
    const double t_Dx = t_pRecords[t_Glyph].x * a_Scale + a_Space.spacing(a_Run, t_Glyph);
    const double t_Dy = t_pRecords[t_Glyph].y * a_Scale;
    const Point t_Origin = transformPoint(a_Device, t_X, t_Y);
    const Point t_Advance = transformDistance(a_Device, t_Dx, t_Dy);
    double* t_pBox = a_pBoxes + static_cast<size_t>(t_Glyph) * 8;
    t_pBox[0] = t_Origin.x;
    t_pBox[1] = t_Origin.y;
    t_pBox[2] = t_Top.x;
    t_pBox[3] = t_Top.y;
    t_pBox[4] = t_Bottom.x;
    t_pBox[5] = t_Bottom.y;
    t_pBox[6] = t_Advance.x;
    t_pBox[7] = t_Advance.y;
    t_X += t_Dx;
    t_Y += t_Dy;
  }
}

void drawUserFontGlyphs(DrawingContext& a_Context, const Glyphs& a_Run, const Matrix& a_FontMatrix,
                        const std::function<bool(uint32_t)>& a_DrawGlyph) {
  // A copy, so that a replayed panel cannot change the values this run is laid out with.
  const TextState t_State = a_Context.textState();
  const GlyphSpace t_Space(t_State);
  if (t_Space.empty()) {
    return;
  }
  const double t_Scale = a_FontMatrix.xx * 1000.0;
  a_Context.doSaveGraphicsState();
  // Without glyph space (a matrix that cannot be inverted) the glyphs would
  // land unscaled: they are left out, the run still advances.
  const bool t_InGlyphSpace =
      a_Context.concatCtmChecked(t_State.textMatrix) && a_Context.concatCtmChecked(t_Space.glyphMatrix);
  const bool t_Draws = t_InGlyphSpace && a_DrawGlyph && t_State.renderingMode != kTextInvisible;
  const cairo_glyph_t* t_pRecords = a_Run.records();
  double t_X = 0.0;
  double t_Y = 0.0;
  for (int32_t t_Glyph = 0; t_pRecords != nullptr && t_Glyph < a_Run.count(); ++t_Glyph) {
    const double t_Dx = t_pRecords[t_Glyph].x * t_Scale + t_Space.spacing(a_Run, t_Glyph);
    const double t_Dy = t_pRecords[t_Glyph].y * t_Scale;
    if (t_Draws) {
      a_Context.doSaveGraphicsState();
      if (a_Context.concatCtmChecked(a_FontMatrix) &&
          !a_DrawGlyph(static_cast<uint32_t>(t_pRecords[t_Glyph].index))) {
        // No restore here: the context may no longer exist, so both saves stay open.
        return;
      }
      a_Context.doRestoreGraphicsState();
    }
    if (t_InGlyphSpace) {
      // Done after the inner restore, so that the step stays in the matrix for the next glyph.
      a_Context.translateCtm(t_Dx, t_Dy);
    }
    t_X += t_Dx;
    t_Y += t_Dy;
  }
  a_Context.doRestoreGraphicsState();
  // Must follow the restore, which would otherwise bring back the old text matrix and lose the
  // advance.
  advanceTextByRun(a_Context.textState(), t_X * t_Space.h, t_Y * t_Space.fontSize);
}

int32_t userFontGlyphBoxes(DrawingContext& a_Context, const Glyphs& a_Run, const Matrix& a_FontMatrix,
                           double a_BoxY0, double a_BoxY1, double* a_pBoxes) {
  const GlyphSpace t_Space(a_Context.textState());
  if (t_Space.empty()) {
    return 1;
  }
  // The font's box counts y upwards and glyph space downwards, so the ends swap and change sign:
  // -200 to 800 gives top -800 and bottom 200.
  writeGlyphBoxes(glyphToDevice(a_Context, t_Space), t_Space, a_Run, a_FontMatrix.xx * 1000.0, -a_BoxY1, -a_BoxY0,
                  a_pBoxes);
  return 1;
}
