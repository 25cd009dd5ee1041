/*
 * Turns a script's bytes into calls on the renderer's font, image and glyph resources. FillFont
 * and FillImage each read a selector and then fetch the chosen call's arguments through the
 * helpers above them, which build the structures and buffers to hand over. The helpers advance one
 * shared ScriptBytes, so the number and order of their reads decide what a saved input means, even
 * where a value ends up unused. Buffers are local vectors that last until the resource's call has
 * returned. Between calls only the cache of font files in FileBytes is kept.
 */
#include "renderer/object/testing/ScriptResources.h"

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "renderer/include/ZubRendererBitmapInfo.h"
#include "renderer/include/ZubRendererLogFont.h"
#include "renderer/resources/Dib.h"

namespace testing_graphics {

namespace {

// TrueType, CFF, Type 1 and the font metrics beside it (no face), then
// names that open nothing. Debian's fonts-dejavu-core and fonts-urw-base35.
const char* const kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf",
    "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf",
    "/usr/share/fonts/opentype/urw-base35/StandardSymbolsPS.otf",
    "/usr/share/fonts/opentype/urw-base35/D050000L.otf",
    "/usr/share/fonts/type1/urw-base35/NimbusRoman-Regular.t1",
    "/usr/share/fonts/type1/urw-base35/NimbusRoman-Regular.afm",
    "/usr/share/fonts/truetype/dejavu",
    "/nonexistent/font.ttf",
    "",
};
constexpr int32_t kFontFileCount = sizeof kFontFiles / sizeof kFontFiles[0];
// The files with bytes to read.
constexpr int32_t kReadableFiles = 8;

// The last name is empty, which leaves lfFaceName all zeros.
const char16_t* const kFaceNames[] = {u"DejaVu Sans", u"Nimbus Roman", u"Standard Symbols PS", u"Arial",
                                      u"Courier New", u"Symbol",       u"D050000L",            u""};
constexpr int32_t kFaceNameCount = sizeof kFaceNames / sizeof kFaceNames[0];

// FillFont draws a number below 12 and compares it with 10, the length of this table, to pass null
// for the other two; a name added here needs both numbers changed.
const char* const kGlyphNames[] = {"A", "uni00E9", "space", "g123", ".notdef", "", "Euro", "fi", "u1F600", "a.sc"};

// A file's bytes, read once.
const std::vector<uint8_t>& FileBytes(int32_t a_File) {
  // A file that cannot be opened is remembered too, as an empty vector. Inserting into a std::map
  // leaves its other elements in place, so references handed out earlier stay valid.
  static std::map<int32_t, std::vector<uint8_t>> s_Files;
  auto t_Found = s_Files.find(a_File);
  if (t_Found == s_Files.end()) {
    std::ifstream t_Stream(kFontFiles[a_File], std::ios::binary);
    t_Found = s_Files.emplace(a_File, std::vector<uint8_t>(std::istreambuf_iterator<char>(t_Stream),
                                                            std::istreambuf_iterator<char>())).first;
  }
  return t_Found->second;
}

// Three bytes, high first. Every read of a script is a statement of its
// own: the order in which a call's arguments are evaluated is the
// compiler's, and the saved inputs must mean the same under gcc and clang.
uint32_t Position(ScriptBytes& a_Bytes) {
  // Gives 0 to 0xFFFFFF: the bytes 01, 02, 03 make 0x010203, or 66051. It serves as an offset into
  // a font program and as a palette colour.
  uint32_t t_Value = 0;
  for (int t_Byte = 0; t_Byte < 3; ++t_Byte) t_Value = t_Value << 8 | a_Bytes.byte();
  return t_Value;
}

// a_Count numbers into a_pValues.
void Numbers(ScriptBytes& a_Bytes, double* a_pValues, int a_Count) {
  // A number takes one byte of input, or nine when its first byte is 255, so what follows shifts
  // with the values read.
  for (int t_Index = 0; t_Index < a_Count; ++t_Index) a_pValues[t_Index] = a_Bytes.number();
}

// An installed font program, whole or cut, with a few bytes changed.
std::vector<uint8_t> FontProgram(ScriptBytes& a_Bytes) {
  // A copy, since the cut and the changes below must not reach the cached bytes.
  std::vector<uint8_t> t_Data = FileBytes(a_Bytes.below(kReadableFiles));
  const uint8_t t_Cut = a_Bytes.byte();
  // Values below 32 keep at most 0 to 248 bytes, and the minimum stops resize from lengthening a
  // shorter file. From 32 to 127 a share is kept, 64 giving half of the file, and from 128 on the
  // file stays whole.
  if (t_Cut < 32) {
    t_Data.resize(std::min<size_t>(t_Data.size(), t_Cut * 8u));
  } else if (t_Cut < 128) {
    t_Data.resize(t_Data.size() * t_Cut / 128);
  }
  // Up to three bytes change. The check for an empty program ends the loop before the remainder
  // below would divide by zero.
  for (int32_t t_Change = a_Bytes.below(4); t_Change > 0 && !t_Data.empty(); --t_Change) {
    t_Data[Position(a_Bytes) % t_Data.size()] = a_Bytes.byte();
  }
  return t_Data;
}

// Height, width and angles may be negative or the extremes of int32_t, while the weight is one of
// 0, 100 and so on to 1000. The structure starts zeroed, which the face name below relies on.
LOGFONTW LogFont(ScriptBytes& a_Bytes) {
  LOGFONTW t_Font{};
  t_Font.lfHeight = a_Bytes.integer();
  t_Font.lfWidth = a_Bytes.integer();
  t_Font.lfEscapement = a_Bytes.integer();
  t_Font.lfOrientation = a_Bytes.integer();
  t_Font.lfWeight = a_Bytes.below(11) * 100;
  t_Font.lfItalic = a_Bytes.byte();
  t_Font.lfUnderline = a_Bytes.byte();
  t_Font.lfStrikeOut = a_Bytes.byte();
  t_Font.lfCharSet = a_Bytes.byte();
  t_Font.lfPitchAndFamily = a_Bytes.byte();
  const int32_t t_Name = a_Bytes.below(kFaceNameCount + 1);
  if (t_Name < kFaceNameCount) {
    // The copy leaves out the terminating zero; the zeroed structure already holds it after the
    // last unit.
    std::char_traits<char16_t>::copy(t_Font.lfFaceName, kFaceNames[t_Name],
                                     std::char_traits<char16_t>::length(kFaceNames[t_Name]));
  } else {
    // All 32 units, without an end.
    for (char16_t& t_Unit : t_Font.lfFaceName) {
      const uint8_t t_High = a_Bytes.byte();
      t_Unit = static_cast<char16_t>(t_High << 8 | a_Bytes.byte());
    }
  }
  return t_Font;
}

// A set flag keeps the defaults, a matrix that scales 1000 units to 1 and a box to match.
// Otherwise the values come from number() and may be NaN, infinite or zero, so the matrix need not
// be invertible.
void FontMatrixAndBox(ScriptBytes& a_Bytes, ZubRendererFontResource& a_Font) {
  double t_Matrix[6] = {0.001, 0, 0, 0.001, 0, 0};
  if (!a_Bytes.flag()) Numbers(a_Bytes, t_Matrix, 6);
  a_Font.setFontMatrix(t_Matrix[0], t_Matrix[1], t_Matrix[2], t_Matrix[3], t_Matrix[4], t_Matrix[5]);
  double t_Box[4] = {0, -200, 1000, 800};
  if (!a_Bytes.flag()) Numbers(a_Bytes, t_Box, 4);
  a_Font.setFontBBox(t_Box[0], t_Box[1], t_Box[2], t_Box[3]);
}

// Bytes of one row of a_Width pixels, padded to 4 bytes; generous for a
// format the renderer does not know.
int64_t RowBytes(int32_t a_Format, int32_t a_Width) {
  // Bits per pixel, indexed by the format number from 0 to 6.
  static const int32_t kBits[] = {1, 32, 8, 1, 4, 8, 24};
  const int64_t t_Bits = a_Format >= 0 && a_Format <= 6 ? kBits[a_Format] : 32;
  // Rounds up to whole 32-bit words: 11 pixels of 24 bits are 264 bits, which make 9 words or 36
  // bytes.
  return (a_Width * t_Bits + 31) / 32 * 4;
}

// Rows for the size, as many bytes of the input as there are and zeros
// after them; a few bytes for a size without rows.
std::vector<uint8_t> Rows(ScriptBytes& a_Bytes, int32_t a_Format, int32_t a_Width, int32_t a_Height) {
  const int64_t t_Size = a_Width > 0 && a_Height > 0 ? RowBytes(a_Format, a_Width) * a_Height : 16;
  // At most 63 bytes come from the input. The resize fills the rest with zeros, or drops what a
  // small image has no room for: one row of one 8-bit pixel keeps 4 bytes.
  std::vector<uint8_t> t_Rows = a_Bytes.block(static_cast<size_t>(a_Bytes.below(64)));
  t_Rows.resize(static_cast<size_t>(t_Size));
  return t_Rows;
}

// From -2 to 21, so that empty and negative sizes occur while buffers stay small.
int32_t Side(ScriptBytes& a_Bytes) { return a_Bytes.below(24) - 2; }

// The format runs from -1 to 7, one step beyond the known range at either end. With a_NullRows the
// rows are still read from the input and only the pointer is withheld, so both variants consume
// the bytes alike.
void CreateImage(ScriptBytes& a_Bytes, ZubRendererImageResource& a_Image, bool a_NullRows) {
  const int32_t t_Format = a_Bytes.below(9) - 1;
  const int32_t t_Width = Side(a_Bytes);
  const int32_t t_Height = Side(a_Bytes);
  const bool t_TopDown = a_Bytes.flag();
  // From -2 to 17. A size of zero or less adds no entries and is passed on as it is, together with
  // a null palette.
  const int32_t t_PaletteSize = a_Bytes.below(20) - 2;
  std::vector<uint32_t> t_Palette;
  for (int32_t t_Entry = 0; t_Entry < t_PaletteSize; ++t_Entry) t_Palette.push_back(Position(a_Bytes));
  const std::vector<uint8_t> t_Rows = Rows(a_Bytes, t_Format, t_Width, t_Height);
  a_Image.createImage(t_Format, a_NullRows ? nullptr : t_Rows.data(), t_Width, t_Height, t_TopDown,
                      t_Palette.empty() ? nullptr : t_Palette.data(), t_PaletteSize);
}

// Of the formats 0 to 3 drawn here, ImageBuffer::fillMask knows just two; the others let a mask be
// asked for in a format it refuses.
void CreateMask(ScriptBytes& a_Bytes, ZubRendererImageResource& a_Image) {
  const int32_t t_Format = a_Bytes.below(4);
  const int32_t t_Width = Side(a_Bytes);
  const int32_t t_Height = Side(a_Bytes);
  const bool t_TopDown = a_Bytes.flag();
  const bool t_Invert = a_Bytes.flag();
  const std::vector<uint8_t> t_Rows = Rows(a_Bytes, t_Format, t_Width, t_Height);
  a_Image.createMask(t_Format, t_Rows.data(), t_Width, t_Height, t_TopDown, t_Invert);
}

// A bitmap block: a plausible header or one of raw bytes. A header the
// renderer reads gets a block of exactly the size it describes; any other
// gets a kilobyte after it, which must be enough to refuse it.
void CreateImageFromDib(ScriptBytes& a_Bytes, ZubRendererImageResource& a_Image) {
  BITMAPINFOHEADER t_Header{};
  if (a_Bytes.flag()) {
    static const uint16_t kDepths[] = {1, 4, 8, 16, 24, 32, 0, 2};
    static const uint32_t kHeaderSizes[] = {40, 108, 124, 12, 0, 41};
    // ReadDibHeader counts sizes below 40 as 40, while 41 puts the colour table at an odd offset.
    t_Header.biSize = kHeaderSizes[a_Bytes.below(6)];
    t_Header.biWidth = Side(a_Bytes);
    // From -20 to 19; a negative height describes rows stored from the top.
    t_Header.biHeight = a_Bytes.below(40) - 20;
    t_Header.biPlanes = static_cast<uint16_t>(a_Bytes.below(3));
    t_Header.biBitCount = kDepths[a_Bytes.below(8)];
    t_Header.biCompression = static_cast<uint32_t>(a_Bytes.below(5));
    // A negative value wraps to a huge count: -1 becomes 4294967295 colours, whose table alone is
    // larger than ReadDibHeader allows.
    t_Header.biClrUsed = static_cast<uint32_t>(a_Bytes.integer());
  } else {
    // The block can be shorter than the header near the end of the input; the fields it does not
    // reach stay zero.
    const std::vector<uint8_t> t_Raw = a_Bytes.block(sizeof t_Header);
    if (!t_Raw.empty()) std::memcpy(&t_Header, t_Raw.data(), t_Raw.size());
  }
  DibImage t_Layout;
  const bool t_Read = ReadDibHeader(t_Header, t_Layout) == DibResult::kRead && t_Layout.totalBytes <= (1 << 16);
  std::vector<uint8_t> t_Block = a_Bytes.block(static_cast<size_t>(a_Bytes.below(128)));
  // The header goes in front, so the bytes from the input land where a longer header, the colour
  // table and the pixels follow.
  t_Block.insert(t_Block.begin(), reinterpret_cast<const uint8_t*>(&t_Header),
                 reinterpret_cast<const uint8_t*>(&t_Header) + sizeof t_Header);
  t_Block.resize(t_Read ? static_cast<size_t>(std::max<int64_t>(t_Layout.totalBytes, sizeof t_Header))
                        : sizeof t_Header + 1024);
  a_Image.createImageFromDib(a_Bytes.below(16) == 0 ? nullptr : t_Block.data());
}

}  // namespace

// The fit flag is read before the kind, as nearly every kind passes it on. Of the eight kinds, two
// open a font by file name, and others pass a null name, a font program, raw bytes, a logical font
// or a user font. Whatever was created, even if that failed, one script in four then sets matrix
// and box, and one in four maps a character.
void FillFont(ScriptBytes& a_Bytes, ZubRendererFontResource& a_Font) {
  const bool t_Fit = a_Bytes.flag();
  switch (a_Bytes.below(8)) {
    case 0:
    case 1:
      a_Font.createNonEmbeddedFont(kFontFiles[a_Bytes.below(kFontFileCount)], t_Fit);
      break;
    case 2:
      a_Font.createNonEmbeddedFont(nullptr, t_Fit);
      break;
    case 3: {
      const std::vector<uint8_t> t_Program = FontProgram(a_Bytes);
      a_Font.createEmbeddedFont(t_Program.data(), static_cast<uint32_t>(t_Program.size()), t_Fit);
      break;
    }
    case 4: {
      const std::vector<uint8_t> t_Raw = a_Bytes.block(static_cast<size_t>(a_Bytes.below(64)));
      a_Font.createEmbeddedFont(t_Raw.data(), static_cast<uint32_t>(t_Raw.size()), t_Fit);
      break;
    }
    case 5: {
      const LOGFONTW t_LogFont = LogFont(a_Bytes);
      // The program is empty when the flag is clear or when the cut left nothing; both cases pass
      // a null pointer with length 0.
      const std::vector<uint8_t> t_Program = a_Bytes.flag() ? FontProgram(a_Bytes) : std::vector<uint8_t>();
      a_Font.createGdiFont(&t_LogFont, t_Program.empty() ? nullptr : t_Program.data(),
                           static_cast<uint32_t>(t_Program.size()), t_Fit);
      break;
    }
    case 6:
      a_Font.createGdiFont(nullptr, nullptr, 0, t_Fit);
      break;
    default: {
      // From -1 to 8. For -1 and 0 the table is null and the count is passed unchanged.
      const int32_t t_Count = a_Bytes.below(10) - 1;
      std::vector<uint32_t> t_Table;
      for (int32_t t_Entry = 0; t_Entry < t_Count; ++t_Entry) t_Table.push_back(a_Bytes.byte());
      // Handles are small numbers rather than pointers, so different fonts of a script can share
      // one.
      const uintptr_t t_Handle = a_Bytes.below(16);
      const uintptr_t t_Resources = a_Bytes.below(8);
      a_Font.createUserFont(t_Handle, t_Resources, t_Table.empty() ? nullptr : t_Table.data(), t_Count);
      FontMatrixAndBox(a_Bytes, a_Font);
      break;
    }
  }
  if (a_Bytes.below(4) == 0) FontMatrixAndBox(a_Bytes, a_Font);
  if (a_Bytes.below(4) == 0) {
    const int32_t t_Name = a_Bytes.below(12);
    uint16_t t_Unicode = a_Bytes.byte();
    uint16_t t_Glyph = a_Bytes.byte();
    const uint8_t t_Code = a_Bytes.byte();
    const uint8_t t_Outputs = a_Bytes.byte();
    // Bit 0 of t_Outputs asks for the Unicode value and bit 1 for the glyph: 3 passes both
    // pointers, 0 passes neither.
    a_Font.mapCharacter(t_Name < 10 ? kGlyphNames[t_Name] : nullptr, t_Code, (t_Outputs & 1) ? &t_Unicode : nullptr,
                        (t_Outputs & 2) ? &t_Glyph : nullptr);
  }
}

// Kind 3 puts an image and then a mask into the same resource, and kind 5 creates nothing. The
// matrix is set in each case, so a resource can have a placement without pixels.
void FillImage(ScriptBytes& a_Bytes, ZubRendererImageResource& a_Image) {
  switch (a_Bytes.below(6)) {
    case 0:
      CreateImage(a_Bytes, a_Image, false);
      break;
    case 1:
      CreateImageFromDib(a_Bytes, a_Image);
      break;
    case 2:
      CreateMask(a_Bytes, a_Image);
      break;
    case 3:
      CreateImage(a_Bytes, a_Image, false);
      CreateMask(a_Bytes, a_Image);
      break;
    case 4:
      CreateImage(a_Bytes, a_Image, true);
      break;
    default:
      break;
  }
  // Mostly a plain placement of a few points.
  double t_Matrix[6];
  // Scales of 1 to 16 without rotation, at offsets of 0 to 39 and 0 to 29. The second flag negates
  // the vertical scale, which mirrors the image.
  if (a_Bytes.flag()) {
    t_Matrix[0] = t_Matrix[3] = a_Bytes.below(16) + 1;
    t_Matrix[1] = t_Matrix[2] = 0.0;
    if (a_Bytes.flag()) t_Matrix[3] = -t_Matrix[3];
    t_Matrix[4] = a_Bytes.below(40);
    t_Matrix[5] = a_Bytes.below(30);
  } else {
    Numbers(a_Bytes, t_Matrix, 6);
  }
  a_Image.setMatrix(t_Matrix[0], t_Matrix[1], t_Matrix[2], t_Matrix[3], t_Matrix[4], t_Matrix[5]);
}

void SetGlyphs(ScriptBytes& a_Bytes, ZubRendererGlyphVector& a_Vector, int32_t a_Count) {
  // The cap of 64 bounds the work for an extreme count. One time in eight the loop runs one glyph
  // further: a count of 5 then also sets index 5, the first beyond the vector.
  const int32_t t_Last = std::min(a_Count, 64) + (a_Bytes.below(8) == 0 ? 1 : 0);
  // One time in eight the loop starts at -1, an index before the first glyph. It ends with the
  // input, since later reads would give nothing but zeros.
  for (int32_t t_Glyph = a_Bytes.below(8) == 0 ? -1 : 0; t_Glyph < t_Last && !a_Bytes.done(); ++t_Glyph) {
    const uint8_t t_Code = a_Bytes.byte();
    // A glyph index from the bytes, or 0 for the character code.
    const uint8_t t_Index = a_Bytes.flag() ? 0 : a_Bytes.byte();
    double t_Position[2];
    Numbers(a_Bytes, t_Position, 2);
    // The only read among these arguments; the others are already in variables, so evaluation
    // order cannot change their meaning.
    a_Vector.setGlyph(t_Glyph, t_Code, t_Index, t_Position[0], t_Position[1], a_Bytes.below(4) == 0);
  }
}

// As 240 is ten times 24, the counts 0 to 23 are equally likely below it. From 240 on a second
// byte gives -127 to 126 or an extreme of int32_t.
int32_t GlyphCount(ScriptBytes& a_Bytes) {
  const uint8_t t_Byte = a_Bytes.byte();
  return t_Byte < 240 ? t_Byte % 24 : a_Bytes.integer();
}

}  // namespace testing_graphics
