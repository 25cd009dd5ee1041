// Texts as the wrappers' trace lines and name checks take them.
#pragma once

#include <cstdint>
#include <cstring>

// What a trace line shows for an absent text.
inline const char* OrNull(const char* a_pText) { return a_pText != nullptr ? a_pText : "(null)"; }

// True for a present name that is `a_pSpecial`.
inline bool Is(const char* a_pName, const char* a_pSpecial) {
  return a_pName != nullptr && std::strcmp(a_pName, a_pSpecial) == 0;
}

// A 32-bit value as the "%p" of the trace lines shows it (the user data).
inline void* ShownAsPointer(int32_t a_Value) {
  return reinterpret_cast<void*>(static_cast<intptr_t>(a_Value));
}
