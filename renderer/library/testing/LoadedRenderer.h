// libZubRenderer32.so loaded by its file name, as a caller loads it, with
// the two exports that make and delete renderers.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <string>

#include "renderer/include/ZubRenderer.h"

namespace testing_library {

struct LoadedRenderer {
  ZubRenderer* (*create)(int32_t) = nullptr;
  int32_t (*destroy)(ZubRenderer*) = nullptr;
  // Empty when both exports were found; else why not.
  std::string error;
};

// The library stays loaded: cairo's static data lives as long as the
// process.
inline LoadedRenderer LoadRenderer(const char* a_pPath) {
  LoadedRenderer t_Loaded;
  void* t_pLibrary = dlopen(a_pPath, RTLD_NOW | RTLD_LOCAL);
  if (t_pLibrary == nullptr) {
    t_Loaded.error = dlerror();
    return t_Loaded;
  }
  t_Loaded.create = reinterpret_cast<ZubRenderer* (*)(int32_t)>(dlsym(t_pLibrary, "ZubRendererCreate"));
  t_Loaded.destroy = reinterpret_cast<int32_t (*)(ZubRenderer*)>(dlsym(t_pLibrary, "ZubRendererDelete"));
  if (t_Loaded.create == nullptr || t_Loaded.destroy == nullptr) t_Loaded.error = "the exports are missing";
  return t_Loaded;
}

}  // namespace testing_library
