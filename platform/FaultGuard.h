// Hardware faults inside guarded calls: a fault (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, and SIGTRAP for a breakpoint) raised by the guarded function ends that function and is handed
// back as a record of the signal, the registers and the frames of the call
// stack, instead of ending the process.
//
// The handlers are installed only while some thread runs a guarded call. A
// fault on a thread outside a guarded call goes to the handler that was
// installed before (a Java VM relies on its own), or ends the process with
// the signal as before. Handlers run on an alternate stack, so a stack
// overflow is caught too, and they allocate nothing: the record is filled
// in place and the report is made after the guarded call has been left, in
// room reserved before it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct FaultFrame {
  uintptr_t returnAddress;
  uintptr_t frame;
};

struct FaultRecord {
  static constexpr size_t kMaxFrames = 64;

  int signal = 0;
  int signalCode = 0;
  // The exception code the signal stands for (ExceptionCodeOf).
  uint32_t code = 0;
  // The address of the faulting instruction, and the address it touched.
  uintptr_t instructionAddress = 0;
  uintptr_t dataAddress = 0;
  // The x86-64 registers at the fault.
  uint64_t rax = 0, rbx = 0, rcx = 0, rdx = 0, rsi = 0, rdi = 0, rbp = 0, rsp = 0;
  uint64_t r8 = 0, r9 = 0, r10 = 0, r11 = 0, r12 = 0, r13 = 0, r14 = 0, r15 = 0;
  uint64_t rip = 0, flags = 0;
  uint16_t cs = 0, ss = 0, ds = 0, es = 0, fs = 0, gs = 0;
  // The frames behind the faulting one, walked along the saved frame
  // pointers from rbp: each return address with the frame it returns into.
  size_t frameCount = 0;
  FaultFrame frames[kMaxFrames] = {};
};

// Runs function(argument). True when it returned; false when a fault ended
// it, with *record describing the fault. Guarded calls may nest.
bool RunGuarded(void (*function)(void*), void* argument, FaultRecord* record);

// The exception code of a signal: access violation 0xC0000005 for SIGSEGV
// and SIGBUS, by si_code for SIGFPE (0xC0000094, 0xC0000095, 0xC000008E,
// else 0xC0000090), 0xC000001D for SIGILL, 0x80000003 for SIGTRAP; 0 else.
uint32_t ExceptionCodeOf(int signal, int signalCode);

// Walks saved frame pointers from `framePointer`: each frame must lie
// within [stackLow, stackHigh), be aligned, and the next one must lie above
// it. Answers the number of frames written.
size_t WalkFramePointers(uintptr_t framePointer, uintptr_t stackLow, uintptr_t stackHigh, FaultFrame* frames,
                         size_t maxFrames);

// The loaded file holding `address` (its full path into `name`, cut to
// `size`), the number of its loadable segment (the first is 1) and the
// offset into that segment. False when the address lies in none.
bool LocateAddress(uintptr_t address, char* name, size_t size, uint32_t* segment, uintptr_t* offset);

}  // namespace platform
