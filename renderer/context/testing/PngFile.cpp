/*
 * Supplies both sides of an image comparison. ReadPng brings a file to plain RGBA bytes, MakeImage
 * builds the expected picture in the same layout, and SameImage reports where they first differ.
 * For output that goes to an image writer, the fake one keeps a checksum and the measurements of
 * each page instead of its pixels.
 */
#include "renderer/context/testing/PngFile.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace testing_png {

Image ReadPng(const std::string& a_Path) {
  Image t_Image;
  png_image t_Png{};
  t_Png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&t_Png, a_Path.c_str())) {
    return t_Image;
  }
  // Straight (not premultiplied) 8-bit RGBA, whatever the file holds.
  t_Png.format = PNG_FORMAT_RGBA;
  // The size depends on the format, so the format has to be set first; for RGBA it is width *
  // height * 4 bytes.
  t_Image.rgba.resize(PNG_IMAGE_SIZE(t_Png));
  if (!png_image_finish_read(&t_Png, nullptr, t_Image.rgba.data(), 0, nullptr)) {
    png_image_free(&t_Png);
    t_Image.rgba.clear();
    return t_Image;
  }
  // The dimensions are filled in only after the pixels were read, so a failed read leaves width 0.
  t_Image.width = t_Png.width;
  t_Image.height = t_Png.height;
  return t_Image;
}

Image MakeImage(const std::vector<std::string>& a_Rows, const std::vector<std::pair<char, uint32_t>>& a_Legend) {
  Image t_Image;
  t_Image.height = static_cast<uint32_t>(a_Rows.size());
  // The first row sets the width. The other rows must be as long, or at() finds the wrong pixels.
  t_Image.width = a_Rows.empty() ? 0 : static_cast<uint32_t>(a_Rows[0].size());
  for (const std::string& t_Row : a_Rows) {
    for (char t_Letter : t_Row) {
      // A letter missing from the legend becomes fully transparent black; if a letter is listed
      // twice, the last entry counts.
      uint32_t t_Rgba = 0;
      for (const auto& [t_Key, t_Value] : a_Legend) {
        if (t_Key == t_Letter) {
          t_Rgba = t_Value;
        }
      }
      // Writes the highest byte first, so the bytes lie as red, green, blue, alpha whatever the
      // machine's byte order: 0xFF0000FF gives FF 00 00 FF, an opaque red.
      for (int t_Shift = 24; t_Shift >= 0; t_Shift -= 8) {
        t_Image.rgba.push_back(static_cast<uint8_t>(t_Rgba >> t_Shift));
      }
    }
  }
  return t_Image;
}

bool SameImage(const Image& a_Actual, const Image& a_Expected, std::string* a_pWhy) {
  char t_Text[160];
  if (a_Actual.width != a_Expected.width || a_Actual.height != a_Expected.height) {
    std::snprintf(t_Text, sizeof(t_Text), "size %ux%u, expected %ux%u", a_Actual.width, a_Actual.height,
                  a_Expected.width, a_Expected.height);
    *a_pWhy = t_Text;
    return false;
  }
  for (uint32_t t_Y = 0; t_Y < a_Actual.height; ++t_Y) {
    for (uint32_t t_X = 0; t_X < a_Actual.width; ++t_X) {
      const uint8_t* t_pA = a_Actual.at(t_X, t_Y);
      const uint8_t* t_pE = a_Expected.at(t_X, t_Y);
      if (t_pA[0] != t_pE[0] || t_pA[1] != t_pE[1] || t_pA[2] != t_pE[2] || t_pA[3] != t_pE[3]) {
        std::snprintf(t_Text, sizeof(t_Text), "pixel (%u, %u) is %02x%02x%02x%02x, expected %02x%02x%02x%02x", t_X, t_Y,
                      t_pA[0], t_pA[1], t_pA[2], t_pA[3], t_pE[0], t_pE[1], t_pE[2], t_pE[3]);
        *a_pWhy = t_Text;
        return false;
      }
    }
  }
  return true;
}

uint32_t PixelChecksum(const uint8_t* a_pPixels, int32_t a_Width, int32_t a_Height, int32_t a_Stride) {
  uint32_t t_Sum = 2166136261u;  // FNV-1a
  for (int32_t t_Y = 0; t_Y < a_Height; ++t_Y) {
    const uint8_t* t_pRow = a_pPixels + static_cast<ptrdiff_t>(t_Y) * a_Stride;
    for (int32_t t_Byte = 0; t_Byte < a_Width * 4; ++t_Byte) {
      // The product wraps modulo 2 to the power 32, as the hash intends.
      t_Sum = (t_Sum ^ t_pRow[t_Byte]) * 16777619u;
    }
  }
  return t_Sum;
}

int32_t FakeImageWriter::write(const char* a_pFileName) {
  calls.emplace_back("write");
  m_Pending.fileName = a_pFileName != nullptr ? a_pFileName : "(null)";
  // The page is recorded whatever result says, so a test can make writing fail and still see what
  // was handed over.
  pages.push_back(m_Pending);
  return result;
}

void FakeImageWriter::setImage(const void* a_pPixels, int32_t a_Width, int32_t a_Height, int32_t a_Stride) {
  calls.emplace_back("setImage");
  // The checksum is taken at once and no pointer is kept, so the caller may reuse its pixels. The
  // name stays empty until write.
  m_Pending = Page{a_Width, a_Height, a_Stride,
                   PixelChecksum(static_cast<const uint8_t*>(a_pPixels), a_Width, a_Height, a_Stride), ""};
}

}  // namespace testing_png
