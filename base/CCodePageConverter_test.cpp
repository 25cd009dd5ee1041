// The converter's operations; every table entry is checked against Python's
// codecs and iconv by CCodePageConverter_oracle.py.
#include "base/CCodePageConverter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Gives a null result a text of its own, so that a comparison can tell it from an empty string.
std::string Str(const CCodePageConverter::Text& a_Text) {
  return a_Text ? std::string(a_Text.get()) : std::string("(null)");
}

// A heap copy of exactly the text and its zero byte, so that reading past the
// zero is a fault the address sanitizer reports.
std::unique_ptr<char[]> Exact(const char* a_pText) {
  // Counts the terminator, so the allocation ends right behind it.
  const size_t t_Size = strlen(a_pText) + 1;
  std::unique_ptr<char[]> t_Copy(new char[t_Size]);
  memcpy(t_Copy.get(), a_pText, t_Size);
  return t_Copy;
}

// Sources whose pair with CodePageUnicode has a Unicode table.
constexpr int32_t kUnicodeSources[] = {
    CodePageAnsi,           CodePageMac,         CodePagePc,          CodePagePca,          CodePage932ShiftJIS,
    CodePage949Hangul,      CodePage936GB2312,   CodePage950ChineseBIG5, CodePage1255Hebrew, CodePage1256Arabic,
    CodePage1253Greek,      CodePage1254Turkish, CodePage1258Vietnamese, CodePage874Thai,    CodePage1250EastEurope,
    CodePage1251Cyrillic,   CodePage1257Baltic,
};

// Takes entries from both halves of the table. The DOS rows show a lower half that is not ASCII
// (0x01 is U+263A, 0x7F is U+2302), and the rows with unit 0 are bytes without a character of
// their own, such as 0xE0 in CodePage932ShiftJIS.
TEST(CCodePageConverterTest, UnicodeEntriesReadAsTheFontMappingReadsThem) {
  struct Case {
    int32_t source;
    unsigned char byte;
    char16_t unit;
  };
  const Case t_Cases[] = {
      {CodePageAnsi, 0x80, 0x20AC},         {CodePageAnsi, 0x81, 0x0081},       {CodePageAnsi, 0x9F, 0x0178},
      {CodePageAnsi, 0xE9, 0x00E9},         {CodePageAnsi, 'A', 'A'},           {CodePagePc, 0x00, 0},
      {CodePagePc, 0x01, 0x263A},           {CodePagePc, 0x7F, 0x2302},         {CodePagePc, 0xFF, 0x00A0},
      {CodePagePca, 0xD5, 0x0131},          {CodePageMac, 0xDB, 0x20AC},        {CodePageMac, 0xF0, 0xF8FF},
      {CodePage1251Cyrillic, 0x98, 0},      {CodePage1251Cyrillic, 0x97, 0x2014}, {CodePage1254Turkish, 0x80, 0x20AC},
      {CodePage932ShiftJIS, 0xA1, 0xFF61},  {CodePage932ShiftJIS, 0xDF, 0xFF9F}, {CodePage932ShiftJIS, 0xE0, 0},
      {CodePage949Hangul, 0x80, 0},         {CodePage874Thai, 0xA1, 0x0E01},
  };
  for (const Case& t_Case : t_Cases) {
    // A new converter for each case, so no case depends on the table left by the one before.
    const CCodePageConverter t_Converter(t_Case.source, CodePageUnicode);
    EXPECT_EQ(t_Converter.GetUnicodeEntry(t_Case.byte), t_Case.unit)
        << "source " << t_Case.source << " byte " << int{t_Case.byte};
  }
}

// Covers the three ways a unit is answered: U+0080-U+009F give 0, the rest below U+0100 give their
// own low byte, and higher units are searched for in the table. U+263A giving 0x01 shows that the
// search includes the lower half.
TEST(CCodePageConverterTest, UnicodeToByte) {
  struct Case {
    int32_t source;
    char16_t unit;
    unsigned char byte;
  };
  const Case t_Cases[] = {
      {CodePage1251Cyrillic, 0x2014, 0x97},  // from the table
      {CodePage1251Cyrillic, 0x0416, 0xC6},
      {CodePage1251Cyrillic, 0x00E9, 0xE9},  // below U+0100: the Latin-1 byte, whatever the page
      {CodePage1251Cyrillic, 0x0085, 0},     // U+0080-U+009F have no byte
      {CodePageAnsi, 0x0081, 0},             // even where the table holds them
      {CodePageAnsi, 0x20AC, 0x80},
      {CodePageAnsi, 0x0416, 0},
      {CodePageAnsi, 0xFFFF, 0},
      {CodePagePc, 0x263A, 0x01},
  };
  for (const Case& t_Case : t_Cases) {
    const CCodePageConverter t_Converter(t_Case.source, CodePageUnicode);
    EXPECT_EQ(t_Converter.UnicodeToByte(t_Case.unit), t_Case.byte) << "source " << t_Case.source << " unit "
                                                                  << int{t_Case.unit};
  }
}

TEST(CCodePageConverterTest, EveryUcs2ValueRoundTripsThroughUtf8) {
  // Starts at 1 because unit 0 gives null. The counter is wider than 16 bits: a char16_t would
  // wrap from 0xFFFF to 0 and the loop would not end.
  for (uint32_t t_Unit = 1; t_Unit <= 0xFFFF; ++t_Unit) {
    const CCodePageConverter::Text t_Utf8 = CCodePageConverter::Ucs2CharToUtf8(static_cast<char16_t>(t_Unit));
    ASSERT_TRUE(t_Utf8);
    const int32_t t_Expected = t_Unit < 0x80 ? 1 : t_Unit < 0x800 ? 2 : 3;
    // strlen measures the whole sequence, since no byte of an encoded nonzero unit is zero.
    ASSERT_EQ(strlen(t_Utf8.get()), static_cast<size_t>(t_Expected)) << t_Unit;
    // Starts at a value the decoder never stores, so a length left unwritten would show.
    int32_t t_Length = -1;
    ASSERT_EQ(CCodePageConverter::DecodeUtf8Char(t_Utf8.get(), &t_Length), t_Unit);
    ASSERT_EQ(t_Length, t_Expected);
  }
}

// Goes from byte to unit and back, directly and through UTF-8, for every source with a Unicode
// table. The byte that comes back need not be the one that went in: in CodePagePc 0xFF holds
// U+00A0, which returns as 0xA0.
TEST(CCodePageConverterTest, EveryTableUnitComesBackAsItsByte) {
  for (const int32_t t_Source : kUnicodeSources) {
    const CCodePageConverter t_Converter(t_Source, CodePageUnicode);
    for (int t_Byte = 1; t_Byte < 256; ++t_Byte) {
      const char16_t t_Unit = t_Converter.GetUnicodeEntry(static_cast<unsigned char>(t_Byte));
      // Entry 0 means that the byte has no character, so there is nothing to bring back.
      if (t_Unit == 0) continue;
      const unsigned char t_Back = t_Converter.UnicodeToByte(t_Unit);
      // Units below U+0100 stand for their Latin-1 byte (U+0080-U+009F for none).
      if (t_Unit >= 0x100) {
        // Compares units, not bytes: if two bytes held the same unit, the highest would come back,
        // and that is still right.
        EXPECT_EQ(t_Converter.GetUnicodeEntry(t_Back), t_Unit) << t_Source << " " << t_Byte;
      }
      // Utf8ToBytes refuses a character whose byte is 0. For CodePageAnsi byte 0x81 holds U+0081,
      // which has no byte, so null is expected.
      const std::string t_Want = t_Back == 0 ? "(null)" : std::string(1, static_cast<char>(t_Back));
      // The temporary UTF-8 text lives until the end of the full expression, long enough for
      // Utf8ToBytes to read it.
      EXPECT_EQ(Str(t_Converter.Utf8ToBytes(CCodePageConverter::Ucs2CharToUtf8(t_Unit).get())), t_Want)
          << t_Source << " " << t_Byte;
    }
  }
}

TEST(CCodePageConverterTest, Ucs2ToUtf8EncodesEveryUnitAlone) {
  const char16_t t_Euro[] = {0x20AC};
  EXPECT_EQ(Str(CCodePageConverter::Ucs2ToUtf8(t_Euro, 1)), "\xE2\x82\xAC");
  // A surrogate pair, which standard UTF-8 would join into one four-byte sequence. Here each half
  // takes three bytes: 0xD83D gives ED A0 BD.
  const char16_t t_Pair[] = {0xD83D, 0xDE00};
  EXPECT_EQ(Str(CCodePageConverter::Ucs2ToUtf8(t_Pair, 2)), "\xED\xA0\xBD\xED\xB8\x80");
  // Holds one, two and three-byte units, with both sides of the last border: 0x07FF still takes
  // two bytes (DF BF), 0x0800 takes three (E0 A0 80).
  const char16_t t_Mixed[] = {u'A', 0x00E9, 0x0800, 0x07FF};
  EXPECT_EQ(Str(CCodePageConverter::Ucs2ToUtf8(t_Mixed, 4)), "A\xC3\xA9\xE0\xA0\x80\xDF\xBF");
  // Count 0 is valid input and gives an empty string, with or without a pointer; a negative count,
  // or a null pointer with units to read, gives null.
  EXPECT_EQ(Str(CCodePageConverter::Ucs2ToUtf8(t_Mixed, 0)), "");
  EXPECT_EQ(Str(CCodePageConverter::Ucs2ToUtf8(nullptr, 0)), "");
  EXPECT_EQ(Str(CCodePageConverter::Ucs2ToUtf8(t_Mixed, -1)), "(null)");
  EXPECT_EQ(Str(CCodePageConverter::Ucs2ToUtf8(nullptr, 3)), "(null)");
  EXPECT_EQ(Str(CCodePageConverter::Ucs2CharToUtf8(0)), "(null)");
}

// Each case fixes the unit and the length together, because the unit alone is ambiguous: 0 with
// length 1 is the end of the text, 0 with length 2 an overlong zero, and 0 with length 0 a
// failure.
TEST(CCodePageConverterTest, DecodeUtf8Char) {
  struct Case {
    const char* text;
    char16_t unit;
    int32_t length;
  };
  const Case t_Cases[] = {
      {"A", 'A', 1},
      {"", 0, 1},
      {"\xC3\xA9", 0x00E9, 2},
      {"\xE2\x82\xAC", 0x20AC, 3},
      {"\xED\xA0\xBD", 0xD83D, 3},         // a lone surrogate, as it comes
      {"\x80", 0, 0},                      // a continuation byte as lead
      {"\xF0\x9F\x98\x80", 0, 0},          // beyond U+FFFF
      {"\xFF", 0, 0},
      {"\xC0\xAF", '/', 2},                // overlong forms are accepted
      {"\xE0\x80\xAF", '/', 3},
      {"\xC0\x80", 0, 2},
      {"\xC3\x41", 0x00C1, 2},             // continuation bits are not tested
      {"\xC3", 0, 0},                      // cut short by the zero byte
      {"\xE2\x82", 0, 0},
      {"\xE2", 0, 0},
  };
  for (const Case& t_Case : t_Cases) {
    // The exact copy matters for the sequences cut short: for E2 82 a decoder that read a fourth
    // byte would leave the allocation.
    const std::unique_ptr<char[]> t_Text = Exact(t_Case.text);
    int32_t t_Length = -1;
    EXPECT_EQ(CCodePageConverter::DecodeUtf8Char(t_Text.get(), &t_Length), t_Case.unit) << t_Case.text;
    EXPECT_EQ(t_Length, t_Case.length) << t_Case.text;
  }
  // For a null text the length must keep the caller's value, unlike the other failures, which
  // store 0.
  int32_t t_Length = 7;
  EXPECT_EQ(CCodePageConverter::DecodeUtf8Char(nullptr, &t_Length), 0);
  EXPECT_EQ(t_Length, 7);
  // The overload without a length works on a default converter too, since decoding does not use
  // the table.
  EXPECT_EQ(CCodePageConverter().DecodeUtf8Char("\xC3\xA9"), 0x00E9);
}

// One bad character makes the whole result null, even after good ones: "A" followed by a four-byte
// sequence gives no partial text. The overlong zero decodes to unit 0, which counts as no byte,
// while the overlong slash passes as '/'.
TEST(CCodePageConverterTest, Utf8ToBytes) {
  struct Case {
    int32_t source;
    const char* text;
    const char* bytes;
  };
  const Case t_Cases[] = {
      {CodePage874Thai, "\xE0\xB8\x81", "\xA1"},
      {CodePage874Thai, "A\xF0\x9F\x98\x80", "(null)"},  // beyond U+FFFF
      {CodePageAnsi, "Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xE9 \x80"},
      {CodePageAnsi, "\xD0\x96", "(null)"},              // U+0416, not in the table
      {CodePageAnsi, "A\x80", "(null)"},                 // a continuation byte as lead
      {CodePageAnsi, "\xC0\x80", "(null)"},              // an overlong zero is no byte
      {CodePageAnsi, "\xC0\xAF", "/"},                   // other overlong forms are accepted
      {CodePageAnsi, "", "(null)"},
      {CodePageAnsi, "A\xE2\x82", "(null)"},             // cut short by the zero byte
      {CodePageAnsi, "A\xF0\x9F", "(null)"},
      {CodePageAnsi, "A\xC3", "(null)"},
      {CodePage1251Cyrillic, "\xD0\x96\xE2\x80\x94", "\xC6\x97"},
  };
  for (const Case& t_Case : t_Cases) {
    // The target must be CodePageUnicode, because the lookup of units from U+0100 up reads the
    // Unicode form.
    const CCodePageConverter t_Converter(t_Case.source, CodePageUnicode);
    const std::unique_ptr<char[]> t_Text = Exact(t_Case.text);
    EXPECT_EQ(Str(t_Converter.Utf8ToBytes(t_Text.get())), t_Case.bytes) << t_Case.text;
  }
  EXPECT_EQ(Str(CCodePageConverter(CodePageAnsi, CodePageUnicode).Utf8ToBytes(nullptr)), "(null)");
}

// Names match in any case, with or without the prefix, but only as a whole: a trailing space or an
// extra letter gives -1. "Ascii" is known only without the prefix, and "Ebcdic" has an identifier
// but no name.
TEST(CCodePageConverterTest, CodePageFromName) {
  struct Case {
    const char* name;
    int32_t id;
  };
  const Case t_Cases[] = {
      {"CodePageAnsi", 0},           {"codepageansi", 0},         {"ANSI", 0},
      {"Ascii", 0},                  {"aSCII", 0},                {"CodePage1252Latin1", 0},
      {"1252latin1", 0},             {"codepagemac", 1},          {"Mac", 1},
      {"pc", 2},                     {"CODEPAGEPC", 2},           {"Pca", 3},
      {"pdf", 4},                    {"codepage932shiftjis", 5},  {"949HANGUL", 6},
      {"936gb2312", 7},              {"950chinesebig5", 8},       {"1255hebrew", 9},
      {"1256ARABIC", 10},            {"1253greek", 11},           {"1254turkish", 12},
      {"1258VIETNAMESE", 13},        {"874thai", 14},             {"1250easteurope", 15},
      {"1251cyrillic", 16},          {"1257baltic", 17},          {"unicode", 18},
      {"CODEPAGEUTF8", 19},          {"utf8", 19},                {"codepageutf-8", 19},
      {"UTF-8", 19},                 {"identity", 22},            {"CodePageAscii", -1},
      {"cp1252", -1},                {"Ebcdic", -1},              {"", -1},
      {"CodePage", -1},              {"Ansi ", -1},               {"CodePageAnsiX", -1},
  };
  for (const Case& t_Case : t_Cases) {
    EXPECT_EQ(CCodePageConverter::CodePageFromName(t_Case.name), t_Case.id) << t_Case.name;
  }
  // A default string must act like the "" case above.
  EXPECT_EQ(CCodePageConverter::CodePageFromName(CEString()), -1);
}

TEST(CCodePageConverterTest, ConvertAndFindByteUseTheByteForm) {
  // This pair has no table of its own, so its entries are the default: ASCII unchanged, everything
  // from 0x80 up '_'.
  const CCodePageConverter t_MacToAnsi(CodePageMac, CodePageAnsi);
  char t_Text[] = "Mac \x80\xDB\xFF!";
  // The length is 8: four ASCII bytes, three high ones and '!'. The pointer compared is the buffer
  // itself, as the conversion is done in place.
  EXPECT_EQ(t_MacToAnsi.Convert(t_Text, 8), t_Text);
  // 0xDB is the euro sign in CodePageMac and Windows 1252 has one too, yet it becomes '_': without
  // a listed pair no characters are matched.
  EXPECT_STREQ(t_Text, "Mac ___!");
  EXPECT_EQ(t_MacToAnsi.Convert(t_Text, 0), t_Text);
  EXPECT_EQ(t_MacToAnsi.Convert(nullptr, 4), nullptr);

  // All four bytes go through overrides: 0x84 and 0x93 become 0x22, 0x91 becomes 0x27, and 0x80,
  // the euro sign, becomes 0xD5.
  char t_Quotes[] = "\x84\x93\x91\x80";
  CCodePageConverter(CodePageAnsi, CodePagePca).Convert(t_Quotes, 4);
  EXPECT_STREQ(t_Quotes, "\"\"'\xD5");

  const CCodePageConverter t_AnsiToDos(CodePageAnsi, CodePagePca);
  EXPECT_EQ(t_AnsiToDos.FindByte(0x27), 0x92);  // the highest of 0x27, 0x91, 0x92
  EXPECT_EQ(t_AnsiToDos.FindByte(0x87), 0xE7);  // c cedilla, above the undefined 0x81
  // The ASCII entries end at 0x7F and the others are all '_', so no entry holds 0x80.
  EXPECT_EQ(CCodePageConverter(CodePageMac, CodePageAnsi).FindByte(0x80), 0);  // none
}

// Follows one converter through several pairs, so the order of the steps matters: each check
// depends on what the previous pair left in the block.
TEST(CCodePageConverterTest, PairChangesRebuildTheTable) {
  CCodePageConverter t_Converter(CodePagePc, CodePageUnicode);
  EXPECT_EQ(t_Converter.GetSourceCodePage(), CodePagePc);
  EXPECT_EQ(t_Converter.GetTargetCodePage(), CodePageUnicode);
  unsigned char t_Upper[256];
  // A copy is needed because the block is rewritten in place. These 256 bytes are the units of
  // source bytes 0x80-0xFF.
  memcpy(t_Upper, t_Converter.GetTable() + 256, 256);

  // A byte form leaves the upper half of the block as it was.
  t_Converter.SetTargetCodePage(CodePagePc);
  // Source and target are now both CodePagePc, and an equal pair is the identity over all 256
  // bytes, not just ASCII.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(t_Converter.GetByteEntry(static_cast<unsigned char>(i)), i);
  EXPECT_EQ(memcmp(t_Converter.GetTable() + 256, t_Upper, 256), 0);

  t_Converter.SetCodePages(CodePageAnsi, CodePageUnicode);
  // The table is in Unicode form again, with nothing left over from the byte form.
  EXPECT_EQ(t_Converter.GetUnicodeEntry(0x80), 0x20AC);
  t_Converter.SetSourceCodePage(CodePage1251Cyrillic);
  // Changing the source alone keeps CodePageUnicode as the target and still rebuilds.
  EXPECT_EQ(t_Converter.GetUnicodeEntry(0xC6), 0x0416);

  t_Converter.Reset();
  EXPECT_EQ(t_Converter.GetSourceCodePage(), 0);
  EXPECT_EQ(t_Converter.GetTargetCodePage(), 0);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(t_Converter.GetTable()[i], i);
  // The upper half held Cyrillic units a moment ago; Reset clears it, which a byte form by itself
  // would not do.
  for (int i = 256; i < 512; ++i) ASSERT_EQ(t_Converter.GetTable()[i], 0);
  // (0, 0) is the current pair after a reset: setting it builds nothing.
  t_Converter.SetCodePages(CodePageAnsi, CodePageAnsi);
  for (int i = 256; i < 512; ++i) ASSERT_EQ(t_Converter.GetTable()[i], 0);
}

// AssignWide turns UCS-2 into Windows 1252 through the converter's table: each
// unit gives the byte whose entry it is, or '?' when no entry is.
TEST(CCodePageConverterTest, AssignWideAgreesWithTheAnsiTableOnEveryUnit) {
  const CCodePageConverter t_Ansi(CodePageAnsi, CodePageUnicode);
  // Unit 0 is left out because it ends the text passed to AssignWide.
  for (uint32_t t_Unit = 1; t_Unit <= 0xFFFF; ++t_Unit) {
    const char16_t t_Text[] = {static_cast<char16_t>(t_Unit), 0};
    CEString t_String;
    t_String.AssignWide(t_Text);
    ASSERT_EQ(t_String.GetLength(), 1u);
    const unsigned char t_Byte = static_cast<unsigned char>(t_String.GetAt(0));
    // '?' is ambiguous: it is the true byte for U+003F and the substitute for a unit that is
    // lacking. Any other byte must hold the unit in the table.
    if (t_Byte != '?' || t_Unit == '?') {
      ASSERT_EQ(t_Ansi.GetUnicodeEntry(t_Byte), t_Unit) << t_Unit;
    } else {
      // A substitute is right only if no entry at all holds the unit, so the whole table is
      // searched.
      for (int i = 0; i < 256; ++i) ASSERT_NE(t_Ansi.GetUnicodeEntry(static_cast<unsigned char>(i)), t_Unit) << t_Unit;
    }
  }
  // The opposite direction: each byte's unit must come back as that same byte. This also requires
  // that no two entries from 1 to 255 share a unit and that none is 0.
  for (int t_Byte = 1; t_Byte < 256; ++t_Byte) {
    const char16_t t_Text[] = {t_Ansi.GetUnicodeEntry(static_cast<unsigned char>(t_Byte)), 0};
    CEString t_String;
    t_String.AssignWide(t_Text);
    EXPECT_EQ(static_cast<unsigned char>(t_String.GetAt(0)), t_Byte);
  }
}

}  // namespace
