// A small document drawn through the public renderer interface alone: a page
// of filled, stroked and clipped paths, a page of a transparency group with a
// blend mode, a page with an image the resource callback supplies, a page of
// text (fonts by file and by logical font, a glyph run, a run of kernings,
// a text object that clips), a page of panels inside panels and named
// objects, and a page that mixes them. Shared by the renderer example and
// the library's end-to-end test, so that the gallery shows what the test
// checks. Each kind draws into a cell of 120 x 80 points.
#pragma once

#include <cstdint>
#include <string>

#include "renderer/include/ZubRenderer.h"
#include "renderer/include/ZubRendererGlyphVector.h"
#include "renderer/include/ZubRendererLogFont.h"
#include "renderer/include/ZubRendererResource.h"
#include "renderer/include/ZubRendererResourceCallback.h"
#include "renderer/object/testing/QuietCallback.h"

namespace renderer_pages {

// The pages' size in points; at 72 dpi one point is one pixel.
constexpr double kWidth = 240.0;
constexpr double kHeight = 160.0;
constexpr int32_t kPageCount = 6;

// The handles the pages' resource callback answers: resources of the
// pages, the image, the fonts by name ("F1" to "F3") and the panels, one of
// them by name ("Tile"); the image by name ("Photo").
constexpr uintptr_t kResources = 1;
constexpr uintptr_t kImage = 1;
constexpr uintptr_t kMonoFont = 1;
constexpr uintptr_t kSerifFont = 2;
constexpr uintptr_t kMonoBoldFont = 3;
constexpr uintptr_t kTile = 1;
constexpr uintptr_t kRow = 2;

// Every advance of DejaVu Sans Mono, in em: 1233 of its 2048 units.
constexpr double kMonoAdvance = 1233.0 / 2048.0;

// Answers what the pages use: the image, 48 x 48 pixels of colour ramps
// (bytes blue, green, red; rows of whole words), a pixel to a point, so
// that no route has to scale it; DejaVu Sans Mono and its bold face by
// file, DejaVu Serif bold by a logical font; a tile panel and a panel that
// draws a row of three tiles.
class PagesCallback : public testing_graphics::QuietCallback {
 public:
  static constexpr int kSide = 48;
  explicit PagesCallback(ZubRenderer& a_Renderer) : m_Renderer(a_Renderer) {}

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
  void loadFont(uintptr_t a_Font, ZubRendererFontResource* a_pFont) override {
    if (a_Font == kMonoFont) {
      a_pFont->createNonEmbeddedFont("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", false);
    } else if (a_Font == kMonoBoldFont) {
      a_pFont->createNonEmbeddedFont("/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf", false);
    } else if (a_Font == kSerifFont) {
      LOGFONTW t_Font{};
      t_Font.lfWeight = 700;
      std::char_traits<char16_t>::copy(t_Font.lfFaceName, u"DejaVu Serif", 12);
      a_pFont->createGdiFont(&t_Font, nullptr, 0, false);
    }
  }
  uintptr_t findFont(uintptr_t, const char* a_pName) override {
    const std::string t_Name = a_pName;
    return t_Name == "F1" ? kMonoFont : t_Name == "F2" ? kSerifFont : t_Name == "F3" ? kMonoBoldFont : 0;
  }
  uintptr_t findObject(uintptr_t, const char* a_pName, int32_t* a_pKind) override {
    const std::string t_Name = a_pName;
    *a_pKind = t_Name == "Tile" ? 1 : t_Name == "Photo" ? 2 : -1;
    return *a_pKind == 1 ? kTile : *a_pKind == 2 ? kImage : 0;
  }
  // The panels are recorded through the renderer, as a caller records them.
  void loadPanel(uintptr_t a_Panel, ZubRendererPanelResource* a_pPanel) override {
    a_pPanel->createPanel(0, 0, a_Panel == kTile ? 16 : 56, 16);
    m_Renderer.startResource(a_pPanel);
    if (a_Panel == kTile) {
      m_Renderer.setColorNonstroking(0.1, 0.55, 0.6);
      m_Renderer.doRectangle(0, 0, 16, 16);
      m_Renderer.doDrawPath(0, 1, 0, 0);
      m_Renderer.setColorNonstroking(1.0, 0.6, 0.1);
      m_Renderer.doEllipse(8, 8, 5, 5);
      m_Renderer.doDrawPath(0, 1, 0, 0);
    } else if (a_Panel == kRow) {
      // Panels inside a panel: the tile three times.
      for (int t_Tile = 0; t_Tile < 3; ++t_Tile) {
        m_Renderer.drawContainer(kTile);
        m_Renderer.doConcatenateMatrix(1, 0, 0, 1, 20, 0);
      }
    }
    m_Renderer.endResource(a_pPanel);
  }

 private:
  ZubRenderer& m_Renderer;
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

// The glyphs of the text in the current font, through the renderer's
// character mapping; each displaced by a_Advance (glyph space), or, with
// a_Kernings, placed a_Advance apart (text space).
inline ZubRendererGlyphVector* GlyphRun(ZubRenderer& a_Renderer, const char* a_pText, double a_Advance,
                                      bool a_Kernings) {
  const int32_t t_Count = static_cast<int32_t>(std::char_traits<char>::length(a_pText));
  ZubRendererGlyphVector* t_pGlyphs = a_Renderer.createGlyphVector(t_Count);
  for (int32_t t_Glyph = 0; t_Glyph < t_Count; ++t_Glyph) {
    uint16_t t_Unicode = 0;
    uint16_t t_Index = 0;
    const uint8_t t_Code = static_cast<uint8_t>(a_pText[t_Glyph]);
    a_Renderer.mapCharacter(nullptr, t_Code, &t_Unicode, &t_Index);
    t_pGlyphs->setGlyph(t_Glyph, t_Code, t_Index, a_Kernings ? a_Advance * t_Glyph : a_Advance, 0, t_Code == ' ');
  }
  return t_pGlyphs;
}

// Text: a glyph run in DejaVu Sans Mono, outlined letters of DejaVu Serif
// bold placed by kernings, and big bold letters that clip stripes.
inline void DrawText(ZubRenderer& a_Renderer, double a_X, double a_Y) {
  a_Renderer.doSaveGraphicsState();
  a_Renderer.doConcatenateMatrix(1, 0, 0, 1, a_X, a_Y);
  // Text space shares the page's downward y axis: glyphs stand upright on
  // their baseline without a flip.
  a_Renderer.doBeginText();
  a_Renderer.setFont("F1", 16);
  a_Renderer.setColorNonstroking(0.1, 0.15, 0.5);
  a_Renderer.doTextMatrix(1, 0, 0, 1, 4, 22);
  a_Renderer.doDrawGlyphs(GlyphRun(a_Renderer, "Kelvu", kMonoAdvance, false), 5);
  a_Renderer.setFont("F2", 18);
  a_Renderer.doTextRenderingMode(2);
  a_Renderer.doLineWidth(0.6);
  a_Renderer.setColorNonstroking(0.95, 0.75, 0.2);
  a_Renderer.setColorStroking(0.5, 0.05, 0.05);
  a_Renderer.doTextMatrix(1, 0, 0, 1, 58, 22);
  a_Renderer.doDrawGlyphsWithKernings(GlyphRun(a_Renderer, "Text", 14, true), 4);
  a_Renderer.doEndText();
  // The letters' outlines become the clip at the end of the text object.
  a_Renderer.doSaveGraphicsState();
  a_Renderer.doBeginText();
  a_Renderer.setFont("F3", 44);
  a_Renderer.doTextRenderingMode(7);
  a_Renderer.doTextMatrix(1, 0, 0, 1, 6, 74);
  a_Renderer.doDrawGlyphs(GlyphRun(a_Renderer, "CLIP", kMonoAdvance, false), 4);
  a_Renderer.doEndText();
  for (int t_Stripe = 0; t_Stripe < 14; ++t_Stripe) {
    a_Renderer.setColorNonstroking(t_Stripe % 2 == 0 ? 0.85 : 0.1, 0.3, t_Stripe % 2 == 0 ? 0.2 : 0.8);
    a_Renderer.doRectangle(6 + 8 * t_Stripe, 36, 8, 40);
    a_Renderer.doDrawPath(0, 1, 0, 0);
  }
  a_Renderer.doRestoreGraphicsState();
  a_Renderer.doRestoreGraphicsState();
}

// Panels and named objects: two rows of the panel that draws three tile
// panels, the tile by its name, and the image by its name.
inline void DrawPanels(ZubRenderer& a_Renderer, double a_X, double a_Y) {
  a_Renderer.doSaveGraphicsState();
  a_Renderer.doConcatenateMatrix(1, 0, 0, 1, a_X, a_Y);
  for (const double t_Row : {6.0, 30.0}) {
    a_Renderer.doSaveGraphicsState();
    a_Renderer.doConcatenateMatrix(1, 0, 0, 1, 6, t_Row);
    a_Renderer.drawContainer(kRow);
    a_Renderer.doRestoreGraphicsState();
  }
  a_Renderer.doSaveGraphicsState();
  a_Renderer.doConcatenateMatrix(1, 0, 0, 1, 26, 54);
  a_Renderer.drawObject("Tile");
  a_Renderer.doRestoreGraphicsState();
  a_Renderer.doSaveGraphicsState();
  a_Renderer.doConcatenateMatrix(1, 0, 0, 1, 66, 16);
  a_Renderer.drawObject("Photo");
  a_Renderer.doRestoreGraphicsState();
  a_Renderer.doRestoreGraphicsState();
}

// Whether the page draws text: the text page and the mixed one.
constexpr bool HasText(int32_t a_Page) { return a_Page == 4 || a_Page == kPageCount; }

// One page of the document; a_Page from 1 to kPageCount, the last the
// mixed one.
inline void DrawPage(ZubRenderer& a_Renderer, int32_t a_Page) {
  a_Renderer.startPage(a_Page, 0.0, kHeight, kWidth, 0.0, 0, 0);
  a_Renderer.setResources(kResources);
  using Cell = void (*)(ZubRenderer&, double, double);
  static constexpr Cell kCells[] = {DrawPaths, DrawGroup, DrawImage, DrawText, DrawPanels};
  if (a_Page >= 1 && a_Page < kPageCount) {
    kCells[a_Page - 1](a_Renderer, 60, 40);
  } else {
    DrawPaths(a_Renderer, 0, 80);
    DrawGroup(a_Renderer, 120, 80);
    DrawImage(a_Renderer, 0, 0);
    DrawText(a_Renderer, 120, 0);
  }
  a_Renderer.endPage();
}

// The pages a_First to a_Last into one document of the format, raster pages
// at the resolution in dots per inch.
inline void DrawDocument(ZubRenderer& a_Renderer, const char* a_pFormat, const char* a_pFile, int32_t a_First,
                         int32_t a_Last, const char* a_pResolution = "72") {
  PagesCallback t_Callback(a_Renderer);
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
