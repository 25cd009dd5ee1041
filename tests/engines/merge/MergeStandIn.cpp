// Stand-in for the merge engine "zubmrg32.dll": exactly the exports the merge
// wrapper binds, over the stand-in framework. "zubmerge" logs its argument
// count and every argument, one per line, and answers 0, or the error a test
// made it fail with (StandInFailExport).
#include <cstring>
#include <string>

#include "tests/engines/StandIn.h"
#include "wrappers/merge/MergeEngineExports.h"

using standin::Engine;

extern "C" {
#define ZUB_MERGE_DECLARE(name, result, params) __attribute__((visibility("default"))) result name params;
ZUB_MERGE_EXPORTS(ZUB_MERGE_DECLARE)
#undef ZUB_MERGE_DECLARE
}

namespace {
constexpr int32_t kVersion = 0x0203;
constexpr char kVersionText[] = "Merge stand-in 2.3";
}  // namespace

extern "C" {

int32_t zubmerge(int32_t a_Count, char** a_pArgs) {
  auto lock = Engine().Enter();
  Engine().Log("zubmerge(count=%d)", a_Count);
  for (int32_t i = 0; i < a_Count; ++i) Engine().Log("arg %d: %s", i, a_pArgs[i] != nullptr ? a_pArgs[i] : "(null)");
  if (Engine().Failing(0, "zubmerge")) return Engine().LastError(0);
  return 0;
}

int32_t GetMergeVersion() {
  auto lock = Engine().Enter();
  Engine().Log("GetMergeVersion()");
  return kVersion;
}

// Writes as much of its text as fits, with a terminator.
int32_t ZubMergeGetVersionText(char* a_pBuffer, int32_t a_Length) {
  auto lock = Engine().Enter();
  Engine().Log("ZubMergeGetVersionText(length=%d)", a_Length);
  if (a_pBuffer == nullptr || a_Length <= 0) return 0;
  const size_t used = std::min(sizeof kVersionText - 1, static_cast<size_t>(a_Length) - 1);
  std::memcpy(a_pBuffer, kVersionText, used);
  a_pBuffer[used] = '\0';
  return 1;
}

}  // extern "C"
