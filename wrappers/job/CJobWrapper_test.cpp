// The job wrapper against the job stand-in engine and its two empty XML
// libraries.
#include <string>
#include <thread>
#include <vector>

#include "transport/TestProcess.h"
#include "wrappers/dispatch/CHandleManager.h"
#include "wrappers/job/CJobWrapper.h"
#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/dispatch/FunctionTable.h"
#include "wrappers/testing/StandInWrapperTest.h"

namespace {

using namespace standintest;

// The address is printed as a signed number, so one with the top bit set comes out negative: on a
// 32-bit platform 0xFFFFFFFF gives "-1". Expected texts must be built this way to match the
// engine's.
std::string Decimal(const void* a_pAddress) { return std::to_string(reinterpret_cast<intptr_t>(a_pAddress)); }

// Runs the job wrapper through the client's property calls and looks at the results from three
// sides: the engine's own log and property store, the wrapper's trace, and the cells the client
// received. Tests set a property before they ask for Job(), since the first access is what creates
// the engine job.
class JobWrapperTest : public StandInWrapperTest {
 protected:
  JobWrapperTest() : StandInWrapperTest("job", "job") {}

  CJobWrapper* Wrapper() { return LookupWrapper(handle)->GetJobWrapper(); }
  int32_t Job() { return Wrapper()->GetJobHandle(); }
  // The address the engine gets as user data: the wrapper's.
  const void* Userdata() { return static_cast<CEngineWrapperCore*>(Wrapper()); }

  // Activates the output callback and scripts it on the job's execute.
  void Script(const char* a_pText, int32_t a_Error, int32_t a_Length = 0) {
    // The activation must come first, because the engine can call back only what
    // "MemoryOutputCallback" holds. ASSERT_EQ returns from the function it stands in, which is why
    // this helper has no result.
    ASSERT_EQ(SetText("ActivateCallback", "OutputCallback"), 1);
    StandInCallbackArgs args{};
    args.text = a_pText;
    args.values[0] = a_Error;
    // With 0 the callback reports the full length of the text, 7 for "Ausgabe"; a positive number
    // is reported in its place.
    args.capacity = a_Length;
    control.ScriptCallback("ZubJobJobExecute", "MemoryOutputCallback", &args);
  }
};

TEST_F(JobWrapperTest, TheJobIsMadeOnceAndFreedWithTheContainer) {
  ASSERT_EQ(SetText("Title", "x"), 1);
  ASSERT_EQ(SetText("Subject", "y"), 1);
  // The number is kept as text now, because the wrapper that knows it is gone after Release.
  const std::string job = std::to_string(Job());
  // Two writes but one message: the second write used the job the first one made.
  EXPECT_EQ(CountMessages("verwende Job-Handle " + job), 1);
  Release();
  EXPECT_TRUE(log.Contains("gebe Job-Handle " + job + " frei"));
  EXPECT_TRUE(EngineLogged("ZubJobJobFree(job=" + job + ") -> 1"));
}

TEST_F(JobWrapperTest, PrefixesSpecialNamesAndTheTraceLinesByType) {
  ASSERT_EQ(SetText("CWRJobTitle", "a"), 1);
  // Two prefixes in a row are both taken off, so the engine knows this property as "Subject".
  ASSERT_EQ(SetText("CPRCWRJobSubject", "b"), 1);
  const int32_t job = Job();
  EXPECT_STREQ(control.GetText(job, "Title"), "a");
  EXPECT_STREQ(control.GetText(job, "Subject"), "b");
  EXPECT_TRUE(EngineLogged("ZubJobJobSetProperty(job=" + std::to_string(job) + ",name=Title,value=a,length=-1) -> 1"));
  const std::string h = std::to_string(handle);
  EXPECT_TRUE(log.Contains("SetProperty(Handle=" + h + ",Property=\"Title\",Value=\"a\")"));
  EXPECT_EQ(GetText("CWRJobTitle"), "a");
  EXPECT_TRUE(log.Contains("GetProperty(Handle=" + h + ",Property=Title,Value=\"a\""));

  control.DeclareProperty("Copies", STANDIN_INT);
  ASSERT_EQ(SetNumber("Copies", 3), 1);
  EXPECT_TRUE(log.Contains("SetProperty(Handle=" + h + ",Property=\"Copies\",Value=3)"));
  int32_t copies = 0;
  EXPECT_EQ(GetNumber("Copies", &copies), 1);
  EXPECT_EQ(copies, 3);
  EXPECT_TRUE(log.Contains("GetProperty(Handle=" + h + ",Property=Copies,Value=3"));
  // A failed read shows no value.
  control.FailExport("ZubJobJobGetProperty", 5);
  // The successful read above has already traced a value for "Copies". Without clearing the log,
  // the check for a missing value line would find that one.
  log.Clear();
  EXPECT_EQ(GetNumber("Copies", &copies), 0);
  EXPECT_FALSE(log.Contains("Property=Copies,Value="));
  EXPECT_TRUE(log.Contains("GetProperty failed"));
  control.FailExport("ZubJobJobGetProperty", 0);

  // The first write picks the name "D1" and the second sends the value under the joined name
  // "DeviceDataValueD1".
  ASSERT_EQ(SetText("DeviceDataProperty", "D1"), 1);
  ASSERT_EQ(SetText("DeviceDataValue", "v"), 1);
  EXPECT_STREQ(control.GetText(job, "DeviceDataValueD1"), "v");
  control.DeclareProperty("ParentHwnd", STANDIN_INT);
  // The engine is made to refuse the write of the window handle, yet the client still gets 1. The
  // trace shows the search result 0 for a caption that no window has.
  control.FailExport("ZubJobJobSetProperty", 5);
  EXPECT_EQ(SetText("ParentCaption", "No window is called so"), 1);
  EXPECT_TRUE(log.Contains("ParentCaption No window is called so liefert 0"));
}

// The job wrapper's own property lines show a secret's length, never its value.
TEST_F(JobWrapperTest, SecretValuesStayOutOfTheTraceLines) {
  // The prefixed name must be recognised as secret too, so the prefix has to be gone before
  // secrecy is decided. The value has seven characters, the number both trace lines show.
  ASSERT_EQ(SetText("CPRUserPassword", "geheim!"), 1);
  EXPECT_STREQ(control.GetText(Job(), "UserPassword"), "geheim!");
  EXPECT_EQ(GetText("UserPassword"), "geheim!");
  // Checked after a write and a read, so it covers both directions at once.
  EXPECT_FALSE(log.Contains("geheim!"));
  const std::string h = std::to_string(handle);
  EXPECT_TRUE(log.Contains("SetProperty(Handle=" + h + ",Property=UserPassword,Value=<secret, 7 bytes>)"));
  EXPECT_TRUE(log.Contains("GetProperty(Handle=" + h + ",Property=UserPassword,Value=<secret, 7 bytes>)"));
}

TEST_F(JobWrapperTest, FunctionsByNameUseTheJobTwinsAndTheJobHandle) {
  ASSERT_EQ(SetText("Title", "x"), 1);
  const std::string job = std::to_string(Job());
  // The first two names end in the same engine call, one through its twin and one directly.
  // "CWRJobGetVersion" has no twin and is logged with job 0.
  struct Case {
    const char* function;
    std::string engineCall;
  } cases[] = {
      {"CWRJobExecute", "ZubJobJobExecute(job=" + job + ")"},
      {"CWRJobJobExecute", "ZubJobJobExecute(job=" + job + ")"},
      {"CWRJobGetError", "ZubJobJobGetError(job=" + job + ",out=set)"},
      {"CWRJobGetVersion", "ZubJobGetVersion(job=0,out=set)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    // The first two rows expect the same line, so a log left from the first would let the second
    // pass without any call.
    control.ClearLog();
    ASSERT_EQ(Select(c.function), 1);
    int32_t value = 0;
    EXPECT_EQ(GetNumber("CWRExecute", &value), 1);
    EXPECT_TRUE(EngineLogged(c.engineCall)) << EngineLog();
  }
  EXPECT_TRUE(log.Contains("verwende Jobhandle " + job));
  // A text result is read through "CWRExecute" as well; the type of the read decides how the
  // selected function's output comes back.
  ASSERT_EQ(Select("CWRJobGetVersionText"), 1);
  EXPECT_EQ(GetText("CWRExecute"), "Job stand-in 4.2.0");
}

TEST_F(JobWrapperTest, TheCallbackAddressesTravelAsWholeDecimalTexts) {
  ASSERT_EQ(SetText("ActivateCallback", "OutputCallback"), 1);
  const int32_t job = Job();
  // The engine stores the address as text, so the whole number must survive the trip, digit for
  // digit.
  EXPECT_EQ(control.GetText(job, "MemoryOutputCallback"), Decimal(reinterpret_cast<const void*>(
                                                              &CJobWrapper::OutputCallbackEntry)));
  EXPECT_EQ(control.GetText(job, "MemoryOutputUserdata"), Decimal(Userdata()));
  // "CallbackUserdata" gives "CallbackPointer" the user data while the
  // engine reports an "OutputCallback"; the activation's stays.
  ASSERT_EQ(SetNumber("CallbackUserdata", 0), 1);
  EXPECT_EQ(control.GetText(job, "MemoryOutputUserdata"), Decimal(Userdata()));
  // The engine has no "OutputCallback" property yet, so the user data is taken but nothing is
  // written to "CallbackPointer".
  EXPECT_FALSE(control.HasProperty(job, "CallbackPointer"));
  // From here on the engine reports the property, and the same write as before now reaches
  // "CallbackPointer".
  control.SetInt(job, "OutputCallback", 1);
  ASSERT_EQ(SetNumber("CallbackUserdata", 0), 1);
  EXPECT_STREQ(control.GetText(job, "CallbackPointer"), "0");
  // A nonzero value isn't passed on as it is: 2 becomes the wrapper's address, while 0 above
  // stayed "0".
  ASSERT_EQ(SetNumber("CallbackUserdata", 2), 1);
  EXPECT_EQ(control.GetText(job, "CallbackPointer"), Decimal(Userdata()));
  ASSERT_EQ(SetText("DeactivateCallback", "OutputCallback"), 1);
  // Deactivating empties both properties, so neither the address nor the user data stays behind in
  // the engine.
  EXPECT_STREQ(control.GetText(job, "MemoryOutputCallback"), "");
  EXPECT_STREQ(control.GetText(job, "MemoryOutputUserdata"), "");
  // A callback name without a row in the wrapper's table is refused.
  EXPECT_EQ(SetText("ActivateCallback", "FormCallback"), 0);

  // No client text becomes an address the engine jumps to or hands back.
  control.ClearLog();
  // The names cover a plain form, both prefixes and a lower-case spelling, so the refusal must
  // work on the stripped name and ignore case.
  for (const char* name :
       {"MemoryOutputCallback", "CPRMemoryOutputUserdata", "CWRJobmemoryoutputcallback", "CallbackPointer"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(SetText(name, "4198400"), 0);
  }
  // An empty engine log shows that the wrapper refused the names itself, before any engine call.
  EXPECT_EQ(EngineLog(), "");
}

TEST_F(JobWrapperTest, TheOutputCallbackSendsTheTextAndErrorAndTakesTheAnswer) {
  Script("Ausgabe", 3);
  // Cell 3 is where the client leaves its answer. The 0 differs from the 1 the engine gets when
  // nobody answers, so the check below can tell the two apart.
  g_client = [](int32_t, CArgument* cells) { cells[3].SetLong(0); };
  ASSERT_EQ(Call("CWRJobExecute"), 1);
  ASSERT_EQ(g_received.size(), 1u);
  const Received& r = g_received[0];
  ASSERT_EQ(r.argc, 6);
  // The cells are handle, event name, client user data, answer, text and error. The answer cell is
  // still null when the client receives it.
  EXPECT_EQ(r.cells[0], LongCell(handle));
  EXPECT_EQ(r.cells[1], "JobOnOutput");
  EXPECT_EQ(r.cells[2], LongCell(1));
  EXPECT_TRUE(r.nulls[3]);
  EXPECT_EQ(r.cells[4], "Ausgabe");
  EXPECT_EQ(r.cells[5], LongCell(3));
  EXPECT_TRUE(EngineLogged("callback MemoryOutputCallback -> 0"));
  // The trace shows the client's user data 1, not the address the engine passed.
  EXPECT_TRUE(log.Contains("+CJobWrapper::OutputCallback(Userdata=0x1, TextOutput=Ausgabe, Length=7, Error=3)"));
  EXPECT_TRUE(log.Contains("-CJobWrapper::OutputCallback() return=0"));
}

TEST_F(JobWrapperTest, TheOutputTextEndsAtTheLengthTheEngineGives) {
  // The text has seven letters but the engine reports three, so the client gets "Aus". With no
  // client function set here, the engine receives 1.
  Script("Ausgabe", 0, 3);
  ASSERT_EQ(Call("CWRJobExecute"), 1);
  ASSERT_EQ(g_received.size(), 1u);
  EXPECT_EQ(g_received[0].cells[4], "Aus");
  EXPECT_TRUE(EngineLogged("callback MemoryOutputCallback -> 1"));
}

TEST_F(JobWrapperTest, UserdataZeroAnswersTheEngineWithoutTheClientFromTheNextActivation) {
  Script("Ausgabe", 0);
  // Changes the wrapper's own value at once, while the engine still holds the address from the
  // activation in Script.
  ASSERT_EQ(SetNumber("CallbackUserdata", 0), 1);
  g_client = [](int32_t, CArgument* cells) { cells[3].SetLong(0); };
  ASSERT_EQ(Call("CWRJobExecute"), 1);
  ASSERT_EQ(g_received.size(), 1u);
  // The first run therefore still reaches the client, with 0 as its user data.
  EXPECT_EQ(g_received[0].cells[2], LongCell(0));
  // Activated after "CallbackUserdata" 0, the engine gets "0" as user data.
  ASSERT_EQ(SetText("ActivateCallback", "OutputCallback"), 1);
  EXPECT_STREQ(control.GetText(Job(), "MemoryOutputUserdata"), "0");
  control.ClearLog();
  ASSERT_EQ(Call("CWRJobExecute"), 1);
  // The count is still the 1 from the first run. The engine gets 1, not the 0 this client would
  // have answered.
  EXPECT_EQ(g_received.size(), 1u);
  EXPECT_TRUE(EngineLogged("callback MemoryOutputCallback -> 1"));
}

// The job wrapper's own value lines show a number for whole numbers (type 1)
// and the address of a long's value (type 2).
TEST_F(JobWrapperTest, ValueLinesShowTheNumberOfTypeOneOnly) {
  const std::string h = std::to_string(handle);
  ASSERT_EQ(SetNumber("Copies", 3, "setIntProperty"), 1);
  EXPECT_TRUE(log.Contains("SetProperty(Handle=" + h + ",Property=\"Copies\",Value=3)"));
  int32_t value = 0;
  ASSERT_EQ(GetNumber("Copies", &value), 1);
  EXPECT_TRUE(log.Contains("GetProperty(Handle=" + h + ",Property=Copies,Value=3"));
  // Dropping the lines of the whole-number calls leaves only those of the long write to be judged.
  log.Clear();
  ASSERT_EQ(SetNumber("Copies", 4, "setLongProperty"), 1);
  EXPECT_TRUE(log.Contains("SetProperty(Handle=" + h + ",Property=\"Copies\",Value=0x"));
  // The closing bracket is part of the search, so an address that merely starts with the digit 4
  // could not be taken for the number.
  EXPECT_FALSE(log.Contains("Value=4)"));
}

// Containers on several threads initialise their job wrappers one at a time:
// the engine never sees two job creations at once.
TEST_F(JobWrapperTest, JobWrappersOfSeveralContainersInitialiseOneAtATime) {
  // This first write loads and binds the engine and makes a job of its own. Clearing the log
  // afterwards leaves exactly the creations of the eight threads to count.
  ASSERT_EQ(SetText("Title", "x"), 1);
  control.ClearLog();
  constexpr int kThreads = 8;
  // Each thread writes its own element and the vector keeps its size, so no lock is needed. The
  // main thread reads it after all joins.
  std::vector<int32_t> results(kThreads, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // The index is captured by value because the loop changes it while the threads run.
    threads.emplace_back([i, &results] {
      std::vector<CArgument> cells(4);
      // "getNewHandle" puts the new container's handle into cell 3, which the second call then
      // uses. If it fails, the thread leaves its result at 0 and the check after the joins reports
      // it.
      cells[0].SetString("getNewHandle");
      cells[1].SetLong(0);
      cells[2].SetString("job");
      if (CWrapper::Execute(4, cells.data(), nullptr, i) != 1) return;
      std::vector<CArgument> job(5);
      job[0].SetString("setStringProperty");
      job[1].SetLong(cells[3].GetLong());
      job[2].SetString("job");
      job[3].SetString("Title");
      job[4].SetString("y");
      results[i] = CWrapper::Execute(5, job.data(), nullptr, i);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(results[i], 1) << "thread " << i;
  const std::string calls = EngineLog();
  size_t creations = 0;
  // Each job creation logs how many others were running beside it. The compared text is 12
  // characters long, line end included, so a number that merely begins with 0 would not pass.
  for (size_t at = calls.find("alongside="); at != std::string::npos; at = calls.find("alongside=", at + 1)) {
    ++creations;
    EXPECT_EQ(calls.compare(at, 12, "alongside=0\n"), 0) << calls.substr(at, 12);
  }
  // Counting the creations keeps the test from passing on a log that holds none.
  EXPECT_EQ(creations, static_cast<size_t>(kThreads));
}

// Every row of the view, PDF and job wrappers calls its thunk.
TEST(CallbackWrapperRows, EveryRowOfTheThreeWrappersHasItsFunction) {
  struct Family {
    const char* prefix;
    const char* exclude;
    // The expected count catches a row that is missing from the table altogether, which the null
    // check in the loop can't see. For the job wrapper, 14 is the number of entries in
    // JOB_FUNCTION_ROWS.
    int32_t rows;
  } families[] = {{"CWRView", nullptr, 10}, {"CWRPdf", "CWRPdfTr", 18}, {"CWRJob", nullptr, 14}};
  for (const Family& family : families) {
    SCOPED_TRACE(family.prefix);
    int32_t rows = 0;
    for (const FunctionEntry* e = g_functionTable; e->name != nullptr; ++e) {
      const std::string name = e->name;
      // Names starting with "CWRPdfTr" also start with "CWRPdf", so without the exclusion they
      // would be counted among the PDF rows.
      if (name.rfind(family.prefix, 0) != 0 || (family.exclude != nullptr && name.rfind(family.exclude, 0) == 0)) {
        continue;
      }
      ++rows;
      EXPECT_NE(e->function, nullptr) << name;
    }
    EXPECT_EQ(rows, family.rows);
  }
}

// The loader keeps the engine it loaded first for the life of the process:
// each directory is tried in a process of its own.
KELVU_CHILD_ROLE(jobEngineBeside) {
  testlog::LogCapture log;
  CHandleManager manager{0};
  // The calls find their containers through this global, so it must be set before the first
  // Execute. The manager is local, which is why the global is emptied before the function returns.
  g_handleManager = &manager;
  manager.SetNativeLibPath(args.at(0).c_str());
  std::vector<CArgument> cells(5);
  cells[0].SetString("setStringProperty");
  cells[1].SetLong(0);
  cells[2].SetString("job");
  cells[3].SetString("Title");
  cells[4].SetString("x");
  const std::string beside = args.at(1);
  // Xerces is missing only in the "xalan" case, and only then must the write fail.
  const bool xerces = beside != "xalan";
  CHILD_EXPECT(CWrapper::Execute(5, cells.data(), nullptr, 0) == (xerces ? 1 : 0));
  // Loaded in this order: Xerces, Xalan, the engine.
  std::vector<std::string> loads;
  for (const std::string& message : log.Messages()) {
    if (message.rfind("LoadZubModule(path=", 0) == 0) loads.push_back(message);
  }
  // The engine is loaded last, so looking at the final load message is enough. In the "xalan" case
  // that message belongs to Xerces, because loading stops there.
  const bool loadedEngine = !loads.empty() && loads.back().find("ZubJob32.dll") != std::string::npos;
  CHILD_EXPECT(!loads.empty() && loads[0].find("xerces-c_2_2_0.dll") != std::string::npos);
  if (beside == "both") {
    CHILD_EXPECT(loads.size() == 3 && loads[1].find("Xalan-C_1_5_0.dll") != std::string::npos);
    CHILD_EXPECT(loadedEngine);
    CHILD_EXPECT(!log.Contains("can't load"));
  } else if (xerces) {
    CHILD_EXPECT(log.Contains("can't load Xalan dll or one of its dependencies."));
    CHILD_EXPECT(loadedEngine);
  } else {
    CHILD_EXPECT(log.Contains("can't load Xerces dll or one of its dependencies, wrapper still uninitialized"));
    CHILD_EXPECT(log.Contains("JobWrapper nicht initialisiert"));
    CHILD_EXPECT(!loadedEngine);
  }
  g_handleManager = nullptr;
  return 0;
}

TEST(JobWrapperLibraries, XercesIsNeededXalanOnlyWarned) {
  EXPECT_EQ(RunChild("jobEngineBeside", {StandInDirectory(), "both"}), 0);
  // The directory is named after the library it lacks, the second argument after the one it has.
  EXPECT_EQ(RunChild("jobEngineBeside", {StandInDirectory() + "job-without-xerces/", "xalan"}), 0);
  EXPECT_EQ(RunChild("jobEngineBeside", {StandInDirectory() + "job-without-xalan/", "xerces"}), 0);
}

}  // namespace
