// A library that the engine loader tests load by an engine's file name. Built
// several times, each copy telling which one it is.
#include <cstdint>

extern "C" {

__attribute__((visibility("default"))) const char* FixtureVariant() { return KELVU_FIXTURE_VARIANT; }

// Of the function table's one signature.
__attribute__((visibility("default"))) int32_t FixtureSum(intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
  return static_cast<int32_t>(a + b + c + d);
}
}
