// The renderer object's graphics state, colours, paths and transparency on
// its drawing context: the Draw_ parts of the generated operations
// (RendererOperations.h) and the replay of buffered paths.
#include <cfloat>
#include <cmath>

#include "base/CError.h"
#include "renderer/context/DrawingContext.h"
#include "renderer/include/ZubRendererResourceCallback.h"
#include "renderer/object/ZubRendererImpl.h"
#include "renderer/object/ZubRendererPath.h"

namespace {

// Clip rectangles snap to a pixel edge within a quarter pixel inwards.
constexpr double kClipSnapTolerance = 0.25;

}  // namespace

// The setters that forward straight to m_pContext do not test it for null, unlike the path
// operations further down, so a drawing context has to exist before they run. A width of 0 ends as
// one device pixel: at 72 dpi under a matrix that doubles, the line width becomes 0.5.
void ZubRendererImpl::Draw_doLineWidth(double a_Width) { m_pContext->doLineWidth(a_Width, false); }

void ZubRendererImpl::Draw_doMiterLimit(double a_Limit) { m_pContext->setMiterLimit(a_Limit); }

void ZubRendererImpl::Draw_doFlatnessTolerance(double a_Tolerance) { m_pContext->setFlatnessTolerance(a_Tolerance); }

void ZubRendererImpl::Draw_setFlatnessTolerance(double a_Tolerance) {
  m_pContext->setFlatnessTolerance(a_Tolerance);
}

// PDF's line joins and caps 0 to 2; other numbers set nothing.
void ZubRendererImpl::Draw_doLineJoin(int32_t a_Style) {
  switch (a_Style) {
    case 0:
      m_pContext->setLineJoinMiter();
      break;
    case 1:
      m_pContext->setLineJoinRound();
      break;
    case 2:
      m_pContext->setLineJoinBevel();
      break;
    default:
      break;
  }
}

void ZubRendererImpl::Draw_doLineCap(int32_t a_Style) {
  switch (a_Style) {
    case 0:
      m_pContext->setLineCapButt();
      break;
    case 1:
      m_pContext->setLineCapRound();
      break;
    case 2:
      m_pContext->setLineCapSquare();
      break;
    default:
      break;
  }
}

void ZubRendererImpl::Draw_doDashPattern(const double* a_pLengths, int32_t a_Count, double a_Phase) {
  m_pContext->setDash(a_pLengths, a_Count, a_Phase);
}

void ZubRendererImpl::Draw_setAlphaStroking(double a_Alpha) { m_pContext->setAlphaStroking(a_Alpha); }

void ZubRendererImpl::Draw_setAlphaNonstroking(double a_Alpha) { m_pContext->setAlphaNonstroking(a_Alpha); }

// While the resources are 0 or no callback is set, the name has nothing to be looked up in and the
// call changes nothing.
void ZubRendererImpl::Draw_setGraphicsState(const char* a_pName) {
  // The caller applies the named state through this renderer's operations.
  if (m_Resources != 0 && m_pCallback != nullptr) {
    m_pCallback->setGraphicsState(m_Resources, a_pName);
  }
}

void ZubRendererImpl::Draw_setBlendModes(const char* const* a_pNames, int32_t a_Count) {
  m_pContext->setBlendModes(a_pNames, a_Count);
}

void ZubRendererImpl::Draw_beginTransparencyGroup(int32_t a_Isolated, int32_t a_Knockout) {
  m_pContext->beginTransparencyGroup(a_Isolated != 0, a_Knockout != 0);
}

// Both flags are ignored here; the context was given isolation and knockout when the group began.
void ZubRendererImpl::Draw_endTransparencyGroup(int32_t, int32_t) { m_pContext->endTransparencyGroup(); }

void ZubRendererImpl::Draw_doSaveGraphicsState() { m_pContext->doSaveGraphicsState(); }

void ZubRendererImpl::Draw_doRestoreGraphicsState() { m_pContext->doRestoreGraphicsState(); }

void ZubRendererImpl::Draw_doConcatenateMatrix(double a_A, double a_B, double a_C, double a_D, double a_E,
                                               double a_F) {
  // The new matrix applies to points before the one already set. With (2, 0, 0, 2, 10, 20) on a
  // fresh 72 dpi page the point (1, 1) lands at 2 * 1 + 10 = 12 and 2 * 1 + 20 = 22.
  m_pContext->transform(Matrix(a_A, a_B, a_C, a_D, a_E, a_F));
}

// Colours given as components of the current colour space are the caller's
// to convert; it answers through the gray or RGB setters.
void ZubRendererImpl::Draw_setColorStroking(const double* a_pComponents, int32_t a_Count) {
  // The colour space must be set before its components: with space 0 the components are dropped
  // and the old colour stays. A callback that answered through this same overload would come
  // straight back here.
  const uintptr_t t_Space = m_pContext->getColorspaceStroking();
  if (t_Space != 0 && m_pCallback != nullptr) {
    m_pCallback->setColorStroking(t_Space, a_pComponents, a_Count);
  }
}

void ZubRendererImpl::Draw_setColorNonstroking(const double* a_pComponents, int32_t a_Count) {
  // Stroking and nonstroking keep separate spaces, so a space set for strokes does not make
  // components count here.
  const uintptr_t t_Space = m_pContext->getColorspaceNonstroking();
  if (t_Space != 0 && m_pCallback != nullptr) {
    m_pCallback->setColorNonstroking(t_Space, a_pComponents, a_Count);
  }
}

void ZubRendererImpl::Draw_setColorStroking(double a_Red, double a_Green, double a_Blue) {
  // The context keeps the alpha set earlier and reads values above 1 as bytes: 128 becomes
  // 128/255, and a gray of 1.5 becomes 1/255.
  m_pContext->setColorStroking(a_Red, a_Green, a_Blue);
}

void ZubRendererImpl::Draw_setColorNonstroking(double a_Red, double a_Green, double a_Blue) {
  m_pContext->setColorNonstroking(a_Red, a_Green, a_Blue);
}

void ZubRendererImpl::Draw_setColorStroking(double a_Gray) { m_pContext->setColorStroking(a_Gray); }

void ZubRendererImpl::Draw_setColorNonstroking(double a_Gray) { m_pContext->setColorNonstroking(a_Gray); }

void ZubRendererImpl::Draw_setColorspaceStroking(uintptr_t a_ColorSpace) {
  m_pContext->setColorspaceStroking(a_ColorSpace);
}

void ZubRendererImpl::Draw_setColorspaceNonstroking(uintptr_t a_ColorSpace) {
  m_pContext->setColorspaceNonstroking(a_ColorSpace);
}

void ZubRendererImpl::Draw_setColorspaceStroking(const char* a_pName) {
  if (m_Resources != 0 && m_pCallback != nullptr) {
    // The answer is set even when it is 0 for an unknown name. That clears the previous space, and
    // colours given as components are then ignored until another space is set.
    m_pContext->setColorspaceStroking(m_pCallback->findColorSpace(m_Resources, a_pName));
  }
}

void ZubRendererImpl::Draw_setColorspaceNonstroking(const char* a_pName) {
  if (m_Resources != 0 && m_pCallback != nullptr) {
    m_pContext->setColorspaceNonstroking(m_pCallback->findColorSpace(m_Resources, a_pName));
  }
}

bool ZubRendererImpl::BuffersPathsHere() const {
  // The null test has to come before holder() is reached. On PDF or SVG pages this is false
  // whatever m_BufferPaths says, so segments go straight to the context.
  return m_BufferPaths != 0 && m_pContext != nullptr && m_pContext->holder().isRasterSurface();
}

// A segment goes to the open path; without one, a segment that opens paths
// opens one where paths are buffered, and any other is drawn at once.
#define ZUB_DEFINE_SEGMENT(a_Class, a_Operation, a_Replay, a_Opens, a_ContextOperation, a_Parameters, a_Arguments, \
                           a_Format, ...)                                                                          \
  void ZubRendererImpl::Draw_##a_Operation a_Parameters {                                                          \
    if (m_pPath == nullptr && m_pContext != nullptr && a_Opens && BuffersPathsHere()) {                             \
      m_pPath = std::make_unique<ZubRendererPath>();                                                               \
    }                                                                                                              \
    if (m_pPath != nullptr) {                                                                                      \
      m_pPath->a_Operation a_Arguments;                                                                            \
    } else if (m_pContext != nullptr) {                                                                            \
      m_pContext->a_ContextOperation a_Arguments;                                                                  \
    }                                                                                                              \
  }                                                                                                                \
  void ZubRendererImpl::a_Replay a_Parameters {                                                                    \
    CError::Info(a_Format, Self(), Ctx() __VA_OPT__(, ) __VA_ARGS__);                                              \
    if (m_pContext != nullptr) {                                                                                   \
      m_pContext->a_ContextOperation a_Arguments;                                                                  \
    }                                                                                                              \
  }
// Each segment gets two methods. The Draw_ one collects into m_pPath or forwards; the replay one
// traces and goes straight to the context, never to m_pPath, which is what lets a buffered path
// play through this object without recording itself again. A line with no open path is drawn at
// once, but after a buffered move it becomes the path's second command.
ZUB_RENDERER_PATH_SEGMENTS(ZUB_DEFINE_SEGMENT)
#undef ZUB_DEFINE_SEGMENT

void ZubRendererImpl::PlayOpenPath() {
  if (m_pPath != nullptr) {
    // Forgotten before it plays, so that nothing it calls finds it open.
    const std::unique_ptr<ZubRendererPath> t_pPath = std::move(m_pPath);
    t_pPath->execute(this);
  }
}

// Drops just the buffered segments, unplayed; those already on the context are not touched.
void ZubRendererImpl::discardPath() { m_pPath.reset(); }

// Measures the path on the context, so segments still waiting in m_pPath do not count. Without a
// context it returns false and leaves the outputs as they were; a null output is skipped.
bool ZubRendererImpl::getPathExtents(double* a_pX0, double* a_pY0, double* a_pX1, double* a_pY1) {
  if (m_pContext == nullptr) {
    return false;
  }
  double t_X0 = 0.0;
  double t_Y0 = 0.0;
  double t_X1 = 0.0;
  double t_Y1 = 0.0;
  m_pContext->pathExtents(t_X0, t_Y0, t_X1, t_Y1);
  for (auto [t_pOut, t_Value] : {std::pair{a_pX0, t_X0}, {a_pY0, t_Y0}, {a_pX1, t_X1}, {a_pY1, t_Y1}}) {
    if (t_pOut != nullptr) {
      *t_pOut = t_Value;
    }
  }
  return true;
}

void ZubRendererImpl::Draw_doDrawPath(int32_t a_Close, int32_t a_Fill, int32_t a_Stroke, int32_t a_FillRule) {
  // Painting works on the context's path, so the buffered segments must get there first. Without a
  // context the replay draws nothing, but the open path is still dropped.
  PlayOpenPath();
  if (m_pContext != nullptr) {
    m_pContext->drawPath(a_Close != 0, a_Fill != 0, a_Stroke != 0, a_FillRule);
  }
}

void ZubRendererImpl::Draw_doClipPath(int32_t a_FillRule) {
  if (m_pContext == nullptr) {
    // With nothing to clip, the buffered path is dropped here so that it cannot leak into a later
    // one.
    m_pPath.reset();
    return;
  }
  if (m_pPath != nullptr) {
    const std::unique_ptr<ZubRendererPath> t_pPath = std::move(m_pPath);
    if (m_SnapClips != 0 && m_pContext->holder().isRasterSurface()) {
      double t_X0 = 0.0;
      double t_Y0 = 0.0;
      double t_X1 = 0.0;
      double t_Y1 = 0.0;
      // Measuring plays the path on the context and leaves its segments there. The box is in user
      // space: a rectangle from (1, 2) to (4, 6) measures the same under a doubling matrix.
      const bool t_Measured = t_pPath->getExtents(this, &t_X0, &t_Y0, &t_X1, &t_Y1);
      if (std::fabs(t_X1 - t_X0) >= DBL_EPSILON && std::fabs(t_Y1 - t_Y0) >= DBL_EPSILON) {
        // Removes the segments left by measuring. Otherwise the unaligned copy would join the
        // aligned one in the clip, and under an even-odd rule overlapping copies would cancel out.
        m_pContext->newPath();
        if (t_Measured) {
          // The path's device box lands on whole pixels.
          const Matrix t_Ctm = m_pContext->getCtm();
          // With the quarter pixel tolerance, a box of (10.2, 10.9)-(50.8, 40.1) becomes (10,
          // 11)-(51, 40): 10.9 and 40.1 lie within 0.25 of the inner edge and move in, while 10.2
          // and 50.8 move out.
          m_pContext->setMatrix(snapToDevicePixels(t_X0, t_Y0, t_X1, t_Y1, kClipSnapTolerance));
          t_pPath->execute(this);
          // Cairo fixes points in device space as they are added, so the aligned path survives
          // this. Without it, everything drawn later would use the snapped matrix.
          m_pContext->setMatrix(t_Ctm);
        } else {
          t_pPath->execute(this);
        }
      } else {
        // Without area the path clips the same whether doubled or not.
        t_pPath->execute(this);
      }
    } else {
      t_pPath->execute(this);
    }
  }
  // Also reached with no buffered path, when the segments were sent to the context directly. The
  // path is still there for a following paint; doDrawPath with all flags 0 drops it unpainted.
  m_pContext->clipPath(a_FillRule);
}
