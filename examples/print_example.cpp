// Prints a two-page document through the renderer onto a printer's cairo
// surface, as a caller does: it makes a PostScript surface on a stream to its
// spooler, registers it, draws the pages with the "FormatPrinter" output,
// unregisters it and finishes it.
//
//   kelvu_print_example | lp          (the spooler reads standard output)
//   kelvu_print_example document.ps   (or a file)
#include <cairo-ps.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "renderer/include/ZubRenderer.h"
#include "renderer/include/ZubRendererPrinter.h"

namespace {

cairo_status_t WriteToStream(void* a_pStream, const unsigned char* a_pData, unsigned int a_Length) {
  return std::fwrite(a_pData, 1, a_Length, static_cast<FILE*>(a_pStream)) == a_Length ? CAIRO_STATUS_SUCCESS
                                                                                        : CAIRO_STATUS_WRITE_ERROR;
}

// A4 portrait in points; the renderer never resizes the printer's surface.
int32_t PrintPages(uint32_t a_Printer) {
  ZubRenderer* t_pRenderer = ZubRendererCreate(kZubRendererInterfaceNumber);
  if (t_pRenderer == nullptr) return CAIRO_STATUS_NO_MEMORY;
  t_pRenderer->setProperty("OutputFormat", "FormatPrinter");
  t_pRenderer->setProperty("PrinterHDC", std::to_string(a_Printer).c_str());
  t_pRenderer->startDoc(595, 842);
  int32_t t_Status = 0;
  for (int32_t t_Page = 1; t_Page <= 2; ++t_Page) {
    t_pRenderer->startPage(t_Page, 0, 0, 595, 842, 0, 0);
    t_pRenderer->setColorNonstroking(0, 0, t_Page == 1 ? 1 : 0);
    t_pRenderer->doRectangle(72, 72, 451, 100.0 * t_Page);
    t_pRenderer->doDrawPath(0, 1, 0, 0);
    t_pRenderer->endPage();
  }
  // The document's context goes with endDoc, and its status with it.
  t_pRenderer->getLastError(&t_Status);
  t_pRenderer->endDoc();
  ZubRendererDelete(t_pRenderer);
  return t_Status;
}

}  // namespace

int main(int argc, char** argv) {
  // An option is never taken for a file name.
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    const bool t_Help = argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
    std::fprintf(stderr, "usage: %s [<file>]   (without a file: to standard output)\n", argv[0]);
    return t_Help ? 0 : 2;
  }
  FILE* t_pStream = argc > 1 ? std::fopen(argv[1], "wb") : stdout;
  if (t_pStream == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  cairo_surface_t* t_pPrinter = cairo_ps_surface_create_for_stream(WriteToStream, t_pStream, 595, 842);
  const uint32_t t_Id = ZubRendererRegisterPrinterSurface(t_pPrinter);
  if (t_Id == 0) {
    std::fputs("the printer's surface was refused\n", stderr);
    return 1;
  }
  int32_t t_Status = PrintPages(t_Id);
  ZubRendererUnregisterPrinterSurface(t_Id);
  // Finishing writes the document's trailer to the stream.
  cairo_surface_finish(t_pPrinter);
  if (t_Status == CAIRO_STATUS_SUCCESS) {
    t_Status = cairo_surface_status(t_pPrinter);
  }
  cairo_surface_destroy(t_pPrinter);
  if (std::fflush(t_pStream) != 0 || (t_pStream != stdout && std::fclose(t_pStream) != 0)) {
    t_Status = CAIRO_STATUS_WRITE_ERROR;
  }
  if (t_Status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "printing failed: %s\n", renderer_status_to_string(t_Status));
    return 1;
  }
  if (argc > 1) {
    std::fprintf(stderr, "printed 2 pages to %s\n", argv[1]);
  }
  return 0;
}
