#include "renderer/context/Downscale.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int64_t kWhole = int64_t{1} << 24;

// The source pixels one target pixel takes: the first with its coverage,
// then whole pixels at the ratio, then the rest of the box on the next one.
struct Span {
  int32_t first;
  uint32_t firstWeight;
  uint32_t wholeCount;
  uint32_t wholeWeight;
  uint32_t restWeight;

  uint32_t count() const { return 1 + wholeCount + (restWeight > 0 ? 1 : 0); }
  uint32_t weight(uint32_t a_Index) const {
    return a_Index == 0 ? firstWeight : (a_Index <= wholeCount ? wholeWeight : restWeight);
  }
};

// The spans of every target pixel along one axis. The source position moves
// past the first and the whole pixels, never past the pixel that takes the
// rest: that one is the next target pixel's first.
std::vector<Span> ComputeSpans(int32_t a_Source, int32_t a_Target) {
  std::vector<int32_t> t_Coverage(static_cast<size_t>(a_Target));
  const int64_t t_Ratio = computeCoverage(a_Source, a_Target, t_Coverage.data());
  std::vector<Span> t_Spans(static_cast<size_t>(a_Target));
  int32_t t_Position = 0;
  for (int32_t t_Index = 0; t_Index < a_Target; ++t_Index) {
    Span& t_Span = t_Spans[static_cast<size_t>(t_Index)];
    int64_t t_Box = kWhole - t_Coverage[static_cast<size_t>(t_Index)];
    t_Span.first = t_Position++;
    t_Span.firstWeight = static_cast<uint32_t>(t_Coverage[static_cast<size_t>(t_Index)]);
    t_Span.wholeCount = 0;
    t_Span.wholeWeight = static_cast<uint32_t>(std::min(t_Ratio, kWhole));
    while (t_Box >= t_Ratio) {
      ++t_Span.wholeCount;
      ++t_Position;
      t_Box -= t_Ratio;
    }
    t_Span.restWeight = static_cast<uint32_t>(t_Box);
  }
  return t_Spans;
}

uint32_t ReadPixel(const unsigned char* a_pRow, int32_t a_Index) {
  uint32_t t_Pixel;
  std::memcpy(&t_Pixel, a_pRow + static_cast<size_t>(a_Index) * 4, 4);
  return t_Pixel;
}

// Weighted channel sums of up to a few pixels, each channel shifted back by
// the 24 fraction bits. The weights of a span add up to 1 << 24, so every
// channel stays within 0 to 255.
struct ChannelSum {
  void add(uint32_t a_Pixel, uint32_t a_Weight) {
    for (int t_Channel = 0; t_Channel < 4; ++t_Channel) {
      sum[t_Channel] += static_cast<uint64_t>((a_Pixel >> (8 * t_Channel)) & 0xFF) * a_Weight;
    }
  }
  uint32_t pixel() const {
    uint32_t t_Pixel = 0;
    for (int t_Channel = 0; t_Channel < 4; ++t_Channel) {
      t_Pixel |= static_cast<uint32_t>(std::min<uint64_t>(sum[t_Channel] >> 24, 255)) << (8 * t_Channel);
    }
    return t_Pixel;
  }
  uint64_t sum[4] = {};
};

}  // namespace

double ctmScaledSize(cairo_t* a_pCairo, int32_t* a_pFirst, int32_t* a_pSecond) {
  if (a_pCairo == nullptr || a_pFirst == nullptr || a_pSecond == nullptr || *a_pFirst <= 0 || *a_pSecond <= 0) {
    return 0.0;
  }
  cairo_matrix_t t_Matrix;
  cairo_get_matrix(a_pCairo, &t_Matrix);
  const double t_A = t_Matrix.xx * t_Matrix.xx + t_Matrix.yx * t_Matrix.yx;
  const double t_C = t_Matrix.xy * t_Matrix.xy + t_Matrix.yy * t_Matrix.yy;
  const double t_B = t_Matrix.xx * t_Matrix.xy + t_Matrix.yx * t_Matrix.yy;
  const double t_Mean = (t_A + t_C) / 2;
  const double t_Radius = std::sqrt(((t_A - t_C) / 2) * ((t_A - t_C) / 2) + t_B * t_B);
  const double t_Max = std::sqrt(t_Mean + t_Radius);
  // Rounding may leave the difference a hair below zero for a degenerate axis.
  const double t_Min = std::sqrt(std::max(t_Mean - t_Radius, 0.0));
  const bool t_FirstLarger = *a_pFirst > *a_pSecond;
  const double t_AlongFirst = t_FirstLarger ? t_Max : t_Min;
  const double t_AlongSecond = t_FirstLarger ? t_Min : t_Max;

  const double t_X1 = std::floor(t_Matrix.x0 + 0.49);
  const double t_X2 = std::floor(t_Matrix.x0 + t_AlongFirst + 0.51) - 1;
  const double t_Width = std::fabs(t_X2 - t_X1) + 1;
  const double t_Y1 = std::floor(t_Matrix.y0 + 0.01);
  const double t_Y2 = std::ceil(t_Matrix.y0 + t_AlongSecond + 0.49);
  double t_Height = std::fabs(t_Y2 - t_Y1);
  if (t_Height == 0) {
    t_Height = 1;
  }
  // Only counts that a 32-bit extent holds are stored (NaN fails both tests).
  if (!(t_Width <= INT32_MAX) || !(t_Height <= INT32_MAX)) {
    return 0.0;
  }
  const double t_Factor =
      std::sqrt((t_Width * t_Height) / (static_cast<double>(*a_pFirst) * static_cast<double>(*a_pSecond)));
  *a_pFirst = static_cast<int32_t>(t_Width);
  *a_pSecond = static_cast<int32_t>(t_Height);
  return t_Factor;
}

int64_t computeCoverage(int32_t a_Source, int32_t a_Target, int32_t* a_pCoverage) {
  const int64_t t_Ratio = (static_cast<int64_t>(a_Target) << 24) / a_Source;
  const double t_Scale = static_cast<double>(a_Source) / a_Target;
  for (int32_t t_Index = 0; t_Index < a_Target; ++t_Index) {
    // Single precision, as the tables have always been computed.
    const float t_Left = static_cast<float>(t_Index * t_Scale);
    const float t_Right = static_cast<float>((t_Index + 1) * t_Scale);
    const double t_RightFraction = t_Right - std::floor(t_Right);
    const double t_LeftFraction = std::ceil(t_Left) - t_Left;
    int64_t t_Count = static_cast<int64_t>(std::floor(t_Right)) - static_cast<int64_t>(std::ceil(t_Left));
    if (t_LeftFraction == 0) {
      --t_Count;
    }
    const int64_t t_Overage = static_cast<int64_t>(static_cast<double>(t_Ratio) * t_RightFraction);
    // Rounding at the ends (and enlarging) can push the first weight outside
    // one whole pixel; a weight is never negative nor more than the box.
    a_pCoverage[t_Index] =
        static_cast<int32_t>(std::clamp(kWhole - (t_Count * t_Ratio + t_Overage), int64_t{0}, kWhole));
  }
  return t_Ratio;
}

bool resampleArea(const unsigned char* a_pSource, int32_t a_SourceStride, int32_t a_SourceWidth, int32_t a_SourceHeight,
                  int32_t a_TargetWidth, int32_t a_TargetHeight, uint16_t a_FirstColumn, uint16_t a_FirstRow,
                  uint16_t a_Columns, uint16_t a_Rows, unsigned char* a_pTarget, int32_t a_TargetStride) {
  const auto t_InRange = [](int32_t a_Side) { return a_Side >= 1 && a_Side <= kMaxPixelSide; };
  if (a_pSource == nullptr || a_pTarget == nullptr || !t_InRange(a_SourceWidth) || !t_InRange(a_SourceHeight) ||
      !t_InRange(a_TargetWidth) || !t_InRange(a_TargetHeight)) {
    return false;
  }
  const int64_t t_SourceStride = a_SourceStride / 4 * int64_t{4};
  const int64_t t_TargetStride = a_TargetStride / 4 * int64_t{4};
  if (t_SourceStride < int64_t{a_SourceWidth} * 4 || (a_Rows > 1 && t_TargetStride < int64_t{a_Columns} * 4) ||
      int32_t{a_FirstColumn} + a_Columns > a_TargetWidth || int32_t{a_FirstRow} + a_Rows > a_TargetHeight) {
    return false;
  }
  if (a_Columns == 0 || a_Rows == 0) {
    return true;
  }
  try {
    const std::vector<Span> t_ColumnSpans = ComputeSpans(a_SourceWidth, a_TargetWidth);
    const std::vector<Span> t_RowSpans = ComputeSpans(a_SourceHeight, a_TargetHeight);
    uint32_t t_BufferRows = 0;
    for (uint32_t t_Row = a_FirstRow; t_Row < uint32_t{a_FirstRow} + a_Rows; ++t_Row) {
      t_BufferRows = std::max(t_BufferRows, t_RowSpans[t_Row].count());
    }
    std::vector<uint32_t> t_Buffer(static_cast<size_t>(t_BufferRows) * a_Columns);

    for (uint32_t t_Row = 0; t_Row < a_Rows; ++t_Row) {
      const Span& t_RowSpan = t_RowSpans[a_FirstRow + t_Row];
      // Reads past the end (a rest left by rounding) take the last row or
      // pixel: nothing outside the source is read.
      for (uint32_t t_Part = 0; t_Part < t_RowSpan.count(); ++t_Part) {
        const int64_t t_SourceRow = std::min<int64_t>(int64_t{t_RowSpan.first} + t_Part, a_SourceHeight - 1);
        const unsigned char* t_pRow = a_pSource + t_SourceRow * t_SourceStride;
        uint32_t* t_pBufferRow = t_Buffer.data() + static_cast<size_t>(t_Part) * a_Columns;
        for (uint32_t t_Column = 0; t_Column < a_Columns; ++t_Column) {
          const Span& t_Span = t_ColumnSpans[a_FirstColumn + t_Column];
          ChannelSum t_Sum;
          for (uint32_t t_Pixel = 0; t_Pixel < t_Span.count(); ++t_Pixel) {
            const int32_t t_Index = std::min<int32_t>(t_Span.first + static_cast<int32_t>(t_Pixel), a_SourceWidth - 1);
            t_Sum.add(ReadPixel(t_pRow, t_Index), t_Span.weight(t_Pixel));
          }
          t_pBufferRow[t_Column] = t_Sum.pixel();
        }
      }
      unsigned char* t_pTargetRow = a_pTarget + static_cast<int64_t>(t_Row) * t_TargetStride;
      for (uint32_t t_Column = 0; t_Column < a_Columns; ++t_Column) {
        ChannelSum t_Sum;
        for (uint32_t t_Part = 0; t_Part < t_RowSpan.count(); ++t_Part) {
          t_Sum.add(t_Buffer[static_cast<size_t>(t_Part) * a_Columns + t_Column], t_RowSpan.weight(t_Part));
        }
        const uint32_t t_Pixel = t_Sum.pixel();
        std::memcpy(t_pTargetRow + static_cast<size_t>(t_Column) * 4, &t_Pixel, 4);
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}
