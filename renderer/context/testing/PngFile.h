// Reads PNG files back with libpng (not with cairo, which wrote them), and a
// fake image writer that records what the renderer hands it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "renderer/include/ZubRendererImageWriter.h"

namespace testing_png {

// 8-bit RGBA pixels, rows top to bottom; width 0 when the file is no PNG.
struct Image {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;

  const uint8_t* at(uint32_t a_X, uint32_t a_Y) const { return &rgba[(static_cast<size_t>(a_Y) * width + a_X) * 4]; }
};

Image ReadPng(const std::string& a_Path);

// A picture made in a test: one letter per pixel, rows as strings, with a
// legend from letter to RGBA.
Image MakeImage(const std::vector<std::string>& a_Rows, const std::vector<std::pair<char, uint32_t>>& a_Legend);

// Whether the images match pixel by pixel; the first difference goes to a_pWhy.
bool SameImage(const Image& a_Actual, const Image& a_Expected, std::string* a_pWhy);

class FakeImageWriter : public ZubRendererImageWriter {
 public:
  struct Page {
    int32_t width;
    int32_t height;
    int32_t stride;
    uint32_t checksum;  // of the rows' width * 4 bytes, not of the padding
    std::string fileName;
  };

  int32_t write(const char* a_pFileName) override;
  void setImage(const void* a_pPixels, int32_t a_Width, int32_t a_Height, int32_t a_Stride) override;

  std::vector<std::string> calls;  // "setImage" and "write", in order
  std::vector<Page> pages;
  int32_t result = 1;

 private:
  Page m_Pending{};
};

// The checksum FakeImageWriter computes, over a_Height rows of a_Width pixels.
uint32_t PixelChecksum(const uint8_t* a_pPixels, int32_t a_Width, int32_t a_Height, int32_t a_Stride);

}  // namespace testing_png
