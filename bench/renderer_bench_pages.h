// The fixed pages of renderer_bench, written once over a drawer: the same
// page goes through the renderer's interface (RendererDrawer) and through
// raw cairo calls (CairoDrawer), so that both draw the same geometry.
//
// A drawer offers the operations the pages use: save, restore, transform,
// path segments, colours, line styles, drawPath (close, fill, stroke,
// even-odd), clip, isolated transparency groups and the multiply blend,
// images, glyph runs and panels by handle.
//
// Page geometry lies on whole device pixels at 300 dpi where the renderer
// aligns to pixels (clip rectangles and image boxes on raster pages), so
// that its alignment changes nothing and both routes draw the same pixels.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace bench_pages {

// A4 in points, drawn at 300 dpi on raster pages.
constexpr double kPageWidth = 595.0;
constexpr double kPageHeight = 842.0;
constexpr double kDpi = 300.0;

// The caller's handles.
constexpr uintptr_t kFont = 1;
constexpr uintptr_t kPanel = 2;
constexpr uintptr_t kSmallImage = 3;
constexpr uintptr_t kLargeImage = 4;

// The images the resource callback gives: BGR rows, top-down, no padding
// (the widths times 3 are multiples of 4).
constexpr int32_t kSmallWidth = 48;
constexpr int32_t kSmallHeight = 32;
constexpr int32_t kLargeWidth = 1200;
constexpr int32_t kLargeHeight = 900;

// The text page: glyphs of this size, lines of kLineGlyphs, two columns.
constexpr double kFontSize = 8.0;
constexpr int32_t kLineGlyphs = 50;
constexpr int32_t kLinesPerColumn = 50;

// A length in device pixels at 300 dpi, in points.
constexpr double Px(double a_Pixels) { return a_Pixels * 72.0 / kDpi; }

// One line of text as the caller laid it out: glyph indices and character
// codes, and per glyph either its displacement to the next one in em (the
// displacement form, doDrawGlyphs) or its position in points from the line's
// start (the kerning form, doDrawGlyphsWithKernings). Kerning is in both.
struct GlyphRun {
  bool kerningForm = false;
  double x = 0.0;
  double y = 0.0;
  std::vector<uint16_t> codes;
  std::vector<uint16_t> glyphs;
  std::vector<double> offsets;
};

// A closed star of a_Points corners (a move and a_Points - 1 lines),
// alternately on the outer and the inner radius.
template <typename Drawer>
void Star(Drawer& a_Drawer, double a_Cx, double a_Cy, double a_Outer, double a_Inner, int a_Points) {
  for (int t_Point = 0; t_Point < a_Points; ++t_Point) {
    const double t_Angle = 2.0 * M_PI * t_Point / a_Points;
    const double t_Radius = t_Point % 2 == 0 ? a_Outer : a_Inner;
    const double t_X = a_Cx + t_Radius * std::cos(t_Angle);
    const double t_Y = a_Cy + t_Radius * std::sin(t_Angle);
    if (t_Point == 0) {
      a_Drawer.moveTo(t_X, t_Y);
    } else {
      a_Drawer.lineTo(t_X, t_Y);
    }
  }
  a_Drawer.closePath();
}

// A closed wavy ring of a_Curves cubic curves.
template <typename Drawer>
void Wave(Drawer& a_Drawer, double a_Cx, double a_Cy, double a_Radius, double a_Depth, int a_Curves) {
  auto t_Point = [&](double a_Turn, double& a_X, double& a_Y) {
    const double t_Angle = 2.0 * M_PI * a_Turn;
    const double t_Radius = a_Radius + a_Depth * std::sin(7.0 * t_Angle);
    a_X = a_Cx + t_Radius * std::cos(t_Angle);
    a_Y = a_Cy + t_Radius * std::sin(t_Angle);
  };
  double t_X = 0.0;
  double t_Y = 0.0;
  t_Point(0.0, t_X, t_Y);
  a_Drawer.moveTo(t_X, t_Y);
  for (int t_Curve = 0; t_Curve < a_Curves; ++t_Curve) {
    double t_X1, t_Y1, t_X2, t_Y2, t_X3, t_Y3;
    t_Point((t_Curve + 0.33) / a_Curves, t_X1, t_Y1);
    t_Point((t_Curve + 0.66) / a_Curves, t_X2, t_Y2);
    t_Point((t_Curve + 1.0) / a_Curves, t_X3, t_Y3);
    a_Drawer.curveTo(t_X1, t_Y1, t_X2, t_Y2, t_X3, t_Y3);
  }
  a_Drawer.closePath();
}

// 10 bands of 10 figures of 100 segments each: 10,000 segments, filled
// (even-odd and nonzero), stroked (dashed, round joins), both; every band
// clipped to its rectangle, every third one also to an ellipse.
template <typename Drawer>
void DrawPathPage(Drawer& a_Drawer) {
  constexpr double kLeft = 36.0;
  constexpr double kTop = 36.0;
  constexpr double kCell = 54.0;
  constexpr int kFigures = 10;
  for (int t_Row = 0; t_Row < kFigures; ++t_Row) {
    const double t_Top = kTop + kCell * t_Row;
    a_Drawer.save();
    a_Drawer.rectangle(kLeft, t_Top, kCell * kFigures, kCell);
    a_Drawer.clip(false);
    if (t_Row % 3 == 0) {
      // Its device box is on whole pixels too (262.5 +- 137.5 pixels).
      a_Drawer.ellipse(kLeft + kCell * kFigures / 2.0, t_Top + kCell / 2.0, kCell * kFigures / 2.0, Px(137.5));
      a_Drawer.clip(false);
    }
    for (int t_Column = 0; t_Column < kFigures; ++t_Column) {
      const double t_Cx = kLeft + kCell * (t_Column + 0.5);
      const double t_Cy = t_Top + kCell / 2.0;
      const double t_Shade = 0.1 * t_Column;
      a_Drawer.fillColor(0.9 - t_Shade, 0.3 + 0.05 * t_Row, 0.2 + t_Shade * 0.7);
      a_Drawer.strokeColor(0.1, 0.15 + 0.06 * t_Row, 0.4);
      switch ((t_Row + t_Column) % 4) {
        case 0:
          Star(a_Drawer, t_Cx, t_Cy, 27.0, 12.0, 100);
          a_Drawer.drawPath(false, true, false, true);
          break;
        case 1:
          a_Drawer.lineWidth(0.75);
          a_Drawer.lineJoin(1);
          Wave(a_Drawer, t_Cx, t_Cy, 20.0, 4.0, 99);
          a_Drawer.drawPath(false, true, true, false);
          a_Drawer.lineJoin(0);
          break;
        case 2: {
          a_Drawer.lineWidth(1.2);
          const double t_Dashes[] = {3.0, 1.5};
          a_Drawer.dash(t_Dashes, 2);
          a_Drawer.moveTo(t_Cx - 24.0, t_Cy);
          for (int t_Step = 1; t_Step < 100; ++t_Step) {
            a_Drawer.lineTo(t_Cx - 24.0 + 0.485 * t_Step, t_Cy + (t_Step % 2 == 0 ? -1.0 : 1.0) * (8.0 + t_Step % 13));
          }
          a_Drawer.drawPath(false, false, true, false);
          a_Drawer.dash(nullptr, 0);
          break;
        }
        default:
          a_Drawer.lineWidth(0.5);
          for (int t_Ring = 0; t_Ring < 4; ++t_Ring) {
            Wave(a_Drawer, t_Cx, t_Cy, 25.0 - 5.0 * t_Ring, 1.5, 24);
          }
          a_Drawer.drawPath(false, true, true, true);
          break;
      }
    }
    a_Drawer.restore();
  }
}

// 5,000 glyphs in 100 lines, half in each form.
template <typename Drawer>
void DrawTextPage(Drawer& a_Drawer, const std::vector<GlyphRun>& a_Runs) {
  a_Drawer.save();
  a_Drawer.fillColor(0.05, 0.05, 0.15);
  a_Drawer.beginText();
  a_Drawer.font(kFont, kFontSize);
  for (const GlyphRun& t_Run : a_Runs) {
    a_Drawer.glyphs(t_Run);
  }
  a_Drawer.endText();
  a_Drawer.restore();
}

// The panel: a rounded badge, a ring and a triangle in a box of 20 x 16.
template <typename Drawer>
void DrawPanelContent(Drawer& a_Drawer) {
  constexpr double kRound = 3.0 * 0.5523;
  a_Drawer.fillColor(0.2, 0.4, 0.8);
  a_Drawer.moveTo(3, 0);
  a_Drawer.lineTo(17, 0);
  a_Drawer.curveTo(17 + kRound, 0, 20, 3 - kRound, 20, 3);
  a_Drawer.lineTo(20, 13);
  a_Drawer.curveTo(20, 13 + kRound, 17 + kRound, 16, 17, 16);
  a_Drawer.lineTo(3, 16);
  a_Drawer.curveTo(3 - kRound, 16, 0, 13 + kRound, 0, 13);
  a_Drawer.lineTo(0, 3);
  a_Drawer.curveTo(0, 3 - kRound, 3 - kRound, 0, 3, 0);
  a_Drawer.drawPath(true, true, false, false);
  a_Drawer.strokeColor(0.95, 0.9, 0.2);
  a_Drawer.lineWidth(0.8);
  a_Drawer.ellipse(7, 8, 4, 4);
  a_Drawer.drawPath(false, false, true, false);
  a_Drawer.fillColor(0.85, 0.2, 0.2);
  a_Drawer.moveTo(12, 12);
  a_Drawer.lineTo(18, 12);
  a_Drawer.lineTo(15, 4);
  a_Drawer.drawPath(true, true, false, false);
}

// The panel 1,000 times, 25 columns by 40 rows.
template <typename Drawer>
void DrawPanelPage(Drawer& a_Drawer) {
  for (int t_Instance = 0; t_Instance < 1000; ++t_Instance) {
    a_Drawer.save();
    a_Drawer.transform(1, 0, 0, 1, 22.0 + 22.0 * (t_Instance % 25), 21.0 + 20.0 * (t_Instance / 25));
    a_Drawer.panel(kPanel);
    a_Drawer.restore();
  }
}

// An image into a box given in device pixels.
template <typename Drawer>
void PlaceImage(Drawer& a_Drawer, uintptr_t a_Image, double a_X, double a_Y, double a_Width, double a_Height) {
  a_Drawer.save();
  a_Drawer.transform(Px(a_Width), 0, 0, Px(a_Height), Px(a_X), Px(a_Y));
  a_Drawer.image(a_Image);
  a_Drawer.restore();
}

// The large image shrunk to four sizes and the small one enlarged to four,
// twice down the page. No box halves or quarters the large image exactly:
// there cairo's resampling takes other paths for matrices a rounding apart,
// and the renderer's alignment to whole pixels rounds differently from the
// plain product of the matrices.
template <typename Drawer>
void DrawImagePage(Drawer& a_Drawer) {
  for (const double t_Top : {150.0, 1800.0}) {
    PlaceImage(a_Drawer, kLargeImage, 150, t_Top, 1050, 780);
    PlaceImage(a_Drawer, kLargeImage, 1350, t_Top, 590, 440);
    PlaceImage(a_Drawer, kLargeImage, 1350, t_Top + 510, 290, 220);
    PlaceImage(a_Drawer, kLargeImage, 1710, t_Top + 510, 150, 112);
    PlaceImage(a_Drawer, kSmallImage, 150, t_Top + 840, 960, 640);
    PlaceImage(a_Drawer, kSmallImage, 1200, t_Top + 840, 480, 320);
    PlaceImage(a_Drawer, kSmallImage, 1740, t_Top + 840, 240, 160);
    PlaceImage(a_Drawer, kSmallImage, 2040, t_Top + 150, 288, 192);
  }
}

// 20 cells, each an isolated group holding a group holding a group, each
// composited with its own opacity; the middle one blends by multiplying.
template <typename Drawer>
void DrawGroupPage(Drawer& a_Drawer) {
  constexpr double kLeft = 54.0;
  constexpr double kTop = 54.0;
  for (int t_Cell = 0; t_Cell < 20; ++t_Cell) {
    const double t_X = kLeft + 126.0 * (t_Cell % 4);
    const double t_Y = kTop + 144.0 * (t_Cell / 4);
    a_Drawer.save();
    a_Drawer.rectangle(t_X, t_Y, 108.0, 126.0);
    a_Drawer.clip(false);
    a_Drawer.beginGroup();
    a_Drawer.fillColor(0.9, 0.85, 0.6);
    a_Drawer.rectangle(t_X, t_Y, 108.0, 126.0);
    a_Drawer.drawPath(false, true, false, false);
    a_Drawer.fillColor(0.2, 0.5, 0.8);
    a_Drawer.ellipse(t_X + 54.0, t_Y + 63.0, 50.0, 58.0);
    a_Drawer.drawPath(false, true, false, false);
    a_Drawer.beginGroup();
    a_Drawer.multiply();
    const double t_Colours[3][3] = {{1.0, 0.3, 0.3}, {0.3, 1.0, 0.3}, {0.3, 0.3, 1.0}};
    for (int t_Circle = 0; t_Circle < 3; ++t_Circle) {
      const double t_Angle = 2.0 * M_PI * t_Circle / 3.0;
      a_Drawer.fillColor(t_Colours[t_Circle][0], t_Colours[t_Circle][1], t_Colours[t_Circle][2]);
      a_Drawer.ellipse(t_X + 54.0 + 18.0 * std::cos(t_Angle), t_Y + 63.0 + 18.0 * std::sin(t_Angle), 30.0, 30.0);
      a_Drawer.drawPath(false, true, false, false);
    }
    a_Drawer.beginGroup();
    a_Drawer.fillColor(0.95, 0.95, 0.1);
    a_Drawer.strokeColor(0.3, 0.1, 0.0);
    a_Drawer.lineWidth(1.0);
    Star(a_Drawer, t_X + 54.0, t_Y + 63.0, 40.0, 16.0, 20);
    a_Drawer.drawPath(false, true, true, false);
    a_Drawer.endGroup(0.6);
    a_Drawer.endGroup(0.7);
    a_Drawer.endGroup(0.85);
    a_Drawer.restore();
  }
}

}  // namespace bench_pages
