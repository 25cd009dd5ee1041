// A GoogleTest fixture with real windows on the X server that DISPLAY names.
// Tests of other processes share the server: texts carry the pid, and each
// test binary puts its windows where no other one does.
#pragma once

// Before Xlib, whose macros (None, Bool, Status) clash with gtest's names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace platform_testing {

class TestWindows : public ::testing::Test {
 protected:
  // Skips the test when there is no DISPLAY.
  void SetUp() override;
  // Destroys the top-level windows made, and with them their children.
  void TearDown() override;

  // The text with this process's id appended.
  static std::string Unique(const std::string& text);

  // A window inside `parent`, or a top-level one when that is 0. Left
  // unmapped, so that no window manager moves it.
  Window Make(Window parent, int x, int y, unsigned width, unsigned height,
              const std::string& className = "", unsigned border = 0);
  // Sets an 8-bit text property of the given type.
  void SetText(Window window, const char* property, const char* type, const std::string& text);

  Display* display = nullptr;
  std::vector<Window> topLevel;
};

}  // namespace platform_testing
