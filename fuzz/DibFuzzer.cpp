// Bitmap headers and data into an image resource's picture and mask. The
// first 40 bytes are the header as the caller's block holds it; a header
// that is read gets a block of exactly the bytes it describes (the rest of
// the input repeated), so that the sanitizers see any read beyond it.
//
// On success the picture has the header's size, and every pixel of an
// indexed bitmap is one of its palette's colours.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "renderer/include/ZubRendererBitmapInfo.h"
#include "renderer/resources/Dib.h"
#include "renderer/resources/ImageBuffer.h"

namespace {

// Larger blocks are valid but slow; the size checks are met before this.
constexpr int64_t kMaxBlock = 1 << 20;

bool InPalette(const std::vector<uint32_t>& a_Palette, uint32_t a_Pixel) {
  for (uint32_t t_Entry : a_Palette) {
    if ((t_Entry & 0xFFFFFF) == a_Pixel) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* a_pData, size_t a_Size) {
  if (a_Size < sizeof(BITMAPINFOHEADER)) {
    return 0;
  }
  BITMAPINFOHEADER t_Header;
  std::memcpy(&t_Header, a_pData, sizeof t_Header);
  DibImage t_Image;
  if (ReadDibHeader(t_Header, t_Image) != DibResult::kRead || t_Image.totalBytes > kMaxBlock) {
    return 0;
  }
  std::vector<uint8_t> t_Block(static_cast<size_t>(t_Image.totalBytes));
  for (size_t t_Index = 0; t_Index < t_Block.size(); ++t_Index) {
    t_Block[t_Index] = a_pData[t_Index % a_Size];
  }
  if (ReadDib(t_Block.data(), t_Image) != DibResult::kRead) {
    fuzz::Fail("the header was read alone but not in its block");
  }
  if (t_Image.format != kSourceBgr24 && t_Image.palette.empty()) {
    fuzz::Fail("an indexed bitmap without palette");
  }
  ImageBuffer t_Picture;
  if (!t_Picture.fillImage(t_Image.format, t_Image.pixels, t_Image.width, t_Image.height, t_Image.topDown,
                           t_Image.palette.data(), static_cast<int32_t>(t_Image.palette.size()))) {
    fuzz::Fail("no picture of %d x %d", t_Image.width, t_Image.height);
  }
  if (t_Picture.pixelWidth() != t_Image.width || t_Picture.pixelHeight() != t_Image.height) {
    fuzz::Fail("a picture of %d x %d for %d x %d", t_Picture.pixelWidth(), t_Picture.pixelHeight(), t_Image.width,
               t_Image.height);
  }
  if (t_Image.format != kSourceBgr24) {
    const uint8_t* t_pData = cairo_image_surface_get_data(t_Picture.surface());
    const int32_t t_Stride = cairo_image_surface_get_stride(t_Picture.surface());
    for (int32_t t_Y = 0; t_Y < t_Image.height; ++t_Y) {
      for (int32_t t_X = 0; t_X < t_Image.width; ++t_X) {
        uint32_t t_Pixel;
        std::memcpy(&t_Pixel, t_pData + int64_t{t_Y} * t_Stride + int64_t{t_X} * 4, 4);
        if (!InPalette(t_Image.palette, t_Pixel & 0xFFFFFF)) {
          fuzz::Fail("pixel (%d, %d) is 0x%06x, not in the palette", t_X, t_Y, t_Pixel & 0xFFFFFF);
        }
      }
    }
  }
  // 1- and 8-bit rows are as long as mask rows of their width.
  if (t_Image.format == kSourceIndexed1 || t_Image.format == kSourceIndexed8) {
    ImageBuffer t_Mask;
    const int32_t t_MaskFormat = t_Image.format == kSourceIndexed1 ? kSourceMask1 : kSourceGray8;
    if (!t_Mask.fillMask(t_MaskFormat, t_Image.pixels, t_Image.width, t_Image.height, t_Image.topDown,
                         (a_pData[0] & 1) != 0)) {
      fuzz::Fail("no mask of %d x %d", t_Image.width, t_Image.height);
    }
  }
  return 0;
}
