/*
 * Turns each page into a file of its own. A raster page gets a fresh image at startPageRect and is
 * written at endPage; an SVG page gets a new surface under the next file name at startPageRect,
 * and endPage adds at most a PNG picture. Both share the page names, whose counter picks the file,
 * and two flags that status() reads: one for a page that could not be made, one for a page that
 * could not be written.
 */
#include "renderer/context/MultiPageDrawingContext.h"

#include <cmath>
#include <string>

#include "base/CError.h"

namespace {

// A side truncated to whole pixels. A resolution made from a pixel count
// (pixels x 72 / points) gives that count back only up to rounding, often
// an ulp or two below it, which must not cost the page a pixel.
double WholePixels(double a_Pixels) {
  // For 1240 pixels the tolerance is about 1.2e-9: 1239.9999999999998 becomes 1240, while 1239.6
  // is cut to 1239. NaN fails the comparison and stays NaN, which makes no image.
  const double t_Nearest = std::round(a_Pixels);
  return std::fabs(a_Pixels - t_Nearest) <= t_Nearest * 1e-12 ? t_Nearest : std::trunc(a_Pixels);
}

}  // namespace

MultiPage_DrawingContext::MultiPage_DrawingContext(double a_XDpi, double a_YDpi, const char* a_pExtension)
    : m_OutputType(SurfaceHolder::kImage),
      m_PageOutput(true),
      m_XDpi(a_XDpi),
      m_YDpi(a_YDpi == 0.0 ? a_XDpi : a_YDpi),
      m_pExtension(a_pExtension) {}

// forceExtension does nothing before a name is set, so it follows setFileName: /out/scan.png with
// jpg forced gives /out/scan-00001.jpg for page 1.
MultiPage_DrawingContext::MultiPage_DrawingContext(const char* a_pFileName, double a_XDpi, double a_YDpi,
                                                   const char* a_pExtension)
    : MultiPage_DrawingContext(a_XDpi, a_YDpi, a_pExtension) {
  m_PageNames.setFileName(a_pFileName, 0);
  m_PageNames.setDashed(true);
  m_PageNames.forceExtension(m_pExtension);
  m_PageOutput = m_PageNames.isEnabled();
}

MultiPage_DrawingContext::MultiPage_DrawingContext(const char* a_pFileName, int32_t a_OutputType, int32_t a_FirstPage,
                                                   bool a_Dashed)
    : m_OutputType(a_OutputType), m_PageOutput(false) {
  m_PageNames.setFileName(a_pFileName, a_FirstPage);
  m_PageNames.setDashed(a_Dashed);
}

MultiPage_DrawingContext::~MultiPage_DrawingContext() {
  // An SVG page still open is shown, so that its file is whole.
  endDoc();
}

// A new name brings its own extension, so a raster context has to force its extension again. It
// also turns page files on here; an SVG context keeps its choice about pictures.
bool MultiPage_DrawingContext::setPageOutputFile(const char* a_pFileName, bool a_Dashed, int32_t a_FirstPage) {
  m_PageNames.setFileName(a_pFileName, a_FirstPage);
  m_PageNames.setDashed(a_Dashed);
  if (isRaster()) {
    m_PageNames.forceExtension(m_pExtension);
    m_PageOutput = m_PageNames.isEnabled();
  }
  return m_PageNames.isEnabled();
}

// Kept as well as passed on, because a page draws through a new cairo context, which startPageRect
// has to set up again.
void MultiPage_DrawingContext::setAntialias(cairo_antialias_t a_Antialias) {
  m_Antialias = a_Antialias;
  DrawingContext::setAntialias(a_Antialias);
}

bool MultiPage_DrawingContext::setResolution(double a_XDpi, double a_YDpi) {
  const double t_XDpi = a_XDpi == 0.0 ? 72.0 : a_XDpi;
  m_XDpi = t_XDpi;
  m_YDpi = a_YDpi == 0.0 ? t_XDpi : a_YDpi;
  return DrawingContext::setResolution(t_XDpi, a_YDpi);
}

// The write error shows only when there is no other failure to report.
int32_t MultiPage_DrawingContext::status() {
  const int32_t t_Status = cairo() == nullptr && !m_PageDropped ? CAIRO_STATUS_SUCCESS : DrawingContext::status();
  return t_Status == CAIRO_STATUS_SUCCESS && m_PageUnwritten ? CAIRO_STATUS_WRITE_ERROR : t_Status;
}

const char* MultiPage_DrawingContext::statusText() {
  return cairo_status_to_string(static_cast<cairo_status_t>(status()));
}

void MultiPage_DrawingContext::startPageRect(int32_t a_Page, const Rectangle& a_Rectangle) {
  acceptPage();
  m_PageDropped = false;
  m_PageUnwritten = false;
  if (!isRaster() && !m_PageNames.isEnabled()) {
    dropPage();
    return;
  }
  // Page sizes are in points while the page is made. The context's resolution is set again
  // afterwards, since assignFrom in startSvgPage overwrites the holder's.
  holder().setResolution(72.0, 72.0);
  if (isRaster()) {
    startRasterPage(a_Rectangle);
  } else {
    startSvgPage(a_Page, a_Rectangle);
  }
  holder().setResolution(m_XDpi, m_YDpi);
  if (cairo() != nullptr) {
    cairo_set_antialias(cairo(), m_Antialias);
  }
  setPageNumber(a_Page);
}

// The open page is ended first, because dropPage takes away the surface that endPage writes from.
void MultiPage_DrawingContext::refusePage() {
  if (holder().openPages() > 0) {
    endPage();
  }
  closeOpenFrames(isRaster());
  dropPage();
  setPageRefused();
}

void MultiPage_DrawingContext::dropPage() {
  m_PageDropped = true;
  holder().setSurface(nullptr);
  replaceCairo(nullptr);
}

void MultiPage_DrawingContext::startRasterPage(const Rectangle& a_Rectangle) {
  // A page of 595 x 842 points at 144 dpi becomes an image of 1190 x 1684 pixels, and the same
  // factor 2 scales the drawing.
  const double t_ScaleX = m_XDpi / 72.0;
  const double t_ScaleY = m_YDpi / 72.0;
  // Whole pixels; a size cairo cannot make leaves the holder without surface.
  holder().createImageSurface(WholePixels(a_Rectangle.height * t_ScaleY), WholePixels(a_Rectangle.width * t_ScaleX),
                              CAIRO_FORMAT_ARGB32);
  if (holder().surface() == nullptr) {
    CError::Error("MultiPage_DrawingContext::startPage: a page of %f x %f points at %f x %f dpi makes no image",
                  a_Rectangle.width, a_Rectangle.height, m_XDpi, m_YDpi);
    dropPage();
    return;
  }
  replaceCairo(cairo_create(holder().surface()));
  setIdentityMatrix();
  scaleCtm(t_ScaleX, t_ScaleY);
}

void MultiPage_DrawingContext::startSvgPage(int32_t a_Page, const Rectangle& a_Rectangle) {
  // The file number comes from the counter, not from a_Page. It is raised before it is used, so a
  // first page of 4 names file 5.
  m_PageNames.setPage(FileNameGenerator::FollowingPage(m_PageNames.page()));
  m_PageNames.setLayer(0);
  const char* t_pName = m_PageNames.currentName();
  if (t_pName == nullptr) {
    CError::Error("MultiPage_DrawingContext::startPage: page %d has no file name", m_PageNames.page());
    dropPage();
    return;
  }
  SurfaceHolder t_Made;
  t_Made.createSurface(m_OutputType, a_Rectangle.height, a_Rectangle.width, t_pName);
  holder().assignFrom(t_Made);
  replaceCairo(cairo_create(holder().surface()));
  DrawingContext::startPageRect(a_Page, a_Rectangle);
  setIdentityMatrix();
}

void MultiPage_DrawingContext::endPage() {
  // As on the vector pages: what is left open still shows on the page.
  closeOpenFrames();
  cairo_surface_t* t_pSurface = holder().surface();
  if (m_PageOutput && m_PageNames.isEnabled() && t_pSurface != nullptr &&
      cairo_surface_status(t_pSurface) == CAIRO_STATUS_SUCCESS) {
    fill();
    if (isRaster()) {
      m_PageUnwritten = !writeRasterPage();
    } else if (const char* t_pName = m_PageNames.currentName()) {
      m_PageUnwritten = !holder().writePage((std::string(t_pName) + ".png").c_str());
    }
  }
  // Last, because showing a vector page clears its content, and the picture has to be taken before
  // that.
  holder().endPage();
}

// A page started with a number of its own is written under that number, a
// page started with 0 under the number after the last file's.
bool MultiPage_DrawingContext::writeRasterPage() {
  m_PageNames.setLayer(0);
  // A page started with 7 is written as 7 and leaves the counter there, so a next page started
  // with 0 becomes 8.
  if (pageNumber() != 0) {
    m_PageNames.setPage(pageNumber());
    setPageNumber(0);
  } else {
    m_PageNames.setPage(FileNameGenerator::FollowingPage(m_PageNames.page()));
  }
  if (const char* t_pName = m_PageNames.currentName()) {
    return holder().writePage(t_pName);
  }
  CError::Error("MultiPage_DrawingContext::endPage: page %d has no file name", m_PageNames.page());
  return false;
}
