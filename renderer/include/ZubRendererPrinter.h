/* Printing through the renderer.
 *
 * The caller makes a cairo surface for its printer (for example a PostScript
 * surface on a stream to its spooler) and registers it; the id it gets back
 * is the number the renderer's "PrinterHDC" property takes. The renderer
 * keeps a reference of its own for as long as the surface is registered and a
 * drawing context draws on it; it never frees the caller's reference and
 * never resizes the surface at a page. After the document the caller
 * unregisters the id and finishes (or destroys) its surface. */
#ifndef ZUB_RENDERER_PRINTER_H
#define ZUB_RENDERER_PRINTER_H

#include <cairo.h>
#include <stdint.h>

#ifndef ZUB_RENDERER_API
#define ZUB_RENDERER_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The surface's id, never 0 and never given twice while the process runs;
 * 0 when the surface is refused (null, or in an error status). */
ZUB_RENDERER_API uint32_t ZubRendererRegisterPrinterSurface(cairo_surface_t* a_pSurface);

/* 1 when the id named a registered surface, which it no longer does; 0 when
 * it named none. Contexts already drawing on the surface keep it. */
ZUB_RENDERER_API int32_t ZubRendererUnregisterPrinterSurface(uint32_t a_Id);

#ifdef __cplusplus
}
#endif

#endif
