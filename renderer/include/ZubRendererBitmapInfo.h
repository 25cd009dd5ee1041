// The header of a device-independent bitmap as createImageFromDib reads it:
// the Windows record's fields in their order, with fixed-width types. Its
// colour table follows it (biSize bytes after its start), then the pixels.
#pragma once

#include <cstdint>

// biCompression: plain rows, and the 16- and 32-bit masks that precede them.
constexpr uint32_t kBitmapRgb = 0;
constexpr uint32_t kBitmapBitFields = 3;

struct BITMAPINFOHEADER {
  uint32_t biSize;
  int32_t biWidth;
  // Negative for rows stored top-down.
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "the Windows layout");
