// The window system: window lookup over X11.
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

}  // namespace platform
