// A fuzzer's input read as a script's choices: bytes, numbers that are
// mostly small but now and then NaN, infinite, huge or tiny, integers with
// their extremes, and blocks of raw bytes. Past the end every read gives
// zeros. The graphics and renderer scripts share it, so the saved inputs of
// both read their numbers alike.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "fuzz/FuzzInput.h"

namespace testing_graphics {

class ScriptBytes : public fuzz::Input {
 public:
  using fuzz::Input::Input;
  // 0 to a_Count - 1.
  int32_t below(int32_t a_Count) { return byte() % a_Count; }
  bool flag() { return (byte() & 1) != 0; }
  // Small values mostly; a few that break arithmetic; 8 raw bytes at 255.
  double number() {
    static const double kSpecial[] = {std::nan(""), INFINITY, -INFINITY, 0.0, -0.0, DBL_MAX, -DBL_MAX, 1e300,
                                      -1e300,       1e-300,   DBL_MIN,   4.9e-324, 0.3, 2 * M_PI, 1e9, -1e9};
    const uint8_t t_Byte = byte();
    if (t_Byte < 16) return kSpecial[t_Byte];
    if (t_Byte == 255) {
      uint64_t t_Bits = 0;
      for (int t_Index = 0; t_Index < 8; ++t_Index) t_Bits = t_Bits << 8 | byte();
      double t_Value;
      std::memcpy(&t_Value, &t_Bits, sizeof t_Value);
      return t_Value;
    }
    return (t_Byte - 16) * 0.5 - 20.0;
  }
  int32_t integer() {
    const int8_t t_Byte = static_cast<int8_t>(byte());
    if (t_Byte == 127) return std::numeric_limits<int32_t>::max();
    if (t_Byte == -128) return std::numeric_limits<int32_t>::min();
    return t_Byte;
  }
};

}  // namespace testing_graphics
