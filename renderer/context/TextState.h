// PDF's text state, copied whole onto the drawing context's stack.
#pragma once

#include <cstdint>

#include "renderer/values/Geometry.h"

class ZubRendererImplFont;

struct TextState {
  double charSpacing = 0.0;
  double wordSpacing = 0.0;
  double leading = 0.0;
  double horizontalScaling = 100.0;  // percent
  double rise = 0.0;
  Matrix lineMatrix;
  Matrix textMatrix;
  // 0 fill to 9 stroke-fill-clip (textRenderingModeFromName); -1 draws nothing.
  int32_t renderingMode = 0;
  double fontSize = 10.0;
  ZubRendererImplFont* font = nullptr;  // not owned
};
