// A small document drawn through the public renderer interface alone: a page
// of filled, stroked and clipped paths, a page of a transparency group with a
// blend mode, a page with an image the resource callback supplies, and a page
// that mixes them. Shared by the renderer example and the library's
// end-to-end test, so that the gallery shows what the test checks.
#pragma once

#include <cstdint>

#include "renderer/include/ZubRenderer.h"
#include "renderer/include/ZubRendererResource.h"
#include "renderer/include/ZubRendererResourceCallback.h"
#include "renderer/object/testing/QuietCallback.h"

namespace renderer_pages {

// The pages' size in points; at 72 dpi one point is one pixel.
constexpr double kWidth = 240.0;
constexpr double kHeight = 160.0;
constexpr int32_t kPageCount = 4;

// The image handle the pages draw.
constexpr uintptr_t kImage = 1;

// Answers the pages' one image: 48 x 48 pixels of colour ramps (bytes blue,
// green, red; rows of whole words), a pixel to a point, so that no route
// has to scale it.
class ImageCallback : public testing_graphics::QuietCallback {
 public:
  static constexpr int kSide = 48;
  void loadImage(uintptr_t a_Image, ZubRendererImageResource* a_pImage) override {
    if (a_Image != kImage) return;
    uint8_t t_Rows[kSide][kSide * 3];
    for (int t_Y = 0; t_Y < kSide; ++t_Y) {
      for (int t_X = 0; t_X < kSide; ++t_X) {
        uint8_t* t_pPixel = &t_Rows[t_Y][t_X * 3];
        t_pPixel[0] = static_cast<uint8_t>(5 * t_Y);
        t_pPixel[1] = static_cast<uint8_t>(5 * t_X);
        t_pPixel[2] = static_cast<uint8_t>(255 - 5 * t_X);
      }
    }
    a_pImage->createImage(6, t_Rows, kSide, kSide, true, nullptr, 0);
    a_pImage->setMatrix(1, 0, 0, 1, 0, 0);
  }
};

// Fills and strokes: a star filled even-odd, a dashed ellipse, a closed
// curve with round joins, all inside a clip rectangle on whole points.
inline void DrawPaths(ZubRenderer& a_Renderer, double a_X, double a_Y) {
  a_Renderer.doSaveGraphicsState();
  a_Renderer.doConcatenateMatrix(1, 0, 0, 1, a_X, a_Y);
  a_Renderer.doRectangle(4, 4, 112, 72);
  a_Renderer.doClipPath(0);
  a_Renderer.doDrawPath(0, 0, 0, 0);
  a_Renderer.setColorNonstroking(0.95, 0.85, 0.2);
  a_Renderer.setColorStroking(0.1, 0.1, 0.4);
  a_Renderer.doLineWidth(2.0);
  a_Renderer.doMoveTo(40, 70);
  a_Renderer.doLineTo(56, 10);
  a_Renderer.doLineTo(8, 48);
  a_Renderer.doLineTo(72, 48);
  a_Renderer.doLineTo(24, 10);
  a_Renderer.doDrawPath(1, 1, 1, 1);
  const double t_Dashes[] = {6.0, 3.0};
  a_Renderer.doDashPattern(t_Dashes, 2, 0.0);
  a_Renderer.setColorStroking(0.8, 0.1, 0.1);
  a_Renderer.doLineWidth(3.0);
  a_Renderer.doEllipse(90, 40, 30, 20);
  a_Renderer.doDrawPath(0, 0, 1, 0);
  a_Renderer.doDashPattern(nullptr, 0, 0.0);
  // Reaches past the clip on the right and at the bottom.
  a_Renderer.doLineJoin(1);
  a_Renderer.doLineWidth(4.0);
  a_Renderer.setColorNonstroking(0.2, 0.6, 0.3);
  a_Renderer.setColorStroking(0.0);
  a_Renderer.doMoveTo(70, 0);
  a_Renderer.doBezier(90, 30, 130, -10, 130, 30);
  a_Renderer.doLineTo(100, 30);
  a_Renderer.doDrawPath(1, 1, 1, 0);
  a_Renderer.doRestoreGraphicsState();
}

// An isolated group over a striped ground, its translucent circles blended
// by multiplication.
inline void DrawGroup(ZubRenderer& a_Renderer, double a_X, double a_Y) {
  a_Renderer.doSaveGraphicsState();
  a_Renderer.doConcatenateMatrix(1, 0, 0, 1, a_X, a_Y);
  for (int t_Stripe = 0; t_Stripe < 6; ++t_Stripe) {
    a_Renderer.setColorNonstroking(t_Stripe % 2 == 0 ? 0.2 : 0.7, 0.7, 0.9);
    a_Renderer.doRectangle(4 + 18 * t_Stripe, 4, 18, 72);
    a_Renderer.doDrawPath(0, 1, 0, 0);
  }
  a_Renderer.doSaveGraphicsState();
  a_Renderer.beginTransparencyGroup(1, 0);
  const char* const t_Multiply[] = {"Multiply"};
  a_Renderer.setBlendModes(t_Multiply, 1);
  a_Renderer.setAlphaNonstroking(0.7);
  const double t_Colours[3][3] = {{1, 0.2, 0.2}, {0.2, 1, 0.2}, {0.2, 0.2, 1}};
  const double t_Centres[3][2] = {{45, 48}, {75, 48}, {60, 26}};
  for (int t_Circle = 0; t_Circle < 3; ++t_Circle) {
    a_Renderer.setColorNonstroking(t_Colours[t_Circle][0], t_Colours[t_Circle][1], t_Colours[t_Circle][2]);
    a_Renderer.doEllipse(t_Centres[t_Circle][0], t_Centres[t_Circle][1], 24, 24);
    a_Renderer.doDrawPath(0, 1, 0, 0);
  }
  a_Renderer.endTransparencyGroup(1, 0);
  a_Renderer.doRestoreGraphicsState();
  a_Renderer.doRestoreGraphicsState();
}

// The callback's image on a framed square.
inline void DrawImage(ZubRenderer& a_Renderer, double a_X, double a_Y) {
  a_Renderer.doSaveGraphicsState();
  a_Renderer.doConcatenateMatrix(1, 0, 0, 1, a_X, a_Y);
  a_Renderer.setColorStroking(0.3);
  a_Renderer.doLineWidth(2.0);
  a_Renderer.doRectangle(35, 15, 50, 50);
  a_Renderer.doDrawPath(0, 0, 1, 0);
  a_Renderer.doConcatenateMatrix(1, 0, 0, 1, 36, 16);
  a_Renderer.drawImage(kImage);
  a_Renderer.doRestoreGraphicsState();
}

// One page of the document; a_Page from 1 to kPageCount, the last the
// mixed one.
inline void DrawPage(ZubRenderer& a_Renderer, int32_t a_Page) {
  a_Renderer.startPage(a_Page, 0.0, kHeight, kWidth, 0.0, 0, 0);
  switch (a_Page) {
    case 1:
      DrawPaths(a_Renderer, 60, 40);
      break;
    case 2:
      DrawGroup(a_Renderer, 60, 40);
      break;
    case 3:
      DrawImage(a_Renderer, 60, 40);
      break;
    default:
      DrawPaths(a_Renderer, 0, 80);
      DrawGroup(a_Renderer, 120, 80);
      DrawImage(a_Renderer, 0, 0);
      DrawPaths(a_Renderer, 120, 0);
      break;
  }
  a_Renderer.endPage();
}

// The pages a_First to a_Last into one document of the format, raster pages
// at the resolution in dots per inch.
inline void DrawDocument(ZubRenderer& a_Renderer, const char* a_pFormat, const char* a_pFile, int32_t a_First,
                         int32_t a_Last, const char* a_pResolution = "72") {
  ImageCallback t_Callback;
  a_Renderer.setProperty("OutputFormat", a_pFormat);
  a_Renderer.setProperty("OutputFilename", a_pFile);
  a_Renderer.setProperty("TiffResolution", a_pResolution);
  a_Renderer.setResourceCallback(&t_Callback);
  a_Renderer.startDoc(kWidth, kHeight);
  for (int32_t t_Page = a_First; t_Page <= a_Last; ++t_Page) DrawPage(a_Renderer, t_Page);
  a_Renderer.endDoc();
  a_Renderer.setResourceCallback(nullptr);
}

}  // namespace renderer_pages
