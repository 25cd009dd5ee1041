// What glyph drawing reads from the drawing context's text state, and the
// drawing and measuring of user fonts, whose glyphs are recorded panels that
// the renderer object replays.
//
// Glyph space: font size 1, scaled by the glyph matrix
// G = (h, 0, 0, fs, 0, -rise) after the text matrix, where fs is the font
// size and h = horizontal scaling * fs / 100. The rise is stored negated
// (Ts v stores -v), so G moves the glyphs by v along the text space's y.
// A run's records hold each glyph's displacement to the next one; character
// and word spacing are in text space and enter glyph space divided by h.
#pragma once

#include <cstdint>
#include <functional>

#include "renderer/context/DrawingContext.h"
#include "renderer/fonts/Glyphs.h"

struct GlyphSpace {
  explicit GlyphSpace(const TextState& a_State);

  // Whether a font size this close to 0 (or no number) draws, advances and
  // measures nothing.
  bool empty() const { return !(fontSize >= 1e-9 || fontSize <= -1e-9); }
  // The spacing after glyph i of the run, in glyph space.
  double spacing(const Glyphs& a_Run, int32_t a_Glyph) const {
    return charSpacing + (a_Run.receivesWordSpacing(a_Glyph) ? wordSpacing : 0.0);
  }

  double fontSize;
  double h;
  // Character and word spacing divided by h; undivided while h is 0, so
  // that no spacing becomes infinite.
  double charSpacing;
  double wordSpacing;
  Matrix glyphMatrix;
};

// a_Point or a_Distance (without the translation) through a_Matrix.
Point transformPoint(const Matrix& a_Matrix, double a_X, double a_Y);
Point transformDistance(const Matrix& a_Matrix, double a_X, double a_Y);

// Glyph space to device space: G, then the text matrix, then the context's
// user-space matrix (computed, so that a G without inverse measures too).
Matrix glyphToDevice(DrawingContext& a_Context, const GlyphSpace& a_Space);

// Moves the text matrix by a run's advance in text space, unless the
// advance is no finite number.
void advanceTextByRun(TextState& a_State, double a_Tx, double a_Ty);

// Eight doubles per glyph, in device space: origin, top and bottom offsets
// from the origin, advance to the next glyph's origin. The top and bottom
// are the glyph-space offsets (0, a_Top) and (0, a_Bottom).
void writeGlyphBoxes(const Matrix& a_Device, const GlyphSpace& a_Space, const Glyphs& a_Run, double a_Scale,
                     double a_Top, double a_Bottom, double* a_pBoxes);

// Draws a run in a user font: for each glyph (unless the rendering mode is
// invisible or a_DrawGlyph is empty) a_DrawGlyph replays the glyph's panel
// with the record's index, in glyph space after the font matrix, between a
// save and a restore of the graphics state; records are scaled by the font
// matrix's first element times 1000. The text matrix advances by the run.
// a_DrawGlyph answers false when the context is gone (the caller's callback
// ended the document): the run then stops without touching it.
void drawUserFontGlyphs(DrawingContext& a_Context, const Glyphs& a_Run, const Matrix& a_FontMatrix,
                        const std::function<bool(uint32_t)>& a_DrawGlyph);

// The glyph boxes of a run in a user font whose bounding box reaches from
// a_BoxY0 to a_BoxY1 (glyph space, without the font matrix). 1, nothing
// written, when the font size is 0; else 1 with the records written.
int32_t userFontGlyphBoxes(DrawingContext& a_Context, const Glyphs& a_Run, const Matrix& a_FontMatrix,
                           double a_BoxY0, double a_BoxY1, double* a_pBoxes);
