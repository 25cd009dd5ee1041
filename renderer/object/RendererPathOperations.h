// The ten path segments as data: the command class that a buffered path
// keeps a segment in, the renderer object's operation that appends it and
// the one that replays it, whether the segment opens a buffered path, the
// drawing context's operation that adds it, its parameters and arguments,
// and the replay's trace line.
#pragma once

// X(command class, operation, replay operation, opens a path, context
//   operation, (parameters), (arguments), replay format, trace values...)
#define ZUB_RENDERER_PATH_SEGMENTS(X)                                                                                 \
  X(ZubRendererPathMoveTo, doMoveTo, doPathMoveTo, true, moveTo, (double a_X, double a_Y), (a_X, a_Y),              \
    "RENDERER %p Context %p: doPathMoveTo(%4.3f, %4.3f)", a_X, a_Y)                                                   \
  X(ZubRendererPathLineTo, doLineTo, doPathLineTo, false, lineTo, (double a_X, double a_Y), (a_X, a_Y),             \
    "RENDERER %p Context %p: doPathLineTo(%4.3f, %4.3f)", a_X, a_Y)                                                   \
  X(ZubRendererPathBezierTo, doBezier, doPathBezierTo, false, curveTo,                                              \
    (double a_X1, double a_Y1, double a_X2, double a_Y2, double a_X3, double a_Y3),                                  \
    (a_X1, a_Y1, a_X2, a_Y2, a_X3, a_Y3),                                                                            \
    "RENDERER %p Context %p: doPathBezierTo(%4.3f, %4.3f, %4.3f, %4.3f, %4.3f, %4.3f)", a_X1, a_Y1, a_X2, a_Y2,     \
    a_X3, a_Y3)                                                                                                      \
  X(ZubRendererPathBezierTo23, doBezier23, doPathBezierTo23, false, curveTo23,                                      \
    (double a_X2, double a_Y2, double a_X3, double a_Y3), (a_X2, a_Y2, a_X3, a_Y3),                                  \
    "RENDERER %p Context %p: doPathBezierTo23(%4.3f, %4.3f, %4.3f, %4.3f)", a_X2, a_Y2, a_X3, a_Y3)                  \
  X(ZubRendererPathBezierTo13, doBezier13, doPathBezierTo13, false, curveTo13,                                      \
    (double a_X1, double a_Y1, double a_X3, double a_Y3), (a_X1, a_Y1, a_X3, a_Y3),                                  \
    "RENDERER %p Context %p: doPathBezierTo13(%4.3f, %4.3f, %4.3f, %4.3f)", a_X1, a_Y1, a_X3, a_Y3)                  \
  X(ZubRendererPathClosePath, doClosePath, doPathClosePath, false, closePath, (), (),                               \
    "RENDERER %p Context %p: doPathClosePath()")                                                                     \
  X(ZubRendererPathRectangle, doRectangle, doPathRectangle, true, rectangle,                                        \
    (double a_X, double a_Y, double a_Width, double a_Height), (a_X, a_Y, a_Width, a_Height),                        \
    "RENDERER %p Context %p: doPathRectangle(%4.3f, %4.3f, %4.3f, %4.3f)", a_X, a_Y, a_Width, a_Height)              \
  X(ZubRendererPathArc, doArc, doPathArc, false, ellipticArc,                                                        \
    (double a_Cx, double a_Cy, double a_Rx, double a_Ry, double a_Angle1, double a_Angle2),                          \
    (a_Cx, a_Cy, a_Rx, a_Ry, a_Angle1, a_Angle2),                                                                    \
    "RENDERER %p Context %p: doPathArc(%4.3f, %4.3f, %4.3f, %4.3f, %4.3f, %4.3f)", a_Cx, a_Cy, a_Rx, a_Ry, a_Angle1, \
    a_Angle2)                                                                                                        \
  X(ZubRendererPathPie, doPie, doPathPie, true, pie,                                                                 \
    (double a_Cx, double a_Cy, double a_Rx, double a_Ry, double a_Angle1, double a_Angle2),                          \
    (a_Cx, a_Cy, a_Rx, a_Ry, a_Angle1, a_Angle2),                                                                    \
    "RENDERER %p Context %p: doPathPie(%4.3f, %4.3f, %4.3f, %4.3f, %4.3f, %4.3f)", a_Cx, a_Cy, a_Rx, a_Ry, a_Angle1, \
    a_Angle2)                                                                                                        \
  X(ZubRendererPathEllipse, doEllipse, doPathEllipse, true, ellipse,                                                 \
    (double a_Cx, double a_Cy, double a_Rx, double a_Ry), (a_Cx, a_Cy, a_Rx, a_Ry),                                  \
    "RENDERER %p Context %p: doPathEllipse(%4.3f, %4.3f, %4.3f, %4.3f)", a_Cx, a_Cy, a_Rx, a_Ry)
