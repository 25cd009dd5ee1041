/*
 * Opens an X connection for each test and makes windows over it, recording the top-level ones so
 * that TearDown can destroy them before closing the connection. Make and SetText wait for the
 * server, so a test can query their results at once.
 */
#include "platform/testing/TestWindows.h"

#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdlib>

namespace platform_testing {

void TestWindows::SetUp() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') GTEST_SKIP() << "no DISPLAY";
  display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr) << name;
}

void TestWindows::TearDown() {
  // GoogleTest calls TearDown even after SetUp skipped or failed, when there is no connection to
  // close.
  if (display == nullptr) return;
  for (Window window : topLevel) XDestroyWindow(display, window);
  XCloseDisplay(display);
  display = nullptr;
}

std::string TestWindows::Unique(const std::string& text) { return text + "-" + std::to_string(getpid()); }

Window TestWindows::Make(Window parent, int x, int y, unsigned width, unsigned height,
                         const std::string& className, unsigned border) {
  const bool top = parent == 0;
  const Window window =
      XCreateSimpleWindow(display, top ? DefaultRootWindow(display) : parent, x, y, width, height, border, 0, 0);
  if (top) topLevel.push_back(window);
  if (!className.empty()) {
    // XClassHint wants a writable char*, hence the local string.
    std::string instance = "kelvu";
    XClassHint hint{instance.data(), const_cast<char*>(className.c_str())};
    XSetClassHint(display, window, &hint);
  }
  XSync(display, False);
  return window;
}

void TestWindows::SetText(Window window, const char* property, const char* type, const std::string& text) {
  // Format 8 counts bytes, not letters: "Größe" has 7 in UTF-8.
  XChangeProperty(display, window, XInternAtom(display, property, False), XInternAtom(display, type, False), 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                  static_cast<int>(text.size()));
  XSync(display, False);
}

}  // namespace platform_testing
