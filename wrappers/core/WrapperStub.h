// Function-table stubs: the functions of rows that call a wrapper member, not
// an engine export.
//
// Argument 1 is a container's handle (the wrapper's "CWRFunction" or
// "CWRExecute" puts it there). The stub resolves it to the live container,
// takes the wrapper through the container's lazy getter (which makes and
// initialises it when needed) and calls the member with the further
// arguments, word 2 to the member's first parameter and so on; the member's
// result is the stub's. A handle that names no live container, or a wrapper
// that cannot be made, answers 0.
//
// As in the engine thunks, only the row's output slot holds an address the
// system made: a pointer parameter anywhere else receives none.
#pragma once

#include <cstdint>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "wrappers/dispatch/CHandleManager.h"
#include "wrappers/dispatch/CWrapper.h"

namespace wrapper_stub {

template <typename Member>
struct MemberOf;

template <typename W, typename... P>
struct MemberOf<int32_t (W::*)(P...)> {
  using Wrapper = W;
  using Params = std::tuple<P...>;
  static constexpr size_t kArity = sizeof...(P);
};

template <typename Param, int32_t Word, int32_t Output>
Param Argument(intptr_t a_Value) {
  if constexpr (std::is_pointer_v<Param>) {
    return Word == Output ? reinterpret_cast<Param>(a_Value) : nullptr;
  } else {
    return static_cast<Param>(a_Value);
  }
}

template <auto Getter, auto Member, int32_t Output, size_t... I>
int32_t Call(const intptr_t* a_pWords, std::index_sequence<I...>) {
  using Traits = MemberOf<decltype(Member)>;
  const intptr_t handle = a_pWords[0];
  if (handle < INT32_MIN || handle > INT32_MAX) return 0;
  CWrapper* container = LookupWrapper(static_cast<int32_t>(handle));
  if (container == nullptr) return 0;
  typename Traits::Wrapper* wrapper = std::invoke(Getter, *container);
  if (wrapper == nullptr) return 0;
  return (wrapper->*Member)(
      Argument<std::tuple_element_t<I, typename Traits::Params>, static_cast<int32_t>(I) + 2, Output>(
          a_pWords[I + 1])...);
}

}  // namespace wrapper_stub

// The stub of `Member` of the wrapper that `Getter` (a CWrapper getter, or a
// function of the container) gives; `Output` is the row's output slot (0: none).
template <auto Getter, auto Member, int32_t Output>
int32_t WrapperStub(intptr_t a_1, intptr_t a_2, intptr_t a_3, intptr_t a_4) {
  using Traits = wrapper_stub::MemberOf<decltype(Member)>;
  static_assert(Traits::kArity <= 3, "argument 1 is the handle: a member takes at most three more");
  const intptr_t words[4] = {a_1, a_2, a_3, a_4};
  return wrapper_stub::Call<Getter, Member, Output>(words, std::make_index_sequence<Traits::kArity>{});
}

// Defines `row`, a function-table row function, as the stub of `member` of
// the wrapper that `getter` gives.
#define KELVU_DEFINE_WRAPPER_STUB(row, getter, member, output)           \
  int32_t row(intptr_t a_1, intptr_t a_2, intptr_t a_3, intptr_t a_4) { \
    return WrapperStub<getter, member, output>(a_1, a_2, a_3, a_4);      \
  }
