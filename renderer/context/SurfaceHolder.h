// The cairo surface a drawing context draws on (or an image buffer holds),
// with the page size, resolution, the open page and pending copies, the page
// files' names and the caller's image writer.
//
// Wherever the holder is a drawing target, a source, a mask or written out,
// its sub-surface (the page rectangle) is used when it has one and its
// surface otherwise: the effective surface.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "renderer/context/FileNameGenerator.h"
#include "renderer/values/Geometry.h"

class ZubRendererImageWriter;

class SurfaceHolder {
 public:
  // Surface type codes of createSurface; any other code makes a recording
  // surface with the extents (0, 0, width, height).
  enum SurfaceType : int32_t {
    kSvg = 1,
    kSvg11 = 2,
    kSvg12 = 3,
    kPdf = 4,
    kPostScript = 5,
    kNone = 6,
    kImage = 7,
  };

  SurfaceHolder() = default;
  explicit SurfaceHolder(cairo_surface_t* a_pSurface) { setSurface(a_pSurface); }
  SurfaceHolder(const SurfaceHolder&) = delete;
  SurfaceHolder& operator=(const SurfaceHolder&) = delete;
  ~SurfaceHolder();

  // Takes a reference of its own (cairo's error objects, which have none, are
  // kept without one); resets the counters; an image gives its pixel size.
  void setSurface(cairo_surface_t* a_pSurface);
  // The other's surface, resolution, counters and size; not its file names,
  // output flag or image writer.
  void assignFrom(const SurfaceHolder& a_Other);
  // An empty file name stands for the name of page 0. Image sides are whole
  // pixels from 1 to 32767; any other size leaves the holder without surface.
  SurfaceHolder& createSurface(int32_t a_Type, double a_Height, double a_Width, const char* a_pFileName);
  SurfaceHolder& createImageSurface(double a_Height, double a_Width, cairo_format_t a_Format);
  bool createSubSurface(const Rectangle& a_Rectangle);
  bool isRasterSurface() const;

  void beginPage(int32_t a_Page, const Rectangle& a_Rectangle);
  void beginPage(int32_t a_Page, double a_X, double a_Y, double a_Width, double a_Height) {
    beginPage(a_Page, Rectangle{a_X, a_Y, a_Width, a_Height});
  }
  void endPage();
  void addCopy(int32_t a_Page);
  void emitCopy();
  // Shows the page, then lets the groups kept for it go.
  void showPage();
  void copyPage();
  // A group painted on the page. cairo 1.16's SVG surface takes a reference
  // to a group's surface each time it writes the group and never gives it
  // back, so that every group on an SVG page would stay in memory with all
  // it holds: there the holder keeps the group until the page is shown and
  // then lets go of what cairo kept.
  void keepUntilShown(cairo_pattern_t* a_pGroup);

  // A surface of the caller's (a printer's) keeps its size and stays the
  // surface at every page; the page size is still taken as the holder's.
  void keepSurfaceSize(bool a_Keep) { m_KeepSurfaceSize = a_Keep; }
  bool setOutputFile(const char* a_pFileName, bool a_Dashed, int32_t a_FirstPage);
  void setImageWriter(ZubRendererImageWriter* a_pWriter) { m_pImageWriter = a_pWriter; }
  ZubRendererImageWriter* imageWriter() const { return m_pImageWriter; }
  // A y resolution of 1.0 or less means the x resolution; false when the
  // resolution was so already.
  bool setResolution(double a_XDpi, double a_YDpi);
  // An image of this holder's content type; a size cairo cannot make is
  // reported and leaves a_Result without surface.
  void createSimilar(SurfaceHolder& a_Result, double a_Height, double a_Width) const;
  // The page to the image writer, else as a PNG file; false when nothing
  // could be written.
  bool writePage(const char* a_pFileName);
  void flush();

  cairo_surface_t* surface() const { return m_pSurface; }
  cairo_surface_t* subSurface() const { return m_pSubSurface; }
  cairo_surface_t* effectiveSurface() const { return m_pSubSurface != nullptr ? m_pSubSurface : m_pSurface; }
  FileNameGenerator& fileNames() { return m_FileNames; }
  bool outputEnabled() const { return m_OutputEnabled; }
  int32_t openPages() const { return m_OpenPages; }
  int32_t pendingCopies() const { return m_PendingCopies; }
  double xDpi() const { return m_XDpi; }
  double yDpi() const { return m_YDpi; }
  double width() const { return m_Width; }
  double height() const { return m_Height; }
  void setCounters(int32_t a_OpenPages, int32_t a_PendingCopies) {
    m_OpenPages = a_OpenPages;
    m_PendingCopies = a_PendingCopies;
  }
  void setSize(double a_Width, double a_Height) {
    m_Width = a_Width;
    m_Height = a_Height;
  }

 private:
  void resizeForPage(const Rectangle& a_Rectangle);
  void releaseSubSurface();
  void releaseSurface();
  void releaseKept();
  bool writeThroughImageWriter(const char* a_pFileName);
  bool writeRasterised(const char* a_pFileName);
  bool writePng(const char* a_pFileName);

  cairo_surface_t* m_pSurface = nullptr;
  cairo_surface_t* m_pSubSurface = nullptr;
  // Where the sub-surface lies in the surface, for handing its pixels on.
  Rectangle m_SubRectangle;
  FileNameGenerator m_FileNames;
  bool m_OutputEnabled = false;
  int32_t m_OpenPages = 0;
  int32_t m_PendingCopies = 0;
  double m_XDpi = 72.0;
  double m_YDpi = 72.0;
  double m_Width = 0.0;
  double m_Height = 0.0;
  ZubRendererImageWriter* m_pImageWriter = nullptr;
  bool m_KeepSurfaceSize = false;
  std::vector<cairo_pattern_t*> m_Kept;
};

// Whole pixels for a side given in doubles: the truncated value when it lies
// within 1 to kMaxPixelSide (32767, cairo's limit), else 0.
int32_t PixelSide(double a_Side);
