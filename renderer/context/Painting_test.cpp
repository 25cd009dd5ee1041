// Paths, painting, clips, transparency groups and blend modes, read back as
// pixels: raster pages against pictures made here, and the same pages as PDF
// rasterised by pdftoppm against the raster pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "renderer/context/DrawingContext.h"
#include "renderer/context/VectorDrawingContext.h"
#include "renderer/context/testing/PngFile.h"
#include "renderer/context/testing/Tools.h"
#include "renderer/context/testing/TraceCapture.h"
#include "renderer/values/BlendMode.h"

namespace {

using testing_png::Image;
using testing_png::MakeImage;

using Painter = std::function<void(DrawingContext&)>;

// The picture's legend: white, black, red, blue, and blue at half opacity
// over white.
const std::vector<std::pair<char, uint32_t>> kLegend = {
    {'w', 0xFFFFFFFF}, {'k', 0x000000FF}, {'r', 0xFF0000FF}, {'b', 0x0000FFFF}, {'h', 0x7F7FFFFF}, {'p', 0xFF7F7FFF}};

// The page's pixels as RGBA, unpremultiplied.
Image ReadSurface(cairo_surface_t* a_pSurface) {
  // Pending drawing must reach the image's memory before its data is read; cairo asks for a flush
  // ahead of direct access.
  cairo_surface_flush(a_pSurface);
  Image t_Image;
  t_Image.width = cairo_image_surface_get_width(a_pSurface);
  t_Image.height = cairo_image_surface_get_height(a_pSurface);
  const unsigned char* t_pData = cairo_image_surface_get_data(a_pSurface);
  const int t_Stride = cairo_image_surface_get_stride(a_pSurface);
  for (uint32_t t_Y = 0; t_Y < t_Image.height; ++t_Y) {
    for (uint32_t t_X = 0; t_X < t_Image.width; ++t_X) {
      uint32_t t_Pixel;
      // A pixel is one 32-bit word in the machine's byte order, so it is copied whole and taken
      // apart with shifts. Rows start t_Stride bytes apart, which may be more than width * 4.
      std::memcpy(&t_Pixel, t_pData + t_Y * t_Stride + t_X * 4, 4);
      const uint32_t t_Alpha = t_Pixel >> 24;
      for (int t_Shift : {16, 8, 0}) {
        const uint32_t t_Value = (t_Pixel >> t_Shift) & 0xFF;
        // cairo stores colours multiplied by alpha. Half of t_Alpha is added to round to nearest:
        // a stored 64 at alpha 128 gives (16320 + 64) / 128 = 128. Where alpha is 0 the colour is
        // lost, and 0 avoids the division.
        t_Image.rgba.push_back(t_Alpha == 0 ? 0 : static_cast<uint8_t>((t_Value * 255 + t_Alpha / 2) / t_Alpha));
      }
      t_Image.rgba.push_back(static_cast<uint8_t>(t_Alpha));
    }
  }
  return t_Image;
}

// A white page of a_Width x a_Height points at 72 dpi, drawn by a_Paint.
Image RasterPage(int a_Width, int a_Height, const Painter& a_Paint) {
  SurfaceHolder t_Holder;
  // createSurface takes the height before the width, startPage the width before the height.
  t_Holder.createSurface(SurfaceHolder::kImage, a_Height, a_Width, nullptr);
  DrawingContext t_Context(t_Holder);
  t_Context.startPage(1, 0, 0, a_Width, a_Height);
  a_Paint(t_Context);
  // A cairo context keeps its first error, so one look after painting covers all calls of a_Paint.
  EXPECT_EQ(t_Context.status(), CAIRO_STATUS_SUCCESS) << t_Context.statusText();
  return ReadSurface(t_Context.holder().surface());
}

// The same page as PDF, rasterised at 72 dpi by pdftoppm.
Image PdfPage(int a_Width, int a_Height, const Painter& a_Paint) {
  testing_tools::ScratchDirectory t_Directory("renderer-painting");
  const std::string t_File = t_Directory.file("page.pdf");
  {
    // The block destroys the context before pdftoppm opens the file: a PDF is complete only once
    // its surface is finished.
    PDF_DrawingContext t_Context(t_File.c_str(), a_Height, a_Width);
    t_Context.startPage(1, 0, 0, a_Width, a_Height);
    a_Paint(t_Context);
    EXPECT_EQ(t_Context.status(), CAIRO_STATUS_SUCCESS) << t_Context.statusText();
    t_Context.endDoc();
  }
  // With -singlefile pdftoppm adds no page number and appends the extension itself, so the root
  // "page" becomes page.png.
  testing_tools::RunTool("pdftoppm -r 72 -png -singlefile '" + t_File + "' '" + t_Directory.file("page") + "'");
  return testing_png::ReadPng(t_Directory.file("page.png"));
}

// Pixels that differ by more than a_Tolerance in a channel; the first goes
// to a_pWhy.
int CountDifferences(const Image& a_Actual, const Image& a_Expected, int a_Tolerance, std::string* a_pWhy) {
  if (a_Actual.width != a_Expected.width || a_Actual.height != a_Expected.height) {
    *a_pWhy = "size " + std::to_string(a_Actual.width) + "x" + std::to_string(a_Actual.height);
    return -1;
  }
  int t_Count = 0;
  for (uint32_t t_Y = 0; t_Y < a_Actual.height; ++t_Y) {
    for (uint32_t t_X = 0; t_X < a_Actual.width; ++t_X) {
      for (int t_Channel = 0; t_Channel < 4; ++t_Channel) {
        if (std::abs(a_Actual.at(t_X, t_Y)[t_Channel] - a_Expected.at(t_X, t_Y)[t_Channel]) > a_Tolerance) {
          // The text is built for the first differing pixel only; later ones just raise the count.
          if (t_Count++ == 0) {
            *a_pWhy = "first at (" + std::to_string(t_X) + ", " + std::to_string(t_Y) + ") channel " +
                      std::to_string(t_Channel) + ": " + std::to_string(a_Actual.at(t_X, t_Y)[t_Channel]) +
                      " instead of " + std::to_string(a_Expected.at(t_X, t_Y)[t_Channel]);
          }
          // Leaving the channel loop makes this a count of pixels: one that is wrong in red and in
          // blue counts once.
          break;
        }
      }
    }
  }
  return t_Count;
}

// Adds a segment to the current path and paints nothing; the drawPath call that follows strokes
// it.
void Line(DrawingContext& a_Context, double a_X1, double a_Y1, double a_X2, double a_Y2) {
  a_Context.moveTo(a_X1, a_Y1);
  a_Context.lineTo(a_X2, a_Y2);
}

// One page of the table. The painter runs once in the raster test and, with vectorToo set, twice
// more in the PDF test, so it must keep no state outside the context it is given. Each letter in
// rows is looked up in kLegend.
struct PageCase {
  const char* name;
  Painter paint;
  std::vector<std::string> rows;  // 10 x 6 pixels
  bool vectorToo;                 // whether PDF draws it the same
};

// Rows run from the top because y grows downwards: rectangle(2, 1, 5, 3) covers columns 2 to 6 of
// rows 1 to 3. In the drawPath calls the second flag fills, the third strokes, and the last
// argument is the fill rule, 0 for nonzero and 1 for even-odd.
const PageCase kPages[] = {
    {"a filled rectangle has exact edges",
     [](DrawingContext& a_C) {
       a_C.setColorNonstroking(1, 0, 0);
       a_C.rectangle(2, 1, 5, 3);
       a_C.drawPath(false, true, false, 0);
     },
     {"wwwwwwwwww", "wwrrrrrwww", "wwrrrrrwww", "wwrrrrrwww", "wwwwwwwwww", "wwwwwwwwww"},
     true},
    {"a stroke two wide",
     [](DrawingContext& a_C) {
       a_C.setColorStroking(0, 0, 0);
       a_C.setLineWidth(2);
       // The stroke is centred on y = 3, so a width of 2 covers y from 2 to 4, exactly rows 2 and
       // 3. The ends are not extended, which leaves columns 0 and 9 white.
       Line(a_C, 1, 3, 9, 3);
       a_C.drawPath(false, false, true, 0);
     },
     {"wwwwwwwwww", "wwwwwwwwww", "wkkkkkkkkw", "wkkkkkkkkw", "wwwwwwwwww", "wwwwwwwwww"},
     true},
    {"a hairline is one pixel on raster pages",
     [](DrawingContext& a_C) {
       a_C.setColorStroking(0, 0, 0);
       a_C.setLineWidth(0.3);
       // The line lies in the middle of row 3, so a stroke one pixel wide covers that row exactly.
       // At a whole y it would spread over two rows in grey.
       Line(a_C, 1, 3.5, 9, 3.5);
       a_C.drawPath(false, false, true, 0);
       // Widening the stroke must not change the width that callers read back.
       EXPECT_DOUBLE_EQ(a_C.getLineWidth(), 0.3);
     },
     {"wwwwwwwwww", "wwwwwwwwww", "wwwwwwwwww", "wkkkkkkkkw", "wwwwwwwwww", "wwwwwwwwww"},
     false},
    {"dashes of three and two",
     [](DrawingContext& a_C) {
       const double t_Dashes[2] = {3, 2};
       a_C.setDash(t_Dashes, 2, 0);
       a_C.setLineWidth(2);
       a_C.setColorStroking(0, 0, 0);
       // The pattern starts with the line at x = 0: columns 0 to 2 are drawn, 3 and 4 skipped, 5
       // to 7 drawn, 8 and 9 skipped.
       Line(a_C, 0, 3, 10, 3);
       a_C.drawPath(false, false, true, 0);
     },
     {"wwwwwwwwww", "wwwwwwwwww", "kkkwwkkkww", "kkkwwkkkww", "wwwwwwwwww", "wwwwwwwwww"},
     true},
    {"even-odd leaves the inner square open and an unknown rule keeps it",
     [](DrawingContext& a_C) {
       a_C.drawPath(false, true, false, 1);  // no path: only the rule is set
       a_C.rectangle(1, 1, 8, 4);
       a_C.rectangle(3, 2, 4, 2);
       a_C.setColorNonstroking(1, 0, 0);
       // 7 names no rule, so even-odd from the first call must survive. If it fell back to
       // nonzero, the inner square would be filled as in the next case.
       a_C.drawPath(false, true, false, 7);
     },
     {"wwwwwwwwww", "wrrrrrrrrw", "wrrwwwwrrw", "wrrwwwwrrw", "wrrrrrrrrw", "wwwwwwwwww"},
     true},
    {"nonzero fills the inner square",
     [](DrawingContext& a_C) {
       a_C.setColorNonstroking(0, 0, 1);
       a_C.rectangle(1, 1, 8, 4);
       // Both rectangles run the same way round, so the winding number in the inner one is 2
       // instead of 0 and the square is filled.
       a_C.rectangle(3, 2, 4, 2);
       a_C.drawPath(false, true, false, 0);
     },
     {"wwwwwwwwww", "wbbbbbbbbw", "wbbbbbbbbw", "wbbbbbbbbw", "wbbbbbbbbw", "wwwwwwwwww"},
     true},
    {"a clip cuts a fill and keeps its path for painting",
     [](DrawingContext& a_C) {
       a_C.rectangle(0, 0, 5, 6);
       a_C.clipPath(0);
       a_C.setColorStroking(0, 0, 0);
       a_C.setColorNonstroking(1, 0, 0);
       a_C.drawPath(false, true, false, 0);  // the clip's own path, inside the clip
       a_C.rectangle(2, 1, 6, 4);
       a_C.setColorNonstroking(0, 0, 1);
       // Only x from 2 to 5 of this rectangle lies in the clip. Columns 0 and 1 staying red also
       // shows that the fill before it used up the clip's path; otherwise that would be filled
       // again in blue.
       a_C.drawPath(false, true, false, 0);
     },
     {"rrrrrwwwww", "rrbbbwwwww", "rrbbbwwwww", "rrbbbwwwww", "rrbbbwwwww", "rrrrrwwwww"},
     true},
    {"fill and stroke",
     [](DrawingContext& a_C) {
       a_C.setColorNonstroking(1, 0, 0);
       a_C.setColorStroking(0, 0, 0);
       a_C.setLineWidth(2);
       a_C.rectangle(2, 1, 6, 4);
       // The stroke reaches one unit to either side of the edges and covers x from 1 to 9 and y
       // from 0 to 6. Red is left in columns 3 to 6 of rows 2 and 3, which needs the fill to come
       // before the stroke.
       a_C.drawPath(false, true, true, 0);
     },
     {"wkkkkkkkkw", "wkkkkkkkkw", "wkkrrrrkkw", "wkkrrrrkkw", "wkkkkkkkkw", "wkkkkkkkkw"},
     true},
    {"an isolated group is composited with the non-stroking alpha",
     [](DrawingContext& a_C) {
       a_C.beginTransparencyGroup(true, false);
       a_C.setColorNonstroking(0, 0, 1);
       a_C.rectangle(2, 1, 5, 3);
       a_C.drawPath(false, true, false, 0);
       // Set after the fill, so the group holds opaque blue and the halving comes from compositing
       // alone: half of 0 plus half of the page's 255 gives about 127 in red and green.
       a_C.setAlphaNonstroking(0.5);
       a_C.endTransparencyGroup();
       a_C.setAlphaNonstroking(1.0);
       // No colour is set again here: the blue chosen inside the group must still hold after its
       // end.
       a_C.rectangle(8, 1, 1, 3);  // the same colour without a group
       a_C.drawPath(false, true, false, 0);
     },
     {"wwwwwwwwww", "wwhhhhhwbw", "wwhhhhhwbw", "wwhhhhhwbw", "wwwwwwwwww", "wwwwwwwwww"},
     true},
    {"an empty group that is not isolated leaves the page as it was",
     [](DrawingContext& a_C) {
       a_C.setColorNonstroking(1, 0, 0);
       a_C.rectangle(2, 1, 5, 3);
       a_C.drawPath(false, true, false, 0);
       a_C.beginTransparencyGroup(false, false);
       a_C.endTransparencyGroup();
     },
     {"wwwwwwwwww", "wwrrrrrwww", "wwrrrrrwww", "wwrrrrrwww", "wwwwwwwwww", "wwwwwwwwww"},
     true},
    {"in a knockout group the later shape replaces the earlier",
     [](DrawingContext& a_C) {
       a_C.beginTransparencyGroup(true, true);
       a_C.setAlphaNonstroking(0.5);
       a_C.setColorNonstroking(1, 0, 0);
       a_C.rectangle(1, 1, 5, 4);
       a_C.drawPath(false, true, false, 0);
       a_C.setColorNonstroking(0, 0, 1);
       a_C.rectangle(4, 1, 5, 4);
       // The overlap in columns 4 and 5 must show half blue over white, like the rest of this
       // rectangle. Without knockout it would be half blue over pink, about (127, 63, 191).
       a_C.drawPath(false, true, false, 0);
       // Back to 1 before the group ends, or its alpha would be applied to shapes that are already
       // half transparent.
       a_C.setAlphaNonstroking(1.0);
       a_C.endTransparencyGroup();
     },
     {"wwwwwwwwww", "wppphhhhhw", "wppphhhhhw", "wppphhhhhw", "wppphhhhhw", "wwwwwwwwww"},
     false},  // cairo's PDF output has no knockout
    {"groups left open are composited at the page's end",
     [](DrawingContext& a_C) {
       a_C.doSaveGraphicsState();
       a_C.beginTransparencyGroup(true, false);
       a_C.setColorNonstroking(1, 0, 0);
       a_C.rectangle(2, 1, 5, 3);
       a_C.drawPath(false, true, false, 0);
       // The saved state and the group are still open here, and endPage has to close both. The red
       // must reach the page, and no frame may remain.
       a_C.endPage();
       EXPECT_EQ(a_C.frameDepth(), 0u);
     },
     {"wwwwwwwwww", "wwrrrrrwww", "wwrrrrrwww", "wwrrrrrwww", "wwwwwwwwww", "wwwwwwwwww"},
     false},
};

TEST(PaintingTest, RasterPagesShowTheirPictures) {
  testing_trace::TraceCapture t_Trace;
  for (const PageCase& t_Case : kPages) {
    std::string t_Why;
    // A tolerance of 1 allows for half opacity coming out as 127 or 128, depending on rounding.
    EXPECT_EQ(CountDifferences(RasterPage(10, 6, t_Case.paint), MakeImage(t_Case.rows, kLegend), 1, &t_Why), 0)
        << t_Case.name << ": " << t_Why;
  }
}

TEST(PaintingTest, PdfPagesLookLikeTheRasterPages) {
  for (const PageCase& t_Case : kPages) {
    if (!t_Case.vectorToo) {
      continue;
    }
    std::string t_Why;
    // pdftoppm's antialiasing lets edges on pixel boundaries bleed into the
    // next pixel, most at inner corners.
    EXPECT_LE(CountDifferences(PdfPage(10, 6, t_Case.paint), RasterPage(10, 6, t_Case.paint), 40, &t_Why), 2)
        << t_Case.name << ": " << t_Why;
  }
}

// Off raster pages a thin line keeps its width: drawn on a recording
// surface and replayed, a 0.3 wide line covers its pixel row by 0.3.
TEST(PaintingTest, TheHairlineRuleHoldsOnRasterPagesOnly) {
  cairo_surface_t* t_pRecording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
  {
    // The context is gone before the recording is replayed.
    DrawingContext t_Context(t_pRecording);
    t_Context.setColorStroking(0, 0, 0);
    t_Context.setLineWidth(0.3);
    Line(t_Context, 0, 2.5, 4, 2.5);
    t_Context.drawPath(false, false, true, 0);
  }
  cairo_surface_t* t_pImage = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
  cairo_t* t_pCairo = cairo_create(t_pImage);
  cairo_set_source_surface(t_pCairo, t_pRecording, 0, 0);
  // The image starts fully transparent, so after the replay a pixel's alpha is the share of it
  // that the line covers.
  cairo_paint(t_pCairo);
  cairo_destroy(t_pCairo);
  const Image t_Page = ReadSurface(t_pImage);
  // The line spans y from 2.35 to 2.65 within row 2, so alpha should be near 76.5.
  EXPECT_NEAR(t_Page.at(1, 2)[3], 0.3 * 255, 3);
  cairo_surface_destroy(t_pImage);
  cairo_surface_destroy(t_pRecording);

  // A scaled raster page: 0.3 units are 0.6 pixels, stroked as 1 pixel.
  const Image t_Scaled = RasterPage(10, 6, [](DrawingContext& a_C) {
    a_C.scale(2, 2);
    a_C.setColorStroking(0, 0, 0);
    a_C.setLineWidth(0.3);
    // Scaled by 2, y = 1.75 becomes 3.5, the middle of row 3. The one-pixel stroke fills that row,
    // and rows 2 and 4 must stay white.
    Line(a_C, 0, 1.75, 5, 1.75);
    a_C.drawPath(false, false, true, 0);
  });
  EXPECT_EQ(t_Scaled.at(4, 3)[0], 0);
  EXPECT_EQ(t_Scaled.at(4, 2)[0], 255);
  EXPECT_EQ(t_Scaled.at(4, 4)[0], 255);
}

TEST(PaintingTest, LargestStretch) {
  // The translation (5, 5) must not count; of the axis scales 2 and 3 the larger is the answer.
  EXPECT_DOUBLE_EQ(DrawingContext::largestStretch(Matrix(2, 0, 0, 3, 5, 5)), 3);
  const double t_Angle = 0.5;
  // A stretch by 4 along x, then a rotation. No entry of the matrix equals 4 (4 * cos(0.5) is
  // about 3.51), so the largest entry would be a wrong answer.
  EXPECT_NEAR(DrawingContext::largestStretch(Matrix(4 * std::cos(t_Angle), 4 * std::sin(t_Angle),
                                                    -std::sin(t_Angle), std::cos(t_Angle), 0, 0)),
              4, 1e-12);
  // A shear: the square root of the larger eigenvalue of [[2, 1], [1, 1]].
  EXPECT_NEAR(DrawingContext::largestStretch(Matrix(1, 0, 1, 1, 0, 0)), std::sqrt((3 + std::sqrt(5.0)) / 2), 1e-12);
}

TEST(PaintingTest, FlatnessToTolerance) {
  const struct {
    double flatness, tolerance;
  } t_Cases[] = {{0, 0.1}, {200, 0.1}, {2, 0.05}, {0.5, 0.05}, {1, 0.1}, {INFINITY, 0.1}};
  SurfaceHolder t_Holder;
  t_Holder.createSurface(SurfaceHolder::kImage, 2, 2, nullptr);
  DrawingContext t_Context(t_Holder);
  for (const auto& t_Case : t_Cases) {
    // The cases share one context, so their order matters. 1 follows 0.5 and must raise the
    // tolerance from 0.05 back to 0.1, while infinity after 1 expects the value that is already
    // there.
    t_Context.setFlatnessTolerance(t_Case.flatness);
    EXPECT_DOUBLE_EQ(cairo_get_tolerance(t_Context.cairo()), t_Case.tolerance) << t_Case.flatness;
  }
}

// The points of the current path, as cairo holds them (device space).
std::vector<std::pair<cairo_path_data_type_t, std::vector<double>>> PathOf(DrawingContext& a_Context) {
  std::vector<std::pair<cairo_path_data_type_t, std::vector<double>>> t_Path;
  cairo_path_t* t_pPath = cairo_copy_path(a_Context.cairo());
  // An element's length counts its header too, so adding it leads to the next header. The points
  // start at index 1: one for a move or line, three for a curve, none for a close.
  for (int t_Index = 0; t_Index < t_pPath->num_data; t_Index += t_pPath->data[t_Index].header.length) {
    const cairo_path_data_t* t_pData = &t_pPath->data[t_Index];
    std::vector<double> t_Points;
    for (int t_Point = 1; t_Point < t_pData->header.length; ++t_Point) {
      t_Points.push_back(t_pData[t_Point].point.x);
      t_Points.push_back(t_pData[t_Point].point.y);
    }
    t_Path.emplace_back(t_pData->header.type, t_Points);
  }
  cairo_path_destroy(t_pPath);
  return t_Path;
}

TEST(PaintingTest, CurvesAndArcs) {
  SurfaceHolder t_Holder;
  t_Holder.createSurface(SurfaceHolder::kImage, 40, 40, nullptr);
  DrawingContext t_Context(t_Holder);
  // The one-control-point forms: 13 takes the current point as its second
  // control point, not the end point.
  t_Context.moveTo(0, 10);
  t_Context.curveTo13(10, 0, 20, 0);
  // The 23 form takes the current point as its first control point, here (20, 0), where the curve
  // before it ended.
  t_Context.curveTo23(30, 5, 40, 0);
  auto t_Path = PathOf(t_Context);
  ASSERT_EQ(t_Path.size(), 3u);
  // Exact comparison works here because cairo's fixed-point coordinates hold small whole numbers
  // without loss.
  EXPECT_EQ(t_Path[1].second, (std::vector<double>{10, 0, 0, 10, 20, 0}));
  EXPECT_EQ(t_Path[2].second, (std::vector<double>{20, 0, 30, 5, 40, 0}));

  t_Context.newPath();
  // The path should go from the centre to the arc's start at (10, 0), along the arc to (0, 10),
  // and close.
  t_Context.pie(0, 0, 10, 10, 0, M_PI / 2);
  t_Path = PathOf(t_Context);
  EXPECT_EQ(t_Path.front().second, (std::vector<double>{0, 0}));
  EXPECT_EQ(t_Path[1].first, CAIRO_PATH_LINE_TO);
  EXPECT_NEAR(t_Path[1].second[0], 10, 1e-9);
  ASSERT_GE(t_Path.size(), 4u);
  // cairo adds a move after a close, so the path ends with the arc's last curve, the close and
  // that move. This is why the curve is third from the end and the close second.
  const std::vector<double>& t_Last = t_Path[t_Path.size() - 3].second;
  EXPECT_NEAR(t_Last[t_Last.size() - 2], 0, 1e-9);
  EXPECT_NEAR(t_Last.back(), 10, 1e-9);
  EXPECT_EQ(t_Path[t_Path.size() - 2].first, CAIRO_PATH_CLOSE_PATH);

  // An ellipse starts at (cx + rx, cy) and keeps the matrix it was made in.
  t_Context.newPath();
  t_Context.scale(2, 2);
  t_Context.ellipse(5, 5, 4, 2);
  EXPECT_EQ(t_Context.getCtm(), Matrix(2, 0, 0, 2, 0, 0));
  t_Path = PathOf(t_Context);
  // cairo_copy_path gives points in user space: (5 + 4, 5), although the matrix doubles them to
  // (18, 10) on the device.
  EXPECT_EQ(t_Path.front().second, (std::vector<double>{9, 5}));
  double t_X1, t_Y1, t_X2, t_Y2;
  // With the identity matrix the extents come out in device units: the left edge is (5 - 4) * 2 =
  // 2 and the bottom (5 + 2) * 2 = 14.
  t_Context.setIdentityMatrix();
  t_Context.pathExtents(t_X1, t_Y1, t_X2, t_Y2);
  EXPECT_NEAR(t_X1, 2, 0.01);
  EXPECT_NEAR(t_Y2, 14, 0.01);

  // A negative radius mirrors the arc: from 0 to pi/2 it runs upwards.
  t_Context.newPath();
  t_Context.ellipticArc(20, 20, 10, -10, 0, M_PI / 2);
  t_Path = PathOf(t_Context);
  // The last y is 20 - 10 = 10. With a positive radius it would be 30.
  EXPECT_NEAR(t_Path.back().second[t_Path.back().second.size() - 1], 10, 1e-9);
}

// The two colours of the blend test, as byte values.
constexpr double kBackdrop[3] = {204, 102, 51};
constexpr double kSource[3] = {51, 153, 230};

// The weights add up to 1, so adding the same amount to all three channels changes the result by
// that amount. SetLum depends on this.
double Lum(const double* a_C) { return 0.3 * a_C[0] + 0.59 * a_C[1] + 0.11 * a_C[2]; }

// Pulls the channels towards their luminosity until they fit 0 to 1, without changing it. (1.2,
// 0.5, 0.4) has luminosity 0.699 and becomes about (1, 0.58, 0.52), again 0.699. The luminosity
// itself must lie within 0 to 1, or a grey could divide by zero.
void ClipColor(double* a_C) {
  const double t_L = Lum(a_C);
  const double t_N = std::min({a_C[0], a_C[1], a_C[2]});
  const double t_X = std::max({a_C[0], a_C[1], a_C[2]});
  for (int t_I = 0; t_I < 3; ++t_I) {
    if (t_N < 0) a_C[t_I] = t_L + (a_C[t_I] - t_L) * t_L / (t_L - t_N);
    if (t_X > 1) a_C[t_I] = t_L + (a_C[t_I] - t_L) * (1 - t_L) / (t_X - t_L);
  }
}

void SetLum(double* a_C, double a_L) {
  const double t_D = a_L - Lum(a_C);
  for (int t_I = 0; t_I < 3; ++t_I) a_C[t_I] += t_D;
  // The shift can push a channel out of range; clipping brings it back and keeps the luminosity
  // just set.
  ClipColor(a_C);
}

double Sat(const double* a_C) { return std::max({a_C[0], a_C[1], a_C[2]}) - std::min({a_C[0], a_C[1], a_C[2]}); }

// Stretches the channels so that the lowest becomes 0 and the highest a_S, with the middle one in
// proportion. For hue, kSource (0.2, 0.6, 0.9) with the backdrop's saturation 0.6 becomes about
// (0, 0.34, 0.6).
void SetSat(double* a_C, double a_S) {
  int t_Order[3] = {0, 1, 2};
  std::sort(t_Order, t_Order + 3, [&](int a_A, int a_B) { return a_C[a_A] < a_C[a_B]; });
  double& t_Min = a_C[t_Order[0]];
  double& t_Mid = a_C[t_Order[1]];
  double& t_Max = a_C[t_Order[2]];
  if (t_Max > t_Min) {
    // These are references into a_C: the middle value needs the old highest and lowest, so it is
    // computed before either is overwritten.
    t_Mid = (t_Mid - t_Min) * a_S / (t_Max - t_Min);
    t_Max = a_S;
  } else {
    // A grey has no spread to scale; it becomes black, which avoids dividing by zero.
    t_Mid = t_Max = 0;
  }
  t_Min = 0;
}

double Separable(int a_Mode, double a_B, double a_S) {
  auto t_HardLight = [](double a_Cb, double a_Cs) {
    return a_Cs <= 0.5 ? a_Cb * 2 * a_Cs : a_Cb + (2 * a_Cs - 1) - a_Cb * (2 * a_Cs - 1);
  };
  switch (a_Mode) {
    case 0: return a_S;
    case 1: return a_B * a_S;
    case 2: return a_B + a_S - a_B * a_S;
    case 3: return t_HardLight(a_S, a_B);
    case 4: return std::min(a_B, a_S);
    case 5: return std::max(a_B, a_S);
    // A full source would divide by zero, so the limit 1 is returned directly; the next case
    // guards a source of 0 in the same way.
    case 6: return a_S >= 1 ? 1 : std::min(1.0, a_B / (1 - a_S));
    case 7: return a_S <= 0 ? 0 : 1 - std::min(1.0, (1 - a_B) / a_S);
    case 8: return t_HardLight(a_B, a_S);
    case 9: {
      if (a_S <= 0.5) return a_B - (1 - 2 * a_S) * a_B * (1 - a_B);
      // The two branches meet at 0.25, where the polynomial and the square root both give 0.5.
      const double t_D = a_B <= 0.25 ? ((16 * a_B - 12) * a_B + 4) * a_B : std::sqrt(a_B);
      return a_B + (2 * a_S - 1) * (t_D - a_B);
    }
    case 10: return std::fabs(a_B - a_S);
    default: return a_B + a_S - 2 * a_B * a_S;
  }
}

// What PDF's blend mode a_Mode makes of the two opaque colours.
std::vector<double> Blend(int a_Mode) {
  double t_B[3], t_S[3], t_R[3];
  for (int t_I = 0; t_I < 3; ++t_I) {
    t_B[t_I] = kBackdrop[t_I] / 255;
    t_S[t_I] = kSource[t_I] / 255;
  }
  if (a_Mode < 12) {
    for (int t_I = 0; t_I < 3; ++t_I) t_R[t_I] = Separable(a_Mode, t_B[t_I], t_S[t_I]);
  } else if (a_Mode == 12) {  // hue
    std::copy(t_S, t_S + 3, t_R);
    // Saturation goes first because SetSat moves the luminosity, which SetLum then fixes.
    SetSat(t_R, Sat(t_B));
    SetLum(t_R, Lum(t_B));
  } else if (a_Mode == 13) {  // saturation
    std::copy(t_B, t_B + 3, t_R);
    SetSat(t_R, Sat(t_S));
    SetLum(t_R, Lum(t_B));
  } else if (a_Mode == 14) {  // colour
    std::copy(t_S, t_S + 3, t_R);
    SetLum(t_R, Lum(t_B));
  } else {  // luminosity
    std::copy(t_B, t_B + 3, t_R);
    SetLum(t_R, Lum(t_S));
  }
  return {t_R[0] * 255, t_R[1] * 255, t_R[2] * 255};
}

Painter BlendPage(const char* a_pName) {
  // Only the pointer is captured, so the name must outlive the painter.
  return [a_pName](DrawingContext& a_C) {
    a_C.setColorNonstroking(kBackdrop);
    a_C.rectangle(0, 0, 10, 6);
    a_C.drawPath(false, true, false, 0);
    // The second name is a decoy: if it were applied as well, or instead, the colours would miss
    // the formula.
    const char* t_Names[2] = {a_pName, "Difference"};
    a_C.setBlendModes(t_Names, 2);
    a_C.setColorNonstroking(kSource);
    // Covers columns 2 to 7 of rows 1 to 4. The test reads (5, 3) inside it and (0, 0) outside it.
    a_C.rectangle(2, 1, 6, 4);
    a_C.drawPath(false, true, false, 0);
  };
}

TEST(PaintingTest, EachBlendModeFollowsItsFormula) {
  for (const BlendModeEntry& t_Mode : g_BlendModes) {
    const Image t_Raster = RasterPage(10, 6, BlendPage(t_Mode.name));
    const Image t_Pdf = PdfPage(10, 6, BlendPage(t_Mode.name));
    const std::vector<double> t_Expected = Blend(t_Mode.number);
    for (int t_Channel = 0; t_Channel < 3; ++t_Channel) {
      EXPECT_NEAR(t_Raster.at(5, 3)[t_Channel], t_Expected[t_Channel], 3) << t_Mode.name << " channel " << t_Channel;
      // pdftoppm's hue and saturation follow another formula.
      if (t_Mode.number != 12 && t_Mode.number != 13) {
        EXPECT_NEAR(t_Pdf.at(5, 3)[t_Channel], t_Expected[t_Channel], 4) << t_Mode.name << " in PDF, channel "
                                                                        << t_Channel;
      }
      // Outside the source shape the backdrop must stay, whatever the mode.
      EXPECT_NEAR(t_Raster.at(0, 0)[t_Channel], kBackdrop[t_Channel], 1) << t_Mode.name;
    }
  }
  // Only the first name counts; none, or an unknown one, keeps the operator.
  SurfaceHolder t_Holder;
  t_Holder.createSurface(SurfaceHolder::kImage, 2, 2, nullptr);
  DrawingContext t_Context(t_Holder);
  const char* t_Names[2] = {"Multiply", "Screen"};
  t_Context.setBlendModes(t_Names, 2);
  EXPECT_EQ(cairo_get_operator(t_Context.cairo()), CAIRO_OPERATOR_MULTIPLY);
  t_Context.setBlendModes(nullptr, 2);
  // The pointer leads to "Screen", but a count of 0 means that it must not be used.
  t_Context.setBlendModes(t_Names + 1, 0);
  const char* t_Unknown[1] = {"Sparkle"};
  t_Context.setBlendModes(t_Unknown, 1);
  // One check serves the three calls above: had any of them reset or replaced the operator,
  // Multiply would be gone.
  EXPECT_EQ(cairo_get_operator(t_Context.cairo()), CAIRO_OPERATOR_MULTIPLY);
}

}  // namespace
