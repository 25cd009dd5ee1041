// The callback sink through which every engine callback leaves the wrapper
// library. Each host (and each test binary) defines exactly one.
//
// Cells: 0 the container's handle (long), 1 the callback name (text), 2 the
// user data (long), 3 the result cell (null), then the callback's own cells.
// The sink lets the client change any cell and returns with the changed cells
// in place (same count); one that cannot reach the client leaves them as they
// are. It returns nothing and lets no exception escape.
#pragma once

#include <cstdint>

class CArgument;

void ForwardCallback(int32_t argc, CArgument* argv);
