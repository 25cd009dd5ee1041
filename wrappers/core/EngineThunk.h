// Engine thunks: the functions of function-table rows that call an engine
// export. A row passes its arguments as words; the thunk hands word i to
// parameter i of the typed export.
//
// The export's result reaches the row as 32 bits: a 16-bit result widened with
// its sign, and an export without a result answers 1 once it was called.
//
// Only the row's output slot holds an address the system made (the caller's
// value or the result buffer); every other slot holds a number (a handle, a
// length) or 0. So a pointer parameter anywhere else receives none: a number
// never becomes an address an engine writes through.
#pragma once

#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "wrappers/core/EngineExport.h"

namespace engine_thunk {

template <typename Fn, int32_t Output, bool OutWord>
struct Caller;

template <typename R, typename... P, int32_t Output, bool OutWord>
struct Caller<R(P...), Output, OutWord> {
  static_assert(std::is_same_v<R, int32_t> || std::is_same_v<R, int16_t> || std::is_void_v<R>,
                "an export answers 32 or 16 bits, or nothing");
  static_assert(sizeof...(P) <= 4, "a row passes at most four arguments");
  static_assert(!OutWord || (Output >= 1 && Output <= static_cast<int32_t>(sizeof...(P))),
                "the out word sits at the output slot");

  static int32_t Run(R (*a_pFunction)(P...), const intptr_t* a_pWords) {
    return Call(a_pFunction, a_pWords, std::index_sequence_for<P...>{});
  }

  template <size_t I>
  using Param = std::tuple_element_t<I, std::tuple<P...>>;

  template <size_t I>
  static Param<I> Argument(const intptr_t* a_pWords, int32_t* a_pLocal) {
    constexpr bool output = static_cast<int32_t>(I) + 1 == Output;
    if constexpr (std::is_pointer_v<Param<I>>) {
      if constexpr (output && OutWord) {
        return a_pLocal;
      } else if constexpr (output) {
        return reinterpret_cast<Param<I>>(a_pWords[I]);
      } else {
        return nullptr;
      }
    } else {
      return static_cast<Param<I>>(a_pWords[I]);
    }
  }

  template <size_t... I>
  static int32_t Call(R (*a_pFunction)(P...), [[maybe_unused]] const intptr_t* a_pWords, std::index_sequence<I...>) {
    // An out-parameter export writes into a local, which is then copied
    // through the caller's pointer.
    [[maybe_unused]] int32_t local = 0;
    int32_t result = 1;
    if constexpr (std::is_void_v<R>) {
      a_pFunction(Argument<I>(a_pWords, &local)...);
    } else {
      result = static_cast<int32_t>(a_pFunction(Argument<I>(a_pWords, &local)...));
    }
    if constexpr (OutWord) {
      void* target = reinterpret_cast<void*>(a_pWords[Output - 1]);
      if (target != nullptr) std::memcpy(target, &local, sizeof(local));
    }
    return result;
  }
};

}  // namespace engine_thunk

// The thunk of export `Index` of `Slots` with the export's type `Fn`; `Output`
// is the row's output slot, `OutWord` marks an export that writes a 32-bit
// word through the parameter at that slot. An empty slot answers 0 and
// touches nothing.
template <auto& Slots, int32_t Index, typename Fn, int32_t Output, bool OutWord = false>
int32_t EngineThunk(intptr_t a_1, intptr_t a_2, intptr_t a_3, intptr_t a_4) {
  Fn* function = SlotFunction<Fn>(Slots[Index]);
  if (function == nullptr) return 0;
  const intptr_t words[4] = {a_1, a_2, a_3, a_4};
  return engine_thunk::Caller<Fn, Output, OutWord>::Run(function, words);
}
