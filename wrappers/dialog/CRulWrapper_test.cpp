// The rule dialog wrapper against the dialog stand-in engine: event rows,
// name lists, control references and the six callbacks.
#include "wrappers/dialog/CRulWrapper.h"

#include <string>

#include "transport/TestProcess.h"
#include "wrappers/dialog/DialogWrappersTestSupport.h"

using namespace dialogtest;

namespace {

// Tests drive the wrapper as a client does, storing properties and then running a row, and judge
// it by the engine's call log and the wrapper's trace log. Wrapper() reaches the object itself
// where a test needs its handle or its last error.
class RulWrapperTest : public DialogEngineTest {
 protected:
  void SetUp() override {
    // Set before the base SetUp runs, so that everything prepared there already sees the rule
    // dialog's ident.
    ident = "rul";
    DialogEngineTest::SetUp();
  }
  CRulWrapper* Wrapper() { return LookupWrapper(handle)->GetRulWrapper(); }
  std::string Dialog() { return std::to_string(Wrapper()->GetBrowserHandle()); }
  int32_t LastError() {
    // Starts at -1 so that a call that succeeds without writing the error does not pass for error
    // 0.
    int32_t error = -1;
    EXPECT_EQ(Wrapper()->GetLastError(&error), 1);
    return error;
  }

  // The form, its callbacks switched on with the user data, and the event rows' fields.
  void Form(const std::vector<std::string>& a_Lines) {
    // ASSERT_ macros return from the enclosing function, so a failure here leaves this helper, not
    // the calling test.
    ASSERT_EQ(SetText("HtmlFile", WriteForm(a_Lines).c_str()), 1);
    for (const char* name : {"MessageBoxCallback", "TooltipCallback", "SetControlPropCallback",
                             "GetControlPropCallback", "DuplicateTableCallback", "DeleteTableCallback"}) {
      ASSERT_EQ(SetText("ActivateCallback", name), 1);
    }
    ASSERT_EQ(SetNumber("CallbackUserdata", 9), 1);
  }
};

TEST_F(RulWrapperTest, NameListsAreSplitIntoEntriesUpToTheMaximum) {
  ASSERT_EQ(SetText("CallbackOnCopyControlNames", "A;B;C"), 1);
  // 0x10002 does not fit the engine's 16-bit copy parameter; the low 16 bits remain, hence copy=2
  // in the expected call.
  ASSERT_EQ(SetNumber("CallbackOnCopyCopy", 0x10002), 1);
  ASSERT_EQ(SetNumber("CallbackOnCopyInsert", 1), 1);
  EXPECT_EQ(CallRow("CWRDlgCallbackOnTableExecute"), 1);
  EXPECT_TRUE(EngineLogged("ZubDlgOnCopyControls(handle=" + Dialog() + ",names=3:A,B,C,copy=2,insert=1)"));
  // The split left zeros in the stored list.
  EXPECT_EQ(CallRow("CWRDlgCallbackOnTableExecute"), 1);
  // "A;B;C" is now A, zero, B, zero, C, so a second run without storing the list again reads just
  // "A". A client has to set the names before each event.
  EXPECT_TRUE(EngineLogged("ZubDlgOnCopyControls(handle=" + Dialog() + ",names=1:A,copy=2,insert=1)"));

  // Builds `count` names joined by semicolons without a trailing one: list(3) gives "n0;n1;n2".
  auto list = [](int count) {
    std::string names = "n0";
    for (int i = 1; i < count; ++i) names += ";n" + std::to_string(i);
    return names;
  };
  // 254 names and the ending null pointer fill the 255 entries of kNameListEntries exactly, so
  // this is the longest list accepted.
  ASSERT_EQ(SetText("CallbackOnDynamicTableRowCountControlNames", list(254).c_str()), 1);
  ASSERT_EQ(SetNumber("CallbackOnDynamicTableRowCountControlIndex", 3), 1);
  EXPECT_EQ(CallRow("CWRDlgCallbackOnDynamicTableRowCountExecute"), 1);
  EXPECT_TRUE(EngineLogged("ZubDlgOnDynamicTableRowCount(handle=" + Dialog() + ",names=254:n0,n1,n2,n3,index=3)"));
  int32_t rows = 0;
  // The engine answers the count through its out parameter; the wrapper keeps it, and the client
  // fetches it as a property after the row has run.
  EXPECT_EQ(GetNumber("CallbackOnDynamicTableRowCount", &rows), 1);
  EXPECT_EQ(rows, 2543);

  // One name more than the entries hold: refused, nothing reaches the engine.
  control.ClearLog();
  ASSERT_EQ(SetText("CallbackOnDynamicTableRowCountControlNames", list(255).c_str()), 1);
  EXPECT_EQ(CallRow("CWRDlgCallbackOnDynamicTableRowCountExecute"), 0);
  // This search depends on the log having been cleared, as the accepted call with 254 names logged
  // the same export.
  EXPECT_EQ(EngineLog().find("ZubDlgOnDynamicTableRowCount"), std::string::npos);
  // A list longer than its field is cut to 65535 characters.
  const std::string huge(70000, 'x');
  ASSERT_EQ(SetText("CallbackOnCopyControlNames", huge.c_str()), 1);
  // The field's last byte is kept for the terminating zero, so 65535 of the 65536 bytes hold text.
  // Without a semicolon the cut text is one single name, and the row still succeeds.
  EXPECT_EQ(CallRow("CWRDlgCallbackOnTableExecute"), 1);
  EXPECT_TRUE(log.Contains("a text of 70000 characters is cut to 65535"));
}

TEST_F(RulWrapperTest, EventRowsPassControlReferences) {
  ASSERT_EQ(SetText("CallbackOnLeaveControl", "Name"), 1);
  // 70000 - 65536 = 4464, the index expected in the engine calls below.
  ASSERT_EQ(SetNumber("CallbackOnLeaveIndex", 70000), 1);
  ASSERT_EQ(SetText("CallbackOnLeaveNextControl", "Ort"), 1);
  ASSERT_EQ(SetNumber("CallbackOnLeaveNextIndex", 1), 1);
  ASSERT_EQ(SetText("CallbackOnEnterControl", "Plz"), 1);
  ASSERT_EQ(SetText("CallbackOnRightClickControl", "Feld"), 1);
  ASSERT_EQ(SetNumber("CallbackOnRightClickXPos", 10), 1);
  ASSERT_EQ(SetNumber("CallbackOnRightClickYPos", 20), 1);
  // The name field has 255 bytes, so 254 of the 300 characters arrive, followed by the zero.
  ASSERT_EQ(SetText("CallbackOnMouseOverControl", std::string(300, 'm').c_str()), 1);
  ASSERT_EQ(SetNumber("CallbackOnMouseOverIndex", 5), 1);
  const std::string d = Dialog();
  // The change row has no fields of its own and passes the control and index stored for leaving.
  // Values not set above, such as the enter index and the mouse-over position, show up as 0.
  struct Case {
    const char* row;
    std::string engineCall;
  } cases[] = {
      // The low 16 bits of the index.
      {"CWRDlgCallbackOnLeaveExecute", "ZubDlgOnKillFocusControl(handle=" + d + ",Name[4464],Ort[1])"},
      {"CWRDlgCallbackOnChangeExecute", "ZubDlgOnControl(handle=" + d + ",Name[4464])"},
      {"CWRDlgCallbackOnEnterExecute", "ZubDlgOnSetFocusControl(handle=" + d + ",Plz[0])"},
      {"CWRDlgCallbackOnRightClickExecute", "ZubDlgOnRightClick(handle=" + d + ",10,20,1,Feld[0])"},
      {"CWRDlgCallbackOnMouseOverExecute",
       "ZubDlgOnControlHelp(handle=" + d + ",0,0,1," + std::string(254, 'm') + "[5],out)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(CallRow(c.row), 1);
    EXPECT_TRUE(EngineLogged(c.engineCall)) << EngineLog();
  }
  // The names of the dialog wrapper that the rule dialog lacks.
  for (const char* name : {"UseDuplicationButtons", "EnterCallback", "LeaveCallbackUserdata"}) {
    SCOPED_TRACE(name);
    // Setting an unsupported name still answers 1; the refusal shows only in the last error, so a
    // client must ask for it.
    ASSERT_EQ(SetNumber(name, 1), 1);
    EXPECT_EQ(LastError(), 102);
  }
  // Reading is not refused like setting: once the engine holds a value under this name, the
  // property read returns it.
  control.SetText(std::stoi(d), "UseDuplicationButtons", "1");
  EXPECT_EQ(GetText("UseDuplicationButtons"), "1");
}

// The error rows are the dialog wrapper's; selected through the rule dialog
// they read the rule dialog's own error, and no dialog wrapper is made.
TEST_F(RulWrapperTest, TheErrorRowsReadTheRuleDialogsOwnError) {
  // Leaves error 102 in the rule dialog for both error rows to find.
  ASSERT_EQ(SetNumber("UseDuplicationButtons", 1), 1);
  ASSERT_EQ(Select("CWRDlgGetError"), 1);
  int32_t error = 0;
  // Select only chooses the row; reading CWRExecute runs it and returns its answer.
  ASSERT_EQ(GetNumber("CWRExecute", &error), 1);
  EXPECT_EQ(error, 102);
  ASSERT_EQ(Select("CWRDlgGetErrorText"), 1);
  // The umlauts are single bytes, not UTF-8. A hex escape takes in all hex digits that follow, and
  // here it ends because "l" and "r" are none.
  EXPECT_EQ(GetText("CWRExecute"), "Ung\xFCltige Property f\xFCr ZUB dialog gesetzt");
  EXPECT_FALSE(log.Contains("+CDialogWrapper::Initialize()"));
}

TEST_F(RulWrapperTest, EveryCallbackReachesTheClientAndAnswersReachTheEngine) {
  // Each line describes one engine callback with its arguments. The `expected` table below has one
  // entry per line in the same order, so the two must be changed together.
  Form({
      "form;DGDeleteTableCB;control=Pos;index=3;quiet=5",
      "form;DGDuplicateTableCB;control=Pos;index=65535;quiet=0",
      "form;DGGetControlPropCB;control=Name;index=1;prop=Value;capacity=3",
      "form;DGGetControlPropCB;control=Name;index=1;prop=Value;capacity=10",
      "form;DGGetControlPropCB;control=Name;index=1;prop=ReadOnly;capacity=4",
      "form;DGGetControlPropCB;control=Name;index=1;prop=Visible;capacity=4",
      "form;DGGetControlPropCB;control=Name;index=1;prop=Enable;capacity=2",
      "form;DGSetControlPropCB;control=Name;index=1;prop=Value;value=Meier",
      "form;DGSetControlPropCB;control=Name;index=1;prop=Enable;value=1",
      "form;DGSetControlPropCB;control=Name;index=1;prop=Farbe;value=x",
      "form;ZubDlgInfoTextCB;x=4;y=8;control=Plz;index=2;text=Postleitzahl",
      "form;ZubDlgMessageBoxCB;text=Wirklich?;caption=Frage;type=4",
  });
  // Cell 6 holds the property name for RulOnSetControlProp too, with the value to set in cell 7.
  // The test on the callback name keeps this client from overwriting that value.
  g_client = [](int32_t, CArgument* c) {
    const std::string name = Bytes(c[1]);
    const std::string prop = name == "RulOnGetControlProp" ? Bytes(c[6]) : "";
    if (prop == "Value") c[7].SetString("abc");
    if (prop == "ReadOnly") c[7].SetInt(1);
    if (prop == "Visible") c[7].SetString("ab");  // shorter than a 32-bit value
    if (prop == "Enable") c[7].SetInt(1);
    // Cell 3 carries the client's return value. The message box alone writes it, and the engine
    // sees 0; for the other callbacks it is left alone, and the engine sees 1.
    if (name == "RulOnMessageBox") c[3].SetLong(0);
  };
  ASSERT_EQ(CallRow("CWRDlgConnectExecute"), 1);
  ASSERT_EQ(CallRow("CWRDlgRunExecute"), 1);

  // `own` lists the cells from 4 on. quiet=5 arrives as 1, and index 65535 stays positive. "abc"
  // fills capacity 3 with no room for a zero, while capacity 10 gets one. The flag 16777216 is
  // 0x01000000, the bytes 00 00 00 01 read in little-endian order; with capacity 2 only zero bytes
  // fit, giving 0. The two bytes of "ab" are too few for a flag, which stays untouched.
  struct Expected {
    const char* name;
    std::vector<std::string> own;
    const char* engineSees;
  } expected[] = {
      {"RulOnDeleteTable", {"Pos", LongCell(3), LongCell(1)}, "callback DGDeleteTableCB -> 1"},
      {"RulOnDuplicateTable", {"Pos", LongCell(65535), LongCell(0)}, "callback DGDuplicateTableCB -> 1"},
      {"RulOnGetControlProp", {"Name", LongCell(1), "Value", ""}, "callback DGGetControlPropCB -> 1 data=abc terminated=0"},
      {"RulOnGetControlProp", {"Name", LongCell(1), "Value", ""}, "callback DGGetControlPropCB -> 1 data=abc terminated=1"},
      {"RulOnGetControlProp", {"Name", LongCell(1), "ReadOnly", ""}, "callback DGGetControlPropCB -> 1 flag=16777216"},
      {"RulOnGetControlProp", {"Name", LongCell(1), "Visible", ""}, "callback DGGetControlPropCB -> 1 flag=untouched"},
      {"RulOnGetControlProp", {"Name", LongCell(1), "Enable", ""}, "callback DGGetControlPropCB -> 1 flag=0"},
      {"RulOnSetControlProp", {"Name", LongCell(1), "Value", "Meier"}, "callback DGSetControlPropCB -> 1"},
      {"RulOnSetControlProp", {"Name", LongCell(1), "Enable", LongCell(1)}, "callback DGSetControlPropCB -> 1"},
      {"RulOnSetControlProp", {"Name", LongCell(1), "Farbe", ""}, "callback DGSetControlPropCB -> 1"},
      {"RulOnToolTip", {LongCell(4), LongCell(8), "Plz", LongCell(2), "Postleitzahl"}, "callback ZubDlgInfoTextCB -> 1"},
      {"RulOnMessageBox", {"Wirklich?", "Frage", LongCell(4)}, "callback ZubDlgMessageBoxCB -> 0"},
  };
  // Must stop the test on a mismatch, as the loop indexes g_received by the positions of
  // `expected`.
  ASSERT_EQ(g_received.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const Expected& e = expected[i];
    SCOPED_TRACE(std::to_string(i) + " " + e.name);
    const Received& r = g_received[i];
    ASSERT_EQ(r.argc, 4 + static_cast<int32_t>(e.own.size()));
    EXPECT_EQ(r.cells[0], LongCell(handle));
    EXPECT_EQ(r.cells[1], e.name);
    // The message box alone carries the user data as a 4-byte int.
    EXPECT_EQ(r.cells[2], std::string(e.name) == "RulOnMessageBox" ? IntCell(9) : LongCell(9));
    for (size_t c = 0; c < e.own.size(); ++c) EXPECT_EQ(r.cells[4 + c], e.own[c]) << "cell " << 4 + c;
    EXPECT_TRUE(EngineLogged(e.engineSees)) << EngineLog();
  }
  // The answer cell of a property query reaches the client as null, whereas the unknown property
  // "Farbe" is passed on with an empty text that is not null.
  EXPECT_TRUE(g_received[2].nulls[7]);
  EXPECT_FALSE(g_received[9].nulls[7]);
  EXPECT_EQ(EngineLog().find("OVERRUN"), std::string::npos);
  EXPECT_TRUE(log.Contains("+CRulWrapper::SetControlPropCallback(Userdata=9, Control=Name, Index=1, PropName=Enable "
                           "PropValue=1)"));
  EXPECT_TRUE(log.Contains("-CRulWrapper::MessageBoxCallback() return=0"));
}

TEST_F(RulWrapperTest, RunsFetchTheEngineErrorOnlyWithADialog) {
  // Run without a dialog fails at once, fetching nothing.
  control.FailExport("ZubDlgCreateDialog", 4);
  // The failure is armed before the new container is made, so its wrapper cannot get a dialog.
  // Clearing the log afterwards limits the search below to the run itself.
  NewContainer();
  control.ClearLog();
  EXPECT_EQ(CallRow("CWRDlgRunExecute"), 0);
  EXPECT_EQ(EngineLog().find("ZubGetLastError"), std::string::npos);
  EXPECT_EQ(CallRow("CWRDlgConnectExecute"), 0);
  control.FailExport("ZubDlgCreateDialog", 0);

  NewContainer();
  ASSERT_EQ(SetText("DataFile", "daten.csv"), 1);
  // The data file is handed to the engine as soon as it is set, under the engine's own property
  // name, not at the later load.
  EXPECT_TRUE(EngineLogged("ZubDGSetProperty(handle=" + Dialog() + ",name=DGDataFilename,value=daten.csv) -> 1"));
  control.FailExport("ZubDlgLoadData", 8);
  EXPECT_EQ(CallRow("CWRDlgConnectExecute"), 0);
  // With a dialog present, the engine's code for the failed load becomes the wrapper's last error.
  EXPECT_EQ(LastError(), 8);
  control.FailExport("ZubDlgLoadData", 0);
  // No form file: the data loads, the form does not.
  EXPECT_EQ(Wrapper()->Execute(), 0);
  EXPECT_EQ(LastError(), 2);
  char text[8];
  // Eight bytes hold seven characters and the zero; a text that had to be cut still counts as
  // success.
  EXPECT_EQ(Wrapper()->GetLastErrorText(text, sizeof text), 1);
  EXPECT_STREQ(text, "Dialogf");
  ASSERT_EQ(SetText("HtmlFile", WriteForm({}).c_str()), 1);
  // The same wrapper succeeds once a form file is set, so earlier failed loads do not block it.
  EXPECT_EQ(Wrapper()->Execute(), 1);
  EXPECT_TRUE(log.Contains("-CRulWrapper::Execute a_Hwnd=0, return=1"));
}

// A library without the last form export: the dialog wrapper binds its
// browser exports, the rule dialog stays uninitialised and tries again on the
// next job. A child process, as the loader keeps the first library it loaded.
KELVU_CHILD_ROLE(lackingDialogEngine) {
  testlog::LogCapture log;
  CHandleManager manager{0};
  g_handleManager = &manager;
  // The path has to be set before the first job, since that is when the engine library gets
  // loaded.
  manager.SetNativeLibPath(args.at(0).c_str());
  auto write = [](const char* a_pIdent) {
    std::vector<CArgument> cells(5);
    cells[0].SetString("setStringProperty");
    cells[1].SetLong(0);
    cells[2].SetString(a_pIdent);
    cells[3].SetString("HtmlTitle");
    cells[4].SetString("x");
    return CWrapper::Execute(5, cells.data(), nullptr, 0);
  };
  // Succeeds first to show that the library itself loads, so the two failures that follow are down
  // to the form exports.
  CHILD_EXPECT(write("dialog") == 1);
  CHILD_EXPECT(write("rul") == 0);
  CHILD_EXPECT(write("rul") == 0);
  int rulAttempts = 0;
  int notInitialized = 0;
  for (const std::string& message : log.Messages()) {
    // Whole messages are compared, so one attempt counts once. Two attempts for two jobs show that
    // a failed initialisation is not remembered.
    rulAttempts += message == "+CRulWrapper::Initialize()" ? 1 : 0;
    notInitialized += message == "Dialog wrapper was not initialized" ? 1 : 0;
  }
  CHILD_EXPECT(rulAttempts == 2);
  CHILD_EXPECT(notInitialized == 2);
  // The global points to a local object and has to be cleared before that object is destroyed on
  // return.
  g_handleManager = nullptr;
  return 0;
}

TEST(RulWrapperLibrary, LackingFormExportLeavesOnlyTheRuleDialogUninitialised) {
  // The path is joined by literal concatenation, so KELVU_STANDIN_DIR must expand to a string
  // literal, and no separator is added between the parts.
  EXPECT_EQ(RunChild("lackingDialogEngine", {KELVU_STANDIN_DIR "dialog-lacking/"}), 0);
}

}  // namespace
