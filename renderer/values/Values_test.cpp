/*
 * Pins the value helpers down with tables of inputs and expected results: colour components, blend
 * and text mode names, matrices, the rectangle's area and FreeType's messages. Each table loop
 * adds the input to its message, so a failure names the row. The blend operator test needs a real
 * cairo context and makes one on a 1 by 1 image surface.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "renderer/values/BlendMode.h"
#include "renderer/values/Color.h"
#include "renderer/values/FreeTypeErrorText.h"
#include "renderer/values/Geometry.h"

namespace {

TEST(ColorTest, ComponentsFollowTheByteRule) {
  // Both sides of each limit are covered: 1.0 stays while 1.5 is cut to byte 1, and 255.9 is cut
  // to 255, which gives the same 1.0 as the values from 256 on.
  const struct {
    double in;
    double out;
  } t_Cases[] = {
      {0.0, 0.0},         {0.5, 0.5},   {1.0, 1.0},   {1.5, 1.0 / 255},
      {128, 128.0 / 255}, {255.9, 1.0}, {256.0, 1.0}, {300, 1.0},
      {-0.2, 0.0},        {-2, 0.0},    {1e300, 1.0}, {std::numeric_limits<double>::infinity(), 1.0},
  };
  for (const auto& t_Case : t_Cases) {
    EXPECT_DOUBLE_EQ(clampColorComponent(t_Case.in), t_Case.out) << t_Case.in;
  }
  const ColorRgb t_Rgb(0.5, 128, 300);
  EXPECT_DOUBLE_EQ(t_Rgb.red, 0.5);
  EXPECT_DOUBLE_EQ(t_Rgb.green, 128.0 / 255);
  EXPECT_DOUBLE_EQ(t_Rgb.blue, 1.0);
  // The constructors' alpha is stored as given; a gray gets alpha 1.
  EXPECT_DOUBLE_EQ(ColorRgba(0.2, 0.2, 0.2, 7.0).alpha, 7.0);
  // The gray 2.0 is above 1.0 and so counts as byte 2, the same in all three components.
  EXPECT_EQ(ColorRgba(2.0), ColorRgba(2.0 / 255, 2.0 / 255, 2.0 / 255, 1.0));
}

TEST(BlendModeTest, NamesGiveNumbers) {
  const struct {
    const char* name;
    int number;
  } t_Cases[] = {
      {"Normal", 0},     {"multiply", 1},    {"COLOR", 14}, {"ColorDodge", 6}, {"colorburn", 7}, {"Luminosity", 15},
      {"Compatible", 0}, {"compatible", -1}, {"", 0},       {nullptr, 0},      {"Nonsense", -1},
  };
  for (const auto& t_Case : t_Cases) {
    // A null name is replaced for the message, since a null char pointer must not be streamed as
    // text.
    EXPECT_EQ(blendModeFromName(t_Case.name), t_Case.number) << (t_Case.name ? t_Case.name : "(null)");
  }
}

TEST(BlendModeTest, ApplyingSetsTheOperatorOfKnownNamesOnly) {
  cairo_surface_t* t_pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* t_pCairo = cairo_create(t_pSurface);
  EXPECT_TRUE(applyBlendMode(t_pCairo, "Multiply"));
  EXPECT_EQ(cairo_get_operator(t_pCairo), CAIRO_OPERATOR_MULTIPLY);
  EXPECT_FALSE(applyBlendMode(t_pCairo, "Nonsense"));
  // Still the operator of the successful call before: a failed one leaves the context as it was.
  EXPECT_EQ(cairo_get_operator(t_pCairo), CAIRO_OPERATOR_MULTIPLY);
  EXPECT_TRUE(applyBlendMode(t_pCairo, "Compatible"));
  // "Compatible" maps to number 0, the row of "Normal", and so replaces MULTIPLY with OVER.
  EXPECT_EQ(cairo_get_operator(t_pCairo), CAIRO_OPERATOR_OVER);
  EXPECT_FALSE(applyBlendMode(nullptr, "Normal"));
  // The context holds its own reference to the surface, so both have to be released.
  cairo_destroy(t_pCairo);
  cairo_surface_destroy(t_pSurface);
}

TEST(TextRenderingModeTest, NamesGiveModes) {
  // "ModeModeTextStrokeClip" loses both "Mode" prefixes and then "Text", leaving "StrokeClip",
  // mode 6. "Text" alone leaves an empty name, which matches no row.
  const struct {
    const char* name;
    int mode;
  } t_Cases[] = {
      {"TextFill", 0},      {"fill", 0},      {"MODETEXTFILL", 0},       {"ModeModeTextStrokeClip", 6},
      {"TextTextFill", -1}, {"Invisible", 4}, {"TextStrokeFillClip", 9}, {"", -1},
      {"Text", -1},         {nullptr, -1},    {"ModeClip", 8},
  };
  for (const auto& t_Case : t_Cases) {
    EXPECT_EQ(textRenderingModeFromName(t_Case.name), t_Case.mode) << (t_Case.name ? t_Case.name : "(null)");
  }
}

TEST(MatrixTest, MultiplyAppliesTheFirstThenTheSecond) {
  const Matrix t_Scale(2, 0, 0, 2, 0, 0);
  const Matrix t_Move(1, 0, 0, 1, 10, 20);
  // The order shows in the offset: scaling first leaves the later move at (10, 20), while moving
  // first has its offset doubled to (20, 40).
  EXPECT_EQ(multiplyMatrix(t_Scale, t_Move), Matrix(2, 0, 0, 2, 10, 20));
  EXPECT_EQ(multiplyMatrix(t_Move, t_Scale), Matrix(2, 0, 0, 2, 20, 40));
  EXPECT_TRUE(isMatrixInvertible(Matrix()));
  EXPECT_FALSE(isMatrixInvertible(Matrix(0, 0, 0, 0, 0, 0)));
  // No entry of the 2 by 2 part is zero, but the determinant is 1 * 4 - 2 * 2 = 0.
  EXPECT_FALSE(isMatrixInvertible(Matrix(1, 2, 2, 4, 0, 0)));
}

TEST(MatrixTest, StraighteningDropsPartsWorthLessThanAPixel) {
  // Over 100 pixels the skews amount to 0.0005 * 100 = 0.05 and 0.001 * 100 = 0.1, both below one
  // unit.
  Matrix t_Skewed(2, 0.001, 0.0005, 3, 10, 20);
  EXPECT_TRUE(straightenImageMatrix(t_Skewed, 100, 100));
  EXPECT_EQ(t_Skewed, Matrix(2, 0, 0, 3, 10, 20));

  // The off-diagonal parts are worth 200 and 300 units, so the first check fails; the diagonal is
  // worth 0.1 and 0.2 and is cleared instead.
  Matrix t_Quarter(0.001, 2, -3, 0.002, 5, 6);
  EXPECT_TRUE(straightenImageMatrix(t_Quarter, 100, 100));
  EXPECT_EQ(t_Quarter, Matrix(0, 2, -3, 0, 5, 6));

  // An eighth turn: all four parts are worth 100 units, so neither pair may be dropped.
  Matrix t_Turned(1, 1, -1, 1, 0, 0);
  EXPECT_FALSE(straightenImageMatrix(t_Turned, 100, 100));
  EXPECT_EQ(t_Turned, Matrix(1, 1, -1, 1, 0, 0));

  // A skew is measured along the side it shears: 0.3 per row moves the top
  // of a 1000-row image by 300 units, that of a 2-row image by 0.6.
  Matrix t_Tall(1, 0, 0.3, 1, 0, 0);
  EXPECT_FALSE(straightenImageMatrix(t_Tall, 2, 1000));
  EXPECT_EQ(t_Tall, Matrix(1, 0, 0.3, 1, 0, 0));
  Matrix t_Wide(1, 0, 0.3, 1, 0, 0);
  EXPECT_TRUE(straightenImageMatrix(t_Wide, 1000, 2));
  EXPECT_EQ(t_Wide, Matrix(1, 0, 0, 1, 0, 0));
}

TEST(RectangleTest, AreaIsWidthTimesHeight) { EXPECT_DOUBLE_EQ((Rectangle{1, 2, 3, 4}).area(), 12.0); }

TEST(FreeTypeErrorTextTest, FreeTypesOwnMessagesAndOneForTheRest) {
  // 0x0F lies in a gap between defined codes and 0xBB directly follows the defined 0xBA, so the
  // fallback is tried inside the range, behind it and below zero.
  const struct {
    int code;
    const char* text;
  } t_Cases[] = {
      {0x00, "no error"},
      {0x01, "cannot open resource"},
      {0x06, "invalid argument"},
      {0x40, "out of memory"},
      {0xBA, "Font glyphs corrupted or missing fields"},
      {0x0F, "Unspecified FREETYPE2 error"},
      {0xBB, "Unspecified FREETYPE2 error"},
      {-1, "Unspecified FREETYPE2 error"},
  };
  for (const auto& t_Case : t_Cases) {
    EXPECT_STREQ(freeTypeErrorText(t_Case.code), t_Case.text) << t_Case.code;
  }
}

}  // namespace
