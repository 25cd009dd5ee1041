// The renderer object's routed operations as data: for each, its routing
// kind, name, parameters, arguments, its trace line's format and the values
// that line shows. ZubRendererImpl generates these operations from the list,
// and the panel recorder (ZubRendererImplMacro) its commands; the others,
// whose work is their own, both write out.
//
// Routing kinds:
//   R  forwarded to the current recorder when a panel is being recorded,
//      else carried out on the drawing context (when there is one);
//   C  an R operation whose drawing-context part is written out as
//      ZubRendererImpl::Draw_<name>, called only with a drawing context;
//   P  as R, with the open buffered path between recorder and context:
//      ZubRendererImpl::Draw_<name> takes the path and the drawing context
//      (when there is one) in their order.
// An R operation without a Draw_ part has no effect on the drawing context
// (yet).
//
// Every operation first writes its trace line, at INFO level, also when it
// is then forwarded or finds no drawing context. In the trace values, Self()
// is the renderer object, Ctx() its drawing context, Flag() prints "true" or
// "false", Name() "(null)" for a null name, Handle() a handle as a pointer.
#pragma once

// What follows the recorder in a generated operation, by kind.
#define ZUB_ROUTE_R(a_Name, a_Arguments)
// Begins with else, so it has to stand directly after the if block that forwards to the recorder;
// a statement between them would not compile. The arguments arrive with their own parentheses, so
// for doLineWidth it gives Draw_doLineWidth (a_Width), and for doNextLine an empty pair. The names
// in them are those of the operation's parameters, so the macro works only inside a function
// declared with the same entry's parameter list. Without a recorder and without a drawing context
// neither branch runs, and the operation has no effect beyond its trace line.
#define ZUB_ROUTE_C(a_Name, a_Arguments) \
  else if (m_pContext != nullptr) {      \
    Draw_##a_Name a_Arguments;           \
  }
// Unlike kind C, this one does not test m_pContext: the buffered path has to take in doMoveTo or
// doLineTo even when there is nothing to draw on. Each Draw_ function of this kind is therefore
// also entered with a null drawing context and must check it before use. Moving an operation from
// P to C would drop its path changes whenever the context is missing.
#define ZUB_ROUTE_P(a_Name, a_Arguments) \
  else {                                 \
    Draw_##a_Name a_Arguments;           \
  }
// Expands to nothing, as the route macro for R does, and the two have to stay in step: an R
// operation neither declares nor calls a Draw_ function. Giving one an effect on the drawing
// context means changing its kind in the list and writing the matching Draw_ function, because the
// other kinds declare and call it at once.
#define ZUB_DECLARE_DRAW_R(a_Name, a_Parameters)
// The parameter list comes with its parentheses, which also keep its commas from splitting the
// macro argument. The semicolon is part of the expansion, so entries can follow one another
// without separators. Names that occur more than once become overloads: setFont declares
// Draw_setFont for (uintptr_t, double) and for (const char*, double), and the call made by the
// route macro picks between them by the argument types. The four-component setColorStroking is
// kind R and adds no overload, while its other three forms are kind C and do.
#define ZUB_DECLARE_DRAW_C(a_Name, a_Parameters) void Draw_##a_Name a_Parameters;
// The declaration is the same as for kind C; the kinds differ only in when the function is called.
// It still needs its own macro, because the letter in a list entry is what selects the macro by
// its suffix. A new kind would need both a route macro and a declare macro under its letter.
#define ZUB_DECLARE_DRAW_P(a_Name, a_Parameters) void Draw_##a_Name a_Parameters;

// X(kind, name, (parameters), (arguments), format, trace values...)
#define ZUB_RENDERER_ROUTED_OPERATIONS(X)                                                                            \
  X(C, doLineWidth, (double a_Width), (a_Width), "RENDERER %p Context %p: doLineWidth(%4.3f)", Self(), Ctx(),       \
    a_Width)                                                                                                         \
  X(C, doMiterLimit, (double a_Limit), (a_Limit), "RENDERER %p Context %p: doMiterLimit(%4.3f)", Self(), Ctx(),     \
    a_Limit)                                                                                                         \
  X(C, doFlatnessTolerance, (double a_Tolerance), (a_Tolerance),                                                     \
    "RENDERER %p Context %p: doFlatnessTolerance(%4.3f)", Self(), Ctx(), a_Tolerance)                                \
  X(C, doLineJoin, (int32_t a_Style), (a_Style), "RENDERER %p Context %p: doLineJoin(%d)", Self(), Ctx(), a_Style)   \
  X(C, doLineCap, (int32_t a_Style), (a_Style), "RENDERER %p Context %p: doLineCap(%d)", Self(), Ctx(), a_Style)     \
  X(R, doRenderingIntent, (int32_t a_Intent), (a_Intent), "RENDERER %p Context %p: doRenderingIntent(%d)", Self(),  \
    Ctx(), a_Intent)                                                                                                 \
  X(C, doDashPattern, (const double* a_pLengths, int32_t a_Count, double a_Phase), (a_pLengths, a_Count, a_Phase),  \
    "RENDERER %p: doDashPattern([...], %d, %4.3f)", Self(), a_Count, a_Phase)                                        \
  X(R, setSmoothnessTolerance, (double a_Tolerance), (a_Tolerance), "RENDERER %p: doSmoothnessTolerance(%4.3f)",     \
    Self(), a_Tolerance)                                                                                             \
  X(C, setFlatnessTolerance, (double a_Tolerance), (a_Tolerance),                                                    \
    "RENDERER %p Context %p: doFlatnessTolerance(%4.3f)", Self(), Ctx(), a_Tolerance)                                \
  X(C, setAlphaStroking, (double a_Alpha), (a_Alpha), "RENDERER %p Context %p: setAlphaStroking(%4.3f)", Self(),     \
    Ctx(), a_Alpha)                                                                                                  \
  X(C, setAlphaNonstroking, (double a_Alpha), (a_Alpha), "RENDERER %p Context %p: setAlphaNonstroking(%4.3f)",       \
    Self(), Ctx(), a_Alpha)                                                                                          \
  X(R, setOverprintStroking, (int32_t a_Flag), (a_Flag), "RENDERER %p: setOverprintStroking(%s)", Self(),           \
    Flag(a_Flag))                                                                                                    \
  X(R, setOverprintNonstroking, (int32_t a_Flag), (a_Flag), "RENDERER %p: setOverprintNonstroking(%s)", Self(),     \
    Flag(a_Flag))                                                                                                    \
  X(R, setOverprintMode, (int32_t a_Mode), (a_Mode), "RENDERER %p: setOverprintMode(%d)", Self(), a_Mode)           \
  X(R, setAlphaIsShape, (int32_t a_Flag), (a_Flag), "RENDERER %p: setAlphaIsShape(%s)", Self(), Flag(a_Flag))       \
  X(C, setGraphicsState, (const char* a_pName), (a_pName), "RENDERER %p: setGraphicsState(%s)", Self(),             \
    Name(a_pName))                                                                                                   \
  X(R, setTextKnockout, (int32_t a_Flag), (a_Flag), "RENDERER %p: setTextKnockout(%s)", Self(), Flag(a_Flag))       \
  X(R, setStrokeAdjustment, (int32_t a_Flag), (a_Flag), "RENDERER %p: setStrokeAdjustment(%s)", Self(),             \
    Flag(a_Flag))                                                                                                    \
  X(C, setBlendModes, (const char* const* a_pNames, int32_t a_Count), (a_pNames, a_Count),                          \
    "RENDERER %p Context %p: doBlendModes([...], %d)", Self(), Ctx(), a_Count)                                       \
  X(C, beginTransparencyGroup, (int32_t a_Isolated, int32_t a_Knockout), (a_Isolated, a_Knockout),                  \
    "RENDERER %p Context %p: beginTransparencyGroup(%s, %s)", Self(), Ctx(), Flag(a_Isolated), Flag(a_Knockout))     \
  X(C, endTransparencyGroup, (int32_t a_Isolated, int32_t a_Knockout), (a_Isolated, a_Knockout),                    \
    "RENDERER %p Context %p: endTransparencyGroup(%s, %s)", Self(), Ctx(), Flag(a_Isolated), Flag(a_Knockout))       \
  X(C, doSaveGraphicsState, (), (), "RENDERER %p Context %p: doSaveGraphicsState()", Self(), Ctx())                 \
  X(C, doRestoreGraphicsState, (), (), "RENDERER %p Context %p: doRestoreGraphicsState()", Self(), Ctx())           \
  X(C, doConcatenateMatrix, (double a_A, double a_B, double a_C, double a_D, double a_E, double a_F),               \
    (a_A, a_B, a_C, a_D, a_E, a_F),                                                                                  \
    "RENDERER %p Context %p: doConcatenateMatrix(%4.3f, %4.3f, %4.3f, %4.3f, %4.3f, %4.3f)", Self(), Ctx(), a_A,    \
    a_B, a_C, a_D, a_E, a_F)                                                                                         \
  X(P, doMoveTo, (double a_X, double a_Y), (a_X, a_Y), "RENDERER %p Context %p: doMoveTo(%4.3f, %4.3f)", Self(),    \
    Ctx(), a_X, a_Y)                                                                                                 \
  X(P, doLineTo, (double a_X, double a_Y), (a_X, a_Y), "RENDERER %p Context %p: doLineTo(%4.3f, %4.3f)", Self(),    \
    Ctx(), a_X, a_Y)                                                                                                 \
  X(P, doBezier, (double a_X1, double a_Y1, double a_X2, double a_Y2, double a_X3, double a_Y3),                    \
    (a_X1, a_Y1, a_X2, a_Y2, a_X3, a_Y3),                                                                            \
    "RENDERER %p Context %p: doBezier(%4.3f, %4.3f, %4.3f, %4.3f, %4.3f, %4.3f)", Self(), Ctx(), a_X1, a_Y1, a_X2,  \
    a_Y2, a_X3, a_Y3)                                                                                                \
  X(P, doBezier23, (double a_X2, double a_Y2, double a_X3, double a_Y3), (a_X2, a_Y2, a_X3, a_Y3),                  \
    "RENDERER %p Context %p: doBezier23(%4.3f, %4.3f, %4.3f, %4.3f)", Self(), Ctx(), a_X2, a_Y2, a_X3, a_Y3)         \
  X(P, doBezier13, (double a_X1, double a_Y1, double a_X3, double a_Y3), (a_X1, a_Y1, a_X3, a_Y3),                  \
    "RENDERER %p Context %p: doBezier13(%4.3f, %4.3f, %4.3f, %4.3f)", Self(), Ctx(), a_X1, a_Y1, a_X3, a_Y3)         \
  X(P, doArc, (double a_Cx, double a_Cy, double a_Rx, double a_Ry, double a_Angle1, double a_Angle2),               \
    (a_Cx, a_Cy, a_Rx, a_Ry, a_Angle1, a_Angle2),                                                                    \
    "RENDERER %p Context %p: doArc(%4.3f, %4.3f, %4.3f, %4.3f, %4.3f, %4.3f)", Self(), Ctx(), a_Cx, a_Cy, a_Rx,     \
    a_Ry, a_Angle1, a_Angle2)                                                                                        \
  X(P, doClosePath, (), (), "RENDERER %p Context %p: doClosePath()", Self(), Ctx())                                 \
  X(P, doRectangle, (double a_X, double a_Y, double a_Width, double a_Height), (a_X, a_Y, a_Width, a_Height),       \
    "RENDERER %p Context %p: doRectangle(%4.3f, %4.3f, %4.3f, %4.3f)", Self(), Ctx(), a_X, a_Y, a_Width, a_Height)   \
  X(P, doPie, (double a_Cx, double a_Cy, double a_Rx, double a_Ry, double a_Angle1, double a_Angle2),               \
    (a_Cx, a_Cy, a_Rx, a_Ry, a_Angle1, a_Angle2),                                                                    \
    "RENDERER %p Context %p: doPie(%4.3f, %4.3f, %4.3f, %4.3f, %4.3f, %4.3f)", Self(), Ctx(), a_Cx, a_Cy, a_Rx,     \
    a_Ry, a_Angle1, a_Angle2)                                                                                        \
  X(P, doEllipse, (double a_Cx, double a_Cy, double a_Rx, double a_Ry), (a_Cx, a_Cy, a_Rx, a_Ry),                   \
    "RENDERER %p Context %p: doEllipse(%4.3f, %4.3f, %4.3f, %4.3f)", Self(), Ctx(), a_Cx, a_Cy, a_Rx, a_Ry)          \
  X(P, doDrawPath, (int32_t a_Close, int32_t a_Fill, int32_t a_Stroke, int32_t a_FillRule),                         \
    (a_Close, a_Fill, a_Stroke, a_FillRule), "RENDERER %p Context %p: doDrawPath(%s, %s, %s, %d)", Self(), Ctx(),   \
    Flag(a_Close), Flag(a_Fill), Flag(a_Stroke), a_FillRule)                                                         \
  X(P, doClipPath, (int32_t a_FillRule), (a_FillRule), "RENDERER %p Context %p: doClipPath(%d)", Self(), Ctx(),     \
    a_FillRule)                                                                                                      \
  X(R, doBeginText, (), (), "RENDERER %p: doBeginText()", Self())                                                   \
  X(C, doCharSpacing, (double a_Spacing), (a_Spacing), "RENDERER %p Context %p: doCharSpacing(%4.3f)", Self(),      \
    Ctx(), a_Spacing)                                                                                                \
  X(C, doWordSpacing, (double a_Spacing), (a_Spacing), "RENDERER %p Context %p: doWordSpacing(%4.3f)", Self(),      \
    Ctx(), a_Spacing)                                                                                                \
  X(C, doHorizontalScaling, (double a_Percent), (a_Percent), "RENDERER %p Context %p: doHorizontalScaling(%4.3f)",  \
    Self(), Ctx(), a_Percent)                                                                                        \
  X(C, doTextLeading, (double a_Leading), (a_Leading), "RENDERER %p Context %p: doTextLeading(%4.3f)", Self(),      \
    Ctx(), a_Leading)                                                                                                \
  X(C, doTextRenderingMode, (int32_t a_Mode), (a_Mode), "RENDERER %p Context %p: doTextRenderingMode(%d)", Self(),  \
    Ctx(), a_Mode)                                                                                                   \
  X(C, doTextRise, (double a_Rise), (a_Rise), "RENDERER %p Context %p: doTextRise(%4.3f)", Self(), Ctx(), a_Rise)   \
  X(C, doMoveTextPosition, (double a_Tx, double a_Ty), (a_Tx, a_Ty),                                                \
    "RENDERER %p Context %p: doMoveTextPosition(%4.3f, %4.3f)", Self(), Ctx(), a_Tx, a_Ty)                           \
  X(C, doTextMatrix, (double a_A, double a_B, double a_C, double a_D, double a_E, double a_F),                      \
    (a_A, a_B, a_C, a_D, a_E, a_F),                                                                                  \
    "RENDERER %p Context %p: doTextMatrix(%4.3f, %4.3f, %4.3f, %4.3f, %4.3f, %4.3f)", Self(), Ctx(), a_A, a_B, a_C, \
    a_D, a_E, a_F)                                                                                                   \
  X(C, doScaleTextMatrix, (double a_Sx, double a_Sy), (a_Sx, a_Sy),                                                 \
    "RENDERER %p Context %p: doScaleTextMatrix(%4.3f, %4.3f)", Self(), Ctx(), a_Sx, a_Sy)                            \
  X(C, doTextAdvance, (double a_Advance), (a_Advance), "RENDERER %p Context %p: doTextAdvance(%4.3f)", Self(),      \
    Ctx(), a_Advance)                                                                                                \
  X(C, doNextLine, (), (), "RENDERER %p Context %p: doNextLine()", Self(), Ctx())                                   \
  X(C, setColorStroking, (const double* a_pComponents, int32_t a_Count), (a_pComponents, a_Count),                  \
    "RENDERER %p: setColorStroking(%d colors)", Self(), a_Count)                                                     \
  X(R, setColorStroking, (double a_C1, double a_C2, double a_C3, double a_C4), (a_C1, a_C2, a_C3, a_C4),            \
    "RENDERER %p: setColorStroking(%4.3f, %4.3f, %4.3f, %4.3f)", Self(), a_C1, a_C2, a_C3, a_C4)                     \
  X(C, setColorStroking, (double a_Red, double a_Green, double a_Blue), (a_Red, a_Green, a_Blue),                   \
    "RENDERER %p Context %p: setColorStroking(%4.3f, %4.3f, %4.3f)", Self(), Ctx(), a_Red, a_Green, a_Blue)          \
  X(C, setColorStroking, (double a_Gray), (a_Gray), "RENDERER %p Context %p: setColorStroking(%4.3f)", Self(),      \
    Ctx(), a_Gray)                                                                                                   \
  X(C, setColorNonstroking, (const double* a_pComponents, int32_t a_Count), (a_pComponents, a_Count),               \
    "RENDERER %p: setColorNonstroking(%d colors)", Self(), a_Count)                                                  \
  X(R, setColorNonstroking, (double a_C1, double a_C2, double a_C3, double a_C4), (a_C1, a_C2, a_C3, a_C4),         \
    "RENDERER %p: setColorNonstroking(%4.3f, %4.3f, %4.3f, %4.3f)", Self(), a_C1, a_C2, a_C3, a_C4)                  \
  X(C, setColorNonstroking, (double a_Red, double a_Green, double a_Blue), (a_Red, a_Green, a_Blue),                \
    "RENDERER %p Context %p: setColorNonstroking(%4.3f, %4.3f, %4.3f)", Self(), Ctx(), a_Red, a_Green, a_Blue)       \
  X(C, setColorNonstroking, (double a_Gray), (a_Gray), "RENDERER %p Context %p: setColorNonstroking(%4.3f)",        \
    Self(), Ctx(), a_Gray)                                                                                           \
  X(C, setColorspaceStroking, (uintptr_t a_ColorSpace), (a_ColorSpace), "RENDERER %p: setColorspaceStroking(%p)",   \
    Self(), Handle(a_ColorSpace))                                                                                    \
  X(C, setColorspaceStroking, (const char* a_pName), (a_pName), "RENDERER %p: setColorspaceStroking(%s)", Self(),   \
    Name(a_pName))                                                                                                   \
  X(C, setColorspaceNonstroking, (uintptr_t a_ColorSpace), (a_ColorSpace),                                          \
    "RENDERER %p: setColorspaceNonstroking(%p)", Self(), Handle(a_ColorSpace))                                       \
  X(C, setColorspaceNonstroking, (const char* a_pName), (a_pName), "RENDERER %p: setColorspaceNonstroking(%s)",     \
    Self(), Name(a_pName))                                                                                           \
  X(C, drawObject, (const char* a_pName), (a_pName), "RENDERER %p: drawObject(%s)", Self(), Name(a_pName))          \
  X(C, drawContainer, (uintptr_t a_Panel), (a_Panel), "RENDERER %p: drawContainer(%p)", Self(), Handle(a_Panel))    \
  X(C, drawImage, (uintptr_t a_Image), (a_Image), "RENDERER %p: drawImage(%p)", Self(), Handle(a_Image))            \
  X(C, setFont, (uintptr_t a_Font, double a_Size), (a_Font, a_Size), "RENDERER %p: setFont(%p, %4.3f)", Self(),     \
    Handle(a_Font), a_Size)                                                                                          \
  X(C, setFont, (const char* a_pName, double a_Size), (a_pName, a_Size), "RENDERER %p: setFont(%s, %4.3f)", Self(), \
    Name(a_pName), a_Size)
