// The GS, E-PDF, diff, crypt and printer-driver API wrappers against their
// stand-in engines, with jobs sent through CWrapper::Execute as a host sends
// them.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "tests/engines/StandInClient.h"
#include "tests/logging/LogCapture.h"
#include "transport/CArgument.h"
#include "transport/TestProcess.h"
#include "wrappers/crypt/CCryptWrapper.h"
#include "wrappers/diff/CDiffWrapper.h"
#include "wrappers/epdf/CEpdfWrapper.h"
#include "wrappers/gs/CGsWrapper.h"
#include "wrappers/dispatch/CHandleManager.h"
#include "wrappers/trovix/CTrovixApiWrapper.h"
#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/dispatch/ForwardCallback.h"
#include "wrappers/dispatch/FunctionTable.h"
#include "wrappers/dispatch/ModuleTable.h"

// None of these engines calls back.
void ForwardCallback(int32_t, CArgument*) {}

namespace {

// Job idents; each is also its engine's module ident.
const char* const kIdents[] = {"gs", "crypt", "diff", "epdf", "trovixApi", "tiftrovixApi"};

int32_t Count(const std::string& a_Text, const std::string& a_Part) {
  int32_t count = 0;
  for (size_t at = a_Text.find(a_Part); at != std::string::npos; at = a_Text.find(a_Part, at + 1)) ++count;
  return count;
}

std::string Replace(std::string a_Text, const std::string& a_Key, const std::string& a_Value) {
  for (size_t at = a_Text.find(a_Key); at != std::string::npos; at = a_Text.find(a_Key, at + a_Value.size()))
    a_Text.replace(at, a_Key.size(), a_Value);
  return a_Text;
}

// The jobs of a client on one container; `engine` is the stand-in behind the ident.
class Client {
 public:
  Client(const char* a_pIdent, int32_t a_Handle) : ident(a_pIdent), handle(a_Handle) {}

  std::vector<CArgument> Cells(const char* a_pCode, const char* a_pName) const {
    std::vector<CArgument> cells(5);
    cells[0].SetString(a_pCode);
    cells[1].SetLong(handle);
    cells[2].SetString(ident);
    if (a_pName != nullptr) cells[3].SetString(a_pName);
    return cells;
  }
  static int32_t Run(std::vector<CArgument>& a_Cells) {
    return CWrapper::Execute(static_cast<int32_t>(a_Cells.size()), a_Cells.data(), nullptr, 1);
  }
  int32_t SetText(const char* a_pName, const char* a_pText) const {
    std::vector<CArgument> cells = Cells("setStringProperty", a_pName);
    if (a_pText != nullptr) cells[4].SetString(a_pText);
    return Run(cells);
  }
  int32_t SetNumber(const char* a_pName, int32_t a_Value) const {
    std::vector<CArgument> cells = Cells("setIntProperty", a_pName);
    cells[4].SetLong(a_Value);
    return Run(cells);
  }
  // The text read; "<failed>" when the read failed.
  std::string GetText(const char* a_pName) const {
    std::vector<CArgument> cells = Cells("getStringProperty", a_pName);
    cells[4].SetString("<failed>");
    Run(cells);
    return cells[4].Text();
  }
  int32_t GetNumber(const char* a_pName, int32_t* a_pValue = nullptr) const {
    std::vector<CArgument> cells = Cells("getIntProperty", a_pName);
    const int32_t result = Run(cells);
    if (a_pValue != nullptr) *a_pValue = static_cast<int32_t>(cells[4].GetLong());
    return result;
  }
  int32_t Select(const char* a_pFunction) const { return SetText("CWRFunction", a_pFunction); }

  const char* ident;
  int32_t handle;
};

class EngineWrappersTest : public testing::Test {
 protected:
  void SetUp() override {
    g_handleManager = &manager;
    manager.SetNativeLibPath(KELVU_STANDIN_DIR);
    for (const char* ident : kIdents) {
      platform::LibraryHandle library = nullptr;
      ASSERT_TRUE(CWrapper::LoadModule(ident, &library)) << ident;
      ASSERT_TRUE(engines[ident].Bind(library)) << ident;
      engines[ident].Reset();
    }
  }

  void TearDown() override { g_handleManager = nullptr; }

  // A new container, its first job made with `a_Parent` as parent handle.
  Client NewClient(const char* a_pIdent, int32_t a_Parent = 0) {
    std::vector<CArgument> cells(5);
    cells[0].SetString("getNewHandle");
    cells[1].SetLong(0);
    cells[2].SetString(a_pIdent);
    cells[4].SetLong(a_Parent);
    EXPECT_EQ(Client::Run(cells), 1);
    return Client(a_pIdent, static_cast<int32_t>(cells[3].GetLong()));
  }

  void Release(const Client& a_Client) {
    std::vector<CArgument> cells(3);
    cells[0].SetString("releaseHandle");
    cells[1].SetLong(a_Client.handle);
    cells[2].SetString(a_Client.ident);
    EXPECT_EQ(Client::Run(cells), 1);
  }

  StandInClient& Engine(const char* a_pIdent) { return engines[a_pIdent]; }
  std::string EngineLog(const char* a_pIdent) { return Engine(a_pIdent).CallLog(); }
  bool LogHas(const char* a_pIdent, const std::string& a_Line) {
    return EngineLog(a_pIdent).find(a_Line) != std::string::npos;
  }

  testlog::LogCapture log;
  CHandleManager manager{0};
  std::map<std::string, StandInClient> engines;
};

// Plain names are mapped to their job twins where the wrapper maps them, and
// job rows get the engine job in argument 1 where the wrapper puts it there.
TEST_F(EngineWrappersTest, FunctionsByNameReachTheirExportsWithTheJobWhereTheWrapperGivesIt) {
  struct Case {
    const char* ident;
    const char* function;
    int32_t selected;
    int32_t executed;
    const char* engineCall;  // "$job": the container's engine job; none: no engine call
  } cases[] = {
      {"gs", "CWRGsExecute", 1, 1, "ZubGsExecute(job=0)"},
      {"gs", "CWRGsJobExecute", 1, 1, "ZubGsJobExecute(job=0)"},  // gs fills no argument 1
      {"gs", "CWRGsGetVersion", 1, 1, "ZubGsGetVersion(job=0,out=set)"},
      {"crypt", "CWRCrypt", 1, 1, "ZubCrJobCrypt(job=$job)"},
      {"crypt", "CWRCryptGetError", 1, 1, "ZubCrJobGetError(job=$job,out=set)"},
      {"crypt", "CWRCryptGetVersion", 1, 1, "ZubCrGetVersion(job=0,out=set)"},
      {"diff", "CWRDiffCompare", 1, 1, "ZubDiffJobCompare(job=$job)"},
      {"diff", "CWRDiffGetLastError", 1, 1, "ZubDiffJobGetError(job=$job,out=set)"},
      {"diff", "CWRDiffLastErrorText", 1, 0, "ZubDiffGetLastErrorText(job=0,length=4)"},
      {"diff", "CWRDiff", 0, 0, nullptr},  // the engine's list names a twin no row has
      {"epdf", "CWREpdfGetEPdf", 1, 1, "ZubEpdfJobGetEPdf(job=$job)"},
      {"epdf", "CWREpdfIsEPdf", 1, 0, nullptr},  // its twin's export is bound by no one
      {"epdf", "CWREpdfGetEmbeddedFile", 1, 1, "ZubEpdfGetEmbeddedFile(word=0)\nZubEpdfGetEmbeddedFile(job=0)"},
      {"epdf", "CWREpdfJobGetEmbeddedFile", 1, 1, "ZubEpdfJobGetEmbeddedFile(word=0)\nZubEpdfJobGetEmbeddedFile(job=$job)"},
      {"trovixApi", "CWRPdfTrPrint", 1, 1, "ZubPdfTrJobPrint(job=$job)"},
      {"trovixApi", "CWRPdfTrGetError", 1, 1, "ZubPdfTrJobGetError(job=$job,out=set)"},
      {"trovixApi", "CWRPdfTrAPIGetVersion", 1, 1, "ZubPdfTrAPIGetVersion(job=0,out=set)"},
      // A row called without a name hands the driver none.
      {"trovixApi", "CWRPdfTrGetProperty", 1, 0, "ZubPdfTrJobGetPropertyA(job=$job,name=(null),length=4) -> 0"},
      {"tiftrovixApi", "CWRTifTrStart", 1, 1, "ZubTiffTrJobStart(job=$job)"},
      {"tiftrovixApi", "CWRTifTrJobFree", 1, 1, "ZubTiffTrJobFree(job=$job) -> 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ident) + " " + c.function);
    const Client client = NewClient(c.ident);
    ASSERT_EQ(client.SetText("Title", "x"), 1);
    const std::string job = std::to_string(Engine(c.ident).LastJob());
    Engine(c.ident).ClearLog();
    EXPECT_EQ(client.Select(c.function), c.selected);
    EXPECT_EQ(client.GetNumber("CWRExecute"), c.executed);
    const std::string calls = EngineLog(c.ident);
    if (c.engineCall != nullptr) {
      EXPECT_NE(calls.find(Replace(c.engineCall, "$job", job)), std::string::npos) << calls;
    } else {
      EXPECT_EQ(calls, "");
    }
    EXPECT_FALSE(LookupWrapper(client.handle)->HasCallFrame());
    Release(client);
  }
}

TEST_F(EngineWrappersTest, PrefixesAreStrippedAndReadPrefixesGoThroughTheDispatcher) {
  struct Case {
    const char* ident;
    const char* prefixed;
  } cases[] = {
      {"gs", "CGSTitle"},          {"gs", "CWRGsTitle"},           {"crypt", "CCRTitle"},
      {"crypt", "CWRCryptTitle"},  {"diff", "CDIFFTitle"},         {"diff", "CWRDiffTitle"},
      {"epdf", "CEPDFTitle"},      {"epdf", "CWREpdfTitle"},       {"trovixApi", "CPDFTRTitle"},
      {"trovixApi", "CWRPdfTrTitle"}, {"tiftrovixApi", "CTIFTRTitle"}, {"tiftrovixApi", "CWRTifTrTitle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefixed);
    const Client client = NewClient(c.ident);
    ASSERT_EQ(client.SetText(c.prefixed, "v"), 1);
    EXPECT_STREQ(Engine(c.ident).GetText(Engine(c.ident).LastJob(), "Title"), "v");
    EXPECT_EQ(client.GetText(c.prefixed), "v");
    Release(client);
  }
  // The diff wrapper's entry line shows the read coming back with the rest.
  EXPECT_TRUE(log.Contains("+CDiffWrapper::GetProperty(CDIFFTitle)"));
  EXPECT_TRUE(log.Contains("+CDiffWrapper::GetProperty(Title)"));
}

TEST_F(EngineWrappersTest, EmptyAndAbsentNamesFailAndOnlyThePrinterDriversReadThem) {
  for (const char* ident : kIdents) {
    SCOPED_TRACE(ident);
    const Client client = NewClient(ident);
    ASSERT_EQ(client.SetText("Title", "x"), 1);
    Engine(ident).ClearLog();
    for (const char* name : {"", static_cast<const char*>(nullptr)}) {
      EXPECT_EQ(client.SetText(name, "v"), 0);
      EXPECT_EQ(client.GetNumber(name), 0);
      EXPECT_EQ(client.GetText(name), "<failed>");
    }
    // A printer driver is asked for the empty name, an absent one too, and
    // its answer does not count; no other engine hears of such names.
    const std::string calls = EngineLog(ident);
    if (std::string(ident).find("trovixApi") != std::string::npos) {
      const std::string read = ident == std::string("trovixApi") ? "ZubPdfTrJobGetPropertyA(" : "ZubTiffTrJobGetPropertyA(";
      EXPECT_EQ(Count(calls, read), 4) << calls;
      EXPECT_EQ(Count(calls, ",name=,"), 4) << calls;
    } else {
      EXPECT_EQ(calls, "");
    }
    Release(client);
  }
  for (const char* word : {"Crypt-Wrapper", "Diff-Wrapper", "ePdf-Wrapper"}) {
    EXPECT_TRUE(log.Contains(std::string("GetProperty(a_Property=\"(null)\": ") + word +
                             " nicht initialisiert oder Funktion nicht gefunden"))
        << word;
  }
}

TEST_F(EngineWrappersTest, TheEngineJobIsCreatedAndFreedByEachWrappersRule) {
  struct Case {
    const char* ident;
    bool createFails;
    std::vector<std::string> called;  // "$job": the job made
    std::vector<std::string> traced;
    const char* notCalled;
  } cases[] = {
      {"gs", false, {"ZubGsJobCreate(reserved=0) -> 1 job=$job", "ZubGsJobFree(job=$job) -> 1"},
       {"verwende Gs-Handle $job", "gebe Gs-Handle $job frei", "-CGsWrapper()::~CGsWrapper()"}, nullptr},
      // Freed also without a job.
      {"gs", true, {"ZubGsJobFree(job=0) -> 0"}, {"kein Handle bekommen, Gs bleibt uninitialized"}, nullptr},
      {"crypt", false, {"ZubCrJobCreate(reserved=0) -> 1 job=$job", "ZubCrJobFree(job=$job) -> 1"},
       {"verwende Crypt-Handle $job", "gebe Crypt-Handle $job frei"}, nullptr},
      {"diff", false, {"ZubDiffJobCreate(reserved=0) -> 1 job=$job", "ZubDiffJobFree(job=$job) -> 1"},
       {"verwende Diff-Handle $job", "gebe Diff-Handle $job frei", "-CDiffWrapper::~CDiffWrapper()"}, nullptr},
      // Freed through "CWRFunction" and "CWRExecute" of its own.
      {"epdf", false, {"ZubEpdfJobCreate(reserved=0) -> 1 job=$job", "ZubEpdfJobFree(job=$job) -> 1"},
       {"gebe ePdf-Handle $job frei", "+CEPdfWrapper::~CEpdfWrapper()", "Function mit 1 Argumenten"}, nullptr},
      // Not initialised: frees nothing.
      {"epdf", true, {}, {"kein Handle bekommen, ePdfWrapper bleibt uninitialized"}, "ZubEpdfJobFree"},
      {"trovixApi", false, {"ZubPdfTrJobCreate(parent=77) -> 1 job=$job", "ZubPdfTrJobFree(job=$job) -> 1"},
       {"verwende TrovixApi-Handle $job", "gebe TrovixApi-Handle $job frei",
        "-CPdfTrovixApiWrapper()::~CPdfTrovixApiWrapper()"},
       nullptr},
      {"tiftrovixApi", false, {"ZubTiffTrJobCreate(parent=77) -> 1 job=$job", "ZubTiffTrJobFree(job=$job) -> 1"},
       {"+CTifTrovixApiWrapper::~CTifTrovixApiWrapper()"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ident) + (c.createFails ? " without a job" : ""));
    StandInClient& engine = Engine(c.ident);
    engine.Reset();
    log.Clear();
    const char* createExport = std::string(c.ident) == "gs" ? "ZubGsJobCreate" : "ZubEpdfJobCreate";
    if (c.createFails) engine.FailExport(createExport, 5);
    const Client client = NewClient(c.ident, 77);
    EXPECT_EQ(client.SetText("Title", "x"), c.createFails ? 0 : 1);
    const std::string job = std::to_string(engine.LastJob());
    Release(client);
    if (c.createFails) engine.FailExport(createExport, 0);
    const std::string calls = EngineLog(c.ident);
    for (const std::string& line : c.called) {
      EXPECT_NE(calls.find(Replace(line, "$job", job)), std::string::npos) << line << "\n" << calls;
    }
    for (const std::string& line : c.traced) EXPECT_TRUE(log.Contains(Replace(line, "$job", job))) << line;
    if (c.notCalled != nullptr) {
      EXPECT_EQ(calls.find(c.notCalled), std::string::npos) << calls;
    }
  }
}

// A library that lacks one export of the list: binding stops there, every
// job fails and the next tries the whole initialisation again. A child
// process per library, as the loader keeps a library it loaded.
KELVU_CHILD_ROLE(lackingEngine) {
  const std::string ident = args.at(0), directory = args.at(1), lacking = args.at(2), next = args.at(3);
  const std::string bindFailed = args.at(4), initialize = args.at(5);
  testlog::LogCapture log;
  CHandleManager manager{0};
  g_handleManager = &manager;
  manager.SetNativeLibPath(directory.c_str());
  for (int attempt = 0; attempt < 2; ++attempt) {
    Client client(ident.c_str(), 0);
    CHILD_EXPECT(client.SetText("Title", "x") == 0);
    CHILD_EXPECT(client.GetText("Title") == "<failed>");
  }
  int initializations = 0, bindFailures = 0;
  bool askedForLacking = false, askedBeyond = false;
  for (const std::string& message : log.Messages()) {
    initializations += message == initialize ? 1 : 0;
    bindFailures += message == bindFailed ? 1 : 0;
    askedForLacking = askedForLacking || message.find("a_pName=\"" + lacking + "\"") != std::string::npos;
    askedBeyond = askedBeyond || message.find("a_pName=\"" + next + "\"") != std::string::npos;
  }
  // Two jobs of each: four tries.
  CHILD_EXPECT(initializations == 4);
  CHILD_EXPECT(bindFailures == 4);
  CHILD_EXPECT(askedForLacking);
  CHILD_EXPECT(!askedBeyond);
  g_handleManager = nullptr;
  return 0;
}

TEST(EngineWrapperLibraries, ALackingExportStopsBindingAndIsRetriedOnTheNextJob) {
  const std::vector<std::vector<std::string>> cases = {
      {"gs", "gs-lacking/", "ZubGsGetErrorText", "ZubGsJobCreate", "GsWrapper was not initialized",
       "+CGsWrapper::Initialize()"},
      {"crypt", "crypt-lacking/", "ZubCrGetVersion", "ZubCrGetLastError", "CryptWrapper was not initialized",
       "+CCryptWrapper::Initialize()"},
      {"diff", "diff-lacking/", "ZubDiffCompare", "ZubDiffJobCreate", "DiffWrapper was not initialized",
       "+CDiffWrapper::Initialize()"},
      {"epdf", "epdf-lacking/", "ZubEpdfJobFree", "ZubEpdfJobGetEPdfInfo", "ePdf wrapper was not initialized",
       "+CEpdfWrapper::Initialize()"},
      {"tiftrovixApi", "trovix-lacking/", "ZubTiffTrJobWaitFor", "ZubTiffTrJobInitDevModeProperty",
       "Tiff trovix API wrapper was not initialized", "+CTifTrovixApiWrapper::Initialize()"},
  };
  for (std::vector<std::string> c : cases) {
    SCOPED_TRACE(c[0]);
    c[1] = KELVU_STANDIN_DIR + c[1];
    EXPECT_EQ(RunChild("lackingEngine", c), 0);
  }
}

TEST(EngineWrapperRows, TheFunctionTableCallsEachWrappersRows) {
  struct Rows {
    const char* wrapper;
    const FunctionRow* rows;
    int32_t count;
  } tables[] = {
      {"gs", gs_functions::kRows, gs_functions::kRowCount},
      {"crypt", crypt_functions::kRows, crypt_functions::kRowCount},
      {"diff", diff_functions::kRows, diff_functions::kRowCount},
      {"epdf", epdf_functions::kRows, epdf_functions::kRowCount},
      {"trovixApi", pdftrovix_functions::kRows, pdftrovix_functions::kRowCount},
      {"tiftrovixApi", tiftrovix_functions::kRows, tiftrovix_functions::kRowCount},
  };
  for (const Rows& table : tables) {
    // Every row of the wrapper's part of the table is served.
    EXPECT_EQ(table.count, table.wrapper == std::string("epdf") ? 24 : table.wrapper == std::string("diff") ? 15 : 14)
        << table.wrapper;
    for (int32_t i = 0; i < table.count; ++i) {
      const FunctionRow& row = table.rows[i];
      SCOPED_TRACE(row.name);
      int32_t found = 0;
      for (const FunctionEntry* e = g_functionTable; e->name != nullptr; ++e) {
        if (std::strcmp(e->name, row.name) != 0) continue;
        ++found;
        EXPECT_EQ(e->function, row.function);
        EXPECT_EQ(e->outputArgIndex, row.outputArgIndex);
      }
      EXPECT_EQ(found, 1);
    }
  }
}

TEST(SecretProperties, OneListOfNamePartsInAnyCase) {
  struct Case {
    const char* name;
    bool secret;
  } cases[] = {
      {"UserPassword", true},   {"EncryptOwnerPASSWORD", true}, {"EncryptEnhancedPdfPassword", true},
      {"Passwort", true},       {"Kennwort", true},             {"ClientSecret", true},
      {"Title", false},         {"PassThrough", false},          {"", false},
      {nullptr, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSecretProperty(c.name), c.secret) << (c.name ? c.name : "(null)");
}

TEST_F(EngineWrappersTest, SecretValuesNeverReachTheTraceOnlyThatTheyWereWrittenAndTheirLength) {
  for (const char* ident : kIdents) {
    SCOPED_TRACE(ident);
    const Client client = NewClient(ident);
    log.Clear();
    ASSERT_EQ(client.SetText("UserPassword", "geheim123"), 1);
    EXPECT_EQ(client.GetText("UserPassword"), "geheim123");
    ASSERT_EQ(client.SetNumber("PdfPasswortPin", 4711), 1);
    ASSERT_EQ(client.SetText("Title", "offen"), 1);
    const std::string h = std::to_string(client.handle);
    EXPECT_TRUE(log.Contains("SetProperty(Handle=" + h + ",Property=UserPassword,Value=<secret, 9 bytes>)"));
    EXPECT_TRUE(log.Contains("GetProperty(Handle=" + h + ",Property=UserPassword,Value=<secret, 9 bytes>)"));
    EXPECT_TRUE(log.Contains("SetProperty(Handle=" + h + ",Property=PdfPasswortPin,Value=<secret, 4 bytes>)"));
    EXPECT_TRUE(log.Contains("SetProperty(Handle=" + h + ",Property=Title,Value=\"offen\")"));
    for (const std::string& message : log.Messages()) {
      EXPECT_EQ(message.find("geheim123"), std::string::npos) << message;
      EXPECT_EQ(message.find("4711"), std::string::npos) << message;
    }
    Release(client);
  }
}

TEST_F(EngineWrappersTest, GsUserdataTakesOnlyANumber) {
  Engine("gs").DeclareProperty("CallbackPointer", STANDIN_POINTER);
  const Client client = NewClient("gs");
  ASSERT_EQ(client.SetNumber("CallbackUserdata", 5), 1);
  const int32_t job = Engine("gs").LastJob();
  EXPECT_EQ(Engine("gs").GetPointer(job, "CallbackPointer"),
            reinterpret_cast<intptr_t>(static_cast<CEngineWrapperCore*>(LookupWrapper(client.handle)->GetGsWrapper())));
  ASSERT_EQ(client.SetNumber("CallbackUserdata", 0), 1);
  EXPECT_EQ(Engine("gs").GetPointer(job, "CallbackPointer"), 0);
  // A text, or no value, is no number: refused without reading it as one.
  EXPECT_EQ(client.SetText("CallbackUserdata", "5"), 0);
  EXPECT_EQ(client.SetText("CallbackUserdata", nullptr), 0);
  EXPECT_EQ(Engine("gs").GetPointer(job, "CallbackPointer"), 0);
  // The client cannot write the engine's user data itself.
  EXPECT_EQ(client.SetNumber("CallbackPointer", 5), 0);
  Release(client);
}

TEST_F(EngineWrappersTest, PrinterDriverFieldsFeedTheMembersAndHoldTheirResults) {
  const Client client = NewClient("trovixApi");
  int32_t value = -1;
  ASSERT_EQ(client.GetNumber("VERSION", &value), 1);
  EXPECT_EQ(value, 0);
  ASSERT_EQ(client.Select("CWRPdfTrAPIGetVersion"), 1);
  ASSERT_EQ(client.GetNumber("CWRExecute"), 1);
  for (const char* name : {"VERSION", "CPDFTRVERSION", "CWRPdfTrVERSION"}) {
    ASSERT_EQ(client.GetNumber(name, &value), 1) << name;
    EXPECT_EQ(value, 0x04020000) << name;
  }

  // A field takes the word its value holds, as far as the value reaches: a
  // text's bytes too, never past its terminator; no value changes nothing.
  struct Word {
    const char* text;
    int32_t timeout;
  } words[] = {{"9", '9'}, {"", 0}, {"ABCDEF", 0x44434241}};
  for (const Word& w : words) {
    ASSERT_EQ(client.SetText("JOBWAITFORTIMEOUT", w.text), 1) << w.text;
    ASSERT_EQ(client.Select("CWRPdfTrWaitFor"), 1);
    ASSERT_EQ(client.GetNumber("CWRExecute"), 1);
    EXPECT_TRUE(LogHas("trovixApi", "ZubPdfTrJobWaitFor(timeout=" + std::to_string(w.timeout) + ")")) << w.text;
  }
  ASSERT_EQ(client.SetNumber("CPDFTRJOBWAITFORTIMEOUT", 5), 1);
  EXPECT_EQ(client.SetText("JOBWAITFORTIMEOUT", nullptr), 0);
  ASSERT_EQ(client.Select("CWRPdfTrWaitFor"), 1);
  ASSERT_EQ(client.GetNumber("CWRExecute"), 1);
  EXPECT_TRUE(LogHas("trovixApi", "ZubPdfTrJobWaitFor(timeout=5)"));

  ASSERT_EQ(client.SetNumber("INITDEVMODEWITH", 7), 1);
  ASSERT_EQ(client.Select("CWRPdfTrJobInitDevModeProperty"), 1);
  ASSERT_EQ(client.GetNumber("CWRExecute"), 1);
  ASSERT_EQ(client.GetNumber("INITDEVMODEFROM", &value), 1);
  EXPECT_EQ(value, 1007);
  ASSERT_EQ(client.Select("CWRPdfTrShowDevModeProperty"), 1);
  ASSERT_EQ(client.GetNumber("CWRExecute"), 1);
  ASSERT_EQ(client.GetNumber("DEVMODERESULT", &value), 1);
  EXPECT_EQ(value, 42);
  ASSERT_EQ(client.SetNumber("DEVMODESAVEAS", 3), 1);
  ASSERT_EQ(client.Select("CWRPdfTrSaveDevModeProperty"), 1);
  ASSERT_EQ(client.GetNumber("CWRExecute"), 1);
  EXPECT_TRUE(LogHas("trovixApi", "ZubPdfTrJobSaveDevModeProperty(saveAs=3)"));

  // An engine row with the result buffer first and its size second.
  ASSERT_EQ(client.Select("CWRPdfTrAPIGetVersionText"), 1);
  EXPECT_EQ(client.GetText("CWRExecute"), "Trovix stand-in 4.2 engine-directory");
  EXPECT_TRUE(LogHas("trovixApi", "ZubPdfTrAPIGetVersionText(length=1024)"));
  // A stub row run through another wrapper's "CWRExecute" still reaches this one.
  ASSERT_EQ(client.Select("CWRPdfTrJobStart"), 1);
  Client other("tiftrovixApi", client.handle);
  EXPECT_EQ(other.GetNumber("CWRExecute"), 1);
  EXPECT_TRUE(LogHas("trovixApi", "ZubPdfTrJobStart(job=" + std::to_string(Engine("trovixApi").LastJob()) + ")"));
  Release(client);
}

// The PDF driver's library is found in the install directory the installer's
// registry keys name, the TIFF driver's like every other engine. A child
// process per registry, as the loader keeps the libraries it loaded.
KELVU_CHILD_ROLE(printerDriverRegistry) {
  const std::string products = args.at(0), pdfVariant = args.at(1);
  platform::MemoryRegistry registry;
  const std::string upgradeKey = std::string(kUpgradeCodesKey) + kPrinterDriverUpgradeCode;
  for (const char* product : {"A1B2C3", "D4E5F6"}) {
    if (products == "one" && std::strcmp(product, "D4E5F6") == 0) break;
    registry.SetValue(upgradeKey, product, "");
    registry.SetValue(std::string(kProductsKey) + product + kInstallPropertiesKey, "InstallLocation",
                      KELVU_STANDIN_DIR "trovix-installed");
  }
  platform::InstallRegistry(&registry);
  testlog::LogCapture log;
  CHandleManager manager{0};
  g_handleManager = &manager;
  manager.SetNativeLibPath(KELVU_STANDIN_DIR);
  const struct {
    const char* ident;
    const char* row;
    std::string text;
  } drivers[] = {{"trovixApi", "CWRPdfTrAPIGetVersionText", "Trovix stand-in 4.2 " + pdfVariant},
                 {"tiftrovixApi", "CWRTifTrAPIGetVersionText", "Trovix stand-in 4.2 engine-directory"}};
  for (const auto& driver : drivers) {
    Client client(driver.ident, 0);
    CHILD_EXPECT(client.Select(driver.row) == 1);
    CHILD_EXPECT(client.GetText("CWRExecute") == driver.text);
  }
  platform::InstallRegistry(nullptr);
  g_handleManager = nullptr;
  return 0;
}

TEST(PrinterDriverLibraries, ThePdfDriverComesFromTheDirectoryTheRegistryNames) {
  EXPECT_EQ(RunChild("printerDriverRegistry", {"one", "installed"}), 0);
  // Two products: the keys name no one directory, the engine directory serves.
  EXPECT_EQ(RunChild("printerDriverRegistry", {"two", "engine-directory"}), 0);
}

}  // namespace
