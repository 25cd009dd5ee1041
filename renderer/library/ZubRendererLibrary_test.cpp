// libZubRenderer32.so as its callers see it: loaded by file name, reached
// through its exports and the public headers alone.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "renderer/include/ZubRenderer.h"

namespace {

// Filled once by LibraryEnvironment::SetUp before the first test and only read afterwards. dlsym
// knows no types, so each pointer's signature must be kept equal to the export's by hand; a
// mismatch would still compile and load.
struct Library {
  void* handle = nullptr;
  ZubRenderer* (*create)(int32_t) = nullptr;
  int32_t (*destroy)(ZubRenderer*) = nullptr;
  int32_t (*errorText)(int32_t, char*, uint32_t) = nullptr;
  int32_t (*version)(int32_t*) = nullptr;
  int32_t (*versionText)(char*, uint32_t) = nullptr;
  int32_t (*interfaceVersion)(int32_t*) = nullptr;
  const char* (*statusText)(int) = nullptr;
  std::filesystem::path directory;
  // The loading thread's trace file.
  std::filesystem::path trace;
};

Library g_Library;

// F is deduced from the field passed in, so the cast takes the type declared in Library. The
// assertion leaves only Bind, but its fatal failure during the environment's set-up keeps gtest
// from running the tests.
template <class F>
void Bind(F& a_Function, const char* a_pName) {
  a_Function = reinterpret_cast<F>(dlsym(g_Library.handle, a_pName));
  ASSERT_NE(a_Function, nullptr) << a_pName;
}

// A file that cannot be opened gives an empty string, so a missing trace shows up as a text not
// found. Binary mode keeps the length equal to the file's bytes.
std::string ReadFile(const std::filesystem::path& a_Path) {
  std::ifstream t_In(a_Path, std::ios::binary);
  std::stringstream t_Text;
  t_Text << t_In.rdbuf();
  return t_Text.str();
}

// The library reads "ZUB_RENDERERTRACE" when it sets a thread up, the
// loading thread's at load time: so the variable comes first.
class LibraryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place; it holds the
    // directory's real name afterwards.
    char t_Template[] = "/tmp/renderer-library-XXXXXX";
    ASSERT_NE(mkdtemp(t_Template), nullptr);
    g_Library.directory = t_Template;
    g_Library.trace = g_Library.directory / "render.trc";
    setenv("ZUB_RENDERERTRACE", (g_Library.trace.string() + ";DEBUG").c_str(), 1);
    // Fixes the locale the loading thread is set up with, so that it does not depend on who runs
    // the tests.
    setenv("LC_ALL", "C", 1);
    // dlopen runs ProcessAttach and with it the loading thread's set-up. RTLD_NOW makes an
    // unresolved symbol fail here rather than in the middle of a test, and RTLD_LOCAL leaves dlsym
    // as the way to the exports.
    g_Library.handle = dlopen(ZUB_RENDERER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(g_Library.handle, nullptr) << dlerror();
    Bind(g_Library.create, "ZubRendererCreate");
    Bind(g_Library.destroy, "ZubRendererDelete");
    Bind(g_Library.errorText, "ZubRendererGetErrorText");
    Bind(g_Library.version, "ZubRendererGetVersion");
    Bind(g_Library.versionText, "ZubRendererGetVersionText");
    Bind(g_Library.interfaceVersion, "ZubRendererGetInterfaceVersion");
    // This export has C++ linkage, so it is looked up by its mangled name: 25 is the length of
    // renderer_status_to_string and the final i its int parameter. Renaming it or changing the
    // parameter changes this string.
    Bind(g_Library.statusText, "_Z25renderer_status_to_stringi");
  }
  // The library stays loaded, as with most callers: cairo's static data
  // lives as long as the process.
  void TearDown() override {
    std::filesystem::remove_all(g_Library.directory);
  }
};

// The variable exists for its initializer, which registers the environment before main runs. gtest
// takes ownership of the object, so nothing here deletes it.
const ::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);

TEST(RendererLibraryTest, VersionsAndStatusTexts) {
  int32_t t_Number = 0;
  EXPECT_EQ(g_Library.version(&t_Number), 1);
  EXPECT_EQ(t_Number, 0x01120006);
  EXPECT_EQ(g_Library.interfaceVersion(&t_Number), 1);
  EXPECT_EQ(t_Number, 170012);
  EXPECT_EQ(g_Library.version(nullptr), 0);
  EXPECT_EQ(g_Library.interfaceVersion(nullptr), 0);

  char t_Text[40];
  std::memset(t_Text, 'x', sizeof t_Text);
  // Size 10 leaves room for nine characters and the NUL at index 9; the x at index 10 shows that
  // nothing is written past the size.
  EXPECT_EQ(g_Library.versionText(t_Text, 10), 1);
  EXPECT_STREQ(t_Text, "ZUB rende");
  EXPECT_EQ(t_Text[10], 'x');
  EXPECT_EQ(g_Library.versionText(t_Text, sizeof t_Text), 1);
  EXPECT_STREQ(t_Text, "ZUB renderer 1.12.6.91430/mt");
  EXPECT_EQ(t_Text[sizeof t_Text - 1], '\0');
  // Refused before the copy, where size - 1 would wrap round to the largest uint32_t.
  EXPECT_EQ(g_Library.versionText(t_Text, 0), 0);
  EXPECT_EQ(g_Library.versionText(nullptr, 10), 0);

  EXPECT_STREQ(g_Library.statusText(0), "no error has occurred");
  EXPECT_STREQ(g_Library.statusText(40), "Incompat. renderer version");
  // The neighbours of 40 and values far outside get the fallback text, never a null pointer.
  for (const int t_Status : {-1, 39, 41, 1000}) {
    EXPECT_STREQ(g_Library.statusText(t_Status), "<unknown error status>") << t_Status;
  }
}

TEST(RendererLibraryTest, CreateWantsTheInterfaceNumber) {
  EXPECT_EQ(g_Library.create(170011), nullptr);
  // The trace is read while the library still has it open, so the message must have reached the
  // file by the time create returns.
  EXPECT_NE(ReadFile(g_Library.trace).find("Wrong interface number, got: 170011, expected 170012"), std::string::npos);
  ZubRenderer* t_pRenderer = g_Library.create(kZubRendererInterfaceNumber);
  ASSERT_NE(t_pRenderer, nullptr);
  char t_Value[16];
  EXPECT_NE(t_pRenderer->getProperty("TiffResolution", t_Value, sizeof t_Value), 0);
  EXPECT_STREQ(t_Value, "300");
  EXPECT_EQ(g_Library.destroy(t_pRenderer), 1);
  EXPECT_EQ(g_Library.destroy(nullptr), 1);
}

// Every slot through the header: a document to PDF drawn by a caller that
// knows the library only by its exports.
TEST(RendererLibraryTest, ADocumentThroughThePublicInterface) {
  ZubRenderer* t_pRenderer = g_Library.create(kZubRendererInterfaceNumber);
  ASSERT_NE(t_pRenderer, nullptr);
  const std::string t_File = (g_Library.directory / "caller.pdf").string();
  ASSERT_NE(t_pRenderer->setProperty("OutputFormat", "PDF"), 0);
  ASSERT_NE(t_pRenderer->setProperty("OutputFilename", t_File.c_str()), 0);
  t_pRenderer->startDoc(595.0, 842.0);
  t_pRenderer->startPage(1, 0.0, 842.0, 595.0, 0.0, 0, 0);
  t_pRenderer->doLineWidth(1.0);
  t_pRenderer->setFont("Helvetica", 12.0);
  t_pRenderer->endPage();
  t_pRenderer->endDoc();
  g_Library.destroy(t_pRenderer);
  const std::string t_Trace = ReadFile(g_Library.trace);
  EXPECT_NE(t_Trace.find(": doLineWidth(1.000)"), std::string::npos);
  EXPECT_NE(t_Trace.find(": setFont(Helvetica, 12.000)"), std::string::npos);
  std::string t_Info;
  // 2>&1 brings the shell's or pdfinfo's own complaint into t_Info, which the failure message
  // prints. If popen fails, t_Info stays empty and the expectation fails too.
  if (FILE* t_pPipe = popen(("pdfinfo '" + t_File + "' 2>&1").c_str(), "r")) {
    char t_Line[256];
    while (fgets(t_Line, sizeof t_Line, t_pPipe) != nullptr) t_Info += t_Line;
    pclose(t_pPipe);
  }
  EXPECT_NE(t_Info.find("Page size:       595 x 842 pts"), std::string::npos) << t_Info;
}

struct TextCase {
  int32_t code;
  uint32_t size;
  int32_t result;
  const char* text;
};

// Runs the lookups on a new thread, which the library sets up with the
// locale of the environment at that time.
void ExpectErrorTexts(const char* a_pLocale, std::initializer_list<TextCase> a_Cases) {
  // Set before the thread starts, since its first lookup reads the locale, and put back only after
  // the join. ThreadInit returns early once the globals exist, so one locale holds for all cases
  // of a call.
  setenv("LC_ALL", a_pLocale, 1);
  std::thread([&] {
    for (const TextCase& t_Case : a_Cases) {
      char t_Buffer[100];
      std::memset(t_Buffer, 'x', sizeof t_Buffer);
      t_Buffer[sizeof t_Buffer - 1] = '\0';
      EXPECT_EQ(g_Library.errorText(t_Case.code, t_Buffer, t_Case.size), t_Case.result) << t_Case.code;
      EXPECT_STREQ(t_Buffer, t_Case.text) << a_pLocale << " " << t_Case.code << "/" << t_Case.size;
    }
  }).join();
  setenv("LC_ALL", "C", 1);
}

// Must match the fill in ExpectErrorTexts: 99 x before the NUL that ends the 100-byte buffer.
constexpr const char* kUntouched =
    "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";

TEST(RendererLibraryTest, ErrorTextsInTheUsersLanguage) {
  // Size 8 cuts the text to seven characters. An unknown code fails and empties the buffer,
  // whereas size 0 fails even for a known code and leaves the buffer as it was.
  ExpectErrorTexts("en_US.UTF-8", {{99, 100, 1, "Invalid property name"},
                                   {99, 8, 1, "Invalid"},
                                   {198, 100, 1, "exception occured"},
                                   {920, 100, 1, "Internal error"},
                                   {123456, 100, 0, ""},
                                   {99, 0, 0, kUntouched}});
  // The German table lacks 920.
  ExpectErrorTexts("de_DE.UTF-8", {{99, 100, 1, "Ungueltiger Propertyname"},
                                   {198, 100, 1, "Es ist eine unerwartete Ausnahme aufgetreten"},
                                   {920, 100, 0, ""},
                                   {-5, 100, 0, ""}});
}

// A fault inside the lookup (a buffer that is no buffer) is caught and
// reported into the thread's trace; the call then fails with error 198.
TEST(RendererLibraryTest, AFaultInTheErrorTextLookupIsReported) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers stop at the null store before it faults";
#endif
  // The loading thread's tests share one trace, so only what this call appends is searched.
  const size_t t_Before = ReadFile(g_Library.trace).size();
  // Code 99 has a text, so the lookup gets as far as CopyPadded, whose write to the null buffer
  // faults inside RunGuarded.
  EXPECT_EQ(g_Library.errorText(99, nullptr, 10), 0);
  const std::string t_Trace = ReadFile(g_Library.trace).substr(t_Before);
  EXPECT_NE(t_Trace.find("Exception code: C0000005 ACCESS_VIOLATION"), std::string::npos) << t_Trace;
  EXPECT_NE(t_Trace.find("Setting error 198 in ..\\ZubRendererLibrary(82)"), std::string::npos) << t_Trace;
  // The thread goes on working.
  char t_Buffer[32];
  EXPECT_EQ(g_Library.errorText(99, t_Buffer, sizeof t_Buffer), 1);
}

// A name the caller gives cannot start a trace line of its own: every line
// of the file is one that the library numbered.
TEST(RendererLibraryTest, ControlCharactersInCallersNamesAreEscapedInTheTrace) {
  const size_t t_Before = ReadFile(g_Library.trace).size();
  ZubRenderer* t_pRenderer = g_Library.create(kZubRendererInterfaceNumber);
  ASSERT_NE(t_pRenderer, nullptr);
  t_pRenderer->setFont("Evil\n  99 01.01.2027 00:00:00,000 forged", 12.0);
  t_pRenderer->setProperty("CallerApplicationname", "app\r\n  98 01.01.2027 00:00:00,000 forged\t\x1b");
  g_Library.destroy(t_pRenderer);
  const std::string t_Trace = ReadFile(g_Library.trace).substr(t_Before);
  std::istringstream t_Lines(t_Trace);
  for (std::string t_Line; std::getline(t_Lines, t_Line);) {
    EXPECT_TRUE(!t_Line.empty() && t_Line.back() == '\r') << "a line without CR LF: " << t_Line;
    EXPECT_EQ(t_Line.find_first_not_of(' '), t_Line.find_first_of("0123456789")) << "not a numbered line: " << t_Line;
  }
  EXPECT_NE(t_Trace.find("setFont(Evil\\n  99 01.01.2027"), std::string::npos) << t_Trace;
  EXPECT_NE(t_Trace.find("app\\r\\n  98 01.01.2027 00:00:00,000 forged\\t\\x1B"), std::string::npos) << t_Trace;
}

// A trace file that cannot be opened under any of its names fails the
// thread's set-up: no renderer, no error text.
TEST(RendererLibraryTest, AThreadWhoseTraceCannotBeOpenedGetsNoRenderer) {
  // Copied, because the setenv below may invalidate the pointer getenv returned.
  const std::string t_Saved = getenv("ZUB_RENDERERTRACE");
  setenv("ZUB_RENDERERTRACE", "/nonexistent-directory/render.trc", 1);
  // A new thread is needed: the loading thread was set up with a trace that opened.
  std::thread([] {
    EXPECT_EQ(g_Library.create(kZubRendererInterfaceNumber), nullptr);
    char t_Buffer[32] = "untouched";
    // EnsureThread asks for the trace file on every call, so the second call fails as well, before
    // it touches the buffer.
    EXPECT_EQ(g_Library.errorText(99, t_Buffer, sizeof t_Buffer), 0);
    EXPECT_STREQ(t_Buffer, "untouched");
  }).join();
  setenv("ZUB_RENDERERTRACE", t_Saved.c_str(), 1);
}

// A FIFO where a thread's trace file would be is no trace file: the thread
// takes the first fallback name at once instead of waiting for a reader.
TEST(RendererLibraryTest, AFifoAtTheTracePathIsPassedOver) {
  const std::string t_Saved = getenv("ZUB_RENDERERTRACE");
  setenv("ZUB_RENDERERTRACE", (g_Library.directory / "fifo.trc").c_str(), 1);
  pid_t t_Thread = 0;
  bool t_Created = false;
  std::thread([&] {
    t_Thread = gettid();
    const std::string t_Own = "fifo-t" + std::to_string(t_Thread);
    if (mkfifo((g_Library.directory / (t_Own + ".trc")).c_str(), 0600) != 0) return;
    ZubRenderer* t_pRenderer = g_Library.create(kZubRendererInterfaceNumber);
    t_Created = t_pRenderer != nullptr;
    g_Library.destroy(t_pRenderer);
  }).join();
  setenv("ZUB_RENDERERTRACE", t_Saved.c_str(), 1);
  ASSERT_TRUE(t_Created);
  const std::string t_Trace =
      ReadFile(g_Library.directory / ("fifo-t" + std::to_string(t_Thread) + "-a.trc"));
  EXPECT_NE(t_Trace.find("because of a writing conflict with file"), std::string::npos) << t_Trace;
}

// Each thread's renderer traces into that thread's own file, which the
// thread's end closes.
TEST(RendererLibraryTest, ThreadsTraceIntoFilesOfTheirOwn) {
  // Written by the worker and read after its join, which makes a lock unnecessary.
  struct Run {
    pid_t tid = 0;
    bool created = false;
  };
  Run t_Runs[2];
  auto t_Work = [](Run* a_pRun, const char* a_pValue) {
    // The kernel's thread id, the same one ThreadInit hands to CError; the trace file's name is
    // built from it below.
    a_pRun->tid = gettid();
    ZubRenderer* t_pRenderer = g_Library.create(kZubRendererInterfaceNumber);
    a_pRun->created = t_pRenderer != nullptr;
    if (t_pRenderer == nullptr) return;
    t_pRenderer->setProperty("CallerApplicationname", a_pValue);
    g_Library.destroy(t_pRenderer);
  };
  std::thread t_First(t_Work, &t_Runs[0], "first-thread");
  std::thread t_Second(t_Work, &t_Runs[1], "second-thread");
  // The thread-local ThreadRelease is destroyed before join returns, so both traces are closed by
  // the time they are read.
  t_First.join();
  t_Second.join();
  const char* kValues[] = {"first-thread", "second-thread"};
  for (int t_Index = 0; t_Index < 2; ++t_Index) {
    ASSERT_TRUE(t_Runs[t_Index].created);
    // With render.trc as the configured name, thread 4711 traces into render-t4711.trc.
    const std::string t_Trace =
        ReadFile(g_Library.directory / ("render-t" + std::to_string(t_Runs[t_Index].tid) + ".trc"));
    EXPECT_NE(t_Trace.find(kValues[t_Index]), std::string::npos) << t_Trace;
    // 1 - t_Index picks the other thread's value: 1 for 0, and 0 for 1.
    EXPECT_EQ(t_Trace.find(kValues[1 - t_Index]), std::string::npos) << t_Trace;
    EXPECT_NE(t_Trace.find("Trace closed."), std::string::npos) << t_Trace;
  }
  // Both values end in "-thread", so one search shows that neither reached the loading thread's
  // trace.
  EXPECT_EQ(ReadFile(g_Library.trace).find("-thread"), std::string::npos);
}

}  // namespace
