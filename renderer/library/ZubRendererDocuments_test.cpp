// Whole documents through libZubRenderer32.so, loaded as a caller loads it,
// into every vector format and PNG, each read back by tools of others:
// pdfinfo and pdftoppm, Ghostscript, rsvg-convert, and libpng. Every route
// must show the pages the PNG route draws.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "examples/renderer_pages.h"
#include "renderer/include/ZubRenderer.h"
#include "renderer/library/testing/LoadedRenderer.h"

#if defined(__SANITIZE_ADDRESS__)
// fontconfig loses two blocks while it parses its configuration, in any
// program that matches a logical font; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif

namespace {

namespace fs = std::filesystem;

struct Raster {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

// An RGB raster of a PNG file, composed over white; empty when unreadable.
Raster ReadPng(const fs::path& a_Path) {
  Raster t_Raster;
  png_image t_Image{};
  t_Image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&t_Image, a_Path.c_str()) == 0) return t_Raster;
  t_Image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> t_Pixels(PNG_IMAGE_SIZE(t_Image));
  const png_color t_White{255, 255, 255};
  if (png_image_finish_read(&t_Image, &t_White, t_Pixels.data(), 0, nullptr) == 0) return t_Raster;
  t_Raster.width = static_cast<int>(t_Image.width);
  t_Raster.height = static_cast<int>(t_Image.height);
  t_Raster.rgb = std::move(t_Pixels);
  return t_Raster;
}

std::string RunTool(const std::string& a_Command) {
  std::string t_Output;
  if (FILE* t_pPipe = popen((a_Command + " 2>&1").c_str(), "r")) {
    char t_Line[512];
    while (fgets(t_Line, sizeof t_Line, t_pPipe) != nullptr) t_Output += t_Line;
    const int t_Status = pclose(t_pPipe);
    if (t_Status != 0) t_Output += "exit status " + std::to_string(t_Status);
  }
  return t_Output;
}

// How far two rasters of one page part: the share of pixels whose channels
// differ by more than a_Step somewhere, and the mean difference per channel.
struct Difference {
  double farPixels = 1.0;
  double mean = 255.0;
};

Difference Compare(const Raster& a_First, const Raster& a_Second, int a_Step) {
  Difference t_Difference;
  if (a_First.width != a_Second.width || a_First.height != a_Second.height || a_First.rgb.empty()) {
    return t_Difference;
  }
  size_t t_Far = 0;
  double t_Sum = 0.0;
  for (size_t t_Pixel = 0; t_Pixel < a_First.rgb.size(); t_Pixel += 3) {
    int t_Largest = 0;
    for (size_t t_Channel = t_Pixel; t_Channel < t_Pixel + 3; ++t_Channel) {
      const int t_Delta = std::abs(a_First.rgb[t_Channel] - a_Second.rgb[t_Channel]);
      t_Sum += t_Delta;
      t_Largest = std::max(t_Largest, t_Delta);
    }
    if (t_Largest > a_Step) ++t_Far;
  }
  t_Difference.farPixels = static_cast<double>(t_Far) * 3.0 / static_cast<double>(a_First.rgb.size());
  t_Difference.mean = t_Sum / static_cast<double>(a_First.rgb.size());
  return t_Difference;
}

// How many pixels stay white: a page the drawing missed has little else.
double InkShare(const Raster& a_Raster) {
  size_t t_Ink = 0;
  for (size_t t_Pixel = 0; t_Pixel < a_Raster.rgb.size(); t_Pixel += 3) {
    if (a_Raster.rgb[t_Pixel] < 240 || a_Raster.rgb[t_Pixel + 1] < 240 || a_Raster.rgb[t_Pixel + 2] < 240) ++t_Ink;
  }
  return a_Raster.rgb.empty() ? 0.0 : static_cast<double>(t_Ink) * 3.0 / static_cast<double>(a_Raster.rgb.size());
}

// The files of a directory whose names start with a_Prefix, in name order.
std::vector<fs::path> FilesStartingWith(const fs::path& a_Directory, const std::string& a_Prefix) {
  std::vector<fs::path> t_Files;
  for (const auto& t_Entry : fs::directory_iterator(a_Directory)) {
    if (t_Entry.path().filename().string().rfind(a_Prefix, 0) == 0) t_Files.push_back(t_Entry.path());
  }
  std::sort(t_Files.begin(), t_Files.end());
  return t_Files;
}

class DocumentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char t_Template[] = "/tmp/renderer-documents-XXXXXX";
    ASSERT_NE(mkdtemp(t_Template), nullptr);
    s_Directory = t_Template;
    setenv("ZUB_RENDERERTRACE", (s_Directory / "render.trc").c_str(), 1);
    setenv("LC_ALL", "C", 1);
    const testing_library::LoadedRenderer t_Library = testing_library::LoadRenderer(ZUB_RENDERER_LIBRARY);
    ASSERT_TRUE(t_Library.error.empty()) << t_Library.error;
    s_Create = t_Library.create;
    s_Delete = t_Library.destroy;
  }
  static void TearDownTestSuite() { fs::remove_all(s_Directory); }

  // The whole document into a file of the format; the cairo status after it.
  static int32_t Render(const char* a_pFormat, const fs::path& a_File) {
    ZubRenderer* t_pRenderer = s_Create(kZubRendererInterfaceNumber);
    if (t_pRenderer == nullptr) return -1;
    renderer_pages::DrawDocument(*t_pRenderer, a_pFormat, a_File.c_str(), 1, renderer_pages::kPageCount);
    int32_t t_Status = 0;
    t_pRenderer->getLastError(&t_Status);
    s_Delete(t_pRenderer);
    return t_Status;
  }

  // The PNG route's pages, each a file of its own, read back by libpng.
  static std::vector<Raster> PngPages() {
    static const std::vector<Raster> s_Pages = [] {
      std::vector<Raster> t_Pages;
      EXPECT_EQ(Render("PNG", s_Directory / "doc.png"), 0);
      for (const fs::path& t_File : FilesStartingWith(s_Directory, "doc")) {
        if (t_File.extension() == ".png") t_Pages.push_back(ReadPng(t_File));
      }
      return t_Pages;
    }();
    return s_Pages;
  }

  // Compares each rasterised page with the PNG route's one. Glyph edges are
  // antialiased by each route's own rasteriser (cairo's glyph cache in the
  // PNG route, poppler's FreeType rendering, Ghostscript at four bits of
  // text alpha, librsvg through cairo's paths), so more of their pixels part
  // by more than the step than the edges of paths do: a page with text may
  // have one per cent of its pixels more apart. Measured on the text page:
  // 0.7% (PDF), 1.5% (PostScript), 0.2% (SVG); on the mixed page, whose
  // other cells add theirs: 1.0%, 2.3%, 0.2%. The means stay within the
  // bounds of the pages without text.
  static void ExpectPagesMatch(const std::vector<fs::path>& a_Rasters, double a_FarShare, double a_Mean) {
    static constexpr double kTextAllowance = 0.01;
    const std::vector<Raster> t_Expected = PngPages();
    ASSERT_EQ(t_Expected.size(), static_cast<size_t>(renderer_pages::kPageCount));
    ASSERT_EQ(a_Rasters.size(), t_Expected.size());
    for (size_t t_Page = 0; t_Page < a_Rasters.size(); ++t_Page) {
      const Raster t_Raster = ReadPng(a_Rasters[t_Page]);
      ASSERT_EQ(t_Raster.width, static_cast<int>(renderer_pages::kWidth)) << a_Rasters[t_Page];
      ASSERT_EQ(t_Raster.height, static_cast<int>(renderer_pages::kHeight)) << a_Rasters[t_Page];
      EXPECT_GT(InkShare(t_Expected[t_Page]), 0.05) << "page " << t_Page + 1;
      const Difference t_Difference = Compare(t_Raster, t_Expected[t_Page], 48);
      const bool t_Text = renderer_pages::HasText(static_cast<int32_t>(t_Page) + 1);
      EXPECT_LE(t_Difference.farPixels, a_FarShare + (t_Text ? kTextAllowance : 0.0)) << a_Rasters[t_Page];
      EXPECT_LE(t_Difference.mean, a_Mean) << a_Rasters[t_Page];
    }
  }

  static inline fs::path s_Directory;
  static inline ZubRenderer* (*s_Create)(int32_t) = nullptr;
  static inline int32_t (*s_Delete)(ZubRenderer*) = nullptr;
};

TEST_F(DocumentTest, PdfPagesMatchThePngPages) {
  const fs::path t_File = s_Directory / "doc.pdf";
  ASSERT_EQ(Render("PDF", t_File), 0);
  const std::string t_Info = RunTool("pdfinfo '" + t_File.string() + "'");
  const std::string t_Pages = " " + std::to_string(renderer_pages::kPageCount) + "\n";
  EXPECT_NE(t_Info.find(t_Pages, t_Info.find("Pages:")), std::string::npos) << t_Info;
  EXPECT_NE(t_Info.find("240 x 160 pts"), std::string::npos) << t_Info;
  const std::string t_Output = RunTool("pdftoppm -r 72 -png '" + t_File.string() + "' '" + (s_Directory / "pdf").string() + "'");
  EXPECT_EQ(t_Output, "");
  ExpectPagesMatch(FilesStartingWith(s_Directory, "pdf-"), 0.01, 2.5);
}

TEST_F(DocumentTest, PostScriptPagesMatchThePngPages) {
  const fs::path t_File = s_Directory / "doc.ps";
  ASSERT_EQ(Render("PS", t_File), 0);
  const std::string t_Output =
      RunTool("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -dTextAlphaBits=4 -dGraphicsAlphaBits=4 "
          "-sOutputFile='" + (s_Directory / "ps-%d.png").string() + "' '" + t_File.string() + "'");
  EXPECT_EQ(t_Output, "");
  ExpectPagesMatch(FilesStartingWith(s_Directory, "ps-"), 0.04, 4.0);
}

// The SVG route writes a file per page.
TEST_F(DocumentTest, SvgPagesMatchThePngPages) {
  ASSERT_EQ(Render("SVG", s_Directory / "doc.svg"), 0);
  std::vector<fs::path> t_Rasters;
  for (const fs::path& t_File : FilesStartingWith(s_Directory, "doc")) {
    if (t_File.extension() != ".svg") continue;
    const fs::path t_Raster = s_Directory / ("svg-" + t_File.stem().string() + ".png");
    EXPECT_EQ(RunTool("rsvg-convert -d 72 -p 72 -f png -o '" + t_Raster.string() + "' '" + t_File.string() + "'"), "");
    t_Rasters.push_back(t_Raster);
  }
  ExpectPagesMatch(t_Rasters, 0.04, 4.0);
}

}  // namespace
