// The text operations of the renderer object on a raster page: the text
// state they set, the glyph vectors they hand out and the end of a text
// object.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "renderer/context/DrawingContext.h"
#include "renderer/context/testing/Tools.h"
#include "renderer/context/testing/TraceCapture.h"
#include "renderer/fonts/Glyphs.h"
#include "renderer/object/RendererGlobal.h"
#include "renderer/object/ZubRendererImpl.h"

namespace {

class RendererTextTest : public testing::Test {
 protected:
  void SetUp() override {
    g_RendererGlobalThreadVar.Init();
    ASSERT_EQ(g_RendererGlobalThreadVar.Alloc(), 1);
    g_RendererGlobalThreadVar.Set(new CRendererGlobal(reinterpret_cast<const void*>(&testing_tools::RunTool)));
    m_pRenderer = std::make_unique<ZubRendererImpl>();
    ASSERT_NE(m_pRenderer->setProperty("OutputFormat", "PNG"), 0);
    ASSERT_NE(m_pRenderer->setProperty("OutputFilename", m_Directory.file("page").c_str()), 0);
    m_pRenderer->startDoc(100.0, 200.0);
    m_pRenderer->startPage(1, 0.0, 0.0, 200.0, 100.0, 0, 0);
    ASSERT_NE(Context(), nullptr);
  }
  void TearDown() override {
    m_pRenderer.reset();
    delete g_RendererGlobalThreadVar.Get();
    g_RendererGlobalThreadVar.Set(nullptr);
    g_RendererGlobalThreadVar.Free();
  }

  DrawingContext* Context() const { return m_pRenderer->drawingContext(); }
  TextState& State() const { return Context()->textState(); }

  testing_trace::TraceCapture m_Trace;
  testing_tools::ScratchDirectory m_Directory{"renderer-text"};
  std::unique_ptr<ZubRendererImpl> m_pRenderer;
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

}  // namespace
