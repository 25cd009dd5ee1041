// Pages and documents at the edges of what cairo can draw, through
// libZubRenderer32.so loaded as a caller loads it: refused pages and
// document sizes, pixel sizes, what one page or document leaves to the next,
// file names, side pictures, the image writer, and several renderers at
// once. Files are read back by libpng, pdftoppm and rsvg-convert.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "renderer/context/testing/PngFile.h"
#include "renderer/include/ZubRenderer.h"
#include "renderer/library/testing/LoadedRenderer.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kInvalidSize = 32;  // cairo's CAIRO_STATUS_INVALID_SIZE
constexpr int32_t kWriteError = 11;   // cairo's CAIRO_STATUS_WRITE_ERROR

struct Rgb {
  int red, green, blue;
};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kWhite{255, 255, 255};

std::string ReadText(const fs::path& a_Path) {
  std::ifstream t_In(a_Path, std::ios::binary);
  std::stringstream t_Text;
  t_Text << t_In.rdbuf();
  return t_Text.str();
}

bool Succeeds(const std::string& a_Command) { return std::system((a_Command + " >/dev/null 2>&1").c_str()) == 0; }

std::string Output(const std::string& a_Command) {
  std::string t_Output;
  if (FILE* t_pPipe = popen((a_Command + " 2>&1").c_str(), "r")) {
    char t_Line[256];
    while (fgets(t_Line, sizeof t_Line, t_pPipe) != nullptr) t_Output += t_Line;
    pclose(t_pPipe);
  }
  return t_Output;
}

// The pixel's colour, "r,g,b/a", so that a failure shows what is there.
std::string ColourAt(const testing_png::Image& a_Image, uint32_t a_X, uint32_t a_Y) {
  if (a_X >= a_Image.width || a_Y >= a_Image.height) return "outside";
  const uint8_t* t_p = a_Image.at(a_X, a_Y);
  return std::to_string(t_p[0]) + "," + std::to_string(t_p[1]) + "," + std::to_string(t_p[2]) + "/" +
         std::to_string(t_p[3]);
}

std::string Colour(const Rgb& a_Rgb) {
  return std::to_string(a_Rgb.red) + "," + std::to_string(a_Rgb.green) + "," + std::to_string(a_Rgb.blue) + "/255";
}

class PagesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char t_Template[] = "/tmp/renderer-pages-XXXXXX";
    ASSERT_NE(mkdtemp(t_Template), nullptr);
    s_Directory = t_Template;
    s_Trace = s_Directory / "render.trc";
    setenv("ZUB_RENDERERTRACE", s_Trace.c_str(), 1);
    setenv("LC_ALL", "C", 1);
    const testing_library::LoadedRenderer t_Library = testing_library::LoadRenderer(ZUB_RENDERER_LIBRARY);
    ASSERT_TRUE(t_Library.error.empty()) << t_Library.error;
    s_Create = t_Library.create;
    s_Delete = t_Library.destroy;
  }
  static void TearDownTestSuite() { fs::remove_all(s_Directory); }

  void SetUp() override {
    m_Directory = s_Directory / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(m_Directory);
    m_pRenderer = s_Create(kZubRendererInterfaceNumber);
    ASSERT_NE(m_pRenderer, nullptr);
  }
  void TearDown() override {
    if (m_pRenderer != nullptr) s_Delete(m_pRenderer);
  }

  void Document(const char* a_pFormat, const std::string& a_Name, double a_Width = 100.0, double a_Height = 50.0,
                const char* a_pDpi = "72") {
    ASSERT_NE(m_pRenderer->setProperty("OutputFormat", a_pFormat), 0);
    ASSERT_NE(m_pRenderer->setProperty("OutputFilename", (m_Directory / a_Name).c_str()), 0);
    ASSERT_NE(m_pRenderer->setProperty("TiffResolution", a_pDpi), 0);
    m_pRenderer->startDoc(a_Width, a_Height);
  }
  void Square(double a_X, double a_Y, double a_Side, const Rgb& a_Rgb) {
    m_pRenderer->setColorNonstroking(a_Rgb.red / 255.0, a_Rgb.green / 255.0, a_Rgb.blue / 255.0);
    m_pRenderer->doRectangle(a_X, a_Y, a_Side, a_Side);
    m_pRenderer->doDrawPath(0, 1, 0, 0);
  }
  // A page of 100 x 50 points, its left half filled.
  void HalfPage(int32_t a_Number, const Rgb& a_Rgb, int32_t a_PixelWidth = 0) {
    m_pRenderer->startPage(a_Number, 0.0, 0.0, 100.0, 50.0, a_PixelWidth, 0);
    Square(0.0, 0.0, 50.0, a_Rgb);
    m_pRenderer->endPage();
  }
  int32_t Status() {
    int32_t t_Status = -1;
    m_pRenderer->getLastError(&t_Status);
    return t_Status;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> t_Names;
    for (const auto& t_Entry : fs::directory_iterator(m_Directory)) t_Names.push_back(t_Entry.path().filename());
    std::sort(t_Names.begin(), t_Names.end());
    return t_Names;
  }
  std::string File(const std::string& a_Name) const { return (m_Directory / a_Name).string(); }
  // A vector page as an image at 72 dpi, by a reader that did not write it.
  testing_png::Image Rasterise(const std::string& a_Name, int a_Page = 1) {
    const std::string t_Png = File("read-" + std::to_string(a_Page) + ".png");
    const std::string t_Source = File(a_Name);
    if (t_Source.ends_with(".svg")) {
      EXPECT_TRUE(Succeeds("rsvg-convert -d 72 -p 72 -o '" + t_Png + "' '" + t_Source + "'")) << a_Name;
    } else {
      const std::string t_Page = std::to_string(a_Page);
      EXPECT_TRUE(Succeeds("pdftoppm -r 72 -png -singlefile -f " + t_Page + " -l " + t_Page + " '" + t_Source + "' '" +
                      t_Png.substr(0, t_Png.size() - 4) + "'"))
          << a_Name;
    }
    return testing_png::ReadPng(t_Png);
  }
  // The number of pages poppler finds in a PDF file.
  int PdfPages(const std::string& a_Name) {
    const std::string t_Text = Output("pdfinfo '" + File(a_Name) + "'");
    const size_t t_At = t_Text.find("Pages:");
    return t_At == std::string::npos ? -1 : std::atoi(t_Text.c_str() + t_At + 6);
  }
  static std::string Trace() { return ReadText(s_Trace); }

  static inline fs::path s_Directory;
  static inline fs::path s_Trace;
  static inline ZubRenderer* (*s_Create)(int32_t) = nullptr;
  static inline int32_t (*s_Delete)(ZubRenderer*) = nullptr;
  fs::path m_Directory;
  ZubRenderer* m_pRenderer = nullptr;
};

// The ways a page is refused: its box, its pixel size at the resolution its
// pixel width asks for, and a resolution that is no number.
struct RefusedPage {
  double width, height;
  int32_t pixelWidth;
};
constexpr RefusedPage kRefusedPages[] = {
    {0.0, 50.0, 0},
    {1e12, 50.0, 0},
    {100.0, 50.0, 1000000},
    {1e-320, 50.0, 100},
};

// A refused page between two drawn ones writes nothing, draws on nothing,
// says so through the status, and leaves the next page as if it had not
// been: a page without pixel sizes keeps the document's resolution.
TEST_F(PagesTest, ARefusedPageLeavesNoTraceOnRasterPages) {
  for (const RefusedPage& t_Case : kRefusedPages) {
    SCOPED_TRACE(t_Case.width);
    fs::remove_all(m_Directory);
    fs::create_directories(m_Directory);
    Document("PNG", "doc");
    HalfPage(1, kRed);
    m_pRenderer->startPage(2, 0.0, 0.0, t_Case.width, t_Case.height, t_Case.pixelWidth, 0);
    EXPECT_EQ(Status(), kInvalidSize);
    Square(0.0, 0.0, 100.0, kBlue);
    m_pRenderer->endPage();
    EXPECT_EQ(Status(), kInvalidSize);
    m_pRenderer->startPage(3, 0.0, 0.0, 100.0, 50.0, 0, 0);
    EXPECT_EQ(Status(), 0);
    Square(50.0, 0.0, 50.0, kGreen);
    m_pRenderer->endPage();
    m_pRenderer->endDoc();
    ASSERT_EQ(Names(), (std::vector<std::string>{"doc-00001.png", "doc-00003.png"}));
    const testing_png::Image t_Third = testing_png::ReadPng(File("doc-00003.png"));
    ASSERT_EQ(t_Third.width, 100u);
    ASSERT_EQ(t_Third.height, 50u);
    EXPECT_EQ(ColourAt(t_Third, 10, 10), Colour(kWhite));
    EXPECT_EQ(ColourAt(t_Third, 90, 10), Colour(kGreen));
  }
}

TEST_F(PagesTest, ARefusedPageLeavesNoTraceOnVectorPages) {
  for (const char* t_pFormat : {"SVG", "PDF", "PS"}) {
    SCOPED_TRACE(t_pFormat);
    fs::remove_all(m_Directory);
    fs::create_directories(m_Directory);
    Document(t_pFormat, "doc");
    HalfPage(1, kRed);
    m_pRenderer->startPage(2, 0.0, 0.0, 0.0, 50.0, 0, 0);
    EXPECT_EQ(Status(), kInvalidSize);
    Square(0.0, 0.0, 100.0, kBlue);
    m_pRenderer->endPage();
    HalfPage(3, kGreen);
    m_pRenderer->endDoc();
    const bool t_Svg = std::string(t_pFormat) == "SVG";
    if (t_Svg) {
      ASSERT_EQ(Names(), (std::vector<std::string>{"doc-00001.svg", "doc-00002.svg"}));
    } else if (std::string(t_pFormat) == "PS") {
      ASSERT_TRUE(Succeeds("ps2pdf '" + File("doc.ps") + "' '" + File("doc.pdf") + "'"));
    }
    if (!t_Svg) {
      EXPECT_EQ(PdfPages("doc.pdf"), 2);
    }
    const testing_png::Image t_First = Rasterise(t_Svg ? "doc-00001.svg" : "doc.pdf", 1);
    EXPECT_EQ(ColourAt(t_First, 10, 10), Colour(kRed));
    EXPECT_EQ(ColourAt(t_First, 90, 10), Colour(kWhite));
    const testing_png::Image t_Second = Rasterise(t_Svg ? "doc-00002.svg" : "doc.pdf", 2);
    EXPECT_EQ(ColourAt(t_Second, 10, 10), Colour(kGreen));
    EXPECT_EQ(ColourAt(t_Second, 90, 10), Colour(kWhite));
  }
}

// The raster limit is the largest image's: an SVG page beyond it at the
// document's resolution is no image and is written.
TEST_F(PagesTest, SvgPagesAreNotHeldToTheRasterLimit) {
  Document("SVG", "doc", 100.0, 50.0, "300");
  m_pRenderer->startPage(1, 0.0, 0.0, 8000.0, 100.0, 0, 0);
  Square(0.0, 0.0, 50.0, kRed);
  m_pRenderer->endPage();
  EXPECT_EQ(Status(), 0);
  m_pRenderer->endDoc();
  ASSERT_EQ(Names(), std::vector<std::string>{"doc-00001.svg"});
  const testing_png::Image t_Page = Rasterise("doc-00001.svg");
  EXPECT_EQ(t_Page.width, 8000u);
  EXPECT_EQ(ColourAt(t_Page, 10, 10), Colour(kRed));
}

// Sizes no PDF or PostScript surface can take: no file, a clear status, and
// the renderer's next document is whole.
TEST_F(PagesTest, DocumentSizesCairoCannotDrawAreRefused) {
  const double kSizes[] = {std::nan(""), std::numeric_limits<double>::infinity(), 0.0, -100.0, 1e7};
  for (const char* t_pFormat : {"PDF", "PS"}) {
    for (const double t_Size : kSizes) {
      SCOPED_TRACE(std::string(t_pFormat) + " " + std::to_string(t_Size));
      Document(t_pFormat, "bad", t_Size, 100.0);
      EXPECT_EQ(Status(), kInvalidSize);
      HalfPage(1, kRed);
      EXPECT_EQ(Status(), kInvalidSize);
      m_pRenderer->endDoc();
      EXPECT_TRUE(Names().empty());
    }
  }
  Document("PDF", "good", 100.0, 50.0);
  HalfPage(1, kRed);
  m_pRenderer->endDoc();
  EXPECT_EQ(PdfPages("good.pdf"), 1);
}

// A page made for a pixel width spans exactly that many pixels, also where
// the resolution it takes is no exact binary number.
TEST_F(PagesTest, APixelWidthGivesThatManyPixels) {
  testing_png::FakeImageWriter t_Writer;
  Document("PNG", "doc");
  m_pRenderer->setImageWriter(&t_Writer);
  const int32_t kWidths[] = {100, 400, 2479};
  for (const int32_t t_Width : kWidths) {
    m_pRenderer->startPage(1, 0.0, 0.0, 595.0, 842.0, t_Width, 0);
    m_pRenderer->endPage();
  }
  m_pRenderer->endDoc();
  ASSERT_EQ(t_Writer.pages.size(), std::size(kWidths));
  for (size_t t_Page = 0; t_Page < t_Writer.pages.size(); ++t_Page) {
    EXPECT_EQ(t_Writer.pages[t_Page].width, kWidths[t_Page]);
    EXPECT_EQ(t_Writer.pages[t_Page].height, static_cast<int32_t>(std::floor(kWidths[t_Page] * 842.0 / 595.0)));
  }
}

// startDoc over an open document: the open one is dropped with the path it
// had buffered and not painted, and the new document draws only its own.
TEST_F(PagesTest, ANewDocumentStartsWithoutThePathOfTheLast) {
  ASSERT_NE(m_pRenderer->setProperty("ImageAlign", "1"), 0);
  Document("PNG", "first");
  m_pRenderer->startPage(1, 0.0, 0.0, 100.0, 50.0, 0, 0);
  m_pRenderer->setColorNonstroking(0.0, 0.0, 1.0);
  m_pRenderer->doRectangle(0.0, 0.0, 50.0, 50.0);
  Document("PDF", "second");
  m_pRenderer->startPage(1, 0.0, 0.0, 100.0, 50.0, 0, 0);
  Square(50.0, 0.0, 50.0, kGreen);
  m_pRenderer->endPage();
  m_pRenderer->endDoc();
  EXPECT_EQ(Names(), std::vector<std::string>{"second.pdf"});
  const testing_png::Image t_Page = Rasterise("second.pdf");
  EXPECT_EQ(ColourAt(t_Page, 10, 10), Colour(kWhite));
  EXPECT_EQ(ColourAt(t_Page, 90, 10), Colour(kGreen));
}

// A group and a save left open at the page's end are closed into the page on
// page files as in whole documents.
TEST_F(PagesTest, WhatIsLeftOpenAtThePagesEndShowsOnEveryFormat) {
  for (const char* t_pFormat : {"PNG", "SVG", "PDF"}) {
    SCOPED_TRACE(t_pFormat);
    fs::remove_all(m_Directory);
    fs::create_directories(m_Directory);
    Document(t_pFormat, "doc");
    m_pRenderer->startPage(1, 0.0, 0.0, 100.0, 50.0, 0, 0);
    Square(50.0, 0.0, 50.0, kGreen);
    m_pRenderer->doSaveGraphicsState();
    m_pRenderer->beginTransparencyGroup(1, 0);
    Square(0.0, 0.0, 50.0, kRed);
    m_pRenderer->endPage();
    m_pRenderer->endDoc();
    const std::string t_Format = t_pFormat;
    const testing_png::Image t_Page = t_Format == "PNG"   ? testing_png::ReadPng(File("doc-00001.png"))
                                      : t_Format == "SVG" ? Rasterise("doc-00001.svg")
                                                          : Rasterise("doc.pdf");
    EXPECT_EQ(ColourAt(t_Page, 10, 10), Colour(kRed));
    EXPECT_EQ(ColourAt(t_Page, 90, 10), Colour(kGreen));
  }
}

// Groups on SVG pages: a group inside a group, ended inside a save that is
// restored, then drawn over; one more left open at the page's end. The third
// page, without that one, is not ended: the next page's start ends it. Each
// page shows its groups,
// and the leak checker of the sanitizer build finds nothing lost (cairo
// 1.16's SVG surface keeps a reference to each group it writes).
TEST_F(PagesTest, GroupsOnSvgPagesShowAndAreFreed) {
  Document("SVG", "doc");
  for (int32_t t_Number = 1; t_Number <= 3; ++t_Number) {
    m_pRenderer->startPage(t_Number, 0.0, 0.0, 100.0, 50.0, 0, 0);
    m_pRenderer->doSaveGraphicsState();
    m_pRenderer->beginTransparencyGroup(1, 0);
    m_pRenderer->beginTransparencyGroup(0, 0);
    Square(0.0, 0.0, 25.0, kRed);
    m_pRenderer->endTransparencyGroup(0, 0);
    Square(25.0, 0.0, 25.0, kBlue);
    m_pRenderer->endTransparencyGroup(1, 0);
    m_pRenderer->doRestoreGraphicsState();
    Square(40.0, 40.0, 10.0, kGreen);
    if (t_Number < 3) {
      m_pRenderer->beginTransparencyGroup(1, 0);
      Square(75.0, 0.0, 25.0, kRed);
      m_pRenderer->endPage();
    }
    EXPECT_EQ(Status(), 0);
  }
  HalfPage(4, kGreen);
  m_pRenderer->endDoc();
  for (int t_Page = 1; t_Page <= 3; ++t_Page) {
    SCOPED_TRACE(t_Page);
    const testing_png::Image t_Image = Rasterise("doc-0000" + std::to_string(t_Page) + ".svg", t_Page);
    EXPECT_EQ(ColourAt(t_Image, 10, 10), Colour(kRed));
    EXPECT_EQ(ColourAt(t_Image, 35, 10), Colour(kBlue));
    EXPECT_EQ(ColourAt(t_Image, 45, 45), Colour(kGreen));
    EXPECT_EQ(ColourAt(t_Image, 60, 10), Colour(kWhite));
    if (t_Page < 3) {
      EXPECT_EQ(ColourAt(t_Image, 90, 10), Colour(kRed));
    }
  }
}

// The PNG picture beside an SVG page at 150 dpi is as opaque as the page:
// no border blended with what lies outside it.
TEST_F(PagesTest, SidePicturesOfSvgPagesAreOpaque) {
  Document("SVG+", "doc", 100.0, 50.0, "150");
  HalfPage(1, kRed);
  m_pRenderer->endDoc();
  const testing_png::Image t_Picture = testing_png::ReadPng(File("doc-00001.svg.png"));
  ASSERT_EQ(t_Picture.width, 208u);
  ASSERT_EQ(t_Picture.height, 104u);
  for (const auto& [t_X, t_Y] : std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}, {207, 0}, {0, 103}, {207, 103}}) {
    EXPECT_EQ(t_Picture.at(t_X, t_Y)[3], 255) << t_X << "," << t_Y << ": " << ColourAt(t_Picture, t_X, t_Y);
  }
  EXPECT_EQ(ColourAt(t_Picture, 0, 0), Colour(kRed));
  EXPECT_EQ(ColourAt(t_Picture, 207, 103), Colour(kWhite));
}

// The writer's answer does not stop the document, but a failure is traced.
TEST_F(PagesTest, AFailedImageWriterIsTraced) {
  testing_png::FakeImageWriter t_Writer;
  t_Writer.result = 0;
  Document("TIFF", "doc");
  m_pRenderer->setImageWriter(&t_Writer);
  HalfPage(1, kRed);
  HalfPage(2, kGreen);
  m_pRenderer->endDoc();
  EXPECT_EQ(t_Writer.pages.size(), 2u);
  const std::string t_Trace = Trace();
  EXPECT_NE(t_Trace.find("the image writer failed to write '" + File("doc-00002.tif") + "'"), std::string::npos);
}

// A page file that cannot be written shows as cairo's write error after the
// page's end, as an unwritable PDF file does, until the next page starts; the
// next page is written when it can be. Raster pages here go to a folder that
// is made only after the first page; the picture beside an SVG page finds a
// folder in its place.
TEST_F(PagesTest, APageFileThatCannotBeWrittenShowsAsAWriteError) {
  Document("PNG", "later/doc");
  HalfPage(1, kRed);
  EXPECT_EQ(Status(), kWriteError);
  fs::create_directories(m_Directory / "later");
  m_pRenderer->startPage(2, 0.0, 0.0, 100.0, 50.0, 0, 0);
  EXPECT_EQ(Status(), 0);
  Square(0.0, 0.0, 50.0, kGreen);
  m_pRenderer->endPage();
  EXPECT_EQ(Status(), 0);
  m_pRenderer->endDoc();
  EXPECT_EQ(ColourAt(testing_png::ReadPng(File("later/doc-00002.png")), 10, 10), Colour(kGreen));

  fs::create_directories(m_Directory / "svg-00001.svg.png");
  Document("SVG+", "svg");
  HalfPage(1, kRed);
  EXPECT_EQ(Status(), kWriteError);
  HalfPage(2, kGreen);
  EXPECT_EQ(Status(), 0);
  m_pRenderer->endDoc();
  EXPECT_EQ(ColourAt(Rasterise("svg-00001.svg"), 10, 10), Colour(kRed));
  EXPECT_EQ(ColourAt(testing_png::ReadPng(File("svg-00002.svg.png")), 10, 10), Colour(kGreen));
}

// Backslashes separate as slashes do, in every format, and the files are
// named with slashes.
TEST_F(PagesTest, BackslashesInTheOutputNameAreSeparators) {
  fs::create_directories(m_Directory / "sub");
  const std::pair<const char*, const char*> kFormats[] = {
      {"PDF", "doc.pdf"}, {"PS", "doc.ps"}, {"PNG", "doc-00001.png"}, {"SVG", "doc-00001.svg"}};
  for (const auto& [t_pFormat, t_pWritten] : kFormats) {
    SCOPED_TRACE(t_pFormat);
    ASSERT_NE(m_pRenderer->setProperty("OutputFormat", t_pFormat), 0);
    ASSERT_NE(m_pRenderer->setProperty("OutputFilename", (m_Directory.string() + "\\sub\\doc").c_str()), 0);
    m_pRenderer->startDoc(100.0, 50.0);
    HalfPage(1, kRed);
    m_pRenderer->endDoc();
    EXPECT_TRUE(fs::exists(m_Directory / "sub" / t_pWritten));
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"sub"});
}

// Renderers on threads of their own draw what each draws alone.
TEST_F(PagesTest, RenderersOnSeveralThreadsDrawWhatEachDrawsAlone) {
  constexpr int kThreads = 4;
  constexpr int kPages = 3;
  auto t_Draw = [this](int a_Index, const std::string& a_Name) {
    ZubRenderer* t_pRenderer = s_Create(kZubRendererInterfaceNumber);
    if (t_pRenderer == nullptr) return;
    t_pRenderer->setProperty("OutputFormat", "PNG");
    t_pRenderer->setProperty("OutputFilename", File(a_Name).c_str());
    t_pRenderer->setProperty("TiffResolution", "144");
    t_pRenderer->startDoc(100.0, 50.0);
    for (int t_Page = 1; t_Page <= kPages; ++t_Page) {
      t_pRenderer->startPage(t_Page, 0.0, 0.0, 100.0, 50.0, 0, 0);
      t_pRenderer->setColorNonstroking(a_Index / 4.0, t_Page / 4.0, 0.5);
      t_pRenderer->doEllipse(20.0 * t_Page, 25.0, 10.0 + a_Index, 20.0);
      t_pRenderer->doDrawPath(0, 1, 0, 0);
      t_pRenderer->doLineWidth(0.5 + a_Index);
      t_pRenderer->doMoveTo(0.0, 0.0);
      t_pRenderer->doLineTo(100.0, 10.0 * t_Page);
      t_pRenderer->doDrawPath(0, 0, 1, 0);
      t_pRenderer->endPage();
    }
    t_pRenderer->endDoc();
    s_Delete(t_pRenderer);
  };
  for (int t_Index = 0; t_Index < kThreads; ++t_Index) {
    std::thread(t_Draw, t_Index, "alone" + std::to_string(t_Index)).join();
  }
  std::vector<std::thread> t_Threads;
  for (int t_Index = 0; t_Index < kThreads; ++t_Index) {
    t_Threads.emplace_back(t_Draw, t_Index, "together" + std::to_string(t_Index));
  }
  for (std::thread& t_Thread : t_Threads) t_Thread.join();
  for (int t_Index = 0; t_Index < kThreads; ++t_Index) {
    for (int t_Page = 1; t_Page <= kPages; ++t_Page) {
      const std::string t_Suffix = std::to_string(t_Index) + "-0000" + std::to_string(t_Page) + ".png";
      const testing_png::Image t_Alone = testing_png::ReadPng(File("alone" + t_Suffix));
      ASSERT_EQ(t_Alone.width, 200u) << t_Suffix;
      std::string t_Why;
      EXPECT_TRUE(testing_png::SameImage(testing_png::ReadPng(File("together" + t_Suffix)), t_Alone, &t_Why))
          << t_Suffix << ": " << t_Why;
    }
  }
}

}  // namespace
