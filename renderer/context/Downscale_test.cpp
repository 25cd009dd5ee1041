/*
 * Tests image shrinking from its parts up to the page. resampleArea is held against a slow
 * floating-point box filter, computeCoverage is checked by its sums, ctmScaledSize is measured on
 * a small cairo image, and DrawingContext::downscaleToCtm is run on a whole page that joins these
 * steps. The filter tests share one path: a Pixels buffer is filled, shrunk into a second, zeroed
 * buffer, and compared byte by byte. Because target buffers start at zero, a test can also tell
 * that bytes were left unwritten.
 */
#include "renderer/context/Downscale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "renderer/context/DrawingContext.h"
#include "tests/naming/CaseName.h"

namespace {

// An image of four-byte pixels that starts out all zero. a_Padding counts pixels, not bytes, so 10
// pixels with a padding of 3 give a stride of 52 bytes.
struct Pixels {
  Pixels(int32_t a_Width, int32_t a_Height, int32_t a_Padding = 0)
      : width(a_Width),
        height(a_Height),
        stride((a_Width + a_Padding) * 4),
        bytes(static_cast<size_t>(stride) * a_Height) {}

  uint8_t* row(int32_t a_Y) { return bytes.data() + static_cast<size_t>(a_Y) * stride; }
  uint8_t channel(int32_t a_X, int32_t a_Y, int a_Channel) const {
    return bytes[static_cast<size_t>(a_Y) * stride + static_cast<size_t>(a_X) * 4 + a_Channel];
  }

  int32_t width;
  int32_t height;
  // Members are initialised in the order they are declared, so stride has to stay above bytes,
  // whose size is computed from it.
  int32_t stride;
  std::vector<uint8_t> bytes;
};

Pixels Noise(int32_t a_Width, int32_t a_Height) {
  // The padding is filled with noise like the pixels, so a filter that read past the end of a row
  // would disagree with Reference.
  Pixels t_Pixels(a_Width, a_Height, 3);
  uint32_t t_State = 12345;
  for (uint8_t& t_Byte : t_Pixels.bytes) {
    // The fixed start value and unsigned wraparound make the same image on every run, so a failure
    // can be repeated.
    t_State = t_State * 1103515245u + 12345u;
    // The byte comes from bits 16 to 23, because the low bits of such a generator repeat after
    // very few steps.
    t_Byte = static_cast<uint8_t>(t_State >> 16);
  }
  return t_Pixels;
}

// The plain box filter: every source pixel weighs by how much of it lies
// inside the target pixel's box.
double Reference(const Pixels& a_Source, int32_t a_TargetWidth, int32_t a_TargetHeight, int32_t a_X, int32_t a_Y,
                 int a_Channel) {
  const double t_ScaleX = static_cast<double>(a_Source.width) / a_TargetWidth;
  const double t_ScaleY = static_cast<double>(a_Source.height) / a_TargetHeight;
  // The length of source pixel a_Pixel that lies between a_Begin and a_End, or 0 when they don't
  // meet. Shrinking 5 pixels to 4 gives boxes 1.25 wide: box 1 runs from 1.25 to 2.5 and takes
  // 0.75 of pixel 1 and 0.5 of pixel 2, which become weights 0.6 and 0.4 after division by 1.25.
  const auto t_Overlap = [](double a_Begin, double a_End, int32_t a_Pixel) {
    return std::max(0.0, std::min(a_End, a_Pixel + 1.0) - std::max(a_Begin, static_cast<double>(a_Pixel)));
  };
  double t_Sum = 0.0;
  for (int32_t t_Y = 0; t_Y < a_Source.height; ++t_Y) {
    const double t_WeightY = t_Overlap(a_Y * t_ScaleY, (a_Y + 1) * t_ScaleY, t_Y) / t_ScaleY;
    // The weight test in the loop condition skips whole source rows that lie outside the box.
    for (int32_t t_X = 0; t_WeightY > 0 && t_X < a_Source.width; ++t_X) {
      const double t_WeightX = t_Overlap(a_X * t_ScaleX, (a_X + 1) * t_ScaleX, t_X) / t_ScaleX;
      t_Sum += t_WeightX * t_WeightY * a_Source.channel(t_X, t_Y, a_Channel);
    }
  }
  return t_Sum;
}

struct Ratio {
  int32_t sourceWidth, sourceHeight, targetWidth, targetHeight;
};

class ResampleTest : public testing::TestWithParam<Ratio> {};

TEST_P(ResampleTest, MatchesAPlainBoxFilter) {
  const Ratio& t_Ratio = GetParam();
  const Pixels t_Source = Noise(t_Ratio.sourceWidth, t_Ratio.sourceHeight);
  // One pixel of padding gives the check at the end of the test four bytes per row to look at.
  Pixels t_Target(t_Ratio.targetWidth, t_Ratio.targetHeight, 1);
  ASSERT_TRUE(resampleArea(t_Source.bytes.data(), t_Source.stride, t_Source.width, t_Source.height, t_Target.width,
                           t_Target.height, 0, 0, static_cast<uint16_t>(t_Target.width),
                           static_cast<uint16_t>(t_Target.height), t_Target.bytes.data(), t_Target.stride));
  // With equal sizes each box is exactly one source pixel, so the result has to match to the byte
  // and the tolerance drops to 0.
  const bool t_Copy = t_Ratio.sourceWidth == t_Ratio.targetWidth && t_Ratio.sourceHeight == t_Ratio.targetHeight;
  for (int32_t t_Y = 0; t_Y < t_Target.height; ++t_Y) {
    for (int32_t t_X = 0; t_X < t_Target.width; ++t_X) {
      for (int t_Channel = 0; t_Channel < 4; ++t_Channel) {
        const double t_Expected = Reference(t_Source, t_Target.width, t_Target.height, t_X, t_Y, t_Channel);
        // Two passes of 24-bit fixed point each round down by under one step.
        const double t_Tolerance = t_Copy ? 0.0 : 2.0;
        // The extra 1e-9 absorbs the rounding of the reference's own sum of doubles, which would
        // otherwise fail the exact copies.
        ASSERT_NEAR(t_Target.channel(t_X, t_Y, t_Channel), t_Expected, t_Tolerance + 1e-9)
            << "pixel (" << t_X << ", " << t_Y << ") channel " << t_Channel;
      }
    }
  }
  // The padding at the end of each target row is never written.
  for (int32_t t_Y = 0; t_Y < t_Target.height; ++t_Y) {
    for (int t_Byte = t_Target.width * 4; t_Byte < t_Target.stride; ++t_Byte) {
      EXPECT_EQ(t_Target.row(t_Y)[t_Byte], 0);
    }
  }
}

// The ratios cover plain copies, single rows and columns, a collapse to one pixel, a shrink along
// one axis with the other kept (300x2 to 7x2), and a shrink by a single pixel, where nearly every
// box straddles two source pixels.
INSTANTIATE_TEST_SUITE_P(Ratios, ResampleTest,
                         testing::Values(Ratio{8, 8, 8, 8}, Ratio{1, 1, 1, 1}, Ratio{9, 1, 1, 1}, Ratio{1, 9, 1, 1},
                                         Ratio{13, 7, 1, 1}, Ratio{140, 3, 50, 1}, Ratio{7, 5, 3, 2}, Ratio{5, 5, 4, 4},
                                         Ratio{64, 48, 17, 13}, Ratio{300, 2, 7, 2}, Ratio{2, 300, 2, 7},
                                         Ratio{31, 29, 30, 28}),
                         [](const testing::TestParamInfo<Ratio>& a_Info) {
                           const Ratio& r = a_Info.param;
                           return testnaming::CaseName(std::to_string(r.sourceWidth) + "x" +
                                                           std::to_string(r.sourceHeight) + " to " +
                                                           std::to_string(r.targetWidth) + "x" +
                                                           std::to_string(r.targetHeight),
                                                       a_Info.index);
                         });

// Weights that added up to less than one whole pixel would darken a flat colour. The comparison
// allows no tolerance, unlike the one against Reference, so a loss of a single step fails here.
TEST(ResampleAreaTest, AUniformColourStaysExactly) {
  Pixels t_Source(97, 61);
  for (size_t t_Index = 0; t_Index < t_Source.bytes.size(); t_Index += 4) {
    std::memcpy(&t_Source.bytes[t_Index], "\x12\x80\xFE\xFF", 4);
  }
  for (const auto& [t_Width, t_Height] : {std::pair{13, 7}, std::pair{50, 30}, std::pair{1, 1}, std::pair{96, 60}}) {
    Pixels t_Target(t_Width, t_Height);
    ASSERT_TRUE(resampleArea(t_Source.bytes.data(), t_Source.stride, 97, 61, t_Width, t_Height, 0, 0,
                             static_cast<uint16_t>(t_Width), static_cast<uint16_t>(t_Height), t_Target.bytes.data(),
                             t_Target.stride));
    for (size_t t_Index = 0; t_Index < t_Target.bytes.size(); t_Index += 4) {
      ASSERT_EQ(std::memcmp(&t_Target.bytes[t_Index], "\x12\x80\xFE\xFF", 4), 0) << t_Width << "x" << t_Height;
    }
  }
}

TEST(ResampleAreaTest, AWindowIsThatPartOfTheWholeTarget) {
  const Pixels t_Source = Noise(90, 70);
  Pixels t_Whole(20, 15);
  ASSERT_TRUE(resampleArea(t_Source.bytes.data(), t_Source.stride, 90, 70, 20, 15, 0, 0, 20, 15, t_Whole.bytes.data(),
                           t_Whole.stride));
  // The window's far edges are those of the target, 14 + 6 = 20 and 11 + 4 = 15, so the last
  // column and row are covered too.
  Pixels t_Window(6, 4);
  ASSERT_TRUE(resampleArea(t_Source.bytes.data(), t_Source.stride, 90, 70, 20, 15, 14, 11, 6, 4, t_Window.bytes.data(),
                           t_Window.stride));
  for (int32_t t_Y = 0; t_Y < 4; ++t_Y) {
    EXPECT_EQ(std::memcmp(t_Window.row(t_Y), t_Whole.row(11 + t_Y) + 14 * 4, 6 * 4), 0) << "row " << t_Y;
  }
}

TEST(ResampleAreaTest, RefusesWhatWouldReachOutsideItsBuffers) {
  const Pixels t_Source = Noise(10, 10);
  Pixels t_Target(4, 4);
  const auto t_Resample = [&](int32_t a_SourceStride, int32_t a_SourceWidth, int32_t a_SourceHeight,
                              int32_t a_TargetWidth, int32_t a_TargetHeight, uint16_t a_Column, uint16_t a_Row,
                              uint16_t a_Columns, uint16_t a_Rows, int32_t a_TargetStride) {
    return resampleArea(t_Source.bytes.data(), a_SourceStride, a_SourceWidth, a_SourceHeight, a_TargetWidth,
                        a_TargetHeight, a_Column, a_Row, a_Columns, a_Rows, t_Target.bytes.data(), a_TargetStride);
  };
  // The window has no columns either, so it would fit in a target of width 0: the refusal has to
  // come from the size.
  EXPECT_FALSE(t_Resample(t_Source.stride, 10, 10, 0, 4, 0, 0, 0, 4, 16));
  EXPECT_FALSE(t_Resample(t_Source.stride, 0, 10, 4, 4, 0, 0, 4, 4, 16));
  // 32768 is one more than kMaxPixelSide.
  EXPECT_FALSE(t_Resample(t_Source.stride, 10, 10, 4, 32768, 0, 0, 4, 4, 16));
  EXPECT_FALSE(t_Resample(36, 10, 10, 4, 4, 0, 0, 4, 4, 16));               // source rows longer than the stride
  // A stride of 15 bytes rounds down to three whole pixels, one short of the four in a row.
  EXPECT_FALSE(t_Resample(t_Source.stride, 10, 10, 4, 4, 0, 0, 4, 4, 15));  // target rows too
  EXPECT_FALSE(t_Resample(t_Source.stride, 10, 10, 4, 4, 1, 0, 4, 4, 16));  // window beyond the target
  // Rows 3 and 4 are asked for, but the target ends at row 3.
  EXPECT_FALSE(t_Resample(t_Source.stride, 10, 10, 4, 4, 0, 3, 4, 2, 16));
  EXPECT_FALSE(resampleArea(nullptr, 40, 10, 10, 4, 4, 0, 0, 4, 4, t_Target.bytes.data(), 16));
  EXPECT_FALSE(resampleArea(t_Source.bytes.data(), t_Source.stride, 10, 10, 4, 4, 0, 0, 4, 4, nullptr, 16));
  // A target stride of 0 is long enough for rows of no pixels, so this call succeeds and still
  // writes nothing.
  EXPECT_TRUE(t_Resample(t_Source.stride, 10, 10, 4, 4, 2, 2, 0, 0, 0));  // an empty window
  // One look at the end covers all the calls above, since the buffer began as zeros and none of
  // them may write.
  for (uint8_t t_Byte : t_Target.bytes) {
    ASSERT_EQ(t_Byte, 0);
  }
}

TEST(ComputeCoverageTest, WeightsAddUpToOnePixel) {
  int32_t t_Same[5];
  EXPECT_EQ(computeCoverage(5, 5, t_Same), int64_t{1} << 24);
  for (int32_t t_Coverage : t_Same) {
    EXPECT_EQ(t_Coverage, 1 << 24);
  }
  int32_t t_Coverage[50];
  const int64_t t_Ratio = computeCoverage(140, 50, t_Coverage);
  // The division truncates: 838860800 / 140 gives 5991862, the weight of one whole source pixel.
  // The checks below allow a few units for such rounding.
  EXPECT_EQ(t_Ratio, (int64_t{50} << 24) / 140);
  EXPECT_NEAR(t_Coverage[0], t_Ratio, 4);        // the first pixel lies wholly inside
  EXPECT_NEAR(t_Coverage[1], 0.2 * t_Ratio, 4);  // 2.8 to 5.6: a fifth of pixel 2
  for (int32_t t_Value : t_Coverage) {
    EXPECT_GE(t_Value, 0);
    EXPECT_LE(t_Value, 1 << 24);
  }
}

class CtmScaledSizeTest : public testing::Test {
 protected:
  CtmScaledSizeTest()
      : m_pSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4)), m_pCairo(cairo_create(m_pSurface)) {}
  ~CtmScaledSizeTest() override {
    cairo_destroy(m_pCairo);
    cairo_surface_destroy(m_pSurface);
  }
  void scale(double a_Scale) { cairo_scale(m_pCairo, a_Scale, a_Scale); }

  // Declared before m_pCairo because the constructor makes the context from this surface, and
  // members are initialised in declaration order.
  cairo_surface_t* m_pSurface;
  cairo_t* m_pCairo;
};

TEST_F(CtmScaledSizeTest, CountsTheDevicePixelsOfTheUnitSquare) {
  scale(100);
  int32_t t_First = 200;
  int32_t t_Second = 200;
  // The covered area is 100 by 101 pixels, so the answer is the root of 10100 / 40000, about
  // 0.5025.
  EXPECT_DOUBLE_EQ(ctmScaledSize(m_pCairo, &t_First, &t_Second), std::sqrt(10100.0 / 40000.0));
  EXPECT_EQ(t_First, 100);
  EXPECT_EQ(t_Second, 101);
}

TEST_F(CtmScaledSizeTest, MatchesTheLongerScaleToTheLargerExtent) {
  // The larger scale, 8, goes to the larger extent, which is the first here, although it is the
  // vertical one.
  cairo_scale(m_pCairo, 2, 8);
  int32_t t_First = 50;
  int32_t t_Second = 10;
  ctmScaledSize(m_pCairo, &t_First, &t_Second);
  EXPECT_EQ(t_First, 8);   // floor(8.51) - 1 - 0 + 1
  EXPECT_EQ(t_Second, 3);  // ceil(2.49) - 0
}

TEST_F(CtmScaledSizeTest, LeavesBadExtentsAndHugeMatricesAlone) {
  int32_t t_Zero = 0;
  int32_t t_Ten = 10;
  EXPECT_EQ(ctmScaledSize(m_pCairo, &t_Zero, &t_Ten), 0.0);
  EXPECT_EQ(t_Zero, 0);
  EXPECT_EQ(t_Ten, 10);
  EXPECT_EQ(ctmScaledSize(m_pCairo, nullptr, &t_Ten), 0.0);
  // A scale of 1e12 covers about 1e24 pixels, far beyond a 32-bit count.
  scale(1e12);
  int32_t t_First = 100;
  int32_t t_Second = 100;
  EXPECT_EQ(ctmScaledSize(m_pCairo, &t_First, &t_Second), 0.0);
  EXPECT_EQ(t_First, 100);
  EXPECT_EQ(t_Second, 100);
}

TEST(DownscaleToCtmTest, ShrinksARasterPageToTheDeviceSizeOfTheUnitSquare) {
  cairo_surface_t* t_pImage = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 40);
  DrawingContext t_Context(t_pImage);
  // The test gives up its own reference here; the page lives on through the context's holder.
  cairo_surface_destroy(t_pImage);
  t_Context.setSourceRgba(0.0, 0.5, 1.0, 1.0);
  t_Context.paint();
  // cairo has to finish its pending drawing before the pixels are read directly.
  cairo_surface_flush(t_Context.holder().surface());
  uint32_t t_Colour;
  // The expected colour is read from the painted page, so the test needn't know cairo's rounding
  // or the byte order.
  std::memcpy(&t_Colour, cairo_image_surface_get_data(t_Context.holder().surface()), 4);
  t_Context.scale(4, 4);
  ASSERT_TRUE(t_Context.downscaleToCtm());
  cairo_surface_t* t_pSmall = t_Context.holder().surface();
  ASSERT_EQ(cairo_image_surface_get_width(t_pSmall), 4);
  ASSERT_EQ(cairo_image_surface_get_height(t_pSmall), 5);
  const uint8_t* t_pData = cairo_image_surface_get_data(t_pSmall);
  for (int t_Y = 0; t_Y < 5; ++t_Y) {
    for (int t_X = 0; t_X < 4; ++t_X) {
      uint32_t t_Pixel;
      std::memcpy(&t_Pixel, t_pData + t_Y * cairo_image_surface_get_stride(t_pSmall) + t_X * 4, 4);
      EXPECT_EQ(t_Pixel, t_Colour) << t_X << ", " << t_Y;
    }
  }
  // A new cairo context on the small page, starting from the identity.
  EXPECT_EQ(t_Context.getCtm(), Matrix());
  EXPECT_EQ(t_Context.status(), CAIRO_STATUS_SUCCESS);
}

TEST(DownscaleToCtmTest, NeverEnlargesAndNeedsARasterPage) {
  cairo_surface_t* t_pImage = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 40);
  DrawingContext t_Context(t_pImage);
  // The unit square now covers more than the page's 40 pixels along both sides, so the call
  // succeeds without replacing the surface.
  t_Context.scale(100, 100);
  EXPECT_TRUE(t_Context.downscaleToCtm());
  EXPECT_EQ(t_Context.holder().surface(), t_pImage);
  // The reference is held until after the comparison, so the pointer still names a living surface
  // there.
  cairo_surface_destroy(t_pImage);

  cairo_surface_t* t_pRecording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
  DrawingContext t_Vector(t_pRecording);
  cairo_surface_destroy(t_pRecording);
  EXPECT_FALSE(t_Vector.downscaleToCtm());
}

}  // namespace
