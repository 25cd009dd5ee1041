/*
 * Creates a font, image, panel or glyph resource for a handle and has the resource callback load
 * it. The four creators share one template and pass it two lambdas: the first makes the resource,
 * the second hands its raw pointer to the matching callback method, with a trace line before and
 * after. With a null callback neither lambda runs, which is why the load lambdas can use the
 * callback without a test.
 */
#include "renderer/object/MissingResources.h"

#include "base/CError.h"
#include "renderer/include/ZubRendererResourceCallback.h"
#include "renderer/object/ZubRendererImpl.h"

namespace {

const void* Handle(uintptr_t a_Handle) { return reinterpret_cast<const void*>(a_Handle); }

// The two trace lines around the callback's load.
template <typename Resource, typename Make, typename Load>
std::shared_ptr<Resource> CreateMissing(const char* a_pKind, uintptr_t a_Key, ZubRendererResourceCallback* a_pCallback,
                                        Make a_Make, Load a_Load) {
  CError::Info("RENDERER: missing %s %p", a_pKind, Handle(a_Key));
  if (a_pCallback == nullptr) {
    CError::Info("RENDERER: missing %s %p -> %p", a_pKind, Handle(a_Key), nullptr);
    return nullptr;
  }
  // The shared pointer held here keeps the resource alive during the load; the callback only
  // borrows the raw pointer.
  std::shared_ptr<Resource> t_pResource = a_Make();
  a_Load(t_pResource.get());
  CError::Info("RENDERER: missing %s %p -> %p", a_pKind, Handle(a_Key), static_cast<void*>(t_pResource.get()));
  return t_pResource;
}

}  // namespace

std::shared_ptr<ZubRendererImplFont> createMissingFont(uintptr_t a_Font, ZubRendererResourceCallback* a_pCallback,
                                                       ZubRendererImpl* a_pOwner) {
  return CreateMissing<ZubRendererImplFont>(
      "font", a_Font, a_pCallback,
      [&] {
        // The antialias setting is read from the owner once, at creation; without an owner it is
        // 0.
        auto t_pFont = std::make_shared<ZubRendererImplFont>(
            a_pOwner, a_pOwner != nullptr ? a_pOwner->getFontAntialias() : 0);
        // Set before the load, so the font already carries its handle when loadFont receives it.
        t_pFont->setFontHandle(a_Font);
        return t_pFont;
      },
      [&](ZubRendererImplFont* a_pFont) { a_pCallback->loadFont(a_Font, a_pFont); });
}

std::shared_ptr<ZubRendererImplImage> createMissingImage(uintptr_t a_Image, ZubRendererResourceCallback* a_pCallback,
                                                         ZubRendererImpl*) {
  return CreateMissing<ZubRendererImplImage>(
      "image", a_Image, a_pCallback, [] { return std::make_shared<ZubRendererImplImage>(true); },
      [&](ZubRendererImplImage* a_pImage) { a_pCallback->loadImage(a_Image, a_pImage); });
}

std::shared_ptr<ZubRendererImplPanel> createMissingPanel(uintptr_t a_Panel, ZubRendererResourceCallback* a_pCallback,
                                                         ZubRendererImpl*) {
  return CreateMissing<ZubRendererImplPanel>(
      "panel", a_Panel, a_pCallback, [] { return std::make_shared<ZubRendererImplPanel>(); },
      [&](ZubRendererImplPanel* a_pPanel) { a_pCallback->loadPanel(a_Panel, a_pPanel); });
}

// Differs from createMissingPanel only in the traced word and in calling loadGlyph.
std::shared_ptr<ZubRendererImplPanel> createMissingGlyph(uintptr_t a_Glyph, ZubRendererResourceCallback* a_pCallback,
                                                         ZubRendererImpl*) {
  return CreateMissing<ZubRendererImplPanel>(
      "glyph", a_Glyph, a_pCallback, [] { return std::make_shared<ZubRendererImplPanel>(); },
      [&](ZubRendererImplPanel* a_pPanel) { a_pCallback->loadGlyph(a_Glyph, a_pPanel); });
}
