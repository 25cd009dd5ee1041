/*
 * Stands between the renderer and a caller's resource callback: each method passes its arguments
 * unchanged to the same method of the target and hands back the result, if there is one. All of
 * them go through Relay, which notes the owner's count of open recordings before the call and
 * gives it back to the owner afterwards, so that recordings the callback left open can be ended.
 * The target must be set before a method is called, as it is used without a check.
 */
#include "renderer/object/CallbackRelay.h"

#include "renderer/object/ZubRendererImpl.h"

// The return type is deduced from the call, so one template serves callbacks with and without a
// result. For the same reason its definition has to stand before the methods that use it.
template <typename Call>
auto CallbackRelay::Relay(const char* a_pOperation, Call a_Call) {
  // Also after a call whose result is still to be returned.
  struct Ending {
    ZubRendererImpl& owner;
    // Passed on to the owner with the count, so that it knows which callback the recordings belong
    // to.
    const char* operation;
    size_t recordings;
    // Being a destructor, it runs after the result has been worked out, and also when the callback
    // leaves by an exception.
    ~Ending() { owner.endRecordingsLeftOpen(recordings, operation); }
  } t_Ending{m_Owner, a_pOperation, m_Owner.openRecordings()};
  // The count was taken when t_Ending was built, before this call; taken later, it would include
  // the callback's own recordings.
  return a_Call(*m_pTarget);
}

void CallbackRelay::loadFont(uintptr_t a_Font, ZubRendererFontResource* a_pFont) {
  Relay("loadFont", [&](ZubRendererResourceCallback& a_Target) { a_Target.loadFont(a_Font, a_pFont); });
}

void CallbackRelay::loadPanel(uintptr_t a_Panel, ZubRendererPanelResource* a_pPanel) {
  Relay("loadPanel", [&](ZubRendererResourceCallback& a_Target) { a_Target.loadPanel(a_Panel, a_pPanel); });
}

void CallbackRelay::loadInlineImage(uintptr_t a_First, uintptr_t a_Second, ZubRendererImageResource* a_pImage) {
  Relay("loadInlineImage",
        [&](ZubRendererResourceCallback& a_Target) { a_Target.loadInlineImage(a_First, a_Second, a_pImage); });
}

void CallbackRelay::loadImage(uintptr_t a_Image, ZubRendererImageResource* a_pImage) {
  Relay("loadImage", [&](ZubRendererResourceCallback& a_Target) { a_Target.loadImage(a_Image, a_pImage); });
}

void CallbackRelay::loadGlyph(uintptr_t a_Glyph, ZubRendererPanelResource* a_pPanel) {
  Relay("loadGlyph", [&](ZubRendererResourceCallback& a_Target) { a_Target.loadGlyph(a_Glyph, a_pPanel); });
}

uintptr_t CallbackRelay::findFont(uintptr_t a_Resources, const char* a_pName) {
  return Relay("findFont", [&](ZubRendererResourceCallback& a_Target) { return a_Target.findFont(a_Resources, a_pName); });
}

uintptr_t CallbackRelay::findColorSpace(uintptr_t a_Resources, const char* a_pName) {
  return Relay("findColorSpace",
               [&](ZubRendererResourceCallback& a_Target) { return a_Target.findColorSpace(a_Resources, a_pName); });
}

uintptr_t CallbackRelay::findObject(uintptr_t a_Resources, const char* a_pName, int32_t* a_pKind) {
  return Relay("findObject", [&](ZubRendererResourceCallback& a_Target) {
    return a_Target.findObject(a_Resources, a_pName, a_pKind);
  });
}

uintptr_t CallbackRelay::findGlyph(uintptr_t a_Font, int32_t a_GlyphCode) {
  return Relay("findGlyph", [&](ZubRendererResourceCallback& a_Target) { return a_Target.findGlyph(a_Font, a_GlyphCode); });
}

int32_t CallbackRelay::drawText(uintptr_t a_Font, const char* a_pText, int32_t a_Length) {
  return Relay("drawText",
               [&](ZubRendererResourceCallback& a_Target) { return a_Target.drawText(a_Font, a_pText, a_Length); });
}

void CallbackRelay::setColorStroking(uintptr_t a_ColorSpace, const double* a_pComponents, int32_t a_Count) {
  Relay("setColorStroking", [&](ZubRendererResourceCallback& a_Target) {
    a_Target.setColorStroking(a_ColorSpace, a_pComponents, a_Count);
  });
}

void CallbackRelay::setColorNonstroking(uintptr_t a_ColorSpace, const double* a_pComponents, int32_t a_Count) {
  Relay("setColorNonstroking", [&](ZubRendererResourceCallback& a_Target) {
    a_Target.setColorNonstroking(a_ColorSpace, a_pComponents, a_Count);
  });
}

void CallbackRelay::setGraphicsState(uintptr_t a_Resources, const char* a_pName) {
  Relay("setGraphicsState",
        [&](ZubRendererResourceCallback& a_Target) { a_Target.setGraphicsState(a_Resources, a_pName); });
}
