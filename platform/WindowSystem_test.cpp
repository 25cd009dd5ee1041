/*
 * Checks window lookup by caption and the listing of child windows against real windows on the X
 * server. Most tests make windows through the fixture's connection, give them titles or classes,
 * and call XSync so that the server has carried out the requests before a lookup runs. Expected
 * rectangles are in screen coordinates and start at a position derived from the pid. The last test
 * uses no fixture and instead points DISPLAY at a server that cannot be reached.
 */
#include "platform/WindowSystem.h"

#include "platform/testing/TestWindows.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using platform::WindowHandle;
using platform::WindowInfo;
using platform::WindowRect;

// The rectangle walk that the window lookup by rectangle builds on the
// interface: children first, then the window itself.
WindowHandle FindByRect(WindowHandle parent, const std::string& className, const WindowRect& rect) {
  // Depth-first: a match inside a child is returned before the child itself is compared, and
  // siblings are tried in the order ChildWindows lists them. The starting window is not compared,
  // and 0 starts at the top level.
  for (const WindowInfo& child : platform::ChildWindows(parent)) {
    if (WindowHandle inner = FindByRect(child.window, className, rect)) return inner;
    // An empty class name accepts any class; the rectangle must agree in full either way.
    if (child.rect == rect && (className.empty() || child.className == className)) return child.window;
  }
  return 0;
}

// Positions start at Origin(), where no other test binary puts windows.
class WindowSystemTest : public platform_testing::TestWindows {
 protected:
  // Gives 1000 to 20999, so pid 45123 starts at 6123. Even with the 300-pixel windows below, this
  // stays under 32767, the largest coordinate the X protocol carries.
  static int Origin() { return 1000 + static_cast<int>(getpid() % 20000); }
};

TEST_F(WindowSystemTest, FindsTopLevelWindowByExactCaption) {
  const std::string caption = Unique("Kelvu Vorschau");
  // Three windows share one place and size, so only their titles can tell them apart.
  const Window plain = Make(0, Origin(), 10, 100, 100);
  XStoreName(display, plain, caption.c_str());
  const Window longer = Make(0, Origin(), 10, 100, 100);
  XStoreName(display, longer, (caption + " 2").c_str());
  const Window utf8 = Make(0, Origin(), 10, 100, 100);
  // This window gets no WM_NAME, so it can be found only through _NET_WM_NAME.
  SetText(utf8, "_NET_WM_NAME", "UTF8_STRING", Unique("Größe"));
  // A child's title does not make it a top-level window.
  const Window child = Make(plain, 0, 0, 10, 10);
  XStoreName(display, child, Unique("Kind").c_str());
  XSync(display, False);

  EXPECT_EQ(platform::FindTopLevelWindow(caption.c_str()), plain);
  EXPECT_EQ(platform::FindTopLevelWindow((caption + " 2").c_str()), longer);
  EXPECT_EQ(platform::FindTopLevelWindow(Unique("Größe").c_str()), utf8);
  // Unique appends the pid last: with pid 4711 this asks for "Kelvu-4711", while the window is
  // called "Kelvu Vorschau-4711". Sharing a first word is not enough, and the next line shows that
  // case counts too.
  EXPECT_EQ(platform::FindTopLevelWindow(Unique("Kelvu").c_str()), 0u);
  EXPECT_EQ(platform::FindTopLevelWindow(Unique("kelvu vorschau").c_str()), 0u);
  EXPECT_EQ(platform::FindTopLevelWindow(Unique("Kind").c_str()), 0u);
  EXPECT_EQ(platform::FindTopLevelWindow(nullptr), 0u);
}

// Under a window manager the title sits on the client window in its frame.
TEST_F(WindowSystemTest, FindsTheClientWindowInsideAFrame) {
  const Window frame = Make(0, Origin(), 30, 120, 140);
  const Window decoration = Make(frame, 0, 0, 120, 20);
  const Window client = Make(frame, 0, 20, 120, 120);
  // Xlib takes format 32 data as an array of long, even where a long has 64 bits; an int32_t array
  // would be misread there.
  const long state[2] = {1, 0};
  const Atom wmState = XInternAtom(display, "WM_STATE", False);
  XChangeProperty(display, client, wmState, wmState, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(state), 2);
  // The decoration has a title but no WM_STATE, so its title must not be found although it sits
  // beside the client in the same frame.
  XStoreName(display, decoration, Unique("Rahmen").c_str());
  XStoreName(display, client, Unique("Dialog").c_str());
  XSync(display, False);

  EXPECT_EQ(platform::FindTopLevelWindow(Unique("Dialog").c_str()), client);
  EXPECT_EQ(platform::FindTopLevelWindow(Unique("Rahmen").c_str()), 0u);
}

TEST_F(WindowSystemTest, ChildrenComeTopFirstWithScreenRectAndClass) {
  const int x = Origin();
  const Window parent = Make(0, x, 50, 300, 200, "KelvuParent");
  const Window bordered = Make(parent, 10, 20, 50, 60, "KelvuBordered", 2);
  const Window plain = Make(parent, 100, 0, 30, 40);
  // New windows start on top of their siblings, so plain covers bordered until this call.
  // XQueryTree lists bottom to top and would now give plain first; the expected order is the
  // reverse.
  XRaiseWindow(display, bordered);
  XSync(display, False);

  const std::vector<WindowInfo> children = platform::ChildWindows(parent);
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0].window, bordered);
  // The border counts on both sides: 50 + 2 * 2 = 54 wide, from x + 10 to x + 64, and 60 + 4 = 64
  // high, from 50 + 20 = 70 to 134. Right and bottom lie just past the window.
  EXPECT_EQ(children[0].rect, (WindowRect{x + 10, 70, x + 64, 134}));
  EXPECT_EQ(children[0].className, "KelvuBordered");
  EXPECT_EQ(children[1].window, plain);
  EXPECT_EQ(children[1].rect, (WindowRect{x + 100, 50, x + 130, 90}));
  EXPECT_EQ(children[1].className, "");

  bool listed = false;
  // Other programs' windows are listed too, so only membership is checked, not count or position.
  for (const WindowInfo& window : platform::ChildWindows(0)) listed = listed || window.window == parent;
  EXPECT_TRUE(listed);
}

TEST_F(WindowSystemTest, RectangleWalkFindsDescendantsFirst) {
  const int x = Origin();
  const WindowRect outer{x, 300, x + 200, 400};
  const WindowRect inner{x + 20, 310, x + 60, 330};
  const Window parent = Make(0, x, 300, 200, 100, "KelvuOuter");
  // Covers its parent exactly, so the outer rectangle fits two windows and only walk order or
  // class decides between them.
  const Window cover = Make(parent, 0, 0, 200, 100, "KelvuCover");
  const Window grandchild = Make(cover, 20, 10, 40, 20, "KelvuInner");

  struct Case {
    const char* name;
    WindowHandle parent;
    std::string className;
    WindowRect rect;
    WindowHandle found;
  };
  const Case cases[] = {
      {"descendant wins", 0, "", outer, cover},
      {"class picks the window", 0, "KelvuOuter", outer, parent},
      {"grandchild", 0, "", inner, grandchild},
      {"below a parent", parent, "KelvuInner", inner, grandchild},
      {"parent is not its own child", cover, "KelvuCover", outer, 0},
      {"no such class", 0, "KelvuNobody", outer, 0},
      {"no such rectangle", 0, "", {x, 300, x + 200, 401}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FindByRect(c.parent, c.className, c.rect), c.found) << c.name;
}

TEST_F(WindowSystemTest, VanishedWindowHasNoChildren) {
  const Window gone = Make(0, Origin(), 500, 10, 10);
  // Make has just recorded this window last. Left in the list, it would be destroyed a second time
  // in TearDown, and Xlib's default handler ends the process on such an error.
  topLevel.pop_back();
  XDestroyWindow(display, gone);
  XSync(display, False);
  EXPECT_TRUE(platform::ChildWindows(gone).empty());
  EXPECT_TRUE(platform::ChildWindows(0x7FFFFFFFu).empty());
}

TEST(WindowSystemWithoutDisplayTest, FindsNothing) {
  const char* saved = std::getenv("DISPLAY");
  // Copied before setenv, which may invalidate the text that getenv returned; afterwards saved
  // serves only to tell set from unset.
  const std::string previous = saved != nullptr ? saved : "";
  setenv("DISPLAY", "/nonexistent/kelvu:0", 1);
  EXPECT_EQ(platform::FindTopLevelWindow("anything"), 0u);
  EXPECT_TRUE(platform::ChildWindows(0).empty());
  if (saved != nullptr) {
    setenv("DISPLAY", previous.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

}  // namespace
