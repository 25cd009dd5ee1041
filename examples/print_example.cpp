// Prints a two-page document through the renderer's printer context, as a
// caller does: it makes a PostScript surface on a stream to its spooler,
// registers it, draws the pages, unregisters it and finishes it.
//
//   kelvu_print_example | lp          (the spooler reads standard output)
//   kelvu_print_example document.ps   (or a file)
#include <cairo-ps.h>

#include <cstdio>
#include <cstring>

#include "renderer/context/VectorDrawingContext.h"
#include "renderer/include/ZubRendererPrinter.h"

namespace {

cairo_status_t WriteToStream(void* a_pStream, const unsigned char* a_pData, unsigned int a_Length) {
  return std::fwrite(a_pData, 1, a_Length, static_cast<FILE*>(a_pStream)) == a_Length ? CAIRO_STATUS_SUCCESS
                                                                                       : CAIRO_STATUS_WRITE_ERROR;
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
  // A4 portrait in points; the renderer never resizes the printer's surface.
  cairo_surface_t* t_pPrinter = cairo_ps_surface_create_for_stream(WriteToStream, t_pStream, 595, 842);
  const uint32_t t_Id = ZubRendererRegisterPrinterSurface(t_pPrinter);
  if (t_Id == 0) {
    std::fputs("the printer's surface was refused\n", stderr);
    return 1;
  }
  int32_t t_Status;
  {
    // What the renderer's "PrinterHDC" property names.
    PrintDrawingContext t_Context(t_Id, 842, 595);
    for (int32_t t_Page = 1; t_Page <= 2; ++t_Page) {
      t_Context.startPage(t_Page, 0, 0, 595, 842);
      t_Context.setSourceRgb(0, 0, t_Page == 1 ? 1 : 0);
      t_Context.rectangle(72, 72, 451, 100.0 * t_Page);
      t_Context.fill();
      t_Context.endPage();
    }
    t_Context.endDoc();
    t_Status = t_Context.status();
  }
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
    std::fprintf(stderr, "printing failed: %s\n", cairo_status_to_string(static_cast<cairo_status_t>(t_Status)));
    return 1;
  }
  if (argc > 1) {
    std::fprintf(stderr, "printed 2 pages to %s\n", argv[1]);
  }
  return 0;
}
