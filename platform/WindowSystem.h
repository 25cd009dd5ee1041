// The window system: window lookup and moves over X11.
//
// Every operation opens its own connection to the display named by DISPLAY
// and closes it again, so it may be called from any thread. When no display
// can be opened, or a window vanishes while it is read, nothing is found.
//
// Looking a window up by its rectangle, with descendants winning over the
// window itself, is a walk over ChildWindows:
//
//   WindowHandle FindByRect(WindowHandle parent, const WindowRect& rect) {
//     for (const WindowInfo& child : ChildWindows(parent)) {
//       if (WindowHandle inner = FindByRect(child.window, rect)) return inner;
//       if (child.rect == rect) return child.window;
//     }
//     return 0;
//   }
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// An X11 window id; 0 is no window.
using WindowHandle = uint64_t;

// Screen coordinates of a window's outer edge (border included); right and
// bottom lie just outside the window.
struct WindowRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

struct WindowInfo {
  WindowHandle window = 0;
  WindowRect rect;
  // The class part of WM_CLASS; empty when the window has none.
  std::string className;
};

// The top-level window whose title (_NET_WM_NAME or WM_NAME) is exactly
// `caption`; 0 when there is none. Under a window manager the title sits on
// the client window inside the manager's frame: that client window is found.
WindowHandle FindTopLevelWindow(const char* caption);

// The children of `parent` (the top-level windows when `parent` is 0), mapped
// or not, from the top of the stacking order down. Empty when `parent` is no
// window.
std::vector<WindowInfo> ChildWindows(WindowHandle parent);

// What a window's frame takes of its outer rectangle: a wrapper that places
// a window by the position of its inside subtracts it. An X11 window's frame
// is its border, the same on every side; no X11 window draws a caption of
// its own (a window manager's title bar sits outside the window).
struct WindowFrame {
  int32_t sizeFrameWidth = 0;
  int32_t sizeFrameHeight = 0;
  int32_t captionHeight = 0;
};
// All 0 when `window` is no window.
WindowFrame FrameOf(WindowHandle window);

// Moves `window` so that its outer edge (border included) lies at `left`,
// `top` of its parent's inside, `width` by `height` wide. A window keeps at
// least one pixel inside its border. False when `window` is no window.
bool MoveWindow(WindowHandle window, int32_t left, int32_t top, int32_t width, int32_t height);

}  // namespace platform
