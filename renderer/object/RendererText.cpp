// The renderer object's text state on its drawing context: the Draw_ parts
// of the generated text operations (RendererOperations.h).
#include "renderer/context/DrawingContext.h"
#include "renderer/context/TextOperations.h"
#include "renderer/object/ZubRendererImpl.h"

void ZubRendererImpl::Draw_doCharSpacing(double a_Spacing) { m_pContext->textState().charSpacing = a_Spacing; }

void ZubRendererImpl::Draw_doWordSpacing(double a_Spacing) { m_pContext->textState().wordSpacing = a_Spacing; }

void ZubRendererImpl::Draw_doHorizontalScaling(double a_Percent) {
  m_pContext->textState().horizontalScaling = a_Percent;
}

void ZubRendererImpl::Draw_doTextLeading(double a_Leading) { m_pContext->textState().leading = a_Leading; }

void ZubRendererImpl::Draw_doTextRenderingMode(int32_t a_Mode) { setPdfTextRenderingMode(*m_pContext, a_Mode); }

// Stored negated: the glyph drawing reads it so.
void ZubRendererImpl::Draw_doTextRise(double a_Rise) { m_pContext->textState().rise = -a_Rise; }

void ZubRendererImpl::Draw_doMoveTextPosition(double a_Tx, double a_Ty) {
  moveTextPosition(m_pContext->textState(), a_Tx, a_Ty);
}

void ZubRendererImpl::Draw_doTextMatrix(double a_A, double a_B, double a_C, double a_D, double a_E, double a_F) {
  setTextMatrix(m_pContext->textState(), Matrix(a_A, a_B, a_C, a_D, a_E, a_F));
}

void ZubRendererImpl::Draw_doScaleTextMatrix(double a_Sx, double a_Sy) {
  scaleTextMatrix(m_pContext->textState(), a_Sx, a_Sy);
}

void ZubRendererImpl::Draw_doTextAdvance(double a_Advance) { advanceText(m_pContext->textState(), a_Advance); }

void ZubRendererImpl::Draw_doNextLine() { nextLine(m_pContext->textState()); }
