/*
 * Moves the text and line matrices of a text state and turns glyph outlines left in the path into
 * a clip. Line moves change the line matrix and copy it to the text matrix, while advances and
 * scaling touch the text matrix alone, so the next line starts from the line's origin. Both the
 * end of a text object and a change of mode reach the clip through applyTextClip.
 */
#include "renderer/context/TextOperations.h"

namespace {

// The translation is the left factor, so it is measured in the matrix's own units: under a scale
// of 2, a move of 5 shifts the origin by 10.
Matrix translated(const Matrix& a_Matrix, double a_Tx, double a_Ty) {
  return multiplyMatrix(Matrix(1, 0, 0, 1, a_Tx, a_Ty), a_Matrix);
}

}  // namespace

int32_t textRenderingCodeOfPdfMode(int32_t a_PdfMode) {
  static const int32_t s_Codes[8] = {kTextFill,     kTextStroke,    kTextFillStroke,     kTextInvisible,
                                     kTextFillClip, kTextStrokeClip, kTextFillStrokeClip, kTextClip};
  return a_PdfMode >= 0 && a_PdfMode < 8 ? s_Codes[a_PdfMode] : -1;
}

void applyTextClip(DrawingContext& a_Context, int32_t a_Code) {
  switch (a_Code) {
    case kTextFillClip:
    case kTextStrokeClip:
    case kTextFillStrokeClip:
      // Clipping to an empty path would make cairo shut out all later drawing.
      if (a_Context.hasCurrentPoint()) {
        // The path is kept because the painting below still needs it.
        a_Context.clipPreserve();
      }
      if (a_Code == kTextFillClip) {
        a_Context.doFill(false);
      } else if (a_Code == kTextStrokeClip) {
        a_Context.doStroke(false);
      } else {
        a_Context.useColorNonstroking();
        a_Context.fillPreserve();
        a_Context.doStroke(false);
      }
      break;
    case kTextClip:
      if (a_Context.hasCurrentPoint()) {
        a_Context.clip();
      }
      break;
    default:
      break;
  }
}

void endTextObject(DrawingContext& a_Context) {
  TextState& t_State = a_Context.textState();
  if (t_State.font == nullptr) {
    a_Context.newPath();
    return;
  }
  if (!a_Context.hasPath()) {
    return;
  }
  cairo_t* t_pCairo = a_Context.cairo();
  const cairo_fill_rule_t t_Rule = t_pCairo != nullptr ? cairo_get_fill_rule(t_pCairo) : CAIRO_FILL_RULE_WINDING;
  if (t_pCairo != nullptr) {
    cairo_set_fill_rule(t_pCairo, CAIRO_FILL_RULE_WINDING);
  }
  applyTextClip(a_Context, t_State.renderingMode);
  if (t_pCairo != nullptr) {
    cairo_set_fill_rule(t_pCairo, t_Rule);
  }
}

void setPdfTextRenderingMode(DrawingContext& a_Context, int32_t a_PdfMode) {
  // This must run before the new code is stored, since it needs the old one. Modes 4 to 7 skip it
  // and go on collecting outlines.
  if (a_PdfMode >= 0 && a_PdfMode <= 3 && a_Context.hasPath()) {
    applyTextClip(a_Context, a_Context.textState().renderingMode);
  }
  const int32_t t_Code = textRenderingCodeOfPdfMode(a_PdfMode);
  if (t_Code >= 0) {
    a_Context.setTextRenderingMode(t_Code);
  }
}

void moveTextPosition(TextState& a_State, double a_Tx, double a_Ty) {
  a_State.lineMatrix = translated(a_State.lineMatrix, a_Tx, a_Ty);
  a_State.textMatrix = a_State.lineMatrix;
}

void nextLine(TextState& a_State) { moveTextPosition(a_State, 0.0, -a_State.leading); }

void setTextMatrix(TextState& a_State, const Matrix& a_Matrix) {
  a_State.textMatrix = a_Matrix;
  a_State.lineMatrix = a_Matrix;
}

void scaleTextMatrix(TextState& a_State, double a_Sx, double a_Sy) {
  a_State.textMatrix = multiplyMatrix(Matrix(a_Sx, 0, 0, a_Sy, 0, 0), a_State.textMatrix);
}

void advanceText(TextState& a_State, double a_Advance) {
  // With size 12, advance 0.5 and scaling 100 the move is 6.
  if (a_State.font != nullptr) {
    translateTextMatrix(a_State, a_State.fontSize * a_Advance * a_State.horizontalScaling / 100.0, 0.0);
  }
}

void translateTextMatrix(TextState& a_State, double a_Tx, double a_Ty) {
  a_State.textMatrix = translated(a_State.textMatrix, a_Tx, a_Ty);
}
