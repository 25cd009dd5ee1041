#include "renderer/object/ImageDrawing.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "base/CError.h"
#include "renderer/context/DrawingContext.h"
#include "renderer/context/PatternHolder.h"
#include "renderer/object/ZubRendererImpl.h"
#include "renderer/resources/ImageBuffer.h"

namespace {

// Device edges within a quarter pixel of the inner pixel edge move in.
constexpr double kImageSnapTolerance = 0.25;

bool HasPixels(const ImageBuffer* a_pBuffer) {
  return a_pBuffer != nullptr && a_pBuffer->effectiveSurface() != nullptr && a_pBuffer->pixelWidth() > 0 &&
         a_pBuffer->pixelHeight() > 0;
}

// Shrunk images are sampled with cairo's best filter, the others pixel by
// pixel, so that enlarged pixels keep their edges.
cairo_filter_t FilterFor(const Matrix& a_Matrix) {
  const double t_Determinant = a_Matrix.xx * a_Matrix.yy - a_Matrix.xy * a_Matrix.yx;
  return std::fabs(t_Determinant) < 1.0 ? CAIRO_FILTER_BEST : CAIRO_FILTER_NEAREST;
}

// cairo hands pixman the step from one device pixel to the next in image
// pixels as 16.16 fixed-point numbers; an image squeezed so far that a step
// passes 32767 pixels fails the page's cairo context as out of memory.
constexpr double kMaxPixelStep = 32767.0;

bool PixelStepsFit(cairo_t* a_pCairo, const Matrix& a_Ctm, double a_Stretch) {
  double t_ScaleX = 1.0;
  double t_ScaleY = 1.0;
  cairo_surface_get_device_scale(cairo_get_target(a_pCairo), &t_ScaleX, &t_ScaleY);
  const Matrix t_Device = multiplyMatrix(a_Ctm, Matrix(t_ScaleX, 0, 0, t_ScaleY, 0, 0));
  const double t_Determinant = t_Device.xx * t_Device.yy - t_Device.yx * t_Device.xy;
  for (const double t_Entry : {t_Device.xx, t_Device.yx, t_Device.xy, t_Device.yy}) {
    if (!(std::fabs(t_Entry * a_Stretch / t_Determinant) <= kMaxPixelStep)) return false;
  }
  return true;
}

void SnapToPixels(ZubRendererImpl& a_Renderer, DrawingContext& a_Context, const ImageBuffer& a_Buffer) {
  a_Context.setCtm(a_Renderer.snapToDevicePixels(0, 0, a_Buffer.pixelWidth(), a_Buffer.pixelHeight(),
                                                 kImageSnapTolerance));
}

void PaintStencil(DrawingContext& a_Context, const ImageBuffer& a_Mask) {
  PatternHolder t_Pattern(a_Mask);
  cairo_pattern_set_filter(t_Pattern.pattern(), FilterFor(a_Context.getCtm()));
  const ColorRgba& t_Color = a_Context.getColorNonstroking();
  a_Context.setSourceRgba(t_Color.red, t_Color.green, t_Color.blue, t_Color.alpha);
  a_Context.mask(t_Pattern);
}

// The mask is stretched over the image's pixel box, whatever its own size.
void PaintMasked(DrawingContext& a_Context, const ImageBuffer& a_Image, const ImageBuffer& a_Mask) {
  const Matrix t_Ctm = a_Context.getCtm();
  const Matrix t_Stretch(static_cast<double>(a_Mask.pixelWidth()) / a_Image.pixelWidth(), 0, 0,
                         static_cast<double>(a_Mask.pixelHeight()) / a_Image.pixelHeight(), 0, 0);
  PatternHolder t_Pattern(a_Mask);
  cairo_pattern_set_filter(t_Pattern.pattern(), FilterFor(multiplyMatrix(t_Stretch, t_Ctm)));
  if (isMatrixInvertible(t_Stretch)) {
    const cairo_matrix_t t_PatternMatrix = t_Stretch.toCairo();
    cairo_pattern_set_matrix(t_Pattern.pattern(), &t_PatternMatrix);
  }
  a_Context.setSourceFiltered(FilterFor(t_Ctm), a_Image);
  a_Context.mask(t_Pattern);
}

}  // namespace

void drawImageBuffers(ZubRendererImpl& a_Renderer, const ImageBuffer* a_pImage, const ImageBuffer* a_pMask,
                      const Matrix& a_ImageMatrix) {
  DrawingContext* t_pContext = a_Renderer.drawingContext();
  const ImageBuffer* t_pImage = HasPixels(a_pImage) ? a_pImage : nullptr;
  const ImageBuffer* t_pMask = HasPixels(a_pMask) ? a_pMask : nullptr;
  if (t_pContext == nullptr || (t_pImage == nullptr && t_pMask == nullptr)) return;
  // Before an SVG document's first page, and on a page that could not be
  // made, there is no cairo context to draw on.
  if (t_pContext->cairo() == nullptr) {
    CError::Info("RENDERER %p: no page to draw on, image not drawn", static_cast<const void*>(&a_Renderer));
    return;
  }
  // A matrix without area would put the page's cairo context into an error
  // state that no later operation leaves.
  if (!isMatrixInvertible(a_ImageMatrix)) {
    CError::Info("RENDERER %p: image matrix (%4.3f, %4.3f, %4.3f, %4.3f) has no area, image not drawn",
                 static_cast<const void*>(&a_Renderer), a_ImageMatrix.xx, a_ImageMatrix.yx, a_ImageMatrix.xy,
                 a_ImageMatrix.yy);
    return;
  }
  t_pContext->doSaveGraphicsState();
  t_pContext->concatCtm(a_ImageMatrix);
  const cairo_antialias_t t_Antialias = cairo_get_antialias(t_pContext->cairo());
  t_pContext->setAntialias(CAIRO_ANTIALIAS_NONE);

  const ImageBuffer& t_Sized = t_pImage != nullptr ? *t_pImage : *t_pMask;
  const bool t_Align = a_Renderer.buffersPaths() && t_pContext->holder().isRasterSurface();
  if (t_Align) {
    Matrix t_Ctm = t_pContext->getCtm();
    if (straightenImageMatrix(t_Ctm, t_Sized.pixelWidth(), t_Sized.pixelHeight()) && isMatrixInvertible(t_Ctm)) {
      t_pContext->setCtm(t_Ctm);
    }
    SnapToPixels(a_Renderer, *t_pContext, t_Sized);
  }
  // The mask is stretched over the image, so its steps grow by its ratio.
  double t_Stretch = 1.0;
  if (t_pImage != nullptr && t_pMask != nullptr) {
    t_Stretch = std::max({1.0, static_cast<double>(t_pMask->pixelWidth()) / t_pImage->pixelWidth(),
                          static_cast<double>(t_pMask->pixelHeight()) / t_pImage->pixelHeight()});
  }
  if (!PixelStepsFit(t_pContext->cairo(), t_pContext->getCtm(), t_Stretch)) {
    CError::Info("RENDERER %p: image squeezed below a %.0fth of a device pixel, image not drawn",
                 static_cast<const void*>(&a_Renderer), kMaxPixelStep);
  } else if (t_pImage == nullptr) {
    PaintStencil(*t_pContext, *t_pMask);
  } else if (t_pMask != nullptr) {
    PaintMasked(*t_pContext, *t_pImage, *t_pMask);
  } else {
    t_pContext->setSourceFiltered(FilterFor(t_pContext->getCtm()), *t_pImage);
    t_pContext->paint();
  }

  t_pContext->setAntialias(t_Antialias);
  t_pContext->doRestoreGraphicsState();
}
