// The renderer object driven through its whole interface by a random
// sequence of operations with random arguments, its resource callback
// answering from the same bytes: fonts from the installed font files and
// from garbled copies of them, images and bitmaps of any size and format,
// panels recorded inside panels, glyphs of user fonts. No sequence may
// crash, leak, or leave the drawing context in a cairo error state that no
// trace line explains: what cairo would fail on is refused with a trace
// line first. Every trace line is formatted, so that a bad argument of one
// shows: into a file of the input's own, gone with it, or into the file
// that ZUB_RENDERERTRACE names, as the library's thread set-up reads it (to
// see what an input does). See renderer/object/testing/RendererScript.h for
// what the bytes choose.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/CError.h"
#include "fuzz/FuzzSupport.h"
#include "renderer/object/testing/GraphicsScript.h"
#include "renderer/object/testing/RendererScript.h"

namespace {

// The thread's error state; true when ZUB_RENDERERTRACE names the trace.
bool SetUpTrace() {
  g_ErrorThreadVar.Init();
  g_ErrorThreadVar.Alloc();
  g_ErrorThreadVar.Set(new CError(nullptr, "renderer fuzzer", "1", 1, "ZUB_RENDERERTRACE", 0, '0', nullptr, 0));
  const char* t_pTrace = getenv("ZUB_RENDERERTRACE");
  if (t_pTrace == nullptr || t_pTrace[0] == '\0') return false;
  if (CError::OpenTraceFile() == 0) fuzz::Fail("the trace file %s does not open", t_pTrace);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::RemoveLeftovers();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* a_pData, size_t a_Size) {
  // The documents go to a directory of the process's own, emptied after
  // each input.
  static const std::filesystem::path s_Directory =
      std::filesystem::temp_directory_path() / ("kelvu-fuzz-renderer-" + std::to_string(getpid()));
  static const bool s_Named = [] {
    testing_graphics::SetUpRendererThread();
    return SetUpTrace();
  }();
  static uint64_t s_Input = 0;
  std::filesystem::create_directories(s_Directory);
  // Two names in turn: a switch to the file's own name would keep it. The
  // directory's removal takes the file along.
  if (!s_Named && CError::SwitchTraceFile((s_Directory / (++s_Input % 2 == 0 ? "a.trc" : "b.trc")).c_str()) == 0) {
    fuzz::Fail("the trace file in %s does not open", s_Directory.c_str());
  }
  // The counts of errors and warnings start again with each input.
  CError::ResetSummary();
  const std::string t_Failure = testing_graphics::RunRendererScript(a_pData, a_Size, (s_Directory / "doc").string());
  std::error_code t_Ignored;
  std::filesystem::remove_all(s_Directory, t_Ignored);
  if (!t_Failure.empty()) {
    fuzz::Fail("%s", t_Failure.c_str());
  }
  return 0;
}
