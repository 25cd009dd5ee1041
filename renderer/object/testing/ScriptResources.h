// What a caller puts into the renderer's resources, chosen by a script's
// bytes: fonts from the installed font files, from their bytes cut short or
// changed here and there, from raw bytes, from logical font descriptions or
// as user fonts; images from pixel rows, bitmaps and masks of any format and
// size; glyph runs. Every block handed over is as large as the interface
// says it must be, so that a read beyond it is the renderer's.
#pragma once

#include <cstdint>

#include "renderer/include/ZubRendererGlyphVector.h"
#include "renderer/include/ZubRendererResource.h"
#include "renderer/object/testing/ScriptBytes.h"

namespace testing_graphics {

void FillFont(ScriptBytes& a_Bytes, ZubRendererFontResource& a_Font);
void FillImage(ScriptBytes& a_Bytes, ZubRendererImageResource& a_Image);
// Glyphs 0 to a_Count - 1 of the vector, now and then one beyond them.
void SetGlyphs(ScriptBytes& a_Bytes, ZubRendererGlyphVector& a_Vector, int32_t a_Count);
// A glyph or vector count: mostly below 24, now and then an extreme.
int32_t GlyphCount(ScriptBytes& a_Bytes);

}  // namespace testing_graphics
