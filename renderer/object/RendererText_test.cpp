// The text operations of the renderer object on a raster page: the text
// state they set, the glyph vectors they hand out and the end of a text
// object.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "renderer/object/testing/RendererThread.h"
#include "renderer/context/DrawingContext.h"
#include "renderer/context/testing/Tools.h"
#include "renderer/context/testing/TraceCapture.h"
#include "renderer/fonts/Glyphs.h"
#include "renderer/fonts/HB_FontFace.h"
#include "renderer/include/ZubRendererResource.h"
#include "renderer/include/ZubRendererResourceCallback.h"
#include "renderer/object/RendererGlobal.h"
#include "renderer/object/ZubRendererImpl.h"
#include "renderer/resources/Resources.h"

namespace {

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The caller's side for the text tests: fonts and glyphs by handle, and
// text that it turns into glyph drawing.
class TextCallback : public ZubRendererResourceCallback {
 public:
  void loadFont(uintptr_t a_Font, ZubRendererFontResource* a_pFont) override {
    if (onLoadFont) onLoadFont(a_Font, a_pFont);
  }
  void loadPanel(uintptr_t, ZubRendererPanelResource*) override {}
  void loadInlineImage(uintptr_t, uintptr_t, ZubRendererImageResource*) override {}
  void loadImage(uintptr_t, ZubRendererImageResource*) override {}
  void loadGlyph(uintptr_t a_Glyph, ZubRendererPanelResource* a_pPanel) override {
    if (onLoadGlyph) onLoadGlyph(a_Glyph, a_pPanel);
  }
  uintptr_t findFont(uintptr_t, const char* a_pName) override {
    return a_pName != nullptr && std::string(a_pName) == "F1" ? kFaceFont : 0;
  }
  uintptr_t findColorSpace(uintptr_t, const char*) override { return 0; }
  uintptr_t findObject(uintptr_t, const char*, int32_t*) override { return 0; }
  // Glyph codes below 256 have glyphs, under handles of their own.
  uintptr_t findGlyph(uintptr_t, int32_t a_Code) override { return a_Code > 0 && a_Code < 256 ? 1000 + a_Code : 0; }
  int32_t drawText(uintptr_t a_Font, const char* a_pText, int32_t a_Length) override {
    return onDrawText ? onDrawText(a_Font, a_pText, a_Length) : 0;
  }
  void setColorStroking(uintptr_t, const double*, int32_t) override {}
  void setColorNonstroking(uintptr_t, const double*, int32_t) override {}
  void setGraphicsState(uintptr_t, const char*) override {}

  static constexpr uintptr_t kFaceFont = 7;
  static constexpr uintptr_t kUserFont = 9;
  std::function<void(uintptr_t, ZubRendererFontResource*)> onLoadFont;
  std::function<void(uintptr_t, ZubRendererPanelResource*)> onLoadGlyph;
  std::function<int32_t(uintptr_t, const char*, int32_t)> onDrawText;
};

class RendererTextTest : public testing::Test {
 protected:
  // Released after TearDown, once the renderer is gone.
  testing_renderer::RendererThread m_Thread;
  void SetUp() override {
    m_pRenderer = std::make_unique<ZubRendererImpl>();
    ASSERT_NE(m_pRenderer->setProperty("OutputFormat", "PNG"), 0);
    ASSERT_NE(m_pRenderer->setProperty("OutputFilename", m_Directory.file("page").c_str()), 0);
    m_pRenderer->startDoc(100.0, 200.0);
    m_pRenderer->startPage(1, 0.0, 0.0, 200.0, 100.0, 0, 0);
    ASSERT_NE(Context(), nullptr);
    m_pRenderer->setResourceCallback(&m_Callback);
    m_pRenderer->setResources(5);
    // The colour stacks start white.
    m_pRenderer->setColorNonstroking(0.0);
    m_Callback.onLoadFont = [this](uintptr_t a_Font, ZubRendererFontResource* a_pFont) {
      if (a_Font == TextCallback::kFaceFont) {
        a_pFont->createNonEmbeddedFont(kDejaVu, false);
      } else if (a_Font == TextCallback::kUserFont) {
        a_pFont->createUserFont(a_Font, 0, nullptr, 0);
        a_pFont->setFontMatrix(0.001, 0, 0, 0.001, 0, 0);
        a_pFont->setFontBBox(0, -200, 1000, 800);
      }
      (void)this;
    };
  }
  void TearDown() override {
    m_pRenderer.reset();
  }

  DrawingContext* Context() const { return m_pRenderer->drawingContext(); }
  TextState& State() const { return Context()->textState(); }
  // Whether the page's pixel under the user-space point is not white.
  bool Inked(double a_X, double a_Y) const {
    Context()->userToDevice(a_X, a_Y);
    cairo_surface_t* t_pTarget = cairo_get_target(Context()->cairo());
    cairo_surface_flush(t_pTarget);
    const int t_X = static_cast<int>(a_X);
    const int t_Y = static_cast<int>(a_Y);
    if (t_X < 0 || t_Y < 0 || t_X >= cairo_image_surface_get_width(t_pTarget) ||
        t_Y >= cairo_image_surface_get_height(t_pTarget)) {
      return false;
    }
    const unsigned char* t_pRow =
        cairo_image_surface_get_data(t_pTarget) + t_Y * cairo_image_surface_get_stride(t_pTarget);
    return reinterpret_cast<const uint32_t*>(t_pRow)[t_X] != 0xFFFFFFFFu;
  }
  // A vector of glyphs with the given indices, each displaced by a_Advance.
  ZubRendererGlyphVector* Vector(std::initializer_list<uint16_t> a_Glyphs, double a_Advance) const {
    ZubRendererGlyphVector* t_pVector = m_pRenderer->createGlyphVector(static_cast<int32_t>(a_Glyphs.size()));
    int32_t t_Glyph = 0;
    for (uint16_t t_Index : a_Glyphs) {
      t_pVector->setGlyph(t_Glyph++, 'x', t_Index, a_Advance, 0, false);
    }
    return t_pVector;
  }
  size_t TraceCount(const std::string& a_Line) const {
    const std::string t_Trace = m_Trace.text();
    size_t t_Count = 0;
    for (size_t t_At = t_Trace.find(a_Line); t_At != std::string::npos; t_At = t_Trace.find(a_Line, t_At + 1)) {
      ++t_Count;
    }
    return t_Count;
  }

  testing_trace::TraceCapture m_Trace;
  testing_tools::ScratchDirectory m_Directory{"renderer-text"};
  std::unique_ptr<ZubRendererImpl> m_pRenderer;
  TextCallback m_Callback;
};

TEST_F(RendererTextTest, GlyphVectorsHoldTheirCountAndClone) {
  for (const int32_t t_Count : {3, 0, -5}) {
    SCOPED_TRACE(t_Count);
    std::unique_ptr<ZubRendererGlyphVector> t_pVector(m_pRenderer->createGlyphVector(t_Count));
    auto* t_pImpl = dynamic_cast<ZubRendererImplGlyphVector*>(t_pVector.get());
    ASSERT_NE(t_pImpl, nullptr);
    EXPECT_EQ(t_pImpl->glyphs().count(), std::max(t_Count, 0));
    EXPECT_EQ(t_pImpl->glyphs().hasRecords(), t_Count > 0);
    t_pVector->setGlyph(0, 'A', 0, 1.5, 0, false);
    std::unique_ptr<ZubRendererGlyphVector> t_pClone(t_pVector->clone());
    t_pVector.reset();
    auto* t_pCloned = dynamic_cast<ZubRendererImplGlyphVector*>(t_pClone.get());
    ASSERT_NE(t_pCloned, nullptr);
    if (t_Count > 0) {
      EXPECT_EQ(t_pCloned->glyphs().records()[0].index, 'A' << 8u);
    }
  }
  EXPECT_EQ(m_Trace.text().find("createGlyphVector"), std::string::npos);
}

// Without a font the end of a text object only clears the path.
TEST_F(RendererTextTest, EndOfTextWithoutFontClearsThePath) {
  Context()->rectangle(10, 10, 50, 50);
  ASSERT_TRUE(Context()->hasPath());
  m_pRenderer->doEndText();
  EXPECT_FALSE(Context()->hasPath());
  double t_X1, t_Y1, t_X2, t_Y2;
  Context()->clipExtents(t_X1, t_Y1, t_X2, t_Y2);
  EXPECT_NEAR(t_X2 - t_X1, 200.0, 1.0);
  EXPECT_NE(m_Trace.text().find("doEndText()"), std::string::npos);
}

// Each text-state operation changes the current text state as PDF's
// operators do (the rise stored negated, PDF mode 3 stored as the invisible
// code), after its trace line.
TEST_F(RendererTextTest, TextStateOperationsSetTheCurrentTextState) {
  m_pRenderer->doCharSpacing(1.5);
  m_pRenderer->doWordSpacing(2.5);
  m_pRenderer->doHorizontalScaling(50);
  m_pRenderer->doTextLeading(12);
  m_pRenderer->doTextRise(2);
  EXPECT_EQ(State().charSpacing, 1.5);
  EXPECT_EQ(State().wordSpacing, 2.5);
  EXPECT_EQ(State().horizontalScaling, 50);
  EXPECT_EQ(State().leading, 12);
  EXPECT_EQ(State().rise, -2);

  m_pRenderer->doTextMatrix(2, 0, 0, 2, 10, 20);
  EXPECT_EQ(State().lineMatrix, Matrix(2, 0, 0, 2, 10, 20));
  m_pRenderer->doMoveTextPosition(5, 5);
  EXPECT_EQ(State().lineMatrix, Matrix(2, 0, 0, 2, 20, 30));
  m_pRenderer->doNextLine();
  EXPECT_EQ(State().lineMatrix, Matrix(2, 0, 0, 2, 20, 6));
  EXPECT_EQ(State().textMatrix, State().lineMatrix);
  m_pRenderer->doScaleTextMatrix(3, 1);
  EXPECT_EQ(State().textMatrix, Matrix(6, 0, 0, 2, 20, 6));
  EXPECT_EQ(State().lineMatrix, Matrix(2, 0, 0, 2, 20, 6));
  // Without a current font the text position stays.
  m_pRenderer->doTextAdvance(1);
  EXPECT_EQ(State().textMatrix, Matrix(6, 0, 0, 2, 20, 6));
  m_pRenderer->doMoveTextPositionSetLeading(100, 100);
  EXPECT_EQ(State().lineMatrix, Matrix(2, 0, 0, 2, 20, 6));

  for (const auto& [t_PdfMode, t_Stored] : {std::pair{3, 4}, {8, 4}, {7, 8}, {-1, 8}, {0, 0}}) {
    m_pRenderer->doTextRenderingMode(t_PdfMode);
    EXPECT_EQ(State().renderingMode, t_Stored) << "PDF mode " << t_PdfMode;
  }
  const std::string t_Trace = m_Trace.text();
  for (const char* t_pLine : {": doCharSpacing(1.500)", ": doTextRise(2.000)", ": doTextRenderingMode(3)",
                              ": doTextMatrix(2.000, 0.000, 0.000, 2.000, 10.000, 20.000)", ": doNextLine()",
                              ": doTextAdvance(1.000)"}) {
    EXPECT_NE(t_Trace.find(t_pLine), std::string::npos) << t_pLine;
  }
  EXPECT_EQ(t_Trace.find("doMoveTextPositionSetLeading"), std::string::npos);
}

// A font by name draws its glyphs, measures them and maps characters; the
// kerning form places them where the records say.
TEST_F(RendererTextTest, FacesDrawMeasureAndMapThroughTheCurrentFont) {
  m_pRenderer->setFont("F1", 30);
  ASSERT_NE(m_pRenderer->currentFont(), nullptr);
  HB_FontFace* t_pFace = m_pRenderer->currentFont()->face();
  ASSERT_NE(t_pFace, nullptr);
  uint16_t t_Unicode = 0;
  uint16_t t_H = 0;
  EXPECT_EQ(m_pRenderer->mapCharacter(nullptr, 0x100 + 'H', &t_Unicode, &t_H), 1);
  EXPECT_EQ(t_H, t_pFace->charIndex('H'));
  EXPECT_EQ(t_Unicode, 'H');
  const double t_Advance = t_pFace->glyphWidths(t_H);

  m_pRenderer->doTextMatrix(1, 0, 0, 1, 20, 60);
  ZubRendererGlyphVector* t_pVector = Vector({t_H, t_H}, t_Advance);
  double t_Boxes[16];
  std::fill(std::begin(t_Boxes), std::end(t_Boxes), 7.0);
  EXPECT_EQ(m_pRenderer->getGlyphBoxes(t_pVector, 3, t_Boxes), 0);
  EXPECT_EQ(t_Boxes[0], 7.0);
  EXPECT_EQ(m_pRenderer->getGlyphBoxes(t_pVector, 2, t_Boxes), 1);
  double t_X = 20 + t_Advance * 30;
  double t_Y = 60;
  Context()->userToDevice(t_X, t_Y);
  EXPECT_NEAR(t_Boxes[8], t_X, 1e-6);
  EXPECT_NEAR(t_Boxes[9], t_Y, 1e-6);

  m_pRenderer->doDrawGlyphs(t_pVector, 2);
  EXPECT_EQ(TraceCount("doDrawGlyphs[2 chars]"), 1u);
  EXPECT_NEAR(State().textMatrix.x0, 20 + 2 * t_Advance * 30, 1e-9);
  // The crossbar of each H, and nothing past the second one.
  for (const double t_Left : {20.0, 20 + t_Advance * 30}) {
    EXPECT_TRUE(Inked(t_Left + t_Advance * 15, 60 - 11)) << t_Left;
  }
  EXPECT_FALSE(Inked(20 + 2 * t_Advance * 30 + 5, 60 - 11));

  ZubRendererGlyphVector* t_pKerned = m_pRenderer->createGlyphVector(1);
  t_pKerned->setGlyph(0, 'H', t_H, 130, 0, false);
  const Matrix t_Before = State().textMatrix;
  m_pRenderer->doTextMatrix(1, 0, 0, 1, 0, 60);
  m_pRenderer->doDrawGlyphsWithKernings(t_pKerned, 1);
  EXPECT_TRUE(Inked(130 + t_Advance * 15, 60 - 11));
  EXPECT_NE(State().textMatrix, t_Before);
  EXPECT_EQ(State().textMatrix, Matrix(1, 0, 0, 1, 0, 60));
}

// Without a font, a vector or a drawing context nothing is drawn or
// measured, and the drawing operations still delete their vectors.
TEST_F(RendererTextTest, NothingToDrawWithStillDeletesTheVector) {
  m_pRenderer->doDrawGlyphs(Vector({36}, 0.5), 1);
  m_pRenderer->doDrawGlyphsWithKernings(Vector({36}, 0.5), 1);
  m_pRenderer->doDrawGlyphs(nullptr, 4);
  double t_Boxes[8] = {7.0};
  ZubRendererGlyphVector* t_pVector = Vector({36}, 0.5);
  EXPECT_EQ(m_pRenderer->getGlyphBoxes(t_pVector, 1, t_Boxes), 0);
  uint16_t t_Unicode = 3;
  uint16_t t_Glyph = 4;
  EXPECT_EQ(m_pRenderer->mapCharacter(nullptr, 'A', &t_Unicode, &t_Glyph), 0);
  EXPECT_EQ(t_Unicode, 3);
  EXPECT_EQ(t_Glyph, 4);
  m_pRenderer->setFont("F1", 30);
  EXPECT_EQ(m_pRenderer->getGlyphBoxes(nullptr, 1, t_Boxes), 0);
  EXPECT_EQ(m_pRenderer->getGlyphBoxes(t_pVector, 1, nullptr), 0);
  m_pRenderer->endDoc();
  EXPECT_EQ(m_pRenderer->getGlyphBoxes(t_pVector, 1, t_Boxes), 0);
  m_pRenderer->doDrawGlyphs(t_pVector, 1);
  EXPECT_EQ(t_Boxes[0], 7.0);
}

// While a panel is recorded, the end of a text object is recorded and also
// applied to the page; glyphs are drawn on the page at once, not recorded.
TEST_F(RendererTextTest, RecordingKeepsTheEndOfTextAndDrawsGlyphsAtOnce) {
  m_pRenderer->setFont("F1", 30);
  m_pRenderer->doTextMatrix(1, 0, 0, 1, 20, 60);
  const uint16_t t_H = static_cast<uint16_t>(m_pRenderer->currentFont()->face()->charIndex('H'));
  std::unique_ptr<ZubRendererResource> t_pResource(m_pRenderer->createResource(ZubRendererResource::kPanel));
  auto* t_pPanel = dynamic_cast<ZubRendererImplPanel*>(t_pResource.get());
  ASSERT_NE(t_pPanel, nullptr);
  t_pPanel->createPanel(0, 0, 100, 100);
  m_pRenderer->startResource(t_pPanel);
  // Operations on the text state go to the recording: the text clip is set
  // on the context directly.
  State().renderingMode = kTextClip;
  Context()->rectangle(10, 10, 50, 50);
  m_pRenderer->doEndText();
  EXPECT_FALSE(Context()->hasPath());
  double t_X1, t_Y1, t_X2, t_Y2;
  Context()->clipExtents(t_X1, t_Y1, t_X2, t_Y2);
  EXPECT_NEAR(t_X2 - t_X1, 50, 1);
  State().renderingMode = kTextFill;
  m_pRenderer->doTextRenderingMode(2);
  m_pRenderer->doDrawGlyphs(Vector({t_H}, 0.7), 1);
  m_pRenderer->endResource(t_pPanel);
  EXPECT_EQ(State().renderingMode, kTextFill);
  EXPECT_TRUE(Inked(20 + 0.7 * 15, 60 - 11));
  // The end of text and the rendering mode were recorded, the glyphs not.
  EXPECT_EQ(t_pPanel->recorder()->commandCount(), 2u);
}

class UserFontTest : public RendererTextTest {
 protected:
  void SetUp() override {
    RendererTextTest::SetUp();
    // Each glyph is a box 500 wide and 700 high in glyph units.
    m_Callback.onLoadGlyph = [this](uintptr_t a_Glyph, ZubRendererPanelResource* a_pPanel) {
      a_pPanel->createPanel(0, 0, 1000, 1000);
      m_pRenderer->startResource(a_pPanel);
      if (m_GlyphContent) {
        m_GlyphContent(a_Glyph);
      } else {
        m_pRenderer->doRectangle(0, 0, 500, 700);
        m_pRenderer->doDrawPath(false, true, false, 0);
      }
      m_pRenderer->endResource(a_pPanel);
    };
    m_pRenderer->setFont(TextCallback::kUserFont, 20);
    m_pRenderer->doTextMatrix(1, 0, 0, 1, 20, 30);
  }

  // What the panel of a glyph handle records in place of its box.
  std::function<void(uintptr_t)> m_GlyphContent;
};

// Each glyph replays its panel in glyph space; a glyph the callback cannot
// name is skipped, and the glyphs after it still move on.
TEST_F(UserFontTest, GlyphsReplayTheirPanels) {
  m_pRenderer->doDrawGlyphs(Vector({'a', 300, 'b'}, 0.6), 3);
  EXPECT_EQ(TraceCount("drawUserFontGlyph(97, 0x9, (nil))"), 1u);
  EXPECT_EQ(TraceCount("RENDERER GLYPH DESCRIPTION NOT FOUND."), 1u);
  // Glyph boxes of 10 by 14 at 20, 32 (missing) and 44.
  EXPECT_TRUE(Inked(25, 37));
  EXPECT_FALSE(Inked(37, 37));
  EXPECT_TRUE(Inked(49, 37));
  EXPECT_FALSE(Inked(25, 46));
  EXPECT_NEAR(State().textMatrix.x0, 20 + 3 * 0.6 * 20, 1e-9);

  // Invisible: no panel replayed, the text position still moves.
  m_pRenderer->doTextRenderingMode(3);
  m_pRenderer->doDrawGlyphs(Vector({'a'}, 0.6), 1);
  EXPECT_EQ(TraceCount("drawUserFontGlyph("), 3u);
  EXPECT_NEAR(State().textMatrix.x0, 20 + 4 * 0.6 * 20, 1e-9);

  double t_Boxes[8];
  ZubRendererGlyphVector* t_pVector = Vector({'a'}, 0.6);
  EXPECT_EQ(m_pRenderer->getGlyphBoxes(t_pVector, 1, t_Boxes), 1);
  double t_Top = 0;
  double t_Height = -800 * 20.0;
  Context()->userToDeviceDistance(t_Top, t_Height);
  EXPECT_NEAR(t_Boxes[3], t_Height, 1e-6);
  // The kerning form draws nothing with a user font.
  m_pRenderer->doTextRenderingMode(0);
  m_pRenderer->doDrawGlyphsWithKernings(t_pVector, 1);
  EXPECT_EQ(TraceCount("drawUserFontGlyph("), 3u);
}

// A glyph whose panel draws the same glyph again (its text comes back as
// that glyph) is not drawn inside its own replay; a chain of glyphs, each
// drawing the next, stops at the depth limit. Each with a trace line.
TEST_F(UserFontTest, AGlyphInsideItselfOrNestedTooDeepIsNotDrawn) {
  bool t_Chain = false;
  m_GlyphContent = [this, &t_Chain](uintptr_t a_Glyph) {
    // Glyph handles are 1000 plus the code.
    const char t_Text = static_cast<char>(t_Chain ? a_Glyph - 1000 + 1 : 'a');
    m_pRenderer->setFont(TextCallback::kUserFont, 1);
    m_pRenderer->doDrawText(&t_Text, 1);
  };
  m_Callback.onDrawText = [this](uintptr_t, const char* a_pText, int32_t) {
    m_pRenderer->doDrawGlyphs(Vector({static_cast<uint16_t>(static_cast<uint8_t>(a_pText[0]))}, 0.5), 1);
    return 1;
  };
  EXPECT_EQ(m_pRenderer->doDrawText("a", 1), 1);
  EXPECT_EQ(TraceCount("drawUserFontGlyph(97, 0x9, (nil))"), 2u);
  EXPECT_EQ(TraceCount("a glyph panel inside its own replay is not drawn"), 1u);
  EXPECT_EQ(State().fontSize, 20);
  // Glyphs 98 to 129 are drawn, each inside the one before it.
  t_Chain = true;
  m_pRenderer->setFont(TextCallback::kUserFont, 20);
  EXPECT_EQ(m_pRenderer->doDrawText("b", 1), 1);
  EXPECT_EQ(TraceCount("drawUserFontGlyph(129, 0x9, (nil))"), 1u);
  EXPECT_EQ(TraceCount("drawUserFontGlyph(130, 0x9, (nil))"), 1u);
  EXPECT_EQ(TraceCount("drawUserFontGlyph(131, 0x9, (nil))"), 0u);
  EXPECT_EQ(TraceCount("glyph panels nested deeper than 32 are not drawn"), 1u);
}

// A callback that ends the document while a glyph is drawn leaves the run
// to stop without its drawing context.
TEST_F(UserFontTest, ADocumentEndedByTheCallbackStopsTheRun) {
  m_GlyphContent = [this](uintptr_t) { m_pRenderer->endDoc(); };
  m_pRenderer->doDrawGlyphs(Vector({'a', 'b'}, 0.6), 2);
  EXPECT_EQ(m_pRenderer->drawingContext(), nullptr);
  EXPECT_EQ(TraceCount("drawUserFontGlyph("), 1u);
}

}  // namespace
