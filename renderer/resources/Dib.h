// A device-independent bitmap read from a caller's bytes, as the arguments
// of an image resource's createImage.
#pragma once

#include <cstdint>
#include <vector>

#include "renderer/include/ZubRendererBitmapInfo.h"

// What a bitmap's header describes, with its colour table copied out.
struct DibImage {
  int32_t format = 0;  // a source format of ImageBuffer.h
  int32_t width = 0;
  int32_t height = 0;
  bool topDown = false;
  const uint8_t* pixels = nullptr;
  std::vector<uint32_t> palette;
  // Where the colour table and the pixels begin, the entries the depth can
  // index (0 for 24 bits), and the bytes of header, colour table and pixels:
  // what the caller's block must hold.
  int64_t colorTableOffset = 0;
  int64_t colors = 0;
  int64_t pixelOffset = 0;
  int64_t totalBytes = 0;
};

enum class DibResult {
  kRead,
  // 32 bits per pixel, which draws nothing and says nothing.
  kNoImage,
  // Traced as a warning.
  kRefused,
};

// Checks a header and computes the layout it describes; pixels and palette
// stay empty.
DibResult ReadDibHeader(const BITMAPINFOHEADER& a_Header, DibImage& a_Image);

// Reads the header's fields with memcpy (the block need not be aligned) and
// checks every size before use; the block is trusted to hold what its header
// describes, since the interface passes no length.
DibResult ReadDib(const void* a_pDib, DibImage& a_Image);

// The colour tables of a bitmap without one of its own.
const std::vector<uint32_t>& DefaultPalette16();
const std::vector<uint32_t>& DefaultPalette256();
