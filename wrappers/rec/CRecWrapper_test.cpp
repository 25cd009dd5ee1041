// The rec wrapper against the rec stand-in engine, whose controls are real
// child windows on the tests' X server.
#include "wrappers/rec/CRecWrapper.h"

// Before Xlib, whose macros clash with gtest's names.
#include "wrappers/testing/EngineJobTestSupport.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int32_t kBorder = 3;  // the stand-in's control border

class RecWrapperTest : public enginejobtest::EngineJobTest {
 protected:
  RecWrapperTest() : EngineJobTest("rec", "rec") {}

  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY";
    EngineJobTest::SetUp();
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    // Unmapped, so that no window manager moves it; placed apart from the
    // windows of other test binaries.
    parentX = 6000 + getpid() % 1000;
    parent = XCreateSimpleWindow(display, DefaultRootWindow(display), parentX, parentY, 600, 400, 0, 0, 0);
    XSync(display, False);
  }
  void TearDown() override {
    if (display != nullptr) {
      XDestroyWindow(display, parent);
      XCloseDisplay(display);
    }
    EngineJobTest::TearDown();
  }

  // A control at x, y of the parent, width by height, made through the row.
  int32_t MakeControl(int32_t a_X, int32_t a_Y, int32_t a_Width, int32_t a_Height) {
    EXPECT_EQ(SetNumber("ParentHwnd", static_cast<int32_t>(parent)), 1);
    EXPECT_EQ(SetNumber("Xpos", a_X), 1);
    EXPECT_EQ(SetNumber("Ypos", a_Y), 1);
    EXPECT_EQ(SetNumber("Width", a_Width), 1);
    EXPECT_EQ(SetNumber("Height", a_Height), 1);
    int32_t window = 0;
    EXPECT_EQ(ReadRow("CWRRecCreate", &window), 1) << EngineLog();
    return window;
  }

  // The control window found on the server at this outer rectangle of the
  // parent's coordinates.
  platform::WindowHandle Found(int32_t a_Left, int32_t a_Top, int32_t a_Width, int32_t a_Height) const {
    return CWrapper::FindWindowByRect(parent, "ZubRec", parentX + a_Left, parentY + a_Top, parentX + a_Left + a_Width,
                                      parentY + a_Top + a_Height);
  }

  CRecWrapper* Wrapper() const { return Container()->GetRecWrapper(); }

  Display* display = nullptr;
  Window parent = 0;
  int32_t parentX = 0;
  int32_t parentY = 700;
};

TEST_F(RecWrapperTest, TheControlIsAChildWindowMovedWhenItsHeightIsWritten) {
  const int32_t window = MakeControl(20, 30, 200, 50);
  ASSERT_NE(window, 0);
  EXPECT_TRUE(EngineLogged("ZubRecCreateMT(0,0,parent=" + std::to_string(parent) +
                           ",x=20,y=30,width=200,height=50,text=\"\",0)"));
  int32_t hwnd = 0;
  ASSERT_EQ(GetNumber("Hwnd", &hwnd), 1);
  EXPECT_EQ(hwnd, window);
  ASSERT_EQ(GetNumber("CRCParentHwnd", &hwnd), 1);
  EXPECT_EQ(hwnd, static_cast<int32_t>(parent));
  // Created with its inside at 20, 30: the border lies around it.
  EXPECT_EQ(Found(20, 30, 200 + 2 * kBorder, 50 + 2 * kBorder), static_cast<platform::WindowHandle>(window));

  // Xpos alone moves nothing; Height moves to the stored rectangle, the
  // frame taken off, with the outer size written.
  ASSERT_EQ(SetNumber("CRCXpos", 60), 1);
  EXPECT_EQ(Found(20, 30, 200 + 2 * kBorder, 50 + 2 * kBorder), static_cast<platform::WindowHandle>(window));
  ASSERT_EQ(SetNumber("Width", 150), 1);
  ASSERT_EQ(SetNumber("Height", 80), 1);
  EXPECT_EQ(Found(60 - kBorder, 30 - kBorder, 150, 80), static_cast<platform::WindowHandle>(window));
}

TEST_F(RecWrapperTest, ColoursReachTheEngineAsBlueGreenRed) {
  const int32_t window = MakeControl(10, 10, 100, 20);
  const struct {
    const char* name;
    int32_t rgb;
    const char* engine;
  } cases[] = {{"ColorBackground", 0x00FF8000, "0x000080FF"},
               {"CRCColorFocus", 0x12345678, "0x00785634"},  // the top byte dropped
               {"ColorReadOnly", 0x000000FF, "0x00FF0000"},
               {"ColorDisabled", 0x00ABCDEF, "0x00EFCDAB"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SetNumber(c.name, c.rgb), 1);
    const std::string name = std::string(c.name).substr(std::string(c.name).rfind("Color"));
    EXPECT_TRUE(EngineLogged("ZubRecSetProperty(window=" + std::to_string(window) + ",name=" + name +
                             ",value=" + c.engine + ")"))
        << EngineLog();
  }
  // Any other name goes to the engine as it is, through the named row.
  EXPECT_EQ(SetText("Caption", "Kunde"), 1);
  EXPECT_TRUE(EngineLogged("ZubRecSetProperty(window=" + std::to_string(window) + ",name=Caption,value=Kunde)"));
  EXPECT_TRUE(log.Contains("CRecWrapper::SetProperty(Handle=" + std::to_string(handle) +
                           ",Property=\"CWRFunction\",Value=\"CWRRecSetProperty\")"));
  EXPECT_EQ(control.GetText(0, "Caption"), std::string("Kunde"));
  // Without a control the engine refuses it.
  ASSERT_EQ(SetNumber("Hwnd", 0), 1);
  EXPECT_EQ(SetText("Caption", "x"), 0);
  EXPECT_TRUE(log.Contains("CRecWrapper::SetProperty failed"));
  // A colour or a coordinate must be a number.
  EXPECT_EQ(SetText("ColorFocus", "red"), 0);
  EXPECT_EQ(SetText("Xpos", "10"), 0);
}

TEST_F(RecWrapperTest, StubRowsRunOnReadsAndAnswerZeroOnWrites) {
  const int32_t window = MakeControl(10, 40, 100, 20);
  int32_t value = 0;
  for (const char* row : {"CWRRecSave", "CWRRecLoad"}) EXPECT_EQ(ReadRow(row, &value), 0) << row;
  EXPECT_EQ(EngineLog().find("ZubRecSave"), std::string::npos);
  EXPECT_EQ(EngineLog().find("ZubRecLoad"), std::string::npos);
  EXPECT_EQ(ReadRow("CWRRecSetFocus", &value), 1);
  EXPECT_TRUE(EngineLogged("ZubRecSetFocus(window=" + std::to_string(window) + ")"));
  // A write leaves the control window where the stub takes a container.
  EXPECT_EQ(CallRow("CWRRecDestroy"), 0);
  EXPECT_EQ(EngineLog().find("ZubRecDestroy"), std::string::npos);
  EXPECT_FALSE(Container()->HasCallFrame());
  ASSERT_EQ(ReadRow("CWRRecDestroy", &value), 1);
  EXPECT_TRUE(EngineLogged("ZubRecDestroy(window=" + std::to_string(window) + ")"));
  EXPECT_EQ(Found(10, 40, 100 + 2 * kBorder, 20 + 2 * kBorder), 0u);
  EXPECT_EQ(Wrapper()->GetControlWindow(), window);  // kept after Destroy

  ASSERT_EQ(ReadRow("CWRRecGetVersion", &value), 1);
  EXPECT_EQ(value, 0x0607);
  ASSERT_EQ(ReadRow("CWRRecGetError", &value), 1);
  EXPECT_EQ(value, 0);

  // A new container has no control: nothing to destroy or focus.
  NewContainer();
  EXPECT_EQ(ReadRow("CWRRecKillFocus", &value), 0);
  EXPECT_EQ(ReadRow("CWRRecDestroy", &value), 0);
}

TEST_F(RecWrapperTest, TheTextBufferIsSizedByTheEngineAndLengthsAreChecked) {
  MakeControl(10, 70, 100, 20);
  control.SetText(0, "Text", "Hallo Welt");
  const struct {
    int32_t textLength;
    int32_t bufferSize;
  } cases[] = {{0x50000, 0x50001}, {-5, 0x40001}, {0x7FFFFFFF, 0x10000001}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.textLength);
    control.SetInt(0, "TextLength", c.textLength);
    control.ClearLog();
    EXPECT_EQ(GetText("CRCText"), "Hallo Welt");
    EXPECT_TRUE(EngineLogged(",name=Text,length=" + std::to_string(c.bufferSize) + ")")) << EngineLog();
  }
  // A text beyond the buffer: the read is repeated on twice the buffer.
  control.SetInt(0, "TextLength", 0);
  const std::string text(300000, 'x');
  control.SetText(0, "Text", text.c_str());
  EXPECT_EQ(GetText("CRCText"), text);
  EXPECT_TRUE(EngineLogged(",name=Text,length=524290)"));

  // Lengths no read takes: nothing reaches the engine.
  control.ClearLog();
  for (int32_t length : {-1, 0x10000002}) {
    void* buffer = nullptr;
    int32_t size = length;
    EXPECT_EQ(Wrapper()->GetProperty("Text", &buffer, &size, PROPERTY_STRING), 0);
    EXPECT_EQ(buffer, nullptr);
  }
  EXPECT_EQ(EngineLog(), "");
  EXPECT_EQ(GetText(""), "<failed>");
  EXPECT_TRUE(log.Contains("CRecWrapper::GetProperty(a_Property=\"\": Rec-Wrapper nicht initialisiert oder Funktion "
                           "nicht gefunden"));
}

}  // namespace
