// Draws one page through libZubRenderer32.so, loaded by its file name as a
// caller would, to a PNG file and to a PDF file, and prints what it wrote;
// then the gallery's page of paths, clips, a transparency group, an image and
// text into a second directory, when one is given.
//
//   kelvu_renderer_example <library> <output directory> [<gallery directory>]
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "examples/renderer_pages.h"
#include "renderer/include/ZubRenderer.h"

namespace {

using CreateFunction = ZubRenderer* (*)(int32_t);
using DeleteFunction = int32_t (*)(ZubRenderer*);

using StatusTextFunction = const char* (*)(int);

// A page of A6 in points. startPage fills it opaque white; the drawing
// operations after it reach the page as far as the renderer draws them.
void DrawDocument(ZubRenderer& a_Renderer, StatusTextFunction a_StatusText, const char* a_pFormat,
                  const std::string& a_File) {
  a_Renderer.setProperty("OutputFormat", a_pFormat);
  a_Renderer.setProperty("OutputFilename", a_File.c_str());
  a_Renderer.setProperty("TiffResolution", "96");
  a_Renderer.startDoc(298.0, 420.0);
  a_Renderer.startPage(1, 0.0, 420.0, 298.0, 0.0, 0, 0);
  a_Renderer.endPage();
  a_Renderer.endDoc();
  int32_t t_Status = 0;
  a_Renderer.getLastError(&t_Status);
  std::printf("%s document to %s: status %d (%s)\n", a_pFormat, a_File.c_str(), t_Status, a_StatusText(t_Status));
}

// What the documents left in the directory.
void PrintFiles(const std::string& a_Directory, const char* a_pPrefix) {
  for (const auto& t_Entry : std::filesystem::directory_iterator(a_Directory)) {
    if (t_Entry.path().filename().string().rfind(a_pPrefix, 0) != 0) continue;
    std::printf("wrote %s (%ju bytes)\n", t_Entry.path().c_str(), static_cast<uintmax_t>(t_Entry.file_size()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s <libZubRenderer32.so> <output directory> [<gallery directory>]\n", argv[0]);
    return 2;
  }
  void* t_pLibrary = dlopen(argv[1], RTLD_NOW);
  if (t_pLibrary == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  auto t_Create = reinterpret_cast<CreateFunction>(dlsym(t_pLibrary, "ZubRendererCreate"));
  auto t_Delete = reinterpret_cast<DeleteFunction>(dlsym(t_pLibrary, "ZubRendererDelete"));
  auto t_GetVersionText = reinterpret_cast<int32_t (*)(char*, uint32_t)>(dlsym(t_pLibrary, "ZubRendererGetVersionText"));
  // The status texts keep C++ linkage: the export's name is the compiler's.
  auto t_StatusText = reinterpret_cast<StatusTextFunction>(dlsym(t_pLibrary, "_Z25renderer_status_to_stringi"));
  if (t_Create == nullptr || t_Delete == nullptr || t_GetVersionText == nullptr || t_StatusText == nullptr) {
    std::fprintf(stderr, "%s lacks the renderer's exports\n", argv[1]);
    return 1;
  }
  char t_Version[64];
  t_GetVersionText(t_Version, sizeof t_Version);
  std::printf("%s\n", t_Version);
  ZubRenderer* t_pRenderer = t_Create(kZubRendererInterfaceNumber);
  if (t_pRenderer == nullptr) {
    std::fprintf(stderr, "no renderer\n");
    return 1;
  }
  const std::string t_Directory = argv[2];
  // A raster page file is named after the document with its page number.
  DrawDocument(*t_pRenderer, t_StatusText, "PNG", t_Directory + "/renderer-example.png");
  DrawDocument(*t_pRenderer, t_StatusText, "PDF", t_Directory + "/renderer-example.pdf");
  PrintFiles(t_Directory, "renderer-example");
  if (argc == 4) {
    const std::string t_Gallery = argv[3];
    for (const char* t_pFormat : {"PNG", "PDF"}) {
      const std::string t_File = t_Gallery + "/renderer-gallery." + (t_pFormat[1] == 'N' ? "png" : "pdf");
      renderer_pages::DrawDocument(*t_pRenderer, t_pFormat, t_File.c_str(), renderer_pages::kPageCount,
                                   renderer_pages::kPageCount, "216");
      int32_t t_Status = 0;
      t_pRenderer->getLastError(&t_Status);
      std::printf("the gallery's page to %s: status %d (%s)\n", t_File.c_str(), t_Status, t_StatusText(t_Status));
    }
    PrintFiles(t_Gallery, "renderer-gallery");
  }
  t_Delete(t_pRenderer);
  dlclose(t_pLibrary);
  return 0;
}
