/*
 * Makes and removes real X11 child windows over one connection and remembers the ids it made. One
 * mutex guards the id set and spans each operation. Creating and destroying end in a round trip,
 * so the server has handled the change before the caller goes on.
 */
#include "tests/engines/StandInWindows.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

namespace standin {

namespace {

std::mutex g_lock;
std::set<uint32_t> g_windows;

xcb_connection_t* Connection() {
  static xcb_connection_t* connection = [] {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // xcb_connect reports failure through the connection's error state, not by null, and such a
    // connection must still be disconnected. The null result is kept, so a later call does not try
    // again.
    if (xcb_connection_has_error(c) != 0) {
      xcb_disconnect(c);
      return static_cast<xcb_connection_t*>(nullptr);
    }
    return c;
  }();
  return connection;
}

// A round trip: the requests before it are done when its reply comes.
void Sync(xcb_connection_t* x) { std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr)); }

}  // namespace

uint32_t MakeChildWindow(uint32_t parent, int32_t x, int32_t y, int32_t width, int32_t height, uint16_t border,
                         const char* className) {
  std::lock_guard<std::mutex> lock(g_lock);
  xcb_connection_t* c = Connection();
  if (c == nullptr || parent == 0) return 0;
  const uint32_t window = xcb_generate_id(c);
  // The checked request waits for the server, so an invalid parent shows up here as an error.
  // Sizes are clamped from below because X rejects a zero width or height.
  const xcb_void_cookie_t cookie = xcb_create_window_checked(
      c, XCB_COPY_FROM_PARENT, window, parent, static_cast<int16_t>(x), static_cast<int16_t>(y),
      static_cast<uint16_t>(std::clamp(width, 1, 0x7FFF)), static_cast<uint16_t>(std::clamp(height, 1, 0x7FFF)), border,
      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
  if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
    std::free(error);
    return 0;
  }
  // WM_CLASS holds the instance and the class name, each with its zero.
  std::string wmClass = className;
  // Appended as a character, since appending an empty literal would add nothing; "Edit" becomes 10
  // bytes in all.
  wmClass += '\0';
  wmClass += className;
  wmClass += '\0';
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      static_cast<uint32_t>(wmClass.size()), wmClass.data());
  xcb_map_window(c, window);
  Sync(c);
  g_windows.insert(window);
  return window;
}

bool DestroyChildWindow(uint32_t window) {
  std::lock_guard<std::mutex> lock(g_lock);
  // Erased first, so a second destroy answers false without reaching the server.
  if (g_windows.erase(window) == 0) return false;
  xcb_destroy_window(Connection(), window);
  Sync(Connection());
  return true;
}

bool IsChildWindow(uint32_t window) {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_windows.count(window) != 0;
}

}  // namespace standin
