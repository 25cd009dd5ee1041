/*
 * Checks the holder against real cairo surfaces, from making a surface through opening, drawing
 * and ending pages to writing them out. Results are judged by cairo's own queries, by pixels read
 * back from PNG files and by what external tools report about PDF, SVG and PostScript files. A
 * fake image writer records what it is handed, so the same page can be followed either to the
 * writer or to a file. Vector files are complete only once the last reference to their surface is
 * gone, so tests let go of the holder before reading them.
 */
#include "renderer/context/SurfaceHolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>

#include "renderer/context/testing/PngFile.h"
#include "renderer/context/testing/TraceCapture.h"

namespace {

namespace fs = std::filesystem;
using testing_png::FakeImageWriter;
using testing_png::MakeImage;
using testing_png::ReadPng;
using testing_png::SameImage;

// Gives the running test a directory of its own under the system's temporary directory, named
// after the test. Objects local to a test body are destroyed before the fixture, so surfaces have
// finished their files by the time the directory is removed.
class SurfaceHolderTest : public testing::Test {
 protected:
  SurfaceHolderTest() {
    m_Directory = fs::temp_directory_path() /
                  ("renderer-holder-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Without shuffling, the seed is 0 and the same path comes back in the next run. Leftovers of
    // an aborted run must go first, or a check for a file's existence could be met by an old file.
    fs::remove_all(m_Directory);
    fs::create_directories(m_Directory);
  }
  ~SurfaceHolderTest() override { fs::remove_all(m_Directory); }

  std::string file(const std::string& a_Name) const { return (m_Directory / a_Name).string(); }

  // Fills a rectangle of the holder's surface, in its own pixels.
  static void Fill(SurfaceHolder& a_Holder, double a_X, double a_Y, double a_Width, double a_Height, double a_Red,
                   double a_Green, double a_Blue) {
    // Drawing goes to the whole surface, not the effective one, so coordinates count from the
    // image's corner even while a page has a sub-surface.
    cairo_t* t_pCairo = cairo_create(a_Holder.surface());
    cairo_set_source_rgb(t_pCairo, a_Red, a_Green, a_Blue);
    cairo_rectangle(t_pCairo, a_X, a_Y, a_Width, a_Height);
    cairo_fill(t_pCairo);
    cairo_destroy(t_pCairo);
  }

  // Returns what a shell command prints, with its error output mixed in. The exit status is
  // dropped, so a tool that is not installed shows up only as the shell's message in the text.
  static std::string Run(const std::string& a_Command) {
    std::string t_Output;
    if (FILE* t_pPipe = popen((a_Command + " 2>&1").c_str(), "r")) {
      char t_Buffer[512];
      while (fgets(t_Buffer, sizeof(t_Buffer), t_pPipe) != nullptr) {
        t_Output += t_Buffer;
      }
      pclose(t_pPipe);
    }
    return t_Output;
  }

  fs::path m_Directory;
};

TEST_F(SurfaceHolderTest, TypeCodesMakeTheirSurfaces) {
  const struct {
    int32_t code;
    cairo_surface_type_t type;
  } t_Cases[] = {
      {SurfaceHolder::kSvg, CAIRO_SURFACE_TYPE_SVG},
      {SurfaceHolder::kSvg11, CAIRO_SURFACE_TYPE_SVG},
      {SurfaceHolder::kSvg12, CAIRO_SURFACE_TYPE_SVG},
      {SurfaceHolder::kPdf, CAIRO_SURFACE_TYPE_PDF},
      {SurfaceHolder::kPostScript, CAIRO_SURFACE_TYPE_PS},
      {SurfaceHolder::kImage, CAIRO_SURFACE_TYPE_IMAGE},
      {0, CAIRO_SURFACE_TYPE_RECORDING},
      {42, CAIRO_SURFACE_TYPE_RECORDING},
  };
  for (const auto& t_Case : t_Cases) {
    SurfaceHolder t_Holder;
    // The height comes before the width here: 20.5 is the height and 30.5 the width.
    t_Holder.createSurface(t_Case.code, 20.5, 30.5, file("out-" + std::to_string(t_Case.code)).c_str());
    ASSERT_NE(t_Holder.surface(), nullptr) << t_Case.code;
    EXPECT_EQ(cairo_surface_get_type(t_Holder.surface()), t_Case.type) << t_Case.code;
    // The size is kept as given even for the image, whose pixels are whole.
    EXPECT_EQ(t_Holder.width(), 30.5);
    EXPECT_EQ(t_Holder.height(), 20.5);
    EXPECT_EQ(t_Holder.isRasterSurface(), t_Case.type == CAIRO_SURFACE_TYPE_IMAGE) << t_Case.code;
    cairo_surface_t* t_pBefore = t_Holder.surface();
    // Code kNone makes nothing and drops nothing: the surface made before stays, whatever size is
    // passed with it.
    t_Holder.createSurface(SurfaceHolder::kNone, 1, 1, nullptr);
    EXPECT_EQ(t_Holder.surface(), t_pBefore);
  }
  SurfaceHolder t_Image;
  t_Image.createSurface(SurfaceHolder::kImage, 10.9, 20.7, nullptr);
  // Sides are truncated, not rounded: 20.7 gives 20 pixels and 10.9 gives 10.
  EXPECT_EQ(cairo_image_surface_get_width(t_Image.surface()), 20);
  EXPECT_EQ(cairo_image_surface_get_height(t_Image.surface()), 10);
}

TEST_F(SurfaceHolderTest, ImagesCairoCannotMakeLeaveNoSurface) {
  // The pairs are width and height: one past the limit of 32767, zero, a fraction that truncates
  // to 0, a negative, not a number, and a value no int32_t can hold. NAN is a float constant, and
  // the braced list needs pairs of one type, hence the double around it.
  for (const auto& [t_Width, t_Height] :
       {std::pair{32768.0, 10.0}, std::pair{10.0, 0.0}, std::pair{0.5, 10.0}, std::pair{-5.0, 10.0},
        std::pair{double{NAN}, 10.0}, std::pair{10.0, 1e300}}) {
    SurfaceHolder t_Holder;
    // A valid image comes first, so the null afterwards shows that a failed creation also gives up
    // the old surface.
    t_Holder.createSurface(SurfaceHolder::kImage, 10, 10, nullptr);
    t_Holder.createSurface(SurfaceHolder::kImage, t_Height, t_Width, nullptr);
    EXPECT_EQ(t_Holder.surface(), nullptr) << t_Width << " x " << t_Height;
    t_Holder.createImageSurface(t_Height, t_Width, CAIRO_FORMAT_RGB24);
    EXPECT_EQ(t_Holder.surface(), nullptr) << t_Width << " x " << t_Height;
    EXPECT_FALSE(t_Holder.writePage(file("none.png").c_str()));
  }
  SurfaceHolder t_Largest;
  // The limit itself is still allowed. One row of one byte per pixel keeps this largest image
  // small.
  t_Largest.createImageSurface(1, 32767, CAIRO_FORMAT_A8);
  EXPECT_NE(t_Largest.surface(), nullptr);
}

TEST_F(SurfaceHolderTest, AnEmptyNameIsTheOutputNameItself) {
  SurfaceHolder t_Holder;
  // The output name has to be set before the surface is made, since the empty name below is looked
  // up from it.
  ASSERT_TRUE(t_Holder.setOutputFile(file("doc.pdf").c_str(), false, 0));
  t_Holder.createSurface(SurfaceHolder::kPdf, 842, 595, "");
  cairo_surface_show_page(t_Holder.surface());
  t_Holder.setSurface(nullptr);  // the last reference finishes the file
  const std::string t_Info = Run("pdfinfo '" + file("doc.pdf") + "'");
  // The line break right after the 1 keeps counts such as 10 or 12 from matching.
  EXPECT_TRUE(std::regex_search(t_Info, std::regex("Pages: +1\n"))) << t_Info;
  EXPECT_NE(t_Info.find("595 x 842 pts"), std::string::npos) << t_Info;
}

TEST_F(SurfaceHolderTest, VectorSurfacesWriteFilesThatOtherToolsRead) {
  {
    SurfaceHolder t_Svg;
    t_Svg.createSurface(SurfaceHolder::kSvg11, 20, 30, file("page.svg").c_str());
    Fill(t_Svg, 10, 5, 10, 10, 0, 1, 0);
    t_Svg.showPage();
    SurfaceHolder t_Ps;
    t_Ps.createSurface(SurfaceHolder::kPostScript, 842, 595, file("page.ps").c_str());
    Fill(t_Ps, 100, 100, 50, 40, 0, 0, 1);
    t_Ps.showPage();
  }  // the last references finish the files
  EXPECT_EQ(Run("xmllint --noout '" + file("page.svg") + "'"), "");
  EXPECT_NE(Run("cat '" + file("page.svg") + "'").find("version=\"1.1\""), std::string::npos);
  // At 72 dpi one point becomes one pixel, so the 30 by 20 page can be checked at the coordinates
  // it was drawn with.
  Run("rsvg-convert --dpi-x 72 --dpi-y 72 -o '" + file("svg.png") + "' '" + file("page.svg") + "'");
  const testing_png::Image t_Svg = ReadPng(file("svg.png"));
  ASSERT_EQ(t_Svg.width, 30u);
  ASSERT_EQ(t_Svg.height, 20u);
  // The rectangle covers x 10 to 20 and y 5 to 15, so (15, 10) is opaque green and (5, 10) is
  // untouched. The expected bytes contain zeros, so they are compared by length and not as a
  // string.
  EXPECT_EQ(std::memcmp(t_Svg.at(15, 10), "\x00\xFF\x00\xFF", 4), 0);
  EXPECT_EQ(t_Svg.at(5, 10)[3], 0);
  // PostScript's y axis points up: the rectangle's box from the page's foot.
  const std::string t_Box = Run("gs -dSAFER -dBATCH -dNOPAUSE -q -sDEVICE=bbox '" + file("page.ps") + "'");
  std::smatch t_Match;
  ASSERT_TRUE(
      std::regex_search(t_Box, t_Match, std::regex("%%HiResBoundingBox: ([0-9.]+) ([0-9.]+) ([0-9.]+) ([0-9.]+)")))
      << t_Box;
  // On a page 842 high, a top edge at 100 lies at 842 - 100 = 742 from the foot, and the bottom
  // edge at 742 - 40 = 702.
  const double t_Expected[4] = {100, 702, 150, 742};
  for (int t_Index = 0; t_Index < 4; ++t_Index) {
    // Group 0 is the whole match, so the four numbers start at group 1.
    EXPECT_NEAR(std::stod(t_Match[t_Index + 1]), t_Expected[t_Index], 0.1) << t_Box;
  }
}

TEST_F(SurfaceHolderTest, PagesGrowTheImageAndMakeSubSurfaces) {
  SurfaceHolder t_Holder;
  t_Holder.createSurface(SurfaceHolder::kImage, 100, 100, nullptr);
  cairo_surface_t* t_pFirst = t_Holder.surface();

  t_Holder.beginPage(1, 0, 0, 4, 4);  // area 16: no resize, but a sub-surface
  EXPECT_EQ(t_Holder.surface(), t_pFirst);
  EXPECT_EQ(t_Holder.width(), 100);
  EXPECT_NE(t_Holder.subSurface(), nullptr);
  EXPECT_EQ(t_Holder.openPages(), 1);
  t_Holder.endPage();
  EXPECT_EQ(t_Holder.openPages(), 0);

  t_Holder.beginPage(2, 0, 0, 2, 4);  // area 8: no sub-surface
  EXPECT_EQ(t_Holder.subSurface(), nullptr);
  t_Holder.endPage();

  // The new image takes exactly the page's size, 50 by 200, and not the larger of each side, which
  // would be 100 by 200.
  t_Holder.beginPage(3, 0, 0, 50, 200);
  ASSERT_NE(t_Holder.surface(), t_pFirst);
  EXPECT_EQ(cairo_image_surface_get_width(t_Holder.surface()), 50);
  EXPECT_EQ(cairo_image_surface_get_height(t_Holder.surface()), 200);
  // Setting a surface resets the counters, yet the page must still count as open after the image
  // has been replaced.
  EXPECT_EQ(t_Holder.openPages(), 1);
  t_Holder.endPage();

  cairo_surface_t* t_pGrown = t_Holder.surface();
  t_Holder.beginPage(4, 0, 0, 40, 40);  // a smaller page keeps the larger image
  EXPECT_EQ(t_Holder.surface(), t_pGrown);
  // The reported size is the page's, while the image underneath is still 50 by 200.
  EXPECT_EQ(t_Holder.width(), 40);
  EXPECT_EQ(t_Holder.height(), 40);
  t_Holder.endPage();

  t_Holder.beginPage(5, 0, 0, 40000, 40);  // beyond cairo's sides: the image stays
  EXPECT_EQ(t_Holder.surface(), t_pGrown);
  // The page is opened all the same, though no image of its size can be made.
  EXPECT_EQ(t_Holder.openPages(), 1);
}

TEST_F(SurfaceHolderTest, EndPageWritesPageAndOneCopyFiles) {
  SurfaceHolder t_Holder;
  t_Holder.createSurface(SurfaceHolder::kImage, 3, 4, nullptr);
  ASSERT_TRUE(t_Holder.setOutputFile(file("p.png").c_str(), true, 0));

  t_Holder.beginPage(1, 0, 0, 4, 3);
  Fill(t_Holder, 1, 1, 2, 1, 1, 0, 0);
  t_Holder.beginPage(2, 0, 0, 4, 3);  // ends the first page first
  Fill(t_Holder, 0, 0, 1, 3, 0, 0, 1);
  // Two copies are asked for, but ending the page writes a single copy file and sets the count
  // back to 0.
  t_Holder.addCopy(2);
  t_Holder.addCopy(2);
  t_Holder.endPage();
  EXPECT_EQ(t_Holder.pendingCopies(), 0);

  const std::vector<std::pair<char, uint32_t>> t_Legend = {{'.', 0x00000000}, {'r', 0xFF0000FF}, {'b', 0x0000FFFF}};
  std::string t_Why;
  // There is no blue in this file, which shows that page 1 was written when page 2 began and not
  // at the end.
  EXPECT_TRUE(SameImage(ReadPng(file("p-00001.png")), MakeImage({"....", ".rr.", "...."}, t_Legend), &t_Why)) << t_Why;
  // The copy is named after the page written last (the page counter moves
  // when the page itself is written); the image is not cleared between pages.
  EXPECT_TRUE(SameImage(ReadPng(file("p-00001:1.png")), MakeImage({"b...", "brr.", "b..."}, t_Legend), &t_Why))
      << "copy: " << t_Why;
  EXPECT_TRUE(SameImage(ReadPng(file("p-00002.png")), MakeImage({"b...", "brr.", "b..."}, t_Legend), &t_Why)) << t_Why;
  EXPECT_FALSE(fs::exists(file("p-00001:2.png")));
  EXPECT_FALSE(fs::exists(file("p.png")));
}

TEST_F(SurfaceHolderTest, TheImageWriterGetsThePixelsBeforeTheName) {
  SurfaceHolder t_Holder;
  t_Holder.createSurface(SurfaceHolder::kImage, 5, 7, nullptr);
  Fill(t_Holder, 2, 1, 3, 3, 0.2, 0.4, 0.6);
  FakeImageWriter t_Writer;
  t_Writer.result = 0;  // the writer's failures are not looked at
  t_Holder.setImageWriter(&t_Writer);
  EXPECT_TRUE(t_Holder.writePage("page.tif"));
  // The order matters: the writer has to hold the pixels when it is told the name to write them
  // under.
  ASSERT_EQ(t_Writer.calls, (std::vector<std::string>{"setImage", "write"}));
  const FakeImageWriter::Page& t_Page = t_Writer.pages[0];
  cairo_surface_t* t_pImage = t_Holder.surface();
  EXPECT_EQ(t_Page.width, 7);
  EXPECT_EQ(t_Page.height, 5);
  EXPECT_EQ(t_Page.stride, cairo_image_surface_get_stride(t_pImage));
  // The checksum over the surface's own rows shows that the pixels arrive unchanged.
  EXPECT_EQ(t_Page.checksum, testing_png::PixelChecksum(cairo_image_surface_get_data(t_pImage), 7, 5, t_Page.stride));
  EXPECT_EQ(t_Page.fileName, "page.tif");
  EXPECT_FALSE(fs::exists("page.tif"));
}

TEST_F(SurfaceHolderTest, AWriterGivenALargerPageGetsWhatTheImageHolds) {
  SurfaceHolder t_Holder;
  t_Holder.createSurface(SurfaceHolder::kImage, 10, 10, nullptr);
  Fill(t_Holder, 0, 0, 10, 10, 0, 1, 0);
  FakeImageWriter t_Writer;
  t_Holder.setImageWriter(&t_Writer);
  // The 9 by 9 page has sides no longer than the image's, so the image is not replaced although
  // the offset makes the page overhang.
  t_Holder.beginPage(1, 2, 3, 9, 9);  // reaches one pixel past the right and three past the bottom
  ASSERT_NE(t_Holder.subSurface(), nullptr);
  EXPECT_TRUE(t_Holder.writePage("sub.png"));
  ASSERT_EQ(t_Writer.pages.size(), 1u);
  // Only the overlap is handed on: 10 - 2 = 8 columns and 10 - 3 = 7 rows.
  EXPECT_EQ(t_Writer.pages[0].width, 8);
  EXPECT_EQ(t_Writer.pages[0].height, 7);
  cairo_surface_t* t_pImage = t_Holder.surface();
  const int32_t t_Stride = cairo_image_surface_get_stride(t_pImage);
  // The page starts 3 rows down and 2 pixels of 4 bytes in, and its rows are still a full image
  // stride apart.
  EXPECT_EQ(t_Writer.pages[0].checksum,
            testing_png::PixelChecksum(cairo_image_surface_get_data(t_pImage) + 3 * t_Stride + 2 * 4, 8, 7, t_Stride));
}

TEST_F(SurfaceHolderTest, PixelsTheWriterCannotTakeBecomeAPng) {
  SurfaceHolder t_Holder;
  t_Holder.createImageSurface(2, 3, CAIRO_FORMAT_A8);
  FakeImageWriter t_Writer;
  t_Holder.setImageWriter(&t_Writer);
  EXPECT_TRUE(t_Holder.writePage(file("mask.png").c_str()));
  // An alpha-only image is never offered to the writer. It goes to a PNG file instead, and the
  // writer stays set for later pages.
  EXPECT_TRUE(t_Writer.calls.empty());
  EXPECT_EQ(t_Holder.imageWriter(), &t_Writer);
  EXPECT_EQ(ReadPng(file("mask.png")).width, 3u);
}

TEST_F(SurfaceHolderTest, AFailedPngIsReportedAndAnswersFalse) {
  SurfaceHolder t_Holder;
  t_Holder.createSurface(SurfaceHolder::kImage, 2, 2, nullptr);
  testing_trace::TraceCapture t_Trace;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(t_Holder.writePage(file("missing/dir/x.png").c_str()));
  const std::string t_Error = testing::internal::GetCapturedStderr();
  // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
  EXPECT_EQ(t_Error.rfind("PNG WRITE FAILED: ", 0), 0u) << t_Error;
  EXPECT_EQ(t_Error.back(), '\n');
  // The trace line names the file too.
  const std::string t_Traced = t_Trace.text();
  // The trace holds the same message without its line break, followed by the path in brackets.
  EXPECT_NE(t_Traced.find(t_Error.substr(0, t_Error.size() - 1) + " (" + file("missing/dir/x.png") + ")"),
            std::string::npos)
      << t_Traced;
}

TEST_F(SurfaceHolderTest, SimilarSurfacesTakeTheContentAndResolution) {
  SurfaceHolder t_Holder;
  t_Holder.createImageSurface(10, 10, CAIRO_FORMAT_RGB24);
  // A y resolution of 0 takes the x value, so both become 150 and the similar surface must inherit
  // both.
  t_Holder.setResolution(150, 0);
  SurfaceHolder t_Similar;
  t_Holder.createSimilar(t_Similar, 7.9, 5.5);
  ASSERT_NE(t_Similar.surface(), nullptr);
  EXPECT_EQ(cairo_surface_get_content(t_Similar.surface()), CAIRO_CONTENT_COLOR);
  EXPECT_EQ(cairo_image_surface_get_width(t_Similar.surface()), 5);
  EXPECT_EQ(cairo_image_surface_get_height(t_Similar.surface()), 7);
  EXPECT_EQ(t_Similar.xDpi(), 150);
  EXPECT_EQ(t_Similar.yDpi(), 150);

  testing::internal::CaptureStderr();
  // The result still holds the image made above; the failure must empty it and not leave the old
  // surface behind.
  t_Holder.createSimilar(t_Similar, 40000, 5);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "createSimilar Failed!!!!!\n");
  EXPECT_EQ(t_Similar.surface(), nullptr);
}

TEST_F(SurfaceHolderTest, VectorPagesAreWrittenAsImagesAtTheirResolution) {
  const std::vector<std::pair<char, uint32_t>> t_Legend = {{'.', 0x00000000}, {'g', 0x00FF00FF}};
  std::string t_Why;
  SurfaceHolder t_Holder;
  t_Holder.createSurface(SurfaceHolder::kPdf, 3, 4, file("v.pdf").c_str());
  Fill(t_Holder, 1, 1, 1, 1, 0, 1, 0);
  // At 72 dpi cairo's PNG writer takes the page as it is.
  ASSERT_TRUE(t_Holder.writePage(file("v72.png").c_str()));
  EXPECT_TRUE(SameImage(ReadPng(file("v72.png")), MakeImage({"....", ".g..", "...."}, t_Legend), &t_Why)) << t_Why;
  t_Holder.setResolution(144, 0);
  ASSERT_TRUE(t_Holder.writePage(file("v144.png").c_str()));
  // Twice the size: cairo hands over the page as its 72 dpi image, which
  // its filter stretches (and blurs) to the doubled size.
  const testing_png::Image t_Doubled = ReadPng(file("v144.png"));
  // The scale is 144 / 72 = 2, so the 4 by 3 page becomes 8 by 6 pixels.
  ASSERT_EQ(t_Doubled.width, 8u);
  ASSERT_EQ(t_Doubled.height, 6u);
  // The green pixel (1, 1) lands on columns and rows 2 to 3. Blurring lowers its alpha but not its
  // colour, as its neighbours are transparent, so the colour is compared exactly and the alpha
  // only against a lower bound.
  for (const auto& [t_X, t_Y] : {std::pair{2u, 2u}, std::pair{3u, 3u}}) {
    EXPECT_EQ(std::memcmp(t_Doubled.at(t_X, t_Y), "\x00\xFF\x00", 3), 0) << t_X << ", " << t_Y;
    EXPECT_GT(t_Doubled.at(t_X, t_Y)[3], 0x40) << t_X << ", " << t_Y;
  }
  EXPECT_EQ(t_Doubled.at(0, 0)[3], 0);
  EXPECT_EQ(t_Doubled.at(7, 5)[3], 0);
}

}  // namespace
