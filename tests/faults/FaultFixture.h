// Functions that fault on purpose, in a library of their own so that a
// report can name the module they fault in.
#pragma once

extern "C" {
// Writes to the address (an inaccessible page gives an access violation).
void KelvuFaultWrite(volatile int* a_pAddress);
// Integer division in the processor's own instruction (b = 0 faults).
int KelvuFaultDivide(int a_A, int a_B);
// An undefined instruction.
void KelvuFaultIllegal();
// A breakpoint instruction (int3).
void KelvuFaultBreakpoint();
// Calls a_pFunction(a_pArgument) two frames down, so that a stack walk has
// frames of this library to find.
void KelvuFaultNested(void (*a_pFunction)(void*), void* a_pArgument);
}
