#include "renderer/values/Color.h"

#include <cmath>

double clampColorComponent(double a_Value) {
  if (a_Value > 1.0) {
    // Truncation to a byte value; anything from 256 on (infinity included)
    // is full intensity, so the conversion below never leaves the range.
    if (a_Value >= 256.0) {
      return 1.0;
    }
    return static_cast<int>(a_Value) / 255.0;
  }
  if (a_Value < 0.0) {
    return 0.0;
  }
  // 0.0 to 1.0 stays; NaN has no meaningful intensity and becomes 0.0.
  return std::isnan(a_Value) ? 0.0 : a_Value;
}

ColorRgb::ColorRgb(double a_Gray) : ColorRgb(a_Gray, a_Gray, a_Gray) {}

ColorRgb::ColorRgb(double a_Red, double a_Green, double a_Blue)
    : red(clampColorComponent(a_Red)), green(clampColorComponent(a_Green)), blue(clampColorComponent(a_Blue)) {}

ColorRgba::ColorRgba(double a_Gray) : ColorRgba(ColorRgb(a_Gray)) {}

ColorRgba::ColorRgba(const ColorRgb& a_Color)
    : red(a_Color.red), green(a_Color.green), blue(a_Color.blue), alpha(1.0) {}

ColorRgba::ColorRgba(double a_Red, double a_Green, double a_Blue, double a_Alpha)
    : red(clampColorComponent(a_Red)),
      green(clampColorComponent(a_Green)),
      blue(clampColorComponent(a_Blue)),
      alpha(a_Alpha) {}
