/*
 * Works out the layout of a device-independent bitmap from its header and gives access to its
 * pixels. ReadDib copies the header out and passes it to ReadDibHeader, which refuses what cannot
 * be drawn and computes offsets and sizes in 64 bits; only after kRead does ReadDib touch anything
 * behind the header. The pixels are not copied: DibImage points into the caller's block, which
 * must outlive its use, whereas the palette is the image's own. The default palettes are built on
 * first use and kept for the life of the process.
 */
#include "renderer/resources/Dib.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/CError.h"
#include "renderer/context/SurfaceHolder.h"
#include "renderer/include/ZubRendererBitmapInfo.h"
#include "renderer/resources/ImageBuffer.h"

namespace {

// Colours as 0xRRGGBB. The order matters to MakePalette256, which puts the first eight at the
// start of its table and the last eight at the end.
constexpr uint32_t kColors16[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                    0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                    0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

bool Contains(const std::vector<uint32_t>& a_Colors, uint32_t a_Color) {
  for (uint32_t t_Color : a_Colors) {
    if (t_Color == a_Color) {
      return true;
    }
  }
  return false;
}

// Builds 256 entries from three groups: 24 at the head (8 + 2 + 14 grays), 181 from the colour
// cube and 51 at the tail (14 reds, 14 greens, 13 blues, 2 + 8). The tail is made before the cube,
// because the cube has to skip its colours, but is appended last.
std::vector<uint32_t> MakePalette256() {
  std::vector<uint32_t> t_Head(kColors16, kColors16 + 8);
  t_Head.push_back(0xC0DCC0);
  t_Head.push_back(0xA6CAF0);
  for (uint32_t t_Step = 14; t_Step >= 1; --t_Step) {
    t_Head.push_back(t_Step * 0x111111);
  }
  // The tail's groups, which the colour cube leaves out.
  std::vector<uint32_t> t_Tail;
  for (uint32_t t_Step = 14; t_Step >= 1; --t_Step) {
    t_Tail.push_back(t_Step * 0x110000);
  }
  for (uint32_t t_Step = 14; t_Step >= 1; --t_Step) {
    t_Tail.push_back(t_Step * 0x001100);
  }
  // Stops at 2, unlike the reds and greens; a fourteenth blue would make 257 entries.
  for (uint32_t t_Step = 14; t_Step >= 2; --t_Step) {
    t_Tail.push_back(t_Step * 0x000011);
  }
  t_Tail.push_back(0xFFFBF0);
  t_Tail.push_back(0xA0A0A4);
  t_Tail.insert(t_Tail.end(), kColors16 + 8, kColors16 + 16);

  // 181 colours of the 6 x 6 x 6 cube, red varying slowest, without grays
  // and without what the other groups hold.
  std::vector<uint32_t> t_Palette = t_Head;
  for (int32_t t_Red = 5; t_Red >= 0; --t_Red) {
    for (int32_t t_Green = 5; t_Green >= 0; --t_Green) {
      for (int32_t t_Blue = 5; t_Blue >= 0; --t_Blue) {
        // Multiplies all three components at once. None exceeds 5 and 5 * 0x33 is 0xFF, so nothing
        // carries into the next: 5, 2, 0 gives 0xFF6600.
        const uint32_t t_Color = 0x33u * (t_Red << 16 | t_Green << 8 | t_Blue);
        // After the exclusions 192 colours of the cube remain. The size check drops the last 11 in
        // walking order, all without red.
        if ((t_Red == t_Green && t_Green == t_Blue) || Contains(t_Head, t_Color) || Contains(t_Tail, t_Color) ||
            t_Palette.size() == 24 + 181) {
          continue;
        }
        t_Palette.push_back(t_Color);
      }
    }
  }
  t_Palette.insert(t_Palette.end(), t_Tail.begin(), t_Tail.end());
  return t_Palette;
}

int32_t SourceFormatForDepth(uint16_t a_BitCount) {
  switch (a_BitCount) {
    case 1:
      return kSourceIndexed1;
    case 4:
      return kSourceIndexed4;
    case 8:
      return kSourceIndexed8;
    case 24:
      return kSourceBgr24;
    default:
      return -1;
  }
}

}  // namespace

const std::vector<uint32_t>& DefaultPalette16() {
  static const std::vector<uint32_t> s_Palette(kColors16, kColors16 + 16);
  return s_Palette;
}

const std::vector<uint32_t>& DefaultPalette256() {
  static const std::vector<uint32_t> s_Palette = MakePalette256();
  return s_Palette;
}

// a_Image is written only after all checks have passed, so any result but kRead leaves it as it
// was.
DibResult ReadDibHeader(const BITMAPINFOHEADER& a_Header, DibImage& a_Image) {
  if (a_Header.biBitCount == 32) {
    return DibResult::kNoImage;
  }
  const int32_t t_Format = SourceFormatForDepth(a_Header.biBitCount);
  if (t_Format < 0) {
    CError::Warning("Renderer: unsupported bit depth %d", a_Header.biBitCount);
    return DibResult::kRefused;
  }
  if (a_Header.biCompression != kBitmapRgb) {
    CError::Warning("Renderer: unsupported bitmap compression %u", a_Header.biCompression);
    return DibResult::kRefused;
  }
  // Widened before taking the absolute value, since -2147483648 has no positive counterpart in 32
  // bits.
  const int64_t t_Rows = std::llabs(int64_t{a_Header.biHeight});
  if (PixelSide(a_Header.biWidth) == 0 || PixelSide(static_cast<double>(t_Rows)) == 0) {
    CError::Warning("Renderer: unsupported bitmap size %d x %d", a_Header.biWidth, a_Header.biHeight);
    return DibResult::kRefused;
  }

  // The longer headers (108 and 124 bytes) put the colour table further.
  const int64_t t_HeaderSize = a_Header.biSize < sizeof a_Header ? int64_t{sizeof a_Header} : a_Header.biSize;
  int64_t t_Colors = a_Header.biClrUsed;
  // A count of zero stands for the full table, 16 entries at 4 bits. At 24 bits it stays zero, but
  // a nonzero count there still moves the pixels back.
  if (t_Colors == 0 && a_Header.biBitCount <= 8) {
    t_Colors = int64_t{1} << a_Header.biBitCount;
  }
  // A 4-bit bitmap of 10 x 3 with a 40-byte header and no count has its pixels at 40 + 4 * 16 =
  // 104; three rows of 8 bytes bring the total to 128.
  const int64_t t_PixelOffset = t_HeaderSize + 4 * t_Colors;
  const int64_t t_Total = t_PixelOffset + sourceRowLength(t_Format, a_Header.biWidth) * t_Rows;
  if (t_Total > INT32_MAX) {
    CError::Warning("Renderer: bitmap of %lld bytes refused", static_cast<long long>(t_Total));
    return DibResult::kRefused;
  }
  a_Image.format = t_Format;
  a_Image.width = a_Header.biWidth;
  a_Image.height = static_cast<int32_t>(t_Rows);
  a_Image.topDown = a_Header.biHeight < 0;
  a_Image.pixels = nullptr;
  a_Image.palette.clear();
  a_Image.colorTableOffset = t_HeaderSize;
  // Limits the entries to copy, not the offset: 300 colours at 8 bits give 256 entries, while the
  // pixels still begin after all 300.
  a_Image.colors = t_Format == kSourceBgr24 ? 0 : std::min(t_Colors, int64_t{1} << a_Header.biBitCount);
  a_Image.pixelOffset = t_PixelOffset;
  a_Image.totalBytes = t_Total;
  return DibResult::kRead;
}

DibResult ReadDib(const void* a_pDib, DibImage& a_Image) {
  const auto* t_pBytes = static_cast<const uint8_t*>(a_pDib);
  BITMAPINFOHEADER t_Header;
  std::memcpy(&t_Header, t_pBytes, sizeof t_Header);
  const DibResult t_Result = ReadDibHeader(t_Header, a_Image);
  if (t_Result != DibResult::kRead) {
    return t_Result;
  }
  a_Image.pixels = t_pBytes + a_Image.pixelOffset;
  if (a_Image.format == kSourceBgr24) {
    return DibResult::kRead;
  }
  if (a_Image.colors == 0) {
    a_Image.palette = a_Image.format == kSourceIndexed1   ? std::vector<uint32_t>{0xFFFFFF, 0x000000}
                      : a_Image.format == kSourceIndexed4 ? DefaultPalette16()
                                                          : DefaultPalette256();
    return DibResult::kRead;
  }
  // Entries beyond what the depth can index are never looked at.
  a_Image.palette.resize(static_cast<size_t>(a_Image.colors));
  // memcpy because the table may lie at any address; entries are taken as whole 32-bit words, the
  // fourth byte included.
  std::memcpy(a_Image.palette.data(), t_pBytes + a_Image.colorTableOffset, a_Image.palette.size() * 4);
  return DibResult::kRead;
}
