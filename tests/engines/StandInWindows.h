// Child windows that stand-in engines make on the X server named by DISPLAY,
// as their engines make controls and pad windows inside a client's window.
// The windows belong to one connection of the stand-in library, so they live
// until destroyed here or until the process ends.
#pragma once

#include <cstdint>

namespace standin {

// A mapped child of `parent` with its inside at x, y of the parent, width by
// height (at least 1), `border` pixels of border and the WM_CLASS class
// `className`; 0 when there is no display or `parent` is no window.
uint32_t MakeChildWindow(uint32_t parent, int32_t x, int32_t y, int32_t width, int32_t height, uint16_t border,
                         const char* className);
// False for a window this library did not make.
bool DestroyChildWindow(uint32_t window);
bool IsChildWindow(uint32_t window);

}  // namespace standin
