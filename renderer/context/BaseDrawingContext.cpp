/*
 * Moves the colour, colour-space and text-state stacks along with the saves and restores of the
 * drawing state, and picks the source colour for painting. Fills and strokes load their colour
 * from the top of a stack, then call the virtual path operation. A save duplicates the top
 * entries, so changes made afterwards affect only the copies that the matching restore drops.
 */
#include "renderer/context/BaseDrawingContext.h"

#include <cmath>

#include "renderer/context/StatusText.h"
#include "renderer/values/BlendMode.h"

const char* BaseDrawingContext::statusToText(int32_t a_Status) { return renderer_status_to_string(a_Status); }

int32_t BaseDrawingContext::resolution26Dot6(double& a_XDpi, double& a_YDpi) {
  a_XDpi = 72.0;
  a_YDpi = 72.0;
  return 4608;
}

void BaseDrawingContext::assign(const BaseDrawingContext& a_Other) {
  if (&a_Other == this) {
    return;
  }
  m_TextStates = a_Other.m_TextStates;
  m_StrokingColors = a_Other.m_StrokingColors;
  m_NonstrokingColors = a_Other.m_NonstrokingColors;
}

// The reference stays good until its entry is popped or the stack is assigned.
TextState& BaseDrawingContext::textState() {
  if (m_TextStates.empty()) {
    m_TextStates.emplace_back();
  }
  return m_TextStates.back();
}

void BaseDrawingContext::setTextState(const TextState& a_State) { textState() = a_State; }

void BaseDrawingContext::setTextRenderingModeByName(const char* a_pName) {
  setTextRenderingMode(textRenderingModeFromName(a_pName));
}

ColorRgba& BaseDrawingContext::Current(std::deque<ColorRgba>& a_Stack) {
  if (a_Stack.empty()) {
    a_Stack.emplace_back(1.0, 1.0, 1.0, 1.0);
  }
  return a_Stack.back();
}

uintptr_t& BaseDrawingContext::CurrentSpace(std::deque<uintptr_t>& a_Stack) {
  if (a_Stack.empty()) {
    a_Stack.push_back(0);
  }
  return a_Stack.back();
}

// Unlike Current, this pushes nothing on an empty stack and leaves the source as it is.
void BaseDrawingContext::UseTop(const std::deque<ColorRgba>& a_Stack) {
  if (!a_Stack.empty()) {
    const ColorRgba& t_Color = a_Stack.back();
    setSourceRgba(t_Color.red, t_Color.green, t_Color.blue, t_Color.alpha);
  }
}

void BaseDrawingContext::SetTopColor(std::deque<ColorRgba>& a_Stack, double a_Red, double a_Green, double a_Blue) {
  ColorRgba& t_Color = Current(a_Stack);
  // The old alpha is carried over, so colour and alpha can be set in either order.
  t_Color = ColorRgba(a_Red, a_Green, a_Blue, t_Color.alpha);
}

void BaseDrawingContext::setColorStroking(double a_Red, double a_Green, double a_Blue) {
  SetTopColor(m_StrokingColors, a_Red, a_Green, a_Blue);
  useColorStroking();
}

void BaseDrawingContext::setColorStroking(const double* a_pRgb) {
  if (a_pRgb != nullptr) {
    setColorStroking(a_pRgb[0], a_pRgb[1], a_pRgb[2]);
  }
}

void BaseDrawingContext::setColorNonstroking(double a_Red, double a_Green, double a_Blue) {
  SetTopColor(m_NonstrokingColors, a_Red, a_Green, a_Blue);
}

void BaseDrawingContext::setColorNonstroking(const double* a_pRgb) {
  if (a_pRgb != nullptr) {
    setColorNonstroking(a_pRgb[0], a_pRgb[1], a_pRgb[2]);
  }
}

void BaseDrawingContext::setAlphaStroking(double a_Alpha) {
  Current(m_StrokingColors).alpha = clampColorComponent(a_Alpha);
  useColorStroking();
}

void BaseDrawingContext::setAlphaNonstroking(double a_Alpha) {
  Current(m_NonstrokingColors).alpha = clampColorComponent(a_Alpha);
}

void BaseDrawingContext::pushGraphicsState() {
  // On an empty stack Current first pushes the default, so the size goes from 0 to 2 and one entry
  // is left after the matching pop.
  m_StrokingColors.push_back(Current(m_StrokingColors));
  m_NonstrokingColors.push_back(Current(m_NonstrokingColors));
  m_StrokingColorspaces.push_back(CurrentSpace(m_StrokingColorspaces));
  m_NonstrokingColorspaces.push_back(CurrentSpace(m_NonstrokingColorspaces));
}

void BaseDrawingContext::popGraphicsState() {
  for (auto* t_pStack : {&m_StrokingColors, &m_NonstrokingColors}) {
    if (!t_pStack->empty()) {
      t_pStack->pop_back();
    }
  }
  for (auto* t_pStack : {&m_StrokingColorspaces, &m_NonstrokingColorspaces}) {
    if (!t_pStack->empty()) {
      t_pStack->pop_back();
    }
  }
  // Text states are popped here but not pushed by pushGraphicsState; a caller that pairs the two
  // by hand needs pushTextState as well.
  if (!m_TextStates.empty()) {
    m_TextStates.pop_back();
  }
  if (!m_TextStates.empty() && m_TextStates.back().fontSize > 0.0) {
    setFontSize(m_TextStates.back().fontSize);
  }
}

void BaseDrawingContext::doSaveGraphicsState() {
  pushGraphicsState();
  pushTextState();
  save();
}

void BaseDrawingContext::doRestoreGraphicsState() {
  // Asked first, because restore uses up the save it reports on. The stacks are popped after
  // restore, so that the font size set there applies to the restored state.
  const bool t_Saved = canRestore();
  restore();
  if (t_Saved) {
    popGraphicsState();
  }
}

void BaseDrawingContext::doFill(bool a_Close) { fillWithColor(a_Close, false); }

void BaseDrawingContext::doFillPreserve(bool a_Close) { fillWithColor(a_Close, true); }

void BaseDrawingContext::fillWithColor(bool a_Close, bool a_Preserve) {
  if (a_Close) {
    closePath();
  }
  useColorNonstroking();
  if (a_Preserve) {
    fillPreserve();
  } else {
    fill();
  }
}

void BaseDrawingContext::doStroke(bool a_Close) {
  if (a_Close) {
    closePath();
  }
  useColorStroking();
  stroke();
  // Whatever is painted next without choosing a colour gets the non-stroking one. If that stack is
  // still empty, the stroking colour stays the source.
  useColorNonstroking();
}
