/*
 * Wraps a cairo context for drawing pages and checks values before they reach it, because a cairo
 * context that falls into its error state ignores all later drawing. Calls go through cr(), which
 * answers an inert context when there is none, and refused calls log a warning and leave the state
 * as it was. Open saves and groups are recorded in m_Frames, so that an end is passed to cairo
 * only when it matches the innermost beginning. startPageRect closes leftovers and stores the base
 * matrix that endPage and resetPage return to, while a refused page parks its context until
 * acceptPage. The measuring and shrinking of a raster page is handed to Downscale.h, after which a
 * new context is attached.
 */
#include "renderer/context/DrawingContext.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>

#include "base/CError.h"
#include "renderer/context/Downscale.h"
#include "renderer/context/PatternHolder.h"
#include "renderer/values/BlendMode.h"

namespace {

bool IsFinite(const Matrix& a_Matrix) {
  return std::isfinite(a_Matrix.xx) && std::isfinite(a_Matrix.yx) && std::isfinite(a_Matrix.xy) &&
         std::isfinite(a_Matrix.yy) && std::isfinite(a_Matrix.x0) && std::isfinite(a_Matrix.y0);
}

// What a cairo context keeps as its user-space matrix: finite entries and a
// finite determinant that is not 0 (cairo_matrix_invert alone lets a
// diagonal matrix of NaN or of huge values pass).
// No drawing survives a user space scaled or moved beyond this: cairo's
// device coordinates end near 2^23, and under such matrices cairo paints
// groups and patterns through surfaces larger than memory.
constexpr double kMaxMatrixEntry = 1e12;

// Tells whether cairo can take the matrix and later invert it. The matrix setters ask this before
// calling cairo, so a refused matrix never replaces a good one.
bool CairoKeeps(const Matrix& a_Matrix) {
  const double t_Determinant = a_Matrix.xx * a_Matrix.yy - a_Matrix.yx * a_Matrix.xy;
  if (!IsFinite(a_Matrix) || !std::isfinite(t_Determinant) || t_Determinant == 0.0) {
    return false;
  }
  for (const double t_Entry : {a_Matrix.xx, a_Matrix.yx, a_Matrix.xy, a_Matrix.yy, a_Matrix.x0, a_Matrix.y0}) {
    if (std::fabs(t_Entry) > kMaxMatrixEntry) {
      return false;
    }
  }
  // cairo inverts the matrix again for every pattern it paints, and asserts
  // (ending the process) when that inverse is no finite matrix: a
  // determinant near the smallest double passes the test above but has an
  // inverse beyond the doubles.
  const double t_Scale = 1.0 / t_Determinant;
  // The inverse written out, so that it can be tested before cairo needs it. A scale of 1e-160 on
  // both axes has finite entries and the nonzero determinant 1e-320, but 1 / 1e-320 overflows to
  // infinity, and the last test refuses it.
  const Matrix t_Inverse(a_Matrix.yy * t_Scale, -a_Matrix.yx * t_Scale, -a_Matrix.xy * t_Scale, a_Matrix.xx * t_Scale,
                         (a_Matrix.xy * a_Matrix.y0 - a_Matrix.yy * a_Matrix.x0) * t_Scale,
                         (a_Matrix.yx * a_Matrix.x0 - a_Matrix.xx * a_Matrix.y0) * t_Scale);
  const double t_InverseDeterminant = t_Inverse.xx * t_Inverse.yy - t_Inverse.yx * t_Inverse.xy;
  return std::isfinite(t_Scale) && IsFinite(t_Inverse) && std::isfinite(t_InverseDeterminant) &&
         t_InverseDeterminant != 0.0;
}

// A group begun in a user space shrunk beyond the bound is painted by cairo
// through more memory than there is when it ends.
bool GroupCanBePainted(const Matrix& a_Ctm) {
  const double t_Determinant = a_Ctm.xx * a_Ctm.yy - a_Ctm.yx * a_Ctm.xy;
  // Divided by the determinant, these four entries are those of the inverse, apart from sign and
  // place. A scale of 1e-13 gives 1e-13 / 1e-26 = 1e13, which is over the bound.
  for (const double t_Entry : {a_Ctm.xx, a_Ctm.yx, a_Ctm.xy, a_Ctm.yy}) {
    // Written as a negated comparison so that NaN, as from 0 / 0, also counts as too large.
    if (!(std::fabs(t_Entry / t_Determinant) <= kMaxMatrixEntry)) {
      return false;
    }
  }
  return true;
}

// cairo's device coordinates are fixed-point numbers within about 2^23.
constexpr double kMaxDeviceRadius = 16777216.0;
// A stroke wider than this in device units is drawn this wide: cairo's
// fixed-point offsets overflow beyond it, and its stroker then takes seconds
// or minutes on a single ellipse (a width of 1.3e11 took 17 s).
constexpr double kMaxDeviceLineWidth = 4194304.0;
// Arcs of more turns than this are drawn with one turn.
constexpr double kMaxTurns = 4.0;

bool AllFinite(std::initializer_list<double> a_Values) {
  return std::all_of(a_Values.begin(), a_Values.end(), [](double a_Value) { return std::isfinite(a_Value); });
}

// cairo reports empty extents as four zeros, which is how hasExtents tells that there is nothing.
bool AnyNonZero(double a_X1, double a_Y1, double a_X2, double a_Y2) {
  return a_X1 != 0.0 || a_Y1 != 0.0 || a_X2 != 0.0 || a_Y2 != 0.0;
}

// a_pWord has to be in lower case already, since letters are folded in a_pText alone, and just for
// A to Z.
bool EqualsNoCase(const char* a_pText, const char* a_pWord) {
  for (; *a_pText != '\0' && *a_pWord != '\0'; ++a_pText, ++a_pWord) {
    const char t_Lower = (*a_pText >= 'A' && *a_pText <= 'Z') ? static_cast<char>(*a_pText - 'A' + 'a') : *a_pText;
    if (t_Lower != *a_pWord) {
      return false;
    }
  }
  // Both texts have to end together: \"bests\" leaves an s against the end of \"best\" and doesn't
  // match.
  return *a_pText == *a_pWord;
}

}  // namespace

cairo_filter_t chooseImageFilter(cairo_t* a_pCairo, bool a_Smooth) {
  if (a_Smooth) {
    return CAIRO_FILTER_BILINEAR;
  }
  cairo_surface_t* t_pTarget = a_pCairo != nullptr ? cairo_get_target(a_pCairo) : nullptr;
  // Both stay 0 for a target that is no image surface, which leads to the nearest filter below.
  int32_t t_Width = 0;
  int32_t t_Height = 0;
  if (t_pTarget != nullptr && cairo_surface_get_type(t_pTarget) == CAIRO_SURFACE_TYPE_IMAGE) {
    t_Width = cairo_image_surface_get_width(t_pTarget);
    t_Height = cairo_image_surface_get_height(t_pTarget);
  }
  if (t_Width == 0 || t_Height == 0) {
    return CAIRO_FILTER_NEAREST;
  }
  // The extents are those of the target surface, not of the image to be drawn. On a 100 x 100
  // target a scale of 400 covers about 400 x 401 pixels, which measures about 4.0 and selects
  // nearest; a scale of 100 measures about 1 and selects bilinear. A measurement that fails
  // answers 0.0 and so also ends in bilinear.
  return ctmScaledSize(a_pCairo, &t_Height, &t_Width) >= 3.5 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR;
}

DrawingContext::~DrawingContext() {
  m_Holder.setSurface(nullptr);
  replaceCairo(nullptr);
  // refusePage moves the context out of m_pCairo when it parks it, so the parked one is a separate
  // reference that replaceCairo above hasn't released.
  if (m_pParkedCairo != nullptr) {
    cairo_destroy(m_pParkedCairo);
  }
}

cairo_t* DrawingContext::cr() const {
  // cairo's inert context: every call on it is ignored, none crashes.
  static cairo_t* const s_pNoContext = cairo_create(nullptr);
  // The inert context is in cairo's error state, so code that looks at cairo_status(cr()), such as
  // currentSource(), treats a missing context like a failed one.
  return m_pCairo != nullptr ? m_pCairo : s_pNoContext;
}

// Takes over the caller's reference to a_pCairo. The recorded frames go too, because the saves and
// groups they stand for belonged to the context just destroyed.
void DrawingContext::replaceCairo(cairo_t* a_pCairo) {
  if (m_pCairo != nullptr) {
    cairo_destroy(m_pCairo);
  }
  m_pCairo = a_pCairo;
  m_Frames.clear();
  m_Groups = 0;
}

// The answer is false in every case, so that callers can return it directly or write a check as
// \"good || refuse(...)\".
bool DrawingContext::refuse(const char* a_pOperation, const char* a_pReason) {
  CError::Warning("DrawingContext::%s refused: %s", a_pOperation, a_pReason);
  return false;
}

bool DrawingContext::acceptsMatrix(const char* a_pOperation, const Matrix& a_Matrix) {
  if (!CairoKeeps(a_Matrix)) {
    return refuse(a_pOperation, "the user-space matrix would not be invertible");
  }
  return true;
}

bool DrawingContext::acceptsPattern(const char* a_pOperation, cairo_pattern_t* a_pPattern) {
  return acceptsObject(a_pOperation, a_pPattern != nullptr,
                       a_pPattern ? cairo_pattern_status(a_pPattern) : CAIRO_STATUS_SUCCESS);
}

bool DrawingContext::acceptsSurface(const char* a_pOperation, cairo_surface_t* a_pSurface) {
  return acceptsObject(a_pOperation, a_pSurface != nullptr,
                       a_pSurface ? cairo_surface_status(a_pSurface) : CAIRO_STATUS_SUCCESS);
}

// A missing object, or one in cairo's error state, would carry its error
// into the context.
bool DrawingContext::acceptsObject(const char* a_pOperation, bool a_Present, cairo_status_t a_Status) {
  if (!a_Present) {
    return refuse(a_pOperation, "nothing to draw with");
  }
  return a_Status == CAIRO_STATUS_SUCCESS || refuse(a_pOperation, cairo_status_to_string(a_Status));
}

bool DrawingContext::closeFrame(const char* a_pOperation, Frame a_Kind) {
  // Only the innermost frame can be closed. After save() and pushGroup(), a restore() is refused
  // until the group has been popped. A flat group is a kind of its own, so restore() can't take
  // its save either.
  if (m_Frames.empty() || m_Frames.back() != a_Kind) {
    return refuse(a_pOperation, a_Kind == Frame::kSave ? "no save to restore" : "no group to end");
  }
  m_Frames.pop_back();
  return true;
}

bool DrawingContext::acceptsPoints(const char* a_pOperation, std::initializer_list<double> a_Values) {
  // cairo turns such values into arbitrary fixed-point coordinates.
  return AllFinite(a_Values) || refuse(a_pOperation, "a coordinate is no finite number");
}

void DrawingContext::rectangle(double a_X, double a_Y, double a_Width, double a_Height) {
  // The far corner is tested as well, because two finite values can add up to infinity, as 1e308 +
  // 1e308 does.
  if (acceptsPoints("rectangle", {a_X, a_Y, a_Width, a_Height, a_X + a_Width, a_Y + a_Height})) {
    cairo_rectangle(cr(), a_X, a_Y, a_Width, a_Height);
  }
}

void DrawingContext::moveTo(double a_X, double a_Y) {
  if (acceptsPoints("moveTo", {a_X, a_Y})) {
    cairo_move_to(cr(), a_X, a_Y);
  }
}

void DrawingContext::relMoveTo(double a_Dx, double a_Dy) {
  // cairo puts the whole context into its error state when a relative move has no point to start
  // from.
  if (!cairo_has_current_point(cr())) {
    refuse("relMoveTo", "no current point");
    return;
  }
  if (acceptsPoints("relMoveTo", {a_Dx, a_Dy})) {
    cairo_rel_move_to(cr(), a_Dx, a_Dy);
  }
}

void DrawingContext::lineTo(double a_X, double a_Y) {
  if (acceptsPoints("lineTo", {a_X, a_Y})) {
    cairo_line_to(cr(), a_X, a_Y);
  }
}

void DrawingContext::curveTo(double a_X1, double a_Y1, double a_X2, double a_Y2, double a_X3, double a_Y3) {
  if (acceptsPoints("curveTo", {a_X1, a_Y1, a_X2, a_Y2, a_X3, a_Y3})) {
    cairo_curve_to(cr(), a_X1, a_Y1, a_X2, a_Y2, a_X3, a_Y3);
  }
}

void DrawingContext::setDash(const double* a_pDashes, int32_t a_Count, double a_Offset) {
  // A count of 0 is allowed, even with a null array: it turns dashing off.
  if (a_Count < 0 || (a_Count > 0 && a_pDashes == nullptr)) {
    refuse("setDash", "no dash array of that length");
    return;
  }
  bool t_AllZero = a_Count > 0;
  double t_Period = 0.0;
  for (int32_t t_Index = 0; t_Index < a_Count; ++t_Index) {
    // The negated comparison catches NaN along with negative lengths, since NaN compares false
    // with everything.
    if (!(a_pDashes[t_Index] >= 0.0) || !std::isfinite(a_pDashes[t_Index])) {
      refuse("setDash", "a dash length is negative or no number");
      return;
    }
    // Single zeros are allowed, as in a dotted line with round caps; it is a pattern of nothing
    // but zeros that cairo refuses with an error. With a count of 0 the flag starts false, so an
    // empty pattern passes.
    t_AllZero = t_AllZero && a_pDashes[t_Index] == 0.0;
    t_Period += a_pDashes[t_Index];
  }
  // cairo walks an odd-length pattern twice; a period that overflows to
  // infinity makes its dashing loop for ever.
  if (a_Count % 2 != 0) t_Period *= 2.0;
  if (!std::isfinite(t_Period)) {
    refuse("setDash", "the dashes' whole length is no finite number");
    return;
  }
  if (t_AllZero || !std::isfinite(a_Offset)) {
    refuse("setDash", t_AllZero ? "every dash length is 0" : "the offset is no number");
    return;
  }
  cairo_set_dash(cr(), a_pDashes, a_Count, a_Offset);
}

void DrawingContext::setLineWidth(double a_Width) {
  // cairo keeps a width that is no number and strokes nothing after it.
  if (!std::isfinite(a_Width)) {
    refuse("setLineWidth", "the width is no finite number");
    return;
  }
  cairo_set_line_width(cr(), a_Width);
}

double DrawingContext::getLineWidth() { return cairo_get_line_width(cr()); }

void DrawingContext::setFontFace(cairo_font_face_t* a_pFace) {
  if (a_pFace != nullptr && cairo_font_face_status(a_pFace) != CAIRO_STATUS_SUCCESS) {
    refuse("setFontFace", cairo_status_to_string(cairo_font_face_status(a_pFace)));
    return;
  }
  // A null face is passed on, since cairo then goes back to its default font; endPage relies on
  // this.
  cairo_set_font_face(cr(), a_pFace);
}

void DrawingContext::setFontSize(double a_Size) {
  // The font matrix becomes (size, 0, 0, size); cairo fails on one whose
  // determinant is no finite number.
  if (!std::isfinite(a_Size * a_Size)) {
    // The square is what has to be finite: a size of 1e200 is a finite number, but the determinant
    // of its font matrix isn't.
    refuse("setFontSize", "the size is no usable number");
    return;
  }
  cairo_set_font_size(cr(), a_Size);
}

void DrawingContext::setFontMatrix(const Matrix& a_Matrix) {
  // A singular font matrix draws nothing and is cairo's to accept; one that
  // is no finite number fails the context.
  if (!IsFinite(a_Matrix) || !std::isfinite(a_Matrix.xx * a_Matrix.yy - a_Matrix.yx * a_Matrix.xy)) {
    refuse("setFontMatrix", "the matrix is no finite number");
    return;
  }
  const cairo_matrix_t t_Matrix = a_Matrix.toCairo();
  cairo_set_font_matrix(cr(), &t_Matrix);
}

bool DrawingContext::scaleFont(double a_Sx, double a_Sy) {
  if (a_Sy == 0.0) {
    return false;
  }
  changeFontMatrix([&](cairo_matrix_t& a_Matrix) { cairo_matrix_scale(&a_Matrix, a_Sx, a_Sy); });
  return true;
}

bool DrawingContext::translateFont(double a_Tx, double a_Ty) {
  changeFontMatrix([&](cairo_matrix_t& a_Matrix) { cairo_matrix_translate(&a_Matrix, a_Tx, a_Ty); });
  return true;
}

bool DrawingContext::rotateFont(double a_Angle) {
  changeFontMatrix([&](cairo_matrix_t& a_Matrix) { cairo_matrix_rotate(&a_Matrix, a_Angle); });
  return true;
}

bool DrawingContext::invertFont() {
  // A singular matrix stays as it is.
  changeFontMatrix([](cairo_matrix_t& a_Matrix) {
    cairo_matrix_t t_Inverse = a_Matrix;
    if (cairo_matrix_invert(&t_Inverse) == CAIRO_STATUS_SUCCESS) {
      a_Matrix = t_Inverse;
    }
  });
  return true;
}

// Reads the font matrix, lets a_Change edit a copy and stores it through setFontMatrix, so that a
// change ending in NaN or infinity is refused there and the old matrix stays in force.
void DrawingContext::changeFontMatrix(const std::function<void(cairo_matrix_t&)>& a_Change) {
  Matrix t_Matrix;
  getFontMatrix(t_Matrix);
  cairo_matrix_t t_Cairo = t_Matrix.toCairo();
  a_Change(t_Cairo);
  setFontMatrix(Matrix(t_Cairo));
}

void DrawingContext::getFontMatrix(Matrix& a_Matrix) {
  cairo_matrix_t t_Matrix;
  cairo_get_font_matrix(cr(), &t_Matrix);
  a_Matrix = Matrix(t_Matrix);
}

void DrawingContext::setSourceRgb(double a_Red, double a_Green, double a_Blue) {
  cairo_set_source_rgb(cr(), a_Red, a_Green, a_Blue);
}

void DrawingContext::setSourceRgba(double a_Red, double a_Green, double a_Blue, double a_Alpha) {
  cairo_set_source_rgba(cr(), a_Red, a_Green, a_Blue, a_Alpha);
}

ColorRgba DrawingContext::getSourceColor() {
  double t_Red = 0.0;
  double t_Green = 0.0;
  double t_Blue = 0.0;
  double t_Alpha = 0.0;
  cairo_pattern_t* t_pSource = currentSource();
  // A surface, gradient or missing source has no single colour and is answered as transparent
  // black, as is a context in error.
  if (t_pSource == nullptr || cairo_pattern_get_type(t_pSource) != CAIRO_PATTERN_TYPE_SOLID ||
      cairo_pattern_get_rgba(t_pSource, &t_Red, &t_Green, &t_Blue, &t_Alpha) != CAIRO_STATUS_SUCCESS) {
    return ColorRgba(0.0, 0.0, 0.0, 0.0);
  }
  return ColorRgba(t_Red, t_Green, t_Blue, t_Alpha);
}

bool DrawingContext::hasCurrentPoint() { return cairo_has_current_point(cr()) != 0; }

void DrawingContext::getCurrentPoint(double& a_X, double& a_Y) { cairo_get_current_point(cr(), &a_X, &a_Y); }

void DrawingContext::setSource(const SurfaceHolder& a_Holder, double a_X, double a_Y) {
  setSourceSurface(a_Holder, a_X, a_Y);
}

void DrawingContext::setSourcePattern(cairo_pattern_t* a_pPattern) {
  if (!acceptsPattern("setSourcePattern", a_pPattern)) {
    return;
  }
  cairo_set_source(cr(), a_pPattern);
  cairo_surface_flush(cairo_get_target(cr()));
}

void DrawingContext::setSourceSurface(const SurfaceHolder& a_Holder, double a_X, double a_Y) {
  if (!acceptsSurface("setSourceSurface", a_Holder.effectiveSurface())) {
    return;
  }
  cairo_set_source_surface(cr(), a_Holder.effectiveSurface(), a_X, a_Y);
  cairo_surface_flush(cairo_get_target(cr()));
}

void DrawingContext::setFilter(cairo_filter_t a_Filter) {
  // The pattern is borrowed from the context and must not be destroyed here.
  if (cairo_pattern_t* t_pSource = currentSource()) {
    cairo_pattern_set_filter(t_pSource, a_Filter);
  }
}

cairo_pattern_t* DrawingContext::currentSource() {
  // cairo answers a context in error with a new pattern that no one frees.
  return cairo_status(cr()) == CAIRO_STATUS_SUCCESS ? cairo_get_source(cr()) : nullptr;
}

// The source has to be set before the filter, because cairo keeps the filter on the source pattern
// and not on the context. It is therefore set on the pattern object itself, and not as a setting
// that later sources inherit.
void DrawingContext::setSourcePatternFiltered(cairo_filter_t a_Filter, const PatternHolder& a_Pattern) {
  setSourcePattern(a_Pattern.pattern());
  setFilter(a_Filter);
}

void DrawingContext::setSourceFiltered(cairo_filter_t a_Filter, const SurfaceHolder& a_Holder) {
  setSource(a_Holder, 0, 0);
  setFilter(a_Filter);
}

void DrawingContext::setSourceAutoFilter(const SurfaceHolder& a_Holder, bool a_Smooth) {
  setSourceFiltered(chooseImageFilter(cr(), a_Smooth), a_Holder);
}

void DrawingContext::newPath() { cairo_new_path(cr()); }
void DrawingContext::closePath() { cairo_close_path(cr()); }
void DrawingContext::newSubPath() { cairo_new_sub_path(cr()); }

bool DrawingContext::hasPath() { return hasExtents(&DrawingContext::pathExtents); }

// Shared by the path, stroke, fill and clip queries, which pass the method that fetches their
// extents.
bool DrawingContext::hasExtents(ExtentsGetter a_Extents) {
  double t_X1, t_Y1, t_X2, t_Y2;
  (this->*a_Extents)(t_X1, t_Y1, t_X2, t_Y2);
  return AnyNonZero(t_X1, t_Y1, t_X2, t_Y2);
}

// A glyph that FreeType cannot render (a damaged font) fails the context
// within cairo's own call, and no later drawing on the page shows: nothing
// tells beforehand, so the failure is traced where it comes.
void DrawingContext::traceGlyphFailure(const char* a_pOperation, cairo_status_t a_Before) {
  const cairo_status_t t_Status = cairo_status(cr());
  // The status from before the call is compared so that just the call that broke the context
  // reports it; later glyph calls on a broken context stay quiet.
  if (a_Before == CAIRO_STATUS_SUCCESS && t_Status != CAIRO_STATUS_SUCCESS) {
    CError::Error("DrawingContext::%s failed: %s, the rest of the page is not drawn", a_pOperation,
                  cairo_status_to_string(t_Status));
  }
}

void DrawingContext::glyphPath(const cairo_glyph_t* a_pGlyphs, int32_t a_Count) {
  // refuse() answers false, so its negation is true: a negative count is logged and then leaves
  // the method, while a null array leaves it without a message.
  if (a_pGlyphs == nullptr || (a_Count < 0 && !refuse("glyphPath", "a negative glyph count"))) {
    return;
  }
  const cairo_status_t t_Before = cairo_status(cr());
  cairo_glyph_path(cr(), a_pGlyphs, a_Count);
  traceGlyphFailure("glyphPath", t_Before);
}

void DrawingContext::showGlyphs(const cairo_glyph_t* a_pGlyphs, int32_t a_Count) {
  if (a_pGlyphs == nullptr || (a_Count < 0 && !refuse("showGlyphs", "a negative glyph count"))) {
    return;
  }
  useColorNonstroking();
  const cairo_status_t t_Before = cairo_status(cr());
  cairo_show_glyphs(cr(), a_pGlyphs, a_Count);
  traceGlyphFailure("showGlyphs", t_Before);
}

void DrawingContext::glyphExtents(const cairo_glyph_t* a_pGlyphs, int32_t a_Count, cairo_text_extents_t* a_pExtents) {
  if (a_pExtents == nullptr || (a_Count < 0 && !refuse("glyphExtents", "a negative glyph count"))) {
    return;
  }
  const cairo_status_t t_Before = cairo_status(cr());
  cairo_glyph_extents(cr(), a_pGlyphs, a_Count, a_pExtents);
  traceGlyphFailure("glyphExtents", t_Before);
}

void DrawingContext::fontExtents(cairo_font_extents_t* a_pExtents) {
  if (a_pExtents != nullptr) {
    cairo_font_extents(cr(), a_pExtents);
  }
}

void DrawingContext::pathExtents(double& a_X1, double& a_Y1, double& a_X2, double& a_Y2) {
  cairo_path_extents(cr(), &a_X1, &a_Y1, &a_X2, &a_Y2);
}

void DrawingContext::strokeExtents(double& a_X1, double& a_Y1, double& a_X2, double& a_Y2) {
  cairo_stroke_extents(cr(), &a_X1, &a_Y1, &a_X2, &a_Y2);
}

bool DrawingContext::hasStrokeExtents() { return hasExtents(&DrawingContext::strokeExtents); }

void DrawingContext::fillExtents(double& a_X1, double& a_Y1, double& a_X2, double& a_Y2) {
  cairo_fill_extents(cr(), &a_X1, &a_Y1, &a_X2, &a_Y2);
}

bool DrawingContext::hasFillExtents() { return hasExtents(&DrawingContext::fillExtents); }

void DrawingContext::clipExtents(double& a_X1, double& a_Y1, double& a_X2, double& a_Y2) {
  cairo_clip_extents(cr(), &a_X1, &a_Y1, &a_X2, &a_Y2);
}

bool DrawingContext::hasClipExtents() { return hasExtents(&DrawingContext::clipExtents); }

void DrawingContext::pushGroup() {
  cairo_push_group(cr());
  m_Frames.push_back(Frame::kGroup);
  // m_Groups counts the groups cairo really holds, which beginTransparencyGroup compares with
  // kMaxGroupDepth. Flat groups are recorded in m_Frames but not counted here.
  ++m_Groups;
}

void DrawingContext::pushGroupWithContent(cairo_content_t a_Content) {
  // cairo aborts the process on a content it does not know.
  if (a_Content != CAIRO_CONTENT_COLOR && a_Content != CAIRO_CONTENT_ALPHA && a_Content != CAIRO_CONTENT_COLOR_ALPHA) {
    refuse("pushGroupWithContent", "an unknown content");
    return;
  }
  cairo_push_group_with_content(cr(), a_Content);
  m_Frames.push_back(Frame::kGroup);
  ++m_Groups;
}

void DrawingContext::popGroupToSource() {
  if (closeFrame("popGroupToSource", Frame::kGroup)) {
    --m_Groups;
    cairo_pop_group_to_source(cr());
  }
}

void DrawingContext::save() {
  cairo_save(cr());
  m_Frames.push_back(Frame::kSave);
}

void DrawingContext::restore() {
  if (closeFrame("restore", Frame::kSave)) {
    cairo_restore(cr());
  }
}

void DrawingContext::translate(double a_Tx, double a_Ty) {
  // The matrix that would result is worked out and checked before cairo is called. A scale by 0,
  // for example, is refused in the same way and the old matrix stays, where cairo itself would put
  // the context in error.
  if (acceptsMatrix("translate", multiplyMatrix(Matrix(1, 0, 0, 1, a_Tx, a_Ty), getCtm()))) {
    cairo_translate(cr(), a_Tx, a_Ty);
  }
}

void DrawingContext::scale(double a_Sx, double a_Sy) {
  if (acceptsMatrix("scale", multiplyMatrix(Matrix(a_Sx, 0, 0, a_Sy, 0, 0), getCtm()))) {
    cairo_scale(cr(), a_Sx, a_Sy);
  }
}

void DrawingContext::rotate(double a_Angle) {
  if (!std::isfinite(a_Angle)) {
    refuse("rotate", "the angle is no finite number");
    return;
  }
  const Matrix t_Rotation(std::cos(a_Angle), std::sin(a_Angle), -std::sin(a_Angle), std::cos(a_Angle), 0, 0);
  if (acceptsMatrix("rotate", multiplyMatrix(t_Rotation, getCtm()))) {
    cairo_rotate(cr(), a_Angle);
  }
}

void DrawingContext::transform(const Matrix& a_Matrix) { applyTransform("transform", a_Matrix); }

bool DrawingContext::applyTransform(const char* a_pOperation, const Matrix& a_Matrix) {
  // Both the matrix and the product have to pass. A scale of 1e13 under a user space scaled by
  // 1e-3 would give a harmless 1e10, yet it is refused for its own size.
  if (!acceptsMatrix(a_pOperation, a_Matrix) || !acceptsMatrix(a_pOperation, multiplyMatrix(a_Matrix, getCtm()))) {
    return false;
  }
  const cairo_matrix_t t_Matrix = a_Matrix.toCairo();
  cairo_transform(cr(), &t_Matrix);
  return true;
}

void DrawingContext::setMatrix(const Matrix& a_Matrix) {
  if (acceptsMatrix("setMatrix", a_Matrix)) {
    const cairo_matrix_t t_Matrix = a_Matrix.toCairo();
    cairo_set_matrix(cr(), &t_Matrix);
  }
}

Matrix DrawingContext::getCtm() {
  // Without a context the answer is the identity, so callers can multiply by it without asking
  // first.
  if (m_pCairo == nullptr) {
    return Matrix();
  }
  cairo_matrix_t t_Matrix;
  cairo_get_matrix(m_pCairo, &t_Matrix);
  return Matrix(t_Matrix);
}

bool DrawingContext::concatCtmChecked(const Matrix& a_Matrix) {
  return isMatrixInvertible(a_Matrix) && applyTransform("concatCtmChecked", a_Matrix);
}

// Shrinks to the box but never enlarges. Content of 100 x 100 in a box of 50 x 100 is scaled by
// 0.5, the smaller of the two ratios; in a box of 200 x 300 it keeps its size and moves by 200
// along y. An exact fit changes nothing.
void DrawingContext::fitToBox(double a_Width, double a_Height, double a_BoxWidth, double a_BoxHeight) {
  const double t_Scale = std::min(a_BoxWidth / a_Width, a_BoxHeight / a_Height);
  if (t_Scale > 1.0) {
    translate(0, a_BoxHeight - a_Height);
  } else if (t_Scale < 1.0) {
    scale(t_Scale, t_Scale);
  }
}

void DrawingContext::fitToBoxCentered(double a_Width, double a_Height, double a_BoxWidth, double a_BoxHeight) {
  const double t_Scale = std::min(a_BoxWidth / a_Width, a_BoxHeight / a_Height);
  if (t_Scale > 1.0) {
    // Half of the spare room goes to each side: 100 x 100 in a box of 200 x 300 moves by 50 and
    // 100. Content that had to shrink is scaled without being centred.
    translate((a_BoxWidth - a_Width) / 2, (a_BoxHeight - a_Height) / 2);
  } else if (t_Scale < 1.0) {
    scale(t_Scale, t_Scale);
  }
}

// Unlike the two methods above, this one also enlarges: 100 x 100 in a box of 200 x 300 is scaled
// by 2.
void DrawingContext::scaleToBox(double a_Width, double a_Height, double a_BoxWidth, double a_BoxHeight) {
  const double t_Scale = std::min(a_BoxWidth / a_Width, a_BoxHeight / a_Height);
  scale(t_Scale, t_Scale);
}

bool DrawingContext::setOutputFile(const char* a_pFileName, bool a_Dashed, int32_t a_FirstPage) {
  return m_Holder.setOutputFile(a_pFileName, a_Dashed, a_FirstPage);
}

int32_t DrawingContext::resolution26Dot6(double& a_XDpi, double& a_YDpi) {
  a_XDpi = m_Holder.xDpi();
  a_YDpi = m_Holder.yDpi();
  // Unequal resolutions are joined by their geometric mean. 300 and 600 dpi give about 424.26,
  // which times 64 and rounded is 27153. The two separate values reach the caller even when the
  // answer is 0.
  const double t_Resolution = a_XDpi == a_YDpi ? a_XDpi : std::sqrt(a_XDpi * a_YDpi);
  const double t_Fixed = t_Resolution * 64 + 0.5;
  // A resolution without a 32-bit 26.6 value (NaN included) counts as none.
  if (!(t_Fixed >= 0.0 && t_Fixed < 2147483648.0)) {
    return 0;
  }
  return static_cast<int32_t>(t_Fixed);
}

bool DrawingContext::isValid() {
  return m_pCairo != nullptr && m_Holder.surface() != nullptr &&
         cairo_surface_status(m_Holder.surface()) == CAIRO_STATUS_SUCCESS;
}

void DrawingContext::maskSurface(const SurfaceHolder& a_Holder, double a_X, double a_Y) {
  if (acceptsSurface("maskSurface", a_Holder.effectiveSurface())) {
    cairo_mask_surface(cr(), a_Holder.effectiveSurface(), a_X, a_Y);
  }
}

void DrawingContext::mask(const PatternHolder& a_Pattern) {
  if (acceptsPattern("mask", a_Pattern.pattern())) {
    cairo_mask(cr(), a_Pattern.pattern());
  }
}

void DrawingContext::restrictOutputVersion() {
  if (m_Holder.openPages() > 0) {
    endDoc();
  }
}

void DrawingContext::endDoc() {
  if (m_Holder.openPages() > 0) {
    endPage();
  }
}

void DrawingContext::startPageRect(int32_t a_Page, const Rectangle& a_Rectangle) {
  // A page started over an unended one leaves its saves and groups behind:
  // groups spanning pages nest in cairo's replays of the document, which
  // take twice as long for each group.
  acceptPage();
  closeOpenFrames();
  // Read after the frames are closed, since each restore may bring back an older matrix. endPage
  // and resetPage return to the one kept here.
  m_PageBaseMatrix = getCtm();
  cairo_surface_t* t_pBefore = m_Holder.surface();
  m_Holder.beginPage(a_Page, a_Rectangle);
  // A larger page replaces a page image: drawing must go to the new one.
  if (m_Holder.surface() != t_pBefore && m_Holder.surface() != nullptr) {
    // A fresh cairo context starts from the identity, so the base matrix has to be set on it
    // again.
    replaceCairo(cairo_create(m_Holder.surface()));
    setMatrix(m_PageBaseMatrix);
  }
  const double t_Background[3] = {m_Background.red, m_Background.green, m_Background.blue};
  clear(t_Background, m_BackgroundAlpha);
}

void DrawingContext::endPage() {
  if (m_PageRefused) {
    return;
  }
  closeOpenFrames();
  fill();
  // Going back to the default font makes the context let go of its reference to the page's font
  // face.
  setFontFace(nullptr);
  m_Holder.endPage();
  // Matrix and clip are put back once the page has been ended, so that the next one doesn't
  // inherit them.
  setCtm(m_PageBaseMatrix);
  resetClip();
  ++m_PageNumber;
}

void DrawingContext::refusePage() {
  // This has to come before m_PageRefused is set, because endPage returns at once for a refused
  // page and the open page would never be ended.
  if (m_Holder.openPages() > 0) {
    endPage();
  }
  closeOpenFrames();
  // A second refusal in a row must not park again: m_pCairo is null by then, and storing it would
  // lose the context already parked.
  if (!m_PageRefused) {
    m_pParkedCairo = m_pCairo;
    m_pCairo = nullptr;
  }
  m_PageRefused = true;
}

void DrawingContext::acceptPage() {
  if (!m_PageRefused) {
    return;
  }
  m_PageRefused = false;
  if (m_pParkedCairo != nullptr) {
    // This also empties m_Frames and m_Groups of what was begun on the inert context during the
    // refused page. The parked context had its own frames closed before it was parked.
    replaceCairo(m_pParkedCairo);
    m_pParkedCairo = nullptr;
  }
}

void DrawingContext::resetPage() {
  setCtm(m_PageBaseMatrix);
  // The clip has to go before the clearing, since cairo paints inside the clip alone and the rest
  // would keep its old content.
  resetClip();
  const double t_Background[3] = {m_Background.red, m_Background.green, m_Background.blue};
  clear(t_Background, m_BackgroundAlpha);
}

void DrawingContext::clear(const double* a_pRgb, double a_Alpha) {
  if (a_pRgb == nullptr) {
    return;
  }
  const cairo_operator_t t_Operator = cairo_get_operator(cr());
  cairo_set_source_rgba(cr(), a_pRgb[0], a_pRgb[1], a_pRgb[2], a_Alpha);
  // The source operator replaces the pixels, alpha included. With cairo's usual operator an alpha
  // of 0 would leave the old content standing. The operator is put back afterwards, but the source
  // colour stays changed.
  cairo_set_operator(cr(), CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr());
  cairo_set_operator(cr(), t_Operator);
}

void DrawingContext::setAntialias(cairo_antialias_t a_Antialias) {
  if (m_pCairo != nullptr) {
    cairo_set_antialias(m_pCairo, a_Antialias);
  }
}

double DrawingContext::adjustLineWidth(double a_Width, bool a_Thin) {
  if (a_Thin) {
    double t_X = a_Width;
    double t_Y = a_Width;
    userToDeviceDistance(t_X, t_Y);
    // A line no wider than one device unit on both axes is widened to one unit measured in user
    // space. At a scale of 0.5, a width of 1 comes to 0.5 device units and the answer is 2. With
    // unequal scales the smaller of the two lengths is taken.
    if (std::fabs(t_X) <= 1.0 && std::fabs(t_Y) <= 1.0) {
      double t_UnitX = 1.0;
      double t_UnitY = 1.0;
      deviceToUserDistance(t_UnitX, t_UnitY);
      return std::min(std::fabs(t_UnitX), std::fabs(t_UnitY));
    }
    return a_Width;
  }
  // A width of 0 becomes 1/72 inch's share of the resolution: 72 / 300 = 0.24 device units at 300
  // dpi, turned into user space. Without a usable resolution it stays 0.
  if (a_Width == 0.0) {
    double t_XDpi;
    double t_YDpi;
    if (resolution26Dot6(t_XDpi, t_YDpi) != 0) {
      double t_X = 72.0 / t_XDpi;
      double t_Y = 72.0 / t_YDpi;
      deviceToUserDistance(t_X, t_Y);
      return std::min(std::fabs(t_X), std::fabs(t_Y));
    }
  }
  return a_Width;
}

AntialiasMode DrawingContext::parseAntialias(const char* a_pText) {
  if (a_pText == nullptr) {
    return kAntialiasGood;
  }
  if (EqualsNoCase(a_pText, "best")) {
    return kAntialiasBest;
  }
  if (EqualsNoCase(a_pText, "subpixel")) {
    return kAntialiasSubpixel;
  }
  if (EqualsNoCase(a_pText, "gray")) {
    return kAntialiasGray;
  }
  if (EqualsNoCase(a_pText, "none")) {
    return kAntialiasNone;
  }
  // Unknown words end here like a missing text, so the caller always gets a usable mode.
  return kAntialiasGood;
}

void DrawingContext::applyAntialias(int32_t a_Mode) {
  switch (a_Mode) {
    case kAntialiasBest:
      setAntialias(CAIRO_ANTIALIAS_BEST);
      break;
    case kAntialiasGray:
      setAntialias(CAIRO_ANTIALIAS_GRAY);
      break;
    case kAntialiasSubpixel:
      setAntialias(CAIRO_ANTIALIAS_SUBPIXEL);
      break;
    case kAntialiasNone:
      setAntialias(CAIRO_ANTIALIAS_NONE);
      break;
    default:
      setAntialias(CAIRO_ANTIALIAS_GOOD);
      break;
  }
}

void DrawingContext::attachSurfaceHolder(const SurfaceHolder& a_Holder) {
  m_Holder.setSurface(a_Holder.surface());
  m_Holder.setResolution(a_Holder.xDpi(), a_Holder.yDpi());
  m_Holder.setCounters(a_Holder.openPages(), a_Holder.pendingCopies());
  m_Holder.setSize(a_Holder.width(), a_Holder.height());
  // The new context begins with cairo's defaults: identity matrix, no clip, opaque black source.
  // Nothing of the old context's state is carried over, and replaceCairo drops its open frames.
  cairo_t* t_pCairo = cairo_create(m_Holder.effectiveSurface());
  if (t_pCairo != nullptr) {
    replaceCairo(t_pCairo);
  }
}

void DrawingContext::attachSurface(cairo_surface_t* a_pSurface) {
  m_Holder.setSurface(a_pSurface);
  cairo_t* t_pCairo = cairo_create(m_Holder.effectiveSurface());
  if (t_pCairo != nullptr) {
    replaceCairo(t_pCairo);
  }
}

bool DrawingContext::downscaleToCtm() {
  if (!m_Holder.isRasterSurface()) {
    return false;
  }
  cairo_surface_t* t_pSource = m_Holder.effectiveSurface();
  if (cairo_surface_get_type(t_pSource) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_data(t_pSource) == nullptr) {
    return false;
  }
  const int32_t t_Width = cairo_image_surface_get_width(t_pSource);
  const int32_t t_Height = cairo_image_surface_get_height(t_pSource);
  int32_t t_NewWidth = t_Width;
  int32_t t_NewHeight = t_Height;
  ctmScaledSize(cr(), &t_NewWidth, &t_NewHeight);
  // Both sides have to become smaller, or the page stays as it is and the call still succeeds.
  // ctmScaledSize leaves both values alone when it can't measure, so that case ends here too.
  if (t_NewWidth >= t_Width || t_NewHeight >= t_Height) {
    return true;
  }
  SurfaceHolder t_Target;
  // The height is passed before the width here.
  m_Holder.createSimilar(t_Target, t_NewHeight, t_NewWidth);
  cairo_surface_t* t_pTarget = t_Target.surface();
  if (t_pTarget == nullptr || cairo_surface_get_type(t_pTarget) != CAIRO_SURFACE_TYPE_IMAGE) {
    return false;
  }
  // The pixels are read and written behind cairo's back, so its pending drawing on both surfaces
  // has to be finished first.
  cairo_surface_flush(t_pSource);
  cairo_surface_flush(t_pTarget);
  // The casts to 16 bits lose nothing, since both new sides are smaller than those of an existing
  // image surface, which end at kMaxPixelSide.
  const bool t_Resampled = resampleArea(
      cairo_image_surface_get_data(t_pSource), cairo_image_surface_get_stride(t_pSource), t_Width, t_Height, t_NewWidth,
      t_NewHeight, 0, 0, static_cast<uint16_t>(t_NewWidth), static_cast<uint16_t>(t_NewHeight),
      cairo_image_surface_get_data(t_pTarget), cairo_image_surface_get_stride(t_pTarget));
  if (t_Resampled) {
    // cairo has to be told that the pixels changed outside its own drawing before it uses the
    // surface again. The page is exchanged only after a successful shrink, so a failure leaves the
    // old one attached.
    cairo_surface_mark_dirty(t_pTarget);
    attachSurfaceHolder(t_Target);
  }
  return t_Resampled;
}

void DrawingContext::closeOpenFrames(bool a_Composite) {
  if (!m_Frames.empty()) {
    CError::Warning("DrawingContext::endPage: %zu saves and groups left open are %s", m_Frames.size(),
                    a_Composite ? "closed" : "dropped");
  }
  // Works from the innermost frame outwards, as cairo's own stack demands. Each branch removes one
  // frame, which is what ends the loop.
  while (!m_Frames.empty()) {
    if (m_Frames.back() == Frame::kSave) {
      restore();
    } else if (a_Composite || m_Frames.back() == Frame::kFlatGroup) {
      endTransparencyGroup();
    } else {
      m_Frames.pop_back();
      --m_Groups;
      // The popped group comes back as a pattern owned by the caller. Destroying it unpainted
      // drops what was drawn in the group, while cairo's state returns to that before it.
      cairo_pattern_destroy(cairo_pop_group(cr()));
    }
  }
}

void DrawingContext::setMiterLimit(double a_Limit) { cairo_set_miter_limit(cr(), a_Limit); }

double DrawingContext::flatnessTolerance(double a_Flatness) {
  // For flatness from 0 to 100 the tolerance never exceeds 0.1: 0.5 gives 0.05, 1 gives 0.1 and 10
  // gives 0.01. Both 0 and values over 100 count as unset and give 0.1.
  if (a_Flatness == 0.0 || a_Flatness > 100.0) {
    return 0.1;
  }
  return a_Flatness > 1.0 ? 0.1 / a_Flatness : 0.1 * a_Flatness;
}

void DrawingContext::setFlatnessTolerance(double a_Flatness) {
  // A tolerance that is no number would make cairo's curves endless.
  if (std::isnan(a_Flatness)) {
    refuse("setFlatnessTolerance", "the flatness is no number");
    return;
  }
  cairo_set_tolerance(cr(), flatnessTolerance(a_Flatness));
}

// Other values than 0 and 1 leave the current rule in force.
void DrawingContext::setFillRule(int32_t a_Rule) {
  if (a_Rule == 0) {
    cairo_set_fill_rule(cr(), CAIRO_FILL_RULE_WINDING);
  } else if (a_Rule == 1) {
    cairo_set_fill_rule(cr(), CAIRO_FILL_RULE_EVEN_ODD);
  }
}

void DrawingContext::curveTo23(double a_X2, double a_Y2, double a_X3, double a_Y3) {
  double t_X = 0.0;
  double t_Y = 0.0;
  // The current point serves as the first control point, so the curve needs just the second one
  // and its end.
  getCurrentPoint(t_X, t_Y);
  curveTo(t_X, t_Y, a_X2, a_Y2, a_X3, a_Y3);
}

void DrawingContext::curveTo13(double a_X1, double a_Y1, double a_X3, double a_Y3) {
  double t_X = 0.0;
  double t_Y = 0.0;
  getCurrentPoint(t_X, t_Y);
  curveTo(a_X1, a_Y1, t_X, t_Y, a_X3, a_Y3);
}

void DrawingContext::ellipticArc(double a_Cx, double a_Cy, double a_Rx, double a_Ry, double a_Angle1,
                                 double a_Angle2) {
  // The difference of the angles is tested too, because two finite angles of opposite sign can be
  // an infinite distance apart.
  if (!AllFinite({a_Cx, a_Cy, a_Rx, a_Ry, a_Angle1, a_Angle2, a_Angle2 - a_Angle1})) {
    refuse("ellipticArc", "a value is no finite number");
    return;
  }
  // Maps the unit circle onto the ellipse, so that one circular arc of radius 1 can draw it. A
  // radius of 0 makes this matrix singular, which is how an ellipse without area is recognised.
  const Matrix t_Ellipse(a_Rx, 0, 0, a_Ry, a_Cx, a_Cy);
  const Matrix t_Ctm = getCtm();
  const bool t_HasArea = CairoKeeps(t_Ellipse) && CairoKeeps(multiplyMatrix(t_Ellipse, t_Ctm));
  // cairo flattens an arc into pieces by its device size and its turns; an
  // ellipse far beyond its coordinates would take pieces without end.
  if (!t_HasArea || largestStretch(multiplyMatrix(t_Ellipse, t_Ctm)) > kMaxDeviceRadius) {
    // The arc degenerates to a line over which it would run, from its start
    // to its end.
    refuse("ellipticArc", t_HasArea ? "the ellipse lies beyond the device's coordinates" : "the ellipse has no area");
    const double t_StartX = a_Cx + a_Rx * std::cos(a_Angle1);
    const double t_StartY = a_Cy + a_Ry * std::sin(a_Angle1);
    // A line leads from the current point to the start, as cairo_arc itself would draw it, so the
    // path stays connected in the same way.
    if (hasCurrentPoint()) {
      lineTo(t_StartX, t_StartY);
    } else {
      moveTo(t_StartX, t_StartY);
    }
    lineTo(a_Cx + a_Rx * std::cos(a_Angle2), a_Cy + a_Ry * std::sin(a_Angle2));
    return;
  }
  if (a_Angle2 - a_Angle1 > kMaxTurns * 2.0 * M_PI) {
    // The turns beyond the first draw over it; the end stays.
    CError::Warning("DrawingContext::ellipticArc: an arc of %g turns is drawn with one", (a_Angle2 - a_Angle1) / (2.0 * M_PI));
    // One full turn is kept along with the fraction left over: 10.25 turns become 1.25, which
    // covers the whole ellipse and ends at the same point.
    a_Angle2 = a_Angle1 + 2.0 * M_PI + std::fmod(a_Angle2 - a_Angle1, 2.0 * M_PI);
  }
  // Only the user-space matrix changes for the arc: the path keeps the arc
  // in device space, and nothing else of the state is touched.
  const cairo_matrix_t t_Cairo = t_Ellipse.toCairo();
  cairo_transform(cr(), &t_Cairo);
  cairo_arc(cr(), 0.0, 0.0, 1.0, a_Angle1, a_Angle2);
  const cairo_matrix_t t_Saved = t_Ctm.toCairo();
  // A stroke takes the shape of its pen from the matrix in force when it is drawn. Left in place,
  // the ellipse's matrix would squash the line and also distort everything added afterwards.
  cairo_set_matrix(cr(), &t_Saved);
}

void DrawingContext::pie(double a_Cx, double a_Cy, double a_Rx, double a_Ry, double a_Angle1, double a_Angle2) {
  // The centre becomes the current point, so ellipticArc draws the first straight edge from it and
  // closePath adds the second.
  moveTo(a_Cx, a_Cy);
  ellipticArc(a_Cx, a_Cy, a_Rx, a_Ry, a_Angle1, a_Angle2);
  closePath();
}

void DrawingContext::ellipse(double a_Cx, double a_Cy, double a_Rx, double a_Ry) {
  // Starts at the point for angle 0, which gives the joining line in ellipticArc no length and
  // keeps the ellipse apart from an earlier path.
  moveTo(a_Cx + a_Rx, a_Cy);
  ellipticArc(a_Cx, a_Cy, a_Rx, a_Ry, 0.0, 2.0 * M_PI);
  closePath();
}

// The greatest factor by which the matrix lengthens a vector, translation left out. For the shear
// xx = 1, xy = 1, yx = 0, yy = 1 the squared rows are 2 and 1 and their product is 1, so the
// result is the root of 1.5 + hypot(0.5, 1), about 1.618. When the rows are at right angles, the
// longer one is already the answer.
double DrawingContext::largestStretch(const Matrix& a_Matrix) {
  const double t_Row1 = std::hypot(a_Matrix.xx, a_Matrix.xy);
  const double t_Row2 = std::hypot(a_Matrix.yx, a_Matrix.yy);
  const double t_Dot = a_Matrix.xx * a_Matrix.yx + a_Matrix.xy * a_Matrix.yy;
  if (std::fabs(t_Dot) < DBL_EPSILON) {
    return std::max(t_Row1, t_Row2);
  }
  // The larger eigenvalue of M times its transpose.
  const double t_Mean = (t_Row1 * t_Row1 + t_Row2 * t_Row2) / 2.0;
  const double t_Half = (t_Row1 * t_Row1 - t_Row2 * t_Row2) / 2.0;
  return std::sqrt(t_Mean + std::hypot(t_Half, t_Dot));
}

void DrawingContext::stroke() { strokeWithinDevice(cairo_stroke); }

void DrawingContext::strokePreserve() { strokeWithinDevice(cairo_stroke_preserve); }

void DrawingContext::strokeWithinDevice(void (*a_Stroke)(cairo_t*)) {
  const double t_Width = getLineWidth();
  const double t_Stretch = largestStretch(getCtm());
  // A width of 1000 at a scale of 10000 makes 1e7 device units, over the bound, so it is stroked
  // with 4194304 / 10000 = 419.4304 and the old width is set again. The negated test sends NaN
  // down the plain path.
  if (!(t_Width * t_Stretch > kMaxDeviceLineWidth)) {
    a_Stroke(cr());
    return;
  }
  CError::Warning("DrawingContext::stroke: a line %g device units wide is drawn %g wide", t_Width * t_Stretch,
                  kMaxDeviceLineWidth);
  cairo_set_line_width(cr(), kMaxDeviceLineWidth / t_Stretch);
  a_Stroke(cr());
  cairo_set_line_width(cr(), t_Width);
}

void DrawingContext::strokeOnePixelAtLeast(bool a_Close) {
  const double t_Width = getLineWidth();
  if (m_Holder.isRasterSurface()) {
    const double t_Stretch = largestStretch(getCtm());
    const double t_DeviceWidth = t_Stretch * t_Width;
    // t_Stretch is above 0 here, and no smaller than the root of the
    // matrix's determinant, which cairo keeps above 0.
    if (t_DeviceWidth > 0.0 && t_DeviceWidth < 1.0) {
      // At a scale of 0.1 a width of 2 is 0.2 pixels wide, so 10 is used to reach one pixel. A
      // width of 0 isn't raised. The caller's width returns after the stroke, since cairo reads it
      // at the time of stroking.
      setLineWidth(1.0 / t_Stretch);
    }
  }
  doStroke(a_Close);
  setLineWidth(t_Width);
}

void DrawingContext::drawPath(bool a_Close, bool a_Fill, bool a_Stroke, int32_t a_FillRule) {
  if (a_Fill) {
    setFillRule(a_FillRule);
    if (a_Stroke) {
      // The fill keeps the path for the stroke, which then lies on top of the filled edge. Closing
      // is done with the fill, so the stroke is asked not to close again.
      doFillPreserve(a_Close);
      strokeOnePixelAtLeast(false);
    } else {
      doFill(a_Close);
    }
  } else if (a_Stroke) {
    strokeOnePixelAtLeast(a_Close);
  } else {
    // A path that is neither filled nor stroked is dropped, or it would become part of the next
    // one.
    newPath();
  }
}

void DrawingContext::clipPath(int32_t a_FillRule) {
  setFillRule(a_FillRule);
  // Clipping to an empty path would leave an empty clip, and nothing drawn later would show.
  if (hasCurrentPoint()) {
    clipPreserve();
  }
}

void DrawingContext::beginTransparencyGroup(bool a_Isolated, bool a_Knockout) {
  // A group that is not made still takes its end, which then restores the
  // state saved here instead of ending the group around it.
  if (!GroupCanBePainted(getCtm())) {
    refuse("beginTransparencyGroup", "the user space is shrunk beyond what a group can be painted in");
    beginFlatGroup();
    return;
  }
  // Flat groups don't raise m_Groups, so once the limit is reached further groups stay flat until
  // a real one ends.
  if (m_Groups >= kMaxGroupDepth) {
    CError::Warning("DrawingContext::beginTransparencyGroup: groups nested deeper than %d are drawn onto the group "
                    "around them",
                    kMaxGroupDepth);
    beginFlatGroup();
    return;
  }
  // Only an image can be copied into a group of its own: a vector surface
  // painted into itself gives pictures of nothing it holds. There a group
  // starts empty, which differs only for blend modes inside the group.
  if (a_Isolated || !m_Holder.isRasterSurface()) {
    pushGroup();
    static constexpr double kWhite[3] = {1.0, 1.0, 1.0};
    clear(kWhite, 0.0);
  } else {
    // The group starts as a copy of the page beneath it.
    SurfaceHolder t_Backdrop;
    // The page is copied before the group is pushed, because drawing goes to the group's own
    // surface from then on.
    t_Backdrop.assignFrom(m_Holder);
    pushGroup();
    const Matrix t_Ctm = getCtm();
    const cairo_operator_t t_Operator = cairo_get_operator(cr());
    // The copy has to land pixel on pixel, so it is drawn without the user-space matrix, which is
    // put back below. The source operator takes over its alpha unchanged.
    setIdentityMatrix();
    setSourceSurface(t_Backdrop, 0.0, 0.0);
    cairo_set_operator(cr(), CAIRO_OPERATOR_SOURCE);
    paint();
    cairo_set_operator(cr(), t_Operator);
    setMatrix(t_Ctm);
  }
  if (a_Knockout) {
    // Objects in a knockout group replace what lies beneath them instead of blending with it.
    // cairo saves its state when a group is pushed, so this operator ends with the group.
    cairo_set_operator(cr(), CAIRO_OPERATOR_SOURCE);
  }
}

// Stands in for a group that isn't made: a plain save under a frame kind of its own, so that
// endTransparencyGroup, and not restore(), is the one to close it.
void DrawingContext::beginFlatGroup() {
  cairo_save(cr());
  m_Frames.push_back(Frame::kFlatGroup);
}

void DrawingContext::endTransparencyGroup() {
  if (!m_Frames.empty() && m_Frames.back() == Frame::kFlatGroup) {
    m_Frames.pop_back();
    cairo_restore(cr());
    return;
  }
  // Without its group the paint would cover the page with the source.
  if (m_Frames.empty() || m_Frames.back() != Frame::kGroup) {
    refuse("endTransparencyGroup", "no group to end");
    return;
  }
  // The order matters: the pop makes the finished group the current source, the paint puts it on
  // what lies around it, and the same pattern is then handed to the holder.
  popGroupToSource();
  paintWithAlpha(getColorNonstroking().alpha);
  m_Holder.keepUntilShown(currentSource());
}

// The first name alone decides. A null or empty list leaves the blend mode as it was.
void DrawingContext::setBlendModes(const char* const* a_pNames, int32_t a_Count) {
  if (a_pNames != nullptr && a_Count > 0) {
    applyBlendMode(cr(), a_pNames[0]);
  }
}
