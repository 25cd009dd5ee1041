// One function called by name, between "CWRFunction" and "CWRExecute".
#pragma once

#include <cstdint>

// The one signature of every function-table row. Slots 1 to argCount are
// passed in order, the rest as 0.
using TableFunction = int32_t (*)(intptr_t, intptr_t, intptr_t, intptr_t);

inline constexpr int32_t kCallFrameSlots = 5;

struct CallFrame {
  TableFunction function = nullptr;
  int32_t reserved = 0;
  // Slot 0 is a spare that is never passed.
  intptr_t args[kCallFrameSlots] = {};
  int32_t argCount = 0;
  // 0 means none (slot 0 is never passed).
  int32_t lengthArgIndex = 0;
  int32_t outputArgIndex = 0;
  CallFrame* next = nullptr;
};
