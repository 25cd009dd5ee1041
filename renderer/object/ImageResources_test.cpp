// Images, panels and named objects through the renderer object's interface:
// inline images loaded by the caller's callback, drawn and released, or
// kept by a panel's recording; the caller's own image resources; named
// objects found by the callback; panels that draw themselves or end inside
// a path.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "renderer/context/testing/PngFile.h"
#include "renderer/context/testing/Tools.h"
#include "renderer/context/testing/TraceCapture.h"
#include "renderer/include/ZubRendererResource.h"
#include "renderer/include/ZubRendererResourceCallback.h"
#include "renderer/object/ZubRendererImpl.h"
#include "renderer/object/testing/RendererThread.h"

namespace {

using testing_tools::ScratchDirectory;

// A red 10 x 10 square with its corner at (a_X, a_Y): one 24-bit pixel
// enlarged by the image matrix.
void FillRedSquare(ZubRendererImageResource* a_pImage, double a_X, double a_Y) {
  static constexpr uint8_t kRow[4] = {0x00, 0x00, 0xFF, 0x00};
  a_pImage->createImage(6, kRow, 1, 1, true, nullptr, 0);
  a_pImage->setMatrix(10, 0, 0, 10, a_X, a_Y);
}

// Answers what a test sets up and counts the loads.
class Callback : public ZubRendererResourceCallback {
 public:
  std::function<void(uintptr_t, ZubRendererPanelResource*)> onLoadPanel;
  std::map<std::string, std::pair<uintptr_t, int32_t>> objects;
  int inlineLoads = 0;
  int imageLoads = 0;

  // Inline images and images by handle are red squares at (first, second)
  // and (handle, handle).
  void loadInlineImage(uintptr_t a_First, uintptr_t a_Second, ZubRendererImageResource* a_pImage) override {
    ++inlineLoads;
    FillRedSquare(a_pImage, static_cast<double>(a_First), static_cast<double>(a_Second));
  }
  void loadImage(uintptr_t a_Image, ZubRendererImageResource* a_pImage) override {
    ++imageLoads;
    FillRedSquare(a_pImage, static_cast<double>(a_Image), static_cast<double>(a_Image));
  }
  void loadPanel(uintptr_t a_Panel, ZubRendererPanelResource* a_pPanel) override {
    if (onLoadPanel) onLoadPanel(a_Panel, a_pPanel);
  }
  uintptr_t findObject(uintptr_t, const char* a_pName, int32_t* a_pKind) override {
    const auto t_Found = objects.find(a_pName);
    if (t_Found == objects.end()) return 0;
    *a_pKind = t_Found->second.second;
    return t_Found->second.first;
  }
  void loadFont(uintptr_t, ZubRendererFontResource*) override {}
  void loadGlyph(uintptr_t, ZubRendererPanelResource*) override {}
  uintptr_t findFont(uintptr_t, const char*) override { return 0; }
  uintptr_t findColorSpace(uintptr_t, const char*) override { return 0; }
  uintptr_t findGlyph(uintptr_t, int32_t) override { return 0; }
  int32_t drawText(uintptr_t, const char*, int32_t) override { return 0; }
  void setColorStroking(uintptr_t, const double*, int32_t) override {}
  void setColorNonstroking(uintptr_t, const double*, int32_t) override {}
  void setGraphicsState(uintptr_t, const char*) override {}
};

class ImageResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pRenderer = std::make_unique<ZubRendererImpl>();
    m_pRenderer->setResourceCallback(&m_Callback);
  }

  // One 60 x 50 raster page at 72 dpi.
  void StartPage() {
    ASSERT_NE(m_pRenderer->setProperty("ImageAlign", "1"), 0);
    ASSERT_NE(m_pRenderer->setProperty("OutputFormat", "PNG"), 0);
    ASSERT_NE(m_pRenderer->setProperty("OutputFilename", m_Directory.file("doc").c_str()), 0);
    ASSERT_NE(m_pRenderer->setProperty("TiffResolution", "72"), 0);
    m_pRenderer->startDoc(60, 50);
    m_pRenderer->startPage(1, 0, 0, 60, 50, 0, 0);
  }
  testing_png::Image EndPage() {
    m_pRenderer->endPage();
    m_pRenderer->endDoc();
    const std::vector<std::string> t_Names = m_Directory.names();
    return t_Names.size() == 1 ? testing_png::ReadPng(m_Directory.file(t_Names[0])) : testing_png::Image();
  }
  // Panels whose content the test records through the renderer.
  void PanelContent(std::map<uintptr_t, std::function<void(ZubRenderer&)>> a_Content) {
    m_Callback.onLoadPanel = [this, a_Content](uintptr_t a_Handle, ZubRendererPanelResource* a_pPanel) {
      a_pPanel->createPanel(0, 0, 60, 50);
      const auto t_Found = a_Content.find(a_Handle);
      if (t_Found == a_Content.end()) return;
      m_pRenderer->startResource(a_pPanel);
      t_Found->second(*m_pRenderer);
      m_pRenderer->endResource(a_pPanel);
    };
  }

  testing_renderer::RendererThread m_Thread;
  testing_trace::TraceCapture m_Trace;
  ScratchDirectory m_Directory{"renderer-image-resources"};
  Callback m_Callback;
  std::unique_ptr<ZubRendererImpl> m_pRenderer;
};

bool IsRed(const testing_png::Image& a_Page, uint32_t a_X, uint32_t a_Y) {
  const uint8_t* t_pPixel = a_Page.at(a_X, a_Y);
  return t_pPixel[0] == 255 && t_pPixel[1] == 0 && t_pPixel[2] == 0;
}

// The page shows exactly the red 10 x 10 squares with these top left
// corners.
void ExpectRedSquares(const testing_png::Image& a_Page, const std::vector<std::pair<uint32_t, uint32_t>>& a_Corners) {
  ASSERT_EQ(a_Page.width, 60u);
  size_t t_Red = 0;
  for (uint32_t t_Y = 0; t_Y < a_Page.height; ++t_Y) {
    for (uint32_t t_X = 0; t_X < a_Page.width; ++t_X) t_Red += IsRed(a_Page, t_X, t_Y) ? 1 : 0;
  }
  EXPECT_EQ(t_Red, 100 * a_Corners.size());
  for (const auto& [t_X, t_Y] : a_Corners) {
    EXPECT_TRUE(IsRed(a_Page, t_X, t_Y) && IsRed(a_Page, t_X + 9, t_Y + 9)) << t_X << "," << t_Y;
  }
}

// Drawn at once and released (the sanitizer build finds an image left
// behind), also when there is no page to draw on, at the place its matrix
// gives.
TEST_F(ImageResourceTest, InlineImagesAreLoadedDrawnAndReleased) {
  m_pRenderer->drawImage(uintptr_t{1}, uintptr_t{2});
  StartPage();
  m_pRenderer->drawImage(uintptr_t{10}, uintptr_t{20});
  EXPECT_EQ(m_Callback.inlineLoads, 2);
  ExpectRedSquares(EndPage(), {{10, 20}});
}

// Loaded once, while the panel is recorded; each replay draws the image
// the recording keeps.
TEST_F(ImageResourceTest, AnInlineImageInAPanelIsLoadedOnceAndDrawnAtEachReplay) {
  PanelContent({{7, [](ZubRenderer& a_Renderer) { a_Renderer.drawImage(uintptr_t{0}, uintptr_t{0}); }}});
  StartPage();
  m_pRenderer->drawContainer(7);
  m_pRenderer->doConcatenateMatrix(1, 0, 0, 1, 30, 20);
  m_pRenderer->drawContainer(7);
  EXPECT_EQ(m_Callback.inlineLoads, 1);
  ExpectRedSquares(EndPage(), {{0, 0}, {30, 20}});
}

// A named image is drawn from the image cache, loaded once; a kind that is
// neither panel nor image, or a name the callback does not know, draws
// nothing.
TEST_F(ImageResourceTest, NamedObjectsAreFoundThroughTheCallback) {
  m_Callback.objects = {{"Im1", {25, 2}}, {"Odd", {30, 3}}};
  StartPage();
  m_pRenderer->setResources(1);
  m_pRenderer->drawObject("Odd");
  m_pRenderer->drawObject("None");
  m_pRenderer->drawObject("Im1");
  m_pRenderer->drawObject("Im1");
  EXPECT_EQ(m_Callback.imageLoads, 1);
  ExpectRedSquares(EndPage(), {{25, 25}});
}

// A panel found by name that draws its own name is not drawn inside itself,
// and the renderer's resources are as before.
TEST_F(ImageResourceTest, ANamedPanelThatDrawsItselfStops) {
  m_Callback.objects = {{"Fm", {7, 1}}};
  PanelContent({{7, [](ZubRenderer& a_Renderer) {
                   a_Renderer.setResources(70);
                   a_Renderer.drawObject("Fm");
                 }}});
  StartPage();
  m_pRenderer->setResources(9);
  m_pRenderer->drawObject("Fm");
  EXPECT_EQ(m_pRenderer->resources(), 9u);
  EXPECT_NE(m_Trace.text().find("a panel inside its own replay is not drawn"), std::string::npos);
}

// The path a panel leaves open is dropped, undrawn, with one warning; what
// the panel drew before it stays.
TEST_F(ImageResourceTest, APanelEndingInsideAPathDropsThePath) {
  PanelContent({{7, [](ZubRenderer& a_Renderer) {
                   a_Renderer.drawImage(uintptr_t{0}, uintptr_t{0});
                   a_Renderer.setColorNonstroking(1, 0, 0);
                   a_Renderer.doRectangle(30, 20, 10, 10);
                 }}});
  StartPage();
  m_pRenderer->setResources(9);
  m_pRenderer->drawContainer(7);
  EXPECT_EQ(m_pRenderer->openPath(), nullptr);
  EXPECT_EQ(m_pRenderer->resources(), 9u);
  // A fill now has no path to fill.
  m_pRenderer->doDrawPath(0, 1, 0, 0);
  const std::string t_Trace = m_Trace.text();
  const size_t t_Warning = t_Trace.find("contentstream ends with open path");
  ASSERT_NE(t_Warning, std::string::npos);
  EXPECT_EQ(t_Trace.find("contentstream ends with open path", t_Warning + 1), std::string::npos);
  ExpectRedSquares(EndPage(), {{0, 0}});
}

}  // namespace
