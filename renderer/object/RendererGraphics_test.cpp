// The renderer object's graphics operations on its drawing context: paths
// buffered on raster pages and clips aligned to pixels, colours and
// graphics states through the caller's callback, and calls that cairo
// would fail on, refused with a trace line.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "renderer/object/testing/RendererThread.h"
#include "renderer/context/DrawingContext.h"
#include "renderer/context/testing/PngFile.h"
#include "renderer/context/testing/Tools.h"
#include "renderer/context/testing/TraceCapture.h"
#include "renderer/object/testing/QuietCallback.h"
#include "renderer/object/RendererGlobal.h"
#include "renderer/object/ZubRendererImpl.h"
#include "renderer/object/ZubRendererPath.h"

namespace {

using testing_tools::ScratchDirectory;

class GraphicsTest : public ::testing::Test {
 protected:
  // Released after TearDown, once the renderer is gone.
  testing_renderer::RendererThread m_Thread;
  void SetUp() override {
    m_pRenderer = new ZubRendererImpl();
    ASSERT_NE(m_pRenderer->setProperty("TiffResolution", "72"), 0);
  }
  void TearDown() override {
    delete m_pRenderer;
  }

  // A document of one 60 x 50 page in a_pFormat.
  void StartPage(const char* a_pFormat, const char* a_pImageAlign = "1") {
    ASSERT_NE(m_pRenderer->setProperty("ImageAlign", a_pImageAlign), 0);
    ASSERT_NE(m_pRenderer->setProperty("OutputFormat", a_pFormat), 0);
    ASSERT_NE(m_pRenderer->setProperty("OutputFilename", m_Directory.file("doc").c_str()), 0);
    m_pRenderer->startDoc(60, 50);
    m_pRenderer->startPage(1, 0, 0, 60, 50, 0, 0);
  }
  // Ends the raster document and reads its page back.
  testing_png::Image EndRasterPage() {
    m_pRenderer->endPage();
    m_pRenderer->endDoc();
    const std::vector<std::string> t_Names = m_Directory.names();
    return t_Names.size() == 1 ? testing_png::ReadPng(m_Directory.file(t_Names[0])) : testing_png::Image();
  }
  void FillPage(double a_Red, double a_Green, double a_Blue) {
    m_pRenderer->setColorNonstroking(a_Red, a_Green, a_Blue);
    m_pRenderer->doRectangle(0, 0, 60, 50);
    m_pRenderer->doDrawPath(0, 1, 0, 0);
  }

  testing_trace::TraceCapture m_Trace;
  ScratchDirectory m_Directory{"renderer-graphics"};
  ZubRendererImpl* m_pRenderer = nullptr;
};

// Red of a pixel of the page.
int Red(const testing_png::Image& a_Page, uint32_t a_X, uint32_t a_Y) { return a_Page.at(a_X, a_Y)[0]; }

// A rectangle whose device box is (10.2, 10.9)-(50.8, 40.1) clips to
// (10, 11)-(51, 40) with "ImageAlign": edges within a quarter pixel of the
// inner pixel edge move in, the others out. Without it the edges cover
// their pixels partly.
TEST_F(GraphicsTest, RectangularClipsLandOnWholePixelsOnRasterPages) {
  for (const char* t_pAlign : {"1", "0"}) {
    StartPage("PNG", t_pAlign);
    FillPage(0, 0, 0);
    m_pRenderer->doRectangle(10.2, 10.9, 40.6, 29.2);
    m_pRenderer->doClipPath(0);
    m_pRenderer->doRectangle(0, 0, 60, 50);
    m_pRenderer->doDrawPath(0, 0, 0, 0);  // drops the clip's path
    FillPage(1, 0, 0);
    const testing_png::Image t_Page = EndRasterPage();
    ASSERT_EQ(t_Page.width, 60u);
    if (std::string(t_pAlign) == "1") {
      for (uint32_t t_Y = 0; t_Y < 50; ++t_Y) {
        for (uint32_t t_X = 0; t_X < 60; ++t_X) {
          const bool t_Inside = t_X >= 10 && t_X < 51 && t_Y >= 11 && t_Y < 40;
          ASSERT_EQ(Red(t_Page, t_X, t_Y), t_Inside ? 255 : 0) << t_X << ", " << t_Y;
        }
      }
    } else {
      EXPECT_NEAR(Red(t_Page, 10, 20), 0.8 * 255, 2);
      EXPECT_NEAR(Red(t_Page, 20, 10), 0.1 * 255, 2);
      EXPECT_NEAR(Red(t_Page, 50, 20), 0.8 * 255, 2);
      EXPECT_NEAR(Red(t_Page, 20, 40), 0.1 * 255, 2);
    }
    std::filesystem::remove_all(m_Directory.file(""));
    std::filesystem::create_directories(m_Directory.file(""));
  }
}

TEST_F(GraphicsTest, PathsAreBufferedOnRasterPagesWithImageAlign) {
  StartPage("PNG");
  DrawingContext* t_pContext = m_pRenderer->drawingContext();
  // A line opens no path: it is drawn at once, as is the arc after it.
  m_pRenderer->doLineTo(5, 5);
  m_pRenderer->doArc(5, 5, 2, 2, 0, 1);
  EXPECT_EQ(m_pRenderer->openPath(), nullptr);
  EXPECT_TRUE(t_pContext->hasCurrentPoint());
  m_pRenderer->doDrawPath(0, 0, 0, 0);
  for (const std::function<void()>& t_Open : std::vector<std::function<void()>>{
           [&] { m_pRenderer->doMoveTo(1, 1); }, [&] { m_pRenderer->doRectangle(1, 1, 2, 2); },
           [&] { m_pRenderer->doPie(5, 5, 2, 2, 0, 1); }, [&] { m_pRenderer->doEllipse(5, 5, 2, 1); }}) {
    t_Open();
    ASSERT_NE(m_pRenderer->openPath(), nullptr);
    EXPECT_EQ(m_pRenderer->openPath()->commandCount(), 1);
    m_pRenderer->doLineTo(9, 9);
    m_pRenderer->doBezier13(1, 2, 3, 4);
    EXPECT_EQ(m_pRenderer->openPath()->commandCount(), 3);
    EXPECT_FALSE(t_pContext->hasCurrentPoint());
    m_pRenderer->discardPath();
    EXPECT_EQ(m_pRenderer->openPath(), nullptr);
    EXPECT_FALSE(t_pContext->hasCurrentPoint());
  }
  // Painting plays the path, each segment with its trace line.
  m_pRenderer->doRectangle(2, 3, 4, 5);
  m_pRenderer->doClosePath();
  m_pRenderer->doDrawPath(0, 1, 0, 0);
  EXPECT_EQ(m_pRenderer->openPath(), nullptr);
  EXPECT_NE(m_Trace.text().find("doPathRectangle(2.000, 3.000, 4.000, 5.000)"), std::string::npos);
  EXPECT_NE(m_Trace.text().find("doPathClosePath()"), std::string::npos);
  m_pRenderer->doMoveTo(1, 1);
  m_pRenderer->endDoc();
  // A path left open after the document is dropped by the next paint.
  m_pRenderer->doDrawPath(0, 1, 0, 0);
  EXPECT_EQ(m_pRenderer->openPath(), nullptr);
}

TEST_F(GraphicsTest, NothingIsBufferedWithoutImageAlignOrOffRasterPages) {
  const std::pair<const char*, const char*> t_Documents[] = {{"PNG", "0"}, {"PDF", "1"}, {"SVG", "1"}};
  for (const auto& [t_pFormat, t_pAlign] : t_Documents) {
    StartPage(t_pFormat, t_pAlign);
    m_pRenderer->doRectangle(1, 1, 2, 2);
    EXPECT_EQ(m_pRenderer->openPath(), nullptr) << t_pFormat;
    EXPECT_TRUE(m_pRenderer->drawingContext()->hasCurrentPoint()) << t_pFormat;
    m_pRenderer->endDoc();
  }
}

TEST_F(GraphicsTest, ExtentsOfABufferedPath) {
  ZubRendererPath t_Path;
  t_Path.doRectangle(1, 2, 3, 4);
  double t_X0 = -1, t_Y0 = -1, t_X1 = -1, t_Y1 = -1;
  EXPECT_FALSE(t_Path.getExtents(nullptr, &t_X0, &t_Y0, &t_X1, &t_Y1));
  EXPECT_FALSE(t_Path.getExtents(m_pRenderer, &t_X0, &t_Y0, &t_X1, &t_Y1));  // no drawing context
  EXPECT_EQ(t_X0, -1);
  t_Path.execute(nullptr);
  StartPage("PNG");
  m_pRenderer->doConcatenateMatrix(2, 0, 0, 2, 0, 0);
  EXPECT_TRUE(t_Path.getExtents(m_pRenderer, &t_X0, &t_Y0, &t_X1, &t_Y1));
  EXPECT_EQ(std::vector<double>({t_X0, t_Y0, t_X1, t_Y1}), std::vector<double>({1, 2, 4, 6}));
  // The played segments stay on the drawing context, the state does not.
  EXPECT_TRUE(m_pRenderer->drawingContext()->hasCurrentPoint());
  EXPECT_EQ(m_pRenderer->drawingContext()->frameDepth(), 0u);
}

TEST_F(GraphicsTest, AMatrixIsConcatenatedAsPdfsCm) {
  StartPage("PDF");
  m_pRenderer->doConcatenateMatrix(2, 0, 0, 2, 10, 20);
  m_pRenderer->doMoveTo(1, 1);
  double t_X = 0, t_Y = 0;
  m_pRenderer->drawingContext()->getCurrentPoint(t_X, t_Y);
  m_pRenderer->drawingContext()->userToDevice(t_X, t_Y);
  EXPECT_EQ(std::vector<double>({t_X, t_Y}), std::vector<double>({12, 22}));
  // Styles without a meaning change nothing.
  cairo_t* t_pCairo = m_pRenderer->drawingContext()->cairo();
  m_pRenderer->doLineJoin(2);
  m_pRenderer->doLineJoin(3);
  m_pRenderer->doLineCap(1);
  m_pRenderer->doLineCap(-1);
  EXPECT_EQ(cairo_get_line_join(t_pCairo), CAIRO_LINE_JOIN_BEVEL);
  EXPECT_EQ(cairo_get_line_cap(t_pCairo), CAIRO_LINE_CAP_ROUND);
  m_pRenderer->doFlatnessTolerance(2);
  EXPECT_DOUBLE_EQ(cairo_get_tolerance(t_pCairo), 0.05);
  m_pRenderer->setFlatnessTolerance(200);
  EXPECT_DOUBLE_EQ(cairo_get_tolerance(t_pCairo), 0.1);
  m_pRenderer->doMiterLimit(4);
  EXPECT_EQ(cairo_get_miter_limit(t_pCairo), 4);
  m_pRenderer->doLineWidth(0);
  EXPECT_DOUBLE_EQ(cairo_get_line_width(t_pCairo), 0.5);  // one pixel at 72 dpi, in the doubled space
}

// The caller's answers, as a test writes them: colour spaces are numbered,
// their colours turned into gray through the renderer.
class ColourCallback : public testing_graphics::QuietCallback {
 public:
  explicit ColourCallback(ZubRenderer* a_pRenderer) : m_pRenderer(a_pRenderer) {}
  uintptr_t findColorSpace(uintptr_t a_Resources, const char* a_pName) override {
    calls.push_back("findColorSpace " + std::to_string(a_Resources) + " " + a_pName);
    return std::string(a_pName) == "CS0" ? 7 : 0;
  }
  void setColorStroking(uintptr_t a_Space, const double* a_pComponents, int32_t a_Count) override {
    calls.push_back("setColorStroking " + std::to_string(a_Space) + " " + std::to_string(a_Count));
    m_pRenderer->setColorStroking(a_pComponents[0]);
  }
  void setColorNonstroking(uintptr_t a_Space, const double* a_pComponents, int32_t a_Count) override {
    calls.push_back("setColorNonstroking " + std::to_string(a_Space) + " " + std::to_string(a_Count));
    m_pRenderer->setColorNonstroking(a_pComponents[0]);
  }
  void setGraphicsState(uintptr_t a_Resources, const char* a_pName) override {
    calls.push_back("setGraphicsState " + std::to_string(a_Resources) + " " + a_pName);
    m_pRenderer->doLineWidth(5);
  }

  std::vector<std::string> calls;

 private:
  ZubRenderer* m_pRenderer;
};

TEST_F(GraphicsTest, ColourSpacesAndGraphicsStatesAreTheCallersToResolve) {
  ColourCallback t_Callback(m_pRenderer);
  StartPage("PDF");
  DrawingContext* t_pContext = m_pRenderer->drawingContext();
  const double t_Components[3] = {0.25, 0.5, 0.75};
  // Without a callback, resources or a colour space nothing is asked.
  m_pRenderer->setGraphicsState("GS0");
  m_pRenderer->setColorspaceStroking("CS0");
  m_pRenderer->setResourceCallback(&t_Callback);
  m_pRenderer->setGraphicsState("GS0");
  m_pRenderer->setColorspaceStroking("CS0");
  m_pRenderer->setColorNonstroking(t_Components, 3);
  EXPECT_TRUE(t_Callback.calls.empty());

  m_pRenderer->setResources(3);
  m_pRenderer->setGraphicsState("GS0");
  EXPECT_EQ(t_pContext->getLineWidth(), 5);
  m_pRenderer->setColorspaceStroking("CS0");
  EXPECT_EQ(t_pContext->getColorspaceStroking(), 7u);
  m_pRenderer->setColorStroking(t_Components, 3);
  EXPECT_EQ(t_pContext->getColorStroking(), ColorRgba(0.25, 0.25, 0.25, 1));
  m_pRenderer->setColorspaceNonstroking(9);
  m_pRenderer->setColorNonstroking(t_Components, 3);
  EXPECT_EQ(t_pContext->getColorNonstroking(), ColorRgba(0.25, 0.25, 0.25, 1));
  m_pRenderer->setColorspaceNonstroking("Other");  // an unknown name answers 0, which is set
  EXPECT_EQ(t_pContext->getColorspaceNonstroking(), 0u);
  EXPECT_EQ(t_Callback.calls, (std::vector<std::string>{"setGraphicsState 3 GS0", "findColorSpace 3 CS0",
                                                         "setColorStroking 7 3", "setColorNonstroking 9 3",
                                                         "findColorSpace 3 Other"}));

  // Colours by value: the byte rule, the alpha kept, four components
  // ignored, and the stacks saved and restored.
  m_pRenderer->setAlphaStroking(0.5);
  m_pRenderer->setColorStroking(0, 0, 1);
  EXPECT_EQ(t_pContext->getColorStroking(), ColorRgba(0, 0, 1, 0.5));
  m_pRenderer->setColorNonstroking(255, 0, 0);
  m_pRenderer->doSaveGraphicsState();
  m_pRenderer->setColorNonstroking(128, 128, 128);
  EXPECT_EQ(t_pContext->getColorNonstroking(), ColorRgba(128.0 / 255, 128.0 / 255, 128.0 / 255, 1));
  m_pRenderer->setColorNonstroking(0.1, 0.2, 0.3, 0.4);
  m_pRenderer->setColorStroking(1.5);
  EXPECT_EQ(t_pContext->getColorStroking(), ColorRgba(1.0 / 255, 1.0 / 255, 1.0 / 255, 0.5));
  m_pRenderer->doRestoreGraphicsState();
  EXPECT_EQ(t_pContext->getColorNonstroking(), ColorRgba(1, 0, 0, 1));
  EXPECT_EQ(t_pContext->getColorStroking(), ColorRgba(0, 0, 1, 0.5));
}

// Each would leave cairo failing for the rest of the document; the renderer
// traces the refusal and the page still draws.
TEST_F(GraphicsTest, CallsThatWouldBreakTheDocumentAreRefused) {
  const double t_Negative[2] = {2, -1};
  const std::pair<const char*, std::function<void(ZubRenderer&)>> t_Cases[] = {
      {"singular matrix", [](ZubRenderer& a_R) { a_R.doConcatenateMatrix(1, 2, 2, 4, 0, 0); }},
      {"restore without save", [](ZubRenderer& a_R) { a_R.doRestoreGraphicsState(); }},
      {"group end without group", [](ZubRenderer& a_R) { a_R.endTransparencyGroup(0, 0); }},
      {"negative dash", [&](ZubRenderer& a_R) { a_R.doDashPattern(t_Negative, 2, 0); }},
      {"arc of radius 0",
       [](ZubRenderer& a_R) {
         a_R.doMoveTo(1, 1);
         a_R.doArc(5, 5, 0, 3, 0, 1);
         a_R.doDrawPath(0, 0, 1, 0);
       }},
      {"ellipse without height",
       [](ZubRenderer& a_R) {
         a_R.doEllipse(5, 5, 3, 0);
         a_R.doDrawPath(1, 1, 1, 0);
       }},
      {"line width of NaN", [](ZubRenderer& a_R) { a_R.doLineWidth(NAN); }},
  };
  for (const auto& [t_pName, t_Call] : t_Cases) {
    for (const char* t_pFormat : {"PNG", "PDF"}) {
      StartPage(t_pFormat);
      const size_t t_Traced = m_Trace.text().size();
      t_Call(*m_pRenderer);
      EXPECT_NE(m_Trace.text().find(" refused: ", t_Traced), std::string::npos) << t_pName;
      m_pRenderer->doDrawPath(0, 0, 0, 0);
      FillPage(1, 0, 0);
      int32_t t_Status = -1;
      m_pRenderer->getLastError(&t_Status);
      EXPECT_EQ(t_Status, 0) << t_pName << " in " << t_pFormat;
      m_pRenderer->endDoc();
    }
  }
}

// A page started over an unended one of a vector document begins with the
// saves and groups of that one closed, with a warning.
TEST_F(GraphicsTest, APageStartedOverAnUnendedOneClosesItsGroups) {
  for (const char* t_pFormat : {"PDF", "PS"}) {
    SCOPED_TRACE(t_pFormat);
    StartPage(t_pFormat);
    m_pRenderer->doSaveGraphicsState();
    m_pRenderer->beginTransparencyGroup(1, 1);
    m_pRenderer->beginTransparencyGroup(1, 0);
    EXPECT_EQ(m_pRenderer->drawingContext()->frameDepth(), 3u);
    m_pRenderer->startPage(2, 0, 0, 60, 50, 0, 0);
    EXPECT_EQ(m_pRenderer->drawingContext()->frameDepth(), 0u);
    EXPECT_EQ(m_pRenderer->drawingContext()->status(), 0);
    m_pRenderer->endPage();
    m_pRenderer->endDoc();
  }
  EXPECT_NE(m_Trace.text().find("3 saves and groups left open are closed"), std::string::npos);
}

}  // namespace
