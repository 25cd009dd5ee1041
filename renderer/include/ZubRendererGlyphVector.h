// A run of glyphs that a caller fills in before handing it to the renderer's
// glyph drawing or glyph-box operations. The renderer object hands vectors
// out through createGlyphVector; the drawing operations delete the vector
// they are given, the glyph-box query leaves it with the caller.
#pragma once

#include <cstdint>

class ZubRendererGlyphVector {
 public:
  virtual ~ZubRendererGlyphVector() = default;
  // Sets glyph a_Glyph (0 to count - 1; any other number is ignored). With a
  // glyph index of 0 the character code stands in for it. A glyph set as a
  // word space, or with character code 32, receives the word spacing.
  virtual void setGlyph(int32_t a_Glyph, uint16_t a_CharCode, uint16_t a_GlyphIndex, double a_X, double a_Y,
                        bool a_WordSpace) = 0;
  // A copy that belongs to the caller.
  virtual ZubRendererGlyphVector* clone() = 0;
};
