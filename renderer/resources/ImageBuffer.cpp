/*
 * Converts a caller's pixel rows into cairo image surfaces. fillImage and fillMask follow the same
 * path: create the surface, obtain its memory after a flush, convert row by row from the padded
 * source to cairo's stride, then mark the surface dirty. That order is cairo's rule for direct
 * access to pixels. Bottom-up sources are turned over on the way, so the surface always has its
 * top row first. sourceRowLength defines the source padding here and for the layout in Dib.cpp.
 */
#include "renderer/resources/ImageBuffer.h"

#include <cstring>

namespace {

int64_t RoundUp4(int64_t a_Bytes) { return (a_Bytes + 3) / 4 * 4; }

// An index past the end takes the last entry, so index 200 in a table of 3 gives entry 2. Without
// a table every index gives 0, black.
uint32_t PaletteEntry(const uint32_t* a_pPalette, int32_t a_PaletteSize, uint32_t a_Index) {
  if (a_pPalette == nullptr || a_PaletteSize <= 0) {
    return 0;
  }
  return a_pPalette[a_Index < static_cast<uint32_t>(a_PaletteSize) ? a_Index : a_PaletteSize - 1];
}

// Writes all four bytes, so the top byte of a palette entry reaches the surface, whereas
// StoreLowBytes leaves the fourth byte as it was.
void StorePixel(uint8_t* a_pTarget, int32_t a_X, uint32_t a_Pixel) {
  std::memcpy(a_pTarget + int64_t{a_X} * 4, &a_Pixel, 4);
}

// The three low-order bytes of a little-endian pixel, in memory order.
void StoreLowBytes(uint8_t* a_pTarget, int32_t a_X, const uint8_t* a_pBytes) {
  std::memcpy(a_pTarget + int64_t{a_X} * 4, a_pBytes, 3);
}

// Converts one row to 4 bytes per pixel and reads only the bytes that hold pixels, not the
// padding. An unknown format writes nothing.
void ConvertRow(const uint8_t* a_pSource, uint8_t* a_pTarget, int32_t a_Format, int32_t a_Width,
                const uint32_t* a_pPalette, int32_t a_PaletteSize) {
  switch (a_Format) {
    case kSourceGray8:
      for (int32_t t_X = 0; t_X < a_Width; ++t_X) {
        const uint8_t t_Gray[3] = {a_pSource[t_X], a_pSource[t_X], a_pSource[t_X]};
        StoreLowBytes(a_pTarget, t_X, t_Gray);
      }
      break;
    case kSourceIndexed1:
      for (int32_t t_X = 0; t_X < a_Width; ++t_X) {
        // The leftmost pixel is the highest bit of its byte: pixel 10 is bit 5 of byte 1.
        const uint32_t t_Index = (a_pSource[t_X / 8] >> (7 - t_X % 8)) & 1u;
        StorePixel(a_pTarget, t_X, PaletteEntry(a_pPalette, a_PaletteSize, t_Index));
      }
      break;
    case kSourceIndexed4:
      for (int32_t t_X = 0; t_X < a_Width; ++t_X) {
        const uint8_t t_Byte = a_pSource[t_X / 2];
        // The left pixel of each pair is in the high half of the byte.
        const uint32_t t_Index = t_X % 2 == 0 ? t_Byte >> 4 : t_Byte & 0x0Fu;
        StorePixel(a_pTarget, t_X, PaletteEntry(a_pPalette, a_PaletteSize, t_Index));
      }
      break;
    case kSourceIndexed8:
      for (int32_t t_X = 0; t_X < a_Width; ++t_X) {
        const uint32_t t_Entry = PaletteEntry(a_pPalette, a_PaletteSize, a_pSource[t_X]);
        uint8_t t_Bytes[4];
        std::memcpy(t_Bytes, &t_Entry, 4);
        StoreLowBytes(a_pTarget, t_X, t_Bytes);
      }
      break;
    case kSourceBgr24:
      for (int32_t t_X = 0; t_X < a_Width; ++t_X) {
        // The source already has blue, green, red in the order a little-endian pixel needs; only
        // the step differs, 3 bytes against 4.
        StoreLowBytes(a_pTarget, t_X, a_pSource + int64_t{t_X} * 3);
      }
      break;
    default:
      break;
  }
}

// The surface's pixels for writing, or null when it has none.
uint8_t* PixelsForWriting(cairo_surface_t* a_pSurface) {
  if (a_pSurface == nullptr || cairo_surface_status(a_pSurface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(a_pSurface) != CAIRO_SURFACE_TYPE_IMAGE) {
    return nullptr;
  }
  // Completes drawing still pending on the surface before its memory is touched directly.
  cairo_surface_flush(a_pSurface);
  return cairo_image_surface_get_data(a_pSurface);
}

void PixelsWritten(cairo_surface_t* a_pSurface) {
  // Tells cairo that the memory changed without its knowledge; otherwise it could go on using
  // content it had cached.
  cairo_surface_mark_dirty(a_pSurface);
  cairo_surface_flush(a_pSurface);
}

}  // namespace

bool ImageBuffer::createImageSurface(cairo_format_t a_Format, int32_t a_Width, int32_t a_Height, double a_X,
                                     double a_Y) {
  // An empty or negative size drops the previous surface, but leaves the stored position, format
  // and size as they were.
  if (a_Width <= 0 || a_Height <= 0) {
    setSurface(nullptr);
    return false;
  }
  m_PixelFormat = a_Format;
  // The base class takes the height before the width, the reverse of this method.
  SurfaceHolder::createImageSurface(a_Height, a_Width, a_Format);
  m_X = a_X;
  m_Y = a_Y;
  m_DataWidth = a_Width;
  m_DataHeight = a_Height;
  // cairo reports a failed creation through a surface in an error state rather than a null
  // pointer, so the status is needed as well.
  return surface() != nullptr && cairo_surface_status(surface()) == CAIRO_STATUS_SUCCESS;
}

// A surface of another type has no pixel size, so it counts as 0, as does no surface at all;
// pixelHeight does the same.
int32_t ImageBuffer::pixelWidth() const {
  cairo_surface_t* t_pSurface = effectiveSurface();
  return t_pSurface != nullptr && cairo_surface_get_type(t_pSurface) == CAIRO_SURFACE_TYPE_IMAGE
             ? cairo_image_surface_get_width(t_pSurface)
             : 0;
}

int32_t ImageBuffer::pixelHeight() const {
  cairo_surface_t* t_pSurface = effectiveSurface();
  return t_pSurface != nullptr && cairo_surface_get_type(t_pSurface) == CAIRO_SURFACE_TYPE_IMAGE
             ? cairo_image_surface_get_height(t_pSurface)
             : 0;
}

// a_pRows must hold a_Height rows of sourceRowLength bytes. An unknown format or an empty size
// also removes the surface of an earlier call, so no old image remains after such a failure.
bool ImageBuffer::fillImage(int32_t a_Format, const void* a_pRows, int32_t a_Width, int32_t a_Height, bool a_TopDown,
                            const uint32_t* a_pPalette, int32_t a_PaletteSize) {
  if (a_Format < kSourceGray8 || a_Format > kSourceBgr24) {
    setSurface(nullptr);
    return false;
  }
  if (!createRgb24(a_Width, a_Height, 0.0, 0.0)) {
    return false;
  }
  uint8_t* t_pTarget = PixelsForWriting(surface());
  if (t_pTarget == nullptr) {
    return false;
  }
  const auto* t_pSource = static_cast<const uint8_t*>(a_pRows);
  const ptrdiff_t t_RowLength = sourceRowLength(a_Format, a_Width);
  // Three bottom-up rows of 5 pixels at 24 bits are 16 bytes each: reading starts at byte 32 and
  // steps by -16.
  ptrdiff_t t_SourceStride = t_RowLength;
  if (!a_TopDown) {
    // The first row in memory is the bottom one: start at the last.
    t_pSource += t_RowLength * (a_Height - 1);
    t_SourceStride = -t_RowLength;
  }
  convertPixelRows(t_pSource, t_SourceStride, t_pTarget, cairo_image_surface_get_stride(surface()), a_Format,
                   a_Width, a_Height, a_pPalette, a_PaletteSize);
  PixelsWritten(surface());
  return true;
}

// Accepts only the 1-bit mask and 8-bit gray formats; any other drops the surface and answers
// false.
bool ImageBuffer::fillMask(int32_t a_Format, const void* a_pRows, int32_t a_Width, int32_t a_Height, bool a_TopDown,
                           bool a_Invert) {
  bool t_Made = false;
  if (a_Format == kSourceMask1) {
    t_Made = createMaskA1(a_Width, a_Height, 0.0, 0.0);
  } else if (a_Format == kSourceGray8) {
    t_Made = createMaskA8(a_Width, a_Height, 0.0, 0.0);
  } else {
    setSurface(nullptr);
  }
  uint8_t* t_pTarget = t_Made ? PixelsForWriting(surface()) : nullptr;
  if (t_pTarget == nullptr) {
    return false;
  }
  const auto* t_pSource = static_cast<const uint8_t*>(a_pRows);
  const ptrdiff_t t_RowLength = sourceRowLength(a_Format, a_Width);
  const ptrdiff_t t_TargetStride = cairo_image_surface_get_stride(surface());
  for (int32_t t_Y = 0; t_Y < a_Height; ++t_Y) {
    // Here the row number is mirrored instead of the stride: of 3 bottom-up rows, target row 0
    // takes source row 2.
    const int32_t t_SourceRow = a_TopDown ? t_Y : a_Height - 1 - t_Y;
    convertMaskRow(t_pSource + t_RowLength * t_SourceRow, t_pTarget + t_TargetStride * t_Y, a_Format, a_Width,
                   a_Invert);
  }
  PixelsWritten(surface());
  return true;
}

// Rows are padded to 4 bytes: 9 pixels at 1 bit take 4 bytes, 5 pixels at 24 bits take 16. The
// width is widened first so that the products cannot overflow, and an unknown format gives 0.
int64_t sourceRowLength(int32_t a_Format, int32_t a_Width) {
  const int64_t t_Width = a_Width;
  switch (a_Format) {
    case kSourceMask1:
      return (t_Width + 31) / 32 * 4;
    case kSourceGray8:
    case kSourceIndexed8:
      return RoundUp4(t_Width);
    case kSourceIndexed1:
      return RoundUp4((t_Width + 7) / 8);
    case kSourceIndexed4:
      return (4 * t_Width + 31) / 32 * 4;
    case kSourceBgr24:
      return RoundUp4(3 * t_Width);
    default:
      return 0;
  }
}

void convertPixelRows(const uint8_t* a_pSource, ptrdiff_t a_SourceStride, uint8_t* a_pTarget,
                      ptrdiff_t a_TargetStride, int32_t a_Format, int32_t a_Width, int32_t a_Height,
                      const uint32_t* a_pPalette, int32_t a_PaletteSize) {
  for (int32_t t_Y = 0; t_Y < a_Height; ++t_Y) {
    ConvertRow(a_pSource, a_pTarget, a_Format, a_Width, a_pPalette, a_PaletteSize);
    // No step past the last row: a bottom-up walk would leave the buffer.
    if (t_Y + 1 < a_Height) {
      a_pSource += a_SourceStride;
      a_pTarget += a_TargetStride;
    }
  }
}

// Converts a whole stride, padding included, so the source row must be padded as sourceRowLength
// says; both lengths are the width rounded up to 4 bytes. Inverting flips the padding too, which
// lies outside the image.
void convertMaskRow(const uint8_t* a_pSource, uint8_t* a_pTarget, int32_t a_Mode, int32_t a_Width, bool a_Invert) {
  const uint8_t t_Flip = a_Invert ? 0xFF : 0x00;
  if (a_Mode == kSourceMask1) {
    const int32_t t_Bytes = cairo_format_stride_for_width(CAIRO_FORMAT_A1, a_Width);
    for (int32_t t_Index = 0; t_Index < t_Bytes; ++t_Index) {
      uint8_t t_Byte = a_pSource[t_Index];
      // Reverses the bits of the byte by swapping halves, then pairs, then neighbours: 0xB0
      // becomes 0x0B, 0x0E and finally 0x0D. The source has its leftmost pixel in the highest bit,
      // cairo's A1 format on a little-endian machine in the lowest.
      t_Byte = static_cast<uint8_t>((t_Byte & 0xF0) >> 4 | (t_Byte & 0x0F) << 4);
      t_Byte = static_cast<uint8_t>((t_Byte & 0xCC) >> 2 | (t_Byte & 0x33) << 2);
      t_Byte = static_cast<uint8_t>((t_Byte & 0xAA) >> 1 | (t_Byte & 0x55) << 1);
      a_pTarget[t_Index] = t_Byte ^ t_Flip;
    }
  } else if (a_Mode == kSourceGray8) {
    const int32_t t_Bytes = cairo_format_stride_for_width(CAIRO_FORMAT_A8, a_Width);
    for (int32_t t_Index = 0; t_Index < t_Bytes; ++t_Index) {
      a_pTarget[t_Index] = a_pSource[t_Index] ^ t_Flip;
    }
  }
}
