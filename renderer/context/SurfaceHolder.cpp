/*
 * Holds a cairo surface by a reference of its own, with an optional sub-surface for the page's
 * rectangle, and carries pages through it. A page runs from beginPage, which fits the surface to
 * it, to endPage, which writes it to a file if output is on and then shows it; copies are emitted
 * in between. New surfaces come in through setSurface, which resets the page counts. writePage
 * picks the way out: the caller's image writer, a PNG file, or an image first for a vector page
 * not at 72 dpi.
 */
#include "renderer/context/SurfaceHolder.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo-svg.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "base/CError.h"
#include "renderer/context/Downscale.h"
#include "renderer/include/ZubRendererImageWriter.h"

// The side in whole pixels, its fraction dropped (612.7 gives 612), or 0 when it is below 1, past
// the limit or NaN. Callers take 0 as no usable side.
int32_t PixelSide(double a_Side) {
  // The comparisons fail for NaN; a side is only converted once in range.
  if (!(a_Side >= 1.0 && a_Side < kMaxPixelSide + 1.0)) {
    return 0;
  }
  return static_cast<int32_t>(a_Side);
}

namespace {

bool IsImage(cairo_surface_t* a_pSurface) {
  return a_pSurface != nullptr && cairo_surface_get_type(a_pSurface) == CAIRO_SURFACE_TYPE_IMAGE;
}

// Returns a new reference for the caller to destroy, or null after a trace line; an error object
// from cairo becomes null as well. a_pWhat is the method named in that line.
cairo_surface_t* CreateImage(double a_Width, double a_Height, cairo_format_t a_Format, const char* a_pWhat) {
  const int32_t t_Width = PixelSide(a_Width);
  const int32_t t_Height = PixelSide(a_Height);
  if (t_Width == 0 || t_Height == 0) {
    CError::Error("SurfaceHolder::%s: no image of %f x %f pixels (each side 1 to %d)", a_pWhat, a_Width, a_Height,
                  kMaxPixelSide);
    return nullptr;
  }
  // cairo keeps an image's byte count in an int: the rows must fit it.
  const int64_t t_Bytes = static_cast<int64_t>(cairo_format_stride_for_width(a_Format, t_Width)) * t_Height;
  // Computed in 64 bits, so the product cannot overflow: 30000 x 20000 pixels of 4 bytes would
  // make 2400000000 bytes, past INT32_MAX. A stride of -1, cairo's answer to a format or width it
  // cannot take, ends here too.
  if (t_Bytes <= 0 || t_Bytes > INT32_MAX) {
    CError::Error("SurfaceHolder::%s: no image of %d x %d pixels (%lld bytes, at most %d)", a_pWhat, t_Width,
                  t_Height, static_cast<long long>(t_Bytes), INT32_MAX);
    return nullptr;
  }
  cairo_surface_t* t_pImage = cairo_image_surface_create(a_Format, t_Width, t_Height);
  if (cairo_surface_status(t_pImage) != CAIRO_STATUS_SUCCESS) {
    CError::Error("SurfaceHolder::%s: no image of %d x %d pixels: %s", a_pWhat, t_Width, t_Height,
                  cairo_status_to_string(cairo_surface_status(t_pImage)));
    cairo_surface_destroy(t_pImage);
    return nullptr;
  }
  return t_pImage;
}

// A position in whole pixels within 0 to a_Limit (NaN counts as 0).
int64_t PixelOffset(double a_Position, int32_t a_Limit) {
  // 12.8 gives 12. A position at or past the limit gives the limit, which leaves no pixels after
  // it.
  if (!(a_Position > 0.0)) {
    return 0;
  }
  return a_Position >= a_Limit ? a_Limit : static_cast<int64_t>(a_Position);
}

}  // namespace

SurfaceHolder::~SurfaceHolder() {
  releaseSubSurface();
  releaseSurface();
}

void SurfaceHolder::releaseSubSurface() {
  if (m_pSubSurface != nullptr) {
    cairo_surface_destroy(m_pSubSurface);
    m_pSubSurface = nullptr;
  }
}

void SurfaceHolder::releaseSurface() {
  if (m_pSurface != nullptr) {
    // A page never shown is written when the surface is finished: that is
    // done here, while the groups it shows are still kept.
    if (!m_Kept.empty()) {
      // Finishing ends the surface for other holders of a reference too. Dropping this reference
      // alone could leave the page unwritten until after the groups are gone.
      cairo_surface_finish(m_pSurface);
    }
    cairo_surface_destroy(m_pSurface);
    m_pSurface = nullptr;
  }
  releaseKept();
}

void SurfaceHolder::keepUntilShown(cairo_pattern_t* a_pGroup) {
  // True for cairo 1.16.x alone; with another version, or on a surface that is not SVG, m_Kept
  // stays empty.
  static const bool s_SvgKeepsGroups =
      cairo_version() >= CAIRO_VERSION_ENCODE(1, 16, 0) && cairo_version() < CAIRO_VERSION_ENCODE(1, 17, 0);
  cairo_surface_t* t_pGroup = nullptr;
  if (s_SvgKeepsGroups && m_pSurface != nullptr && cairo_surface_get_type(m_pSurface) == CAIRO_SURFACE_TYPE_SVG &&
      a_pGroup != nullptr && cairo_pattern_get_surface(a_pGroup, &t_pGroup) == CAIRO_STATUS_SUCCESS) {
    m_Kept.push_back(cairo_pattern_reference(a_pGroup));
  }
}

void SurfaceHolder::releaseKept() {
  for (cairo_pattern_t* t_pPattern : m_Kept) {
    // The group's surface is cairo's own, made for the group and held by
    // this pattern alone: any other reference is one the SVG surface took
    // while it wrote the page and kept.
    cairo_surface_t* t_pGroup = nullptr;
    cairo_pattern_get_surface(t_pPattern, &t_pGroup);
    // With a count of 3, two destroys take away the SVG surface's references, and destroying the
    // pattern drops the last one. This has to wait until the page is written, which still needs
    // its groups.
    while (cairo_surface_get_reference_count(t_pGroup) > 1) {
      cairo_surface_destroy(t_pGroup);
    }
    cairo_pattern_destroy(t_pPattern);
  }
  m_Kept.clear();
}

// Takes a reference of its own, so a creator still destroys the one it got. Setting the same
// surface again changes nothing, page counts and sub-surface included. The size is read from an
// image alone; with another surface or null the old size stands until the caller sets it.
void SurfaceHolder::setSurface(cairo_surface_t* a_pSurface) {
  if (a_pSurface == m_pSurface) {
    return;
  }
  releaseSubSurface();
  releaseSurface();
  m_pSurface = a_pSurface;
  if (a_pSurface != nullptr && cairo_surface_get_reference_count(a_pSurface) != 0) {
    cairo_surface_reference(a_pSurface);
  }
  m_OpenPages = 0;
  m_PendingCopies = 0;
  if (IsImage(a_pSurface)) {
    m_Width = cairo_image_surface_get_width(a_pSurface);
    m_Height = cairo_image_surface_get_height(a_pSurface);
  }
}

void SurfaceHolder::assignFrom(const SurfaceHolder& a_Other) {
  // The counts are copied after setSurface, which may reset them. Both holders then share the
  // surface; sub-surface, file names and image writer are not taken over.
  setSurface(a_Other.m_pSurface);
  m_XDpi = a_Other.m_XDpi;
  m_YDpi = a_Other.m_YDpi;
  m_PendingCopies = a_Other.m_PendingCopies;
  m_OpenPages = a_Other.m_OpenPages;
  m_Width = a_Other.m_Width;
  m_Height = a_Other.m_Height;
}

// Height comes before width, the reverse of cairo's order. Without a name the first of the output
// names serves; while none is set that is null, with which cairo's file surfaces write no file.
SurfaceHolder& SurfaceHolder::createSurface(int32_t a_Type, double a_Height, double a_Width, const char* a_pFileName) {
  if (a_Type == kNone) {
    return *this;
  }
  const char* t_pName = (a_pFileName != nullptr && *a_pFileName != '\0') ? a_pFileName : m_FileNames.firstName();
  cairo_surface_t* t_pSurface = nullptr;
  switch (a_Type) {
    case kSvg:
    case kSvg11:
    case kSvg12:
      t_pSurface = cairo_svg_surface_create(t_pName, a_Width, a_Height);
      if (a_Type != kSvg) {
        cairo_svg_surface_restrict_to_version(t_pSurface,
                                              a_Type == kSvg11 ? CAIRO_SVG_VERSION_1_1 : CAIRO_SVG_VERSION_1_2);
      }
      break;
    case kPdf:
      t_pSurface = cairo_pdf_surface_create(t_pName, a_Width, a_Height);
      break;
    case kPostScript:
      t_pSurface = cairo_ps_surface_create(t_pName, a_Width, a_Height);
      break;
    case kImage:
      // An image always replaces the surface, also when it cannot be made.
      t_pSurface = CreateImage(a_Width, a_Height, CAIRO_FORMAT_ARGB32, "createSurface");
      setSurface(nullptr);
      break;
    default: {
      const cairo_rectangle_t t_Extents = {0, 0, a_Width, a_Height};
      t_pSurface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &t_Extents);
      break;
    }
  }
  if (t_pSurface != nullptr) {
    // The holder now has its own reference, so the one from creation goes. The size is stored
    // afterwards because setSurface puts in an image's whole pixels: a width of 100.5 would stay
    // 100.
    setSurface(t_pSurface);
    cairo_surface_destroy(t_pSurface);
    m_Width = a_Width;
    m_Height = a_Height;
  }
  return *this;
}

SurfaceHolder& SurfaceHolder::createImageSurface(double a_Height, double a_Width, cairo_format_t a_Format) {
  cairo_surface_t* t_pSurface = CreateImage(a_Width, a_Height, a_Format, "createImageSurface");
  setSurface(t_pSurface);
  if (t_pSurface != nullptr) {
    cairo_surface_destroy(t_pSurface);
    m_Width = a_Width;
    m_Height = a_Height;
  }
  return *this;
}

bool SurfaceHolder::createSubSurface(const Rectangle& a_Rectangle) {
  if (m_pSurface == nullptr) {
    return false;
  }
  releaseSubSurface();
  if (a_Rectangle.area() >= 9.0) {
    cairo_surface_t* t_pSub = cairo_surface_create_for_rectangle(m_pSurface, a_Rectangle.x, a_Rectangle.y,
                                                                 a_Rectangle.width, a_Rectangle.height);
    if (cairo_surface_status(t_pSub) == CAIRO_STATUS_SUCCESS) {
      m_pSubSurface = t_pSub;
      m_SubRectangle = a_Rectangle;
    } else {
      CError::Error("SurfaceHolder::createSubSurface: no sub-surface (%f, %f, %f, %f): %s", a_Rectangle.x,
                    a_Rectangle.y, a_Rectangle.width, a_Rectangle.height,
                    cairo_status_to_string(cairo_surface_status(t_pSub)));
      cairo_surface_destroy(t_pSub);
    }
  }
  return m_pSubSurface != nullptr;
}

bool SurfaceHolder::isRasterSurface() const {
  if (m_pSurface == nullptr) {
    return false;
  }
  const cairo_surface_type_t t_Type = cairo_surface_get_type(m_pSurface);
  return cairo_image_surface_get_stride(m_pSurface) != 0 || t_Type == CAIRO_SURFACE_TYPE_IMAGE ||
         t_Type == CAIRO_SURFACE_TYPE_WIN32;
}

void SurfaceHolder::beginPage(int32_t, const Rectangle& a_Rectangle) {
  if (m_OpenPages > 0) {
    endPage();
  }
  // A resize may bring in a new image through setSurface, which writes the size, drops the
  // sub-surface and sets the page count to 0. Size, sub-surface and count therefore follow it. A
  // rectangle of area 16 or less leaves the surface and its size alone.
  if (a_Rectangle.area() > 16.0 && m_pSurface != nullptr) {
    if (!m_KeepSurfaceSize) {
      resizeForPage(a_Rectangle);
    }
    m_Width = a_Rectangle.width;
    m_Height = a_Rectangle.height;
  }
  createSubSurface(a_Rectangle);
  ++m_OpenPages;
}

void SurfaceHolder::resizeForPage(const Rectangle& a_Rectangle) {
  // cairo's error objects report the image type; an image in their place
  // would turn a file that failed into drawing that succeeds.
  if (cairo_surface_status(m_pSurface) != CAIRO_STATUS_SUCCESS) {
    return;
  }
  switch (cairo_surface_get_type(m_pSurface)) {
    case CAIRO_SURFACE_TYPE_IMAGE:
      // A smaller page keeps the larger image.
      if (a_Rectangle.height > cairo_image_surface_get_height(m_pSurface) ||
          a_Rectangle.width > cairo_image_surface_get_width(m_pSurface)) {
        // The new image takes the page's size on both sides: a page of 500 x 900 on an image of
        // 600 x 800 gives 500 x 900. If it cannot be made, the old image stays.
        if (cairo_surface_t* t_pImage =
                CreateImage(a_Rectangle.width, a_Rectangle.height, CAIRO_FORMAT_ARGB32, "beginPage")) {
          setSurface(t_pImage);
          cairo_surface_destroy(t_pImage);
        }
      }
      break;
    case CAIRO_SURFACE_TYPE_PDF:
      // cairo applies a new page size only before anything is drawn on the page, so it is set at
      // the page's beginning.
      cairo_pdf_surface_set_size(m_pSurface, a_Rectangle.width, a_Rectangle.height);
      break;
    case CAIRO_SURFACE_TYPE_PS:
      cairo_ps_surface_set_size(m_pSurface, a_Rectangle.width, a_Rectangle.height);
      break;
    default:
      break;
  }
}

// Without an open page this does nothing, so a repeated call writes no second file. The file is
// written before showPage, because showing a vector page clears its content.
void SurfaceHolder::endPage() {
  if (m_OpenPages <= 0) {
    return;
  }
  if (m_PendingCopies > 0) {
    emitCopy();
  }
  if (m_OutputEnabled) {
    writePage(m_FileNames.nextPageName());
  }
  showPage();
  m_OpenPages = 0;
  m_PendingCopies = 0;
}

void SurfaceHolder::addCopy(int32_t a_Page) {
  if (m_OpenPages <= 0) {
    beginPage(a_Page, Rectangle{});
  }
  ++m_PendingCopies;
}

void SurfaceHolder::emitCopy() {
  if (m_PendingCopies <= 0) {
    return;
  }
  if (m_OutputEnabled) {
    writePage(m_FileNames.nextLayerName());
  }
  // Copying gives the page out but keeps its content, so endPage can still write and show it.
  copyPage();
  --m_PendingCopies;
}

void SurfaceHolder::showPage() {
  if (m_pSurface != nullptr) {
    cairo_surface_show_page(m_pSurface);
  }
  // The page is written by now, so its groups can go. copyPage leaves them, as its page is still
  // to be shown.
  releaseKept();
}

void SurfaceHolder::copyPage() {
  if (m_pSurface != nullptr) {
    cairo_surface_copy_page(m_pSurface);
  }
}

void SurfaceHolder::flush() {
  if (cairo_surface_t* t_pSurface = effectiveSurface()) {
    cairo_surface_flush(t_pSurface);
  }
}

bool SurfaceHolder::setOutputFile(const char* a_pFileName, bool a_Dashed, int32_t a_FirstPage) {
  m_FileNames.setFileName(a_pFileName, a_FirstPage);
  m_OutputEnabled = m_FileNames.isEnabled();
  m_FileNames.setDashed(a_Dashed);
  return m_OutputEnabled;
}

bool SurfaceHolder::setResolution(double a_XDpi, double a_YDpi) {
  // A y resolution of 1 or less is replaced by x: (150, 0) gives 150 x 150. The result tells
  // whether anything changed.
  const double t_YDpi = a_YDpi > 1.0 ? a_YDpi : a_XDpi;
  if (a_XDpi == m_XDpi && t_YDpi == m_YDpi) {
    return false;
  }
  m_XDpi = a_XDpi;
  m_YDpi = t_YDpi;
  return true;
}

void SurfaceHolder::createSimilar(SurfaceHolder& a_Result, double a_Height, double a_Width) const {
  const cairo_content_t t_Content =
      m_pSurface != nullptr ? cairo_surface_get_content(m_pSurface) : CAIRO_CONTENT_COLOR_ALPHA;
  const int32_t t_Width = PixelSide(a_Width);
  const int32_t t_Height = PixelSide(a_Height);
  cairo_surface_t* t_pSimilar = nullptr;
  // Without a surface, or with a side of 0, t_pSimilar stays null and fails below together with
  // cairo's own errors. a_Result then has no surface instead of keeping its old one.
  if (m_pSurface != nullptr && t_Width != 0 && t_Height != 0) {
    t_pSimilar = cairo_surface_create_similar(m_pSurface, t_Content, t_Width, t_Height);
  }
  if (t_pSimilar == nullptr || cairo_surface_status(t_pSimilar) != CAIRO_STATUS_SUCCESS) {
    std::fputs("createSimilar Failed!!!!!\n", stderr);
    CError::Error("SurfaceHolder::createSimilar: no surface of %f x %f", a_Width, a_Height);
    if (t_pSimilar != nullptr) {
      cairo_surface_destroy(t_pSimilar);
    }
    a_Result.setSurface(nullptr);
    return;
  }
  a_Result.setSurface(t_pSimilar);
  cairo_surface_destroy(t_pSimilar);
  a_Result.m_Width = t_Width;
  a_Result.m_Height = t_Height;
  a_Result.setResolution(m_XDpi, m_YDpi);
}

bool SurfaceHolder::writePage(const char* a_pFileName) {
  if (a_pFileName == nullptr) {
    CError::Error("SurfaceHolder::writePage: the page has no file name");
    return false;
  }
  if (m_pSurface == nullptr) {
    CError::Error("SurfaceHolder::writePage: no surface for '%s'", a_pFileName);
    return false;
  }
  if (!isRasterSurface() && (m_XDpi != 72.0 || m_YDpi != 72.0)) {
    return writeRasterised(a_pFileName);
  }
  if (isRasterSurface() && m_pImageWriter != nullptr) {
    if (writeThroughImageWriter(a_pFileName)) {
      return true;
    }
    // Pixels the writer cannot take go to a PNG file, the writer stays.
    ZubRendererImageWriter* t_pWriter = m_pImageWriter;
    // With the writer set aside, the nested call goes on to writePng instead of coming back here.
    // The pointer is put back whatever the result.
    m_pImageWriter = nullptr;
    const bool t_Result = writePage(a_pFileName);
    m_pImageWriter = t_pWriter;
    return t_Result;
  }
  return writePng(a_pFileName);
}

// The image under the effective surface in ARGB32 or RGB24; a sub-surface
// hands on its rectangle of the image, cut to what the image holds.
bool SurfaceHolder::writeThroughImageWriter(const char* a_pFileName) {
  if (!IsImage(m_pSurface)) {
    return false;
  }
  const cairo_format_t t_Format = cairo_image_surface_get_format(m_pSurface);
  if (t_Format != CAIRO_FORMAT_ARGB32 && t_Format != CAIRO_FORMAT_RGB24) {
    return false;
  }
  cairo_surface_flush(effectiveSurface());
  unsigned char* t_pData = cairo_image_surface_get_data(m_pSurface);
  if (t_pData == nullptr) {
    return false;
  }
  const int32_t t_ImageWidth = cairo_image_surface_get_width(m_pSurface);
  const int32_t t_ImageHeight = cairo_image_surface_get_height(m_pSurface);
  const int32_t t_Stride = cairo_image_surface_get_stride(m_pSurface);
  int64_t t_Width = t_ImageWidth;
  int64_t t_Height = t_ImageHeight;
  if (m_pSubSurface != nullptr) {
    // For a page of 95 x 50 at (10.7, 20) on a 100 x 100 image, the start moves by 20 rows and 40
    // bytes, and the width is cut to 90. The stride stays that of the whole image, so that each
    // row is found.
    const int64_t t_X = PixelOffset(m_SubRectangle.x, t_ImageWidth);
    const int64_t t_Y = PixelOffset(m_SubRectangle.y, t_ImageHeight);
    t_pData += t_Y * t_Stride + t_X * 4;
    t_Width = std::min<int64_t>(PixelSide(m_Width), t_ImageWidth - t_X);
    t_Height = std::min<int64_t>(PixelSide(m_Height), t_ImageHeight - t_Y);
    if (t_Width <= 0 || t_Height <= 0) {
      CError::Error("SurfaceHolder::writePage: the page (%f x %f) lies outside the image", m_Width, m_Height);
      return false;
    }
  }
  m_pImageWriter->setImage(t_pData, static_cast<int32_t>(t_Width), static_cast<int32_t>(t_Height), t_Stride);
  // The page counts as written whatever the writer answers; a failure is
  // only traced.
  if (const int32_t t_Result = m_pImageWriter->write(a_pFileName); t_Result == 0) {
    CError::Error("SurfaceHolder::writePage: the image writer failed to write '%s'", a_pFileName);
  }
  return true;
}

// A vector page at a resolution other than 72 dpi becomes an image of its
// size at that resolution first.
bool SurfaceHolder::writeRasterised(const char* a_pFileName) {
  const double t_ScaleX = m_XDpi / 72.0;
  const double t_ScaleY = m_YDpi / 72.0;
  SurfaceHolder t_Image;
  // A page of 612 x 792 points at 144 dpi makes 1224 x 1584 pixels. As t_Image holds an image, its
  // own writePage does not come back here, whatever its resolution.
  t_Image.createImageSurface(m_Height * t_ScaleY, m_Width * t_ScaleX, CAIRO_FORMAT_ARGB32);
  if (t_Image.m_pSurface == nullptr) {
    return false;
  }
  cairo_t* t_pCairo = cairo_create(t_Image.m_pSurface);
  cairo_scale(t_pCairo, t_ScaleX, t_ScaleY);
  cairo_set_antialias(t_pCairo, CAIRO_ANTIALIAS_NONE);
  // Set after the scale, so that the source is laid out in points and enlarged with it.
  cairo_set_source_surface(t_pCairo, effectiveSurface(), 0, 0);
  // cairo scales the page's own image; the border pixels must not be
  // blended with the transparent outside of it.
  cairo_pattern_set_extend(cairo_get_source(t_pCairo), CAIRO_EXTEND_PAD);
  cairo_paint(t_pCairo);
  // A cairo context keeps its first error, so one look covers the calls above. It has to come
  // before the context is destroyed.
  const cairo_status_t t_Status = cairo_status(t_pCairo);
  cairo_destroy(t_pCairo);
  if (t_Status != CAIRO_STATUS_SUCCESS) {
    CError::Error("SurfaceHolder::writePage: the page could not be rasterised for '%s': %s", a_pFileName,
                  cairo_status_to_string(t_Status));
    return false;
  }
  return t_Image.writePage(a_pFileName);
}

bool SurfaceHolder::writePng(const char* a_pFileName) {
  const cairo_status_t t_Status = cairo_surface_write_to_png(effectiveSurface(), a_pFileName);
  if (t_Status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "PNG WRITE FAILED: %s\n", cairo_status_to_string(t_Status));
    CError::Error("PNG WRITE FAILED: %s (%s)", cairo_status_to_string(t_Status), a_pFileName);
    return false;
  }
  return true;
}
