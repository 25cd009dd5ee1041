// The PDF wrapper against the PDF stand-in engine.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "wrappers/dispatch/CHandleManager.h"
#include "wrappers/pdf/CPdfWrapper.h"
#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/testing/StandInWrapperTest.h"

namespace {

using namespace standintest;

class PdfWrapperTest : public StandInWrapperTest {
 protected:
  PdfWrapperTest() : StandInWrapperTest("pdf", "pdf") {}

  // The engine job of the current container (made on its first pdf job).
  std::string Job() {
    EXPECT_EQ(SetText("Title", "x"), 1);
    return std::to_string(LookupWrapper(handle)->GetPdfWrapper()->GetJobHandle());
  }

  // On a fresh engine and container: activates the callback, scripts it on
  // the job's merge and merges.
  void Fire(const char* a_pCallback, const StandInCallbackArgs& a_Args) {
    control.Reset();
    NewContainer();
    ASSERT_EQ(SetText("ActivateCallback", a_pCallback), 1);
    control.ScriptCallback("ZubPdfJobMerge", a_pCallback, &a_Args);
    ASSERT_EQ(Call("CWRPdfMerge"), 1);
  }
};

TEST_F(PdfWrapperTest, EveryPropertyGoesThroughTheEngineJobFreedWithTheContainer) {
  const std::string job = Job();
  ASSERT_NE(job, "0");
  EXPECT_TRUE(log.Contains("verwende Pdf-Handle " + job));
  EXPECT_TRUE(EngineLogged("ZubPdfJobSetProperty(job=" + job + ",name=Title,value=x,length=2) -> 1"));
  EXPECT_EQ(GetText("Title"), "x");
  EXPECT_EQ(GetText("CWRPdfTitle"), "x");
  EXPECT_EQ(GetText("CPDFTitle"), "x");
  ASSERT_EQ(SetText("CPDFCWRPdfSubject", "y"), 1);
  EXPECT_STREQ(control.GetText(std::stoi(job), "Subject"), "y");
  EXPECT_FALSE(log.Contains("+CPdfWrapper::GetProperty"));
  EXPECT_FALSE(log.Contains("+CPdfWrapper::SetProperty"));

  // Absent and empty names reach no engine.
  control.ClearLog();
  EXPECT_EQ(GetText(""), "<failed>");
  EXPECT_TRUE(log.Contains("CPdfWrapper::GetProperty(a_Property=\"\": Pdf-Wrapper nicht initialisiert oder Funktion "
                           "nicht gefunden"));
  EXPECT_EQ(SetText("", "v"), 0);
  EXPECT_EQ(EngineLog(), "");

  Release();
  EXPECT_TRUE(EngineLogged("ZubPdfJobFree(job=" + job + ") -> 1"));
  EXPECT_TRUE(log.Contains("-CPdfWrapper()::~CPdfWrapper()"));
}

TEST_F(PdfWrapperTest, SecretValuesStayOutOfTheTraceLines) {
  ASSERT_EQ(SetText("CPDFOwnerPassword", "geheim!"), 1);
  EXPECT_EQ(GetText("CWRPdfOwnerPassword"), "geheim!");
  EXPECT_FALSE(log.Contains("geheim!"));
  EXPECT_TRUE(log.Contains("Property=OwnerPassword,Value=<secret, 7 bytes>)"));
}

TEST_F(PdfWrapperTest, AWrapperWithoutJobStaysUninitialisedAndStillFreesOnItsEnd) {
  control.FailExport("ZubPdfJobCreate", 5);
  EXPECT_EQ(SetText("Title", "x"), 0);
  EXPECT_TRUE(log.Contains("kein Handle bekommen, PdfWrapper bleibt uninitialized"));
  EXPECT_EQ(GetText("Title"), "<failed>");
  Release();
  EXPECT_TRUE(EngineLogged("ZubPdfJobFree(job=0) -> 0"));
}

TEST_F(PdfWrapperTest, TheParentWindowTravelsAsADecimalText) {
  const int32_t job = std::stoi(Job());
  control.SetText(job, "ParentHwnd2", "1234abc");
  int32_t window = 0;
  EXPECT_EQ(GetNumber("ParentHwnd", &window), 1);
  EXPECT_EQ(window, 1234);
  ASSERT_EQ(SetText("ParentCaption", "No window is called so"), 1);
  EXPECT_STREQ(control.GetText(job, "ParentHwnd2"), "0");
  EXPECT_TRUE(log.Contains("ParentCaption No window is called so liefert 0"));
}

TEST_F(PdfWrapperTest, FunctionsByNameAlwaysUseTheJobTwins) {
  const std::string job = Job();
  struct Case {
    const char* function;
    std::string engineCall;
  } cases[] = {
      {"CWRPdfMerge", "ZubPdfJobMerge(job=" + job + ")"},
      {"CWRPdfJobMerge", "ZubPdfJobMerge(job=" + job + ")"},
      {"CWRPdfJoin", "ZubPdfJobJoin(job=" + job + ")"},
      {"CWRPdfShowPrintDialog", "ZubPdfJobShowPrintDialog(job=" + job + ",out=set)"},
      {"CWRPdfGetVersion", "ZubPdfGetVersion(job=0,out=set)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    control.ClearLog();
    EXPECT_EQ(Select(c.function), 1);
    int32_t value = 0;
    GetNumber("CWRExecute", &value);
    EXPECT_TRUE(EngineLogged(c.engineCall)) << EngineLog();
  }
  EXPECT_TRUE(log.Contains("CPdfWrapper::SetProperty(Handle=" + std::to_string(handle) +
                           ",Property=\"CWRFunction\",Value=\"CWRPdfJobMerge\")"));
  EXPECT_EQ(Select("CWRPdf"), 0);
  EXPECT_EQ(Select("CWRPdfJob"), 0);
  EXPECT_FALSE(log.Contains("Funktion konnte nicht gesetzt werden"));
}

TEST_F(PdfWrapperTest, ACallbackNameTheTableLacksIsReportedToTheEngine) {
  const int32_t job = std::stoi(Job());
  EXPECT_EQ(SetText("ActivateCallback", "SignCallback"), 0);
  EXPECT_EQ(control.HasProperty(job, "IllegalCallback"), 1);
  EXPECT_EQ(control.HasProperty(job, "SignCallback"), 0);
  ASSERT_EQ(SetText("ActivateCallback", "AbortDocCallback"), 1);
  EXPECT_EQ(control.GetPointer(job, "AbortDocCallback"),
            reinterpret_cast<intptr_t>(&CPdfWrapper::AbortDocCallbackEntry));
  ASSERT_EQ(SetText("DeactivateCallback", "AbortDocCallback"), 1);
  EXPECT_EQ(control.GetPointer(job, "AbortDocCallback"), 0);
  EXPECT_EQ(control.GetPointer(job, "AbortDocCallbackPointer"), 0);

  control.ClearLog();
  for (const char* name : {"CallbackPointer", "CPDFPageCallback", "CWRPdfAbortDocCallbackPointer", "viewcallback"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(SetNumber(name, 0x1234, "setLongProperty"), 0);
  }
  EXPECT_EQ(EngineLog(), "");
}

TEST_F(PdfWrapperTest, PageAndViewCallbacksSendThePrintEngineCells) {
  StandInCallbackArgs page{};
  // ActPageNr, unnamed 1, unnamed 2, PageCount, PrevPos, NextPos, StartPageMetaPos, unnamed 3, StateMultiDoc
  const int32_t values[] = {1, 2, 3, 4, 5, 6, 7, -8, 9};
  std::memcpy(page.values, values, sizeof values);
  page.pairCount = 1;
  page.pairs[0] = "k";
  page.pairs[1] = "v";
  const int32_t order[] = {1, 4, 7, 2, 3, 5, 6, -8, 9};
  struct Case {
    const char* callback;
    const char* name;
    int32_t argc;
  } cases[] = {
      {"PageCallback", "PdfOnPage", 14},
      {"ViewCallback", "PdfOnView", 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.callback);
    g_received.clear();
    g_client = [](int32_t, CArgument* cells) { cells[3].SetLong(0); };
    Fire(c.callback, page);
    ASSERT_EQ(g_received.size(), 1u);
    const Received& r = g_received[0];
    ASSERT_EQ(r.argc, c.argc);
    EXPECT_EQ(r.cells[0], LongCell(handle));
    EXPECT_EQ(r.cells[1], c.name);
    EXPECT_EQ(r.cells[2], LongCell(1));
    EXPECT_TRUE(r.nulls[3]);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(r.cells[4 + i], LongCell(order[i])) << "cell " << 4 + i;
    if (c.argc == 14) {
      EXPECT_EQ(r.cells[13], std::string("k\0v\0", 4));
    }
    EXPECT_TRUE(EngineLogged(std::string("callback ") + c.callback + " -> 0"));
    EXPECT_TRUE(log.Contains(std::string("+CPdfWrapper::") + c.callback +
                             "(Userdata=1, ActPageNr=1, PageCount=4, StartPageMetaPos=7, PrevPos=5, NextPos=6, "
                             "StateMultiDoc=9)"));
  }
}

TEST_F(PdfWrapperTest, TheAbortDocCallbackSendsItsPages) {
  StandInCallbackArgs info{};
  info.values[0] = 3;
  info.values[1] = 12;
  g_client = [](int32_t, CArgument* cells) { cells[3].SetLong(0); };
  Fire("AbortDocCallback", info);
  ASSERT_EQ(g_received.size(), 1u);
  const Received& r = g_received[0];
  ASSERT_EQ(r.argc, 6);
  EXPECT_EQ(r.cells[1], "PdfOnAbortDoc");
  EXPECT_EQ(r.cells[4], LongCell(3));
  EXPECT_EQ(r.cells[5], LongCell(12));
  EXPECT_TRUE(EngineLogged("callback AbortDocCallback -> 0"));
  EXPECT_TRUE(log.Contains("+CPdfWrapper::AbortDocInfo(Userdata=1, CurrentPage=3, PageCount=12)"));
  EXPECT_TRUE(log.Contains("-CPdfWrapper::AbortDocCallback() return=0"));
}

TEST_F(PdfWrapperTest, WithoutARecordOrUserdataTheClientIsNotCalled) {
  g_client = [](int32_t, CArgument* cells) { cells[3].SetLong(0); };
  StandInCallbackArgs none{};
  none.nullRecord = 1;
  struct Case {
    const char* callback;
    const char* line;
  } cases[] = {
      {"PageCallback", "+CPdfWrapper::PageCallback(): Startpageobject ist NULL"},
      {"ViewCallback", "+CPdfWrapper::ViewCallback(): Startpageobject ist NULL"},
      {"AbortDocCallback", "+CPdfWrapper::AbortDocCallback(): AbortDocInfo ist NULL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.callback);
    Fire(c.callback, none);
    EXPECT_TRUE(EngineLogged(std::string("callback ") + c.callback + " -> 0"));
    EXPECT_TRUE(log.Contains(c.line));
  }
  EXPECT_TRUE(g_received.empty());

  // "CallbackUserdata" 0 reaches every callback the engine holds.
  StandInCallbackArgs args{};
  Fire("ViewCallback", args);
  ASSERT_EQ(SetText("ActivateCallback", "AbortDocCallback"), 1);
  control.ScriptCallback("ZubPdfJobMerge", "AbortDocCallback", &args);
  ASSERT_EQ(g_received.size(), 1u);
  ASSERT_EQ(SetNumber("CallbackUserdata", 0), 1);
  const int32_t job = control.LastJob();
  EXPECT_EQ(control.GetPointer(job, "CallbackPointer"), 0);
  EXPECT_EQ(control.GetPointer(job, "AbortDocCallbackPointer"), 0);
  EXPECT_EQ(control.HasProperty(job, "PageCallbackPointer"), 0);
  control.ClearLog();
  ASSERT_EQ(Call("CWRPdfMerge"), 1);
  EXPECT_EQ(g_received.size(), 1u);
  EXPECT_TRUE(EngineLogged("callback ViewCallback -> 1"));
  EXPECT_TRUE(EngineLogged("callback AbortDocCallback -> 1"));
}

}  // namespace
