// A resource callback that answers nothing: every load leaves its resource
// empty, every lookup answers 0. Tests override what they need.
#pragma once

#include "renderer/include/ZubRendererResourceCallback.h"

namespace testing_graphics {

// Keeps no state and reads no argument, so a derived class can override one method without calling
// the base version.
class QuietCallback : public ZubRendererResourceCallback {
 public:
  void loadFont(uintptr_t, ZubRendererFontResource*) override {}
  void loadPanel(uintptr_t, ZubRendererPanelResource*) override {}
  void loadInlineImage(uintptr_t, uintptr_t, ZubRendererImageResource*) override {}
  void loadImage(uintptr_t, ZubRendererImageResource*) override {}
  void loadGlyph(uintptr_t, ZubRendererPanelResource*) override {}
  uintptr_t findFont(uintptr_t, const char*) override { return 0; }
  uintptr_t findColorSpace(uintptr_t, const char*) override { return 0; }
  // The int32_t behind the pointer stays unwritten: a caller that reads it afterwards finds what
  // it held before the call.
  uintptr_t findObject(uintptr_t, const char*, int32_t*) override { return 0; }
  uintptr_t findGlyph(uintptr_t, int32_t) override { return 0; }
  int32_t drawText(uintptr_t, const char*, int32_t) override { return 0; }
  // The components are dropped and no renderer call follows; an override turns them into a colour
  // by calling the renderer itself, as Script in RendererScript.cpp does.
  void setColorStroking(uintptr_t, const double*, int32_t) override {}
  void setColorNonstroking(uintptr_t, const double*, int32_t) override {}
  void setGraphicsState(uintptr_t, const char*) override {}
};

}  // namespace testing_graphics
