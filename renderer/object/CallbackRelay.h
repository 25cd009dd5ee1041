// The caller's resource callback as the renderer object calls it: when a
// call returns, recordings that it started and left open are ended, since
// the renderer would otherwise record every later operation into a panel
// that its cache may have let go by then.
#pragma once

#include <cstdint>

#include "renderer/include/ZubRendererResourceCallback.h"

class ZubRendererImpl;

class CallbackRelay final : public ZubRendererResourceCallback {
 public:
  explicit CallbackRelay(ZubRendererImpl& a_Owner) : m_Owner(a_Owner) {}
  CallbackRelay(const CallbackRelay&) = delete;
  CallbackRelay& operator=(const CallbackRelay&) = delete;

  void setTarget(ZubRendererResourceCallback* a_pTarget) { m_pTarget = a_pTarget; }
  ZubRendererResourceCallback* target() const { return m_pTarget; }

  void loadFont(uintptr_t a_Font, ZubRendererFontResource* a_pFont) override;
  void loadPanel(uintptr_t a_Panel, ZubRendererPanelResource* a_pPanel) override;
  void loadInlineImage(uintptr_t a_First, uintptr_t a_Second, ZubRendererImageResource* a_pImage) override;
  void loadImage(uintptr_t a_Image, ZubRendererImageResource* a_pImage) override;
  void loadGlyph(uintptr_t a_Glyph, ZubRendererPanelResource* a_pPanel) override;
  uintptr_t findFont(uintptr_t a_Resources, const char* a_pName) override;
  uintptr_t findColorSpace(uintptr_t a_Resources, const char* a_pName) override;
  uintptr_t findObject(uintptr_t a_Resources, const char* a_pName, int32_t* a_pKind) override;
  uintptr_t findGlyph(uintptr_t a_Font, int32_t a_GlyphCode) override;
  int32_t drawText(uintptr_t a_Font, const char* a_pText, int32_t a_Length) override;
  void setColorStroking(uintptr_t a_ColorSpace, const double* a_pComponents, int32_t a_Count) override;
  void setColorNonstroking(uintptr_t a_ColorSpace, const double* a_pComponents, int32_t a_Count) override;
  void setGraphicsState(uintptr_t a_Resources, const char* a_pName) override;

 private:
  template <typename Call>
  auto Relay(const char* a_pOperation, Call a_Call);

  ZubRendererImpl& m_Owner;
  ZubRendererResourceCallback* m_pTarget = nullptr;
};
