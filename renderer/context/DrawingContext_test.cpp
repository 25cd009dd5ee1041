/*
 * Drives DrawingContext over small cairo image surfaces and checks what comes back: colours,
 * matrices, frame counts, trace lines and raw pixels. A result is read from the context's own
 * getters, from the cairo context behind it, or from image memory after a flush. gtest builds a
 * new fixture for each fixture test, so no drawing state passes from one test to the next. Tests
 * that need another starting state, such as no cairo at all or an image of another size, make
 * their own contexts and holders.
 */
#include "renderer/context/DrawingContext.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "renderer/context/PatternHolder.h"
#include "renderer/context/testing/PngFile.h"
#include "renderer/context/testing/TraceCapture.h"

namespace {

// m_pImage must stay declared before m_Context, because members are initialised in declaration
// order and the context is built from the image. The destructor's body runs before m_Context is
// destroyed; the image lives on until then through the reference a cairo context keeps to its
// target.
class DrawingContextTest : public testing::Test {
 protected:
  DrawingContextTest() : m_pImage(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8)), m_Context(m_pImage) {}
  ~DrawingContextTest() override { cairo_surface_destroy(m_pImage); }

  // Returns one ARGB32 pixel as a native 32-bit number with alpha in the top byte, so opaque red
  // is 0xFFFF0000. The coordinates are not checked and must lie inside the image.
  uint32_t pixel(int a_X, int a_Y) {
    cairo_surface_t* t_pSurface = m_Context.holder().surface();
    // Cairo may hold back drawing, so image memory is only up to date after a flush.
    cairo_surface_flush(t_pSurface);
    uint32_t t_Pixel;
    // Rows are a stride apart, which may be more than width times 4, so the row offset must come
    // from cairo. memcpy reads the four bytes without assuming anything about alignment.
    std::memcpy(&t_Pixel,
                cairo_image_surface_get_data(t_pSurface) + a_Y * cairo_image_surface_get_stride(t_pSurface) + a_X * 4,
                4);
    return t_Pixel;
  }

  cairo_surface_t* m_pImage;
  DrawingContext m_Context;
};

TEST_F(DrawingContextTest, AFreshContextFillsItsStacksLazily) {
  // The count has to be read before any getter: reading the stroking colour is what puts the first
  // entry on its stack, so the same count is 1 a few lines later.
  EXPECT_EQ(m_Context.strokingColorCount(), 0u);
  EXPECT_EQ(m_Context.getColorStroking(), ColorRgba(1, 1, 1, 1));
  EXPECT_EQ(m_Context.getColorNonstroking(), ColorRgba(1, 1, 1, 1));
  EXPECT_EQ(m_Context.strokingColorCount(), 1u);
  EXPECT_EQ(m_Context.nonstrokingColorCount(), 1u);
  EXPECT_EQ(m_Context.getColorspaceStroking(), 0u);
  const TextState& t_State = m_Context.textState();
  EXPECT_EQ(t_State.charSpacing, 0);
  EXPECT_EQ(t_State.wordSpacing, 0);
  EXPECT_EQ(t_State.leading, 0);
  EXPECT_EQ(t_State.horizontalScaling, 100);
  EXPECT_EQ(t_State.rise, 0);
  EXPECT_EQ(t_State.lineMatrix, Matrix());
  EXPECT_EQ(t_State.textMatrix, Matrix());
  EXPECT_EQ(t_State.renderingMode, 0);
  EXPECT_EQ(t_State.fontSize, 10);
  EXPECT_EQ(t_State.font, nullptr);
  EXPECT_STREQ(m_Context.className(), "DrawingContext");
  EXPECT_TRUE(m_Context.isValid());
}

TEST_F(DrawingContextTest, ColoursTakeTheByteRuleAndKeepTheirAlpha) {
  // Components up to 1 are taken as fractions and larger ones as bytes: 0.5 stays, 128 becomes
  // 128/255, and 300 is limited to 1.
  m_Context.setColorNonstroking(0.5, 128, 300);
  EXPECT_EQ(m_Context.getColorNonstroking(), ColorRgba(0.5, 128.0 / 255, 1.0, 1.0));
  // Alpha follows the same rule, so 2.0 is not cut to 1 but read as the byte 2, giving 2/255.
  m_Context.setAlphaStroking(2.0);
  EXPECT_DOUBLE_EQ(m_Context.getColorStroking().alpha, 2.0 / 255);
  m_Context.setAlphaStroking(0.5);
  // Setting a colour by three components replaces red, green and blue only; the alpha of 0.5 set
  // just before must survive.
  m_Context.setColorStroking(0, 0, 1);
  EXPECT_EQ(m_Context.getColorStroking(), ColorRgba(0, 0, 1, 0.5));
  const double t_Rgb[3] = {255, 0, 0};
  m_Context.setColorNonstroking(t_Rgb);
  // A null array leaves the colour as it was, so the red from the previous call is still expected.
  m_Context.setColorNonstroking(nullptr);
  EXPECT_EQ(m_Context.getColorNonstroking(), ColorRgba(1, 0, 0, 1));
  m_Context.setColorspaceNonstroking(77);
  EXPECT_EQ(m_Context.getColorspaceNonstroking(), 77u);
}

TEST_F(DrawingContextTest, TheStrokingColourIsTheSourceOnlyWhileStroking) {
  m_Context.setColorStroking(1, 0, 0);
  EXPECT_EQ(m_Context.getSourceColor(), ColorRgba(1, 0, 0, 1));
  // Setting the nonstroking colour does not take the source over while the stroking colour is in
  // use. Only the finished stroke below switches the source to green, and it also uses up the
  // path.
  m_Context.setColorNonstroking(0, 1, 0);
  EXPECT_EQ(m_Context.getSourceColor(), ColorRgba(1, 0, 0, 1));
  m_Context.moveTo(1, 1);
  m_Context.lineTo(5, 5);
  m_Context.doStroke(false);
  EXPECT_EQ(m_Context.getSourceColor(), ColorRgba(0, 1, 0, 1));
  EXPECT_FALSE(m_Context.hasPath());
}

TEST_F(DrawingContextTest, RestoringGivesBackColoursAndTheFontSize) {
  m_Context.setColorStroking(1, 0, 0);
  m_Context.doSaveGraphicsState();
  m_Context.setColorStroking(0, 0, 1);
  // The text state is saved along with the colours: charSpacing is changed after the save and must
  // be back at 0 after the restore.
  m_Context.textState().charSpacing = 2;
  EXPECT_EQ(m_Context.frameDepth(), 1u);
  m_Context.doRestoreGraphicsState();
  EXPECT_EQ(m_Context.getColorStroking(), ColorRgba(1, 0, 0, 1));
  EXPECT_EQ(m_Context.textState().charSpacing, 0);
  EXPECT_EQ(m_Context.frameDepth(), 0u);

  DrawingContext t_Empty(m_pImage);
  // This sets the size straight in the font matrix and not through the text state, which lets the
  // next check show that an empty pop leaves 33 alone.
  t_Empty.setFontSize(33);
  t_Empty.popGraphicsState();  // nothing to pop: no font size is set
  Matrix t_Font;
  t_Empty.getFontMatrix(t_Font);
  EXPECT_EQ(t_Font.xx, 33);
  // Popping with nothing saved must not create stack entries either, so the lazily filled colour
  // stack is still empty.
  EXPECT_EQ(t_Empty.strokingColorCount(), 0u);
  t_Empty.textState().fontSize = 15;
  // With a text state pushed, the pop does set the font size: the 15 stored in the state replaces
  // the 33 in the font matrix.
  t_Empty.pushTextState();
  t_Empty.popGraphicsState();
  t_Empty.getFontMatrix(t_Font);
  EXPECT_EQ(t_Font.xx, 15);
}

TEST_F(DrawingContextTest, ResolutionInFixedPoint) {
  const struct {
    // The fixed-point value has 6 fraction bits, so 72 dpi gives 72 * 64 = 4608. Unequal
    // resolutions are joined by their geometric mean: sqrt(300 * 150) is about 212.13, and times
    // 64 that is 13576 without its fraction. The last case does not fit an int32_t and must give
    // 0.
    double x, y;
    int32_t fixed;
  } t_Cases[] = {{72, 72, 4608}, {300, 300, 19200}, {300, 150, 13576}, {1e300, 1e300, 0}};
  for (const auto& t_Case : t_Cases) {
    DrawingContext t_Context(m_pImage);
    t_Context.setResolution(t_Case.x, t_Case.y);
    double t_X, t_Y;
    EXPECT_EQ(t_Context.resolution26Dot6(t_X, t_Y), t_Case.fixed) << t_Case.x << ", " << t_Case.y;
    EXPECT_EQ(t_X, t_Case.x);
  }
  // A y resolution of 0 takes the x value, as the yDpi check shows. The return value tells whether
  // anything changed, so the same call made again returns false.
  EXPECT_TRUE(m_Context.setResolution(300, 0));
  EXPECT_FALSE(m_Context.setResolution(300, 0));
  EXPECT_EQ(m_Context.holder().yDpi(), 300);
}

TEST_F(DrawingContextTest, AZeroLineWidthIsOneDevicePixel) {
  m_Context.setResolution(300, 300);
  // One pixel at 300 dpi is 72/300 = 0.24 points. Only a width of exactly 0 is replaced here; 0.1
  // is thinner than a pixel and still kept, as the second argument is false.
  EXPECT_DOUBLE_EQ(m_Context.adjustLineWidth(0, false), 0.24);
  EXPECT_DOUBLE_EQ(m_Context.adjustLineWidth(0.1, false), 0.1);
  m_Context.scale(4, 4);
  // With the second argument true, the width has a lower limit of one device unit, which is 1/4 =
  // 0.25 in user space after scaling by 4. So 0.2 is raised and 0.3 is kept.
  EXPECT_DOUBLE_EQ(m_Context.adjustLineWidth(0.2, true), 0.25);  // one device unit
  EXPECT_DOUBLE_EQ(m_Context.adjustLineWidth(0.3, true), 0.3);
  m_Context.doLineWidth(0, false);
  // The zero width is also divided by the current scale: 0.24 / 4 = 0.06, which keeps the line at
  // one pixel on the device.
  EXPECT_DOUBLE_EQ(m_Context.getLineWidth(), 0.06);
}

TEST_F(DrawingContextTest, AntialiasTexts) {
  const struct {
    const char* text;
    // Names match whole and without regard to case. Null, empty and unknown texts all fall back to
    // good, and "grayish" shows that a known beginning is not enough.
    AntialiasMode mode;
  } t_Cases[] = {{"gray", kAntialiasGray},  {"BeSt", kAntialiasBest},   {"GOOD", kAntialiasGood},
                 {"", kAntialiasGood},      {"NONE", kAntialiasNone},   {"subpixel", kAntialiasSubpixel},
                 {nullptr, kAntialiasGood}, {"grayish", kAntialiasGood}};
  for (const auto& t_Case : t_Cases) {
    EXPECT_EQ(DrawingContext::parseAntialias(t_Case.text), t_Case.mode) << (t_Case.text ? t_Case.text : "(null)");
  }
  m_Context.applyAntialias(kAntialiasNone);
  EXPECT_EQ(cairo_get_antialias(m_Context.cairo()), CAIRO_ANTIALIAS_NONE);
  // 7 lies past the last of cairo's own antialias values, yet the context ends up with good
  // instead of handing the number on.
  m_Context.applyAntialias(7);
  EXPECT_EQ(cairo_get_antialias(m_Context.cairo()), CAIRO_ANTIALIAS_GOOD);
}

TEST(ChooseImageFilterTest, NearestFromThreeAndAHalf) {
  cairo_surface_t* t_pImage = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
  const struct {
    double scale;
    bool smooth;
    cairo_filter_t filter;
  } t_Cases[] = {{6.5, false, CAIRO_FILTER_NEAREST},  // 7 x 7 pixels over 2 x 2: exactly 3.5
                 {6.4, false, CAIRO_FILTER_BILINEAR},
                 {6.5, true, CAIRO_FILTER_BILINEAR}};
  for (const auto& t_Case : t_Cases) {
    // Each case needs a new cairo context because cairo_scale multiplies into the current matrix;
    // with a shared one the second case would run at 6.5 * 6.4.
    cairo_t* t_pCairo = cairo_create(t_pImage);
    cairo_scale(t_pCairo, t_Case.scale, t_Case.scale);
    EXPECT_EQ(chooseImageFilter(t_pCairo, t_Case.smooth), t_Case.filter) << t_Case.scale;
    cairo_destroy(t_pCairo);
  }
  cairo_surface_destroy(t_pImage);
  // A recording surface with null extents is unbounded, so there is no pixel size to measure a
  // scale against. Nearest is the answer expected then.
  cairo_surface_t* t_pRecording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
  cairo_t* t_pCairo = cairo_create(t_pRecording);
  EXPECT_EQ(chooseImageFilter(t_pCairo, false), CAIRO_FILTER_NEAREST);
  cairo_destroy(t_pCairo);
  cairo_surface_destroy(t_pRecording);
}

TEST_F(DrawingContextTest, FittingToABox) {
  // Fitting never enlarges here: the box would allow factors of 2 and 3, but the scale stays 1.
  // The free height is put in front, 300 - 100 = 200, while x stays at 0.
  m_Context.fitToBox(100, 100, 200, 300);
  EXPECT_EQ(m_Context.getCtm(), Matrix(1, 0, 0, 1, 0, 200));
  m_Context.setIdentityMatrix();
  // The free space is halved on both axes: (200 - 100) / 2 = 50 and (300 - 100) / 2 = 100.
  m_Context.fitToBoxCentered(100, 100, 200, 300);
  EXPECT_EQ(m_Context.getCtm(), Matrix(1, 0, 0, 1, 50, 100));
  m_Context.setIdentityMatrix();
  // Unlike fitting, scaling to a box may enlarge. It takes the smaller of 2 and 3 for both axes,
  // so the shape is kept, and adds no offset.
  m_Context.scaleToBox(100, 100, 200, 300);
  EXPECT_EQ(m_Context.getCtm(), Matrix(2, 0, 0, 2, 0, 0));
  m_Context.setIdentityMatrix();
  // A box smaller than the content shrinks it by the smaller of 50/100 and 80/100.
  m_Context.fitToBox(100, 100, 50, 80);
  EXPECT_EQ(m_Context.getCtm(), Matrix(0.5, 0, 0, 0.5, 0, 0));
}

TEST_F(DrawingContextTest, FontMatrixChanges) {
  m_Context.setFontSize(10);
  // A factor of 0 would make the font matrix singular. The call returns false, and the matrix read
  // next must still be the plain size 10.
  EXPECT_FALSE(m_Context.scaleFont(2, 0));
  Matrix t_Font;
  m_Context.getFontMatrix(t_Font);
  EXPECT_EQ(t_Font, Matrix(10, 0, 0, 10, 0, 0));
  EXPECT_TRUE(m_Context.scaleFontUniform(2));
  EXPECT_TRUE(m_Context.translateFont(1, 1));
  // The three changes build on each other: size 10 doubles to 20, and the move by (1, 1) happens
  // before that scale, so the offset is 20. The inverse then has 1/20 = 0.05 and -20/20 = -1; a
  // move after the scale would have given -0.05.
  EXPECT_TRUE(m_Context.invertFont());
  m_Context.getFontMatrix(t_Font);
  EXPECT_EQ(t_Font, Matrix(0.05, 0, 0, 0.05, -1, -1));
  // The refused matrix must leave no trace: the next concat starts from identity, so the final
  // matrix equals its argument exactly.
  EXPECT_FALSE(m_Context.concatCtmChecked(Matrix(0, 0, 0, 0, 0, 0)));
  EXPECT_TRUE(m_Context.concatCtmChecked(Matrix(2, 0, 0, 2, 1, 1)));
  EXPECT_EQ(m_Context.getCtm(), Matrix(2, 0, 0, 2, 1, 1));
}

TEST_F(DrawingContextTest, TextRenderingModesByName) {
  m_Context.setTextRenderingModeByName("ModeTextClip");
  EXPECT_EQ(m_Context.textState().renderingMode, 8);
  // An unknown name does not keep the earlier mode 8; it stores -1.
  m_Context.setTextRenderingModeByName("Sparkle");
  EXPECT_EQ(m_Context.textState().renderingMode, -1);
}

// Each call would leave cairo in a lasting error state; the context refuses
// it, keeps its status and goes on drawing.
TEST_F(DrawingContextTest, CallsThatWouldBreakTheCairoContextAreRefused) {
  // A holder without a surface and a pattern made from it stand for failed resources in the source
  // and mask cases below.
  SurfaceHolder t_NoSurface;
  const PatternHolder t_NoPattern(t_NoSurface);
  const cairo_glyph_t t_Glyph = {1, 0, 0};
  const double t_Negative[2] = {-1, 2};
  const double t_Zeros[2] = {0, 0};
  const double t_NotANumber[1] = {NAN};
  const double t_Huge[1] = {DBL_MAX};
  // Finite arguments can fail too. Scaling by 1e300 on both axes gives a determinant of 1e600,
  // which overflows, and 1e-300 gives one that underflows to 0. Matrix(1, 2, 2, 4, 0, 0) has 1 * 4
  // - 2 * 2 = 0. A single dash serves as both on and off length, so DBL_MAX doubles past the
  // range, and a rectangle from 1e308 with width 1e308 ends beyond it.
  const std::pair<const char*, std::function<void(DrawingContext&)>> t_Cases[] = {
      {"scale by 0", [](DrawingContext& a_C) { a_C.scale(0, 1); }},
      {"scale beyond doubles", [](DrawingContext& a_C) { a_C.scale(1e300, 1e300); }},
      {"scale to nothing", [](DrawingContext& a_C) { a_C.scaleCtmUniform(1e-300); }},
      {"singular transform", [](DrawingContext& a_C) { a_C.transform(Matrix(1, 2, 2, 4, 0, 0)); }},
      {"singular concat", [](DrawingContext& a_C) { a_C.concatCtm(Matrix(0, 0, 0, 0, 0, 0)); }},
      {"matrix of NaN", [](DrawingContext& a_C) { a_C.setMatrix(Matrix(NAN, 0, 0, 1, 0, 0)); }},
      {"matrix beyond any drawing", [](DrawingContext& a_C) { a_C.setMatrix(Matrix(-1e303, -17, 99, 0, -17, 99)); }},
      {"group in a user space shrunk below any drawing",
       [](DrawingContext& a_C) {
         // The determinant is tiny but not 0, 7 * 0 - 1e-244 * 99, so a plain test for 0 would let
         // this matrix through. The group calls follow because they too have to cope with whatever
         // matrix is then in force.
         a_C.setMatrix(Matrix(7, 1e-244, 99, 0, -17, 99));
         a_C.beginTransparencyGroup(true, false);
         a_C.endTransparencyGroup();
       }},
      {"matrix whose inverse overflows",
       [](DrawingContext& a_C) { a_C.setMatrix(Matrix(-1e303, 4.9e-324, -3, 0, 0, 0)); }},
      {"singular ctm", [](DrawingContext& a_C) { a_C.setCtm(Matrix(0, 0, 0, 0, 0, 0)); }},
      {"infinite translation", [](DrawingContext& a_C) { a_C.translateCtm(INFINITY, 0); }},
      {"rotation by NaN", [](DrawingContext& a_C) { a_C.rotateCtm(NAN); }},
      {"negative dash", [&](DrawingContext& a_C) { a_C.setDash(t_Negative, 2, 0); }},
      {"zero dashes", [&](DrawingContext& a_C) { a_C.setDash(t_Zeros, 2, 0); }},
      {"dash of NaN", [&](DrawingContext& a_C) { a_C.setDash(t_NotANumber, 1, 0); }},
      {"dashes longer than doubles", [&](DrawingContext& a_C) { a_C.setDash(t_Huge, 1, 0); }},
      {"dash count below 0", [&](DrawingContext& a_C) { a_C.setDash(t_Negative, -1, 0); }},
      {"dashes missing", [](DrawingContext& a_C) { a_C.setDash(nullptr, 2, 0); }},
      {"relative move without point", [](DrawingContext& a_C) { a_C.relMoveTo(1, 1); }},
      {"restore without save", [](DrawingContext& a_C) { a_C.restore(); }},
      {"group end without group", [](DrawingContext& a_C) { a_C.popGroupToSource(); }},
      {"restore inside a group",
       [](DrawingContext& a_C) {
         a_C.pushGroup();
         // Saves and groups must close in reverse order. The restore is refused because the
         // innermost open frame is a group, and that group must still be there for the next call
         // to end; otherwise the depth would not return to 0.
         a_C.restore();
         a_C.popGroupToSource();
       }},
      {"group end inside a save",
       [](DrawingContext& a_C) {
         a_C.save();
         // The mirrored case: the innermost frame is a save, so ending a group is refused and the
         // save stays open for the restore.
         a_C.popGroupToSource();
         a_C.restore();
       }},
      {"unknown group content", [](DrawingContext& a_C) { a_C.pushGroupWithContent(static_cast<cairo_content_t>(5)); }},
      {"no source pattern", [](DrawingContext& a_C) { a_C.setSourcePattern(nullptr); }},
      {"source without surface", [&](DrawingContext& a_C) { a_C.setSourceSurface(t_NoSurface, 0, 0); }},
      {"mask without surface", [&](DrawingContext& a_C) { a_C.maskSurface(t_NoSurface, 0, 0); }},
      {"failed mask pattern", [&](DrawingContext& a_C) { a_C.mask(t_NoPattern); }},
      {"failed source pattern",
       [&](DrawingContext& a_C) { a_C.setSourcePatternFiltered(CAIRO_FILTER_BEST, t_NoPattern); }},
      {"negative glyph count", [&](DrawingContext& a_C) { a_C.showGlyphs(&t_Glyph, -1); }},
      {"negative glyph path", [&](DrawingContext& a_C) { a_C.glyphPath(&t_Glyph, -1); }},
      {"negative glyph extents",
       [&](DrawingContext& a_C) {
         cairo_text_extents_t t_Extents;
         a_C.glyphExtents(&t_Glyph, -1, &t_Extents);
       }},
      {"infinite font size", [](DrawingContext& a_C) { a_C.setFontSize(INFINITY); }},
      {"font size beyond doubles", [](DrawingContext& a_C) { a_C.setFontSize(1e300); }},
      {"font matrix of NaN", [](DrawingContext& a_C) { a_C.setFontMatrix(Matrix(NAN, 0, 0, 1, 0, 0)); }},
      {"line width of NaN", [](DrawingContext& a_C) { a_C.setLineWidth(NAN); }},
      {"flatness of NaN", [](DrawingContext& a_C) { a_C.setFlatnessTolerance(NAN); }},
      {"arc of radius 0", [](DrawingContext& a_C) { a_C.ellipticArc(1, 1, 0, 2, 0, 1); }},
      {"arc too small for the matrix", [](DrawingContext& a_C) { a_C.ellipticArc(1, 1, 1e-200, 1e-200, 0, 1); }},
      {"arc at infinity", [](DrawingContext& a_C) { a_C.pie(INFINITY, 1, 1, 1, 0, 1); }},
      {"move to NaN", [](DrawingContext& a_C) { a_C.moveTo(NAN, 1); }},
      {"line to infinity", [](DrawingContext& a_C) { a_C.lineTo(1, -INFINITY); }},
      {"rectangle beyond doubles", [](DrawingContext& a_C) { a_C.rectangle(1e308, 0, 1e308, 1); }},
      {"ellipse beyond the device", [](DrawingContext& a_C) { a_C.ellipse(0, 0, 1e300, 1); }},
      {"arc whose turns are no number", [](DrawingContext& a_C) { a_C.ellipticArc(0, 0, 1, 1, -1e308, 1e308); }},
      {"transparency group end without group", [](DrawingContext& a_C) { a_C.endTransparencyGroup(); }},
      {"graphics state restored without save",
       [](DrawingContext& a_C) {
         a_C.setColorNonstroking(0, 1, 0);
         a_C.doRestoreGraphicsState();
         // A refused restore must not touch the context's own colour stacks either, so the green
         // set before it remains.
         EXPECT_EQ(a_C.getColorNonstroking(), ColorRgba(0, 1, 0, 1));
       }},
  };
  testing_trace::TraceCapture t_Trace;
  for (const auto& [t_pName, t_Call] : t_Cases) {
    cairo_surface_t* t_pImage = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    {
      DrawingContext t_Context(t_pImage);
      // One capture collects the trace of all cases. Remembering its length first lets the check
      // look only at lines this case added, so an earlier refusal cannot satisfy it.
      const size_t t_Traced = t_Trace.text().size();
      t_Call(t_Context);
      const std::string t_Lines = t_Trace.text().substr(t_Traced);
      EXPECT_NE(t_Lines.find(" refused: "), std::string::npos) << t_pName << " was not traced";
      // The refusal has to come before cairo sees the call: a cairo context that has once entered
      // an error state never leaves it.
      EXPECT_EQ(t_Context.status(), CAIRO_STATUS_SUCCESS) << t_pName << ": " << t_Context.statusText();
      EXPECT_EQ(t_Context.frameDepth(), 0u) << t_pName;
      // Parts of a case may have been accepted and changed the matrix, so it is reset before the
      // fill that proves the context still draws.
      t_Context.setIdentityMatrix();
      t_Context.setSourceRgb(1, 0, 0);
      t_Context.rectangle(0, 0, 4, 4);
      t_Context.fill();
    }
    cairo_surface_flush(t_pImage);
    uint32_t t_Pixel;
    std::memcpy(&t_Pixel, cairo_image_surface_get_data(t_pImage), 4);
    EXPECT_EQ(t_Pixel, 0xFFFF0000u) << t_pName << ": drawing stopped";
    cairo_surface_destroy(t_pImage);
  }
}

TEST_F(DrawingContextTest, SavesAndGroupsNest) {
  m_Context.save();
  m_Context.pushGroup();
  m_Context.save();
  // Saves and groups count in one depth: save, group and inner save make 3.
  EXPECT_EQ(m_Context.frameDepth(), 3u);
  m_Context.restore();
  m_Context.setSourceRgb(0, 0, 1);
  m_Context.paint();
  // Ending the group makes its content the source but draws nothing on the image. The paint that
  // follows is what brings the blue there.
  m_Context.popGroupToSource();
  m_Context.paint();
  m_Context.restore();
  EXPECT_EQ(m_Context.frameDepth(), 0u);
  EXPECT_EQ(m_Context.status(), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(pixel(3, 3), 0xFF0000FFu);
}

TEST_F(DrawingContextTest, HoldersServeAsSourcesAndMasks) {
  SurfaceHolder t_Coverage;
  t_Coverage.createImageSurface(8, 8, CAIRO_FORMAT_A8);
  cairo_t* t_pCairo = cairo_create(t_Coverage.surface());
  // Only the columns 0 to 3 get coverage, so a mask with this surface paints the left half and
  // leaves x = 6 untouched.
  cairo_rectangle(t_pCairo, 0, 0, 4, 8);
  cairo_fill(t_pCairo);
  cairo_destroy(t_pCairo);

  m_Context.setSourceRgb(1, 0, 0);
  m_Context.mask(PatternHolder(t_Coverage));
  EXPECT_EQ(pixel(1, 1), 0xFFFF0000u);
  EXPECT_EQ(pixel(6, 1), 0u);

  SurfaceHolder t_Picture;
  // RGB24 has no alpha, so the new picture is opaque black, which is the colour expected after the
  // second mask.
  t_Picture.createImageSurface(8, 8, CAIRO_FORMAT_RGB24);
  m_Context.setSourceFiltered(CAIRO_FILTER_NEAREST, t_Picture);
  cairo_surface_t* t_pSource = nullptr;
  // The surface returned here is borrowed from the pattern and must not be destroyed by the test.
  cairo_pattern_get_surface(cairo_get_source(m_Context.cairo()), &t_pSource);
  EXPECT_EQ(t_pSource, t_Picture.surface());
  EXPECT_EQ(cairo_pattern_get_filter(cairo_get_source(m_Context.cairo())), CAIRO_FILTER_NEAREST);
  m_Context.maskSurface(t_Coverage, 4, 0);  // black where the coverage lies, moved right by 4
  EXPECT_EQ(pixel(6, 1), 0xFF000000u);
  EXPECT_EQ(pixel(1, 1), 0xFFFF0000u);
  EXPECT_EQ(m_Context.status(), CAIRO_STATUS_SUCCESS);
}

TEST(DrawingContextWithoutCairoTest, NothingCrashesAndNothingIsValid) {
  // A default-built context has no cairo context behind it. Drawing calls must do nothing, getters
  // must give defaults such as the identity matrix, and writing a page must report failure.
  DrawingContext t_Context;
  t_Context.moveTo(1, 1);
  t_Context.lineTo(2, 2);
  t_Context.save();
  t_Context.restore();
  t_Context.stroke();
  t_Context.setAntialias(CAIRO_ANTIALIAS_NONE);
  EXPECT_EQ(t_Context.getCtm(), Matrix());
  EXPECT_FALSE(t_Context.isValid());
  EXPECT_NE(t_Context.status(), CAIRO_STATUS_SUCCESS);
  EXPECT_FALSE(t_Context.writePage("nothing.png"));
  BaseDrawingContext& t_Base = t_Context;
  // Code 40 has a text of its own. A number without one, negative numbers included, gives the
  // fallback text, and 0 gives cairo's own wording.
  EXPECT_STREQ(t_Base.statusToText(40), "Incompat. renderer version");
  EXPECT_STREQ(t_Base.statusToText(39), "<unknown error status>");
  EXPECT_STREQ(t_Base.statusToText(-3), "<unknown error status>");
  EXPECT_STREQ(t_Base.statusToText(0), cairo_status_to_string(CAIRO_STATUS_SUCCESS));
}

TEST_F(DrawingContextTest, AttachingTakesTheHoldersSettings) {
  SurfaceHolder t_Holder;
  // The height comes before the width in this call: 6, 5 makes an image 5 wide, as the width check
  // below shows.
  t_Holder.createSurface(SurfaceHolder::kImage, 6, 5, nullptr);
  t_Holder.setResolution(144, 96);
  t_Holder.setCounters(1, 2);
  // The open save gives a depth of 1 before attaching, so the final check proves that attaching
  // resets it.
  m_Context.save();
  m_Context.attachSurfaceHolder(t_Holder);
  EXPECT_EQ(m_Context.holder().surface(), t_Holder.surface());
  EXPECT_EQ(m_Context.holder().xDpi(), 144);
  EXPECT_EQ(m_Context.holder().yDpi(), 96);
  EXPECT_EQ(m_Context.holder().openPages(), 1);
  EXPECT_EQ(m_Context.holder().pendingCopies(), 2);
  EXPECT_EQ(m_Context.holder().width(), 5);
  EXPECT_EQ(cairo_get_target(m_Context.cairo()), t_Holder.surface());
  EXPECT_EQ(m_Context.frameDepth(), 0u);  // a new cairo context has nothing saved
}

TEST_F(DrawingContextTest, APageStartsClearAndEndsFilledAndWritten) {
  // The process id keeps test runs at the same time from writing to the same file.
  const std::string t_File =
      (std::filesystem::temp_directory_path() / ("renderer-page-" + std::to_string(getpid()) + ".png")).string();
  // The last four characters, ".png", are cut off so that the page number, padded to five digits,
  // can go between base name and extension.
  const std::string t_Page = t_File.substr(0, t_File.size() - 4) + "00001.png";
  SurfaceHolder t_Holder;
  // Height first again: this image is 4 wide and 3 high, the size startPage is given below as 4,
  // 3.
  t_Holder.createSurface(SurfaceHolder::kImage, 3, 4, nullptr);
  DrawingContext t_Context(t_Holder);
  ASSERT_TRUE(t_Context.setOutputFile(t_File.c_str(), false, 0));
  t_Context.startPage(1, 0, 0, 4, 3);
  t_Context.setSourceRgb(1, 0, 0);
  t_Context.rectangle(1, 1, 2, 1);  // left open: the page's end fills it
  t_Context.endPage();
  EXPECT_EQ(t_Context.pageNumber(), 1);
  std::string t_Why;
  // The expected colours hold red in the lowest byte, so 0xFF0000FF is red here, while the same
  // number read from a cairo pixel is blue. The checks do not stop the test, so the written file
  // is removed even when they fail.
  EXPECT_TRUE(testing_png::SameImage(
      testing_png::ReadPng(t_Page),
      testing_png::MakeImage({"wwww", "wrrw", "wwww"}, {{'w', 0xFFFFFFFF}, {'r', 0xFF0000FF}}), &t_Why))
      << t_Why;
  std::filesystem::remove(t_Page);
}

TEST_F(DrawingContextTest, ALargerPageGetsDrawnOnItsNewImage) {
  SurfaceHolder t_Holder;
  t_Holder.createSurface(SurfaceHolder::kImage, 2, 2, nullptr);
  DrawingContext t_Context(t_Holder);
  t_Context.startPage(1, 0, 0, 6, 5);
  // The page does not fit the 2 by 2 image, so startPage replaces it. The cairo context must then
  // draw on the new image, or the drawing would go to the old one.
  EXPECT_EQ(cairo_get_target(t_Context.cairo()), t_Context.holder().surface());
  EXPECT_EQ(cairo_image_surface_get_width(t_Context.holder().surface()), 6);
  t_Context.setSourceRgb(0, 1, 0);
  // The point (4, 3) lies outside the old image, so a green pixel there can only come from the new
  // one.
  t_Context.rectangle(4, 3, 1, 1);
  t_Context.fill();
  cairo_surface_flush(t_Context.holder().surface());
  uint32_t t_Pixel;
  std::memcpy(&t_Pixel,
              cairo_image_surface_get_data(t_Context.holder().surface()) +
                  3 * cairo_image_surface_get_stride(t_Context.holder().surface()) + 4 * 4,
              4);
  EXPECT_EQ(t_Pixel, 0xFF00FF00u);
}

}  // namespace
