// The relay of engine callbacks to the client, shared by every wrapper that
// has callbacks: the engine wrapper core and the dialog-engine wrappers.
//
// An engine calls a static entry of the wrapper with the user data it was
// given. The entry (RelayEntry) takes that user data for a wrapper only while
// it names a live one (CLiveWrappers), then calls the wrapper's member, which
// builds the callback cells (CallbackCells: cells 0 to 3, then its own),
// hands them to ForwardCallback and answers by the rule of cell 3
// (ForwardToClient). RelayCallback does the member's part after its entry line.
#pragma once

#include <cstdint>
#include <memory>

class CArgument;

// A static entry's address as the callback tables hold it.
template <typename Fn>
const void* EntryAddress(Fn* a_pEntry) {
  return reinterpret_cast<const void*>(a_pEntry);
}

// A row of the dialog engine's callback tables, ended by a row without
// propertyName: the engine takes the entry's address under engineName.
struct DialogCallbackEntry {
  const char* propertyName;  // what "ActivateCallback" names
  const char* engineName;
  const void* entry;
};

// The pointers wrappers hand their engines as user data, while the wrappers
// live. A wrapper adds the very pointer it hands out (its own address) when
// it is made and removes it before it ends.
class CLiveWrappers {
 public:
  static void Add(const void* a_pUserdata);
  static void Remove(const void* a_pUserdata);
  static bool Contains(const void* a_pUserdata);
};

// Cells 0 to 3 of a callback (the container's handle, the callback name, the
// client's user data, the empty result cell), with room for `a_Count`.
std::unique_ptr<CArgument[]> CallbackCells(int32_t a_Handle, const char* a_pCallbackName, int32_t a_Userdata,
                                           int32_t a_Count);
// Hands the cells to ForwardCallback; the answer by the rule of cell 3: only
// a long written into it decides, anything else is yes.
int32_t ForwardToClient(CArgument* a_pCells, int32_t a_Count);
// "-<member>() return=<answer>".
void TraceRelayEnd(const char* a_pMember, int32_t a_Answer);

// A member's relay after its entry line: `a_Fill` writes the callback's own
// cells (4 on), `a_CopyBack` reads the client's answer cells back into the
// engine's buffers; then the exit line.
template <typename Fill, typename CopyBack>
int32_t RelayCallback(int32_t a_Handle, int32_t a_Userdata, const char* a_pMember, const char* a_pCallbackName,
                      int32_t a_Count, Fill a_Fill, CopyBack a_CopyBack) {
  std::unique_ptr<CArgument[]> cells = CallbackCells(a_Handle, a_pCallbackName, a_Userdata, a_Count);
  a_Fill(cells.get());
  const int32_t answer = ForwardToClient(cells.get(), a_Count);
  a_CopyBack(static_cast<const CArgument*>(cells.get()));
  TraceRelayEnd(a_pMember, answer);
  return answer;
}

// The answer to user data that names no live wrapper (after a log line): 1.
int32_t UnknownUserdata(void* a_pUserdata);

// What a static entry does around the member: null user data answers 1
// without the client, a pointer that names no live W answers 1 as well,
// anything thrown answers 0. `Registered` is the type whose pointer the
// wrapper added to CLiveWrappers.
template <typename Registered, typename W, typename Call>
int32_t RelayEntry(void* a_pUserdata, Call a_Call) noexcept {
  if (a_pUserdata == nullptr) return 1;
  try {
    if (!CLiveWrappers::Contains(a_pUserdata)) return UnknownUserdata(a_pUserdata);
    W* wrapper = dynamic_cast<W*>(static_cast<Registered*>(a_pUserdata));
    if (wrapper == nullptr) return UnknownUserdata(a_pUserdata);
    return a_Call(*wrapper) != 0 ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
