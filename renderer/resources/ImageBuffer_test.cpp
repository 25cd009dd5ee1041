/*
 * Checks the conversion of bitmap data from the smallest step up: row lengths, pixel and mask rows
 * in plain arrays, then whole fills of an ImageBuffer, and last complete bitmap blocks that
 * ReadDib takes apart and fillImage turns into a picture. The row tests write into targets filled
 * beforehand with a marker, so that a byte left alone can be told from one written. The fill tests
 * reuse one buffer across calls, which shows that a refused call also drops the surface made
 * before it. Rows are given in memory order, so for a bottom-up bitmap the first one is the bottom
 * of the picture.
 */
#include "renderer/resources/ImageBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "renderer/context/testing/TraceCapture.h"
#include "renderer/include/ZubRendererBitmapInfo.h"
#include "renderer/resources/Dib.h"

namespace {

// Written without a fourth byte, so the same constant serves as a palette entry and as the value
// Pixel returns.
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

// The low three bytes of the picture's pixel (RGB24's fourth means nothing).
uint32_t Pixel(const ImageBuffer& a_Buffer, int32_t a_X, int32_t a_Y) {
  cairo_surface_t* t_pSurface = a_Buffer.surface();
  // Cairo asks for a flush before a surface's memory is read directly, since drawing may still be
  // pending.
  cairo_surface_flush(t_pSurface);
  uint32_t t_Pixel;
  // Rows are found by cairo's stride, not by width times four. The copy into a uint32_t reads the
  // pixel in native byte order, so it compares as 0x00RRGGBB on any machine.
  std::memcpy(&t_Pixel,
              cairo_image_surface_get_data(t_pSurface) + a_Y * cairo_image_surface_get_stride(t_pSurface) + a_X * 4,
              4);
  return t_Pixel & 0xFFFFFF;
}

// The index counts bytes, not pixels: in an A8 row they are the same, while in an A1 row byte 0
// holds pixels 0 to 7 and byte 1 starts at pixel 8.
uint8_t MaskByte(const ImageBuffer& a_Buffer, int32_t a_Index, int32_t a_Y) {
  cairo_surface_t* t_pSurface = a_Buffer.surface();
  return cairo_image_surface_get_data(t_pSurface)[a_Y * cairo_image_surface_get_stride(t_pSurface) + a_Index];
}

// The length is the row's bits rounded up to whole bytes, then to a multiple of 4. For 33 pixels,
// 1 bit each gives 5 bytes and so 8, 4 bits give 17 and so 20, 24 bits give 99 and so 100. Formats
// 1 and 7 have no rows and give 0. The widest case, 32767 pixels of 24 bits, is 98301 bytes and
// pads to 98304.
TEST(SourceRowLength, PadsEveryFormatToFourBytes) {
  struct Case {
    int32_t format, width;
    int64_t bytes;
  };
  for (const Case& t_Case : {Case{0, 1, 4}, Case{2, 1, 4}, Case{3, 1, 4}, Case{4, 1, 4}, Case{5, 1, 4},
                             Case{6, 1, 4}, Case{0, 33, 8}, Case{2, 33, 36}, Case{5, 33, 36}, Case{3, 33, 8},
                             Case{4, 33, 20}, Case{6, 33, 100}, Case{1, 33, 0}, Case{7, 33, 0},
                             Case{6, 32767, 98304}}) {
    EXPECT_EQ(sourceRowLength(t_Case.format, t_Case.width), t_Case.bytes)
        << "format " << t_Case.format << " width " << t_Case.width;
  }
}

// Fills an 8-pixel-wide target from one source row.
std::vector<uint32_t> ConvertOneRow(int32_t a_Format, std::vector<uint8_t> a_Row, int32_t a_Width,
                                    const std::vector<uint32_t>& a_Palette) {
  // The marker 0xAA in the top byte shows how much of a pixel was written: it survives where three
  // bytes are stored, vanishes where the whole palette entry is, and the full marker value stays
  // in pixels past the width. The width must not exceed the 8 pixels held here.
  std::vector<uint32_t> t_Target(8, 0xAA000000);
  // Both strides can be 0 because there is no second row to step to. An empty palette is passed as
  // an explicit null, since data() of an empty vector need not be null.
  convertPixelRows(a_Row.data(), 0, reinterpret_cast<uint8_t*>(t_Target.data()), 0, a_Format, a_Width, 1,
                   a_Palette.empty() ? nullptr : a_Palette.data(), static_cast<int32_t>(a_Palette.size()));
  return t_Target;
}

TEST(ConvertPixelRows, EachSourceFormat) {
  // 1 bit: the most significant bit is the leftmost pixel, the whole entry
  // is taken.
  EXPECT_EQ(ConvertOneRow(3, {0b10110000}, 8, {0xFF000000, 0xFFFFFFFF}),
            (std::vector<uint32_t>{0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF000000,
                                   0xFF000000, 0xFF000000}));
  // 4 bits, odd width: the last pixel is the high nibble of the last byte.
  EXPECT_EQ(ConvertOneRow(4, {0x12, 0x30}, 3, {10, 11, 12, 13}),
            (std::vector<uint32_t>{11, 12, 13, 0xAA000000, 0xAA000000, 0xAA000000, 0xAA000000, 0xAA000000}));
  // 8 bits: three low bytes of the entry, the fourth stays.
  EXPECT_EQ(ConvertOneRow(5, {1, 0}, 2, {0x00102030, 0xFF405060}),
            (std::vector<uint32_t>{0xAA405060, 0xAA102030, 0xAA000000, 0xAA000000, 0xAA000000, 0xAA000000,
                                   0xAA000000, 0xAA000000}));
  // Gray and 24 bits, in memory order.
  EXPECT_EQ(ConvertOneRow(2, {0x7F, 0x01}, 2, {})[0], 0xAA7F7F7Fu);
  // Bytes 10, 20, 30 are blue, green, red, so the first pixel is 0xAA1E140A: red 0x1E in bits 16
  // to 23, green 0x14 in bits 8 to 15, blue 0x0A lowest.
  const std::vector<uint32_t> t_Bgr = ConvertOneRow(6, {10, 20, 30, 40, 50, 60}, 2, {});
  EXPECT_EQ(t_Bgr[0], 0xAA000000u | 30u << 16 | 20u << 8 | 10u);
  EXPECT_EQ(t_Bgr[1], 0xAA000000u | 60u << 16 | 50u << 8 | 40u);
  // Formats without pixels convert nothing.
  EXPECT_EQ(ConvertOneRow(1, {0xFF}, 8, {})[0], 0xAA000000u);
  // Format 0 does have rows, but they are mask bits and go through convertMaskRow; the pixel
  // conversion leaves the target as it was.
  EXPECT_EQ(ConvertOneRow(0, {0xFF}, 8, {})[0], 0xAA000000u);
}

TEST(ConvertPixelRows, IndexBeyondThePaletteTakesItsLastEntry) {
  // Index 200 in a palette of two is clamped to entry 1. The expected value keeps 0xAA because an
  // 8-bit source writes three bytes.
  EXPECT_EQ(ConvertOneRow(5, {0, 1, 200, 255}, 4, {0x111111, 0x222222})[2], 0xAA222222u);
  // The high nibble 15 is clamped to entry 1 and the low nibble 0 takes entry 0. Here the marker
  // is gone from both pixels, since a 4-bit source stores whole entries.
  EXPECT_EQ(ConvertOneRow(4, {0xF0}, 2, {0x111111, 0x333333}),
            (std::vector<uint32_t>{0x333333, 0x111111, 0xAA000000, 0xAA000000, 0xAA000000, 0xAA000000,
                                   0xAA000000, 0xAA000000}));
  // No palette at all: black.
  EXPECT_EQ(ConvertOneRow(3, {0xFF}, 1, {})[0], 0u);
}

TEST(ConvertMaskRow, ReversesBitsOrCopiesBytes) {
  struct Case {
    int32_t mode;
    uint8_t in;
    bool invert;
    uint8_t out;
  };
  // In mode 0 the reversal comes with the optional complement: 10000000 becomes 00000001, and
  // inverted 11111110. The pattern 11010010 is not symmetric, so a plain copy could not pass for a
  // reversal. Mode 1 is unknown and must leave the 0x55 filler.
  for (const Case& t_Case : {Case{0, 0b10000000, false, 0b00000001}, Case{0, 0b10000000, true, 0b11111110},
                             Case{0, 0b11010010, false, 0b01001011}, Case{2, 0x3C, false, 0x3C},
                             Case{2, 0x3C, true, 0xC3}, Case{1, 0x3C, false, 0x55}}) {
    uint8_t t_Source[4] = {t_Case.in, t_Case.in, t_Case.in, t_Case.in};
    // Cairo's stride for a width of 4 is 4 bytes in both A1 and A8, so the fifth byte is a guard
    // that a longer write would change.
    uint8_t t_Target[5] = {0x55, 0x55, 0x55, 0x55, 0x55};
    convertMaskRow(t_Source, t_Target, t_Case.mode, 4, t_Case.invert);
    EXPECT_EQ(t_Target[0], t_Case.out) << "mode " << t_Case.mode << " byte " << int{t_Case.in};
    // A stride's worth, no more.
    EXPECT_EQ(t_Target[4], 0x55);
  }
}

TEST(ImageBuffer, EmptySizeLeavesNoSurface) {
  // Each refused size follows a successful create, so the null surface afterwards proves that the
  // old one was let go and not merely that none was made.
  ImageBuffer t_Buffer;
  ASSERT_TRUE(t_Buffer.createRgb24(3, 2, 1.5, 2.5));
  EXPECT_EQ(t_Buffer.pixelFormat(), CAIRO_FORMAT_RGB24);
  EXPECT_EQ(t_Buffer.pixelWidth(), 3);
  // The origin is kept as the fraction given, although the surface itself has whole pixels; 1.5
  // and 2.0 are exact in a double, so plain equality holds.
  EXPECT_EQ(t_Buffer.dataX(), 1.5);
  EXPECT_EQ(t_Buffer.dataHeight(), 2.0);
  EXPECT_FALSE(t_Buffer.createMaskA8(0, 5, 0, 0));
  EXPECT_EQ(t_Buffer.surface(), nullptr);
  ASSERT_TRUE(t_Buffer.createMaskA1(3, 2, 0, 0));
  EXPECT_FALSE(t_Buffer.createMaskA1(5, -1, 0, 0));
  EXPECT_EQ(t_Buffer.surface(), nullptr);
  EXPECT_EQ(t_Buffer.pixelWidth(), 0);
}

TEST(ImageBuffer, FillImageReadsBottomUpRowsFromTheLast) {
  // Two rows of 8-bit gray, 4 bytes each: the first in memory is the bottom.
  const uint8_t t_Rows[8] = {0x10, 0x11, 0, 0, 0x20, 0x21, 0, 0};
  ImageBuffer t_Buffer;
  // Bottom-up, the picture's top row comes from bytes 4 to 7 and its bottom row from bytes 0 to 3.
  // Pixel (0, 0) is therefore gray 0x20 and pixel (1, 1) gray 0x11; the two zero bytes ending each
  // row are padding and must not show up as pixels.
  ASSERT_TRUE(t_Buffer.fillImage(2, t_Rows, 2, 2, false, nullptr, 0));
  EXPECT_EQ(Pixel(t_Buffer, 0, 0), 0x202020u);
  EXPECT_EQ(Pixel(t_Buffer, 1, 1), 0x111111u);
  ASSERT_TRUE(t_Buffer.fillImage(2, t_Rows, 2, 2, true, nullptr, 0));
  EXPECT_EQ(Pixel(t_Buffer, 0, 0), 0x101010u);
  // Format 1 is refused after two good fills, and the picture of the second must not remain.
  EXPECT_FALSE(t_Buffer.fillImage(1, t_Rows, 2, 2, true, nullptr, 0));
  EXPECT_EQ(t_Buffer.surface(), nullptr);
}

TEST(ImageBuffer, FillMaskExpandsRowsIntoAlpha) {
  // 1-bit rows of 4 bytes; bottom-up unless top-down.
  const uint8_t t_Rows[8] = {0b10000000, 0, 0, 0, 0b01000000, 0, 0, 0};
  ImageBuffer t_Mask;
  // Nine pixels need two bytes, padded to 4. The second source row becomes the mask's top row,
  // where 01000000 reversed is 00000010; the first becomes the bottom row, where 10000000 reversed
  // is 00000001.
  ASSERT_TRUE(t_Mask.fillMask(0, t_Rows, 9, 2, false, false));
  EXPECT_EQ(cairo_image_surface_get_format(t_Mask.surface()), CAIRO_FORMAT_A1);
  EXPECT_EQ(MaskByte(t_Mask, 0, 0), 0b00000010);
  EXPECT_EQ(MaskByte(t_Mask, 0, 1), 0b00000001);
  // The same bytes now count as 8-bit coverage, top-down and inverted: 0x80 becomes 0x7F, and the
  // 0 at byte 1 of the second row becomes 0xFF.
  ASSERT_TRUE(t_Mask.fillMask(2, t_Rows, 2, 2, true, true));
  EXPECT_EQ(cairo_image_surface_get_format(t_Mask.surface()), CAIRO_FORMAT_A8);
  EXPECT_EQ(MaskByte(t_Mask, 0, 0), 0x7F);
  EXPECT_EQ(MaskByte(t_Mask, 1, 1), 0xFF);
  // Format 5 is a picture format but not a mask format, so it is refused here.
  EXPECT_FALSE(t_Mask.fillMask(5, t_Rows, 2, 2, true, false));
  EXPECT_EQ(t_Mask.surface(), nullptr);
}

// A bitmap block: header, colour table, pixel rows.
std::vector<uint8_t> Dib(uint16_t a_Bits, int32_t a_Width, int32_t a_Height, const std::vector<uint32_t>& a_Colors,
                         const std::vector<uint8_t>& a_Pixels, uint32_t a_HeaderSize = 40) {
  BITMAPINFOHEADER t_Header{};
  // The size claimed may differ from the 40 bytes that the structure really fills; the tests use
  // this to see where the reader looks for the colour table.
  t_Header.biSize = a_HeaderSize;
  t_Header.biWidth = a_Width;
  t_Header.biHeight = a_Height;
  t_Header.biPlanes = 1;
  t_Header.biBitCount = a_Bits;
  t_Header.biClrUsed = static_cast<uint32_t>(a_Colors.size());
  // The table starts at the claimed size but never before byte 40, so a claim of 12 still leaves
  // room for the whole structure, and a claim of 124 leaves 84 zero bytes behind it.
  std::vector<uint8_t> t_Block(std::max<uint32_t>(a_HeaderSize, 40) + a_Colors.size() * 4 + a_Pixels.size());
  std::memcpy(t_Block.data(), &t_Header, sizeof t_Header);
  std::copy(a_Colors.begin(), a_Colors.end(),
            reinterpret_cast<uint32_t*>(t_Block.data() + std::max<uint32_t>(a_HeaderSize, 40)));
  // Placed from the end, the pixels follow the last colour with no gap, which makes the block's
  // length exactly header plus table plus rows.
  std::copy(a_Pixels.begin(), a_Pixels.end(), t_Block.end() - static_cast<ptrdiff_t>(a_Pixels.size()));
  return t_Block;
}

// The bitmap's pixels as a picture, as the image resource makes it.
bool DibPicture(const std::vector<uint8_t>& a_Block, ImageBuffer& a_Buffer) {
  DibImage t_Image;
  if (ReadDib(a_Block.data(), t_Image) != DibResult::kRead) {
    return false;
  }
  // Compares the reader's own sum of header, colour table and rows with the real length, so an
  // offset that is off by even one table entry fails here. EXPECT is needed because ASSERT cannot
  // be used in a function that returns a value.
  EXPECT_EQ(t_Image.totalBytes, static_cast<int64_t>(a_Block.size()));
  return a_Buffer.fillImage(t_Image.format, t_Image.pixels, t_Image.width, t_Image.height, t_Image.topDown,
                            t_Image.palette.data(), static_cast<int32_t>(t_Image.palette.size()));
}

TEST(Dib, EachDepthGivesItsPixels) {
  const std::vector<uint32_t> t_Colors = {0x102030, 0x405060, 0x708090};
  struct Case {
    uint16_t bits;
    std::vector<uint8_t> rows;  // bottom row first
    uint32_t topLeft, topRight, bottomLeft;
  };
  for (const Case& t_Case : {
           // The second padded row is the top of the picture. At 4 bits, 0x21 on top gives entries
           // 2 and 1, and 0x01 below gives entry 0 at the left. At 24 bits, the top row starts
           // with bytes 7, 8, 9, which are blue, green, red and so 0x090807.
           Case{1, {0b01000000, 0, 0, 0, 0b10000000, 0, 0, 0}, 0x405060, 0x102030, 0x102030},
           Case{4, {0x01, 0, 0, 0, 0x21, 0, 0, 0}, 0x708090, 0x405060, 0x102030},
           Case{8, {0, 1, 0, 0, 2, 0, 0, 0}, 0x708090, 0x102030, 0x102030},
           Case{24, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}, 0x090807, 0x0C0B0A, 0x030201},
       }) {
    ImageBuffer t_Buffer;
    // A 24-bit bitmap gets no colours, so its pixels directly follow the header. The others get
    // three, also at 1 bit, where pixels can reach only two of them: the third still has to be
    // counted when the pixel offset is worked out.
    ASSERT_TRUE(DibPicture(Dib(t_Case.bits, 2, 2, t_Case.bits == 24 ? std::vector<uint32_t>{} : t_Colors,
                               t_Case.rows),
                           t_Buffer))
        << t_Case.bits;
    EXPECT_EQ(Pixel(t_Buffer, 0, 0), t_Case.topLeft) << t_Case.bits;
    EXPECT_EQ(Pixel(t_Buffer, 1, 0), t_Case.topRight) << t_Case.bits;
    EXPECT_EQ(Pixel(t_Buffer, 0, 1), t_Case.bottomLeft) << t_Case.bits;
  }
}

TEST(Dib, NegativeHeightIsReadTopDown) {
  std::vector<uint8_t> t_Rows(10 * 4, 0);
  t_Rows[0] = 1;  // the first row in memory
  ImageBuffer t_Buffer;
  // The sign only tells the row order; the picture is 10 rows high. Read bottom-up, the one white
  // pixel would land in row 9 instead of row 0.
  ASSERT_TRUE(DibPicture(Dib(8, 1, -10, {kBlack, kWhite}, t_Rows), t_Buffer));
  EXPECT_EQ(t_Buffer.pixelHeight(), 10);
  EXPECT_EQ(Pixel(t_Buffer, 0, 0), kWhite);
  EXPECT_EQ(Pixel(t_Buffer, 0, 9), kBlack);
}

TEST(Dib, TheHeadersOwnSizeFindsTheColourTable) {
  // A 124-byte header, and one that claims less than 40 bytes.
  for (uint32_t t_Size : {124u, 12u}) {
    ImageBuffer t_Buffer;
    // The set top bit of 0x80 selects entry 1, 0x00FF00. With the size of 12 the table is still
    // expected at byte 40, as the header's fields fill everything before it.
    ASSERT_TRUE(DibPicture(Dib(1, 1, 1, {0x0000FF, 0x00FF00}, {0x80, 0, 0, 0}, t_Size), t_Buffer)) << t_Size;
    EXPECT_EQ(Pixel(t_Buffer, 0, 0), 0x00FF00u) << t_Size;
  }
}

TEST(Dib, ShortColourTablesClampAndFixTheOffset) {
  // Two entries for an 8-bit bitmap: the pixels follow them, and index 7
  // takes the last one.
  ImageBuffer t_Buffer;
  // The header's count of two puts the pixels at byte 40 + 2 * 4 = 48; assuming a full table of
  // 256 entries would look for them at byte 1064.
  ASSERT_TRUE(DibPicture(Dib(8, 2, 1, {0x111111, 0x222222}, {7, 0, 0, 0}), t_Buffer));
  EXPECT_EQ(Pixel(t_Buffer, 0, 0), 0x222222u);
  EXPECT_EQ(Pixel(t_Buffer, 1, 0), 0x111111u);
}

TEST(Dib, RefusedHeaders) {
  // One capture spans the whole loop, so each expected text has to differ from the others to prove
  // its own case.
  testing_trace::TraceCapture t_Trace;
  struct Case {
    uint16_t bits;
    int32_t width, height;
    uint32_t compression, colors;
    DibResult result;
    const char* line;
  };
  for (const Case& t_Case : {
           // Depth 32 has a result of its own, and a null line skips the trace check. Width 32768
           // fails the size check while 32767 passes it and is stopped by the total: 98304 * 32767
           // + 40 = 3221127208 bytes. The huge colour count gives 40 + 0x7FFFFFFF * 4 + 4 =
           // 8589934632. Both sums need 64 bits to come out right. INT32_MIN has no positive
           // counterpart in 32 bits, so it cannot be turned into a row count.
           Case{32, 1, 1, 0, 0, DibResult::kNoImage, nullptr},
           Case{16, 1, 1, 0, 0, DibResult::kRefused, "Renderer: unsupported bit depth 16"},
           Case{0, 1, 1, 0, 0, DibResult::kRefused, "Renderer: unsupported bit depth 0"},
           Case{8, 1, 1, 1, 0, DibResult::kRefused, "Renderer: unsupported bitmap compression 1"},
           Case{24, 32768, 1, 0, 0, DibResult::kRefused, "Renderer: unsupported bitmap size 32768 x 1"},
           Case{24, 1, INT32_MIN, 0, 0, DibResult::kRefused, "unsupported bitmap size 1 x -2147483648"},
           Case{24, 0, 1, 0, 0, DibResult::kRefused, "unsupported bitmap size 0 x 1"},
           Case{8, 1, 1, 0, 0x7FFFFFFF, DibResult::kRefused, "Renderer: bitmap of 8589934632 bytes refused"},
           Case{24, 32767, 32767, 0, 0, DibResult::kRefused, "Renderer: bitmap of 3221127208 bytes refused"},
       }) {
    // Nothing follows the header in memory, so ReadDib has to decide from its fields alone, before
    // it touches colours or pixels.
    BITMAPINFOHEADER t_Header{40, t_Case.width, t_Case.height, 1, t_Case.bits, t_Case.compression, 0, 0, 0,
                              t_Case.colors, 0};
    DibImage t_Image;
    EXPECT_EQ(ReadDib(&t_Header, t_Image), t_Case.result) << t_Case.bits;
    if (t_Case.line != nullptr) {
      EXPECT_NE(t_Trace.text().find(t_Case.line), std::string::npos) << t_Case.line;
    }
  }
}

TEST(Dib, DefaultPalettes) {
  const std::vector<uint32_t>& t_Colors = DefaultPalette256();
  // Has to stop the test on failure, since the checks below index up to entry 255.
  ASSERT_EQ(t_Colors.size(), 256u);
  const std::vector<std::pair<size_t, uint32_t>> t_Entries = {
      {7, 0xC0C0C0}, {8, 0xC0DCC0}, {9, 0xA6CAF0}, {10, 0xEEEEEE}, {23, 0x111111}, {24, 0xFFFFCC},
      {25, 0xFFFF99}, {203, 0x009999}, {204, 0x009966}, {205, 0xEE0000}, {219, 0x00EE00}, {245, 0x000022},
      {246, 0xFFFBF0}, {247, 0xA0A0A4}, {248, 0x808080}, {255, 0xFFFFFF}};
  for (const auto& [t_Index, t_Color] : t_Entries) {
    EXPECT_EQ(t_Colors[t_Index], t_Color) << t_Index;
  }
  // Equal colours are only neighbours once sorted, and the sort works on a copy because the
  // palette is returned as a const reference whose order matters.
  std::vector<uint32_t> t_Sorted = t_Colors;
  std::sort(t_Sorted.begin(), t_Sorted.end());
  EXPECT_EQ(std::adjacent_find(t_Sorted.begin(), t_Sorted.end()), t_Sorted.end()) << "a colour twice";
  EXPECT_EQ(DefaultPalette16()[9], 0xFF0000u);
}

}  // namespace
