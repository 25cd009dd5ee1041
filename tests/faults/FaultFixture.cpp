#include "tests/faults/FaultFixture.h"

extern "C" {

__attribute__((noinline)) void KelvuFaultWrite(volatile int* a_pAddress) { *a_pAddress = 1; }

__attribute__((noinline)) int KelvuFaultDivide(int a_A, int a_B) {
  // In assembly, so that no sanitizer check runs before the instruction.
  int t_Quotient;
  __asm__ volatile("cltd\n\tidivl %2" : "=a"(t_Quotient) : "a"(a_A), "r"(a_B) : "edx", "cc");
  return t_Quotient;
}

__attribute__((noinline)) void KelvuFaultIllegal() { __asm__ volatile("ud2"); }

__attribute__((noinline)) void KelvuFaultBreakpoint() { __asm__ volatile("int3"); }

__attribute__((noinline)) static void Inner(void (*a_pFunction)(void*), void* a_pArgument) {
  a_pFunction(a_pArgument);
  __asm__ volatile("" ::: "memory");  // keeps this frame from becoming a tail call
}

__attribute__((noinline)) void KelvuFaultNested(void (*a_pFunction)(void*), void* a_pArgument) {
  Inner(a_pFunction, a_pArgument);
  __asm__ volatile("" ::: "memory");
}
}
