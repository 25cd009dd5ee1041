// A wrapper's function-table rows, written once as an X-macro list
// X(row, export, output slot of the row, export writes a word there) and made
// into one engine thunk per row (EngineThunk.h) and a table of the rows.
//
// In the wrapper's source, with KELVU_ROW_SLOTS naming its slot array and
// KELVU_ROW_ENGINE the namespace of its export list:
//   namespace foo_functions { FOO_FUNCTION_ROWS(KELVU_DEFINE_ENGINE_ROW) }
//   const FunctionRow kRows[] = {FOO_FUNCTION_ROWS(KELVU_ENGINE_ROW_ENTRY)};
#pragma once

#include <cstdint>

#include "wrappers/dispatch/CallFrame.h"
#include "wrappers/core/EngineThunk.h"

// A row this wrapper serves: the function the function table's row of that
// name holds, and the row's output slot.
struct FunctionRow {
  const char* name;
  TableFunction function;
  int32_t outputArgIndex;
};

#define KELVU_DECLARE_ENGINE_ROW(row, exportName, output, outWord) \
  int32_t row(intptr_t a_1, intptr_t a_2, intptr_t a_3, intptr_t a_4);

#define KELVU_DEFINE_ENGINE_ROW(row, exportName, output, outWord)                                    \
  int32_t row(intptr_t a_1, intptr_t a_2, intptr_t a_3, intptr_t a_4) {                              \
    return EngineThunk<KELVU_ROW_SLOTS, KELVU_ROW_ENGINE::k##exportName, KELVU_ROW_ENGINE::exportName##_t, output, \
                       outWord>(a_1, a_2, a_3, a_4);                                                 \
  }

#define KELVU_ENGINE_ROW_ENTRY(row, exportName, output, outWord) {#row, &row, output},
