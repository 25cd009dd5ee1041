// An image resource's picture or mask: a surface holder on a cairo image
// surface, with the rectangle its data describes and its cairo format, and
// the conversion of a caller's bitmap rows into it.
//
// Source rows are device-independent-bitmap style, each padded to 4 bytes,
// in one of these source formats:
//   0 1-bit mask            2 8 bits: gray (images) or coverage (masks)
//   3 1-bit palette         4 4-bit palette      5 8-bit palette
//   6 24 bits, blue green red
// Palette entries are 0x00RRGGBB, cairo's native pixel layout.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>

#include "renderer/context/SurfaceHolder.h"

enum SourceFormat : int32_t {
  kSourceMask1 = 0,
  kSourceGray8 = 2,
  kSourceIndexed1 = 3,
  kSourceIndexed4 = 4,
  kSourceIndexed8 = 5,
  kSourceBgr24 = 6,
};

class ImageBuffer : public SurfaceHolder {
 public:
  // False for an empty size (the holder then has no surface) or when cairo
  // cannot make the surface.
  bool createImageSurface(cairo_format_t a_Format, int32_t a_Width, int32_t a_Height, double a_X, double a_Y);
  bool createMaskA1(int32_t a_Width, int32_t a_Height, double a_X, double a_Y) {
    return createImageSurface(CAIRO_FORMAT_A1, a_Width, a_Height, a_X, a_Y);
  }
  bool createMaskA8(int32_t a_Width, int32_t a_Height, double a_X, double a_Y) {
    return createImageSurface(CAIRO_FORMAT_A8, a_Width, a_Height, a_X, a_Y);
  }
  bool createRgb24(int32_t a_Width, int32_t a_Height, double a_X, double a_Y) {
    return createImageSurface(CAIRO_FORMAT_RGB24, a_Width, a_Height, a_X, a_Y);
  }

  // The picture of an image resource: an RGB24 surface of the rows' size,
  // filled from a_Height rows of a source format 2 to 6 (bottom-up unless
  // a_TopDown). False, and no surface, for any other format or a size the
  // surface cannot have.
  bool fillImage(int32_t a_Format, const void* a_pRows, int32_t a_Width, int32_t a_Height, bool a_TopDown,
                 const uint32_t* a_pPalette, int32_t a_PaletteSize);
  // A mask: source format 0 into an A1 surface, 2 into an A8 surface.
  bool fillMask(int32_t a_Format, const void* a_pRows, int32_t a_Width, int32_t a_Height, bool a_TopDown,
                bool a_Invert);

  // Pixel width and height of the effective surface; 0 by 0 when it is no
  // image surface.
  int32_t pixelWidth() const;
  int32_t pixelHeight() const;
  double dataX() const { return m_X; }
  double dataY() const { return m_Y; }
  double dataWidth() const { return m_DataWidth; }
  double dataHeight() const { return m_DataHeight; }
  // The cairo format of the last surface made; -1 before.
  int32_t pixelFormat() const { return m_PixelFormat; }

 private:
  double m_X = 0.0;
  double m_Y = 0.0;
  double m_DataWidth = 0.0;
  double m_DataHeight = 0.0;
  int32_t m_PixelFormat = -1;
};

// Bytes of one source row of a_Width pixels; 0 for a format without rows.
int64_t sourceRowLength(int32_t a_Format, int32_t a_Width);

// a_Height rows of a_Width pixels into 32-bit target pixels; after each row
// the source moves by a_SourceStride (negative walks upwards) and the target
// by a_TargetStride. Where a pixel takes three bytes, only the low three of
// the target pixel are written. An index beyond the palette takes its last
// entry (black without a palette).
void convertPixelRows(const uint8_t* a_pSource, ptrdiff_t a_SourceStride, uint8_t* a_pTarget,
                      ptrdiff_t a_TargetStride, int32_t a_Format, int32_t a_Width, int32_t a_Height,
                      const uint32_t* a_pPalette, int32_t a_PaletteSize);

// One mask row, as many bytes as cairo's stride for the width in the target
// format: mode 0 bit-reverses each byte (the source's leftmost pixel is its
// most significant bit, A1's its least), mode 2 copies; a_Invert
// complements. Other modes do nothing.
void convertMaskRow(const uint8_t* a_pSource, uint8_t* a_pTarget, int32_t a_Mode, int32_t a_Width, bool a_Invert);
