#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

#include "transport/Log.h"

namespace fuzz {

void StartLogging() {
  if (!LogLoad(KELVU_FUZZ_LOGGER) || !LogConfigure("")) {
    std::fprintf(stderr, "fuzz: logging library %s did not load\n", KELVU_FUZZ_LOGGER);
    std::abort();
  }
}

}  // namespace fuzz
