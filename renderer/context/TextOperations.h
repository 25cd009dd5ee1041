// PDF's text-state operators on a drawing context's current text state, and
// the clip that the clipping rendering modes collect: glyph drawing in those
// modes leaves the glyph outlines in the context's path, and the end of the
// text object (or a change to a mode that does not clip) turns them into
// the clip.
#pragma once

#include <cstdint>

#include "renderer/context/DrawingContext.h"
#include "renderer/context/TextState.h"

// The stored code of PDF's rendering modes 0 to 7 (3, invisible, is stored
// as kTextInvisible and 4 to 7 as the clip codes 5 to 8); -1 for any other.
int32_t textRenderingCodeOfPdfMode(int32_t a_PdfMode);

// The pending text clip of a rendering code: the fill clip modes clip to the
// path (when there is a current point) and fill or stroke it; the clip mode
// clips and clears the path; any other code does nothing.
void applyTextClip(DrawingContext& a_Context, int32_t a_Code);

// The end of a text object: without a current font the path is cleared;
// with one, a path is made the clip of the current code under the nonzero
// winding rule, the fill rule being put back afterwards.
void endTextObject(DrawingContext& a_Context);

// Tr: a change to PDF mode 0 to 3 first applies the pending clip of the
// current code (when there is a path); a mode outside 0 to 7 is not stored.
void setPdfTextRenderingMode(DrawingContext& a_Context, int32_t a_PdfMode);

// Td: the line matrix moves in its own space, the text matrix follows it.
void moveTextPosition(TextState& a_State, double a_Tx, double a_Ty);
// T*: Td by (0, -leading).
void nextLine(TextState& a_State);
// Tm: both matrices become the given one.
void setTextMatrix(TextState& a_State, const Matrix& a_Matrix);
void scaleTextMatrix(TextState& a_State, double a_Sx, double a_Sy);
// The text matrix moves by font size * advance * horizontal scaling / 100
// along its x axis, when there is a current font.
void advanceText(TextState& a_State, double a_Advance);
// Moves the text matrix in its own space.
void translateTextMatrix(TextState& a_State, double a_Tx, double a_Ty);
