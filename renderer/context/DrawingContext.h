// The drawing operations on one cairo context and one surface holder.
//
// cairo puts its context into a lasting error state on some arguments, after
// which it ignores all drawing while the file may still be reported as fine.
// Those arguments are refused here, with a trace line, before they reach
// cairo: a matrix cairo cannot invert (also as the result of a scale,
// translation or rotation), a restore without its save or a group's end
// without its start (saves and groups are counted in the order they nest),
// invalid dashes, a relative move without a current point, null or failed
// sources, masks and font faces, negative glyph counts, line widths and
// tolerances that are no number, coordinates that are no finite number, an
// arc whose ellipse has no area or lies beyond cairo's coordinates.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "renderer/context/BaseDrawingContext.h"
#include "renderer/context/SurfaceHolder.h"

// The renderer's antialias codes, from the property texts to cairo's modes.
enum AntialiasMode : int32_t {
  kAntialiasBest = 0,
  kAntialiasGood = 1,
  kAntialiasGray = 2,
  kAntialiasSubpixel = 3,
  kAntialiasNone = 4,
};

// Bilinear when smoothing; else nearest-pixel when the target is no image or
// the unit square covers at least 3.5 times the target's pixels.
cairo_filter_t chooseImageFilter(cairo_t* a_pCairo, bool a_Smooth);

class DrawingContext : public BaseDrawingContext {
 public:
  DrawingContext() = default;
  explicit DrawingContext(const SurfaceHolder& a_Holder) { attachSurfaceHolder(a_Holder); }
  explicit DrawingContext(cairo_surface_t* a_pSurface) { attachSurface(a_pSurface); }
  ~DrawingContext() override;

  void rectangle(double a_X, double a_Y, double a_Width, double a_Height) override;
  void moveTo(double a_X, double a_Y) override;
  void relMoveTo(double a_Dx, double a_Dy) override;
  void lineTo(double a_X, double a_Y) override;
  void curveTo(double a_X1, double a_Y1, double a_X2, double a_Y2, double a_X3, double a_Y3) override;
  void setDash(const double* a_pDashes, int32_t a_Count, double a_Offset) override;
  void setLineWidth(double a_Width) override;
  double getLineWidth() override;
  void setFontFace(cairo_font_face_t* a_pFace) override;
  void setFontSize(double a_Size) override;
  void setFontMatrix(const Matrix& a_Matrix) override;
  bool scaleFont(double a_Sx, double a_Sy) override;
  bool translateFont(double a_Tx, double a_Ty) override;
  bool rotateFont(double a_Angle) override;
  bool invertFont() override;
  void setSourceRgb(double a_Red, double a_Green, double a_Blue) override;
  void setSourceRgba(double a_Red, double a_Green, double a_Blue, double a_Alpha) override;
  ColorRgba getSourceColor() override;
  bool hasCurrentPoint() override;
  void getCurrentPoint(double& a_X, double& a_Y) override;
  void setSource(const SurfaceHolder& a_Holder, double a_X, double a_Y) override;
  void setSourcePattern(cairo_pattern_t* a_pPattern) override;
  void setSourceSurface(const SurfaceHolder& a_Holder, double a_X, double a_Y) override;
  void setFilter(cairo_filter_t a_Filter) override;
  void setSourcePatternFiltered(cairo_filter_t a_Filter, const PatternHolder& a_Pattern) override;
  void setSourceFiltered(cairo_filter_t a_Filter, const SurfaceHolder& a_Holder) override;
  void setSourceAutoFilter(const SurfaceHolder& a_Holder, bool a_Smooth) override;
  void newPath() override;
  void closePath() override;
  void newSubPath() override;
  bool hasPath() override;
  void glyphPath(const cairo_glyph_t* a_pGlyphs, int32_t a_Count) override;
  void showGlyphs(const cairo_glyph_t* a_pGlyphs, int32_t a_Count) override;
  void glyphExtents(const cairo_glyph_t* a_pGlyphs, int32_t a_Count, cairo_text_extents_t* a_pExtents) override;
  void fontExtents(cairo_font_extents_t* a_pExtents) override;
  void pathExtents(double& a_X1, double& a_Y1, double& a_X2, double& a_Y2) override;
  void strokeExtents(double& a_X1, double& a_Y1, double& a_X2, double& a_Y2) override;
  bool hasStrokeExtents() override;
  void fillExtents(double& a_X1, double& a_Y1, double& a_X2, double& a_Y2) override;
  bool hasFillExtents() override;
  void clipExtents(double& a_X1, double& a_Y1, double& a_X2, double& a_Y2) override;
  bool hasClipExtents() override;
  void setLineJoinMiter() override { cairo_set_line_join(cr(), CAIRO_LINE_JOIN_MITER); }
  void setLineJoinRound() override { cairo_set_line_join(cr(), CAIRO_LINE_JOIN_ROUND); }
  void setLineJoinBevel() override { cairo_set_line_join(cr(), CAIRO_LINE_JOIN_BEVEL); }
  void setLineCapButt() override { cairo_set_line_cap(cr(), CAIRO_LINE_CAP_BUTT); }
  void setLineCapRound() override { cairo_set_line_cap(cr(), CAIRO_LINE_CAP_ROUND); }
  void setLineCapSquare() override { cairo_set_line_cap(cr(), CAIRO_LINE_CAP_SQUARE); }
  double getMiterLimit() override { return cairo_get_miter_limit(cr()); }
  bool inStroke(double a_X, double a_Y) override { return cairo_in_stroke(cr(), a_X, a_Y) != 0; }
  bool inFill(double a_X, double a_Y) override { return cairo_in_fill(cr(), a_X, a_Y) != 0; }
  void clip() override { cairo_clip(cr()); }
  void clipPreserve() override { cairo_clip_preserve(cr()); }
  void resetClip() override { cairo_reset_clip(cr()); }
  void stroke() override;
  void strokePreserve() override;
  void fill() override { cairo_fill(cr()); }
  void fillPreserve() override { cairo_fill_preserve(cr()); }
  void copyPage() override { cairo_copy_page(cr()); }
  void pushGroup() override;
  void pushGroupWithContent(cairo_content_t a_Content) override;
  void popGroupToSource() override;
  void translate(double a_Tx, double a_Ty) override;
  void scale(double a_Sx, double a_Sy) override;
  void rotate(double a_Angle) override;
  void transform(const Matrix& a_Matrix) override;
  void setMatrix(const Matrix& a_Matrix) override;
  void getFontMatrix(Matrix& a_Matrix) override;
  void setIdentityMatrix() override { cairo_identity_matrix(cr()); }
  bool setOutputFile(const char* a_pFileName, bool a_Dashed, int32_t a_FirstPage) override;
  bool setOutputFileDashed(const char* a_pFileName, int32_t a_FirstPage) override {
    return setOutputFile(a_pFileName, true, a_FirstPage);
  }
  // A refused page reports cairo's invalid size until the next page starts.
  int32_t status() override { return m_PageRefused ? CAIRO_STATUS_INVALID_SIZE : cairo_status(cr()); }
  const char* statusText() override { return cairo_status_to_string(static_cast<cairo_status_t>(status())); }
  const char* versionString() override { return cairo_version_string(); }
  void save() override;
  void restore() override;
  void deviceToUser(double& a_X, double& a_Y) override { cairo_device_to_user(cr(), &a_X, &a_Y); }
  void deviceToUserDistance(double& a_X, double& a_Y) override { cairo_device_to_user_distance(cr(), &a_X, &a_Y); }
  void userToDevice(double& a_X, double& a_Y) override { cairo_user_to_device(cr(), &a_X, &a_Y); }
  void userToDeviceDistance(double& a_X, double& a_Y) override { cairo_user_to_device_distance(cr(), &a_X, &a_Y); }
  int32_t resolution26Dot6(double& a_XDpi, double& a_YDpi) override;
  bool writePage(const char* a_pFileName) override { return m_Holder.writePage(a_pFileName); }
  Matrix getCtm() override;
  void setCtm(const Matrix& a_Matrix) override { setMatrix(a_Matrix); }
  void concatCtm(const Matrix& a_Matrix) override { transform(a_Matrix); }
  void translateCtm(double a_Tx, double a_Ty) override { translate(a_Tx, a_Ty); }
  void scaleCtm(double a_Sx, double a_Sy) override { scale(a_Sx, a_Sy); }
  void rotateCtm(double a_Angle) override { rotate(a_Angle); }
  bool concatCtmChecked(const Matrix& a_Matrix) override;
  void fitToBox(double a_Width, double a_Height, double a_BoxWidth, double a_BoxHeight) override;
  void fitToBoxCentered(double a_Width, double a_Height, double a_BoxWidth, double a_BoxHeight) override;
  void scaleToBox(double a_Width, double a_Height, double a_BoxWidth, double a_BoxHeight) override;
  const char* className() override { return "DrawingContext"; }
  bool isValid() override;
  void paint() override { cairo_paint(cr()); }
  void paintWithAlpha(double a_Alpha) override { cairo_paint_with_alpha(cr(), a_Alpha); }
  void maskSurface(const SurfaceHolder& a_Holder, double a_X, double a_Y) override;
  void mask(const PatternHolder& a_Pattern) override;

  // Appended operations, in slot order.
  virtual void restrictOutputVersion();
  virtual void endDoc();
  virtual void startPageRect(int32_t a_Page, const Rectangle& a_Rectangle);
  virtual void startPage(int32_t a_Page, double a_X, double a_Y, double a_Width, double a_Height) {
    startPageRect(a_Page, Rectangle{a_X, a_Y, a_Width, a_Height});
  }
  virtual void endPage();
  // A page the renderer could not start: a page still open is ended as a new
  // one would end it, and until the next page starts all drawing goes
  // nowhere and endPage writes nothing.
  virtual void refusePage();
  virtual void resetPage();
  virtual void clear(const double* a_pRgb, double a_Alpha);
  virtual void addCopy(int32_t a_Page) { m_Holder.addCopy(a_Page); }
  virtual void emitCopy() { m_Holder.emitCopy(); }
  virtual void setAntialias(cairo_antialias_t a_Antialias);
  virtual bool setResolution(double a_XDpi, double a_YDpi) { return m_Holder.setResolution(a_XDpi, a_YDpi); }

  // A width of 0 becomes one device pixel at the context's resolution; with
  // the thin flag a width below one device unit becomes one device unit.
  void doLineWidth(double a_Width, bool a_Thin) { setLineWidth(adjustLineWidth(a_Width, a_Thin)); }
  double adjustLineWidth(double a_Width, bool a_Thin);
  // "BEST", "SUBPIXEL", "GRAY", "NONE" in any case; anything else is good.
  static AntialiasMode parseAntialias(const char* a_pText);
  void applyAntialias(int32_t a_Mode);
  // Shrinks a raster page to the device size of the unit square (never
  // enlarges); false when the page is no raster or could not be resampled.
  bool downscaleToCtm();
  void attachSurfaceHolder(const SurfaceHolder& a_Holder);
  void attachSurface(cairo_surface_t* a_pSurface);

  SurfaceHolder& holder() { return m_Holder; }
  cairo_t* cairo() const { return m_pCairo; }
  int32_t pageNumber() const { return m_PageNumber; }
  const Matrix& pageBaseMatrix() const { return m_PageBaseMatrix; }
  // Saves and groups open on the cairo context.
  size_t frameDepth() const { return m_Frames.size(); }
  bool canRestore() override { return !m_Frames.empty() && m_Frames.back() == Frame::kSave; }

  // The renderer's graphics-state, path and transparency operations.
  void setMiterLimit(double a_Limit);
  // PDF's flatness (in device pixels) as cairo's tolerance: 0 and values
  // above 100 give 0.1, values above 1 give 0.1 / t, the others 0.1 * t.
  static double flatnessTolerance(double a_Flatness);
  void setFlatnessTolerance(double a_Flatness);
  // 0 the nonzero winding rule, 1 even-odd; other values keep the rule.
  void setFillRule(int32_t a_Rule);
  // Cubic curves that take one control point from the current point ((0, 0)
  // without one): the first one, or (as PDF's "y" is drawn here) the second.
  void curveTo23(double a_X2, double a_Y2, double a_X3, double a_Y3);
  void curveTo13(double a_X1, double a_Y1, double a_X3, double a_Y3);
  // The arc of the unit circle from a_Angle1 to a_Angle2 (radians, the angle
  // growing) mapped by (rx, 0, 0, ry, cx, cy), joined by a line to a current
  // point. An ellipse without area, which cairo cannot map, becomes the
  // line from the arc's start to its end.
  void ellipticArc(double a_Cx, double a_Cy, double a_Rx, double a_Ry, double a_Angle1, double a_Angle2);
  // A slice closed through the centre, and a whole ellipse starting at
  // (cx + rx, cy).
  void pie(double a_Cx, double a_Cy, double a_Rx, double a_Ry, double a_Angle1, double a_Angle2);
  void ellipse(double a_Cx, double a_Cy, double a_Rx, double a_Ry);
  // Fills (with the non-stroking colour), strokes (with the stroking colour)
  // or, with neither flag, drops the current path. On raster targets a
  // stroke thinner than one device pixel is made one pixel wide.
  void drawPath(bool a_Close, bool a_Fill, bool a_Stroke, int32_t a_FillRule);
  // Intersects the clip with the current path, which stays; nothing without
  // a current point.
  void clipPath(int32_t a_FillRule);
  // The largest factor by which the user-space matrix stretches a length.
  static double largestStretch(const Matrix& a_Matrix);
  // A transparency group: isolated ones start fully transparent, others as
  // a copy of the page beneath; in a knockout group each object replaces
  // what the group holds beneath it. The end composites the group with the
  // non-stroking alpha under the operator in force outside it. A group that
  // cannot be painted, or one nested deeper than kMaxGroupDepth, is drawn
  // onto what lies beneath it, between a save and a restore.
  void beginTransparencyGroup(bool a_Isolated, bool a_Knockout);
  // On PostScript each group level doubles cairo's work on what it holds
  // (2^22 times for 22 levels); on raster pages each holds a page image.
  static constexpr int32_t kMaxGroupDepth = 8;
  void endTransparencyGroup();
  // The first of PDF's blend-mode names sets cairo's operator; an unknown
  // name keeps it.
  void setBlendModes(const char* const* a_pNames, int32_t a_Count);

 protected:
  // The cairo context, or cairo's inert error context while there is none.
  cairo_t* cr() const;
  void replaceCairo(cairo_t* a_pCairo);
  void setPageNumber(int32_t a_Page) { m_PageNumber = a_Page; }
  bool pageRefused() const { return m_PageRefused; }
  // Takes the cairo context set aside by a refused page back.
  void acceptPage();
  void setPageRefused() { m_PageRefused = true; }
  // Ends what a page left open (saves restored, groups composited unless
  // a_Composite is false, then dropped), so that the page shows its content
  // and the next page starts on the page.
  void closeOpenFrames(bool a_Composite = true);

 private:
  // A flat group is a group drawn without a surface of its own.
  enum class Frame : uint8_t { kSave, kGroup, kFlatGroup };

  bool refuse(const char* a_pOperation, const char* a_pReason);
  // The source of a context without error; none otherwise.
  cairo_pattern_t* currentSource();
  // Whether cairo keeps a user-space matrix equal to a_Matrix after the
  // current one; else the operation is refused.
  bool acceptsMatrix(const char* a_pOperation, const Matrix& a_Matrix);
  bool applyTransform(const char* a_pOperation, const Matrix& a_Matrix);
  using ExtentsGetter = void (DrawingContext::*)(double&, double&, double&, double&);
  // Whether any of the four extents is not 0.
  bool hasExtents(ExtentsGetter a_Extents);
  void changeFontMatrix(const std::function<void(cairo_matrix_t&)>& a_Change);
  bool acceptsPattern(const char* a_pOperation, cairo_pattern_t* a_pPattern);
  bool acceptsSurface(const char* a_pOperation, cairo_surface_t* a_pSurface);
  bool acceptsObject(const char* a_pOperation, bool a_Present, cairo_status_t a_Status);
  void traceGlyphFailure(const char* a_pOperation, cairo_status_t a_Before);
  bool closeFrame(const char* a_pOperation, Frame a_Kind);
  bool acceptsPoints(const char* a_pOperation, std::initializer_list<double> a_Values);
  void strokeOnePixelAtLeast(bool a_Close);
  // a_Stroke with the line width held within cairo's device coordinates.
  void strokeWithinDevice(void (*a_Stroke)(cairo_t*));
  void beginFlatGroup();

  cairo_t* m_pCairo = nullptr;
  // The document's cairo context while a refused page draws nowhere.
  cairo_t* m_pParkedCairo = nullptr;
  bool m_PageRefused = false;
  SurfaceHolder m_Holder;
  Matrix m_PageBaseMatrix;
  int32_t m_PageNumber = 0;
  std::vector<Frame> m_Frames;
  // The groups among the frames.
  int32_t m_Groups = 0;
};
