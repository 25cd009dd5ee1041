// The pixels of an image resource on the renderer's drawing context: a
// colour image, a stencil mask painted in the non-stroking colour, or an
// image through its mask, one user unit per pixel in the space the image
// matrix defines, aligned to device pixels on raster pages with
// "ImageAlign".
#pragma once

#include "renderer/values/Geometry.h"

class ImageBuffer;
class ZubRendererImpl;

// Nothing without a drawing context, without a buffer that has a surface,
// or with an image matrix cairo cannot invert. The graphics state and the
// antialias mode are as before afterwards.
void drawImageBuffers(ZubRendererImpl& a_Renderer, const ImageBuffer* a_pImage, const ImageBuffer* a_pMask,
                      const Matrix& a_ImageMatrix);
