// A long document through libZubRenderer32.so, loaded by its file name as a
// caller would. Every page names fonts, images, panels, named objects, an
// inline image and user-font glyphs under handles no page named before, and
// the resource callback answers them: the fonts from installed font files
// (the same files under ever new handles, from the file and from memory, and
// logical fonts that fontconfig matches), so that the renderer's caches are
// full after a few dozen pages and evict from then on. What the process
// holds at its peak must not grow with the page count beyond what the caches
// and cairo's own caches keep at capacity.
//
//   renderer_memory <library> <PNG|PDF> <pages> <directory>
//       one document into the directory (raster pages to a null image
//       writer); prints the resident memory every 100 pages, its peak, and
//       the heap in use at its peak and after the renderer is deleted
//   renderer_memory <library> --compare <PNG|PDF>...
//       each output at 100 and at 1,000 pages, each document in a process of
//       its own; fails when the raster document's peak at 1,000 pages exceeds
//       the one at 100 pages by more than a small slack (Compare)
#include <dlfcn.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "renderer/include/ZubRenderer.h"
#include "renderer/include/ZubRendererGlyphVector.h"
#include "renderer/include/ZubRendererImageWriter.h"
#include "renderer/include/ZubRendererLogFont.h"
#include "renderer/include/ZubRendererResource.h"
#include "renderer/include/ZubRendererResourceCallback.h"

extern char** environ;

#if defined(__SANITIZE_ADDRESS__)
// fontconfig loses two blocks while it parses its configuration, in any
// program that matches a font; they are not ours to free.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif

namespace {

// A small page at 72 dpi: a point is a pixel, so that a page costs little
// and the resources dominate what the process holds.
constexpr double kPageSide = 120.0;

// What every page names anew, per kind of handle.
constexpr int kFacedFonts = 4;  // from a file, from memory, a logical font, an OpenType font from memory
constexpr int kUserFontGlyphs = 3;
constexpr int kImages = 2;  // by handle; three more: one in each of two panels, one through drawObject

// The renderer's cache capacities, for the report.
constexpr int kFontCapacity = 61;
constexpr int kImageCapacity = 107;
constexpr int kPanelCapacity = 97;
constexpr int kGlyphCapacity = 97;

// Installed by scripts/deps.sh (fonts-dejavu-core, fonts-urw-base35).
const char* const kTrueTypeFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
};
const char* const kOpenTypeFiles[] = {
    "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf",
    "/usr/share/fonts/opentype/urw-base35/NimbusRoman-Regular.otf",
};
const char16_t* const kLogicalFamilies[] = {u"DejaVu Sans", u"DejaVu Serif", u"Nimbus Sans", u"DejaVu Sans Mono"};

// Handles: the page in the high bits, what the handle names and its number
// below, so that no two pages share one and none is 0.
enum Kind : uintptr_t {
  kFontHandle = 1,
  kUserFont,
  kGlyph,
  kImage,
  kPanel,
  kPanelImage,
  kObjectImage,
  kObjectPanel,
  kResources
};
uintptr_t HandleOf(int a_Page, Kind a_Kind, int a_Number) {
  return (static_cast<uintptr_t>(a_Page) << 12) | (a_Kind << 4) | static_cast<uintptr_t>(a_Number);
}
int PageOf(uintptr_t a_Handle) { return static_cast<int>(a_Handle >> 12); }
Kind KindOf(uintptr_t a_Handle) { return static_cast<Kind>((a_Handle >> 4) & 0xFF); }
int NumberOf(uintptr_t a_Handle) { return static_cast<int>(a_Handle & 0xF); }

std::string ReadFile(const char* a_pPath) {
  std::ifstream t_In(a_pPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(t_In), std::istreambuf_iterator<char>());
}

// Kibibytes of a line of /proc/self/status ("VmRSS", "VmHWM").
long StatusKiB(const char* a_pField) {
  std::ifstream t_In("/proc/self/status");
  std::string t_Line;
  const size_t t_Length = std::strlen(a_pField);
  while (std::getline(t_In, t_Line)) {
    if (t_Line.compare(0, t_Length, a_pField) == 0 && t_Line.size() > t_Length && t_Line[t_Length] == ':') {
      return std::strtol(t_Line.c_str() + t_Length + 1, nullptr, 10);
    }
  }
  return -1;
}

// Receives every raster page and encodes nothing.
class NullImageWriter : public ZubRendererImageWriter {
 public:
  int pages = 0;
  int32_t write(const char*) override {
    ++pages;
    return 1;
  }
  void setImage(const void*, int32_t, int32_t, int32_t) override {}
};

// Answers every handle the pages name with a new resource; counts the loads.
class FreshResources : public ZubRendererResourceCallback {
 public:
  struct Loads {
    int fonts = 0;
    int images = 0;
    int inlineImages = 0;
    int panels = 0;
    int glyphs = 0;
  };

  explicit FreshResources(ZubRenderer& a_Renderer) : m_Renderer(a_Renderer) {
    // The caller's copies of the font files; the renderer copies what it is
    // given into each new face.
    for (const char* t_pPath : kTrueTypeFiles) m_TrueTypeData.push_back(ReadFile(t_pPath));
    for (const char* t_pPath : kOpenTypeFiles) m_OpenTypeData.push_back(ReadFile(t_pPath));
  }

  const Loads& loads() const { return m_Loads; }
  // False when a font file could not be read.
  bool ready() const {
    const auto t_Empty = [](const std::string& a_Data) { return a_Data.empty(); };
    return std::none_of(m_TrueTypeData.begin(), m_TrueTypeData.end(), t_Empty) &&
           std::none_of(m_OpenTypeData.begin(), m_OpenTypeData.end(), t_Empty);
  }

  void loadFont(uintptr_t a_Font, ZubRendererFontResource* a_pFont) override {
    ++m_Loads.fonts;
    const int t_Page = PageOf(a_Font);
    if (KindOf(a_Font) == kUserFont) {
      a_pFont->createUserFont(a_Font, HandleOf(t_Page, kResources, 0), nullptr, 0);
      a_pFont->setFontMatrix(0.001, 0, 0, 0.001, 0, 0);
      a_pFont->setFontBBox(0, 0, 1000, 1000);
      return;
    }
    // The same few files under ever new handles, each a new face.
    const size_t t_Choice = static_cast<size_t>(t_Page);
    switch (NumberOf(a_Font)) {
      case 0:
        a_pFont->createNonEmbeddedFont(kTrueTypeFiles[t_Choice % std::size(kTrueTypeFiles)], false);
        break;
      case 1: {
        const std::string& t_Data = m_TrueTypeData[t_Choice % m_TrueTypeData.size()];
        a_pFont->createEmbeddedFont(t_Data.data(), static_cast<uint32_t>(t_Data.size()), false);
        break;
      }
      case 2: {
        LOGFONTW t_LogFont{};
        t_LogFont.lfHeight = -12;
        t_LogFont.lfWeight = t_Page % 2 == 0 ? 400 : 700;
        const char16_t* t_pFamily = kLogicalFamilies[t_Choice % std::size(kLogicalFamilies)];
        std::char_traits<char16_t>::copy(t_LogFont.lfFaceName, t_pFamily,
                                         std::char_traits<char16_t>::length(t_pFamily));
        a_pFont->createGdiFont(&t_LogFont, nullptr, 0, false);
        break;
      }
      default: {
        const std::string& t_Data = m_OpenTypeData[t_Choice % m_OpenTypeData.size()];
        a_pFont->createEmbeddedFont(t_Data.data(), static_cast<uint32_t>(t_Data.size()), true);
        break;
      }
    }
  }

  // A framed square with an image of its own, recorded on the renderer.
  void loadPanel(uintptr_t a_Panel, ZubRendererPanelResource* a_pPanel) override {
    ++m_Loads.panels;
    a_pPanel->createPanel(0, 0, 30, 30);
    m_Renderer.startResource(a_pPanel);
    m_Renderer.setResources(HandleOf(PageOf(a_Panel), kResources, 1));
    m_Renderer.setColorNonstroking(0.2, 0.4, (PageOf(a_Panel) % 10) / 10.0);
    m_Renderer.doRectangle(0, 0, 30, 30);
    m_Renderer.doDrawPath(0, 1, 1, 0);
    m_Renderer.doConcatenateMatrix(1, 0, 0, 1, 3, 3);
    m_Renderer.drawImage(HandleOf(PageOf(a_Panel), kPanelImage, KindOf(a_Panel) == kPanel ? 0 : 1));
    m_Renderer.endResource(a_pPanel);
  }

  void loadInlineImage(uintptr_t a_First, uintptr_t, ZubRendererImageResource* a_pImage) override {
    ++m_Loads.inlineImages;
    fillImage(a_pImage, static_cast<int>(a_First), 16, false);
  }

  void loadImage(uintptr_t a_Image, ZubRendererImageResource* a_pImage) override {
    ++m_Loads.images;
    fillImage(a_pImage, PageOf(a_Image), 24, NumberOf(a_Image) == 1);
  }

  // A square of the glyph's own size in the user font's thousand units.
  void loadGlyph(uintptr_t a_Glyph, ZubRendererPanelResource* a_pPanel) override {
    ++m_Loads.glyphs;
    const double t_Side = 300.0 + 100.0 * NumberOf(a_Glyph);
    a_pPanel->createPanel(0, 0, 1000, 1000);
    m_Renderer.startResource(a_pPanel);
    m_Renderer.doRectangle(100, 0, t_Side, t_Side);
    m_Renderer.doDrawPath(0, 1, 0, 0);
    m_Renderer.endResource(a_pPanel);
  }

  uintptr_t findFont(uintptr_t a_Resources, const char* a_pName) override {
    return std::strcmp(a_pName, "F0") == 0 ? HandleOf(PageOf(a_Resources), kFontHandle, 0) : 0;
  }
  uintptr_t findColorSpace(uintptr_t, const char*) override { return 0; }
  uintptr_t findObject(uintptr_t a_Resources, const char* a_pName, int32_t* a_pKind) override {
    if (std::strcmp(a_pName, "Im") == 0) {
      *a_pKind = 2;
      return HandleOf(PageOf(a_Resources), kObjectImage, 0);
    }
    if (std::strcmp(a_pName, "Fm") == 0) {
      *a_pKind = 1;
      return HandleOf(PageOf(a_Resources), kObjectPanel, 0);
    }
    return 0;
  }
  uintptr_t findGlyph(uintptr_t a_Font, int32_t a_GlyphCode) override {
    return HandleOf(PageOf(a_Font), kGlyph, a_GlyphCode);
  }
  int32_t drawText(uintptr_t, const char*, int32_t) override { return 0; }
  void setColorStroking(uintptr_t, const double*, int32_t) override {}
  void setColorNonstroking(uintptr_t, const double*, int32_t) override {}
  void setGraphicsState(uintptr_t, const char*) override {}

 private:
  // Colour ramps of a_Side pixels (blue, green, red; rows of whole words),
  // with an 8-bit mask of a disc when asked.
  static void fillImage(ZubRendererImageResource* a_pImage, int a_Seed, int a_Side, bool a_Masked) {
    const int t_Stride = (a_Side * 3 + 3) & ~3;
    std::vector<uint8_t> t_Rows(static_cast<size_t>(t_Stride * a_Side));
    for (int t_Y = 0; t_Y < a_Side; ++t_Y) {
      for (int t_X = 0; t_X < a_Side; ++t_X) {
        uint8_t* t_pPixel = &t_Rows[static_cast<size_t>(t_Y * t_Stride + t_X * 3)];
        t_pPixel[0] = static_cast<uint8_t>(a_Seed + 7 * t_Y);
        t_pPixel[1] = static_cast<uint8_t>(9 * t_X);
        t_pPixel[2] = static_cast<uint8_t>(255 - 5 * t_X);
      }
    }
    a_pImage->createImage(6, t_Rows.data(), a_Side, a_Side, true, nullptr, 0);
    if (a_Masked) {
      const int t_MaskStride = (a_Side + 3) & ~3;
      std::vector<uint8_t> t_Mask(static_cast<size_t>(t_MaskStride * a_Side));
      const int t_Half = a_Side / 2;
      for (int t_Y = 0; t_Y < a_Side; ++t_Y) {
        for (int t_X = 0; t_X < a_Side; ++t_X) {
          const int t_Dx = t_X - t_Half, t_Dy = t_Y - t_Half;
          t_Mask[static_cast<size_t>(t_Y * t_MaskStride + t_X)] = t_Dx * t_Dx + t_Dy * t_Dy < t_Half * t_Half ? 255 : 0;
        }
      }
      a_pImage->createMask(2, t_Mask.data(), a_Side, a_Side, true, false);
    }
    a_pImage->setMatrix(1, 0, 0, 1, 0, 0);
  }

  ZubRenderer& m_Renderer;
  std::vector<std::string> m_TrueTypeData;
  std::vector<std::string> m_OpenTypeData;
  Loads m_Loads;
};

// Each glyph's displacement from the one before, in text space.
constexpr double kAdvance = 0.6;

// A line of text in the current font, its glyphs found by the font's own
// character mapping.
void DrawLine(ZubRenderer& a_Renderer, const char* a_pText, double a_Y) {
  const int32_t t_Count = static_cast<int32_t>(std::strlen(a_pText));
  ZubRendererGlyphVector* t_pGlyphs = a_Renderer.createGlyphVector(t_Count);
  for (int32_t t_Index = 0; t_Index < t_Count; ++t_Index) {
    uint16_t t_Unicode = 0;
    uint16_t t_Glyph = 0;
    const auto t_Code = static_cast<uint8_t>(a_pText[t_Index]);
    a_Renderer.mapCharacter(nullptr, t_Code, &t_Unicode, &t_Glyph);
    t_pGlyphs->setGlyph(t_Index, t_Code, t_Glyph, kAdvance, 0.0, t_Code == ' ');
  }
  a_Renderer.doTextMatrix(1, 0, 0, 1, 4, a_Y);
  a_Renderer.doDrawGlyphs(t_pGlyphs, t_Count);
}

void DrawPage(ZubRenderer& a_Renderer, int a_Page) {
  a_Renderer.startPage(a_Page, 0.0, 0.0, kPageSide, kPageSide, 0, 0);
  a_Renderer.setResources(HandleOf(a_Page, kResources, 0));
  // A new page's colours are white.
  a_Renderer.setColorNonstroking(0.1, 0.1, 0.3);
  a_Renderer.doBeginText();
  // The first by name, through the callback's findFont.
  a_Renderer.setFont("F0", 9.0);
  DrawLine(a_Renderer, "Page text", 12.0);
  for (int t_Font = 1; t_Font < kFacedFonts; ++t_Font) {
    a_Renderer.setFont(HandleOf(a_Page, kFontHandle, t_Font), 8.0 + t_Font + a_Page % 5);
    DrawLine(a_Renderer, "Fresh font", 12.0 + 12.0 * t_Font);
  }
  a_Renderer.setFont(HandleOf(a_Page, kUserFont, 0), 10.0);
  ZubRendererGlyphVector* t_pGlyphs = a_Renderer.createGlyphVector(kUserFontGlyphs);
  for (int t_Glyph = 0; t_Glyph < kUserFontGlyphs; ++t_Glyph) {
    t_pGlyphs->setGlyph(t_Glyph, static_cast<uint16_t>(t_Glyph + 1), static_cast<uint16_t>(t_Glyph + 1), kAdvance, 0.0,
                        false);
  }
  a_Renderer.doTextMatrix(1, 0, 0, 1, 4, 64);
  a_Renderer.doDrawGlyphs(t_pGlyphs, kUserFontGlyphs);
  a_Renderer.doEndText();

  for (int t_Image = 0; t_Image < kImages; ++t_Image) {
    a_Renderer.doSaveGraphicsState();
    a_Renderer.doConcatenateMatrix(1, 0, 0, 1, 4 + 28.0 * t_Image, 70);
    a_Renderer.drawImage(HandleOf(a_Page, kImage, t_Image));
    a_Renderer.doRestoreGraphicsState();
  }
  a_Renderer.doSaveGraphicsState();
  a_Renderer.doConcatenateMatrix(1, 0, 0, 1, 60, 70);
  a_Renderer.drawContainer(HandleOf(a_Page, kPanel, 0));
  a_Renderer.doConcatenateMatrix(1, 0, 0, 1, 30, 0);
  a_Renderer.drawObject("Fm");
  a_Renderer.doConcatenateMatrix(1, 0, 0, 1, 0, 30);
  a_Renderer.drawObject("Im");
  a_Renderer.doConcatenateMatrix(1, 0, 0, 1, -30, 0);
  a_Renderer.drawImage(static_cast<uintptr_t>(a_Page), 1);
  a_Renderer.doRestoreGraphicsState();
  a_Renderer.endPage();
}

using CreateFunction = ZubRenderer* (*)(int32_t);
using DeleteFunction = int32_t (*)(ZubRenderer*);

// Heap in use: what malloc handed out from its arenas and as mappings of
// their own (large font data copies are such).
size_t HeapKiB() {
  const struct mallinfo2 t_Info = mallinfo2();
  return (t_Info.uordblks + t_Info.hblkhd) / 1024;
}

// One document; its figures on standard output.
int RunDocument(const char* a_pLibrary, const std::string& a_Format, int a_Pages, const std::string& a_Directory) {
  void* t_pLibrary = dlopen(a_pLibrary, RTLD_NOW);
  if (t_pLibrary == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  auto t_Create = reinterpret_cast<CreateFunction>(dlsym(t_pLibrary, "ZubRendererCreate"));
  auto t_Delete = reinterpret_cast<DeleteFunction>(dlsym(t_pLibrary, "ZubRendererDelete"));
  ZubRenderer* t_pRenderer = t_Create != nullptr ? t_Create(kZubRendererInterfaceNumber) : nullptr;
  if (t_pRenderer == nullptr || t_Delete == nullptr) {
    std::fprintf(stderr, "%s gives no renderer\n", a_pLibrary);
    return 1;
  }
  FreshResources t_Callback(*t_pRenderer);
  if (!t_Callback.ready()) {
    std::fprintf(stderr, "the font files are missing (scripts/deps.sh installs them)\n");
    return 1;
  }
  NullImageWriter t_Writer;
  std::error_code t_Error;
  std::filesystem::create_directories(a_Directory, t_Error);
  const std::string t_File = a_Directory + "/memory." + (a_Format == "PDF" ? "pdf" : "png");
  t_pRenderer->setProperty("OutputFormat", a_Format.c_str());
  t_pRenderer->setProperty("OutputFilename", t_File.c_str());
  t_pRenderer->setProperty("TiffResolution", "72");
  t_pRenderer->setResourceCallback(&t_Callback);
  t_pRenderer->startDoc(kPageSide, kPageSide);
  t_pRenderer->setImageWriter(&t_Writer);
  std::printf("%s, %d pages: resident %ld KiB at the start", a_Format.c_str(), a_Pages, StatusKiB("VmRSS"));
  size_t t_PeakHeap = HeapKiB();
  for (int t_Page = 1; t_Page <= a_Pages; ++t_Page) {
    DrawPage(*t_pRenderer, t_Page);
    t_PeakHeap = std::max(t_PeakHeap, HeapKiB());
    if (t_Page % 100 == 0)
      std::printf(t_Page % 500 == 0 ? ",\n  %ld at %d" : ", %ld at %d", StatusKiB("VmRSS"), t_Page);
  }
  t_pRenderer->endDoc();
  int32_t t_Status = 0;
  t_pRenderer->getLastError(&t_Status);
  std::printf(", %ld after the document; peak %ld KiB\n", StatusKiB("VmRSS"), StatusKiB("VmHWM"));
  const size_t t_HeapAfterDocument = HeapKiB();
  t_pRenderer->setResourceCallback(nullptr);
  t_Delete(t_pRenderer);
  std::printf("  heap in use: peak %zu KiB, %zu KiB after the document, %zu KiB after the renderer\n", t_PeakHeap,
              t_HeapAfterDocument, HeapKiB());
  const FreshResources::Loads& t_Loads = t_Callback.loads();
  std::printf(
      "  loaded %d fonts (cache %d), %d images (cache %d), %d panels (cache %d), %d glyphs (cache %d), %d "
      "inline images; %d raster pages written",
      t_Loads.fonts, kFontCapacity, t_Loads.images, kImageCapacity, t_Loads.panels, kPanelCapacity, t_Loads.glyphs,
      kGlyphCapacity, t_Loads.inlineImages, t_Writer.pages);
  const auto t_Size = std::filesystem::file_size(t_File, t_Error);
  std::printf(t_Error ? "\n" : ", %s of %ju bytes\n", t_File.c_str(), static_cast<uintmax_t>(t_Size));
  // Every handle of every page loaded once: no page found another's.
  const bool t_AllLoaded = t_Loads.fonts == a_Pages * (kFacedFonts + 1) &&
                           t_Loads.glyphs == a_Pages * kUserFontGlyphs && t_Loads.images == a_Pages * (kImages + 3) &&
                           t_Loads.panels == a_Pages * 2 && t_Loads.inlineImages == a_Pages;
  if (t_Status != 0 || !t_AllLoaded) {
    std::fprintf(stderr, "the document did not draw as it should (status %d)\n", t_Status);
    return 1;
  }
  return 0;
}

struct Figures {
  long peakResident = -1;  // KiB, from the kernel's account of the child
  long peakHeap = -1;
  long heapAfterRenderer = -1;
};

// One document in a process of its own, its report passed on; no figures
// when it failed.
Figures RunChild(const char* a_pLibrary, const char* a_pFormat, int a_Pages, const std::string& a_Directory) {
  Figures t_Figures;
  const std::string t_Pages = std::to_string(a_Pages);
  char* t_Arguments[] = {const_cast<char*>("renderer_memory"),   const_cast<char*>(a_pLibrary),
                         const_cast<char*>(a_pFormat),           const_cast<char*>(t_Pages.c_str()),
                         const_cast<char*>(a_Directory.c_str()), nullptr};
  int t_Pipe[2];
  if (pipe(t_Pipe) != 0) {
    std::perror("pipe");
    return t_Figures;
  }
  posix_spawn_file_actions_t t_Actions;
  posix_spawn_file_actions_init(&t_Actions);
  posix_spawn_file_actions_adddup2(&t_Actions, t_Pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&t_Actions, t_Pipe[0]);
  posix_spawn_file_actions_addclose(&t_Actions, t_Pipe[1]);
  pid_t t_Child = 0;
  const int t_Spawned = posix_spawn(&t_Child, "/proc/self/exe", &t_Actions, nullptr, t_Arguments, environ);
  posix_spawn_file_actions_destroy(&t_Actions);
  close(t_Pipe[1]);
  if (t_Spawned != 0) {
    std::fprintf(stderr, "posix_spawn: %s\n", std::strerror(t_Spawned));
    close(t_Pipe[0]);
    return t_Figures;
  }
  std::string t_Report;
  char t_Buffer[4096];
  for (ssize_t t_Read; (t_Read = read(t_Pipe[0], t_Buffer, sizeof t_Buffer)) != 0;) {
    if (t_Read > 0)
      t_Report.append(t_Buffer, static_cast<size_t>(t_Read));
    else if (errno != EINTR)
      break;
  }
  close(t_Pipe[0]);
  std::fputs(t_Report.c_str(), stdout);
  int t_Status = 0;
  struct rusage t_Usage {};
  if (wait4(t_Child, &t_Status, 0, &t_Usage) != t_Child || !WIFEXITED(t_Status) || WEXITSTATUS(t_Status) != 0) {
    return t_Figures;
  }
  const size_t t_Line = t_Report.find("heap in use: peak ");
  if (t_Line == std::string::npos ||
      std::sscanf(t_Report.c_str() + t_Line, "heap in use: peak %ld KiB, %*d KiB after the document, %ld KiB",
                  &t_Figures.peakHeap, &t_Figures.heapAfterRenderer) != 2) {
    return t_Figures;
  }
  t_Figures.peakResident = t_Usage.ru_maxrss;
  return t_Figures;
}

double MiB(long a_KiB) { return a_KiB / 1024.0; }

// Each output at 100 and at 1,000 pages. Raster pages fail the comparison
// when the peak grows by more than the slack: at 100 pages every cache is
// full already (500 fonts against 61, 500 images against 107, 200 panels
// and 300 glyphs against 97; more fonts than cairo keeps of its own), so
// the peak heap may differ only by the allocator's bookkeeping, and the
// resident peak by that and the pages the allocator keeps. A font, image or
// panel lost per page would add several MiB by page 1,000.
int Compare(const char* a_pLibrary, const std::vector<std::string>& a_Formats) {
  constexpr double kHeapSlackMiB = 0.5;
  constexpr double kResidentSlackMiB = 4.0;
  char t_Template[] = "/tmp/renderer-memory-XXXXXX";
  if (mkdtemp(t_Template) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string t_Directory = t_Template;
  // The trace stays off, as with most callers: its file would grow.
  unsetenv("ZUB_RENDERERTRACE");
  struct Row {
    std::string format;
    Figures at100;
    Figures at1000;
  };
  std::vector<Row> t_Rows;
  bool t_Failed = false;
  for (const std::string& t_Format : a_Formats) {
    Row t_Row{t_Format, RunChild(a_pLibrary, t_Format.c_str(), 100, t_Directory),
              RunChild(a_pLibrary, t_Format.c_str(), 1000, t_Directory)};
    t_Failed = t_Failed || t_Row.at100.peakResident < 0 || t_Row.at1000.peakResident < 0;
    t_Rows.push_back(t_Row);
  }
  std::filesystem::remove_all(t_Directory);
  if (t_Failed) {
    std::fprintf(stderr, "a document failed\n");
    return 1;
  }
  std::printf(
      "\n                     peak resident (MiB)       peak heap in use (MiB)   heap left after the renderer\n"
      "output               100  1,000  growth        100  1,000  growth       100  1,000 (MiB)\n");
  for (const Row& t_Row : t_Rows) {
    const double t_Resident = MiB(t_Row.at1000.peakResident - t_Row.at100.peakResident);
    const double t_Heap = MiB(t_Row.at1000.peakHeap - t_Row.at100.peakHeap);
    std::printf("%-6s          %8.1f %6.1f %+7.1f   %8.1f %6.1f %+7.1f  %8.1f %6.1f\n", t_Row.format.c_str(),
                MiB(t_Row.at100.peakResident), MiB(t_Row.at1000.peakResident), t_Resident, MiB(t_Row.at100.peakHeap),
                MiB(t_Row.at1000.peakHeap), t_Heap, MiB(t_Row.at100.heapAfterRenderer),
                MiB(t_Row.at1000.heapAfterRenderer));
    if (t_Row.format != "PNG") continue;
    if (t_Heap > kHeapSlackMiB || t_Resident > kResidentSlackMiB) {
      std::fprintf(stderr,
                   "raster pages: from 100 to 1,000 pages the peak heap grows by %.1f MiB (at most %.1f) and the "
                   "resident peak by %.1f MiB (at most %.1f)\n",
                   t_Heap, kHeapSlackMiB, t_Resident, kResidentSlackMiB);
      t_Failed = true;
    }
  }
  return t_Failed ? 1 : 0;
}

bool KnownFormat(const char* a_pFormat) {
  return std::strcmp(a_pFormat, "PNG") == 0 || std::strcmp(a_pFormat, "PDF") == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[2], "--compare") == 0) {
    const std::vector<std::string> t_Formats(argv + 3, argv + argc);
    if (std::all_of(argv + 3, argv + argc, KnownFormat)) return Compare(argv[1], t_Formats);
  }
  if (argc == 5 && KnownFormat(argv[2]) && std::atoi(argv[3]) > 0) {
    return RunDocument(argv[1], argv[2], std::atoi(argv[3]), argv[4]);
  }
  std::fprintf(stderr,
               "usage: %s <libZubRenderer32.so> <PNG|PDF> <pages> <directory>\n"
               "       %s <libZubRenderer32.so> --compare <PNG|PDF>...\n",
               argv[0], argv[0]);
  return 2;
}
