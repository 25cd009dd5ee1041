/*
 * Each public operation opens an X11 connection of its own, asks the server, copies the answers
 * into plain values and closes the connection on return. A Connection object holds a process-wide
 * lock for that whole time, because Xlib has a single error handler for the process and the lookup
 * swaps it. Operations must therefore not be nested: a second Connection on the same thread would
 * wait for a lock that thread already holds. The helpers take the open display and report a window
 * that has vanished as an empty or missing result.
 */
#include "platform/WindowSystem.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <utility>

namespace platform {

namespace {

// Xlib reports protocol errors (a window that vanished under a lookup) through
// one process-wide handler, and the default one ends the process. While a
// lookup runs, the errors of its own connection are dropped; those of other
// connections in the process go on to the handler that was installed before.
std::mutex g_lookupLock;
std::atomic<Display*> g_lookupDisplay{nullptr};
// Both values are atomic because Xlib may call the handler from a thread that works on another
// connection and does not hold g_lookupLock.
std::atomic<XErrorHandler> g_previousHandler{nullptr};

// Xlib ignores the returned number. What counts is that the handler returns, so the failed request
// shows up as a failure status in the call that made it.
int DropLookupErrors(Display* display, XErrorEvent* event) {
  if (display == g_lookupDisplay.load()) return 0;
  const XErrorHandler previous = g_previousHandler.load();
  return previous != nullptr ? previous(display, event) : 0;
}

// One connection for one lookup; lookups run one at a time.
class Connection {
 public:
  // Members are initialized in the order they are declared, so the lock is held before the display
  // is opened. It is released only after the destructor's body has run, when the old handler is
  // back in place.
  Connection() : lock_(g_lookupLock), display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) return;
    // Set before the handler is installed, so that the handler knows this connection from its
    // first call on.
    g_lookupDisplay = display_;
    g_previousHandler = XSetErrorHandler(DropLookupErrors);
  }
  ~Connection() {
    if (display_ == nullptr) return;
    // Closing comes first because it still exchanges data with the server and can deliver late
    // errors. With the old handler already back, such an error could end the process.
    XCloseDisplay(display_);
    XSetErrorHandler(g_previousHandler.load());
    g_lookupDisplay = nullptr;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Display* display() const { return display_; }

 private:
  std::lock_guard<std::mutex> lock_;
  Display* display_;
};

std::vector<Window> ChildrenTopFirst(Display* display, Window parent) {
  Window root = 0;
  Window parentOut = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, parent, &root, &parentOut, &children, &count) == 0) return {};
  // XQueryTree lists the children from the bottom of the stacking order.
  std::vector<Window> windows(count);
  // Of three children, children[0], the lowest, goes to windows[2], and children[2], the topmost,
  // goes to windows[0].
  for (unsigned int i = 0; i < count; ++i) windows[count - 1 - i] = children[i];
  if (children != nullptr) XFree(children);
  return windows;
}

bool HasProperty(Display* display, Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  const int status =
      XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &type, &format, &items, &remaining, &data);
  if (data != nullptr) XFree(data);
  return status == Success && type != None;
}

// The bytes of an 8-bit text property of `type` (AnyPropertyType for any).
std::optional<std::string> TextProperty(Display* display, Window window, Atom property, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so at most 262144 bytes are read; a longer text is cut there.
  const int status = XGetWindowProperty(display, window, property, 0, 0x10000, False, type, &actualType, &format, &items,
                                        &remaining, &data);
  std::optional<std::string> text;
  if (status == Success && actualType != None && format == 8 && data != nullptr) {
    // `items` bounds the copy, so zero bytes inside the property stay in the text.
    text.emplace(reinterpret_cast<const char*>(data), items);
  }
  if (data != nullptr) XFree(data);
  return text;
}

std::optional<std::string> Title(Display* display, Window window) {
  std::optional<std::string> title = TextProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                                                  XInternAtom(display, "UTF8_STRING", False));
  // WM_NAME is the older property and is read only when _NET_WM_NAME gave no text.
  if (!title) title = TextProperty(display, window, XA_WM_NAME, AnyPropertyType);
  return title;
}

// The window below `window` that a window manager marked as a client (WM_STATE),
// or `window` itself when it is one or holds none.
Window ClientWindow(Display* display, Window window, Atom wmState) {
  if (HasProperty(display, window, wmState)) return window;
  std::vector<Window> pending = ChildrenTopFirst(display, window);
  // Searches level by level: for children B and C, with D inside B, the order is B, C, D, so the
  // client nearest to `window` wins. The loop goes by index because `pending` grows while it runs,
  // which would invalidate iterators.
  for (size_t i = 0; i < pending.size(); ++i) {
    if (HasProperty(display, pending[i], wmState)) return pending[i];
    for (Window child : ChildrenTopFirst(display, pending[i])) pending.push_back(child);
  }
  return window;
}

std::optional<WindowInfo> Describe(Display* display, Window window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) return std::nullopt;
  int left = 0;
  int top = 0;
  Window ignored = 0;
  const int border = attributes.border_width;
  // The inside of the window starts at 0,0, so its outer corner is at -border,-border. The call
  // turns that point into root coordinates, whatever the depth of nesting.
  if (!XTranslateCoordinates(display, window, attributes.root, -border, -border, &left, &top, &ignored)) {
    return std::nullopt;
  }
  WindowInfo info;
  info.window = window;
  // With the outer corner at 10,20, an inside of 100 by 50 and a border of 2, right is 10 + 100 +
  // 4 = 114 and bottom is 20 + 50 + 4 = 74.
  info.rect = {left, top, left + attributes.width + 2 * border, top + attributes.height + 2 * border};
  XClassHint hint{nullptr, nullptr};
  if (XGetClassHint(display, window, &hint) != 0) {
    if (hint.res_class != nullptr) info.className = hint.res_class;
    // Xlib allocates both strings, so both are freed, although only the class is kept.
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  return info;
}

}  // namespace

WindowHandle FindTopLevelWindow(const char* caption) {
  if (caption == nullptr) return 0;
  const Connection connection;
  Display* display = connection.display();
  if (display == nullptr) return 0;
  const Atom wmState = XInternAtom(display, "WM_STATE", False);
  // Going from the top down, the first match wins when several windows share the title.
  for (Window window : ChildrenTopFirst(display, DefaultRootWindow(display))) {
    const Window client = ClientWindow(display, window, wmState);
    const std::optional<std::string> title = Title(display, client);
    if (title && *title == caption) return client;
  }
  return 0;
}

std::vector<WindowInfo> ChildWindows(WindowHandle parent) {
  const Connection connection;
  Display* display = connection.display();
  if (display == nullptr) return {};
  std::vector<WindowInfo> windows;
  const Window start = parent != 0 ? static_cast<Window>(parent) : DefaultRootWindow(display);
  for (Window window : ChildrenTopFirst(display, start)) {
    // A window that vanished after the list was read has no description and is left out; the
    // others keep their order.
    if (std::optional<WindowInfo> info = Describe(display, window)) windows.push_back(std::move(*info));
  }
  return windows;
}

WindowFrame FrameOf(WindowHandle window) {
  const Connection connection;
  Display* display = connection.display();
  XWindowAttributes attributes;
  if (display == nullptr || window == 0 || XGetWindowAttributes(display, window, &attributes) == 0) return {};
  return {attributes.border_width, attributes.border_width, 0};
}

bool MoveWindow(WindowHandle window, int32_t left, int32_t top, int32_t width, int32_t height) {
  const Connection connection;
  Display* display = connection.display();
  XWindowAttributes attributes;
  if (display == nullptr || window == 0 || XGetWindowAttributes(display, window, &attributes) == 0) return false;
  // X11 sizes a window's inside; the outer size holds the border twice.
  const int64_t border = 2 * static_cast<int64_t>(attributes.border_width);
  const auto inside = [border](int32_t outer) {
    // An outer width of 100 with a border of 2 leaves 96 inside. An outer width of 3 would leave
    // -1 and becomes 1, since X11 rejects a size of 0. The 64-bit difference cannot overflow, even
    // for the lowest int32_t.
    return static_cast<unsigned int>(std::clamp<int64_t>(outer - border, 1, INT16_MAX));
  };
  XMoveResizeWindow(display, window, left, top, inside(width), inside(height));
  // Sends the request and waits until the server has handled it, so its errors arrive while they
  // are still dropped. True does not promise the exact place: a window manager may alter or refuse
  // the move.
  XSync(display, False);
  return true;
}

}  // namespace platform
