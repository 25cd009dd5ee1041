/*
 * Looks up PDF blend mode and text rendering mode names in two fixed tables and sets the matching
 * cairo operator. Both lookups share the ASCII-only comparison helpers, so the result does not
 * depend on the locale. A negative number means that no row matched.
 */
#include "renderer/values/BlendMode.h"

#include <cstring>

namespace {

char LowerAscii(char a_Char) {
  return (a_Char >= 'A' && a_Char <= 'Z') ? static_cast<char>(a_Char - 'A' + 'a') : a_Char;
}

bool EqualsNoCase(const char* a_pLeft, const char* a_pRight) {
  for (; *a_pLeft != '\0' && *a_pRight != '\0'; ++a_pLeft, ++a_pRight) {
    if (LowerAscii(*a_pLeft) != LowerAscii(*a_pRight)) {
      return false;
    }
  }
  // One of the two has ended here; they are equal only if both have, so "Color" does not match
  // "ColorDodge".
  return *a_pLeft == *a_pRight;
}

bool StartsWithNoCase(const char* a_pText, const char* a_pPrefix) {
  for (; *a_pPrefix != '\0'; ++a_pText, ++a_pPrefix) {
    // A text shorter than the prefix stops here, since its terminator differs from the prefix's
    // letter, and nothing behind it is read.
    if (LowerAscii(*a_pText) != LowerAscii(*a_pPrefix)) {
      return false;
    }
  }
  return true;
}

// The position is the mode number, and each entry must begin with the four letters "Text", which
// the lookup skips.
const char* const kTextRenderingModes[] = {
    "TextFill",     "TextStroke",     "TextFillStroke",     "TextStrokeFill", "TextInvisible",
    "TextFillClip", "TextStrokeClip", "TextFillStrokeClip", "TextClip",       "TextStrokeFillClip",
};

}  // namespace

// Each row must stand at the index equal to its number, because applyBlendMode uses the number as
// the index.
const BlendModeEntry g_BlendModes[16] = {
    {"Normal", 0, CAIRO_OPERATOR_OVER},
    {"Multiply", 1, CAIRO_OPERATOR_MULTIPLY},
    {"Screen", 2, CAIRO_OPERATOR_SCREEN},
    {"Overlay", 3, CAIRO_OPERATOR_OVERLAY},
    {"Darken", 4, CAIRO_OPERATOR_DARKEN},
    {"Lighten", 5, CAIRO_OPERATOR_LIGHTEN},
    {"ColorDodge", 6, CAIRO_OPERATOR_COLOR_DODGE},
    {"ColorBurn", 7, CAIRO_OPERATOR_COLOR_BURN},
    {"HardLight", 8, CAIRO_OPERATOR_HARD_LIGHT},
    {"SoftLight", 9, CAIRO_OPERATOR_SOFT_LIGHT},
    {"Difference", 10, CAIRO_OPERATOR_DIFFERENCE},
    {"Exclusion", 11, CAIRO_OPERATOR_EXCLUSION},
    {"Hue", 12, CAIRO_OPERATOR_HSL_HUE},
    {"Saturation", 13, CAIRO_OPERATOR_HSL_SATURATION},
    {"Color", 14, CAIRO_OPERATOR_HSL_COLOR},
    {"Luminosity", 15, CAIRO_OPERATOR_HSL_LUMINOSITY},
};

int blendModeFromName(const char* a_pName) {
  if (a_pName == nullptr || *a_pName == '\0') {
    return 0;
  }
  for (int t_Row = 15; t_Row >= 0; --t_Row) {
    if (EqualsNoCase(a_pName, g_BlendModes[t_Row].name)) {
      return g_BlendModes[t_Row].number;
    }
  }
  // Unlike the table names, this one is compared with its case: "compatible" gives -1.
  return std::strcmp(a_pName, "Compatible") == 0 ? 0 : -1;
}

bool applyBlendMode(cairo_t* a_pCairo, const char* a_pName) {
  const int t_Number = blendModeFromName(a_pName);
  if (t_Number < 0 || a_pCairo == nullptr) {
    return false;
  }
  cairo_set_operator(a_pCairo, g_BlendModes[t_Number].cairoOperator);
  return true;
}

int textRenderingModeFromName(const char* a_pName) {
  if (a_pName == nullptr) {
    return -1;
  }
  while (StartsWithNoCase(a_pName, "Mode")) {
    a_pName += 4;
  }
  // Taken off once only: "TextTextFill" leaves "TextFill", which is compared with "Fill" and
  // fails.
  if (StartsWithNoCase(a_pName, "Text")) {
    a_pName += 4;
  }
  for (int t_Mode = 0; t_Mode < 10; ++t_Mode) {
    if (EqualsNoCase(a_pName, kTextRenderingModes[t_Mode] + 4)) {
      return t_Mode;
    }
  }
  return -1;
}
