// The test side of a stand-in's control interface: binds every control export
// of a loaded stand-in library.
#pragma once

#include "platform/DynamicLibrary.h"
#include "tests/engines/StandInControl.h"

struct StandInClient {
#define STANDIN_CLIENT_FIELD(name) decltype(&StandIn##name) name = nullptr;
  STANDIN_CONTROL_EXPORTS(STANDIN_CLIENT_FIELD)
#undef STANDIN_CLIENT_FIELD

  // True when `library` has every control export.
  bool Bind(platform::LibraryHandle library) {
    bool all = true;
#define STANDIN_CLIENT_BIND(name) all = Find(library, "StandIn" #name, name) && all;
    STANDIN_CONTROL_EXPORTS(STANDIN_CLIENT_BIND)
#undef STANDIN_CLIENT_BIND
    return all;
  }

 private:
  template <typename Fn>
  static bool Find(platform::LibraryHandle library, const char* name, Fn& function) {
    function = reinterpret_cast<Fn>(platform::FindSymbol(library, name));
    return function != nullptr;
  }
};
