#include "base/CExceptionReport.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "base/TestErrorState.h"
#include "tests/faults/FaultFixture.h"
#include "transport/TestProcess.h"

// The faults of these tests must reach the report's handlers, not the
// sanitizer's own: this binary keeps AddressSanitizer off those signals.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
  return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0";
}

namespace {

// The full path of the fixture library, as the loader found it.
std::string FixturePath() {
  Dl_info t_Info{};
  EXPECT_NE(dladdr(reinterpret_cast<void*>(&KelvuFaultWrite), &t_Info), 0);
  return t_Info.dli_fname != nullptr ? t_Info.dli_fname : "";
}

// A page made inaccessible: every access faults.
class Page {
 public:
  // The page is mapped readable and writable and then closed with mprotect, so the address is a
  // valid mapping and the fault comes from its protection.
  Page() {
    m_pMemory = mmap(nullptr, Size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    EXPECT_NE(m_pMemory, MAP_FAILED);
    EXPECT_EQ(mprotect(m_pMemory, Size(), PROT_NONE), 0);
  }
  ~Page() { munmap(m_pMemory, Size()); }
  int* Get() const { return static_cast<int*>(m_pMemory); }

 private:
  static size_t Size() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }
  void* m_pMemory;
};

struct FaultCase {
  const char* m_pCase;
  void (*m_pRun)(void*);
  uint32_t m_Code;
  const char* m_pName;
};

// A global, because the table of fault cases passes the same argument, the address of a zero, to
// each function. It dangles once the test's Page is gone.
int* g_pFaultPage = nullptr;

void WriteToPage(void*) { KelvuFaultWrite(g_pFaultPage); }
void DivideByZero(void* a_pZero) { KelvuFaultDivide(7, *static_cast<int*>(a_pZero)); }
void IllegalInstruction(void*) { KelvuFaultIllegal(); }
void Breakpoint(void*) { KelvuFaultBreakpoint(); }

bool Contains(const std::string& a_Text, const std::string& a_Part) { return a_Text.find(a_Part) != std::string::npos; }

TEST(CExceptionReportTest, FaultsInGuardedCallsAreReportedAndTheThreadGoesOn) {
  Page t_Page;
  g_pFaultPage = t_Page.Get();
  int t_Zero = 0;
  const std::string t_Fixture = FixturePath();
  const FaultCase t_Cases[] = {
      {"inaccessible page", WriteToPage, 0xC0000005u, "ACCESS_VIOLATION"},
      {"division by zero", DivideByZero, 0xC0000094u, "INT_DIVIDE_BY_ZERO"},
      {"illegal instruction", IllegalInstruction, 0xC000001Du, "ILLEGAL_INSTRUCTION"},
      {"breakpoint", Breakpoint, 0x80000003u, "BREAKPOINT"},
  };
  for (const FaultCase& t_Case : t_Cases) {
    platform::FaultRecord t_Fault;
    EXPECT_FALSE(platform::RunGuarded(t_Case.m_pRun, &t_Zero, &t_Fault)) << t_Case.m_pCase;
    EXPECT_EQ(t_Fault.code, t_Case.m_Code) << t_Case.m_pCase;
    CExceptionReport t_Report;
    const std::string t_Text = t_Report.Generate(t_Fault);
    char t_CodeLine[80];
    std::snprintf(t_CodeLine, sizeof t_CodeLine, "\r\nException code: %08X %s\r\n", t_Case.m_Code, t_Case.m_pName);
    EXPECT_TRUE(Contains(t_Text, t_CodeLine)) << t_Case.m_pCase << "\n" << t_Text;
    // The fault lies in the fixture's code segment, named with its full path.
    char t_Address[80];
    std::snprintf(t_Address, sizeof t_Address, "Fault address:  %016llX ",
                  static_cast<unsigned long long>(t_Fault.instructionAddress));
    const size_t t_Line = t_Text.find(t_Address);
    ASSERT_NE(t_Line, std::string::npos) << t_Text;
    const std::string t_FaultLine = t_Text.substr(t_Line, t_Text.find("\r\n", t_Line) - t_Line);
    EXPECT_TRUE(t_FaultLine.size() > t_Fixture.size() &&
                t_FaultLine.compare(t_FaultLine.size() - t_Fixture.size(), t_Fixture.size(), t_Fixture) == 0)
        << t_FaultLine;
    EXPECT_EQ(t_FaultLine.substr(strlen(t_Address), 2), "02") << "code is the second loadable segment";
    EXPECT_EQ(t_Text.rfind("//=====================================================\r\n", 0), 0u);
    EXPECT_TRUE(Contains(t_Text, "\r\n\r\nRegisters:\r\nRAX:")) << t_Text;
    EXPECT_TRUE(Contains(t_Text, "\r\nR15:")) << t_Text;
    EXPECT_EQ(t_Text.substr(t_Text.size() - 4), "\r\n\r\n");

    // The same thread goes on: a guarded call that does not fault returns.
    int t_Calls = 0;
    EXPECT_TRUE(platform::RunGuarded([](void* a_pCalls) { ++*static_cast<int*>(a_pCalls); }, &t_Calls, &t_Fault));
    EXPECT_EQ(t_Calls, 1);
  }
}

TEST(CExceptionReportTest, CallStackWalksBackThroughTheCallers) {
  Page t_Page;
  g_pFaultPage = t_Page.Get();
  platform::FaultRecord t_Fault;
  // The fault is raised by a callback that the fixture calls, so the stack leads from the fixture
  // through this binary and back into the fixture.
  ASSERT_FALSE(platform::RunGuarded([](void*) { KelvuFaultNested(WriteToPage, nullptr); }, nullptr, &t_Fault));
  CExceptionReport t_Report;
  const std::string t_Text = t_Report.Generate(t_Fault);
  const size_t t_Stack = t_Text.find("\r\nCall stack:\r\nAddress ");
  ASSERT_NE(t_Stack, std::string::npos) << t_Text;
  // The fault in the fixture, its callers in the fixture (a call that ends a
  // function may have become a jump) and this test binary.
  const std::string t_Calls = t_Text.substr(t_Stack);
  size_t t_FixtureLines = 0;
  // The search starts again one character after each hit, so no occurrence is counted twice.
  for (size_t t_At = 0; (t_At = t_Calls.find(FixturePath(), t_At)) != std::string::npos; ++t_At) ++t_FixtureLines;
  EXPECT_GE(t_FixtureLines, 2u) << t_Text;
  char t_Self[PATH_MAX];
  // readlink writes no terminating zero, so one character is held back for it and the zero is set
  // by hand below.
  const ssize_t t_Length = readlink("/proc/self/exe", t_Self, sizeof t_Self - 1);
  ASSERT_GT(t_Length, 0);
  t_Self[t_Length] = '\0';
  EXPECT_TRUE(Contains(t_Calls, t_Self)) << t_Text;
  EXPECT_GE(t_Fault.frameCount, 2u);
  // The stack grows downward on x86-64, so each caller's frame must lie at a higher address than
  // the one before.
  for (size_t t_i = 1; t_i < t_Fault.frameCount; ++t_i) EXPECT_GT(t_Fault.frames[t_i].frame, t_Fault.frames[t_i - 1].frame);
}

// The walker gets a made-up stack with known bounds, which makes each reason for stopping testable
// without a fault.
TEST(CExceptionReportTest, StackWalkStopsAtFramesOffTheStack) {
  // A stack of four frames in an array: each frame holds the next frame's
  // address and a return address.
  uintptr_t t_Stack[16] = {};
  const auto t_At = [&](int a_Index) { return reinterpret_cast<uintptr_t>(&t_Stack[a_Index]); };
  t_Stack[0] = t_At(4), t_Stack[1] = 0x1111;
  t_Stack[4] = t_At(8), t_Stack[5] = 0x2222;
  t_Stack[8] = t_At(2), t_Stack[9] = 0x3333;  // points back down: the walk ends
  platform::FaultFrame t_Frames[8];
  const uintptr_t t_Low = t_At(0), t_High = t_At(16);
  // From slot 0 the walk records 0x1111 with frame slot 4, then 0x2222 with frame slot 8. Slot 8
  // points down to slot 2, so its own return address 0x3333 is not recorded and the count is 2.
  ASSERT_EQ(platform::WalkFramePointers(t_At(0), t_Low, t_High, t_Frames, 8), 2u);
  EXPECT_EQ(t_Frames[0].returnAddress, 0x1111u);
  EXPECT_EQ(t_Frames[0].frame, t_At(4));
  EXPECT_EQ(t_Frames[1].returnAddress, 0x2222u);
  EXPECT_EQ(platform::WalkFramePointers(0, t_Low, t_High, t_Frames, 8), 0u) << "frame pointer 0";
  EXPECT_EQ(platform::WalkFramePointers(t_At(0) + 3, t_Low, t_High, t_Frames, 8), 0u) << "misaligned";
  // A frame at slot 15 would have its return address at slot 16, which is the upper bound itself.
  t_Stack[8] = t_At(15);  // the next frame's return address would lie past the stack
  EXPECT_EQ(platform::WalkFramePointers(t_At(0), t_Low, t_High, t_Frames, 8), 2u);
  // Slot 12 is a valid next frame, so 0x3333 now counts as the third entry. Slot 12 holds 0, which
  // ends the walk there. With a limit of 2 the same stack gives 2.
  t_Stack[8] = t_At(12);
  EXPECT_EQ(platform::WalkFramePointers(t_At(0), t_Low, t_High, t_Frames, 2), 2u) << "the frame limit";
  EXPECT_EQ(platform::WalkFramePointers(t_At(0), t_Low, t_High, t_Frames, 8), 3u);

  // A report of a record whose frame pointer is 0: only the fault's own line.
  platform::FaultRecord t_Fault;
  // Address 0x10 is expected to lie in no module, so segment and offset print as zeros and the
  // line ends in the space before the empty module name.
  t_Fault.rip = t_Fault.instructionAddress = 0x10;
  t_Fault.code = 0xC0000096u;
  CExceptionReport t_Report;
  const std::string t_Text = t_Report.Generate(t_Fault);
  EXPECT_TRUE(Contains(t_Text, "Exception code: C0000096 PRIV_INSTRUCTION\r\n"));
  EXPECT_TRUE(Contains(t_Text, "Fault address:  0000000000000010 00:0000000000000000 \r\n")) << t_Text;
  EXPECT_TRUE(Contains(t_Text, "Module\r\n0000000000000010  0000000000000000  0000:0000000000000000 \r\n\r\n"))
      << t_Text;
}

TEST_F(TraceTest, TheReportOfAGuardedFaultGoesIntoTheTrace) {
  Page t_Page;
  g_pFaultPage = t_Page.Get();
  EXPECT_EQ(CExceptionReport::RunGuarded(WriteToPage, nullptr), 0);
  int t_Calls = 0;
  EXPECT_EQ(CExceptionReport::RunGuarded([](void* a_pCalls) { ++*static_cast<int*>(a_pCalls); }, &t_Calls), 1);
  EXPECT_EQ(t_Calls, 1);
  // The report was written with a single call, but the trace is read back as separate lines
  // without their line ends.
  const std::vector<std::string> t_Lines = Lines();
  ASSERT_GE(t_Lines.size(), 4u);
  EXPECT_EQ(t_Lines[0], "//=====================================================");
  EXPECT_EQ(t_Lines[1], "Exception code: C0000005 ACCESS_VIOLATION");
  EXPECT_EQ(t_Lines[2].rfind("Fault address:  ", 0), 0u);
  EXPECT_NE(t_Lines[2].find(FixturePath()), std::string::npos) << t_Lines[2];
}

// A fault while the allocator holds its lock, as after heap corruption in
// a process with threads: malloc_stats prints to stderr with the main arena
// locked, and this stderr's writes fault. Nothing after the fault may allocate, or the
// thread waits for that lock for ever.
ssize_t FaultingWrite(void*, const char*, size_t) {
  KelvuFaultWrite(nullptr);
  return -1;
}

KELVU_CHILD_ROLE(fault_holding_the_allocator_lock) {
  alarm(30);
  // A process that never had a second thread allocates without the lock.
  std::thread([] {}).join();
  CHILD_EXPECT(g_ErrorThreadVar.Init() == 1 && g_ErrorThreadVar.Alloc() == 1);
  g_ErrorThreadVar.Set(new CError(nullptr, "test", "1", 1, kTestTraceVariable, 0, 't', nullptr, 0));
  CHILD_EXPECT(CError::OpenTraceFile() == 1);
  FILE* const t_pFaulting = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, FaultingWrite, nullptr, nullptr});
  CHILD_EXPECT(t_pFaulting != nullptr && setvbuf(t_pFaulting, nullptr, _IONBF, 0) == 0);
  FILE* const t_pStderr = stderr;
  stderr = t_pFaulting;
  const int32_t t_Result = CExceptionReport::RunGuarded([](void*) { malloc_stats(); }, nullptr);
  stderr = t_pStderr;
  // Leaves without freeing anything: the lock stays held.
  _exit(t_Result == 0 ? 0 : 3);
}

TEST_F(TraceTest, AFaultWhileTheAllocatorIsLockedIsStillReported) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator has no lock that malloc_stats holds while it prints";
#endif
  CloseTrace();
  ChildProcess t_Child;
  ASSERT_TRUE(t_Child.start("fault_holding_the_allocator_lock"));
  EXPECT_EQ(t_Child.wait(), 0) << "the child waits for ever without a report reserved in advance";
  const std::string t_Text = ReadAll(m_Trace);
  EXPECT_NE(t_Text.find("Exception code: C0000005 ACCESS_VIOLATION\r\n"), std::string::npos) << t_Text;
}

TEST(CExceptionReportTest, NamesAndSignalCodes) {
  EXPECT_STREQ(CExceptionReport::GetExceptionName(0xC00000FDu), "STACK_OVERFLOW");
  EXPECT_STREQ(CExceptionReport::GetExceptionName(0x80000001u), "GUARD_PAGE");
  // A code that is not in the table must give the fallback name, not a null pointer.
  EXPECT_STREQ(CExceptionReport::GetExceptionName(0xE06D7363u), "unknown");
  EXPECT_EQ(platform::ExceptionCodeOf(SIGBUS, BUS_ADRERR), 0xC0000005u);
  EXPECT_EQ(platform::ExceptionCodeOf(SIGFPE, FPE_INTOVF), 0xC0000095u);
  EXPECT_EQ(platform::ExceptionCodeOf(SIGFPE, FPE_FLTDIV), 0xC000008Eu);
  EXPECT_EQ(platform::ExceptionCodeOf(SIGFPE, FPE_FLTUND), 0xC0000090u);
  EXPECT_EQ(platform::ExceptionCodeOf(SIGTRAP, 0), 0x80000003u);
}

TEST(CExceptionReportTest, PrintStaysInsideTheText) {
  auto t_pReport = std::make_unique<CExceptionReport>();
  const std::string t_Line(999, 'x');
  size_t t_Total = 0;
  // 32 lines of 999 characters fill 31968 of the 31999 usable ones. The 33rd is cut to 31, and the
  // remaining seven answer 0.
  for (int t_i = 0; t_i < 40; ++t_i) t_Total += static_cast<size_t>(t_pReport->Print("%s", t_Line.c_str()));
  EXPECT_EQ(t_Total, CExceptionReport::kTextSize - 1);
  EXPECT_EQ(std::strlen(t_pReport->GetText()), CExceptionReport::kTextSize - 1);
  EXPECT_EQ(t_pReport->Print("more"), 0);
}

// Child roles: a fault outside every guarded call, while another thread
// is inside one, so the handlers are installed.
void FaultWhileAnotherThreadIsGuarded() {
  // Set from inside the guarded call, so once it reads true the other thread is under its guard
  // and the fault below cannot come too early.
  std::atomic<bool> t_Guarded{false};
  std::thread t_Other([&] {
    platform::FaultRecord t_Fault;
    platform::RunGuarded(
        [](void* a_pFlag) {
          static_cast<std::atomic<bool>*>(a_pFlag)->store(true);
          for (;;) pause();
        },
        &t_Guarded, &t_Fault);
  });
  while (!t_Guarded.load()) usleep(1000);
  Page t_Page;
  // This thread has no guard of its own. The write is meant to end the process; the join after it
  // would wait forever, since the other thread never leaves its pause loop.
  KelvuFaultWrite(t_Page.Get());
  t_Other.join();
}

KELVU_CHILD_ROLE(unguarded_fault) {
  FaultWhileAnotherThreadIsGuarded();
  return 0;
}

// Leaves with _exit, which may be called in a signal handler. Returning would run the faulting
// write again.
void ExitFromHandler(int, siginfo_t*, void*) { _exit(42); }

KELVU_CHILD_ROLE(unguarded_fault_with_handler) {
  struct sigaction t_Action {};
  t_Action.sa_sigaction = ExitFromHandler;
  t_Action.sa_flags = SA_SIGINFO;
  // This has to come before the first guarded call of the process, so that the guard finds this
  // handler as the previous one.
  sigaction(SIGSEGV, &t_Action, nullptr);
  FaultWhileAnotherThreadIsGuarded();
  return 0;
}

TEST(CExceptionReportTest, FaultOutsideAGuardGoesToThePreviousHandler) {
  ChildProcess t_Plain;
  ASSERT_TRUE(t_Plain.start("unguarded_fault"));
  // A child killed by a signal is expected as 128 plus the signal number, the way shells report
  // it: 139 for SIGSEGV, which is 11 on Linux.
  EXPECT_EQ(t_Plain.wait(), 128 + SIGSEGV) << "the default action ends the child with the signal";
  ChildProcess t_Handled;
  ASSERT_TRUE(t_Handled.start("unguarded_fault_with_handler"));
  EXPECT_EQ(t_Handled.wait(), 42) << "the child's own handler runs";
}

}  // namespace
