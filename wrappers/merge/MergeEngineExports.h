// The merge engine "zubmrg32.dll": its exports in the order the merge wrapper
// binds them. The engine runs like a command-line program: "zubmerge" takes
// an argument count and an argument array whose first element is "zubmerge".
//
// The list serves the wrapper's bound addresses and the stand-in engine's
// definitions alike, so a mismatch fails to compile.
#pragma once

#include <cstdint>

// X(export, result, parameters)
#define ZUB_MERGE_EXPORTS(X)                                            \
  X(zubmerge, int32_t, (int32_t a_Count, char** a_pArgs))               \
  X(GetMergeVersion, int32_t, ())                                       \
  X(ZubMergeGetVersionText, int32_t, (char* a_pBuffer, int32_t a_Length))

namespace merge_engine {

#define ZUB_MERGE_TYPE(name, result, params) using name##_t = result params;
ZUB_MERGE_EXPORTS(ZUB_MERGE_TYPE)
#undef ZUB_MERGE_TYPE

}  // namespace merge_engine
