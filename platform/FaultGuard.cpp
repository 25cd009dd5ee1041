/*
 * Runs a function so that a fault signal inside it becomes a false return and a filled FaultRecord
 * instead of the end of the process. RunGuarded puts a Guard on its own stack, points the thread's
 * t_guard at it and installs the process-wide handlers; on a fault, Handler records the registers
 * and the call chain and jumps back into RunGuarded. Threads without a guard share the same
 * handlers, so their faults are passed on to whatever was installed before. LocateAddress and
 * WalkFramePointers do not depend on a guard and turn raw addresses into file positions and call
 * chains.
 */
#include "platform/FaultGuard.h"

#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};
constexpr size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr size_t kAltStackSize = 64 * 1024;
// The kernel's UC_SIGCONTEXT_SS: the saved context holds ss.
constexpr unsigned long kSigcontextSs = 0x2;

// One active RunGuarded call. It lives in that call's stack frame, so t_guard must stop pointing
// at it before the call returns. The outer link makes calls nest: a fault goes back to the
// innermost one only.
struct Guard {
  sigjmp_buf jump;
  FaultRecord* record;
  uintptr_t stackLow;
  uintptr_t stackHigh;
  Guard* outer;
};

thread_local Guard* t_guard = nullptr;

// The thread's alternate signal stack, when it had none of its own.
class AltStack {
 public:
  // Gives the handler a stack that still works when the thread's own has overflowed. An alternate
  // stack set up by someone else is kept, and memory_ stays null so that the destructor leaves it
  // alone. When the setup fails, the thread goes on without one and signals are handled on its
  // normal stack.
  void ensure() {
    if (memory_ != nullptr) return;
    stack_t current;
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) return;
    void* memory = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kAltStackSize;
    if (sigaltstack(&stack, nullptr) != 0) {
      munmap(memory, kAltStackSize);
      return;
    }
    memory_ = memory;
  }
  ~AltStack() {
    if (memory_ == nullptr) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    // Switched off before the unmapping, so that no later signal is delivered onto memory that is
    // gone.
    sigaltstack(&off, nullptr);
    munmap(memory_, kAltStackSize);
  }

 private:
  void* memory_ = nullptr;
};

thread_local AltStack t_altStack;

std::mutex g_installLock;
// Running RunGuarded calls over all threads. The first one saves the former handlers in g_previous
// and installs ours, the last one puts them back.
int g_installCount = 0;
struct sigaction g_previous[kSignalCount];

int SignalIndex(int signal) {
  for (size_t i = 0; i < kSignalCount; ++i) {
    if (kSignals[i] == signal) return static_cast<int>(i);
  }
  return -1;
}

// A fault outside every guarded call: the handler that was there before.
void Chain(int signal, siginfo_t* info, void* context) {
  const int index = SignalIndex(signal);
  const struct sigaction previous = g_previous[index < 0 ? 0 : index];
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(signal, info, context);
    return;
  }
  if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
    return;
  }
  // A code of 0 or below means that a process sent the signal, for example with kill, and ignoring
  // it works. A real fault cannot be ignored: the instruction would run again and fault again, so
  // it goes on to the default action.
  if (previous.sa_handler == SIG_IGN && info->si_code <= 0) return;
  // The default action: ends the process with the signal once this handler
  // returns (the signal is blocked until then).
  struct sigaction fallback{};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  raise(signal);
}

// The saved context has no ds or es, so both are read live inside the handler.
uint16_t CurrentDs() {
  uint16_t value;
  __asm__ volatile("mov %%ds, %0" : "=r"(value));
  return value;
}

uint16_t CurrentEs() {
  uint16_t value;
  __asm__ volatile("mov %%es, %0" : "=r"(value));
  return value;
}

void FillRecord(const Guard& guard, int signal, const siginfo_t* info, const ucontext_t* context) {
  FaultRecord& r = *guard.record;
  const greg_t* g = context->uc_mcontext.gregs;
  r.signal = signal;
  r.signalCode = info->si_code;
  r.code = ExceptionCodeOf(signal, info->si_code);
  r.dataAddress = reinterpret_cast<uintptr_t>(info->si_addr);
  r.rax = static_cast<uint64_t>(g[REG_RAX]);
  r.rbx = static_cast<uint64_t>(g[REG_RBX]);
  r.rcx = static_cast<uint64_t>(g[REG_RCX]);
  r.rdx = static_cast<uint64_t>(g[REG_RDX]);
  r.rsi = static_cast<uint64_t>(g[REG_RSI]);
  r.rdi = static_cast<uint64_t>(g[REG_RDI]);
  r.rbp = static_cast<uint64_t>(g[REG_RBP]);
  r.rsp = static_cast<uint64_t>(g[REG_RSP]);
  r.r8 = static_cast<uint64_t>(g[REG_R8]);
  r.r9 = static_cast<uint64_t>(g[REG_R9]);
  r.r10 = static_cast<uint64_t>(g[REG_R10]);
  r.r11 = static_cast<uint64_t>(g[REG_R11]);
  r.r12 = static_cast<uint64_t>(g[REG_R12]);
  r.r13 = static_cast<uint64_t>(g[REG_R13]);
  r.r14 = static_cast<uint64_t>(g[REG_R14]);
  r.r15 = static_cast<uint64_t>(g[REG_R15]);
  r.rip = static_cast<uint64_t>(g[REG_RIP]);
  r.flags = static_cast<uint64_t>(g[REG_EFL]);
  r.instructionAddress = static_cast<uintptr_t>(r.rip);
  // cs, gs, fs and (when the kernel saved it) ss, 16 bits each.
  const auto segments = static_cast<uint64_t>(g[REG_CSGSFS]);
  // With segments 0x002B000000000033, cs is 0x33, gs and fs are 0 and ss is 0x2B.
  r.cs = static_cast<uint16_t>(segments);
  r.gs = static_cast<uint16_t>(segments >> 16);
  r.fs = static_cast<uint16_t>(segments >> 32);
  r.ss = (context->uc_flags & kSigcontextSs) != 0 ? static_cast<uint16_t>(segments >> 48) : 0;
  r.ds = CurrentDs();
  r.es = CurrentEs();
  // Code built without frame pointers can leave any value in rbp; the bounds taken before the call
  // keep the walk on this thread's stack.
  r.frameCount = WalkFramePointers(static_cast<uintptr_t>(r.rbp), guard.stackLow, guard.stackHigh, r.frames,
                                   FaultRecord::kMaxFrames);
}

void Handler(int signal, siginfo_t* info, void* context) {
  Guard* guard = t_guard;
  if (guard == nullptr) {
    Chain(signal, info, context);
    return;
  }
  FillRecord(*guard, signal, info, static_cast<const ucontext_t*>(context));
  // Leaves the handler and drops every frame down to RunGuarded. Destructors in those frames do
  // not run, so locks or memory held by the guarded function stay held.
  siglongjmp(guard->jump, 1);
}

void Install() {
  std::lock_guard<std::mutex> lock(g_installLock);
  if (g_installCount++ > 0) return;
  struct sigaction ours{};
  ours.sa_sigaction = Handler;
  ours.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&ours.sa_mask);
  // Blocks all five signals while the handler runs. A fault within the handler then ends the
  // process instead of entering the handler again with a half-filled record.
  for (int signal : kSignals) sigaddset(&ours.sa_mask, signal);
  for (size_t i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &ours, &g_previous[i]);
}

void Uninstall() {
  std::lock_guard<std::mutex> lock(g_installLock);
  if (--g_installCount > 0) return;
  for (size_t i = 0; i < kSignalCount; ++i) {
    // A handler installed meanwhile by someone else stays.
    struct sigaction current{};
    if (sigaction(kSignals[i], nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == Handler) {
      sigaction(kSignals[i], &g_previous[i], nullptr);
    }
  }
}

// Called before the guarded function rather than in the handler, where the pthread calls are not
// async-signal-safe. On failure both bounds stay 0, and WalkFramePointers then returns no frames.
void StackBounds(uintptr_t* low, uintptr_t* high) {
  *low = 0;
  *high = 0;
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return;
  void* address = nullptr;
  size_t size = 0;
  if (pthread_attr_getstack(&attributes, &address, &size) == 0) {
    *low = reinterpret_cast<uintptr_t>(address);
    *high = *low + size;
  }
  pthread_attr_destroy(&attributes);
}

struct SegmentSearch {
  uintptr_t address;
  bool found;
  uint32_t segment;
  uintptr_t offset;
  uintptr_t base;
  const char* name;
};

// Called by dl_iterate_phdr for each loaded file; returning 1 ends the search. Segments are
// numbered from 1 and count PT_LOAD entries only, so an address in the second loadable one gives 2
// whatever other headers lie between.
int FindSegment(struct dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<SegmentSearch*>(data);
  uint32_t loadable = 0;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type != PT_LOAD) continue;
    ++loadable;
    const uintptr_t start = info->dlpi_addr + header.p_vaddr;
    // The size in memory can exceed that in the file, as with zero-initialized data, and addresses
    // in that tail belong to the segment too.
    const uintptr_t length = header.p_memsz > header.p_filesz ? header.p_memsz : header.p_filesz;
    if (search->address >= start && search->address < start + length) {
      search->found = true;
      search->segment = loadable;
      search->offset = search->address - start;
      search->base = info->dlpi_addr;
      search->name = info->dlpi_name;
      return 1;
    }
  }
  return 0;
}

}  // namespace

bool RunGuarded(void (*function)(void*), void* argument, FaultRecord* record) {
  t_altStack.ensure();
  Guard guard;
  guard.record = record;
  guard.outer = t_guard;
  StackBounds(&guard.stackLow, &guard.stackHigh);
  Install();
  // The 1 saves the signal mask, and the jump restores it. Otherwise the signals blocked for the
  // handler would stay blocked, and the next fault on this thread would end the process.
  if (sigsetjmp(guard.jump, 1) == 0) {
    t_guard = &guard;
    function(argument);
    t_guard = guard.outer;
    Uninstall();
    return true;
  }
  // Reached only by the jump from Handler. guard.outer was set before sigsetjmp and not changed
  // since, so its value is still defined here.
  t_guard = guard.outer;
  Uninstall();
  return false;
}

// Depends on the signal, and for SIGFPE also on its code: FPE_INTDIV gives 0xC0000094, while codes
// without a case of their own share 0xC0000090. Signals not listed give 0.
uint32_t ExceptionCodeOf(int signal, int signalCode) {
  switch (signal) {
    case SIGSEGV:
    case SIGBUS:
      return 0xC0000005u;
    case SIGFPE:
      switch (signalCode) {
        case FPE_INTDIV: return 0xC0000094u;
        case FPE_INTOVF: return 0xC0000095u;
        case FPE_FLTDIV: return 0xC000008Eu;
        default: return 0xC0000090u;
      }
    case SIGILL:
      return 0xC000001Du;
    case SIGTRAP:
      return 0x80000003u;
    default:
      return 0;
  }
}

size_t WalkFramePointers(uintptr_t framePointer, uintptr_t stackLow, uintptr_t stackHigh, FaultFrame* frames,
                         size_t maxFrames) {
  constexpr uintptr_t kWord = sizeof(uintptr_t);
  size_t count = 0;
  // Without room for two words there is no frame to read; the check also keeps stackHigh - 2 *
  // kWord below from wrapping around.
  if (stackHigh < stackLow + 2 * kWord) return 0;
  uintptr_t frame = framePointer;
  while (count < maxFrames) {
    // Every frame read must lie on the thread's stack: a saved frame pointer
    // and the return address behind it.
    if (frame % kWord != 0 || frame < stackLow || frame > stackHigh - 2 * kWord) break;
    uintptr_t words[2];
    std::memcpy(words, reinterpret_cast<const void*>(frame), sizeof words);
    const uintptr_t next = words[0];
    // The next frame must lie higher on the stack, so a damaged or circular chain ends the walk.
    // With a frame at 0x1000 holding 0x1040 and a return address, that address is stored with
    // 0x1040 and the walk goes on there. A frame whose saved pointer fails the test is not
    // recorded.
    if (next % kWord != 0 || next <= frame || next < stackLow || next > stackHigh - 2 * kWord) break;
    frames[count++] = FaultFrame{words[1], next};
    frame = next;
  }
  return count;
}

// On success name holds the file's path, cut to size - 1 characters if needed; segment and offset
// are written only then.
bool LocateAddress(uintptr_t address, char* name, size_t size, uint32_t* segment, uintptr_t* offset) {
  if (name == nullptr || size == 0) return false;
  SegmentSearch search{address, false, 0, 0, 0, nullptr};
  dl_iterate_phdr(FindSegment, &search);
  if (!search.found) return false;
  // The program itself has no name in the loader's list.
  const char* file = search.name;
  char program[PATH_MAX];
  if (file == nullptr || *file == '\0') {
    Dl_info info{};
    // dladdr may give the program's name as it was started, which can be relative; only an
    // absolute path is taken, otherwise the link in /proc supplies it.
    if (dladdr(reinterpret_cast<void*>(address), &info) != 0 && info.dli_fname != nullptr && info.dli_fname[0] == '/') {
      file = info.dli_fname;
    } else {
      const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
      if (length <= 0) return false;
      program[length] = '\0';
      file = program;
    }
  }
  std::strncpy(name, file, size - 1);
  // strncpy adds no terminator when the path fills the buffer.
  name[size - 1] = '\0';
  *segment = search.segment;
  *offset = search.offset;
  return true;
}

}  // namespace platform
