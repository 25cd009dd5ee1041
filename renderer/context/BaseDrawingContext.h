// The root of the drawing contexts: the stacks of stroking and non-stroking
// colours and colour spaces and of text states, which cairo does not keep, and
// a harmless default for every drawing operation. DrawingContext implements
// the operations on cairo; the output contexts derive from it.
//
// Empty stacks fill lazily: asking for a current colour of an empty stack
// pushes opaque white, for a colour space 0 (none), for a text state the
// default one.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <deque>

#include "renderer/context/TextState.h"
#include "renderer/values/Color.h"

// Used only by reference here, so a declaration is enough.
class SurfaceHolder;
class PatternHolder;

class BaseDrawingContext {
 public:
  BaseDrawingContext() = default;
  // Copying is barred; assign is the way to take over another context's state.
  BaseDrawingContext(const BaseDrawingContext&) = delete;
  BaseDrawingContext& operator=(const BaseDrawingContext&) = delete;

  // The operations in slot order; DrawingContext keeps the order.
  virtual void rectangle(double a_X, double a_Y, double a_Width, double a_Height) = 0;
  virtual void moveTo(double a_X, double a_Y) = 0;
  virtual void relMoveTo(double a_Dx, double a_Dy) = 0;
  // An empty body means the call is accepted and has no effect, so callers need not ask whether a
  // context supports it.
  virtual void lineTo(double, double) {}
  virtual void curveTo(double, double, double, double, double, double) {}
  virtual void setDash(const double*, int32_t, double) {}
  virtual void setLineWidth(double a_Width) = 0;
  virtual double getLineWidth() = 0;
  virtual void setFontFace(cairo_font_face_t* a_pFace) = 0;
  virtual void setFontSize(double a_Size) = 0;
  virtual void setFontMatrix(const Matrix& a_Matrix) = 0;
  virtual bool scaleFont(double a_Sx, double a_Sy) = 0;
  // Goes through the virtual scaleFont, so overriding that one covers both; scaleUniform and
  // scaleCtmUniform work alike.
  virtual bool scaleFontUniform(double a_Scale) { return scaleFont(a_Scale, a_Scale); }
  virtual bool translateFont(double a_Tx, double a_Ty) = 0;
  virtual bool rotateFont(double a_Angle) = 0;
  // Reports success although nothing is inverted.
  virtual bool invertFont() { return true; }
  virtual void setSourceRgb(double a_Red, double a_Green, double a_Blue) = 0;
  virtual void setSourceRgba(double a_Red, double a_Green, double a_Blue, double a_Alpha) = 0;
  virtual ColorRgba getSourceColor() = 0;
  // Tells a real point at 0, 0 from the zeros that getCurrentPoint gives when there is none.
  virtual bool hasCurrentPoint() { return false; }
  virtual void getCurrentPoint(double& a_X, double& a_Y) {
    a_X = 0.0;
    a_Y = 0.0;
  }
  virtual void setSource(const SurfaceHolder&, double, double) {}
  virtual void setSourcePattern(cairo_pattern_t*) {}
  virtual void setSourceSurface(const SurfaceHolder& a_Holder, double a_X, double a_Y) = 0;
  virtual void setFilter(cairo_filter_t a_Filter) = 0;
  virtual void setSourcePatternFiltered(cairo_filter_t a_Filter, const PatternHolder& a_Pattern) = 0;
  virtual void setSourceFiltered(cairo_filter_t a_Filter, const SurfaceHolder& a_Holder) = 0;
  virtual void setSourceAutoFilter(const SurfaceHolder& a_Holder, bool a_Smooth) = 0;
  virtual void newPath() {}
  virtual void closePath() {}
  virtual void newSubPath() {}
  virtual bool hasPath() { return false; }
  virtual void glyphPath(const cairo_glyph_t*, int32_t) {}
  virtual void showGlyphs(const cairo_glyph_t*, int32_t) {}
  virtual void showTextGlyphs(const char*, int32_t, const cairo_glyph_t*, int32_t, const cairo_text_cluster_t*, int32_t,
                              cairo_text_cluster_flags_t) {}
  // The default leaves the caller's structure untouched, so it must be initialised before the call
  // if it is read afterwards; the same holds for fontExtents.
  virtual void glyphExtents(const cairo_glyph_t*, int32_t, cairo_text_extents_t*) {}
  virtual void fontExtents(cairo_font_extents_t*) {}
  // These defaults give an empty box at the origin. For stroke, fill and clip, the matching has...
  // method returns false, which sets "no extents" apart from a box that is really empty.
  virtual void pathExtents(double& a_X1, double& a_Y1, double& a_X2, double& a_Y2) { Zero(a_X1, a_Y1, a_X2, a_Y2); }
  virtual void strokeExtents(double& a_X1, double& a_Y1, double& a_X2, double& a_Y2) { Zero(a_X1, a_Y1, a_X2, a_Y2); }
  virtual bool hasStrokeExtents() { return false; }
  virtual void fillExtents(double& a_X1, double& a_Y1, double& a_X2, double& a_Y2) { Zero(a_X1, a_Y1, a_X2, a_Y2); }
  virtual bool hasFillExtents() { return false; }
  virtual void clipExtents(double& a_X1, double& a_Y1, double& a_X2, double& a_Y2) { Zero(a_X1, a_Y1, a_X2, a_Y2); }
  virtual bool hasClipExtents() { return false; }
  virtual void setLineJoinMiter() {}
  virtual void setLineJoinRound() {}
  virtual void setLineJoinBevel() {}
  virtual void setLineCapButt() {}
  virtual void setLineCapRound() {}
  virtual void setLineCapSquare() {}
  virtual double getMiterLimit() { return 0.0; }
  virtual bool inStroke(double, double) { return false; }
  virtual bool inFill(double, double) { return false; }
  virtual void clip() = 0;
  virtual void clipPreserve() = 0;
  virtual void resetClip() = 0;
  virtual void stroke() = 0;
  virtual void strokePreserve() = 0;
  virtual void fill() = 0;
  virtual void fillPreserve() = 0;
  virtual void copyPage() {}
  virtual void pushGroup() {}
  virtual void pushGroupWithContent(cairo_content_t) {}
  virtual void popGroupToSource() = 0;
  virtual void translate(double a_Tx, double a_Ty) = 0;
  virtual void scaleUniform(double a_Scale) { scale(a_Scale, a_Scale); }
  virtual void scale(double a_Sx, double a_Sy) = 0;
  virtual void rotate(double) {}
  virtual void transform(const Matrix& a_Matrix) = 0;
  virtual void setMatrix(const Matrix& a_Matrix) = 0;
  virtual void getFontMatrix(Matrix& a_Matrix) = 0;
  virtual void setIdentityMatrix() = 0;
  virtual bool setOutputFile(const char* a_pFileName, bool a_Dashed, int32_t a_FirstPage) = 0;
  virtual bool setOutputFileDashed(const char* a_pFileName, int32_t a_FirstPage) = 0;
  // A cairo status code; 39, which no context reports, without cairo.
  virtual int32_t status() { return 39; }
  // Calls the virtual statusToText, so an override of that changes this text too. An override of
  // status alone does not.
  virtual const char* statusText() { return statusToText(39); }
  virtual const char* statusToText(int32_t a_Status);
  // Null by default, so check it before using it as text.
  virtual const char* versionString() { return nullptr; }
  virtual void save() {}
  virtual void restore() {}
  // The defaults leave the coordinates as passed, as if user and device space were the same.
  virtual void deviceToUser(double&, double&) {}
  virtual void deviceToUserDistance(double&, double&) {}
  virtual void userToDevice(double&, double&) {}
  virtual void userToDeviceDistance(double&, double&) {}
  // The resolution in 26.6 fixed point (72 dpi gives 4608); 0 when it has
  // none that fits.
  virtual int32_t resolution26Dot6(double& a_XDpi, double& a_YDpi);
  virtual bool writePage(const char*) { return false; }
  virtual ~BaseDrawingContext() = default;
  // The text-state and colour stacks of the other context.
  virtual void assign(const BaseDrawingContext& a_Other);
  virtual Matrix getCtm() = 0;
  virtual void setCtm(const Matrix& a_Matrix) = 0;
  virtual void concatCtm(const Matrix& a_Matrix) = 0;
  virtual void translateCtm(double a_Tx, double a_Ty) = 0;
  virtual void scaleCtm(double a_Sx, double a_Sy) = 0;
  virtual void scaleCtmUniform(double a_Scale) { scaleCtm(a_Scale, a_Scale); }
  virtual void rotateCtm(double a_Angle) = 0;
  virtual bool concatCtmChecked(const Matrix& a_Matrix) = 0;
  virtual void fitToBox(double a_Width, double a_Height, double a_BoxWidth, double a_BoxHeight) = 0;
  virtual void fitToBoxCentered(double a_Width, double a_Height, double a_BoxWidth, double a_BoxHeight) = 0;
  virtual void scaleToBox(double a_Width, double a_Height, double a_BoxWidth, double a_BoxHeight) = 0;
  virtual const char* className() { return "BaseDrawingContext"; }
  virtual bool isValid() { return true; }
  virtual void paint() {}
  virtual void paintWithAlpha(double) {}
  virtual void maskSurface(const SurfaceHolder&, double, double) {}
  virtual void mask(const PatternHolder&) {}
  // The current text state, to read and change in place.
  virtual TextState& textState();
  virtual void setTextState(const TextState& a_State);
  // Changes the top entry in place, so a restore brings back the mode of the entry below. On an
  // empty stack the default entry is pushed first.
  virtual void setTextRenderingMode(int32_t a_Mode) { textState().renderingMode = a_Mode; }
  virtual void setTextRenderingModeByName(const char* a_pName);
  virtual bool setPageOutputFile(const char*, bool, int32_t) { return false; }
  // Whether a restore has a save to go back to; a restore without one
  // changes neither cairo's state nor the stacks.
  virtual bool canRestore() { return true; }

  // Not const, since reading may push the default: on a new context strokingColorCount goes from 0
  // to 1. The reference is valid until its entry is popped or the stack is assigned.
  const ColorRgba& getColorStroking() { return Current(m_StrokingColors); }
  const ColorRgba& getColorNonstroking() { return Current(m_NonstrokingColors); }
  // The value is only stored and handed back here; nothing in this class follows it as a pointer
  // or frees it.
  uintptr_t getColorspaceStroking() { return CurrentSpace(m_StrokingColorspaces); }
  uintptr_t getColorspaceNonstroking() { return CurrentSpace(m_NonstrokingColorspaces); }
  // Components by the 0-255 rule; the alpha stays. The stroking colour also
  // becomes the cairo source at once.
  void setColorStroking(double a_Gray) { setColorStroking(a_Gray, a_Gray, a_Gray); }
  void setColorStroking(double a_Red, double a_Green, double a_Blue);
  // Reads three components; null changes nothing. Beside the one-argument overload above, a
  // literal 0 is ambiguous between number and null pointer, so write 0.0 for black.
  void setColorStroking(const double* a_pRgb);
  // Does not touch the cairo source: the colour takes effect at the next useColorNonstroking,
  // doFill, doFillPreserve or at the end of doStroke.
  void setColorNonstroking(double a_Gray) { setColorNonstroking(a_Gray, a_Gray, a_Gray); }
  void setColorNonstroking(double a_Red, double a_Green, double a_Blue);
  void setColorNonstroking(const double* a_pRgb);
  // The alpha is clamped and the colour kept. As with the colours, the stroking variant updates
  // the source at once and the non-stroking one waits.
  void setAlphaStroking(double a_Alpha);
  void setAlphaNonstroking(double a_Alpha);
  // Replaces the top entry only; neither the current colour nor the source changes with it.
  void setColorspaceStroking(uintptr_t a_Space) { CurrentSpace(m_StrokingColorspaces) = a_Space; }
  void setColorspaceNonstroking(uintptr_t a_Space) { CurrentSpace(m_NonstrokingColorspaces) = a_Space; }
  // Does nothing while the stack is empty, so on a new context the source stays as it was until a
  // colour has been set or read.
  void useColorStroking() { UseTop(m_StrokingColors); }
  void useColorNonstroking() { UseTop(m_NonstrokingColors); }

  // Pushes colours and colour spaces but no text state, while popGraphicsState pops all three.
  // Prefer doSaveGraphicsState and doRestoreGraphicsState, which keep the stacks level with each
  // other and with save and restore.
  void pushGraphicsState();
  void popGraphicsState();
  // textState fills an empty stack first, so the first push leaves two entries: the default and
  // its copy.
  void pushTextState() { m_TextStates.push_back(textState()); }
  void doSaveGraphicsState();
  void doRestoreGraphicsState();
  // With a_Close the path is closed before it is filled. The path is used up here, while
  // doFillPreserve keeps it, for instance to stroke the same outline next.
  void doFill(bool a_Close);
  void doFillPreserve(bool a_Close);
  void doStroke(bool a_Close);

  // The counts include entries that were pushed lazily: 0 on a new context, 1 after a first read,
  // 2 if the first call is a push.
  size_t strokingColorCount() const { return m_StrokingColors.size(); }
  size_t nonstrokingColorCount() const { return m_NonstrokingColors.size(); }
  size_t textStateCount() const { return m_TextStates.size(); }

 protected:
  // Kept outside the stacks, so pushing and popping graphics states leaves the background alone.
  ColorRgb m_Background{1.0, 1.0, 1.0};
  double m_BackgroundAlpha = 1.0;

 private:
  static void Zero(double& a_X1, double& a_Y1, double& a_X2, double& a_Y2) { a_X1 = a_Y1 = a_X2 = a_Y2 = 0.0; }
  // Static and given the stack, so that one helper serves both the stroking and the non-stroking
  // colours.
  static ColorRgba& Current(std::deque<ColorRgba>& a_Stack);
  static uintptr_t& CurrentSpace(std::deque<uintptr_t>& a_Stack);
  void UseTop(const std::deque<ColorRgba>& a_Stack);
  void fillWithColor(bool a_Close, bool a_Preserve);
  void SetTopColor(std::deque<ColorRgba>& a_Stack, double a_Red, double a_Green, double a_Blue);

  // A deque keeps references to its elements valid when it grows at the end. With a vector, a
  // colour obtained from getColorStroking could dangle after the next push.
  std::deque<ColorRgba> m_StrokingColors;
  std::deque<ColorRgba> m_NonstrokingColors;
  std::deque<uintptr_t> m_StrokingColorspaces;
  std::deque<uintptr_t> m_NonstrokingColorspaces;
  // May be deeper than the colour stacks, because pushTextState can be called on its own.
  std::deque<TextState> m_TextStates;
};
