/*
 * Checks the vector contexts by what other programs make of their output. The output tests draw
 * pages, let the context go, and then read the file back with pdfinfo, Ghostscript or pdftoppm.
 * The contexts live in inner scopes there, because a file is complete only once the last reference
 * to its surface is dropped. In the print tests the fixture owns the surface, so it too has to let
 * go before the file is read. Reference counts and trace text cover what pages cannot show: who
 * still holds a surface, and that an id was refused.
 */
#include "renderer/context/VectorDrawingContext.h"

#include <cairo-ps.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "renderer/context/testing/PngFile.h"
#include "renderer/context/testing/TraceCapture.h"
#include "renderer/context/testing/Tools.h"
#include "renderer/include/ZubRendererPrinter.h"

namespace {

using testing_tools::PostScriptPageSizes;
using testing_tools::RunTool;
using testing_tools::ScratchDirectory;

// One page of the given size with a red square at (100, 100), 50 points wide.
void DrawPage(DrawingContext& a_Context, int32_t a_Page, double a_Width, double a_Height) {
  testing_tools::DrawPage(a_Context, a_Page, a_Width, a_Height, {100, 100, 50, 1, 0, 0});
}

// pdfinfo's fields by name ("Pages", "PDF version", "Page    2 size", ...).
std::map<std::string, std::string> PdfInfo(const std::string& a_File) {
  std::map<std::string, std::string> t_Fields;
  std::istringstream t_Lines(RunTool("pdfinfo -f 1 -l 9 '" + a_File + "'"));
  for (std::string t_Line; std::getline(t_Lines, t_Line);) {
    const size_t t_Colon = t_Line.find(':');
    // Without a colon t_Colon is npos, and npos + 1 wraps to 0; the search is then harmless and
    // the test below drops the line. A field with nothing after its colon is dropped as well.
    const size_t t_Value = t_Line.find_first_not_of(' ', t_Colon + 1);
    if (t_Colon != std::string::npos && t_Value != std::string::npos) {
      t_Fields[t_Line.substr(0, t_Colon)] = t_Line.substr(t_Value);
    }
  }
  return t_Fields;
}

// The first page's ink box from Ghostscript, y from the page's foot.
std::vector<double> InkBox(const std::string& a_File) {
  const std::string t_Box = RunTool("gs -dSAFER -dBATCH -dNOPAUSE -q -sDEVICE=bbox '" + a_File + "'");
  std::smatch t_Match;
  if (!std::regex_search(t_Box, t_Match,
                         std::regex("%%HiResBoundingBox: ([0-9.]+) ([0-9.]+) ([0-9.]+) ([0-9.]+)"))) {
    // An empty box tells the caller that Ghostscript printed no such line, so check the size
    // before indexing.
    return {};
  }
  return {std::stod(t_Match[1]), std::stod(t_Match[2]), std::stod(t_Match[3]), std::stod(t_Match[4])};
}

TEST(VectorDrawingContextTest, PdfPagesTakeTheirBoxesAtVersionOneFive) {
  ScratchDirectory t_Directory("renderer-vector");
  const std::string t_File = t_Directory.file("doc.pdf");
  {
    PDF_DrawingContext t_Context(t_File.c_str(), 842, 595);
    t_Context.restrictOutputVersion();
    DrawPage(t_Context, 1, 595, 842);
    DrawPage(t_Context, 2, 300, 200);
    // A box of area 16 or less keeps the size of the page before.
    DrawPage(t_Context, 3, 4, 4);
    t_Context.endDoc();
    // Read after endDoc and before the context goes, so an error raised while showing the pages
    // would appear here.
    EXPECT_EQ(t_Context.status(), CAIRO_STATUS_SUCCESS);
  }
  std::map<std::string, std::string> t_Info = PdfInfo(t_File);
  EXPECT_EQ(t_Info["PDF version"], "1.5");
  EXPECT_EQ(t_Info["Pages"], "3");
  EXPECT_EQ(t_Info["Page    1 size"], "595 x 842 pts (A4)");
  EXPECT_EQ(t_Info["Page    2 size"], "300 x 200 pts");
  EXPECT_EQ(t_Info["Page    3 size"], "300 x 200 pts");

  // At 72 dots per inch one point becomes one pixel, so the drawing's coordinates can be used
  // directly on the image.
  RunTool("pdftoppm -r 72 -f 1 -l 1 -png -singlefile '" + t_File + "' '" + t_Directory.file("page") + "'");
  const testing_png::Image t_Page = testing_png::ReadPng(t_Directory.file("page.png"));
  ASSERT_EQ(t_Page.width, 595u);
  ASSERT_EQ(t_Page.height, 842u);
  // The square covers 100 to 150 on both axes. (125, 125) is its middle and must be opaque red;
  // (90, 125) lies to its left and (125, 160) below it, and both must be white.
  EXPECT_EQ(std::memcmp(t_Page.at(125, 125), "\xFF\x00\x00\xFF", 4), 0);
  EXPECT_EQ(std::memcmp(t_Page.at(90, 125), "\xFF\xFF\xFF\xFF", 4), 0);
  EXPECT_EQ(std::memcmp(t_Page.at(125, 160), "\xFF\xFF\xFF\xFF", 4), 0);
}

TEST(VectorDrawingContextTest, PostScriptIsLevelThreeUnlessLevelTwoIsAsked) {
  for (const bool t_Level2 : {false, true}) {
    ScratchDirectory t_Directory("renderer-vector");
    const std::string t_File = t_Directory.file("doc.ps");
    {
      PS_DrawingContext t_Context(t_File.c_str(), 842, 595);
      EXPECT_TRUE(t_Context.isLevel3());
      if (t_Level2) {
        t_Context.setLevel2();
      }
      t_Context.restrictOutputVersion();
      // A gradient is what needs level 3; cairo writes the level it used.
      t_Context.startPage(1, 0, 0, 595, 842);
      cairo_pattern_t* t_pGradient = cairo_pattern_create_linear(0, 0, 595, 0);
      cairo_pattern_add_color_stop_rgb(t_pGradient, 0, 1, 0, 0);
      cairo_pattern_add_color_stop_rgb(t_pGradient, 1, 0, 0, 1);
      t_Context.setSourcePattern(t_pGradient);
      cairo_pattern_destroy(t_pGradient);
      t_Context.rectangle(100, 100, 300, 50);
      t_Context.endPage();
      DrawPage(t_Context, 2, 842, 595);
      // 2 by 8 is an area of exactly 16, the largest that still keeps the previous size, which is
      // why the third page is expected as 842 x 595.
      DrawPage(t_Context, 3, 2, 8);
    }
    const std::string t_Text = RunTool("cat '" + t_File + "'");
    EXPECT_NE(t_Text.find(t_Level2 ? "%%LanguageLevel: 2" : "%%LanguageLevel: 3"), std::string::npos);
    int t_Status = -1;
    const std::string t_Errors =
        RunTool("gs -dSAFER -dBATCH -dNOPAUSE -q -sDEVICE=nullpage '" + t_File + "'", &t_Status);
    // Ghostscript has to accept the file without complaint: a failure shows in the exit status, a
    // warning in the text.
    EXPECT_EQ(t_Status, 0) << t_Errors;
    EXPECT_EQ(t_Errors, "");
    EXPECT_EQ(PostScriptPageSizes(t_File), (std::vector<std::string>{"595 x 842", "842 x 595", "842 x 595"}));
  }
}

TEST(VectorDrawingContextTest, DeletingTheContextFinishesAnOpenPage) {
  ScratchDirectory t_Directory("renderer-vector");
  const std::string t_Pdf = t_Directory.file("open.pdf");
  const std::string t_Ps = t_Directory.file("open.ps");
  {
    PDF_DrawingContext t_PdfContext(t_Pdf.c_str(), 842, 595);
    PS_DrawingContext t_PsContext(t_Ps.c_str(), 842, 595);
    // Both go through the base class, so restrictOutputVersion is reached by virtual call and each
    // context applies its own format's limit.
    for (DrawingContext* t_pContext : std::vector<DrawingContext*>{&t_PdfContext, &t_PsContext}) {
      t_pContext->restrictOutputVersion();
      DrawPage(*t_pContext, 1, 595, 842);
      // This page is never ended here. Only the destructors at the end of the scope can complete
      // it, and the page counts below depend on that.
      t_pContext->startPage(2, 0, 0, 200, 100);
      t_pContext->rectangle(10, 10, 20, 20);
    }
  }
  std::map<std::string, std::string> t_Info = PdfInfo(t_Pdf);
  EXPECT_EQ(t_Info["Pages"], "2");
  EXPECT_EQ(t_Info["Page    2 size"], "200 x 100 pts");
  EXPECT_EQ(PostScriptPageSizes(t_Ps), (std::vector<std::string>{"595 x 842", "200 x 100"}));
}

TEST(VectorDrawingContextTest, AFileThatCannotBeWrittenShowsInTheStatus) {
  PDF_DrawingContext t_Context("/nonexistent-directory/doc.pdf", 842, 595);
  t_Context.restrictOutputVersion();
  // Drawing on a context in error status must be harmless, and must leave the original write error
  // in place for the checks that follow.
  DrawPage(t_Context, 1, 595, 842);
  EXPECT_NE(t_Context.status(), CAIRO_STATUS_SUCCESS);
  EXPECT_STREQ(t_Context.statusText(), cairo_status_to_string(CAIRO_STATUS_WRITE_ERROR));
  EXPECT_FALSE(t_Context.isValid());
}

// The printer's surface as a caller makes it: here a PostScript file.
class PrintDrawingContextTest : public testing::Test {
 protected:
  // The members are initialised in the order of their declaration: the directory has to exist
  // before the path into it is made, and the path before the surface opens it.
  PrintDrawingContextTest()
      : m_Directory("renderer-print"),
        m_File(m_Directory.file("printer.ps")),
        m_pSurface(cairo_ps_surface_create(m_File.c_str(), 595, 842)) {}
  // Runs before the members are destroyed, so a surface still held is released while its directory
  // exists.
  ~PrintDrawingContextTest() override {
    if (m_pSurface != nullptr) {
      cairo_surface_destroy(m_pSurface);
    }
  }

  // Dropping the last reference makes cairo finish the file. The pointer is cleared so that the
  // destructor doesn't release the surface a second time.
  void finishSurface() {
    cairo_surface_destroy(m_pSurface);
    m_pSurface = nullptr;
  }

  ScratchDirectory m_Directory;
  std::string m_File;
  cairo_surface_t* m_pSurface;
};

TEST_F(PrintDrawingContextTest, DrawsPagesOnTheCallersSurfaceWithoutResizingIt) {
  const uint32_t t_Id = ZubRendererRegisterPrinterSurface(m_pSurface);
  ASSERT_NE(t_Id, 0u);
  {
    auto t_pContext = std::make_unique<PrintDrawingContext>(t_Id, 842, 595);
    EXPECT_TRUE(t_pContext->isValid());
    // The caller may unregister at once: the context keeps its reference.
    EXPECT_EQ(ZubRendererUnregisterPrinterSurface(t_Id), 1);
    DrawPage(*t_pContext, 1, 595, 842);
    DrawPage(*t_pContext, 2, 300, 200);
    // The holder follows the page's size, 300 wide, while the surface stays as the caller made it;
    // the page sizes read back below are 595 x 842 throughout.
    EXPECT_EQ(t_pContext->holder().width(), 300);
    EXPECT_EQ(t_pContext->holder().surface(), m_pSurface);
    t_pContext->startPage(3, 0, 0, 842, 595);
    t_pContext->rectangle(10, 10, 20, 20);
    EXPECT_EQ(t_pContext->status(), CAIRO_STATUS_SUCCESS);
  }  // the open page is shown
  // The one reference left is the fixture's, so both the registry and the context have let go.
  // finishSurface can then complete the file.
  EXPECT_EQ(cairo_surface_get_reference_count(m_pSurface), 1u);
  EXPECT_EQ(cairo_surface_status(m_pSurface), CAIRO_STATUS_SUCCESS);
  finishSurface();
  EXPECT_EQ(PostScriptPageSizes(m_File), (std::vector<std::string>{"595 x 842", "595 x 842", "595 x 842"}));
  const std::vector<double> t_Box = InkBox(m_File);
  // Ghostscript measures from the foot of the page. The square reaches from 100 to 150 below the
  // top of an 842 point page, so its box runs from 842 - 150 = 692 to 842 - 100 = 742.
  const double t_Expected[4] = {100, 692, 150, 742};
  ASSERT_EQ(t_Box.size(), 4u);
  for (int t_Index = 0; t_Index < 4; ++t_Index) {
    EXPECT_NEAR(t_Box[t_Index], t_Expected[t_Index], 0.1);
  }
}

TEST_F(PrintDrawingContextTest, RegisteredIdsAreCheckedNeverTrusted) {
  // Set up before the first refusal, since the messages checked at the end are written to its
  // trace file.
  testing_trace::TraceCapture t_Trace;
  EXPECT_EQ(ZubRendererRegisterPrinterSurface(nullptr), 0u);
  // A negative width makes cairo return a surface in error status, not a null pointer, so this
  // tests a different refusal from the one above.
  cairo_surface_t* t_pBroken = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, -1, 10);
  EXPECT_EQ(ZubRendererRegisterPrinterSurface(t_pBroken), 0u);
  cairo_surface_destroy(t_pBroken);

  const uint32_t t_First = ZubRendererRegisterPrinterSurface(m_pSurface);
  const uint32_t t_Second = ZubRendererRegisterPrinterSurface(m_pSurface);
  EXPECT_NE(t_First, 0u);
  EXPECT_GT(t_Second, t_First);
  // One reference is the fixture's, and each of the two registrations of the same surface adds its
  // own.
  EXPECT_EQ(cairo_surface_get_reference_count(m_pSurface), 3u);
  EXPECT_EQ(ZubRendererUnregisterPrinterSurface(t_First), 1);
  EXPECT_EQ(ZubRendererUnregisterPrinterSurface(t_First), 0);
  EXPECT_EQ(ZubRendererUnregisterPrinterSurface(t_Second), 1);
  EXPECT_EQ(cairo_surface_get_reference_count(m_pSurface), 1u);
  EXPECT_NE(ZubRendererRegisterPrinterSurface(m_pSurface), t_First) << "ids are not given twice";

  // Zero is what a refused registration returns, t_First has been unregistered, and the last is
  // far beyond the ids given out. The context must come out inert for all three.
  for (const uint32_t t_Id : {0u, t_First, 0xFFFFFFFFu}) {
    PrintDrawingContext t_Context(t_Id, 842, 595);
    EXPECT_FALSE(t_Context.isValid());
    EXPECT_NE(t_Context.status(), CAIRO_STATUS_SUCCESS);
    DrawPage(t_Context, 1, 595, 842);
    t_Context.endDoc();
  }
  EXPECT_NE(t_Trace.text().find("no printer surface is registered under " + std::to_string(t_First)),
            std::string::npos)
      << t_Trace.text();
  EXPECT_NE(t_Trace.text().find("ZubRendererRegisterPrinterSurface: refused a null surface"), std::string::npos);
}

}  // namespace
