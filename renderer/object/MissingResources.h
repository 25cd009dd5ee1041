// The creators of the renderer object's caches: a handle met for the first
// time gets an empty resource, which the resource callback fills. The result
// is the resource whether or not the callback filled it; none without a
// callback.
#pragma once

#include <cstdint>
#include <memory>

#include "renderer/resources/Resources.h"

class ZubRendererImpl;
class ZubRendererResourceCallback;

std::shared_ptr<ZubRendererImplFont> createMissingFont(uintptr_t a_Font, ZubRendererResourceCallback* a_pCallback,
                                                       ZubRendererImpl* a_pOwner);
std::shared_ptr<ZubRendererImplImage> createMissingImage(uintptr_t a_Image, ZubRendererResourceCallback* a_pCallback,
                                                         ZubRendererImpl* a_pOwner);
std::shared_ptr<ZubRendererImplPanel> createMissingPanel(uintptr_t a_Panel, ZubRendererResourceCallback* a_pCallback,
                                                         ZubRendererImpl* a_pOwner);
// A user font's glyph description, a panel.
std::shared_ptr<ZubRendererImplPanel> createMissingGlyph(uintptr_t a_Glyph, ZubRendererResourceCallback* a_pCallback,
                                                         ZubRendererImpl* a_pOwner);
