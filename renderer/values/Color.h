// Colours of the renderer. A component above 1.0 is read as a byte value
// (0 to 255), so callers may pass either range; see clampColorComponent.
#pragma once

// 1.0 is full intensity, 1.5 the byte value 1 (1/255); values of 256 or more
// give 1.0, values below 0.0 give 0.0.
double clampColorComponent(double a_Value);

struct ColorRgb {
  explicit ColorRgb(double a_Gray);
  ColorRgb(double a_Red, double a_Green, double a_Blue);

  double red;
  double green;
  double blue;
};

// The alpha of the constructors is stored as given; the drawing context's
// alpha setters bring it into range themselves.
struct ColorRgba {
  explicit ColorRgba(double a_Gray);
  explicit ColorRgba(const ColorRgb& a_Color);
  ColorRgba(double a_Red, double a_Green, double a_Blue, double a_Alpha);

  bool operator==(const ColorRgba&) const = default;

  double red;
  double green;
  double blue;
  double alpha;
};
