// PDF's text state, copied whole onto the drawing context's stack.
#pragma once

#include <cstdint>
#include <memory>

#include "renderer/values/Geometry.h"

class ZubRendererImplFont;

// The renderer's text rendering codes, as textRenderingModeFromName names
// them. PDF's modes 0 to 7 are stored through textRenderingCodeOfPdfMode,
// which never stores kTextStrokeFill or kTextStrokeFillClip.
enum TextRenderingCode : int32_t {
  kTextFill = 0,
  kTextStroke = 1,
  kTextFillStroke = 2,
  kTextStrokeFill = 3,
  kTextInvisible = 4,
  kTextFillClip = 5,
  kTextStrokeClip = 6,
  kTextFillStrokeClip = 7,
  kTextClip = 8,
  kTextStrokeFillClip = 9,
};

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
  // Shared with the font cache, so that a font evicted while a text state
  // (current or saved) holds it stays until the state lets it go.
  std::shared_ptr<ZubRendererImplFont> font;
};
