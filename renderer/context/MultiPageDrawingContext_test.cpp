/*
 * Draws real pages through the raster and SVG contexts and checks the files or images that come
 * out. Raster tests mostly hand the holder a fake writer that records each page, while others read
 * the PNG data back and compare single pixels. SVG pages are checked with xmllint and rendered by
 * rsvg-convert, so both tools must be installed. Each test works in a scratch directory, and
 * contexts are closed in an inner scope where a file must be complete before it is read.
 */
#include "renderer/context/MultiPageDrawingContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "renderer/context/testing/PngFile.h"
#include "renderer/context/testing/TraceCapture.h"
#include "renderer/context/testing/Tools.h"

namespace {

using testing_png::FakeImageWriter;
using testing_png::ReadPng;
using testing_tools::RunTool;
using testing_tools::ScratchDirectory;

using Names = std::vector<std::string>;

// A blue square at (10, 10), 20 points wide, on a page of the given size.
void DrawPage(DrawingContext& a_Context, int32_t a_Page, double a_Width, double a_Height) {
  testing_tools::DrawPage(a_Context, a_Page, a_Width, a_Height, {10, 10, 20, 0, 0, 1});
}

// Gives each test a directory of its own, so a listing of it shows just the files that test made.
class MultiPageTest : public testing::Test {
 protected:
  MultiPageTest() : m_Directory("renderer-pages") {}

  std::string file(const std::string& a_Name) const { return m_Directory.file(a_Name); }

  ScratchDirectory m_Directory;
};

// The factory hides the concrete class, which lets one loop run the same checks on all raster
// contexts.
struct RasterCase {
  const char* extension;
  std::function<std::unique_ptr<MultiPage_DrawingContext>(const char*)> make;
};

TEST_F(MultiPageTest, EachRasterFormatForcesItsExtensionOnTheWritersPages) {
  const RasterCase t_Cases[] = {
      {"png", [](const char* a_p) { return std::make_unique<PNG_MultiPage_DrawingContext>(a_p, 72, 0); }},
      {"jpg", [](const char* a_p) { return std::make_unique<JPEG_MultiPage_DrawingContext>(a_p, 72, 0); }},
      {"tif", [](const char* a_p) { return std::make_unique<TIFF_MultiPage_DrawingContext>(a_p, 72, 0); }},
      {"webp", [](const char* a_p) { return std::make_unique<WEBP_MultiPage_DrawingContext>(a_p, 72, 0); }},
      {"bmp", [](const char* a_p) { return std::make_unique<BMP_MultiPage_DrawingContext>(a_p, 72, 0); }},
      {"lz4", [](const char* a_p) { return std::make_unique<BMPLZ4_MultiPage_DrawingContext>(a_p, 72, 0); }},
      {"jxr", [](const char* a_p) { return std::make_unique<JpegXR_MultiPage_DrawingContext>(a_p, 72, 0); }},
  };
  for (const RasterCase& t_Case : t_Cases) {
    SCOPED_TRACE(t_Case.extension);
    // Declared before the context, so it is destroyed after it: the holder is given just a pointer
    // to the writer.
    FakeImageWriter t_Writer;
    // All formats get the same "out.tif", so the extension seen below can only be the forced one.
    // The temporary string may go after this statement, because the generator keeps a copy of the
    // name.
    std::unique_ptr<MultiPage_DrawingContext> t_pContext = t_Case.make(file("out.tif").c_str());
    EXPECT_TRUE(t_pContext->pageOutput());
    t_pContext->holder().setImageWriter(&t_Writer);
    // Both pages are started with number 0, so they are counted on from page 0 and become 1 and 2.
    DrawPage(*t_pContext, 0, 40, 30);
    DrawPage(*t_pContext, 0, 40, 30);
    ASSERT_EQ(t_Writer.pages.size(), 2u);
    EXPECT_EQ(t_Writer.calls, (Names{"setImage", "write", "setImage", "write"}));
    EXPECT_EQ(t_Writer.pages[1].fileName, file("out-00002.") + t_Case.extension);
    EXPECT_EQ(t_Writer.pages[0].width, 40);
    EXPECT_EQ(t_Writer.pages[0].height, 30);
    // Forty pixels of four bytes each.
    EXPECT_EQ(t_Writer.pages[0].stride, 160);
    // Equal checksums show that nothing of the first page is left on the second.
    EXPECT_EQ(t_Writer.pages[0].checksum, t_Writer.pages[1].checksum);
  }
  EXPECT_EQ(m_Directory.names(), Names{}) << "the writer stores the pages, nobody else";
}

TEST_F(MultiPageTest, RasterPagesTakeTheResolution) {
  struct Case {
    double xDpi, yDpi;
    int32_t width, height;
  };
  // Sizes are points times dpi over 72 with the fraction cut: at 150 dpi, 842 points are 1754.17
  // pixels and give 1754. The last case has a y resolution of 0, which takes the 72 of x.
  for (const Case& t_Case : {Case{144, 144, 1190, 1684}, Case{300, 150, 2479, 1754}, Case{72, 0, 595, 842}}) {
    FakeImageWriter t_Writer;
    JPEG_MultiPage_DrawingContext t_Context(file("a.jpg").c_str(), t_Case.xDpi, t_Case.yDpi);
    t_Context.holder().setImageWriter(&t_Writer);
    DrawPage(t_Context, 1, 595, 842);
    ASSERT_EQ(t_Writer.pages.size(), 1u);
    EXPECT_EQ(t_Writer.pages[0].width, t_Case.width) << t_Case.xDpi;
    EXPECT_EQ(t_Writer.pages[0].height, t_Case.height) << t_Case.yDpi;
  }
}

TEST_F(MultiPageTest, WithoutAWriterPagesArePngDataUnderTheirNames) {
  {
    JPEG_MultiPage_DrawingContext t_Context(file("scan.jpg").c_str(), 144, 0);
    // Without smoothing, the edges of the square are sharp and single pixels can be compared
    // exactly.
    t_Context.setAntialias(CAIRO_ANTIALIAS_NONE);
    DrawPage(t_Context, 0, 40, 30);
    t_Context.startPage(0, 0, 0, 40, 30);
    t_Context.endPage();
    // Started and never ended: a raster page is no open page, nothing is written.
    t_Context.startPage(0, 0, 0, 40, 30);
  }
  EXPECT_EQ(m_Directory.names(), (Names{"scan-00001.jpg", "scan-00002.jpg"}));
  // The file ends in .jpg but holds PNG data, so the PNG reader opens it.
  const testing_png::Image t_Drawn = ReadPng(file("scan-00001.jpg"));
  ASSERT_EQ(t_Drawn.width, 80u);
  ASSERT_EQ(t_Drawn.height, 60u);
  // The square in points lands at twice its place in pixels.
  EXPECT_EQ(std::memcmp(t_Drawn.at(20, 20), "\x00\x00\xFF\xFF", 4), 0);
  EXPECT_EQ(std::memcmp(t_Drawn.at(59, 59), "\x00\x00\xFF\xFF", 4), 0);
  // At 144 dpi the square from 10 to 30 points covers pixels 20 to 59. The pixels just outside, 19
  // and 60, must still be transparent.
  EXPECT_EQ(t_Drawn.at(19, 30)[3], 0);
  EXPECT_EQ(t_Drawn.at(60, 30)[3], 0);
  const testing_png::Image t_Empty = ReadPng(file("scan-00002.jpg"));
  ASSERT_EQ(t_Empty.width, 80u);
  // Starts at 3 and steps by 4 to visit the alpha byte of each pixel.
  for (size_t t_Index = 3; t_Index < t_Empty.rgba.size(); t_Index += 4) {
    ASSERT_EQ(t_Empty.rgba[t_Index], 0) << "a page with nothing drawn is transparent";
  }
}

TEST_F(MultiPageTest, PagesAreNumberedByTheCallersNumbers) {
  FakeImageWriter t_Writer;
  // This constructor takes no file name, so page output is off until setPageOutputFile turns it
  // on.
  PNG_MultiPage_DrawingContext t_Context(60, 0);
  EXPECT_FALSE(t_Context.pageOutput());
  t_Context.holder().setImageWriter(&t_Writer);
  DrawPage(t_Context, 1, 20, 20);
  EXPECT_TRUE(t_Writer.pages.empty()) << "no name, no page files";
  EXPECT_TRUE(t_Context.setPageOutputFile(file("n.tif").c_str(), false, 0));
  // A number of its own is used as it is, even when it goes back to 2; a 0 counts on from the last
  // file, giving 6 and 7 after 5.
  for (const int32_t t_Page : {5, 0, 0, 2}) {
    DrawPage(t_Context, t_Page, 20, 20);
  }
  Names t_Written;
  for (const FakeImageWriter::Page& t_Page : t_Writer.pages) {
    t_Written.push_back(t_Page.fileName);
  }
  EXPECT_EQ(t_Written, (Names{file("n00005.png"), file("n00006.png"), file("n00007.png"), file("n00002.png")}));
}

TEST_F(MultiPageTest, ResolutionsOfZeroMeanTheDefaults) {
  PNG_MultiPage_DrawingContext t_Context(96, 0);
  EXPECT_EQ(t_Context.pageYDpi(), 96);
  EXPECT_TRUE(t_Context.setResolution(300, 0));
  // The same resolution a second time returns false: the result tells whether something changed.
  EXPECT_FALSE(t_Context.setResolution(300, 0));
  EXPECT_EQ(t_Context.pageYDpi(), 300);
  // The holder must agree with the context, as both have a part in the size of what is written.
  EXPECT_EQ(t_Context.holder().yDpi(), 300);
  EXPECT_TRUE(t_Context.setResolution(0, 0));
  EXPECT_EQ(t_Context.pageXDpi(), 72);
  EXPECT_EQ(t_Context.pageYDpi(), 72);
  EXPECT_EQ(t_Context.holder().yDpi(), 72);
}

TEST_F(MultiPageTest, APageTooLargeForCairoIsRefusedWithATraceLine) {
  testing_trace::TraceCapture t_Trace;
  FakeImageWriter t_Writer;
  PNG_MultiPage_DrawingContext t_Context(file("big.png").c_str(), 72, 0);
  t_Context.holder().setImageWriter(&t_Writer);
  // One side beyond 32767 pixels; then sides that fit but a byte count that
  // does not fit cairo's int.
  for (const double t_Dpi : {4000.0, 72.0}) {
    t_Context.setResolution(t_Dpi, 0);
    // At 4000 dpi, 595 points become 33055 pixels, more than a side may have. At 72 dpi, 20000 x
    // 30000 pixels of four bytes are 2400000000 bytes, above the largest int of 2147483647.
    DrawPage(t_Context, 0, t_Dpi == 72.0 ? 20000 : 595, t_Dpi == 72.0 ? 30000 : 842);
    // The failure still shows after the page has ended; it is cleared when the next page starts.
    EXPECT_NE(t_Context.status(), CAIRO_STATUS_SUCCESS);
  }
  EXPECT_TRUE(t_Writer.pages.empty());
  // This line gives the page in points and its resolution, the one checked next gives it in
  // pixels.
  EXPECT_NE(t_Trace.text().find("595.000000 x 842.000000 points at 4000.000000 x 4000.000000 dpi makes no image"),
            std::string::npos)
      << t_Trace.text();
  EXPECT_NE(t_Trace.text().find("no image of 20000 x 30000 pixels"), std::string::npos) << t_Trace.text();
  // The next page that fits is drawn and written as usual.
  DrawPage(t_Context, 0, 20, 20);
  ASSERT_EQ(t_Writer.pages.size(), 1u);
  EXPECT_EQ(t_Context.status(), CAIRO_STATUS_SUCCESS);
}

// The version is the one expected in the svg element of each page file.
struct SvgCase {
  const char* version;
  std::function<std::unique_ptr<MultiPage_DrawingContext>(const char*)> make;
};

TEST_F(MultiPageTest, EachSvgPageIsAFileOfItsOwn) {
  const SvgCase t_Cases[] = {
      {"1.1", [](const char* a_p) { return std::make_unique<SVG_MultiPage_DrawingContext>(a_p, 0); }},
      {"1.1", [](const char* a_p) { return std::make_unique<SVG11_MultiPage_DrawingContext>(a_p, true, 0); }},
      {"1.2", [](const char* a_p) { return std::make_unique<SVG12_MultiPage_DrawingContext>(a_p, true, 0); }},
  };
  for (const SvgCase& t_Case : t_Cases) {
    // A directory for each case, since all of them write the same file names.
    ScratchDirectory t_Directory("renderer-svg");
    {
      std::unique_ptr<MultiPage_DrawingContext> t_pContext = t_Case.make(t_Directory.file("doc.svg").c_str());
      // The page numbers 1, 7 and 3 are out of sequence on purpose: SVG files are counted 1, 2, 3
      // regardless.
      DrawPage(*t_pContext, 1, 60, 40);
      DrawPage(*t_pContext, 7, 50, 80);
      // Left open: deleting the context completes the file.
      t_pContext->startPage(3, 0, 0, 30, 30);
      t_pContext->rectangle(0, 0, 5, 5);
    }
    // Listed before anything is rendered, because rendered.png goes into the same directory.
    ASSERT_EQ(t_Directory.names(), (Names{"doc-00001.svg", "doc-00002.svg", "doc-00003.svg"}));
    const int32_t t_Sizes[3][2] = {{60, 40}, {50, 80}, {30, 30}};
    for (int t_Page = 0; t_Page < 3; ++t_Page) {
      const std::string t_Svg = t_Directory.file("doc-0000" + std::to_string(t_Page + 1) + ".svg");
      SCOPED_TRACE(t_Svg);
      // With --noout, xmllint prints only errors, so an empty result means well-formed XML.
      EXPECT_EQ(RunTool("xmllint --noout '" + t_Svg + "'"), "");
      EXPECT_NE(RunTool("cat '" + t_Svg + "'").find(std::string("version=\"") + t_Case.version + "\""),
                std::string::npos);
      const std::string t_Png = t_Directory.file("rendered.png");
      // At 72 dpi one point becomes one pixel, so the image size can be compared with the page
      // size directly.
      RunTool("rsvg-convert --dpi-x 72 --dpi-y 72 -o '" + t_Png + "' '" + t_Svg + "'");
      const testing_png::Image t_Image = ReadPng(t_Png);
      ASSERT_EQ(t_Image.width, static_cast<uint32_t>(t_Sizes[t_Page][0]));
      ASSERT_EQ(t_Image.height, static_cast<uint32_t>(t_Sizes[t_Page][1]));
      // The page is white where nothing was drawn.
      EXPECT_EQ(std::memcmp(t_Image.at(2, 28), "\xFF\xFF\xFF\xFF", 4), 0);
      // Only the first two pages have the blue square; the third has a small rectangle in its
      // corner, clear of the white pixel tested above.
      if (t_Page < 2) {
        EXPECT_EQ(std::memcmp(t_Image.at(20, 20), "\x00\x00\xFF\xFF", 4), 0);
      }
    }
  }
}

TEST_F(MultiPageTest, SvgPagesWithPicturesWriteAPngBesideEachPage) {
  {
    SVG_MultiPage_PNG_DrawingContext t_Context(file("pic.svg").c_str(), 0);
    EXPECT_TRUE(t_Context.pageOutput());
    DrawPage(t_Context, 1, 60, 40);
    // The picture takes the resolution; the SVG page stays in points.
    t_Context.setResolution(144, 0);
    DrawPage(t_Context, 2, 50, 80);
  }
  // The picture's name is the whole SVG name with ".png" added, so the two files of a page never
  // share a name.
  EXPECT_EQ(m_Directory.names(), (Names{"pic-00001.svg", "pic-00001.svg.png", "pic-00002.svg", "pic-00002.svg.png"}));
  const testing_png::Image t_First = ReadPng(file("pic-00001.svg.png"));
  EXPECT_EQ(t_First.width, 60u);
  EXPECT_EQ(t_First.height, 40u);
  const testing_png::Image t_Picture = ReadPng(file("pic-00002.svg.png"));
  ASSERT_EQ(t_Picture.width, 100u);
  ASSERT_EQ(t_Picture.height, 160u);
  // Pixel 40 is point 20, inside the square. The next check looks at point (5, 50), which is
  // outside it and white, unlike the transparent ground of a raster page.
  EXPECT_EQ(std::memcmp(t_Picture.at(40, 40), "\x00\x00\xFF\xFF", 4), 0);
  EXPECT_EQ(std::memcmp(t_Picture.at(10, 100), "\xFF\xFF\xFF\xFF", 4), 0);
  EXPECT_EQ(RunTool("xmllint --noout '" + file("pic-00002.svg") + "'"), "");
  RunTool("rsvg-convert --dpi-x 72 --dpi-y 72 -o '" + file("svg.png") + "' '" + file("pic-00002.svg") + "'");
  // The SVG page is still 50 points wide although its picture has 100 pixels.
  EXPECT_EQ(ReadPng(file("svg.png")).width, 50u);
}

TEST_F(MultiPageTest, AnSvgPageThatCannotBeWrittenDrawsNothing) {
  testing_trace::TraceCapture t_Trace;
  // The context with pictures is used because it would also try a PNG at endPage; the failed
  // surface must keep it from doing so.
  SVG_MultiPage_PNG_DrawingContext t_Context("/nonexistent-directory/pic.svg", 0);
  DrawPage(t_Context, 1, 60, 40);
  // Cairo's own error reaches the caller, as the page is not dropped but drawn on a context in
  // error.
  EXPECT_EQ(t_Context.status(), CAIRO_STATUS_WRITE_ERROR);
  EXPECT_FALSE(t_Context.isValid());
  EXPECT_EQ(t_Trace.text().find("PNG WRITE FAILED"), std::string::npos) << "no picture is tried";
  // The next page is a new file, and fails the same way.
  DrawPage(t_Context, 2, 60, 40);
  EXPECT_EQ(t_Context.status(), CAIRO_STATUS_WRITE_ERROR);
}

}  // namespace
