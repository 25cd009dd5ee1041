// The print wrapper against the print stand-in engine, with jobs sent through
// CWrapper::Execute as a host sends them and a test sink as the client.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/DynamicLibrary.h"
#include "tests/engines/StandInClient.h"
#include "tests/logging/LogCapture.h"
#include "transport/CArgument.h"
#include "transport/TestProcess.h"
#include "wrappers/dispatch/CHandleManager.h"
#include "wrappers/print/CPrintWrapper.h"
#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/dispatch/FunctionTable.h"
#include "wrappers/testing/StandInWrapperTest.h"

using namespace standintest;

namespace {

class PrintWrapperTest : public StandInWrapperTest {
 protected:
  PrintWrapperTest() : StandInWrapperTest("print", "format") {}

  void Prepare() override { control.DeclareProperty("Copies", STANDIN_INT); }

  CPrintWrapper* Wrapper() { return LookupWrapper(handle)->GetPrintWrapper(); }
};

TEST_F(PrintWrapperTest, InitializesOnceForBothIdentsAndFreesItsJobWithTheContainer) {
  ASSERT_EQ(SetText("Title", "Hallo"), 1);
  const int32_t job = control.LastJob();
  ASSERT_NE(job, 0);
  ASSERT_EQ(SetText("Subject", "Post", "mail"), 1);

  EXPECT_EQ(CountMessages("+CPrintWrapper::Initialize()"), 1);
  EXPECT_EQ(CountMessages("verwende Print-Handle " + std::to_string(job)), 1);
  EXPECT_TRUE(EngineLogged("ZubPrJobCreate(reserved=0) -> 1 job=" + std::to_string(job)));
  // Both idents write into the one engine job.
  EXPECT_STREQ(control.GetText(job, "Title"), "Hallo");
  EXPECT_STREQ(control.GetText(job, "Subject"), "Post");

  std::vector<CArgument> release = Cells("releaseHandle", nullptr, "format", 3);
  ASSERT_EQ(Run(release), 1);
  EXPECT_TRUE(log.Contains("gebe Print-Handle " + std::to_string(job) + " frei"));
  EXPECT_TRUE(EngineLogged("ZubPrJobFree(job=" + std::to_string(job) + ") -> 1"));
  EXPECT_EQ(CountMessages("-CPrintWrapper()::~CPrintWrapper()"), 1);
}

TEST_F(PrintWrapperTest, FailedJobCreationLeavesTheWrapperUninitialisedUntilTheNextJob) {
  control.FailExport("ZubPrJobCreate", 5);
  EXPECT_EQ(SetText("Title", "Hallo"), 0);
  EXPECT_TRUE(log.Contains("kein Handle bekommen, PrintWrapper bleibt uninitialized"));
  EXPECT_TRUE(log.Contains("PrintWrapper nicht initialisiert"));

  control.FailExport("ZubPrJobCreate", 0);
  EXPECT_EQ(SetText("Title", "Hallo"), 1);
  EXPECT_EQ(CountMessages("+CPrintWrapper::Initialize()"), 2);
  EXPECT_STREQ(control.GetText(control.LastJob(), "Title"), "Hallo");
}

// A library that lacks the twelfth export: binding stops there, every job
// fails and tries the whole initialisation again. A child process, as the
// loader keeps the first library it loaded for the life of the process.
KELVU_CHILD_ROLE(lackingPrintEngine) {
  testlog::LogCapture log;
  CHandleManager manager{0};
  g_handleManager = &manager;
  manager.SetNativeLibPath(args.at(0).c_str());
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::vector<CArgument> cells(5);
    cells[0].SetString("setStringProperty");
    cells[1].SetLong(0);
    cells[2].SetString("format");
    cells[3].SetString("Title");
    cells[4].SetString("x");
    CHILD_EXPECT(CWrapper::Execute(5, cells.data(), nullptr, 0) == 0);
  }
  int initializations = 0;
  int notInitialized = 0;
  bool askedForLacking = false;
  bool askedBeyond = false;
  for (const std::string& message : log.Messages()) {
    initializations += message == "+CPrintWrapper::Initialize()" ? 1 : 0;
    notInitialized += message == "Print wrapper was not initialized" ? 1 : 0;
    askedForLacking = askedForLacking || message.find("a_pName=\"ZubPrGetLastErrorText\"") != std::string::npos;
    askedBeyond = askedBeyond || message.find("a_pName=\"ZubPrGetErrorText\"") != std::string::npos;
  }
  CHILD_EXPECT(initializations == 2);
  CHILD_EXPECT(notInitialized == 2);
  CHILD_EXPECT(askedForLacking);
  CHILD_EXPECT(!askedBeyond);
  CHILD_EXPECT(log.Contains("PrintWrapper nicht initialisiert"));
  g_handleManager = nullptr;
  return 0;
}

TEST(PrintWrapperLibrary, LackingExportStopsBindingAndIsRetriedOnTheNextJob) {
  EXPECT_EQ(RunChild("lackingPrintEngine", {KELVU_STANDIN_DIR "print-lacking/"}), 0);
}

TEST_F(PrintWrapperTest, EnginePropertiesTravelWithTheirRealLength) {
  ASSERT_EQ(SetText("Title", "Hallo"), 1);
  const std::string job = std::to_string(control.LastJob());
  EXPECT_TRUE(EngineLogged("ZubPrJobSetProperty(job=" + job + ",name=Title,value=Hallo,length=6) -> 1"));
  EXPECT_TRUE(log.Contains("SetProperty(Handle=" + std::to_string(handle) + ",Property=Title,Value=\"Hallo\")"));
  ASSERT_EQ(SetNumber("Copies", 3), 1);
  EXPECT_EQ(control.GetInt(control.LastJob(), "Copies"), 3);
  EXPECT_TRUE(EngineLogged("ZubPrJobSetProperty(job=" + job + ",name=Copies,value=4 bytes,length=4) -> 1"));

  EXPECT_EQ(GetText("Title"), "Hallo");
  int32_t copies = 0;
  EXPECT_EQ(GetNumber("Copies", &copies), 1);
  EXPECT_EQ(copies, 3);
  EXPECT_TRUE(log.Contains("GetProperty(Handle=" + std::to_string(handle) + ",Property=Copies,Value=3)"));
  // An unknown property fails the read; a text read still answers 1.
  EXPECT_EQ(GetText("Unknown"), "<failed>");
  EXPECT_TRUE(log.Contains("GetProperty failed"));
}

TEST_F(PrintWrapperTest, PrefixesAreStrippedOneAfterTheOther) {
  struct Case {
    const char* written;
    const char* engineName;
  } cases[] = {
      {"CPRTitle", "Title"},
      {"CWRPrintTitle", "Title"},
      {"CWRPrintCPRTitle", "Title"},
      {"CPRCPRTitle", "Title"},
      {"CPR", ""},
      {"CWRPrint", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    control.ClearLog();
    ASSERT_EQ(SetText(c.written, "v"), 1);
    EXPECT_TRUE(control.HasProperty(control.LastJob(), c.engineName));
    EXPECT_EQ(GetText(c.written), "v");
    EXPECT_TRUE(EngineLog().find(std::string("name=") + c.engineName + ",") != std::string::npos);
  }
}

TEST_F(PrintWrapperTest, ReadsDoubleTheBufferOnError47UpToTheCap) {
  const std::string longText(3000, 'x');
  ASSERT_EQ(SetText("Long", longText.c_str()), 1);
  const std::string job = std::to_string(control.LastJob());
  control.ClearLog();
  EXPECT_EQ(GetText("Long"), longText);
  EXPECT_TRUE(EngineLogged("ZubPrJobGetProperty(job=" + job + ",name=Long,length=1024) -> 0"));
  EXPECT_TRUE(EngineLogged("ZubPrJobGetProperty(job=" + job + ",name=Long,length=2048) -> 0"));
  EXPECT_TRUE(EngineLogged("ZubPrJobGetProperty(job=" + job + ",name=Long,length=4096) -> 1"));
  EXPECT_TRUE(log.Contains("GetProperty(Long): Rekursiver Aufruf mit neuer Bufferl\xE4nge 4096."));

  // An engine that always answers 47: from 4 bytes up to 256 MiB, then failure.
  control.FailExport("ZubPrJobGetProperty", 47);
  control.ClearLog();
  int32_t value = 0;
  EXPECT_EQ(GetNumber("Copies", &value), 0);
  const std::string calls = EngineLog();
  EXPECT_NE(calls.find("name=Copies,length=4) -> 0"), std::string::npos);
  EXPECT_NE(calls.find("name=Copies,length=268435456) -> 0"), std::string::npos);
  EXPECT_EQ(calls.find("length=536870912"), std::string::npos);
  EXPECT_EQ(CountMessages("GetProperty(Copies): Rekursiver Aufruf mit neuer Bufferl\xE4nge 268435456."), 1);
}

TEST_F(PrintWrapperTest, CallbackActivationWritesEntryAndUserData) {
  ASSERT_EQ(SetText("ActivateCallback", "FieldCallback"), 1);
  const int32_t job = control.LastJob();
  EXPECT_EQ(control.GetPointer(job, "FieldAnalyzeCallback"),
            reinterpret_cast<intptr_t>(&CPrintWrapper::FieldAnalyzeCallbackEntry));
  EXPECT_EQ(control.GetPointer(job, "FieldAnalyzeCallbackPointer"), reinterpret_cast<intptr_t>(Wrapper()));

  ASSERT_EQ(SetText("DeactivateCallback", "FieldCallback"), 1);
  EXPECT_EQ(control.GetPointer(job, "FieldAnalyzeCallback"), 0);
  EXPECT_EQ(control.GetPointer(job, "FieldAnalyzeCallbackPointer"), 0);

  control.ClearLog();
  EXPECT_EQ(SetText("ActivateCallback", "NoSuchCallback"), 0);
  EXPECT_EQ(SetNumber("ActivateCallback", 1), 0);
  EXPECT_EQ(EngineLog(), "");
}

// A client may not plant an address the engine would jump to or hand back.
TEST_F(PrintWrapperTest, ClientWritesOfCallbackPropertiesAreRefused) {
  const char* names[] = {"FieldAnalyzeCallbackPointer", "CPRPageCallback", "CWRPrintViewCallback", "callbackpointer",
                         "SignCallbackPointer"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(SetNumber(name, 0x1234, "setLongProperty"), 0);
    std::vector<CArgument> cells = Cells("setPointerProperty", name);
    cells[4].SetPointer(0);
    EXPECT_EQ(Run(cells), 0);
  }
  EXPECT_EQ(EngineLog().find("SetProperty"), std::string::npos);
}

class PrintCallbackTest : public PrintWrapperTest {
 protected:
  // On a fresh engine and container: scripts `callbackProperty` on the job's
  // print action, activates its callback and runs the print through the
  // function table.
  void Fire(const char* a_pActivate, const char* a_pCallbackProperty, const StandInCallbackArgs& a_Args) {
    control.Reset();
    NewContainer();
    ASSERT_EQ(SetText("ActivateCallback", a_pActivate), 1);
    control.ScriptCallback("ZubPrJobPrint", a_pCallbackProperty, &a_Args);
    ASSERT_EQ(Select("CWRPrint"), 1);
    ASSERT_EQ(SetNumber("CWRExecute", 0), 1);
  }
};

TEST_F(PrintCallbackTest, AnswerComesFromALongInTheResultCell) {
  struct Case {
    const char* client;
    std::function<void(int32_t, CArgument*)> action;
    int32_t answer;
  } cases[] = {
      {"leaves cell 3", nullptr, 1},
      {"writes long 0", [](int32_t, CArgument* c) { c[3].SetLong(0); }, 0},
      {"writes long 1", [](int32_t, CArgument* c) { c[3].SetLong(1); }, 1},
      {"writes int 0", [](int32_t, CArgument* c) { c[3].SetInt(0); }, 1},
  };
  StandInCallbackArgs args{};
  args.values[0] = 17;
  args.text = "Feld";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.client);
    g_received.clear();
    g_client = c.action;
    log.Clear();
    Fire("FieldCallback", "FieldAnalyzeCallback", args);
    EXPECT_TRUE(EngineLogged("callback FieldAnalyzeCallback -> " + std::to_string(c.answer)));
    ASSERT_EQ(g_received.size(), 1u);
    const Received& r = g_received[0];
    ASSERT_EQ(r.argc, 6);
    EXPECT_EQ(r.cells[0], LongCell(handle));
    EXPECT_EQ(r.cells[1], "FormatOnField");
    EXPECT_EQ(r.cells[2], LongCell(1));
    EXPECT_TRUE(r.nulls[3]);
    EXPECT_EQ(r.cells[4], LongCell(17));
    EXPECT_EQ(r.cells[5], "Feld");
    EXPECT_TRUE(log.Contains("+CPrintWrapper::FieldAnalyzeCallback(Userdata=0x1,FieldId=17,FieldData=Feld)"));
    EXPECT_TRUE(log.Contains("-CPrintWrapper::FieldAnalyzeCallback() return=" + std::to_string(c.answer)));
  }
}

TEST_F(PrintCallbackTest, UserdataZeroAnswersTheEngineWithoutTheClient) {
  StandInCallbackArgs args{};
  g_client = [](int32_t, CArgument* c) { c[3].SetLong(0); };
  Fire("FieldCallback", "FieldAnalyzeCallback", args);
  ASSERT_EQ(g_received.size(), 1u);

  ASSERT_EQ(SetNumber("CallbackUserdata", 0), 1);
  EXPECT_EQ(control.GetPointer(control.LastJob(), "FieldAnalyzeCallbackPointer"), 0);
  control.ClearLog();
  ASSERT_EQ(Select("CWRPrint"), 1);
  ASSERT_EQ(SetNumber("CWRExecute", 0), 1);
  EXPECT_EQ(g_received.size(), 1u);
  EXPECT_TRUE(EngineLogged("callback FieldAnalyzeCallback -> 1"));

  // A callback the engine holds gets the user data again.
  ASSERT_EQ(SetNumber("CallbackUserdata", 5), 1);
  EXPECT_EQ(control.GetPointer(control.LastJob(), "FieldAnalyzeCallbackPointer"),
            reinterpret_cast<intptr_t>(Wrapper()));
  ASSERT_EQ(Select("CWRPrint"), 1);
  ASSERT_EQ(SetNumber("CWRExecute", 0), 1);
  ASSERT_EQ(g_received.size(), 2u);
  EXPECT_EQ(g_received[1].cells[2], LongCell(5));
  EXPECT_EQ(SetText("CallbackUserdata", "5"), 0);
}

TEST_F(PrintCallbackTest, RecCopiesTheAnswerBackWithinTheEngineBuffer) {
  struct Case {
    const char* answer;
    int32_t length;
    const char* engineSees;
  } cases[] = {
      {"xy", 2, "data=xy terminated=1 length=2"},
      {"0123456789", 8, "data=01234567 terminated=0 length=8"},
      {"abcdefgh", 100, "data=abcdefgh terminated=0 length=8"},
      {"", -1, "data= terminated=1 length=-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    g_received.clear();
    g_client = [&c](int32_t, CArgument* cells) {
      cells[5].SetString(c.answer);
      cells[6].SetLong(c.length);
    };
    StandInCallbackArgs args{};
    args.values[0] = 4;
    args.text = "abc";
    args.capacity = 8;
    Fire("RecCallback", "FormularCallback", args);
    EXPECT_TRUE(EngineLogged(std::string("callback FormularCallback -> 1 ") + c.engineSees));
    ASSERT_EQ(g_received.size(), 1u);
    ASSERT_EQ(g_received[0].argc, 7);
    EXPECT_EQ(g_received[0].cells[1], "FormatOnRec");
    EXPECT_EQ(g_received[0].cells[5], "abc");
    EXPECT_EQ(g_received[0].cells[6], LongCell(8));
  }
}

TEST_F(PrintCallbackTest, RecCopiesNothingIntoABufferOfNegativeLength) {
  g_client = [](int32_t, CArgument* cells) { cells[5].SetString("far too long an answer"); };
  StandInCallbackArgs args{};
  args.text = "abc";
  args.capacity = -1;
  Fire("RecCallback", "FormularCallback", args);
  ASSERT_EQ(g_received.size(), 1u);
  EXPECT_EQ(g_received[0].cells[5], "");
  EXPECT_TRUE(EngineLogged("callback FormularCallback -> 1 data= terminated=0 length=-1"));
}

TEST_F(PrintCallbackTest, PageAndSignCallbacksSendTheirRecordsInCellOrder) {
  StandInCallbackArgs page{};
  // ActPageNr, unnamed 1, unnamed 2, PageCount, PrevPos, NextPos, StartPageMetaPos, unnamed 3, StateMultiDoc
  const int32_t values[] = {1, 2, 3, 4, 5, 6, 7, -8, 9};
  std::memcpy(page.values, values, sizeof values);
  page.pairCount = 2;
  page.pairs[0] = "k1";
  page.pairs[1] = "v1";
  page.pairs[2] = "k2";
  page.pairs[3] = "";
  Fire("PageCallback", "PageCallback", page);
  ASSERT_EQ(g_received.size(), 1u);
  const Received& r = g_received[0];
  ASSERT_EQ(r.argc, 14);
  EXPECT_EQ(r.cells[1], "FormatOnPage");
  const int32_t order[] = {1, 4, 7, 2, 3, 5, 6, -8, 9};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(r.cells[4 + i], LongCell(order[i])) << "cell " << 4 + i;
  EXPECT_EQ(r.cells[13], std::string("k1\0v1\0k2\0\0", 10));
  EXPECT_TRUE(log.Contains("+CPrintWrapper::PageCallback(Userdata=1, ActPageNr=1, PageCount=4, StartPageMetaPos=7, "
                           "PrevPos=5, NextPos=6, StateMultiDoc=9)"));

  StandInCallbackArgs info{};
  const int32_t sign[] = {10, 20, 30, 40, 2, 1};  // XPos, YPos, Width, Height, SignPageNumber, SignIndex
  std::memcpy(info.values, sign, sizeof sign);
  Fire("SignInfoCallback", "SignInfoCallback", info);
  ASSERT_EQ(g_received.size(), 2u);
  ASSERT_EQ(g_received[1].argc, 10);
  const int32_t signOrder[] = {10, 20, 40, 30, 1, 2};  // XPos, YPos, Height, Width, SignIndex, SignPageNumber
  for (int i = 0; i < 6; ++i) EXPECT_EQ(g_received[1].cells[4 + i], LongCell(signOrder[i])) << "cell " << 4 + i;

  StandInCallbackArgs signData{};
  signData.text = "sig";
  signData.values[0] = 3;
  signData.values[1] = 7;
  Fire("SignCallback", "SignCallback", signData);
  ASSERT_EQ(g_received.size(), 3u);
  ASSERT_EQ(g_received[2].argc, 6);
  EXPECT_EQ(g_received[2].cells[4], "sig");
  EXPECT_EQ(g_received[2].cells[5], LongCell(7));
  EXPECT_TRUE(log.Contains("+CPrintWrapper::SignCallback(Userdata=0x1, SignData=sig, Length=3 SignIndex=7)"));
}

TEST_F(PrintCallbackTest, ViewWithoutPageRecordAnswers0WithoutTheClient) {
  StandInCallbackArgs args{};
  args.nullRecord = 1;
  Fire("ViewCallback", "ViewCallback", args);
  EXPECT_TRUE(g_received.empty());
  EXPECT_TRUE(EngineLogged("callback ViewCallback -> 0"));
  EXPECT_TRUE(log.Contains("+CPrintWrapper::ViewCallback(): Startpageobject ist NULL"));
}

TEST_F(PrintCallbackTest, EntriesAnswerWithoutAWrapperAndCatchEverything) {
  // None, and a pointer that names no wrapper: never followed.
  EXPECT_EQ(CPrintWrapper::FieldAnalyzeCallbackEntry(1, "x", nullptr), 1);
  int notAWrapper = 0;
  EXPECT_EQ(CPrintWrapper::FieldAnalyzeCallbackEntry(1, "x", &notAWrapper), 1);

  g_client = [](int32_t, CArgument*) { throw std::runtime_error("client failed"); };
  StandInCallbackArgs args{};
  Fire("FieldCallback", "FieldAnalyzeCallback", args);
  EXPECT_TRUE(EngineLogged("callback FieldAnalyzeCallback -> 0"));
}

TEST_F(PrintWrapperTest, FunctionsByNameUseTheJobTwinsAndTheJobHandle) {
  ASSERT_EQ(SetText("Title", "x"), 1);
  const std::string job = std::to_string(control.LastJob());

  struct Case {
    const char* function;
    std::string engineCall;
  } cases[] = {
      {"CWRPrintGetError", "ZubPrJobGetError(job=" + job + ",out=set)"},
      {"CWRPrintJobGetError", "ZubPrJobGetError(job=" + job + ",out=set)"},
      {"CWRMailGetError", "ZubPrGetLastError(job=0,out=set)"},
      {"CWRMailGetLastError", "ZubPrJobGetError(job=" + job + ",out=set)"},
      {"CWRPrintShowPrintDialog", "ZubPrJobShowPrintDialog(job=" + job + ",out=set)"},
      {"CWRPrintSave", "ZubPrJobSave(job=" + job + ")"},
      {"CWRMail", "ZubPrJobMailSend(job=" + job + ")"},
      {"CWRPrintGetVersion", "ZubPrGetVersion(job=0,out=set)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    control.ClearLog();
    ASSERT_EQ(Select(c.function), 1);
    int32_t value = -1;
    EXPECT_EQ(GetNumber("CWRExecute", &value), 1);
    EXPECT_TRUE(EngineLogged(c.engineCall)) << EngineLog();
  }
  int32_t version = 0;
  ASSERT_EQ(Select("CWRPrintGetVersion"), 1);
  EXPECT_EQ(GetNumber("CWRExecute", &version), 1);
  EXPECT_EQ(version, 0x01020003);
  EXPECT_TRUE(log.Contains("verwende Jobhandle " + job));

  // A text result with its buffer and length in the row's slots.
  ASSERT_EQ(Select("CWRPrintGetErrorText"), 1);
  EXPECT_EQ(GetText("CWRExecute"), "Fehler 0");
}

// A function run by a text or byte-array write may write its fixed-size
// result into the value: the result comes back in the cell, within the cell's
// length, and is never written past a short value.
TEST_F(PrintWrapperTest, AFunctionRunByAWriteAnswersInTheValue) {
  const int32_t version = 0x01020003;
  for (const uint32_t length : {1u, 7u, 8u, 16u}) {
    SCOPED_TRACE(length);
    ASSERT_EQ(Select("CWRPrintGetVersion"), 1);
    std::vector<CArgument> cells = Cells("setByteArrayProperty", "CWRExecute");
    std::string expected(length, '\x7F');
    cells[4].Set(expected.data(), length);
    ASSERT_EQ(Run(cells), 1);
    std::memcpy(expected.data(), &version, std::min<size_t>(length, sizeof version));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cells[4].data), cells[4].length), expected);
  }
}

TEST_F(PrintWrapperTest, RemoteCallFailuresAndSoundArguments) {
  EXPECT_EQ(SetNumber("CWRExecute", 0), 0);
  EXPECT_TRUE(log.Contains("keine Funktion f\xFCr Execute()"));
  EXPECT_EQ(Select("CWRPrintNoSuchFunction"), 0);
  EXPECT_TRUE(log.Contains("Funktion konnte nicht gesetzt werden"));
  EXPECT_EQ(SetNumber("CWRExecute", 0), 0);  // consumes the empty frame
  EXPECT_EQ(SetNumber("CWRExecute", 0), 0);
  EXPECT_EQ(SetNumber("CWRFunction", 7), 0);

  // The twin row leaves the name slot empty: the engine gets no name.
  ASSERT_EQ(Select("CWRPrintGetProperty"), 1);
  control.ClearLog();
  EXPECT_EQ(GetText("CWRExecute"), "<failed>");
  EXPECT_TRUE(EngineLogged("ZubPrJobGetProperty(job=" + std::to_string(control.LastJob()) +
                           ",name=(null),length=1024) -> 0"));

  // A written value's own length reaches the callee, not the dispatcher's -1.
  ASSERT_EQ(Select("CWRPrintJobSetProperty"), 1);
  control.ClearLog();
  EXPECT_EQ(SetText("CWRExecute", "abc"), 0);
  EXPECT_NE(EngineLog().find("name=(null),value=-,length=4) -> 0"), std::string::npos) << EngineLog();
}

// A pointer a client hands back is taken only when this container handed it out.
TEST_F(PrintWrapperTest, RemoteCallsTakeOnlyHandedOutPointers) {
  ASSERT_EQ(SetNumber("Copies", 3), 1);
  std::vector<CArgument> read = Cells("getPointerProperty", "Copies");
  ASSERT_EQ(Run(read), 1);
  const intptr_t handedOut = read[4].GetPointer();
  ASSERT_NE(handedOut, 0);

  ASSERT_EQ(Select("CWRPrintGetVersion"), 1);
  std::vector<CArgument> write = Cells("setPointerProperty", "CWRExecute");
  write[4].SetPointer(handedOut);
  EXPECT_EQ(Run(write), 1);
  int32_t version = 0;
  std::memcpy(&version, reinterpret_cast<const void*>(handedOut), sizeof version);
  EXPECT_EQ(version, 0x01020003);

  ASSERT_EQ(Select("CWRPrintGetVersion"), 1);
  int32_t local = 0;
  write[4].SetPointer(reinterpret_cast<intptr_t>(&local));
  EXPECT_EQ(Run(write), 0);
  EXPECT_EQ(local, 0);
}

TEST_F(PrintWrapperTest, WithoutTheJobInterfaceThePlainExportsServe) {
  ASSERT_EQ(SetText("Title", "x"), 1);
  const int32_t job = control.LastJob();
  Wrapper()->SetJobInterface(false);
  EXPECT_TRUE(log.Contains("neues print-Interface wird deaktiviert"));
  ASSERT_EQ(SetText("Title", "plain"), 1);
  EXPECT_STREQ(control.GetText(0, "Title"), "plain");
  EXPECT_STREQ(control.GetText(job, "Title"), "x");
  EXPECT_EQ(GetText("Title"), "plain");

  control.ClearLog();
  ASSERT_EQ(Select("CWRPrintSave"), 1);
  EXPECT_EQ(SetNumber("CWRExecute", 0), 1);
  EXPECT_TRUE(EngineLogged("ZubPrSave(job=0)"));

  // The plain row passes its output buffer as the name and its length in the
  // buffer's place: the length never becomes an address.
  control.SetText(0, "", "never read");
  ASSERT_EQ(Select("CWRPrintGetProperty"), 1);
  control.ClearLog();
  EXPECT_EQ(GetText("CWRExecute"), "<failed>");
  EXPECT_TRUE(EngineLogged("ZubPrGetProperty(job=0,name=,length=0) -> 0"));

  std::vector<CArgument> release = Cells("releaseHandle", nullptr, "format", 3);
  ASSERT_EQ(Run(release), 1);
  EXPECT_FALSE(log.Contains("gebe Print-Handle"));
}

TEST_F(PrintWrapperTest, DeviceDataNamesTheEngineProperty) {
  ASSERT_EQ(SetText("DeviceDataValue", "bare"), 1);
  EXPECT_STREQ(control.GetText(control.LastJob(), "DeviceDataValue"), "bare");
  ASSERT_EQ(SetText("DeviceDataProperty", "Drucker1"), 1);
  ASSERT_EQ(SetText("DeviceDataValue", "v"), 1);
  EXPECT_STREQ(control.GetText(control.LastJob(), "DeviceDataValueDrucker1"), "v");
  EXPECT_EQ(GetText("CPRDeviceDataValue"), "v");

  const std::string tooLong(250, 'd');
  ASSERT_EQ(SetText("DeviceDataProperty", tooLong.c_str()), 1);
  EXPECT_EQ(SetText("DeviceDataValue", "v"), 0);
  EXPECT_EQ(SetText("DeviceDataProperty", std::string(256, 'd').c_str()), 0);
}

TEST_F(PrintWrapperTest, ParentCaptionWritesTheWindowFound) {
  control.DeclareProperty("ParentHwnd", STANDIN_INT);
  ASSERT_EQ(SetText("ParentCaption", "No window is called so"), 1);
  EXPECT_EQ(control.GetInt(control.LastJob(), "ParentHwnd"), 0);
  EXPECT_TRUE(log.Contains("ParentCaption No window is called so liefert 0"));
  ASSERT_EQ(SetText("ParentCoords", "10,20,110"), 1);
  EXPECT_TRUE(log.Contains("ParentCoords 10,20,110 liefert 0"));
}

TEST(PrintFunctionRows, TheTableCallsThePrintThunks) {
  for (int32_t i = 0; i < print_functions::kRowCount; ++i) {
    const FunctionRow& row = print_functions::kRows[i];
    SCOPED_TRACE(row.name);
    const FunctionEntry* entry = nullptr;
    for (const FunctionEntry* e = g_functionTable; e->name != nullptr; ++e) {
      if (std::strcmp(e->name, row.name) == 0) entry = e;
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->function, row.function);
    EXPECT_EQ(entry->outputArgIndex, row.outputArgIndex);
  }
}

}  // namespace

// Every selection is consumed by exactly one run, on its own container only,
// whatever other containers select and run in between.
TEST_F(PrintWrapperTest, EachSelectionRunsOnceOnItsOwnContainer) {
  const int32_t created = handle;
  struct Case {
    const char* name;
    int32_t mine;
    int32_t other;
  } cases[] = {
      {"new container", created, 0},
      {"default container", 0, created},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    handle = c.mine;
    ASSERT_EQ(Select("CWRPrint"), 1);
    EXPECT_EQ(SetNumber("CWRExecute", 0), 1);
    EXPECT_EQ(SetNumber("CWRExecute", 0), 0);

    ASSERT_EQ(Select("CWRPrint"), 1);
    handle = c.other;
    EXPECT_EQ(SetText("Title", "x"), 1);
    EXPECT_EQ(SetNumber("CWRExecute", 0), 0) << "ran a frame of another container";
    ASSERT_EQ(Select("CWRPrintGetVersion"), 1);
    int32_t version = 0;
    EXPECT_EQ(GetNumber("CWRExecute", &version), 1);
    handle = c.mine;
    control.ClearLog();
    EXPECT_EQ(SetNumber("CWRExecute", 0), 1);
    EXPECT_TRUE(EngineLogged("ZubPrJobPrint(job=" + std::to_string(Wrapper()->GetJobHandle()) + ")"))
        << EngineLog();
    EXPECT_EQ(SetNumber("CWRExecute", 0), 0);
    EXPECT_FALSE(LookupWrapper(c.mine)->HasCallFrame());
    EXPECT_FALSE(LookupWrapper(c.other)->HasCallFrame());
  }
  handle = created;
}

// A run owns its frame: jobs of the client in a callback of the run, on the
// same container, select and run frames of their own beside it.
TEST_F(PrintCallbackTest, JobsInACallbackLeaveTheRunningFrameToTheRun) {
  StandInCallbackArgs args{};
  control.ScriptCallback("ZubPrJobPrint", "FieldAnalyzeCallback", &args);
  ASSERT_EQ(SetText("ActivateCallback", "FieldCallback"), 1);
  struct Case {
    const char* client;
    bool pendingBelow;  // a selection waits under the print's
    bool selects;       // the callback selects, its run comes after the print
  } cases[] = {
      {"selects", false, true},
      {"runs the pending frame", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.client);
    int32_t callbacks = 0;
    int32_t innerVersion = 0;
    g_client = [&](int32_t, CArgument*) {
      if (++callbacks != 1) return;
      if (c.selects) {
        EXPECT_EQ(Select("CWRPrintGetVersion"), 1);
      } else {
        EXPECT_EQ(GetNumber("CWRExecute", &innerVersion), 1);
      }
    };
    if (c.pendingBelow) {
      ASSERT_EQ(Select("CWRPrintGetVersion"), 1);
    }
    ASSERT_EQ(Select("CWRPrint"), 1);
    EXPECT_EQ(SetNumber("CWRExecute", 0), 1);
    EXPECT_EQ(callbacks, 1);
    if (c.selects) {
      int32_t version = 0;
      EXPECT_EQ(GetNumber("CWRExecute", &version), 1);
      EXPECT_EQ(version, 0x01020003);
    } else {
      EXPECT_EQ(innerVersion, 0x01020003);
    }
    EXPECT_EQ(callbacks, 1) << "the print ran again";
    EXPECT_EQ(SetNumber("CWRExecute", 0), 0);
    EXPECT_FALSE(LookupWrapper(handle)->HasCallFrame());
    g_client = nullptr;
  }
}

namespace {

// A retry is a whole read again: every doubling enters and leaves GetProperty
// once more, and a failing read fails on every level.
TEST_F(PrintWrapperTest, ARetryReadsTheNameAgainThroughGetProperty) {
  const std::string longText(3000, 'x');
  ASSERT_EQ(SetText("Long", longText.c_str()), 1);
  log.Clear();
  EXPECT_EQ(GetText("Long"), longText);
  const std::string entry = "+CPrintWrapper::GetProperty(Handle=" + std::to_string(handle) + ",Property=\"Long\")";
  EXPECT_EQ(CountMessages(entry), 3);
  EXPECT_EQ(CountMessages("-CPrintWrapper::GetProperty(Long)"), 3);
  EXPECT_EQ(CountMessages("GetProperty failed"), 0);

  // 4 bytes up to 256 MiB: 27 reads, each of which fails.
  control.FailExport("ZubPrJobGetProperty", 47);
  log.Clear();
  int32_t value = 0;
  EXPECT_EQ(GetNumber("Copies", &value), 0);
  EXPECT_EQ(CountMessages("GetProperty failed"), 27);
  EXPECT_EQ(CountMessages("-CPrintWrapper::GetProperty(Copies)"), 27);
}

// The job creation's failure has its own line; the job interface stays on
// with the handle the engine left, and the destructor frees by that rule.
TEST_F(PrintWrapperTest, AFailedJobCreationWritesOnlyItsOwnLine) {
  control.FailExport("ZubPrJobCreate", 5);
  EXPECT_EQ(SetText("Title", "Hallo"), 0);
  EXPECT_EQ(CountMessages("kein Handle bekommen, PrintWrapper bleibt uninitialized"), 1);
  EXPECT_EQ(CountMessages("Print wrapper was not initialized"), 0);
  CPrintWrapper* wrapper = Wrapper();
  ASSERT_NE(wrapper, nullptr);
  EXPECT_FALSE(wrapper->IsInitialized());
  EXPECT_TRUE(wrapper->UsesJobHandle());
  EXPECT_EQ(wrapper->GetJobHandle(), 0);

  std::vector<CArgument> release = Cells("releaseHandle", nullptr, "format", 3);
  ASSERT_EQ(Run(release), 1);
  EXPECT_TRUE(log.Contains("gebe Print-Handle 0 frei"));
}

}  // namespace
