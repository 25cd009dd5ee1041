// Engine exports as the wrappers hold and call them: one process-wide slot
// per export, and the core's few engine operations (property read and write,
// last error, job create and free) made from the export's own type.
//
// Engines differ in those exports' parameters: a write with or without a
// length, a read or write with a handle in front (a job, a window), a job
// create with or without a second word. A wrapper names its exports in its
// EngineAccess through EngineExport<slots, index, type>, which calls the
// export through exactly its own type and passes it the part of the core's
// arguments its parameters take; an export of another shape fails to compile.
#pragma once

#include <atomic>
#include <cstdint>
#include <tuple>
#include <type_traits>

// One engine export: its name and its process-wide function slot. A slot is
// written only with a resolved address and never emptied, so a call that read
// it once may call what it read while another container binds again.
struct EngineSlot {
  const char* name;
  std::atomic<void*> address;
};

template <typename Fn>
Fn* SlotFunction(const EngineSlot& a_Slot) {
  return reinterpret_cast<Fn*>(a_Slot.address.load(std::memory_order_acquire));
}

// The core's engine operations. `a_Handle` is the engine job, or for a
// handle-less export what the wrapper names there (0, or a window); an export
// without such a parameter does not get it, nor a length it does not take.
namespace engine_call {
using Read = int32_t (*)(int32_t a_Handle, const char* a_pName, void* a_pBuffer, int32_t a_Length);
using Write = int32_t (*)(int32_t a_Handle, const char* a_pName, const void* a_pValue, int32_t a_Length);
using Error = int32_t (*)(int32_t a_Handle, int32_t* a_pError);
// `a_Argument` is the create's second word (0, or the parent handle).
using Create = int32_t (*)(int32_t* a_pJob, int32_t a_Argument);
using Free = int32_t (*)(int32_t* a_pJob);
}  // namespace engine_call

// A wrapper's engine operations; none where its engine has no such export.
struct EngineAccess {
  engine_call::Read read = nullptr;  // handle-less interface
  engine_call::Write write = nullptr;
  engine_call::Error lastError = nullptr;
  engine_call::Read jobRead = nullptr;  // the engine job's
  engine_call::Write jobWrite = nullptr;
  engine_call::Error jobError = nullptr;
  engine_call::Create jobCreate = nullptr;
  engine_call::Free jobFree = nullptr;
};

template <auto& Slots, int32_t Index, typename Fn>
struct EngineExport;

template <auto& Slots, int32_t Index, typename... P>
struct EngineExport<Slots, Index, int32_t(P...)> {
  static constexpr size_t kArity = sizeof...(P);
  template <size_t I>
  using Param = std::tuple_element_t<I, std::tuple<P..., void>>;
  // A leading whole number is a handle (job or window).
  static constexpr bool kHandleFirst = kArity > 0 && std::is_integral_v<Param<0>>;

  static int32_t (*Function())(P...) { return SlotFunction<int32_t(P...)>(Slots[Index]); }

  // (name, buffer, length) or (handle, name, buffer, length).
  static int32_t Read(int32_t a_Handle, const char* a_pName, void* a_pBuffer, int32_t a_Length) {
    static_assert(kArity == 3 + (kHandleFirst ? 1 : 0), "a read takes [handle,] name, buffer, length");
    auto* function = Function();
    if (function == nullptr) return 0;
    if constexpr (kHandleFirst) {
      return function(a_Handle, a_pName, static_cast<Param<2>>(a_pBuffer), a_Length);
    } else {
      return function(a_pName, static_cast<Param<1>>(a_pBuffer), a_Length);
    }
  }

  // [handle,] name, value [, length].
  static int32_t Write(int32_t a_Handle, const char* a_pName, const void* a_pValue, int32_t a_Length) {
    constexpr size_t kRest = kArity - (kHandleFirst ? 1 : 0);
    static_assert(kRest == 2 || kRest == 3, "a write takes [handle,] name, value [, length]");
    auto* function = Function();
    if (function == nullptr) return 0;
    if constexpr (kHandleFirst && kRest == 3) {
      return function(a_Handle, a_pName, a_pValue, a_Length);
    } else if constexpr (kHandleFirst) {
      return function(a_Handle, a_pName, a_pValue);
    } else if constexpr (kRest == 3) {
      return function(a_pName, a_pValue, a_Length);
    } else {
      return function(a_pName, a_pValue);
    }
  }

  // (out) or (handle, out).
  static int32_t Error(int32_t a_Handle, int32_t* a_pError) {
    static_assert(kArity == 1 + (kHandleFirst ? 1 : 0), "an error read takes [handle,] out");
    auto* function = Function();
    if (function == nullptr) return 0;
    if constexpr (kHandleFirst) {
      return function(a_Handle, a_pError);
    } else {
      return function(a_pError);
    }
  }

  // (job address) or (job address, word).
  static int32_t Create(int32_t* a_pJob, int32_t a_Argument) {
    static_assert(kArity == 1 || kArity == 2, "a job create takes the job's address [, a word]");
    auto* function = Function();
    if (function == nullptr) return 0;
    if constexpr (kArity == 2) {
      return function(a_pJob, a_Argument);
    } else {
      return function(a_pJob);
    }
  }

  static int32_t Free(int32_t* a_pJob) {
    static_assert(kArity == 1, "a job free takes the job's address");
    auto* function = Function();
    return function != nullptr ? function(a_pJob) : 0;
  }
};
