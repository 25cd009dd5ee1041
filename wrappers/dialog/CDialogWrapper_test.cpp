// The dialog wrapper against the dialog stand-in engine, with jobs sent
// through CWrapper::Execute and a test sink as the client.
#include "wrappers/dialog/CDialogWrapper.h"

#include <cstdlib>
#include <cstring>

#include "platform/WindowSystem.h"
#include "wrappers/dialog/DialogWrappersTestSupport.h"

// After gtest, whose names Xlib's macros (None, Bool, Status) would clash with.
#include <X11/Xlib.h>

using namespace dialogtest;

namespace {

class DialogWrapperTest : public DialogEngineTest {
 protected:
  CDialogWrapper* Wrapper() { return LookupWrapper(handle)->GetDialogWrapper(); }
  int32_t Dialog() { return Wrapper()->GetBrowserHandle(); }

  // The error code and text through the function table, as a client reads them.
  void ExpectError(int32_t a_Code, const std::string& a_Text) {
    ASSERT_EQ(SetText("CWRFunction", "CWRDlgGetError"), 1);
    int32_t code = 0;
    EXPECT_EQ(GetNumber("CWRExecute", &code), 1);
    EXPECT_EQ(code, a_Code);
    ASSERT_EQ(SetText("CWRFunction", "CWRDlgGetErrorText"), 1);
    EXPECT_EQ(GetText("CWRExecute"), a_Text);
  }
};

TEST_F(DialogWrapperTest, RefusedWritesAnswer1AndLeaveTheirErrorCode) {
  EXPECT_EQ(SetText("Foo", "x"), 1);
  EXPECT_TRUE(log.Contains("CDialogWrapper::SetProperty failed"));
  ExpectError(102, kDialogInvalidPropertyText);
  EXPECT_EQ(std::string(kDialogInvalidPropertyText), "Ung\xFCltige Property f\xFCr ZUB dialog gesetzt");

  // A name of no row, also when it names a callback: 1, traced as failed.
  log.Clear();
  EXPECT_EQ(SetText("ActivateCallback", "NoSuchCallback"), 1);
  EXPECT_TRUE(log.Contains("CDialogWrapper::SetProperty failed"));

  // No engine dialog: every ordinary write ends as 101, and a good one clears nothing.
  control.FailExport("ZubNewBrowser", 5);
  NewContainer();
  EXPECT_EQ(SetNumber("Xpos", 3), 1);
  ExpectError(101, kDialogNoOptionText);
  EXPECT_EQ(SetText("", "x"), 0);
  EXPECT_EQ(SetText("CWRFunction", "NoSuchRow"), 0);
  EXPECT_EQ(SetNumber("CWRExecute", 0), 0);  // its frame has no function
}

TEST_F(DialogWrapperTest, ColoursAndOptionsTravelAsTheEngineTexts) {
  ASSERT_EQ(SetNumber("FocusColor", 0xFF8000), 1);
  EXPECT_STREQ(control.GetText(Dialog(), "DGFocusColor"), "255,128,000");
  ASSERT_EQ(SetNumber("CDGShowWarnings", 1), 1);
  EXPECT_STREQ(control.GetText(Dialog(), "DGShowWarnings"), "1");
  ASSERT_EQ(SetNumber("AdditionalValueEvents", 7), 1);
  EXPECT_STREQ(control.GetText(Dialog(), "AdditionalValueEvents"), "7");
  ASSERT_EQ(SetText("HtmlTitle", "Antrag"), 1);
  EXPECT_STREQ(control.GetText(Dialog(), "DGHtmlTitle"), "Antrag");
  EXPECT_FALSE(log.Contains("SetProperty failed"));

  struct Case {
    const char* held;
    int32_t colour;
  } cases[] = {{"255,128,000", 0xFF8000}, {"000,128,255", 0x0080FF}, {"3", 0x00FF00}, {"16", 0}, {"1,2,3", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    control.SetText(Dialog(), "DGBackgroundColor", c.held);
    int32_t colour = 12345;
    EXPECT_EQ(GetNumber("CWRDlgBackgroundColor", &colour), 1);
    EXPECT_EQ(colour, c.colour);
  }
  // The engine is told 4 bytes for an option: three characters come back.
  control.SetText(Dialog(), "DGToolTipSeconds", "12345");
  int32_t seconds = 0;
  EXPECT_EQ(GetNumber("ToolTipSeconds", &seconds), 1);
  EXPECT_EQ(seconds, 123);
  EXPECT_TRUE(EngineLogged("ZubGetDGOption(handle=" + std::to_string(Dialog()) + ",name=DGToolTipSeconds,size=4) -> 0"));
  // Any other name is the engine's option text; a missing one fails the read.
  control.SetText(Dialog(), "Sprache", "de");
  EXPECT_EQ(GetText("Sprache"), "de");
  EXPECT_EQ(GetText("Unbekannt"), "<failed>");
  EXPECT_TRUE(log.Contains("CDialogWrapper::GetProperty failed"));
}

TEST_F(DialogWrapperTest, ActionResultIsWidenedWithItsSign) {
  ASSERT_EQ(SetText("ExecuteAction", "Pruefen"), 1);
  control.SetInt(Dialog(), "Pruefen", -2);
  ASSERT_EQ(SetText("ExecuteAction", "Pruefen"), 1);
  int32_t result = 0;
  EXPECT_EQ(GetNumber("ActionResult", &result), 1);
  EXPECT_EQ(result, -2);
}

// Every callback of the table, fired by a modal run, with the cells the
// client sees and the answers that reach the engine.
TEST_F(DialogWrapperTest, ModalRunRelaysEveryCallbackAndSavesTheData) {
  for (const char* name : {"EnterCallback", "LeaveCallback", "ValueCallback", "TableCallback", "AfterTableCallback",
                           "DefaultCallback", "InitCallback", "TextboxPopupCallback", "TextboxEntryCallback",
                           "AttributeChangeCallback"}) {
    ASSERT_EQ(SetText("ActivateCallback", name), 1);
  }
  ASSERT_EQ(SetNumber("CallbackUserdata", 77), 1);
  ASSERT_FALSE(log.Contains("SetProperty failed"));
  ASSERT_EQ(SetText("HtmlFile", WriteForm({
                                    "modal;DGOnInitCB;first=a;second=b;number=-3;fourth=d",
                                    "modal;DGOnEnterCB;control=Name;index=2;value=Meier;direction=1",
                                    "modal;DGOnLeaveCB;control=Name;index=2;value=Meier;next=Ort;nextindex=0",
                                    "modal;DGOnValueCB;control=Ort;index=1;value=Bern",
                                    "modal;DGOnTableCB;names=Pos,Menge,Preis;index=4;insert=1",
                                    "modal;DGAfterOnTableCB;names=;index=0;insert=0",
                                    "modal;DGOnDefaultCB",
                                    "modal;DGOnTextboxPopupCB;control=Land",
                                    "modal;DGOnTextboxEntryCB;control=Land;entry=CH",
                                    "modal;DGOnAttributeChangeCB;control=Feld;copy=2;value=v;old=0;new=1",
                                    "modal;button;text=Speichern;return=0",
                                })
                                .c_str()),
            1);
  ASSERT_EQ(SetText("DataFile", "daten.csv"), 1);
  g_client = [](int32_t, CArgument* c) {
    const std::string name = Bytes(c[1]);
    if (name == "DlgOnTextboxPopup") c[5].SetString("Schweiz;Deutschland");
    if (name == "DlgOnTextboxEntry") c[6].SetString("Schweiz");
    if (name == "DlgOnValue") c[3].SetLong(0);
  };
  ASSERT_EQ(CallRow("CWRDlg"), 1);

  struct Expected {
    const char* name;
    std::vector<std::string> own;  // cells 4 on
    const char* engineSees;
  } expected[] = {
      {"DlgOnInit", {"a", "b", LongCell(-3), "d"}, "callback DGOnInitCB -> 1"},
      {"DlgOnEnter", {"Name", LongCell(2), "Meier", LongCell(1)}, "callback DGOnEnterCB -> 1"},
      {"DlgOnLeave", {"Name", LongCell(2), "Meier", "Ort", LongCell(0)}, "callback DGOnLeaveCB -> 1"},
      {"DlgOnValue", {"Ort", LongCell(1), "Bern"}, "callback DGOnValueCB -> 0"},
      {"DlgOnTable", {"Pos;Menge;Preis", LongCell(4), LongCell(1)}, "callback DGOnTableCB -> 1"},
      {"DlgOnAfterTable", {"", LongCell(0), LongCell(0)}, "callback DGAfterOnTableCB -> 1"},
      {"DlgOnDefault", {}, "callback DGOnDefaultCB -> 1"},
      {"DlgOnTextboxPopup", {"Land", ""}, "callback DGOnTextboxPopupCB -> 1 entries=Schweiz;Deutschland"},
      {"DlgOnTextboxEntry", {"Land", "CH", ""}, "callback DGOnTextboxEntryCB -> 1 selected=Schweiz"},
      {"DlgOnAttributeChange", {"Feld", LongCell(2), "v", LongCell(0), LongCell(1)},
       "callback DGOnAttributeChangeCB -> 1"},
  };
  ASSERT_EQ(g_received.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const Expected& e = expected[i];
    SCOPED_TRACE(e.name);
    const Received& r = g_received[i];
    ASSERT_EQ(r.argc, 4 + static_cast<int32_t>(e.own.size()));
    EXPECT_EQ(r.cells[0], LongCell(handle));
    EXPECT_EQ(r.cells[1], e.name);
    EXPECT_EQ(r.cells[2], LongCell(77));
    EXPECT_TRUE(r.nulls[3]);
    for (size_t c = 0; c < e.own.size(); ++c) EXPECT_EQ(r.cells[4 + c], e.own[c]) << "cell " << 4 + c;
    EXPECT_TRUE(EngineLogged(e.engineSees)) << EngineLog();
  }
  EXPECT_TRUE(log.Contains("CDialogWrapper::EnterCallback(Userdata=77, Control=Name[2] \"Meier\", Direction=1)"));
  EXPECT_TRUE(log.Contains("+CDialogWrapper::TextboxEntryCallback(Userdata=77, ControlName=Land, PopupEntry=CH "));
  EXPECT_TRUE(log.Contains("-CDialogWrapper::TextboxEntryCallback() return=1"));
  EXPECT_FALSE(log.Contains("-CDialogWrapper::EnterCallback"));

  const std::string dialog = std::to_string(Dialog());
  EXPECT_TRUE(EngineLogged("ZubLoadCSV(handle=" + dialog + ",file=daten.csv,multi=0,codepage=ansi)"));
  EXPECT_TRUE(EngineLogged("ZubSaveCSV(handle=" + dialog + ",file=daten.csv,codepage=ansi)"));
  EXPECT_TRUE(log.Contains("ZubDialogDoModal returns 0"));
  EXPECT_EQ(GetText("PressedButton"), "Speichern");
  // A buffer of four bytes takes three characters and the zero.
  void* buffer = nullptr;
  int32_t length = 4;
  ASSERT_EQ(Wrapper()->GetProperty("PressedButton", &buffer, &length, PROPERTY_STRING), 1);
  EXPECT_STREQ(static_cast<const char*>(buffer), "Spe");
  std::free(buffer);
}

TEST_F(DialogWrapperTest, ModalResultDecidesSavingAndFailure) {
  struct Case {
    const char* button;
    int32_t engineError;
    int32_t result;
    bool saved;
  } cases[] = {
      {"modal;button;return=1", 0, 1, false},
      {"modal;button;return=0", 0, 1, true},
      {"modal;button;return=-1", 0, 1, true},
      {"modal;button;return=-1", 7, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " error " + std::to_string(c.engineError));
    control.Reset();
    NewContainer();
    ASSERT_EQ(SetText("HtmlFile", WriteForm({c.button}).c_str()), 1);
    control.SetInt(Dialog(), "StandIn.ModalError", c.engineError);
    EXPECT_EQ(CallRow("CWRDlg"), c.result);
    EXPECT_EQ(EngineLog().find("ZubSaveCSV") != std::string::npos, c.saved) << EngineLog();
    // No data file: the data is never loaded.
    EXPECT_EQ(EngineLog().find("ZubLoadCSV"), std::string::npos);
  }
  ExpectError(7, "Dialogfehler 7");

  // A form that cannot be loaded fails the run with the engine's error.
  ASSERT_EQ(SetText("HtmlFile", "/nonexistent/form.html"), 1);
  EXPECT_EQ(CallRow("CWRDlg"), 0);
  ExpectError(2, "Dialogfehler 2");
  EXPECT_TRUE(log.Contains("-CDialogWrapper::Execute a_Hwnd=0, return=0"));
}

TEST_F(DialogWrapperTest, ModelessRunHandsTheStopEntryOnlyWhenActivated) {
  g_client = [](int32_t, CArgument* c) { c[3].SetLong(0); };
  ASSERT_EQ(SetText("HtmlFile", WriteForm({"modeless;stop;control=Abbrechen;return=-3"}).c_str()), 1);
  ASSERT_EQ(SetText("ActivateCallback", "StopCallback"), 1);
  ASSERT_EQ(SetNumber("Modeless", 1), 1);
  ASSERT_EQ(CallRow("CWRDlg"), 1);
  const std::string dialog = std::to_string(Dialog());
  EXPECT_TRUE(EngineLogged("ZubDoModeless(handle=" + dialog + ",stop=set,user=set)"));
  ASSERT_EQ(g_received.size(), 1u);
  ASSERT_EQ(g_received[0].argc, 6);
  EXPECT_EQ(g_received[0].cells[1], "DlgOnStop");
  EXPECT_EQ(g_received[0].cells[4], "Abbrechen");
  EXPECT_EQ(g_received[0].cells[5], LongCell(-3));
  EXPECT_TRUE(EngineLogged("ZubRemoveData(handle=" + dialog + ")"));
  EXPECT_EQ(EngineLog().find("ZubSaveCSV"), std::string::npos);
  EXPECT_TRUE(log.Contains("CDialogWrapper::StopCallback(Userdata=0, Control=Abbrechen, Returnvalue=-3)"));

  // Switched off, or a modal run: the stop entry never reaches the engine.
  g_received.clear();
  ASSERT_EQ(SetText("DeactivateCallback", "StopCallback"), 1);
  ASSERT_EQ(CallRow("CWRDlg"), 1);
  EXPECT_TRUE(EngineLogged("ZubDoModeless(handle=" + dialog + ",stop=null,user=null)"));
  ASSERT_EQ(SetText("ActivateCallback", "StopCallback"), 1);
  ASSERT_EQ(SetNumber("Modeless", 0), 1);
  ASSERT_EQ(CallRow("CWRDlg"), 1);
  EXPECT_TRUE(g_received.empty());
}

TEST_F(DialogWrapperTest, EntriesAnswerWithoutALiveWrapperAndDeactivationClearsTheEngine) {
  EXPECT_EQ(CDialogWrapper::DefaultCallbackEntry(nullptr), 1);
  int notAWrapper = 0;
  EXPECT_EQ(CDialogWrapper::DefaultCallbackEntry(&notAWrapper), 1);
  CDialogWrapper::StopCallbackEntry(1, "x", nullptr);
  EXPECT_TRUE(g_received.empty());

  ASSERT_EQ(SetText("EnterCallback", "an"), 1);
  EXPECT_EQ(control.GetPointer(Dialog(), "DGOnEnterCB"),
            reinterpret_cast<intptr_t>(&CDialogWrapper::EnterCallbackEntry));
  ASSERT_EQ(SetNumber("EnterCallbackUserdata", 1), 1);
  EXPECT_NE(control.GetPointer(Dialog(), "DGOnEnterCBUserPtr"), 0);
  log.Clear();
  ASSERT_EQ(SetNumber("LeaveCallbackUserdata", 0), 1);
  EXPECT_TRUE(log.Contains("CDialogWrapper::SetProperty failed"));
  ASSERT_EQ(SetText("DeactivateCallback", "EnterCallback"), 1);
  EXPECT_EQ(control.GetPointer(Dialog(), "DGOnEnterCB"), 0);
  EXPECT_TRUE(control.HasProperty(Dialog(), "DGOnEnterCB"));

  // A removed dialog is made anew on the next use, and the old one is gone.
  const int32_t old = Dialog();
  ASSERT_EQ(SetNumber("RemoveBrowser", 1), 1);
  EXPECT_TRUE(EngineLogged("ZubRemoveBrowser(handle=" + std::to_string(old) + ") -> 1"));
  ASSERT_EQ(SetNumber("Width", 10), 1);
  EXPECT_NE(Dialog(), old);
}

TEST_F(DialogWrapperTest, VersionAndTextsOfFixedFieldsStayWithinThem) {
  ASSERT_EQ(SetText("CWRFunction", "CWRDlgGetVersion"), 1);
  int32_t version = 0;
  EXPECT_EQ(GetNumber("CWRExecute", &version), 1);
  EXPECT_EQ(version, 0x03010002);

  const std::string longName(300, 'w');
  ASSERT_EQ(SetText("Workspace", longName.c_str()), 1);
  ASSERT_EQ(SetText("HtmlFile", WriteForm({"modal;button;return=1"}).c_str()), 1);
  ASSERT_EQ(CallRow("CWRDlg"), 1);
  EXPECT_TRUE(EngineLogged("ZubSetDGWorkSpace(handle=" + std::to_string(Dialog()) + ",workspace=" +
                           std::string(255, 'w') + ")"));
}

// The parent window is a real window of the tests' X server.
TEST_F(DialogWrapperTest, ModalRunShowsItsWindowInsideTheParent) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY";
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 7000 + getpid() % 1000, 900, 400,
                                            300, 0, 0, 0);
  XSync(display, False);
  ASSERT_EQ(SetText("HtmlFile", WriteForm({"modal;DGOnDefaultCB"}).c_str()), 1);
  ASSERT_EQ(SetText("ActivateCallback", "DefaultCallback"), 1);
  ASSERT_EQ(SetNumber("CallbackUserdata", 1), 1);
  ASSERT_EQ(SetNumber("Xpos", 5), 1);
  ASSERT_EQ(SetNumber("Width", 120), 1);
  ASSERT_EQ(SetNumber("Height", 80), 1);
  std::vector<platform::WindowInfo> during;
  g_client = [&](int32_t, CArgument*) { during = platform::ChildWindows(parent); };
  ASSERT_EQ(SetNumber("Hwnd", static_cast<int32_t>(parent)), 1);
  EXPECT_EQ(CallRow("CWRDlg"), 1);
  ASSERT_EQ(during.size(), 1u) << EngineLog();
  EXPECT_EQ(during[0].className, "ZubDialog");
  EXPECT_EQ(during[0].rect.right - during[0].rect.left, 120);
  EXPECT_EQ(during[0].rect.bottom - during[0].rect.top, 80);
  EXPECT_TRUE(platform::ChildWindows(parent).empty());

  // A parent that is no window fails the load.
  XDestroyWindow(display, parent);
  XSync(display, False);
  EXPECT_EQ(CallRow("CWRDlg"), 0);
  ExpectError(12, "Dialogfehler 12");
  XCloseDisplay(display);
}

}  // namespace
