// Drawing contexts that write one file per page: SVG pages (optionally each
// with a PNG picture of it beside it) and raster pages.
//
// A raster page is drawn in points on a fresh, fully transparent ARGB32 image
// at the context's resolution and written at endPage through the caller's
// image writer, or as PNG data when there is none, whatever the extension.
// The raster classes differ only in the extension they force on the page
// files. An SVG page is a file of its own, complete once the next page
// replaces it or the context is deleted.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "renderer/context/DrawingContext.h"
#include "renderer/context/FileNameGenerator.h"

class MultiPage_DrawingContext : public DrawingContext {
 public:
  ~MultiPage_DrawingContext() override;

  void startPageRect(int32_t a_Page, const Rectangle& a_Rectangle) override;
  void endPage() override;
  void refusePage() override;
  void setAntialias(cairo_antialias_t a_Antialias) override;
  // A resolution of 0 is 72 dpi; a y resolution of 0 is the x resolution.
  bool setResolution(double a_XDpi, double a_YDpi) override;
  bool setPageOutputFile(const char* a_pFileName, bool a_Dashed, int32_t a_FirstPage) override;
  // Before its first page an SVG document has no cairo context, and nothing
  // has failed; a page that could not be made has none either, and that
  // shows. A page file (or an SVG page's picture) that could not be written
  // is cairo's write error from the page's end until the next page starts.
  int32_t status() override;
  const char* statusText() override;

  // Raster pages, as opposed to SVG pages.
  bool isRaster() const { return m_OutputType == SurfaceHolder::kImage; }
  FileNameGenerator& pageNames() { return m_PageNames; }
  bool pageOutput() const { return m_PageOutput; }
  double pageXDpi() const { return m_XDpi; }
  double pageYDpi() const { return m_YDpi; }

 protected:
  // Raster pages; a y resolution of 0 is the x resolution. a_pExtension is
  // the extension every page file gets.
  MultiPage_DrawingContext(double a_XDpi, double a_YDpi, const char* a_pExtension);
  // Raster pages named after a_pFileName from page 0, with dashed names.
  MultiPage_DrawingContext(const char* a_pFileName, double a_XDpi, double a_YDpi, const char* a_pExtension);
  // SVG pages of the holder's SVG type code, at 72 dpi.
  MultiPage_DrawingContext(const char* a_pFileName, int32_t a_OutputType, int32_t a_FirstPage, bool a_Dashed);

  void setPageOutput(bool a_PageOutput) { m_PageOutput = a_PageOutput; }

 private:
  void startRasterPage(const Rectangle& a_Rectangle);
  void startSvgPage(int32_t a_Page, const Rectangle& a_Rectangle);
  // No surface and cairo's inert context: the page's drawing goes nowhere.
  void dropPage();
  // False when the page file could not be written.
  bool writeRasterPage();

  int32_t m_OutputType;
  bool m_PageOutput;
  FileNameGenerator m_PageNames;
  cairo_antialias_t m_Antialias = CAIRO_ANTIALIAS_GRAY;
  double m_XDpi = 72.0;
  double m_YDpi = 72.0;
  // Forced on raster page files; null for SVG pages.
  const char* m_pExtension = nullptr;
  bool m_PageDropped = false;
  bool m_PageUnwritten = false;
};

// SVG pages without a version restriction; dashed names unless told.
class SVG_MultiPage_DrawingContext : public MultiPage_DrawingContext {
 public:
  SVG_MultiPage_DrawingContext(const char* a_pFileName, int32_t a_FirstPage)
      : SVG_MultiPage_DrawingContext(a_pFileName, true, a_FirstPage) {}
  SVG_MultiPage_DrawingContext(const char* a_pFileName, bool a_Dashed, int32_t a_FirstPage)
      : MultiPage_DrawingContext(a_pFileName, SurfaceHolder::kSvg, a_FirstPage, a_Dashed) {}
};

class SVG11_MultiPage_DrawingContext : public MultiPage_DrawingContext {
 public:
  SVG11_MultiPage_DrawingContext(const char* a_pFileName, bool a_Dashed, int32_t a_FirstPage)
      : MultiPage_DrawingContext(a_pFileName, SurfaceHolder::kSvg11, a_FirstPage, a_Dashed) {}
};

class SVG12_MultiPage_DrawingContext : public MultiPage_DrawingContext {
 public:
  SVG12_MultiPage_DrawingContext(const char* a_pFileName, bool a_Dashed, int32_t a_FirstPage)
      : MultiPage_DrawingContext(a_pFileName, SurfaceHolder::kSvg12, a_FirstPage, a_Dashed) {}
};

// SVG pages, each with a PNG picture named after the page's SVG file plus
// ".png".
class SVG_MultiPage_PNG_DrawingContext : public SVG_MultiPage_DrawingContext {
 public:
  SVG_MultiPage_PNG_DrawingContext(const char* a_pFileName, int32_t a_FirstPage)
      : SVG_MultiPage_DrawingContext(a_pFileName, true, a_FirstPage) {
    setPageOutput(true);
  }
};

class PNG_MultiPage_DrawingContext : public MultiPage_DrawingContext {
 public:
  // No page files until setPageOutputFile names them.
  PNG_MultiPage_DrawingContext(double a_XDpi, double a_YDpi) : MultiPage_DrawingContext(a_XDpi, a_YDpi, "png") {
    setPageOutput(false);
  }
  PNG_MultiPage_DrawingContext(const char* a_pFileName, double a_XDpi, double a_YDpi)
      : MultiPage_DrawingContext(a_pFileName, a_XDpi, a_YDpi, "png") {}
};

// The raster formats the caller's image writer encodes; without one their
// pages are PNG data under these extensions.
#define ZUB_RASTER_CONTEXT(a_Class, a_Extension)                                                      \
  class a_Class : public MultiPage_DrawingContext {                                                   \
   public:                                                                                            \
    a_Class(const char* a_pFileName, double a_XDpi, double a_YDpi)                                    \
        : MultiPage_DrawingContext(a_pFileName, a_XDpi, a_YDpi, a_Extension) {}                       \
  };
ZUB_RASTER_CONTEXT(JPEG_MultiPage_DrawingContext, "jpg")
ZUB_RASTER_CONTEXT(TIFF_MultiPage_DrawingContext, "tif")
ZUB_RASTER_CONTEXT(WEBP_MultiPage_DrawingContext, "webp")
ZUB_RASTER_CONTEXT(BMP_MultiPage_DrawingContext, "bmp")
ZUB_RASTER_CONTEXT(BMPLZ4_MultiPage_DrawingContext, "lz4")
ZUB_RASTER_CONTEXT(JpegXR_MultiPage_DrawingContext, "jxr")
#undef ZUB_RASTER_CONTEXT
