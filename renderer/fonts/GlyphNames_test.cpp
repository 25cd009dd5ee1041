#include "renderer/fonts/GlyphNames.h"

#include <gtest/gtest.h>

namespace {

TEST(GlyphNamesTest, TheAdobeGlyphListGivesUnicodeValues) {
  const struct {
    const char* name;
    char16_t unicode;
  } t_Cases[] = {
      {"A", 0x0041},                // the list's first row
      {"zukatakana", 0x30BA},       // its last
      {"Euro", 0x20AC},
      {"adieresis", 0x00E4},
      {"a.sc", 0x0061},             // a suffix from the first dot is ignored
      {"Adieresis.alt.2", 0x00C4},
      {".notdef", 0},               // a leading dot is part of the name
      {"dalethatafpatah", 0x05D3},  // a sequence: its first character
      {"uni20AC", 0},               // not a name of the list
      {"Adieresi", 0},
      {"", 0},
      {".", 0},
      {"a.", 0x0061},
  };
  for (const auto& t_Case : t_Cases) {
    EXPECT_EQ(unicodeForGlyphName(t_Case.name), t_Case.unicode) << t_Case.name;
  }
  EXPECT_EQ(unicodeForGlyphName(nullptr), 0);
}

TEST(GlyphNamesTest, MacRomanNamesAndCodes) {
  const struct {
    const char* name;
    uint8_t code;
  } t_Cases[] = {
      {"space", 32},     {"quotesingle", 39}, {"A", 65},   {"Adieresis", 128}, {"dagger", 160}, {"mu", 181},
      {"Omega", 189},    {"Delta", 198},      {"fi", 222}, {"currency", 219},  {"apple", 240},  {"caron", 255},
      {"nbspace", 0},    {"DEL", 0},          {"a.sc", 0}, {"", 0},
  };
  for (const auto& t_Case : t_Cases) {
    EXPECT_EQ(macRomanCodeForGlyphName(t_Case.name), t_Case.code) << t_Case.name;
  }
  EXPECT_EQ(macRomanCodeForGlyphName(nullptr), 0);

  const struct {
    uint32_t code;
    uint32_t unicode;
  } t_Codes[] = {{0x41, 0x41}, {0x7F, 0x7F}, {0x80, 0xC4},   {0x81, 0xC5},  {0xBD, 0x3A9},
                 {0xC6, 0x2206}, {0xDB, 0x20AC}, {0xF0, 0xF8FF}, {0xFF, 0x2C7}, {0x100, 0x100}};
  for (const auto& t_Case : t_Codes) {
    EXPECT_EQ(macRomanToUnicode(t_Case.code), t_Case.unicode) << t_Case.code;
  }
}

}  // namespace
