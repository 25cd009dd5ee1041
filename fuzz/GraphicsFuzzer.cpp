// The renderer object driven by a random sequence of graphics, colour, path
// and transparency operations with random arguments (NaN, infinities, huge
// values, saves and groups that never end or end twice), into PDF or PNG
// pages. No sequence may crash or leave the drawing context in a cairo
// error state: what cairo would fail on is refused with a trace line first.
// See renderer/object/testing/GraphicsScript.h for what the bytes choose.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "renderer/object/testing/GraphicsScript.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::RemoveLeftovers();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* a_pData, size_t a_Size) {
  // The documents go to a directory of the process's own, emptied after
  // each input.
  static const std::filesystem::path s_Directory =
      std::filesystem::temp_directory_path() / ("kelvu-fuzz-graphics-" + std::to_string(getpid()));
  testing_graphics::SetUpRendererThread();
  std::filesystem::create_directories(s_Directory);
  const std::string t_Failure =
      testing_graphics::RunGraphicsScript(a_pData, a_Size, (s_Directory / "doc").string(), false);
  std::error_code t_Ignored;
  std::filesystem::remove_all(s_Directory, t_Ignored);
  if (!t_Failure.empty()) {
    fuzz::Fail("%s", t_Failure.c_str());
  }
  return 0;
}
