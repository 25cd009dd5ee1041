/*
 * Gives the drawing code of the base class a cairo context on a vector target. File targets get a
 * new surface made from a name, and print targets take one already registered under an id. Both
 * destructors call endDoc while the base class and its surface still exist, so an open page can be
 * completed. The restrictOutputVersion calls belong before the first page, because cairo takes a
 * version or level only before drawing starts.
 */
#include "renderer/context/VectorDrawingContext.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>

#include "base/CError.h"
#include "renderer/context/PrinterSurfaces.h"

VectorDrawingContext::VectorDrawingContext(int32_t a_SurfaceType, const char* a_pFileName, double a_Height,
                                           double a_Width) {
  SurfaceHolder t_Made;
  t_Made.createSurface(a_SurfaceType, a_Height, a_Width, a_pFileName);
  holder().assignFrom(t_Made);
  if (cairo_t* t_pCairo = cairo_create(holder().surface())) {
    replaceCairo(t_pCairo);
  }
}

VectorDrawingContext::~VectorDrawingContext() { endDoc(); }

PDF_DrawingContext::PDF_DrawingContext(const char* a_pFileName, double a_Height, double a_Width)
    : VectorDrawingContext(SurfaceHolder::kPdf, a_pFileName, a_Height, a_Width) {}

void PDF_DrawingContext::restrictOutputVersion() {
  DrawingContext::restrictOutputVersion();
  if (cairo_surface_t* t_pSurface = holder().effectiveSurface()) {
    cairo_pdf_surface_restrict_to_version(t_pSurface, CAIRO_PDF_VERSION_1_5);
  }
}

PS_DrawingContext::PS_DrawingContext(const char* a_pFileName, double a_Height, double a_Width)
    : VectorDrawingContext(SurfaceHolder::kPostScript, a_pFileName, a_Height, a_Width) {}

void PS_DrawingContext::restrictOutputVersion() {
  DrawingContext::restrictOutputVersion();
  if (cairo_surface_t* t_pSurface = holder().effectiveSurface()) {
    // The flag is read at this moment, so setLevel2 has an effect only when it is called earlier.
    cairo_ps_surface_restrict_to_level(t_pSurface, m_Level3 != 0 ? CAIRO_PS_LEVEL_3 : CAIRO_PS_LEVEL_2);
  }
}

PrintDrawingContext::PrintDrawingContext(uint32_t a_PrinterId, double a_Height, double a_Width) {
  cairo_surface_t* t_pSurface = AcquirePrinterSurface(a_PrinterId);
  if (t_pSurface == nullptr) {
    // Without a surface every call goes to cairo's inert context, whose
    // status reports the error.
    CError::Error("PrintDrawingContext: no printer surface is registered under %u", a_PrinterId);
    return;
  }
  holder().setSurface(t_pSurface);
  // Releases the reference that the lookup handed over; the holder keeps the surface alive from
  // here on.
  cairo_surface_destroy(t_pSurface);
  // Width comes first here, unlike in createSurface and the constructors, which take the height
  // first.
  holder().setSize(a_Width, a_Height);
  holder().keepSurfaceSize(true);
  if (cairo_t* t_pCairo = cairo_create(holder().effectiveSurface())) {
    replaceCairo(t_pCairo);
  }
}

PrintDrawingContext::~PrintDrawingContext() { endDoc(); }
