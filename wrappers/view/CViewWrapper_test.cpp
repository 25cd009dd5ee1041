// The view wrapper against the viewer stand-in, with the print stand-in behind
// the container's print wrapper.
#include <string>
#include <vector>

#include "platform/DynamicLibrary.h"
#include "wrappers/dispatch/CHandleManager.h"
#include "wrappers/view/CViewWrapper.h"
#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/testing/StandInWrapperTest.h"

namespace {

using namespace standintest;

class ViewWrapperTest : public StandInWrapperTest {
 protected:
  ViewWrapperTest() : StandInWrapperTest("view", "view") {}

  // The base set-up has to run first, since it prepares the view side that the tests use. The
  // print engine is then loaded and bound separately, and its reset drops what an earlier test
  // left in it. A failed assertion here keeps the test body from running.
  void SetUp() override {
    platform::LibraryHandle printEngine = nullptr;
    StandInWrapperTest::SetUp();
    ASSERT_TRUE(CWrapper::LoadModule("print", &printEngine));
    ASSERT_TRUE(print.Bind(printEngine));
    print.Reset();
  }

  // Looks the wrapper up from the current handle on each call. The callback test compares this
  // address with the user data the engine was given.
  CViewWrapper* Wrapper() { return LookupWrapper(handle)->GetViewWrapper(); }

  StandInClient print;
};

// A print job does exist after the first view write, yet the titles must land under job 0 and not
// under that job. That is what the handle-less print interface means in practice.
TEST_F(ViewWrapperTest, ThePrintWrapperOfTheContainerServesThePrintNamesWithoutItsJob) {
  ASSERT_EQ(SetText("CVWZoom", "200"), 1);
  EXPECT_TRUE(log.Contains("neues print-Interface wird deaktiviert"));
  const int32_t printJob = print.LastJob();
  ASSERT_NE(printJob, 0);

  struct Case {
    const char* written;
    const char* ident;
  } cases[] = {
      {"CPRTitle", "view"},
      {"CWRPrintTitle", "view"},
      {"Title", "format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    // Each case also writes its own name as the value, so a title from the case before could not
    // satisfy the check.
    print.Reset();
    ASSERT_EQ(SetText(c.written, c.written, c.ident), 1);
    EXPECT_STREQ(print.GetText(0, "Title"), c.written);
    EXPECT_EQ(GetText(c.written, c.ident), c.written);
    EXPECT_EQ(EngineLog().find("Title"), std::string::npos) << "reached the viewer";
  }
  EXPECT_EQ(print.HasProperty(printJob, "Title"), 0);
}

// A "CWRView" prefix goes first and three more characters follow: "CWRViewCVWZoom" becomes
// "CVWZoom" and then "Zoom". What the three characters are does not matter, as "xyzPage" shows,
// and a name of exactly three leaves an empty engine name that is still passed on.
TEST_F(ViewWrapperTest, EngineNamesLoseTheirFirstThreeCharacters) {
  struct Case {
    const char* written;
    const char* engineName;
  } cases[] = {
      {"CVWZoom", "Zoom"},
      {"CWRViewCVWZoom", "Zoom"},
      {"xyzPage", "Page"},
      {"abc", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    control.Reset();
    ASSERT_EQ(SetText(c.written, "v"), 1);
    EXPECT_STREQ(control.GetText(0, c.engineName), "v");
    EXPECT_EQ(GetText(c.written), "v");
    EXPECT_TRUE(log.Contains(std::string("SetProperty(Handle=") + std::to_string(handle) + ",Property=" +
                             c.engineName + ",Value=\"v\")"));
  }
  // A name the engine would have to be given from before its start.
  control.ClearLog();
  // The length counts after the prefix is gone: "CWRViewCV" leaves "CV", which is too short to
  // lose three characters.
  for (const char* name : {"", "CV", "CWRViewCV"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(SetText(name, "v"), 0);
    EXPECT_EQ(GetText(name), "<failed>");
  }
  EXPECT_EQ(EngineLog(), "");
}

TEST_F(ViewWrapperTest, SignatureNamesTakeTheSignatureField) {
  // While no field is set, a read asks for the plain name, but a write already appends the dot,
  // giving "CVWSignatureInfo-Name." with nothing behind it.
  control.SetText(0, "CVWSignatureInfo-Signed", "ohne Feld");
  EXPECT_EQ(GetText("CVWCVWSignatureInfo-Signed"), "ohne Feld");
  ASSERT_EQ(SetText("CVWCVWSignatureInfo-Name", "Erika"), 1);
  EXPECT_STREQ(control.GetText(0, "CVWSignatureInfo-Name."), "Erika");

  // The number is kept in the wrapper as the field name and does not reach the engine. From here
  // on reads and writes both end in ".Feld1".
  ASSERT_EQ(SetText("CVWCVWSignatureInfoNumber", "Feld1"), 1);
  EXPECT_EQ(control.HasProperty(0, "CVWSignatureInfoNumber"), 0);
  control.SetText(0, "CVWSignatureInfo-Signed.Feld1", "ja");
  EXPECT_EQ(GetText("CVWCVWSignatureInfo-Signed"), "ja");
  ASSERT_EQ(SetText("CVWCVWSignatureInfo-Reason", "Freigabe"), 1);
  EXPECT_STREQ(control.GetText(0, "CVWSignatureInfo-Reason.Feld1"), "Freigabe");

  // The field buffer has 256 bytes including the terminator, so 256 characters are refused. A
  // field of 250 fits, but "CVWSignatureInfo-Time" (21) plus the dot and 250 makes 272, over the
  // limit of 255, so the later calls fail before the engine is asked.
  EXPECT_EQ(SetText("CVWCVWSignatureInfoNumber", std::string(256, 'f').c_str()), 0);
  ASSERT_EQ(SetText("CVWCVWSignatureInfoNumber", std::string(250, 'f').c_str()), 1);
  control.ClearLog();
  EXPECT_EQ(SetText("CVWCVWSignatureInfo-custom", "x"), 0);
  EXPECT_EQ(GetText("CVWCVWSignatureInfo-Time"), "<failed>");
  EXPECT_EQ(EngineLog(), "");
}

TEST_F(ViewWrapperTest, WindowNamesStayInTheWrapperAndReachTheWindowCalls) {
  ASSERT_EQ(SetNumber("CVWParentHwnd", 1234), 1);
  ASSERT_EQ(SetNumber("CVWOwnerHwnd", 99), 1);
  int32_t window = 0;
  EXPECT_EQ(GetNumber("CVWParentHwnd", &window), 1);
  EXPECT_EQ(window, 1234);
  EXPECT_EQ(GetNumber("CVWOwnerHwnd", &window), 1);
  EXPECT_EQ(window, 99);
  EXPECT_TRUE(log.Contains("SetProp CVWParentHwnd 1234"));
  // A caption that matches no window still answers 1 and replaces the earlier parent 1234 with 0.
  ASSERT_EQ(SetText("CVWParentCaption", "No window is called so"), 1);
  EXPECT_EQ(Wrapper()->GetParentHwnd(), 0);
  EXPECT_TRUE(log.Contains("ParentCaption No window is called so liefert 0"));
  EXPECT_EQ(EngineLog().find("Hwnd"), std::string::npos);

  ASSERT_EQ(SetNumber("CVWCVWm_ArgumentHwnd", 77), 1);
  // A selection the client left pending is neither filled nor run by them.
  ASSERT_EQ(Select("CWRViewGetVersion"), 1);
  control.ClearLog();
  // Writing this name runs the engine call. The written 0 is ignored; the window passed is the 77
  // stored before.
  ASSERT_EQ(SetNumber("CVWCVWZubVWPosWindow", 0), 1);
  // The engine's failure code does not reach the client: the write still answers 1.
  control.FailExport("ZubVwClose", 9);
  EXPECT_EQ(SetNumber("CVWCVWZubVwClose", 0), 1);
  EXPECT_EQ(EngineLog(), "ZubVwPosWindow(window=77)\nZubVwClose(window=77)\n");
  int32_t version = 0;
  // The version call selected earlier runs only now, with its own output slot intact.
  EXPECT_EQ(GetNumber("CWRExecute", &version), 1);
  EXPECT_EQ(version, 0x02010005);
}

TEST_F(ViewWrapperTest, FunctionsByNameCallThePlainExports) {
  struct Case {
    const char* function;
    const char* engineCall;
  } cases[] = {
      {"CWRView", "ZubVwView(job=0)"},
      {"CWRViewPdfPrint", "ZubVwPrint(job=0)"},
      {"CWRViewGetError", "ZubVwGetLastError(job=0,out=set)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    control.ClearLog();
    EXPECT_EQ(Call(c.function), 1);
    EXPECT_TRUE(EngineLogged(c.engineCall)) << EngineLog();
  }
  EXPECT_FALSE(log.Contains("verwende Jobhandle"));
  // The text comes back through the selected row's output slot, which reading "CWRExecute" runs
  // and returns.
  ASSERT_EQ(Select("CWRViewGetErrorText"), 1);
  EXPECT_EQ(GetText("CWRExecute"), "Fehler 0");
}

TEST_F(ViewWrapperTest, TheFormCallbackReachesTheClientUntilItsUserdataIsZero) {
  ASSERT_EQ(SetText("ActivateCallback", "FormCallback"), 1);
  // The engine gets a static entry plus the wrapper's address as user data, which is how a plain
  // function finds its object again. The client's own number, 1 at this point, stays in the
  // wrapper.
  EXPECT_EQ(control.GetPointer(0, "CVWFormCallback"), reinterpret_cast<intptr_t>(&CViewWrapper::FormCallbackEntry));
  EXPECT_EQ(control.GetPointer(0, "CVWFormCallbackPointer"), reinterpret_cast<intptr_t>(Wrapper()));
  StandInCallbackArgs args{};
  control.ScriptCallback("ZubVwView", "CVWFormCallback", &args);
  // The fourth argument arrives null and carries the client's answer back; 0 here becomes the
  // callback's result.
  g_client = [](int32_t, CArgument* c) { c[3].SetLong(0); };

  ASSERT_EQ(Call("CWRView"), 1);
  ASSERT_EQ(g_received.size(), 1u);
  const Received& r = g_received[0];
  ASSERT_EQ(r.argc, 4);
  EXPECT_EQ(r.cells[0], LongCell(handle));
  EXPECT_EQ(r.cells[1], "ViewOnFormular");
  EXPECT_EQ(r.cells[2], LongCell(1));
  EXPECT_TRUE(r.nulls[3]);
  EXPECT_TRUE(EngineLogged("callback CVWFormCallback -> 0"));
  EXPECT_TRUE(log.Contains("+CViewWrapper::FormCallback(Userdata=0x1)"));
  EXPECT_TRUE(log.Contains("-CViewWrapper::FormCallback() return=0"));

  // "CallbackUserdata" asks the engine for "FormCallback", which the
  // activation did not write: the engine keeps its user data, and the client
  // is called with the new number until the next activation.
  control.ClearLog();
  ASSERT_EQ(SetNumber("CallbackUserdata", 0), 1);
  EXPECT_NE(EngineLog().find("ZubVwGetProperty(job=0,name=FormCallback,"), std::string::npos) << EngineLog();
  EXPECT_EQ(control.GetPointer(0, "CVWFormCallbackPointer"), reinterpret_cast<intptr_t>(Wrapper()));
  ASSERT_EQ(Call("CWRView"), 1);
  ASSERT_EQ(g_received.size(), 2u);
  EXPECT_EQ(g_received[1].cells[2], LongCell(0));
  ASSERT_EQ(SetText("ActivateCallback", "FormCallback"), 1);
  // Activating with the number 0 hands the engine a null pointer instead of the wrapper. The entry
  // then answers 1 by itself and the client is not called, so the count stays at 2.
  EXPECT_EQ(control.GetPointer(0, "CVWFormCallbackPointer"), 0);
  control.ClearLog();
  ASSERT_EQ(Call("CWRView"), 1);
  EXPECT_EQ(g_received.size(), 2u);
  EXPECT_TRUE(EngineLogged("callback CVWFormCallback -> 1"));

  // An engine that reports "FormCallback" has "FormCallbackPointer" set.
  control.DeclareProperty("FormCallbackPointer", STANDIN_POINTER);
  control.SetInt(0, "FormCallback", 1);
  ASSERT_EQ(SetNumber("CallbackUserdata", 6), 1);
  // A number other than 0 sets the wrapper's address, not the 6 itself.
  EXPECT_EQ(control.GetPointer(0, "FormCallbackPointer"), reinterpret_cast<intptr_t>(Wrapper()));

  ASSERT_EQ(SetText("DeactivateCallback", "FormCallback"), 1);
  EXPECT_EQ(control.GetPointer(0, "CVWFormCallback"), 0);
}

// The engine would call or dereference these values, so a number from the client must not replace
// them. The check applies to the name after shortening and ignores case, which is why
// "xyzcvwformcallback" is refused too.
TEST_F(ViewWrapperTest, ClientWritesOfTheCallbackPropertiesAreRefused) {
  control.ClearLog();
  for (const char* name : {"CVWCVWFormCallback", "CVWCVWFormCallbackPointer", "CWRViewCVWCVWFormCallbackPointer",
                           "xyzcvwformcallback"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(SetNumber(name, 0x1234, "setLongProperty"), 0);
  }
  EXPECT_EQ(EngineLog(), "");
}

TEST_F(ViewWrapperTest, AnUninitialisedWrapperRefusesReadsAndLetsWritesPass) {
  // Without an owner the wrapper stays uninitialised.
  CViewWrapper wrapper;
  void* buffer = nullptr;
  int32_t length = 4;
  EXPECT_EQ(wrapper.GetProperty("CVWZoom", &buffer, &length, PROPERTY_STRING), 0);
  EXPECT_EQ(buffer, nullptr);
  // Unlike the read, a write answers 1 although no engine received the value; only the log tells.
  EXPECT_EQ(wrapper.SetProperty("CVWZoom", "1", PROPERTY_STRING, -1), 1);
  EXPECT_TRUE(log.Contains("ViewWrapper nicht initialisiert"));
  EXPECT_EQ(wrapper.Initialize(nullptr, 0), 0);
  EXPECT_TRUE(log.Contains("can't load dll, wrapper still uninitialized"));
}

}  // namespace
