// The caller's image writer: receives every raster page as 32-bit pixel rows
// and encodes it into a file in the caller's format.
//
// Calls, per page: setImage, then write with the page file's name. The pixels
// are rows from top to bottom, each pixel a native-endian 32-bit value in
// cairo's ARGB32 layout (alpha premultiplied) or RGB24 layout (top byte
// unused); they stay valid only until write returns.
#pragma once

#include <cstdint>

class ZubRendererImageWriter {
 public:
  // The first slot; the library never calls it.
  virtual ~ZubRendererImageWriter() = default;
  // Encodes the image of the last setImage into the file; the library does
  // not look at the result.
  virtual int32_t write(const char* a_pFileName) = 0;
  virtual void setImage(const void* a_pPixels, int32_t a_Width, int32_t a_Height, int32_t a_Stride) = 0;
};
