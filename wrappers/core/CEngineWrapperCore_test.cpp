// The core under a description other than the print wrapper's: a wrapper over
// the handle-less print exports with a gap in its list, a prefix sent on to
// "format" and every switch turned.
#include "wrappers/core/CEngineWrapperCore.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/engines/StandInClient.h"
#include "tests/logging/LogCapture.h"
#include "transport/CArgument.h"
#include "wrappers/dispatch/CHandleManager.h"
#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/core/EngineThunk.h"
#include "wrappers/dispatch/WrapperRoutes.h"
#include "wrappers/core/WrapperStub.h"
#include "wrappers/print/PrintEngineExports.h"

namespace {

EngineSlot g_testSlots[] = {
    {"ZubPrGetProperty", {nullptr}},
    {"ZubPrSetProperty", {nullptr}},
    {"ZubPrNoSuchExport", {nullptr}},
    {"ZubPrGetLastError", {nullptr}},
};

const PrefixRule kTestPrefixes[] = {
    {"CTX", "format", "format"},
    {"CT", nullptr, nullptr},
    {nullptr, nullptr, nullptr},
};

WrapperDescription TestDescription() {
  WrapperDescription d{};
  d.className = "CCoreTestWrapper";
  d.engineWord = "Test";
  d.moduleIdent = "print";
  d.exports = g_testSlots;
  d.exportCount = 4;
  d.engine.read = EngineExport<g_testSlots, 0, print_engine::ZubPrGetProperty_t>::Read;
  d.engine.write = EngineExport<g_testSlots, 1, print_engine::ZubPrSetProperty_t>::Write;
  d.engine.lastError = EngineExport<g_testSlots, 3, print_engine::ZubPrGetLastError_t>::Error;
  d.prefixes = kTestPrefixes;
  d.texts.notInitialized = "TestWrapper nicht initialisiert";
  d.texts.bindFailed = "Test wrapper was not initialized";
  d.texts.noJob = "kein Handle bekommen, TestWrapper bleibt uninitialized";
  d.texts.getEntry = PropertyLine::None;
  d.texts.setEntry = PropertyLine::None;
  d.texts.getExit = false;
  d.texts.setExit = false;
  d.switches.retryOnBufferTooSmall = false;
  d.switches.stopBindAtMissingExport = false;
  d.switches.uninitializedWriteResult = 1;
  return d;
}
const WrapperDescription kTestDescription = TestDescription();

class CCoreTestWrapper : public CEngineWrapperCore {
 public:
  CCoreTestWrapper() : CEngineWrapperCore(kTestDescription) {}
};

const WrapperRoute kTestRoutes[] = {
    {"coretest", WrapperSlot::Ocr, NewWrapper<CCoreTestWrapper>},
    {nullptr, WrapperSlot::Ocr, nullptr},
};

// The print stand-in, and routes for the test's own
// job idents.
class StandInFixture : public testing::Test {
 protected:
  void Attach(const WrapperRoute* a_pRoutes) {
    g_handleManager = &manager;
    manager.SetNativeLibPath(KELVU_STANDIN_DIR);
    SetTestWrapperRoutes(a_pRoutes);
    platform::LibraryHandle engine = nullptr;
    ASSERT_TRUE(CWrapper::LoadModule("print", &engine));
    ASSERT_TRUE(control.Bind(engine));
  }

  void TearDown() override {
    SetTestWrapperRoutes(nullptr);
    g_handleManager = nullptr;
  }

  testlog::LogCapture log;
  CHandleManager manager{0};
  StandInClient control;
};

class EngineWrapperCoreTest : public StandInFixture {
 protected:
  void SetUp() override {
    Attach(kTestRoutes);
    control.Reset();
  }

  int32_t Job(const char* a_pCode, const char* a_pName, CArgument* a_pValue) {
    std::vector<CArgument> cells(5);
    cells[0].SetString(a_pCode);
    cells[1].SetLong(0);
    cells[2].SetString("coretest");
    cells[3].SetString(a_pName);
    cells[4] = std::move(*a_pValue);
    const int32_t result = CWrapper::Execute(5, cells.data(), nullptr, 0);
    *a_pValue = std::move(cells[4]);
    return result;
  }
};

TEST_F(EngineWrapperCoreTest, DescriptionDrivesBindingPrefixesAndSwitches) {
  CArgument value;
  value.SetString("plain");
  ASSERT_EQ(Job("setStringProperty", "CTName", &value), 1);
  // A gap in the list is no failure, and the exports after it are bound.
  EXPECT_NE(g_testSlots[3].address.load(), nullptr);
  EXPECT_EQ(g_testSlots[2].address.load(), nullptr);
  EXPECT_STREQ(control.GetText(0, "Name"), "plain");

  // The prefix sent on reaches the print wrapper and its engine job.
  value.SetString("weiter");
  ASSERT_EQ(Job("setStringProperty", "CTXTitle", &value), 1);
  EXPECT_STREQ(control.GetText(control.LastJob(), "Title"), "weiter");
  value.SetString("");
  ASSERT_EQ(Job("getStringProperty", "CTXTitle", &value), 1);
  EXPECT_STREQ(value.Text(), "weiter");

  // No retry on error 47: one read with the dispatcher's size.
  const std::string longText(3000, 'x');
  control.SetText(0, "Long", longText.c_str());
  control.ClearLog();
  value.SetString("unchanged");
  ASSERT_EQ(Job("getStringProperty", "Long", &value), 1);
  EXPECT_STREQ(value.Text(), "unchanged");
  EXPECT_EQ(std::string(control.CallLog()),
            "ZubPrGetProperty(job=0,name=Long,length=1024) -> 0\nZubPrGetLastError(job=0,out=set)\n");

  EXPECT_FALSE(log.Contains("+CCoreTestWrapper::GetProperty"));
  EXPECT_TRUE(log.Contains("+CCoreTestWrapper::Initialize()"));
  EXPECT_TRUE(log.Contains("+CPrintWrapper::GetProperty(Handle="));
}

}  // namespace

// --- The description's fields, one case each --------------------------------
//
// A test-only wrapper over the print stand-in's exports (their own types),
// with its own slots and words, so that its lines and engine calls are told
// apart from the print wrapper's. Each case turns fields of one base
// description and shows what that does to the trace and the engine calls.
namespace {

using namespace print_engine;

EngineSlot g_tableSlots[] = {
    {"ZubPrGetProperty", {nullptr}},    {"ZubPrSetProperty", {nullptr}}, {"ZubPrGetLastError", {nullptr}},
    {"ZubPrJobCreate", {nullptr}},      {"ZubPrJobFree", {nullptr}},     {"ZubPrJobGetProperty", {nullptr}},
    {"ZubPrJobSetProperty", {nullptr}}, {"ZubPrJobGetError", {nullptr}}, {"ZubPrNoSuchExport", {nullptr}},
};
enum TableExport { kRead, kWrite, kLastError, kCreate, kFree, kJobRead, kJobWrite, kJobError, kMissing };

// A create export of this binary: success without a handle, the word it got kept.
int32_t g_createdWith = -1;
int32_t CreateWithoutHandle(int32_t* a_pJob, int32_t a_Argument) {
  g_createdWith = a_Argument;
  *a_pJob = 0;
  return 1;
}
EngineSlot g_localSlots[] = {{"CreateWithoutHandle", {reinterpret_cast<void*>(&CreateWithoutHandle)}}};

int32_t OutputEntry(const char*, int32_t, void*, int32_t) { return 1; }
int32_t OtherEntry(const char*, int32_t, void*, int32_t) { return 1; }

const CallbackEntry kTableCallbacks[] = {
    {"OutputCallback", "MemoryOutputCallback", "MemoryOutputUserdata", reinterpret_cast<const void*>(&OutputEntry)},
    {"OutputCallback", "SecondOutputCallback", "SecondOutputUserdata", reinterpret_cast<const void*>(&OtherEntry)},
    {nullptr, nullptr, nullptr, nullptr},
};
// Held by the engine as texts.
const CallbackEntry kDecimalCallbacks[] = {
    {"OutputCallback", "TextOutputCallback", "TextOutputUserdata", reinterpret_cast<const void*>(&OutputEntry)},
    {nullptr, nullptr, nullptr, nullptr},
};
const CallbackUserdataRow kProbedUserdata[] = {{"MemoryOutputCallback", "CallbackPointer"}, {nullptr, nullptr}};
const CallbackUserdataRow kDirectUserdata[] = {{nullptr, "CallbackPointer"}, {nullptr, nullptr}};
const PrefixRule kTablePrefixes[] = {{"CTB", nullptr, nullptr}, {nullptr, nullptr, nullptr}};

template <int32_t I, typename Fn>
using TableExportOf = EngineExport<g_tableSlots, I, Fn>;

WrapperDescription TableBase() {
  WrapperDescription d{};
  d.className = "CTableWrapper";
  d.engineWord = "Table";
  d.moduleIdent = "print";
  d.exports = g_tableSlots;
  d.exportCount = kMissing;  // the missing export only where a case lists it
  d.engine.read = TableExportOf<kRead, ZubPrGetProperty_t>::Read;
  d.engine.write = TableExportOf<kWrite, ZubPrSetProperty_t>::Write;
  d.engine.lastError = TableExportOf<kLastError, ZubPrGetLastError_t>::Error;
  d.engine.jobRead = TableExportOf<kJobRead, ZubPrJobGetProperty_t>::Read;
  d.engine.jobWrite = TableExportOf<kJobWrite, ZubPrJobSetProperty_t>::Write;
  d.engine.jobError = TableExportOf<kJobError, ZubPrJobGetError_t>::Error;
  d.engine.jobCreate = TableExportOf<kCreate, ZubPrJobCreate_t>::Create;
  d.engine.jobFree = TableExportOf<kFree, ZubPrJobFree_t>::Free;
  d.prefixes = kTablePrefixes;
  d.callbacks.table = kTableCallbacks;
  d.callbacks.userdata = kProbedUserdata;
  d.texts.bindFailed = "Table wrapper was not initialized";
  d.texts.noJob = "kein Handle bekommen, TableWrapper bleibt uninitialized";
  d.texts.notInitialized = "TableWrapper nicht initialisiert";
  d.texts.destructorEntry = "+CTableWrapper::~CTableWrapper()";
  d.texts.destructorExit = "-CTableWrapper::~CTableWrapper()";
  d.switches.jobForm = JobForm::Always;
  d.switches.freeRule = FreeRule::WhileOn;
  return d;
}

WrapperDescription g_tableDescription;

class CTableWrapper : public CEngineWrapperCore {
 public:
  CTableWrapper() : CEngineWrapperCore(g_tableDescription) {}

 protected:
  int32_t JobCreateArgument() const override { return 77; }
};

const WrapperRoute kTableRoutes[] = {
    {"table", WrapperSlot::Ocr, NewWrapper<CTableWrapper>},
    {nullptr, WrapperSlot::Ocr, nullptr},
};

class DescriptionTest : public StandInFixture {
 protected:
  void SetUp() override {
    Attach(kTableRoutes);
    for (const char* name : {"MemoryOutputCallback", "MemoryOutputUserdata", "SecondOutputCallback",
                             "SecondOutputUserdata", "CallbackPointer", "IllegalCallback"}) {
      control.DeclareProperty(name, STANDIN_POINTER);
    }
  }

 public:
  // The cases act through these.
  int32_t Run(std::vector<CArgument>& a_Cells) {
    return CWrapper::Execute(static_cast<int32_t>(a_Cells.size()), a_Cells.data(), nullptr, 0);
  }

  std::vector<CArgument> Cells(const char* a_pCode, const char* a_pName, const char* a_pIdent = "table",
                               int32_t a_Count = 5) {
    std::vector<CArgument> cells(a_Count);
    cells[0].SetString(a_pCode);
    cells[1].SetLong(handle);
    cells[2].SetString(a_pIdent);
    if (a_pName != nullptr) cells[3].SetString(a_pName);
    return cells;
  }

  int32_t SetText(const char* a_pName, const char* a_pText, const char* a_pIdent = "table") {
    std::vector<CArgument> cells = Cells("setStringProperty", a_pName, a_pIdent);
    cells[4].SetString(a_pText);
    return Run(cells);
  }

  int32_t SetNumber(const char* a_pName, int32_t a_Value) {
    std::vector<CArgument> cells = Cells("setIntProperty", a_pName);
    cells[4].SetLong(a_Value);
    return Run(cells);
  }

  int32_t Read(const char* a_pName) {
    std::vector<CArgument> cells = Cells("getIntProperty", a_pName);
    return Run(cells);
  }

  void NewContainer() {
    handle = 0;
    std::vector<CArgument> cells = Cells("getNewHandle", nullptr, "table", 4);
    ASSERT_EQ(Run(cells), 1);
    handle = cells[3].GetLong();
  }

  void Release() {
    std::vector<CArgument> cells = Cells("releaseHandle", nullptr, "table", 3);
    EXPECT_EQ(Run(cells), 1);
  }

  // The job this case's wrapper made: the one the engine made last.
  std::string Job() const { return std::to_string(control.LastJob()); }
  std::string Handle() const { return std::to_string(handle); }

  int32_t handle = 0;
};

struct DescriptionCase {
  const char* field;
  void (*configure)(WrapperDescription&);
  // Runs on a fresh container and engine; the container is released after.
  void (*act)(DescriptionTest&);
  // Lines expected in the trace and in the engine's call log ("$job",
  // "$handle" and "$entry" stand for the case's engine job, its container and
  // the callback entry's address), and lines expected in neither: one that
  // names an export or its arguments ("Zub...", "name=...", "length=...") is
  // looked for in the call log, any other as the start of a trace line.
  std::vector<std::string> traced;
  std::vector<std::string> called;
  std::vector<std::string> absent;
};

std::string Expand(std::string a_Text, const std::string& a_Job, const std::string& a_Handle) {
  const std::string entry = std::to_string(reinterpret_cast<intptr_t>(&OutputEntry));
  for (auto [key, value] :
       {std::pair<std::string, std::string>{"$job", a_Job}, {"$handle", a_Handle}, {"$entry", entry}}) {
    for (size_t at = a_Text.find(key); at != std::string::npos; at = a_Text.find(key))
      a_Text.replace(at, key.size(), value);
  }
  return a_Text;
}

void WriteTitle(DescriptionTest& t) { EXPECT_EQ(t.SetText("Title", "x"), 1); }
void Activate(DescriptionTest& t) { EXPECT_EQ(t.SetText("ActivateCallback", "OutputCallback"), 1); }
void WriteRefused(DescriptionTest& t) { EXPECT_EQ(t.SetText("Title", "x"), 0); }
void Deactivate(DescriptionTest& t) {
  Activate(t);
  t.SetText("DeactivateCallback", "OutputCallback");
}
void ReadUnknown(DescriptionTest& t) { EXPECT_EQ(t.Read("Unknown"), 0); }
void ReadLong(DescriptionTest& t) {
  const std::string text(3000, 'x');
  ASSERT_EQ(t.SetText("Long", text.c_str()), 1);
  std::vector<CArgument> cells = t.Cells("getStringProperty", "Long");
  EXPECT_EQ(t.Run(cells), 1);
}
void ActivateUnknown(DescriptionTest& t) { EXPECT_EQ(t.SetText("ActivateCallback", "Nope"), 0); }
void Userdata(DescriptionTest& t) { EXPECT_EQ(t.SetNumber("CallbackUserdata", 0), 1); }
void ReadEmptyName(DescriptionTest& t) { EXPECT_EQ(t.Read(""), 0); }
void RunJobError(DescriptionTest& t) {
  ASSERT_EQ(t.SetText("CWRFunction", "CWRPrintJobGetError"), 1);
  std::vector<CArgument> cells = t.Cells("getIntProperty", "CWRExecute");
  t.Run(cells);
}
void ExecuteWithoutFunction(DescriptionTest& t) {
  EXPECT_EQ(t.Read("CWRExecute"), 0);
  EXPECT_EQ(t.SetNumber("CWRExecute", 0), 0);
}
// The print wrapper's rows are bound once it has been initialised.
void FreeThroughFunctionTable(DescriptionTest& t) {
  ASSERT_EQ(t.SetText("Title", "p", "format"), 1);
  WriteTitle(t);
}

const DescriptionCase kDescriptionCases[] = {
    {"the base: entry and exit lines, the job form, free while on",
     [](WrapperDescription&) {},
     WriteTitle,
     {"+CTableWrapper::SetProperty(Handle=$handle,Property=\"Title\")", "-CTableWrapper::SetProperty(Title)",
      "verwende Table-Handle $job", "gebe Table-Handle $job frei", "+CTableWrapper::~CTableWrapper()"},
     {"ZubPrJobCreate(reserved=77) -> 1 job=$job", "ZubPrJobSetProperty(job=$job,name=Title,value=x,length=2) -> 1",
      "ZubPrJobFree(job=$job) -> 1"},
     {}},
    {"texts.getEntry NameOnly, no exit line",
     [](WrapperDescription& d) {
       d.texts.getEntry = PropertyLine::NameOnly;
       d.texts.getExit = false;
     },
     ReadUnknown,
     {"+CTableWrapper::GetProperty(Unknown)", "GetProperty failed"},
     {},
     {"-CTableWrapper::GetProperty(Unknown)", "+CTableWrapper::GetProperty(Handle="}},
    {"texts.getFailed in the wrapper's words",
     [](WrapperDescription& d) { d.texts.getFailed = "CTableWrapper::GetProperty failed"; },
     ReadUnknown,
     {"CTableWrapper::GetProperty failed"},
     {},
     {"GetProperty failed"}},
    {"texts.retryLine off: the doubling stays",
     [](WrapperDescription& d) {
       d.texts.retryLine = false;
       d.texts.getEntry = PropertyLine::None;
     },
     ReadLong,
     {},
     {"name=Long,length=2048) -> 0", "name=Long,length=4096) -> 1"},
     {"GetProperty(Long): Rekursiver Aufruf mit neuer Bufferl\xE4nge 2048."}},
    {"switches.retryOnBufferTooSmall off: one read",
     [](WrapperDescription& d) { d.switches.retryOnBufferTooSmall = false; },
     ReadLong,
     {},
     {"name=Long,length=1024) -> 0"},
     {"length=2048"}},
    {"texts.loadFailed of a library that is not there",
     [](WrapperDescription& d) {
       d.moduleIdent = "jawt";  // no such library among the stand-ins
       d.texts.loadFailed = "can't load library, wrapper still uninitialized";
     },
     WriteRefused,
     {"can't load library, wrapper still uninitialized", "TableWrapper nicht initialisiert"},
     {},
     {"can't load dll", "ZubPr"}},
    {"switches.jobForm None: the handle-less exports",
     [](WrapperDescription& d) {
       d.switches.jobForm = JobForm::None;
       d.switches.freeRule = FreeRule::Always;
       d.texts.freeLine = false;
     },
     WriteTitle,
     {},
     {"ZubPrSetProperty(job=0,name=Title,value=x,length=-1) -> 1", "ZubPrJobFree(job=0) -> 0"},
     {"ZubPrJobCreate", "gebe Table-Handle"}},
    {"switches.jobForm WhenCreateBound without the create export",
     [](WrapperDescription& d) {
       d.exportCount = kMissing + 1;
       d.switches.stopBindAtMissingExport = false;
       d.switches.jobForm = JobForm::WhenCreateBound;
       d.switches.jobCreateExport = kMissing;
       d.texts.noJobForm = "verwende altes table-Interface (ohne table-Handle)";
     },
     WriteTitle,
     {"verwende altes table-Interface (ohne table-Handle)"},
     {"ZubPrSetProperty(job=0,name=Title,value=x,length=-1) -> 1"},
     {"ZubPrJobCreate", "ZubPrJobFree"}},
    {"switches.jobForm WhenCreateBound with it",
     [](WrapperDescription& d) {
       d.switches.jobForm = JobForm::WhenCreateBound;
       d.switches.jobCreateExport = kCreate;
     },
     WriteTitle,
     {"verwende Table-Handle $job"},
     {"ZubPrJobSetProperty(job=$job,name=Title,value=x,length=2) -> 1"},
     {}},
    {"switches.jobNeedsHandle off: a job 0 counts",
     [](WrapperDescription& d) {
       d.engine.jobCreate = EngineExport<g_localSlots, 0, decltype(CreateWithoutHandle)>::Create;
       d.switches.jobNeedsHandle = false;
     },
     WriteTitle,
     {"verwende Table-Handle 0"},
     {"ZubPrJobSetProperty(job=0,name=Title,value=x,length=2) -> 1"},
     {"kein Handle bekommen"}},
    {"switches.jobNeedsHandle on: a job 0 fails with the one line",
     [](WrapperDescription& d) {
       d.engine.jobCreate = EngineExport<g_localSlots, 0, decltype(CreateWithoutHandle)>::Create;
     },
     WriteRefused,
     {"kein Handle bekommen, TableWrapper bleibt uninitialized", "TableWrapper nicht initialisiert",
      "gebe Table-Handle 0 frei"},
     {"ZubPrJobFree(job=0)"},
     {"Table wrapper was not initialized", "ZubPrJobSetProperty"}},
    {"switches.freeRule Never",
     [](WrapperDescription& d) { d.switches.freeRule = FreeRule::Never; },
     WriteTitle,
     {"-CTableWrapper::~CTableWrapper()"},
     {},
     {"ZubPrJobFree", "gebe Table-Handle"}},
    {"switches.freeRule ThroughSetProperty: the function table frees",
     [](WrapperDescription& d) {
       d.switches.freeRule = FreeRule::ThroughSetProperty;
       d.switches.jobFreeFunction = "CWRPrintJobFree";
     },
     FreeThroughFunctionTable,
     {"gebe Table-Handle $job frei", "+CWrapper::ExecuteFunction() ptr="},
     {"ZubPrJobFree(job=$job) -> 1"},
     {}},
    {"callbacks: every row of the name, as pointers",
     [](WrapperDescription&) {},
     Activate,
     {},
     {"ZubPrJobSetProperty(job=$job,name=MemoryOutputCallback,value=pointer,length=0) -> 1",
      "name=MemoryOutputUserdata,value=pointer,", "name=SecondOutputCallback,value=pointer,",
      "name=SecondOutputUserdata,value=pointer,"},
     {}},
    {"callbacks.form DecimalText, switched on and off",
     [](WrapperDescription& d) {
       d.callbacks.table = kDecimalCallbacks;
       d.callbacks.form = CallbackForm::DecimalText;
     },
     Deactivate,
     {},
     {"ZubPrJobSetProperty(job=$job,name=TextOutputCallback,value=$entry,length=",
      "ZubPrJobSetProperty(job=$job,name=TextOutputCallback,value=,length=1) -> 1",
      "ZubPrJobSetProperty(job=$job,name=TextOutputUserdata,value=,length=1) -> 1"},
     {}},
    {"callbacks.match FirstRow",
     [](WrapperDescription& d) { d.callbacks.match = CallbackMatch::FirstRow; },
     Activate,
     {},
     {"name=MemoryOutputUserdata,"},
     {"SecondOutputCallback"}},
    {"callbacks.illegalCallback",
     [](WrapperDescription& d) { d.callbacks.illegalCallback = "IllegalCallback"; },
     ActivateUnknown,
     {},
     {"ZubPrJobSetProperty(job=$job,name=IllegalCallback,value=null,length=0) -> 1"},
     {}},
    {"callbacks.userdata probed: an engine without the callback gets nothing",
     [](WrapperDescription&) {},
     Userdata,
     {},
     {"ZubPrJobGetProperty(job=$job,name=MemoryOutputCallback,length=8) -> 0"},
     {"name=CallbackPointer"}},
    {"callbacks.userdata written without asking",
     [](WrapperDescription& d) { d.callbacks.userdata = kDirectUserdata; },
     Userdata,
     {},
     {"ZubPrJobSetProperty(job=$job,name=CallbackPointer,value=null,length=0) -> 1"},
     {"ZubPrJobGetProperty"}},
    {"switches.refusesEmptyName with texts.emptyNameWord",
     [](WrapperDescription& d) {
       d.switches.refusesEmptyName = true;
       d.texts.emptyNameWord = "Table-Wrapper";
     },
     ReadEmptyName,
     {"CTableWrapper::GetProperty(a_Property=\"\": Table-Wrapper nicht initialisiert oder Funktion nicht gefunden"},
     {},
     {"GetProperty failed", "name=,"}},
    {"switches.containerOnRemoteGet",
     [](WrapperDescription& d) { d.switches.containerOnRemoteGet = true; },
     RunJobError,
     {},
     {"ZubPrJobGetError(job=$handle,out=set)"},
     {}},
    {"texts.function: the class line in place of the family's",
     [](WrapperDescription& d) {
       d.texts.function = {false, false, false, false, true};
     },
     RunJobError,
     {"CTableWrapper::SetProperty(Handle=$handle,Property=\"CWRFunction\",Value=\"CWRPrintJobGetError\")"},
     {"ZubPrJobGetError(job=0,out=set)"},
     {"SetProperty(Handle=$handle,Property=\"Function\"", "verwende Jobhandle", "Funktion CWRPrintJobGetError"}},
    {"texts.noFrameOnGet none and switches.setFailedOnEngineOnly",
     [](WrapperDescription& d) {
       d.texts.noFrameOnGet = nullptr;
       d.switches.setFailedOnEngineOnly = true;
     },
     ExecuteWithoutFunction,
     {"keine Funktion f\xFCr Execute()"},
     {},
     {"GetProperty failed", "SetProperty failed"}},
};

TEST_F(DescriptionTest, EachFieldShowsInTheTraceAndTheEngineCalls) {
  for (const DescriptionCase& c : kDescriptionCases) {
    SCOPED_TRACE(c.field);
    g_tableDescription = TableBase();
    c.configure(g_tableDescription);
    control.Reset();
    log.Clear();
    NewContainer();
    c.act(*this);
    const std::string job = Job();
    Release();
    const std::string calls = control.CallLog();
    for (const std::string& line : c.traced) {
      EXPECT_TRUE(log.Contains(Expand(line, job, Handle()))) << Expand(line, job, Handle());
    }
    for (const std::string& line : c.called) {
      EXPECT_NE(calls.find(Expand(line, job, Handle())), std::string::npos) << Expand(line, job, Handle()) << "\n"
                                                                            << calls;
    }
    for (const std::string& line : c.absent) {
      const std::string text = Expand(line, job, Handle());
      if (text.rfind("Zub", 0) == 0 || text.rfind("name=", 0) == 0 || text.rfind("length=", 0) == 0) {
        EXPECT_EQ(calls.find(text), std::string::npos) << text << "\n" << calls;
      } else {
        for (const std::string& message : log.Messages()) EXPECT_NE(message.rfind(text, 0), 0u) << message;
      }
    }
  }
}

}  // namespace

// --- Engine calls through the export's own type ------------------------------
namespace {

std::string g_received;

int32_t ReadPlain(const char* a_pName, char* a_pBuffer, int32_t a_Length) {
  g_received =
      std::string("read ") + a_pName + " " + std::to_string(a_Length) + (a_pBuffer != nullptr ? " buffer" : "");
  return 1;
}
int32_t ReadWindow(int32_t a_Window, const char* a_pName, void*, int32_t a_Length) {
  g_received = "read window=" + std::to_string(a_Window) + " " + a_pName + " " + std::to_string(a_Length);
  return 1;
}
int32_t WritePlain(const char* a_pName, const void*) {
  g_received = std::string("write ") + a_pName;
  return 1;
}
int32_t WriteJobNoLength(int32_t a_Job, const char* a_pName, const void*) {
  g_received = "write job=" + std::to_string(a_Job) + " " + a_pName;
  return 1;
}
int32_t WriteJob(int32_t a_Job, const char* a_pName, const void*, int32_t a_Length) {
  g_received = "write job=" + std::to_string(a_Job) + " " + a_pName + " " + std::to_string(a_Length);
  return 1;
}
int32_t ErrorPlain(int32_t* a_pError) {
  *a_pError = 47;
  g_received = "error";
  return 1;
}
int32_t CreateAlone(int32_t* a_pJob) {
  *a_pJob = 9;
  g_received = "create";
  return 1;
}
int32_t CreateWithParent(int32_t* a_pJob, int32_t a_Parent) {
  *a_pJob = 9;
  g_received = "create parent=" + std::to_string(a_Parent);
  return 1;
}
int16_t Answer16(int32_t a_Value) { return static_cast<int16_t>(a_Value); }
void NoAnswer(int32_t a_Value) { g_received = "no answer " + std::to_string(a_Value); }

EngineSlot g_shapeSlots[] = {
    {"ReadPlain", {reinterpret_cast<void*>(&ReadPlain)}},
    {"ReadWindow", {reinterpret_cast<void*>(&ReadWindow)}},
    {"WritePlain", {reinterpret_cast<void*>(&WritePlain)}},
    {"WriteJobNoLength", {reinterpret_cast<void*>(&WriteJobNoLength)}},
    {"WriteJob", {reinterpret_cast<void*>(&WriteJob)}},
    {"ErrorPlain", {reinterpret_cast<void*>(&ErrorPlain)}},
    {"CreateAlone", {reinterpret_cast<void*>(&CreateAlone)}},
    {"CreateWithParent", {reinterpret_cast<void*>(&CreateWithParent)}},
    {"Answer16", {reinterpret_cast<void*>(&Answer16)}},
    {"NoAnswer", {reinterpret_cast<void*>(&NoAnswer)}},
    {"Unbound", {nullptr}},
};

template <int32_t I, auto& F>
using Shape = EngineExport<g_shapeSlots, I, std::remove_pointer_t<decltype(+F)>>;

TEST(EngineExportTest, EachShapeGetsWhatItsParametersTake) {
  char buffer[8];
  int32_t word = 0;
  struct Case {
    const char* shape;
    std::function<int32_t()> call;
    const char* received;
  } cases[] = {
      {"read (name, buffer, length)", [&] { return Shape<0, ReadPlain>::Read(5, "A", buffer, 8); }, "read A 8 buffer"},
      {"read (window, name, buffer, length)", [&] { return Shape<1, ReadWindow>::Read(5, "A", buffer, 8); },
       "read window=5 A 8"},
      {"write (name, value)", [&] { return Shape<2, WritePlain>::Write(5, "A", "v", 2); }, "write A"},
      {"write (job, name, value)", [&] { return Shape<3, WriteJobNoLength>::Write(5, "A", "v", 2); }, "write job=5 A"},
      {"write (job, name, value, length)", [&] { return Shape<4, WriteJob>::Write(5, "A", "v", 2); },
       "write job=5 A 2"},
      {"error (out)", [&] { return Shape<5, ErrorPlain>::Error(5, &word); }, "error"},
      {"create (job)", [&] { return Shape<6, CreateAlone>::Create(&word, 3); }, "create"},
      {"create (job, parent)", [&] { return Shape<7, CreateWithParent>::Create(&word, 3); }, "create parent=3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    g_received.clear();
    EXPECT_EQ(c.call(), 1);
    EXPECT_EQ(g_received, c.received);
  }
  // An export that is not bound answers 0 and is not called.
  g_received.clear();
  EXPECT_EQ((EngineExport<g_shapeSlots, 10, decltype(WriteJob)>::Write(5, "A", "v", 2)), 0);
  EXPECT_EQ(g_received, "");
}

TEST(EngineThunkTest, SixteenBitResultsAreWidenedAndNoResultAnswers1) {
  EXPECT_EQ((EngineThunk<g_shapeSlots, 8, decltype(Answer16), 0>(-2, 0, 0, 0)), -2);
  EXPECT_EQ((EngineThunk<g_shapeSlots, 8, decltype(Answer16), 0>(0x18000, 0, 0, 0)), -0x8000);
  g_received.clear();
  EXPECT_EQ((EngineThunk<g_shapeSlots, 9, decltype(NoAnswer), 0>(4, 0, 0, 0)), 1);
  EXPECT_EQ(g_received, "no answer 4");
  g_received.clear();
  EXPECT_EQ((EngineThunk<g_shapeSlots, 10, decltype(NoAnswer), 0>(4, 0, 0, 0)), 0);
  EXPECT_EQ(g_received, "");
}

// --- Function-table stubs -----------------------------------------------------

// A member as the stubs call it: the job handle and a number, through the
// output slot.
class CStubTableWrapper : public CTableWrapper {
 public:
  int32_t JobInto(int32_t* a_pOut, int32_t a_Extra) {
    if (a_pOut == nullptr) return 0;
    *a_pOut = GetJobHandle() + a_Extra;
    return 1;
  }
};

CStubTableWrapper* StubWrapperOf(CWrapper& a_Container) {
  return dynamic_cast<CStubTableWrapper*>(a_Container.GetWrapperForIdent("table"));
}

const WrapperRoute kStubRoutes[] = {
    {"table", WrapperSlot::Ocr, NewWrapper<CStubTableWrapper>},
    {nullptr, WrapperSlot::Ocr, nullptr},
};

TEST_F(DescriptionTest, AStubResolvesTheHandleAndTakesTheWrapperThroughTheGetter) {
  SetTestWrapperRoutes(kStubRoutes);
  g_tableDescription = TableBase();
  control.Reset();
  NewContainer();
  constexpr auto stub = &WrapperStub<&StubWrapperOf, &CStubTableWrapper::JobInto, 2>;
  int32_t out = 0;
  // The first use makes and initialises the wrapper.
  EXPECT_EQ(stub(handle, reinterpret_cast<intptr_t>(&out), 5, 0), 1);
  EXPECT_EQ(out, control.LastJob() + 5);
  EXPECT_TRUE(log.Contains("+CTableWrapper::Initialize()"));
  // A pointer only in the output slot; a handle that names no container.
  constexpr auto misplaced = &WrapperStub<&StubWrapperOf, &CStubTableWrapper::JobInto, 3>;
  EXPECT_EQ(misplaced(handle, reinterpret_cast<intptr_t>(&out), 5, 0), 0);
  EXPECT_EQ(stub(handle + 1000, reinterpret_cast<intptr_t>(&out), 5, 0), 0);
  EXPECT_EQ(stub(intptr_t{1} << 40, reinterpret_cast<intptr_t>(&out), 5, 0), 0);
  Release();
}

}  // namespace
