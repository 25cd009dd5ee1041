// The raster downscaler over any sizes, windows and strides: a small source
// image and a target window in buffers of exactly the bytes they need, so
// that the sanitizers see any read or write outside them.
//
// An input is
//   1 byte each   source width, source height (1 to 64), target width,
//                 target height (0 to 64: 0 and sizes above the source too)
//   1 byte each   first target column, first target row, columns, rows
//                 (0 to 71: windows inside the target and beyond it)
//   1 byte        source row padding in bytes (0 to 15: odd strides too)
//   1 byte        target row padding in bytes (-4 to 11: short rows too)
//   the rest      source pixels, repeated as needed
// Whatever the answer, bytes outside the window's pixels stay as they were;
// on success every channel of every target pixel lies between the least
// and the largest value of that channel in the source (weights are never
// negative and add up to one pixel), and equal sizes copy the source.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "renderer/context/Downscale.h"

namespace {

constexpr size_t kHeader = 10;
constexpr uint8_t kUntouched = 0xA5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* a_pData, size_t a_Size) {
  if (a_Size < kHeader + 1) {
    return 0;
  }
  const int32_t t_SourceWidth = a_pData[0] % 64 + 1;
  const int32_t t_SourceHeight = a_pData[1] % 64 + 1;
  const int32_t t_TargetWidth = a_pData[2] % 65;
  const int32_t t_TargetHeight = a_pData[3] % 65;
  const uint16_t t_Column = a_pData[4] % 72;
  const uint16_t t_Row = a_pData[5] % 72;
  const uint16_t t_Columns = a_pData[6] % 72;
  const uint16_t t_Rows = a_pData[7] % 72;
  const int32_t t_SourceStride = t_SourceWidth * 4 + a_pData[8] % 16;
  const int32_t t_TargetStride = t_Columns * 4 + a_pData[9] % 16 - 4;

  // Rows lie at strides rounded down to whole pixels.
  const int32_t t_SourceRow = t_SourceStride / 4 * 4;
  const int32_t t_TargetRow = t_TargetStride / 4 * 4;
  std::vector<uint8_t> t_Source(static_cast<size_t>(t_SourceStride) * t_SourceHeight);
  uint8_t t_Least[4] = {255, 255, 255, 255};
  uint8_t t_Largest[4] = {0, 0, 0, 0};
  for (size_t t_Index = 0; t_Index < t_Source.size(); ++t_Index) {
    t_Source[t_Index] = a_pData[kHeader + t_Index % (a_Size - kHeader)];
  }
  for (int32_t t_Y = 0; t_Y < t_SourceHeight; ++t_Y) {
    for (int32_t t_X = 0; t_X < t_SourceWidth * 4; ++t_X) {
      const uint8_t t_Value = t_Source[static_cast<size_t>(t_Y) * t_SourceRow + t_X];
      t_Least[t_X % 4] = std::min(t_Least[t_X % 4], t_Value);
      t_Largest[t_X % 4] = std::max(t_Largest[t_X % 4], t_Value);
    }
  }

  // The last row ends with its last pixel: no padding after it to hide in.
  const int64_t t_TargetBytes =
      t_Rows == 0 ? 0 : int64_t{t_Rows - 1} * std::max(t_TargetRow, 0) + int64_t{t_Columns} * 4;
  std::vector<uint8_t> t_Target(static_cast<size_t>(std::max<int64_t>(t_TargetBytes, 1)), kUntouched);

  const bool t_Result =
      resampleArea(t_Source.data(), t_SourceStride, t_SourceWidth, t_SourceHeight, t_TargetWidth, t_TargetHeight,
                   t_Column, t_Row, t_Columns, t_Rows, t_Target.data(), t_TargetStride);
  for (size_t t_Index = 0; t_Index < t_Target.size(); ++t_Index) {
    // A single row is read without its stride.
    const size_t t_InRow = t_Rows > 1 && t_TargetRow > 0 ? t_Index % static_cast<size_t>(t_TargetRow) : t_Index;
    const bool t_InWindow = t_Result && t_TargetBytes > 0 && t_InRow < static_cast<size_t>(t_Columns) * 4;
    if (!t_InWindow) {
      if (t_Target[t_Index] != kUntouched) {
        fuzz::Fail("byte %zu outside the window was written", t_Index);
      }
      continue;
    }
    const uint8_t t_Value = t_Target[t_Index];
    if (t_Value < t_Least[t_InRow % 4] || t_Value > t_Largest[t_InRow % 4]) {
      fuzz::Fail("channel %zu is %u, outside the source's %u to %u", t_InRow % 4, t_Value, t_Least[t_InRow % 4],
                 t_Largest[t_InRow % 4]);
    }
  }
  if (t_Result && t_SourceWidth == t_TargetWidth && t_SourceHeight == t_TargetHeight) {
    for (uint16_t t_Y = 0; t_Y < t_Rows; ++t_Y) {
      const uint8_t* t_pFrom = t_Source.data() + static_cast<size_t>(t_Row + t_Y) * t_SourceRow + t_Column * 4u;
      if (std::memcmp(t_pFrom, t_Target.data() + static_cast<size_t>(t_Y) * t_TargetRow, t_Columns * 4u) != 0) {
        fuzz::Fail("equal sizes did not copy row %u", t_Y);
      }
    }
  }
  return 0;
}
