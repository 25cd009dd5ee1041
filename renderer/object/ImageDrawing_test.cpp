// Image buffers drawn by the renderer object: the filter by scale, pixel
// alignment on raster pages with "ImageAlign", stencil masks in the
// non-stroking colour, masks stretched over their image, and PDF pages
// rasterised by pdftoppm against the same expectations.
#include "renderer/object/ImageDrawing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "renderer/context/DrawingContext.h"
#include "renderer/context/testing/PngFile.h"
#include "renderer/context/testing/Tools.h"
#include "renderer/context/testing/TraceCapture.h"
#include "renderer/object/ZubRendererImpl.h"
#include "renderer/object/testing/RendererThread.h"
#include "renderer/resources/ImageBuffer.h"

namespace {

using testing_tools::ScratchDirectory;

// Top-down 24-bit rows (blue, green, red), each padded to 4 bytes.
std::vector<uint8_t> BgrRows(const std::vector<std::vector<uint32_t>>& a_Rows) {
  std::vector<uint8_t> t_Bytes;
  for (const std::vector<uint32_t>& t_Row : a_Rows) {
    for (const uint32_t t_Pixel : t_Row) {
      t_Bytes.push_back(t_Pixel & 0xFF);
      t_Bytes.push_back((t_Pixel >> 8) & 0xFF);
      t_Bytes.push_back((t_Pixel >> 16) & 0xFF);
    }
    while (t_Bytes.size() % 4 != 0) t_Bytes.push_back(0);
  }
  return t_Bytes;
}

std::unique_ptr<ImageBuffer> MakeImage(const std::vector<std::vector<uint32_t>>& a_Rows) {
  auto t_Image = std::make_unique<ImageBuffer>();
  const std::vector<uint8_t> t_Bytes = BgrRows(a_Rows);
  EXPECT_TRUE(t_Image->fillImage(kSourceBgr24, t_Bytes.data(), static_cast<int32_t>(a_Rows[0].size()),
                                static_cast<int32_t>(a_Rows.size()), true, nullptr, 0));
  return t_Image;
}

// A mask of source format 0 (rows of bits, leftmost pixel in the high bit)
// or 2 (a coverage byte per pixel), top-down.
std::unique_ptr<ImageBuffer> MakeMask(int32_t a_Format, int32_t a_Width, const std::vector<std::vector<uint8_t>>& a_Rows) {
  std::vector<uint8_t> t_Bytes;
  for (const std::vector<uint8_t>& t_Row : a_Rows) {
    t_Bytes.insert(t_Bytes.end(), t_Row.begin(), t_Row.end());
    while (t_Bytes.size() % 4 != 0) t_Bytes.push_back(0);
  }
  auto t_Mask = std::make_unique<ImageBuffer>();
  EXPECT_TRUE(t_Mask->fillMask(a_Format, t_Bytes.data(), a_Width, static_cast<int32_t>(a_Rows.size()), true, false));
  return t_Mask;
}

uint32_t Rgb(const testing_png::Image& a_Page, uint32_t a_X, uint32_t a_Y) {
  const uint8_t* t_pPixel = a_Page.at(a_X, a_Y);
  return uint32_t{t_pPixel[0]} << 16 | uint32_t{t_pPixel[1]} << 8 | t_pPixel[2];
}

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

class ImageDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pRenderer = std::make_unique<ZubRendererImpl>();
    ASSERT_NE(m_pRenderer->setProperty("TiffResolution", "72"), 0);
  }

  // One 60 x 50 page, whose user space runs from the top left corner down.
  void StartPage(const char* a_pFormat, const char* a_pImageAlign) {
    for (const std::string& t_Name : m_Directory.names()) std::filesystem::remove(m_Directory.file(t_Name));
    ASSERT_NE(m_pRenderer->setProperty("ImageAlign", a_pImageAlign), 0);
    ASSERT_NE(m_pRenderer->setProperty("OutputFormat", a_pFormat), 0);
    ASSERT_NE(m_pRenderer->setProperty("OutputFilename", m_Directory.file("doc").c_str()), 0);
    m_pRenderer->startDoc(60, 50);
    m_pRenderer->startPage(1, 0, 0, 60, 50, 0, 0);
    ASSERT_NE(m_pRenderer->drawingContext(), nullptr);
  }
  // Ends the document and reads its page back: the PNG page itself, or the
  // PDF page rasterised at 72 dpi by pdftoppm.
  testing_png::Image EndPage(const char* a_pFormat) {
    m_pRenderer->endPage();
    m_pRenderer->endDoc();
    std::vector<std::string> t_Names = m_Directory.names();
    if (t_Names.size() != 1) return testing_png::Image();
    const std::string t_File = m_Directory.file(t_Names[0]);
    if (std::string(a_pFormat) == "PNG") return testing_png::ReadPng(t_File);
    testing_tools::RunTool("pdftoppm -r 72 -png -singlefile -aa no -aaVector no '" + t_File + "' '" +
                           m_Directory.file("page") + "'");
    return testing_png::ReadPng(m_Directory.file("page.png"));
  }

  testing_renderer::RendererThread m_Thread;
  testing_trace::TraceCapture m_Trace;
  ScratchDirectory m_Directory{"renderer-images"};
  std::unique_ptr<ZubRendererImpl> m_pRenderer;
};

TEST_F(ImageDrawingTest, PixelGridMapsThroughTheImageMatrix) {
  const std::unique_ptr<ImageBuffer> t_Image = MakeImage({{kRed, kGreen}, {kBlue, kBlack}});
  for (const char* t_pFormat : {"PNG", "PDF"}) {
    SCOPED_TRACE(t_pFormat);
    StartPage(t_pFormat, "0");
    const Matrix t_Before = m_pRenderer->drawingContext()->getCtm();
    drawImageBuffers(*m_pRenderer, t_Image.get(), nullptr, Matrix(10, 0, 0, 10, 20, 10));
    EXPECT_EQ(m_pRenderer->drawingContext()->getCtm(), t_Before);
    const testing_png::Image t_Page = EndPage(t_pFormat);
    ASSERT_EQ(t_Page.width, 60u);
    EXPECT_EQ(Rgb(t_Page, 25, 15), kRed);
    EXPECT_EQ(Rgb(t_Page, 35, 15), kGreen);
    EXPECT_EQ(Rgb(t_Page, 25, 25), kBlue);
    EXPECT_EQ(Rgb(t_Page, 35, 25), kBlack);
    EXPECT_EQ(Rgb(t_Page, 19, 15), kWhite);
    // pdftoppm lets right and lower edges on a pixel boundary bleed into
    // the next pixel.
    const uint32_t t_Bleed = std::string(t_pFormat) == "PDF" ? 1 : 0;
    EXPECT_EQ(Rgb(t_Page, 40 + t_Bleed, 25), kWhite);
  }
}

// A checkerboard of single pixels shrunk to half size is averaged into gray;
// enlarged, its pixels stay pure squares.
TEST_F(ImageDrawingTest, ShrunkImagesAreSmoothedAndEnlargedOnesKeepTheirPixels) {
  std::vector<std::vector<uint32_t>> t_Rows(8, std::vector<uint32_t>(8));
  for (int t_Y = 0; t_Y < 8; ++t_Y) {
    for (int t_X = 0; t_X < 8; ++t_X) t_Rows[t_Y][t_X] = (t_X + t_Y) % 2 == 0 ? kBlack : kWhite;
  }
  const std::unique_ptr<ImageBuffer> t_Image = MakeImage(t_Rows);
  struct Case {
    double scale;
    bool gray;
  };
  for (const Case t_Case : {Case{0.5, true}, Case{1.0, false}, Case{3.0, false}}) {
    SCOPED_TRACE(t_Case.scale);
    StartPage("PNG", "0");
    drawImageBuffers(*m_pRenderer, t_Image.get(), nullptr, Matrix(t_Case.scale, 0, 0, t_Case.scale, 10, 10));
    const testing_png::Image t_Page = EndPage("PNG");
    ASSERT_EQ(t_Page.width, 60u);
    const int t_Pixels = static_cast<int>(8 * t_Case.scale);
    for (int t_Y = 0; t_Y < t_Pixels; ++t_Y) {
      for (int t_X = 0; t_X < t_Pixels; ++t_X) {
        const int t_Level = t_Page.at(10 + t_X, 10 + t_Y)[1];
        if (t_Case.gray) {
          // The edges blend with the white page around the image.
          if (t_X == 0 || t_Y == 0 || t_X + 1 == t_Pixels || t_Y + 1 == t_Pixels) continue;
          ASSERT_NEAR(t_Level, 128, 16) << t_X << "," << t_Y;
        } else {
          const bool t_Black = (static_cast<int>(t_X / t_Case.scale) + static_cast<int>(t_Y / t_Case.scale)) % 2 == 0;
          ASSERT_EQ(t_Level, t_Black ? 0 : 255) << t_X << "," << t_Y;
        }
      }
    }
  }
}

// A one-pixel image enlarged to 10 x 10 at (5.6, 5.6) with a shear that
// moves its lower edge by half a pixel: with "ImageAlign" on a raster page
// the shear is dropped and the box snaps out to (5, 5)-(16, 16); without
// it the first pixel row and column stay white.
TEST_F(ImageDrawingTest, ImageAlignPutsImagesOnWholePixelsOfRasterPages) {
  const std::unique_ptr<ImageBuffer> t_Image = MakeImage({{kRed}});
  for (const char* t_pAlign : {"1", "0"}) {
    SCOPED_TRACE(t_pAlign);
    StartPage("PNG", t_pAlign);
    drawImageBuffers(*m_pRenderer, t_Image.get(), nullptr, Matrix(10, 0, 0.5, 10, 5.6, 5.6));
    const testing_png::Image t_Page = EndPage("PNG");
    ASSERT_EQ(t_Page.width, 60u);
    if (t_pAlign[0] == '1') {
      for (uint32_t t_Y = 4; t_Y <= 16; ++t_Y) {
        for (uint32_t t_X = 4; t_X <= 16; ++t_X) {
          const bool t_Inside = t_X >= 5 && t_X < 16 && t_Y >= 5 && t_Y < 16;
          ASSERT_EQ(Rgb(t_Page, t_X, t_Y), t_Inside ? kRed : kWhite) << t_X << "," << t_Y;
        }
      }
    } else {
      EXPECT_EQ(Rgb(t_Page, 5, 10), kWhite);
      EXPECT_EQ(Rgb(t_Page, 10, 5), kWhite);
      EXPECT_EQ(Rgb(t_Page, 10, 10), kRed);
    }
  }
}

// A 1-bit stencil mask paints the non-stroking colour with its alpha where
// a bit is set; an 8-bit mask of half the image's size is stretched over
// the whole image.
TEST_F(ImageDrawingTest, MasksPaintTheColourOrCutTheImage) {
  const std::unique_ptr<ImageBuffer> t_Stencil = MakeMask(kSourceMask1, 2, {{0x80, 0, 0, 0}, {0x40, 0, 0, 0}});
  const std::unique_ptr<ImageBuffer> t_Image = MakeImage(std::vector<std::vector<uint32_t>>(4, {kBlue, kBlue, kBlue, kBlue}));
  const std::unique_ptr<ImageBuffer> t_Mask = MakeMask(kSourceGray8, 2, {{255, 0}, {0, 255}});
  for (const char* t_pFormat : {"PNG", "PDF"}) {
    SCOPED_TRACE(t_pFormat);
    StartPage(t_pFormat, "1");
    m_pRenderer->setColorNonstroking(1, 0, 0);
    m_pRenderer->setAlphaNonstroking(0.5);
    drawImageBuffers(*m_pRenderer, nullptr, t_Stencil.get(), Matrix(10, 0, 0, 10, 0, 0));
    m_pRenderer->setAlphaNonstroking(1);
    drawImageBuffers(*m_pRenderer, t_Image.get(), t_Mask.get(), Matrix(5, 0, 0, 5, 30, 10));
    const testing_png::Image t_Page = EndPage(t_pFormat);
    ASSERT_EQ(t_Page.width, 60u);
    const uint8_t* t_pSet = t_Page.at(5, 5);
    EXPECT_EQ(t_pSet[0], 255);
    EXPECT_NEAR(t_pSet[1], 128, 2);
    EXPECT_NEAR(t_pSet[2], 128, 2);
    EXPECT_EQ(Rgb(t_Page, 15, 15), Rgb(t_Page, 5, 5));
    EXPECT_EQ(Rgb(t_Page, 15, 5), kWhite);
    EXPECT_EQ(Rgb(t_Page, 5, 15), kWhite);
    // The image covers (30, 10)-(50, 30); the mask's pixels are 10 x 10.
    const uint32_t t_Bleed = std::string(t_pFormat) == "PDF" ? 1 : 0;
    EXPECT_EQ(Rgb(t_Page, 30, 10), kBlue);
    EXPECT_EQ(Rgb(t_Page, 39, 19), kBlue);
    EXPECT_EQ(Rgb(t_Page, 40 + t_Bleed, 19), kWhite);
    EXPECT_EQ(Rgb(t_Page, 39, 20 + t_Bleed), kWhite);
    EXPECT_EQ(Rgb(t_Page, 49, 29), kBlue);
    EXPECT_EQ(Rgb(t_Page, 50 + t_Bleed, 29), kWhite);
  }
}

// A matrix without area, or a buffer without pixels, draws nothing and
// leaves the page's cairo context fit for what follows.
TEST_F(ImageDrawingTest, ImagesThatCannotBeDrawnLeaveThePageWorking) {
  const std::unique_ptr<ImageBuffer> t_Image = MakeImage({{kRed}});
  const ImageBuffer t_Empty;
  StartPage("PNG", "1");
  drawImageBuffers(*m_pRenderer, t_Image.get(), nullptr, Matrix(0, 0, 0, 0, 10, 10));
  drawImageBuffers(*m_pRenderer, t_Image.get(), nullptr, Matrix(10, 0, 20, 0, 10, 10));
  drawImageBuffers(*m_pRenderer, &t_Empty, &t_Empty, Matrix(10, 0, 0, 10, 10, 10));
  EXPECT_EQ(m_pRenderer->drawingContext()->status(), 0);
  drawImageBuffers(*m_pRenderer, t_Image.get(), nullptr, Matrix(10, 0, 0, 10, 40, 30));
  const testing_png::Image t_Page = EndPage("PNG");
  ASSERT_EQ(t_Page.width, 60u);
  EXPECT_EQ(Rgb(t_Page, 15, 15), kWhite);
  EXPECT_EQ(Rgb(t_Page, 45, 35), kRed);
}

// Before an SVG document's first page, and on a raster page too small for a
// single pixel, there is no cairo context: an image is not drawn, and only
// the page that could not be made shows an error status.
TEST_F(ImageDrawingTest, ImagesWithoutAPageAreNotDrawn) {
  const std::unique_ptr<ImageBuffer> t_Image = MakeImage({{kRed}});
  ASSERT_NE(m_pRenderer->setProperty("OutputFormat", "SVG"), 0);
  ASSERT_NE(m_pRenderer->setProperty("OutputFilename", m_Directory.file("doc").c_str()), 0);
  m_pRenderer->startDoc(60, 50);
  drawImageBuffers(*m_pRenderer, t_Image.get(), nullptr, Matrix(10, 0, 0, 10, 10, 10));
  int32_t t_Status = -1;
  m_pRenderer->getLastError(&t_Status);
  EXPECT_EQ(t_Status, 0);
  m_pRenderer->endDoc();
  ASSERT_NE(m_pRenderer->setProperty("TiffResolution", "1"), 0);
  StartPage("PNG", "1");
  drawImageBuffers(*m_pRenderer, t_Image.get(), nullptr, Matrix(10, 0, 0, 10, 10, 10));
  m_pRenderer->getLastError(&t_Status);
  EXPECT_NE(t_Status, 0);
  const std::string t_Trace = m_Trace.text();
  const std::string t_Line = "no page to draw on, image not drawn";
  const size_t t_First = t_Trace.find(t_Line);
  ASSERT_NE(t_First, std::string::npos) << t_Trace;
  EXPECT_NE(t_Trace.find(t_Line, t_First + 1), std::string::npos) << t_Trace;
  m_pRenderer->endPage();
  m_pRenderer->endDoc();
}

}  // namespace
