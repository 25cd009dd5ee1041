// Texts as the wrappers' trace lines and name checks take them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

// What a trace line shows for an absent text.
inline const char* OrNull(const char* a_pText) { return a_pText != nullptr ? a_pText : "(null)"; }

// True for a present name that is `a_pSpecial`.
inline bool Is(const char* a_pName, const char* a_pSpecial) {
  return a_pName != nullptr && std::strcmp(a_pName, a_pSpecial) == 0;
}

// True for an absent or empty name.
inline bool IsEmpty(const char* a_pName) { return a_pName == nullptr || *a_pName == '\0'; }

// True for a present text that begins with `a_pPrefix`.
inline bool StartsWith(const char* a_pText, const char* a_pPrefix) {
  return a_pText != nullptr && std::strncmp(a_pText, a_pPrefix, std::strlen(a_pPrefix)) == 0;
}

// True for a text that begins with one of the prefixes, a list ended by none.
inline bool StartsWithAny(const char* a_pText, const char* const* a_pPrefixes) {
  for (const char* const* prefix = a_pPrefixes; prefix != nullptr && *prefix != nullptr; ++prefix) {
    if (StartsWith(a_pText, *prefix)) return true;
  }
  return false;
}

// The name without the prefixes it begins with, stripped one after the
// other for as long as a non-empty rest begins with one (the list is ended
// by none): "CDGCDG" is "", "CDGX" is "X". A loop, so that a name of any
// number of prefixes is answered.
inline const char* StripPrefixes(const char* a_pName, const char* const* a_pPrefixes) {
  for (bool stripped = true; stripped && !IsEmpty(a_pName);) {
    stripped = false;
    for (const char* const* prefix = a_pPrefixes; *prefix != nullptr && !stripped; ++prefix) {
      if (StartsWith(a_pName, *prefix)) {
        a_pName += std::strlen(*prefix);
        stripped = true;
      }
    }
  }
  return a_pName;
}

// A copy of the text by the C allocator, which the caller frees; none for
// none and when there is no memory.
inline char* CopyText(const char* a_pText) {
  if (a_pText == nullptr) return nullptr;
  const size_t size = std::strlen(a_pText) + 1;
  char* copy = static_cast<char*>(std::malloc(size));
  if (copy != nullptr) std::memcpy(copy, a_pText, size);
  return copy;
}

// A 32-bit value as the "%p" of the trace lines shows it (the user data).
inline void* ShownAsPointer(int32_t a_Value) {
  return reinterpret_cast<void*>(static_cast<intptr_t>(a_Value));
}
