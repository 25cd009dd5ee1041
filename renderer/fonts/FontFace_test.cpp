/*
 * Holds HB_FontFace against FreeType itself: an oracle opens the same font separately, and its
 * glyph numbers and metrics are the expected values, so few numbers are written down here. The
 * first tests cover opening, mapping codes and names to glyphs, and measuring. The later ones use
 * a fixture with a small image and a cairo context: cairoFace puts the font on the context,
 * drawGlyph draws with it, and a count of dark pixels shows that something was drawn. Several of
 * them destroy the face before drawing, to prove that cairo's font face keeps what it needs.
 */
#include "renderer/fonts/HB_FontFace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "renderer/context/DrawingContext.h"
#include "renderer/context/testing/TraceCapture.h"
#include "renderer/fonts/FreeTypeCharmap.h"
#include "renderer/fonts/Glyphs.h"

// fontconfig loses two blocks while it parses its configuration, in any
// program that matches a font; they are not ours to free.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  // LeakSanitizer finds this function by its fixed name, hence the C linkage and the visibility.
  // Leaks whose call stack passes through a matching module are left out of its report.
  return "leak:libfontconfig.so\n";
}

namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kNimbusType1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
const std::string kNimbusOpenType = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
const std::string kSymbolType1 = "/usr/share/fonts/type1/urw-base35/StandardSymbolsPS.t1";
// A string literal that the build defines. It stands before the paths that use it because objects
// in one file are initialised in the order of their definition.
const std::string kTestFonts = KELVU_TEST_FONTS;
const std::string kSymbol = kTestFonts + "/symbol.ttf";
const std::string kMacRoman = kTestFonts + "/macroman.ttf";
const std::string kZeroEm = kTestFonts + "/zeroem.bdf";

// A file that cannot be opened gives an empty vector, not an error.
std::vector<unsigned char> readFile(const std::string& a_Path) {
  std::ifstream t_In(a_Path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(t_In), std::istreambuf_iterator<char>());
}

// The same font opened by FreeType alone, to hold the face's answers against.
class FreeTypeOracle {
 public:
  explicit FreeTypeOracle(const std::string& a_Path) {
    FT_Init_FreeType(&m_Library);
    // FreeType's failure is turned into a null face, which the tests check before they rely on an
    // answer.
    if (FT_New_Face(m_Library, a_Path.c_str(), 0, &m_Face) != 0) {
      m_Face = nullptr;
    }
  }
  // Closing the library also closes the faces opened from it, so the face needs no call of its
  // own.
  ~FreeTypeOracle() { FT_Done_FreeType(m_Library); }
  FreeTypeOracle(const FreeTypeOracle&) = delete;
  FreeTypeOracle& operator=(const FreeTypeOracle&) = delete;

  FT_Face face() const { return m_Face; }
  // The glyph of a code under a charmap; 0 when the font has no such charmap.
  uint32_t glyph(FT_Encoding a_Encoding, uint32_t a_Code) const {
    // Selecting changes the face that the pointer refers to, although the method is const; the
    // charmap stays selected for later calls.
    if (m_Face == nullptr || FT_Select_Charmap(m_Face, a_Encoding) != 0) {
      return 0;
    }
    return FT_Get_Char_Index(m_Face, a_Code);
  }
  bool has(FT_Encoding a_Encoding) const { return m_Face != nullptr && FT_Select_Charmap(m_Face, a_Encoding) == 0; }

 private:
  FT_Library m_Library = nullptr;
  FT_Face m_Face = nullptr;
};

TEST(FontFaceTest, FacesOpenFromFilesAndMemory) {
  HB_FontFace t_File(kDejaVu.c_str(), kAntialiasGood);
  EXPECT_EQ(t_File.lastError(), 0);
  ASSERT_NE(t_File.ftFace(), nullptr);
  EXPECT_STREQ(t_File.ftFace()->family_name, "DejaVu Sans");
  EXPECT_STREQ(t_File.lastErrorText(), "no error");

  std::vector<unsigned char> t_Data = readFile(kNimbusOpenType);
  HB_FontFace t_Memory(t_Data.data(), static_cast<uint32_t>(t_Data.size()), kAntialiasGood);
  EXPECT_EQ(t_Memory.lastError(), 0);
  ASSERT_NE(t_Memory.ftFace(), nullptr);
  EXPECT_STREQ(t_Memory.ftFace()->family_name, "Nimbus Sans");
}

TEST(FontFaceTest, FacesThatFailToOpenMapAndDrawNothing) {
  // A path given with size 0 to the memory form is font data, not a path.
  const char t_Path[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  // A TrueType header cut short.
  const unsigned char t_Garbage[] = {0x00, 0x01, 0x00, 0x00, 0x17, 0x42};
  // The casts on the null entries choose the constructor: const void* with a size means font data,
  // const char* alone means a path. Both must report an invalid argument, while a path that
  // doesn't exist reports that it cannot be opened.
  struct {
    HB_FontFace face;
    int32_t error;  // -1: any of FreeType's errors
  } t_Cases[] = {
      {HB_FontFace("/nonexistent/font.ttf", kAntialiasGood), FT_Err_Cannot_Open_Resource},
      {HB_FontFace(t_Path, 0, kAntialiasGood), FT_Err_Invalid_Argument},
      {HB_FontFace(static_cast<const void*>(nullptr), 100, kAntialiasGood), FT_Err_Invalid_Argument},
      {HB_FontFace(static_cast<const char*>(nullptr), kAntialiasGood), FT_Err_Invalid_Argument},
      {HB_FontFace(t_Garbage, sizeof t_Garbage, kAntialiasGood), -1},
  };
  cairo_surface_t* t_pImage = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
  DrawingContext t_Context(t_pImage);
  for (auto& t_Case : t_Cases) {
    HB_FontFace& t_Face = t_Case.face;
    if (t_Case.error == -1) {
      EXPECT_GT(t_Face.lastError(), 0);
    } else {
      EXPECT_EQ(t_Face.lastError(), t_Case.error);
    }
    EXPECT_EQ(t_Face.ftFace(), nullptr);
    EXPECT_EQ(t_Face.charIndex('A'), 0u);
    EXPECT_EQ(t_Face.nameIndex("A"), 0u);
    EXPECT_EQ(t_Face.glyphWidths(36), 0.0);
    uint16_t t_Unicode = 0;
    uint16_t t_Glyph = 0;
    // Mapping reports true even though there is no face. The sign that nothing was found is glyph
    // 0, so callers cannot rely on the return value alone.
    EXPECT_TRUE(t_Face.mapCharacter(nullptr, 'A', t_Unicode, t_Glyph));
    EXPECT_EQ(t_Glyph, 0);

    HB_FontFace t_Good(kDejaVu.c_str(), kAntialiasGood);
    // A working font is put on the context first. The failed face must then displace it, or text
    // meant for the broken font would be drawn in the one before.
    ASSERT_TRUE(t_Good.cairoFace(&t_Context));
    EXPECT_FALSE(t_Face.cairoFace(&t_Context));
    EXPECT_NE(cairo_get_font_face(t_Context.cairo()), t_Good.cairoFontFace());
    EXPECT_FALSE(t_Face.cairoFace(nullptr));
  }
  // Entry 0 is the path that doesn't exist; the text is FreeType's own wording.
  EXPECT_STREQ(t_Cases[0].face.lastErrorText(), "cannot open resource");
  cairo_surface_destroy(t_pImage);
}

// Which charmap answers a character code, and the Unicode value that comes
// back with the glyph.
struct CodeCase {
  const std::string* font;
  uint8_t code;
  FT_Encoding charmap;  // FT_ENCODING_NONE: no glyph is found
  // The code to ask of that charmap, which can differ from the byte: in a symbol font 0x41 may be
  // found only at 0xF000 + 0x41 = 0xF041.
  uint32_t charmapCode;
  // The Unicode value expected back when 0 is passed in. It can be set even though no glyph is
  // found, as for 0x9A in the Apple Roman font, and it stays 0 for the symbol font.
  uint16_t unicode;
};

// The rows pin down the order of the search. For the symbol font, 0x43 is found as it is, 0x41 at
// the first offset, 0x42 at the second and 0x44 at the third, 0xF200 + 0x44 = 0xF244. Glyph 0 is
// the answer when nothing matches.
TEST(FontFaceTest, CharacterCodesMapThroughTheCharmapsInTurn) {
  const CodeCase t_Cases[] = {
      // Symbol fonts: the code itself, then 0xF000, 0xF100, 0xF200 plus it.
      {&kSymbol, 0x41, FT_ENCODING_MS_SYMBOL, 0xF041, 0},
      {&kSymbol, 0x42, FT_ENCODING_MS_SYMBOL, 0xF142, 0},
      {&kSymbol, 0x43, FT_ENCODING_MS_SYMBOL, 0x0043, 0},
      {&kSymbol, 0x44, FT_ENCODING_MS_SYMBOL, 0xF244, 0},
      // Nothing there, and neither a Unicode nor an Apple Roman charmap.
      {&kSymbol, 0x45, FT_ENCODING_NONE, 0, 0},
      // Apple Roman only: the Unicode value from Windows-1252, or from Mac
      // OS Roman for the bytes 1252 leaves undefined.
      {&kMacRoman, 0x41, FT_ENCODING_APPLE_ROMAN, 0x41, 0x41},
      {&kMacRoman, 0x80, FT_ENCODING_APPLE_ROMAN, 0x80, 0x20AC},
      {&kMacRoman, 0x81, FT_ENCODING_APPLE_ROMAN, 0x81, 0x00C5},
      {&kMacRoman, 0x9A, FT_ENCODING_NONE, 0, 0x0161},
      {&kMacRoman, 0x10, FT_ENCODING_NONE, 0, 0x0010},
      // Unicode charmaps: the code is the Unicode value.
      {&kDejaVu, 0x41, FT_ENCODING_UNICODE, 0x41, 0x41},
      {&kDejaVu, 0xE4, FT_ENCODING_UNICODE, 0xE4, 0xE4},
      {&kNimbusType1, 0x41, FT_ENCODING_UNICODE, 0x41, 0x41},
      {&kNimbusType1, 0xDF, FT_ENCODING_UNICODE, 0xDF, 0xDF},
      {&kNimbusOpenType, 0xE9, FT_ENCODING_UNICODE, 0xE9, 0xE9},
      // 0x80 is no Unicode character; DejaVu's Apple Roman charmap has it.
      {&kDejaVu, 0x80, FT_ENCODING_APPLE_ROMAN, 0x80, 0x80},
      {&kZeroEm, 0x42, FT_ENCODING_UNICODE, 0x42, 0x42},
  };
  for (const CodeCase& t_Case : t_Cases) {
    SCOPED_TRACE(*t_Case.font + " code " + std::to_string(t_Case.code));
    FreeTypeOracle t_Oracle(*t_Case.font);
    ASSERT_NE(t_Oracle.face(), nullptr);
    const uint32_t t_Expected =
        t_Case.charmap == FT_ENCODING_NONE ? 0 : t_Oracle.glyph(t_Case.charmap, t_Case.charmapCode);
    if (t_Case.charmap != FT_ENCODING_NONE) {
      // Makes sure the test font has the glyph. Otherwise both sides would be 0 and the comparison
      // would pass without showing anything.
      ASSERT_NE(t_Expected, 0u);
    }
    // A new face for each row, because mapping leaves its last charmap selected and one row could
    // then influence the next.
    HB_FontFace t_Face(t_Case.font->c_str(), kAntialiasGood);
    uint16_t t_Unicode = 0;
    uint16_t t_Glyph = 0;
    EXPECT_TRUE(t_Face.mapCharacter(nullptr, t_Case.code, t_Unicode, t_Glyph));
    EXPECT_EQ(t_Glyph, t_Expected);
    EXPECT_EQ(t_Unicode, t_Case.unicode);
  }
}

TEST(FontFaceTest, AUnicodeValueGivenIsKept) {
  HB_FontFace t_Face(kMacRoman.c_str(), kAntialiasGood);
  // A value other than 0 counts as already known. With 0 this byte of this font would come back as
  // 0x20AC, as in the table above; here only the glyph may be filled in.
  uint16_t t_Unicode = 0x1234;
  uint16_t t_Glyph = 0;
  EXPECT_TRUE(t_Face.mapCharacter(nullptr, 0x80, t_Unicode, t_Glyph));
  EXPECT_EQ(t_Unicode, 0x1234);
  EXPECT_NE(t_Glyph, 0);
}

struct NameCase {
  const std::string* font;
  const char* name;
  FT_Encoding charmap;  // FT_ENCODING_NONE: by the font's glyph names
  uint32_t charmapCode;
  uint16_t unicode;
};

// A name is turned into a Unicode value first, and that is looked up in the font's charmaps.
// "Euro.alt" shows that the part after the dot doesn't count: it maps like "Euro", to 0x20AC. A
// name without a Unicode value falls back to the font's own glyph names and leaves the value at 0.
TEST(FontFaceTest, GlyphNamesMapThroughUnicodeMacRomanAndTheFontsNames) {
  const NameCase t_Cases[] = {
      {&kDejaVu, "adieresis", FT_ENCODING_UNICODE, 0xE4, 0xE4},
      {&kDejaVu, "Euro.alt", FT_ENCODING_UNICODE, 0x20AC, 0x20AC},
      {&kNimbusType1, "germandbls", FT_ENCODING_UNICODE, 0xDF, 0xDF},
      // Apple Roman only, and the glyph of code 128 is not called Adieresis.
      {&kMacRoman, "Adieresis", FT_ENCODING_APPLE_ROMAN, 128, 0xC4},
      {&kMacRoman, "Aring", FT_ENCODING_APPLE_ROMAN, 0x81, 0xC5},
      // Not in the Adobe Glyph List: the font's own glyph names.
      {&kSymbol, "kelvu.D", FT_ENCODING_NONE, 0, 0},
  };
  for (const NameCase& t_Case : t_Cases) {
    SCOPED_TRACE(*t_Case.font + " name " + t_Case.name);
    FreeTypeOracle t_Oracle(*t_Case.font);
    ASSERT_NE(t_Oracle.face(), nullptr);
    const uint32_t t_Expected = t_Case.charmap == FT_ENCODING_NONE
                                    ? FT_Get_Name_Index(t_Oracle.face(), t_Case.name)
                                    : t_Oracle.glyph(t_Case.charmap, t_Case.charmapCode);
    ASSERT_NE(t_Expected, 0u);
    HB_FontFace t_Face(t_Case.font->c_str(), kAntialiasGood);
    uint16_t t_Unicode = 0;
    uint16_t t_Glyph = 0;
    // The code 'x' is passed along on purpose: the glyph must come from the name, so a given name
    // goes before the code.
    EXPECT_TRUE(t_Face.mapCharacter(t_Case.name, 'x', t_Unicode, t_Glyph));
    EXPECT_EQ(t_Glyph, t_Expected);
    EXPECT_EQ(t_Unicode, t_Case.unicode);
  }

  HB_FontFace t_Face(kDejaVu.c_str(), kAntialiasGood);
  uint16_t t_Unicode = 0;
  // A glyph that is already set is kept. The name "Adieresis" then supplies only the Unicode value
  // 0xC4, and 77 comes back unchanged.
  uint16_t t_Glyph = 77;
  EXPECT_TRUE(t_Face.mapCharacter("Adieresis", 0, t_Unicode, t_Glyph));
  EXPECT_EQ(t_Glyph, 77);
  EXPECT_EQ(t_Unicode, 0xC4);
  // Without a name this function reports false, whereas mapCharacter goes on to the character
  // code.
  EXPECT_FALSE(t_Face.mapGlyphName(nullptr, t_Unicode, t_Glyph));
}

TEST(FontFaceTest, SelectingACharmapLastsAndIsNamed) {
  HB_FontFace t_Face(kDejaVu.c_str(), kAntialiasGood);
  // The charmap object works on the same FreeType face as t_Face, so a selection made through one
  // is visible through the other, as the next checks show.
  FreeTypeCharmap t_Charmap(t_Face.ftFace());
  EXPECT_EQ(t_Charmap.select("MacRomanEncoding"), 0);
  EXPECT_STREQ(t_Face.charmapName(), "MacRomanEncoding");
  EXPECT_TRUE(t_Charmap.isEncoding(FT_ENCODING_APPLE_ROMAN));
  // Two kinds of failure are kept apart. Big5 is a known name for which this font has no charmap,
  // so FreeType's error comes back; a name that isn't known, or an empty one, gives the class's
  // own code.
  EXPECT_EQ(t_Charmap.select("Big5"), FT_Err_Invalid_Argument);
  EXPECT_EQ(t_Charmap.lastError(), FT_Err_Invalid_Argument);
  EXPECT_EQ(t_Charmap.select("Klingon"), FreeTypeCharmap::kUnknownMapping);
  EXPECT_EQ(t_Charmap.select(""), FreeTypeCharmap::kUnknownMapping);
  EXPECT_EQ(FreeTypeCharmap(nullptr).select(FT_ENCODING_UNICODE), FreeTypeCharmap::kNoFace);
  EXPECT_STREQ(FreeTypeCharmap::errorText(FreeTypeCharmap::kUnknownMapping), "Unknown mapping");
  EXPECT_STREQ(FreeTypeCharmap::errorText(FreeTypeCharmap::kNoFace), "Index out of range");
  EXPECT_STREQ(FreeTypeCharmap::errorText(FT_Err_Invalid_Argument), "invalid argument");
  // Mapping leaves the charmap it used last selected.
  uint16_t t_Unicode = 0;
  uint16_t t_Glyph = 0;
  t_Face.mapCharacter(nullptr, 'A', t_Unicode, t_Glyph);
  EXPECT_STREQ(t_Face.charmapName(), "Unicode");
}

TEST(FontFaceTest, MetricsAreFreeTypesUnscaledOnesPerEmAndLoadedOnce) {
  for (const std::string* t_pFont : {&kDejaVu, &kNimbusType1, &kZeroEm}) {
    SCOPED_TRACE(*t_pFont);
    FreeTypeOracle t_Oracle(*t_pFont);
    FT_Face t_Ft = t_Oracle.face();
    ASSERT_NE(t_Ft, nullptr);
    // A font that states no units per em is measured as if it had 1000, so an advance of 500
    // becomes 0.5. The check after the loop confirms that one of the fonts takes this path.
    const double t_PerEm = t_Ft->units_per_EM != 0 ? t_Ft->units_per_EM : 1000.0;
    HB_FontFace t_Face(t_pFont->c_str(), kAntialiasGood);
    // The first two glyphs and the last one, to cover both ends of the range. They must differ
    // from each other, since the load count below is expected to rise once for each.
    std::vector<uint32_t> t_Glyphs = {0, 1, static_cast<uint32_t>(t_Ft->num_glyphs - 1)};
    if (t_Ft->num_glyphs > 300) {
      t_Glyphs.push_back(300);
    }
    for (uint32_t t_Glyph : t_Glyphs) {
      // Without scaling FreeType returns plain font units, so no font size has to be set and no
      // rounding to pixels gets in.
      ASSERT_EQ(FT_Load_Glyph(t_Ft, t_Glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
      // Refers to the oracle's glyph slot, which its next load overwrites. The face under test has
      // a FreeType face of its own, so its loads don't disturb these values.
      const FT_Glyph_Metrics& t_Expected = t_Ft->glyph->metrics;
      const uint32_t t_Loads = t_Face.glyphLoads();
      EXPECT_DOUBLE_EQ(t_Face.glyphWidths(t_Glyph), t_Expected.horiAdvance / t_PerEm) << t_Glyph;
      // The first question loads the glyph. The full metrics and the repeated width afterwards
      // must come from what was kept, so the count may not rise again.
      EXPECT_EQ(t_Face.glyphLoads(), t_Loads + 1);
      const GlyphMetrics& t_Metrics = t_Face.glyphMetrics(t_Glyph);
      EXPECT_TRUE(t_Metrics.valid);
      EXPECT_DOUBLE_EQ(t_Metrics.horiBearingX, t_Expected.horiBearingX / t_PerEm);
      EXPECT_DOUBLE_EQ(t_Metrics.horiBearingY, t_Expected.horiBearingY / t_PerEm);
      EXPECT_DOUBLE_EQ(t_Metrics.width, t_Expected.width / t_PerEm);
      EXPECT_DOUBLE_EQ(t_Metrics.height, t_Expected.height / t_PerEm);
      EXPECT_DOUBLE_EQ(t_Metrics.vertAdvance, t_Expected.vertAdvance / t_PerEm);
      EXPECT_DOUBLE_EQ(t_Face.glyphWidths(t_Glyph), t_Expected.horiAdvance / t_PerEm);
      EXPECT_EQ(t_Face.glyphLoads(), t_Loads + 1) << "loaded again";
    }
  }
  EXPECT_EQ(FreeTypeOracle(kZeroEm).face()->units_per_EM, 0);
}

TEST(FontFaceTest, AGlyphThatDoesNotLoadMeasuresNothing) {
  HB_FontFace t_Face(kDejaVu.c_str(), kAntialiasGood);
  // Valid glyph numbers end at num_glyphs - 1, so this one cannot be loaded.
  const uint32_t t_Beyond = static_cast<uint32_t>(t_Face.ftFace()->num_glyphs) + 10;
  // A real glyph is measured first, so that its width would show up below if a failed load
  // returned the values left from the one before.
  EXPECT_GT(t_Face.glyphWidths(36), 0.0);
  EXPECT_EQ(t_Face.glyphWidths(t_Beyond), 0.0);
  EXPECT_EQ(t_Face.glyphMetrics(t_Beyond).width, 0.0);
}

class FontDrawingTest : public testing::Test {
 protected:
  // The image has to be created first, because the context is constructed on it; the members are
  // declared in that order.
  FontDrawingTest() : m_pImage(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 40)), m_Context(m_pImage) {}
  ~FontDrawingTest() override { cairo_surface_destroy(m_pImage); }

  // Draws glyph a_Glyph large in black on white; the count of dark pixels.
  int drawGlyph(uint32_t a_Glyph) {
    // Draws with the font face the context holds at that moment, so a test calls cairoFace
    // beforehand. The white paint wipes out earlier drawing, which makes the counts independent.
    cairo_t* t_pCairo = m_Context.cairo();
    cairo_set_source_rgb(t_pCairo, 1, 1, 1);
    cairo_paint(t_pCairo);
    cairo_set_source_rgb(t_pCairo, 0, 0, 0);
    m_Context.setFontSize(32);
    // The origin is on the baseline, 34 down from the top; with a size of 32 a letter fits into
    // the 40 by 40 image.
    const cairo_glyph_t t_Glyph = {a_Glyph, 4, 34};
    cairo_show_glyphs(t_pCairo, &t_Glyph, 1);
    cairo_surface_t* t_pSurface = m_Context.holder().surface();
    // cairo may hold back drawing, so it is flushed before the pixels are read directly.
    cairo_surface_flush(t_pSurface);
    int t_Dark = 0;
    const unsigned char* t_pData = cairo_image_surface_get_data(t_pSurface);
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) {
        uint32_t t_Pixel;
        // Rows are a stride apart, which may be more than 40 * 4 bytes, so the offset uses cairo's
        // stride.
        std::memcpy(&t_Pixel, t_pData + y * cairo_image_surface_get_stride(t_pSurface) + x * 4, 4);
        // The low byte is blue. For black on white a value under 0x80 means that the glyph covers
        // more than about half of the pixel.
        t_Dark += (t_Pixel & 0xFF) < 0x80 ? 1 : 0;
      }
    }
    return t_Dark;
  }

  cairo_surface_t* m_pImage;
  DrawingContext m_Context;
};

TEST_F(FontDrawingTest, AFaceFromMemoryOutlivesItsMakerAndItsData) {
  uint32_t t_Glyph = 0;
  {
    std::vector<unsigned char> t_Data = readFile(kDejaVu);
    HB_FontFace t_Face(t_Data.data(), static_cast<uint32_t>(t_Data.size()), kAntialiasNone);
    ASSERT_EQ(t_Face.lastError(), 0);
    // The glyph number is fetched now, since the face that can answer is gone when the glyph is
    // drawn.
    t_Glyph = t_Face.charIndex('W');
    ASSERT_TRUE(t_Face.cairoFace(&m_Context));
    EXPECT_TRUE(t_Face.hasFaces());
    // The data is overwritten before it is freed, so a font that still read from the caller's
    // buffer would find zeros instead of outlines.
    std::fill(t_Data.begin(), t_Data.end(), 0);
  }
  // The face, its FreeType face and the caller's data are gone; cairo's
  // font face still draws from the copy its record keeps.
  EXPECT_GT(drawGlyph(t_Glyph), 20);
  EXPECT_EQ(m_Context.status(), CAIRO_STATUS_SUCCESS);
}

TEST_F(FontDrawingTest, TheFaceSetsItsFontOptions) {
  // The last row uses a code that none of the constants has; it must behave like kAntialiasGood.
  const struct {
    int32_t code;
    cairo_antialias_t antialias;
  } t_Cases[] = {{kAntialiasBest, CAIRO_ANTIALIAS_BEST},         {kAntialiasGood, CAIRO_ANTIALIAS_GOOD},
                 {kAntialiasGray, CAIRO_ANTIALIAS_GRAY},         {kAntialiasSubpixel, CAIRO_ANTIALIAS_SUBPIXEL},
                 {kAntialiasNone, CAIRO_ANTIALIAS_NONE},         {17, CAIRO_ANTIALIAS_GOOD}};
  for (const auto& t_Case : t_Cases) {
    HB_FontFace t_Face(kDejaVu.c_str(), t_Case.code);
    ASSERT_TRUE(t_Face.cairoFace(&m_Context));
    EXPECT_EQ(cairo_get_font_face(m_Context.cairo()), t_Face.cairoFontFace());
    cairo_font_options_t* t_pOptions = cairo_font_options_create();
    cairo_get_font_options(m_Context.cairo(), t_pOptions);
    EXPECT_EQ(cairo_font_options_get_antialias(t_pOptions), t_Case.antialias);
    // Hinting doesn't depend on the antialias code: metrics are never hinted and outlines only
    // slightly, so advances aren't rounded to whole pixels.
    EXPECT_EQ(cairo_font_options_get_hint_metrics(t_pOptions), CAIRO_HINT_METRICS_OFF);
    EXPECT_EQ(cairo_font_options_get_hint_style(t_pOptions), CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_destroy(t_pOptions);
    // The same cairo font face again, on a second call.
    cairo_font_face_t* t_pFirst = t_Face.cairoFontFace();
    ASSERT_TRUE(t_Face.cairoFace(&m_Context));
    EXPECT_EQ(t_Face.cairoFontFace(), t_pFirst);
  }
  // The last face of the loop has been destroyed by now, yet the context can still draw with it.
  EXPECT_GT(drawGlyph(36), 20);
}

// Builds the Windows description of a font from the few fields these tests vary; the others stay
// zero.
LOGFONTW logFont(const char* a_pFace, int32_t a_Weight, bool a_Italic, uint8_t a_Pitch) {
  LOGFONTW t_Font = {};
  // By Windows convention a negative height gives the character height, without the internal
  // leading.
  t_Font.lfHeight = -12;
  t_Font.lfWeight = a_Weight;
  t_Font.lfItalic = a_Italic ? 1 : 0;
  t_Font.lfPitchAndFamily = a_Pitch;
  // Stops at 32 characters, the length of the name field; a shorter name is ended by the zeros
  // already there.
  for (size_t i = 0; a_pFace[i] != '\0' && i < 32; ++i) {
    // Going through unsigned char keeps bytes above 0x7F from being sign-extended when they are
    // widened.
    t_Font.lfFaceName[i] = static_cast<unsigned char>(a_pFace[i]);
  }
  return t_Font;
}

TEST_F(FontDrawingTest, LogicalFontsMatchInstalledFonts) {
  // The rows vary one thing at a time: weight, slant, both together, and fixed pitch. The third
  // also has the name in lower case and weight 0, and must still find the regular weight's slanted
  // style.
  const struct {
    LOGFONTW font;
    const char* family;
    const char* style;
  } t_Cases[] = {
      {logFont("DejaVu Sans", 400, false, kVariablePitch), "DejaVu Sans", "Book"},
      {logFont("DejaVu Sans", 700, false, kDefaultPitch), "DejaVu Sans", "Bold"},
      {logFont("dejavu sans", 0, true, kDefaultPitch), "DejaVu Sans", "Oblique"},
      {logFont("DejaVu Serif", 700, true, kDefaultPitch), "DejaVu Serif", "Bold Italic"},
      {logFont("DejaVu Sans Mono", 400, false, kFixedPitch), "DejaVu Sans Mono", "Book"},
  };
  testing_trace::TraceCapture t_Trace;
  for (const auto& t_Case : t_Cases) {
    // A null pointer and size 0 mean that there is no font data, so the description has to be
    // matched with an installed font.
    HB_FontFace t_Face(t_Case.font, nullptr, 0, kAntialiasGood);
    EXPECT_EQ(t_Face.lastError(), 0);
    ASSERT_NE(t_Face.ftFace(), nullptr);
    EXPECT_STREQ(t_Face.ftFace()->family_name, t_Case.family);
    EXPECT_STREQ(t_Face.ftFace()->style_name, t_Case.style);
    EXPECT_TRUE(t_Face.hasFaces());
    EXPECT_NE(t_Face.charIndex('A'), 0u);
    ASSERT_TRUE(t_Face.cairoFace(&m_Context));
  }
  // A substitution would be traced with these words; their absence shows that each family was
  // found itself.
  EXPECT_EQ(t_Trace.text().find("stands in"), std::string::npos);
  EXPECT_GT(drawGlyph(36), 20);
}

TEST_F(FontDrawingTest, AnAbsentFamilyIsTracedWithItsStandIn) {
  testing_trace::TraceCapture t_Trace;
  HB_FontFace t_Face(logFont("Kelvu Absent Grotesk", 400, false, kDefaultPitch), nullptr, 0, kAntialiasGood);
  EXPECT_EQ(t_Face.lastError(), 0);
  ASSERT_NE(t_Face.ftFace(), nullptr);
  // Which family replaces the absent one depends on the installed fonts, so the expected line is
  // built from the family that was really opened.
  const std::string t_Line =
      std::string("font family \"") + t_Face.ftFace()->family_name + "\" stands in for \"Kelvu Absent Grotesk\"";
  EXPECT_NE(t_Trace.text().find(t_Line), std::string::npos) << t_Trace.text();
  ASSERT_TRUE(t_Face.cairoFace(&m_Context));
  EXPECT_GT(drawGlyph(t_Face.charIndex('W')), 20);
}

TEST_F(FontDrawingTest, ALogicalFontWithDataDrawsAndMapsTheData) {
  std::vector<unsigned char> t_Data = readFile(kSymbol);
  FreeTypeOracle t_Oracle(kSymbol);
  // The description names DejaVu Sans but the data is the symbol font. The data must win, as the
  // family name and the glyph number below show.
  auto t_pFace = std::make_unique<HB_FontFace>(logFont("DejaVu Sans", 400, false, kDefaultPitch), t_Data.data(),
                                               static_cast<uint32_t>(t_Data.size()), kAntialiasGood);
  // Gives up the caller's buffer before the face is used, so the face has to work from its own
  // copy.
  t_Data.clear();
  t_Data.shrink_to_fit();
  ASSERT_NE(t_pFace->ftFace(), nullptr);
  EXPECT_STREQ(t_pFace->ftFace()->family_name, "symbol");
  uint16_t t_Unicode = 0;
  uint16_t t_Glyph = 0;
  t_pFace->mapCharacter(nullptr, 'A', t_Unicode, t_Glyph);
  // 'A' is 0x41, which the symbol font has only at 0xF000 + 0x41, so the mapping too must come
  // from the data and not from the named family.
  EXPECT_EQ(t_Glyph, t_Oracle.glyph(FT_ENCODING_MS_SYMBOL, 0xF041));
  ASSERT_TRUE(t_pFace->cairoFace(&m_Context));
  // Only the context's hold on cairo's font face is left when the glyph is drawn.
  t_pFace.reset();
  EXPECT_GT(drawGlyph(t_Glyph), 20);
}

}  // namespace
