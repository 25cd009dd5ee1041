// Window lookup on a real X server (the one DISPLAY names), and the print
// wrapper's "ParentCaption" writing the window it finds.
#include "wrappers/dispatch/CWrapper.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/testing/TestWindows.h"
#include "tests/engines/StandInClient.h"
#include "transport/CArgument.h"
#include "wrappers/dispatch/CHandleManager.h"
#include "wrappers/dispatch/ForwardCallback.h"

// No callback is fired here.
void ForwardCallback(int32_t, CArgument*) {}

namespace {

TEST(WindowLookupText, UnreadableCoordinatesFindNothing) {
  const char* texts[] = {nullptr, "", "10,20,110", "10;20;110;220", "00000000010,20,110,220", "1,2,3,44444444444"};
  for (const char* text : texts) {
    SCOPED_TRACE(text != nullptr ? text : "(null)");
    EXPECT_EQ(CWrapper::FindWindowByCoords(text), 0u);
  }
  EXPECT_EQ(CWrapper::FindWindowByCaption(nullptr), 0u);
}

// Positions lie where no other test binary puts windows.
class WindowLookupTest : public platform_testing::TestWindows {
 protected:
  static int Left() { return 5000 + static_cast<int>(getpid() % 20000); }
  static int Top() { return 700 + static_cast<int>(getpid() % 97); }

  static std::string Coords(int left, int top, int right, int bottom) {
    return std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(right) + "," +
           std::to_string(bottom);
  }
};

TEST_F(WindowLookupTest, FindsTopLevelWindowByCaption) {
  const Window window = Make(0, Left(), Top(), 100, 100);
  XStoreName(display, window, Unique("Kelvu Druck").c_str());
  XSync(display, False);
  EXPECT_EQ(CWrapper::FindWindowByCaption(Unique("Kelvu Druck").c_str()), window);
  EXPECT_EQ(CWrapper::FindWindowByCaption(Unique("Kelvu").c_str()), 0u);
}

TEST_F(WindowLookupTest, RectangleWalkPrefersDescendantsAndFiltersByClass) {
  const int x = Left();
  const int y = Top();
  const Window parent = Make(0, x, y, 120, 80, "KelvuFrame");
  const Window inner = Make(parent, 0, 0, 120, 80);
  const Window other = Make(parent, 10, 10, 30, 20, "KelvuField");

  EXPECT_EQ(CWrapper::FindWindowByRect(0, nullptr, x, y, x + 120, y + 80), inner);
  EXPECT_EQ(CWrapper::FindWindowByRect(0, "", x, y, x + 120, y + 80), inner);
  EXPECT_EQ(CWrapper::FindWindowByRect(0, "KelvuFrame", x, y, x + 120, y + 80), parent);
  EXPECT_EQ(CWrapper::FindWindowByRect(0, "KelvuField", x + 10, y + 10, x + 40, y + 30), other);
  EXPECT_EQ(CWrapper::FindWindowByRect(parent, nullptr, x + 10, y + 10, x + 40, y + 30), other);
  EXPECT_EQ(CWrapper::FindWindowByRect(0, "KelvuFrame", x + 10, y + 10, x + 40, y + 30), 0u);
  EXPECT_EQ(CWrapper::FindWindowByRect(0, nullptr, x, y, x + 121, y + 80), 0u);
}

TEST_F(WindowLookupTest, CoordinateTextNamesTheRectangle) {
  const int x = Left();
  const int y = Top() + 200;
  const Window window = Make(0, x, y, 100, 200);
  EXPECT_EQ(CWrapper::FindWindowByCoords(Coords(x, y, x + 100, y + 200).c_str()), window);
  // Fields of exactly ten characters, and atol's reading of a field.
  const std::string left = std::to_string(x);
  const std::string padded = std::string(10 - left.size(), '0') + left + ", " + std::to_string(y) + "," +
                             std::to_string(x + 100) + "px," + std::to_string(y + 200);
  EXPECT_EQ(CWrapper::FindWindowByCoords(padded.c_str()), window);
  EXPECT_EQ(CWrapper::FindWindowByCoords(Coords(x, y, x + 100, y + 201).c_str()), 0u);
}

TEST_F(WindowLookupTest, ParentCaptionWritesTheWindowForThePrintEngine) {
  const Window window = Make(0, Left(), Top(), 50, 50);
  XStoreName(display, window, Unique("Kelvu Eltern").c_str());
  XSync(display, False);

  CHandleManager manager{0};
  g_handleManager = &manager;
  manager.SetNativeLibPath(KELVU_STANDIN_DIR);
  platform::LibraryHandle engine = nullptr;
  StandInClient control;
  ASSERT_TRUE(CWrapper::LoadModule("print", &engine));
  ASSERT_TRUE(control.Bind(engine));
  control.Reset();
  control.DeclareProperty("ParentHwnd", STANDIN_INT);

  const std::string caption = Unique("Kelvu Eltern");
  std::vector<CArgument> cells(5);
  cells[0].SetString("setStringProperty");
  cells[1].SetLong(0);
  cells[2].SetString("format");
  cells[3].SetString("ParentCaption");
  cells[4].SetString(caption.c_str());
  EXPECT_EQ(CWrapper::Execute(5, cells.data(), nullptr, 0), 1);
  EXPECT_EQ(static_cast<Window>(control.GetInt(control.LastJob(), "ParentHwnd")), window);
  g_handleManager = nullptr;
}

}  // namespace
