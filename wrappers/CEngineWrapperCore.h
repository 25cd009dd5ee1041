// The shared core of the engine wrappers. A wrapper is a description (module,
// export list, prefixes, job twins, callback table, texts) plus the special
// names of its engine, which it answers in the hooks below; the core carries
// the family's pattern: binding, engine job, prefixes, remote calls by name,
// callback switching, the error-47 retry and the callback relay.
//
// A wrapper whose engine departs from the pattern overrides the hook or step
// that differs and builds on the protected steps for the rest.
//
// A wrapper's files:
//   wrappers/engines/FooEngineExports.h  the export list as an X-macro, in
//       binding order, and the records its callbacks pass;
//   wrappers/CFooWrapper.h/.cpp  the slots made from that list, a
//       WrapperDescription, the special names (GetSpecial/SetSpecial), the
//       callback members with their static entries (RelayEntry, Relay) and
//       one EngineThunk per function-table row (see CPrintWrapper);
//   tests/engines/foo/FooStandIn.cpp  the stand-in engine over the same list.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "wrappers/CEngineWrapper.h"

class CArgument;
class CWrapper;
struct CallFrame;

// One engine export: its name and its process-wide function slot. A slot is
// written only with a resolved address and never emptied, so a thunk that
// read it once may call what it read while another container binds again.
struct EngineSlot {
  const char* name;
  std::atomic<void*> address;
};

template <typename Fn>
Fn* SlotFunction(const EngineSlot& a_Slot) {
  return reinterpret_cast<Fn*>(a_Slot.address.load(std::memory_order_acquire));
}

// The shapes of the property, error and job exports that every engine has.
namespace engine_shape {
using GetProperty = int32_t(const char*, void*, int32_t);
using SetProperty = int32_t(const char*, const void*);
using GetLastError = int32_t(int32_t*);
using JobGetProperty = int32_t(int32_t, const char*, void*, int32_t);
using JobSetProperty = int32_t(int32_t, const char*, const void*, int32_t);
using JobGetError = int32_t(int32_t, int32_t*);
using JobCreate = int32_t(int32_t*, int32_t);
using JobFree = int32_t(int32_t*);
}  // namespace engine_shape

// The slots of those exports within a wrapper's export list; none where the
// engine has no such export.
struct EngineAccess {
  EngineSlot* getProperty;
  EngineSlot* setProperty;
  EngineSlot* getLastError;
  EngineSlot* jobGetProperty;
  EngineSlot* jobSetProperty;
  EngineSlot* jobGetError;
  EngineSlot* jobCreate;
  EngineSlot* jobFree;
};

// A row of a callback table; the table ends with a row without propertyName.
struct CallbackEntry {
  const char* propertyName;            // what "ActivateCallback" names
  const char* engineProperty;          // receives the static entry's address
  const char* engineUserdataProperty;  // receives the user-data pointer
  const void* entry;
};

// A property-name prefix: the rest of the name is read or written again, by
// the same wrapper (no ident) or through the dispatcher with the ident, which
// sizes a read's buffer anew. Rows are tried in order; ended by no prefix.
struct PrefixRule {
  const char* prefix;
  const char* readIdent;
  const char* writeIdent;
};

// Where wrappers depart from the pattern in a yes or no.
struct WrapperSwitches {
  bool traceEntryExit = true;          // "+Class::GetProperty(...)" and the exit lines
  bool retryOnBufferTooSmall = true;   // the error-47 doubling of reads
  bool stopBindAtMissingExport = true; // else every export is tried and a gap is no failure
  int32_t uninitializedWriteResult = 0;
};

// A plain function and its job twin; ended by a row without name.
struct JobTwin {
  const char* name;
  const char* twin;
};

struct WrapperDescription {
  const char* className;     // "CPrintWrapper", in every trace line
  const char* engineWord;    // "Print": "verwende Print-Handle %ld"
  const char* moduleIdent;   // "print"
  EngineSlot* exports;       // in binding order
  int32_t exportCount;
  EngineAccess engine;
  bool jobInterface;         // Initialize creates an engine job
  const PrefixRule* prefixes;
  const CallbackEntry* callbacks;  // none: no callback names
  // With the job interface on, "CWRFunction" values that begin with one of
  // `twinPrefixes` are mapped by `twins`; a selected value that begins with
  // one of `jobPrefixes` gets the engine job in argument 1. Ended by none.
  const JobTwin* twins;
  const char* const* twinPrefixes;
  const char* const* jobPrefixes;
  // The family's messages in the wrapper's wording.
  const char* textNotInitialized;      // "PrintWrapper nicht initialisiert"
  const char* textBindFailed;          // "Print wrapper was not initialized"
  const char* textNoJob;               // "kein Handle bekommen, PrintWrapper bleibt uninitialized"
  WrapperSwitches switches;
};

class CEngineWrapperCore : public CEngineWrapper {
 public:
  explicit CEngineWrapperCore(const WrapperDescription& a_Description);
  ~CEngineWrapperCore() override;

  int32_t Initialize(CWrapper* a_pWrapper, int32_t a_Reserved) override;
  int32_t GetProperty(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength, PropertyType a_Type) override;
  int32_t SetProperty(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length) override;

  bool IsInitialized() const { return m_Initialized != 0; }
  int32_t GetJobHandle() const { return m_JobHandle; }
  bool UsesJobHandle() const { return m_UseJobHandle != 0; }
  // The user data the engine's callback entries hand back: a live wrapper,
  // or none (a dead or foreign pointer is no wrapper).
  static CEngineWrapperCore* LiveWrapper(void* a_pUserdata);

  // The relay of one callback: cells 0 to 3 filled, room for `a_Count`.
  std::unique_ptr<CArgument[]> CallbackCells(const char* a_pCallbackName, int32_t a_Count) const;
  // Hands the cells to ForwardCallback; the answer by the rule of cell 3.
  static int32_t ForwardToClient(CArgument* a_pCells, int32_t a_Count);
  // A member's relay after its entry line: `a_Fill` writes the callback's own
  // cells (4 on), `a_CopyBack` reads the client's answer cells back into the
  // engine's buffers; then the exit line "-<member>() return=<answer>".
  template <typename Fill, typename CopyBack>
  int32_t Relay(const char* a_pMember, const char* a_pCallbackName, int32_t a_Count, Fill a_Fill,
                CopyBack a_CopyBack) const {
    std::unique_ptr<CArgument[]> cells = CallbackCells(a_pCallbackName, a_Count);
    a_Fill(cells.get());
    const int32_t answer = ForwardToClient(cells.get(), a_Count);
    a_CopyBack(static_cast<const CArgument*>(cells.get()));
    TraceRelayEnd(a_pMember, answer);
    return answer;
  }
  template <typename Fill>
  int32_t Relay(const char* a_pMember, const char* a_pCallbackName, int32_t a_Count, Fill a_Fill) const {
    return Relay(a_pMember, a_pCallbackName, a_Count, a_Fill, [](const CArgument*) {});
  }
  static void TraceRelayEnd(const char* a_pMember, int32_t a_Answer);

 protected:
  // Special names of the wrapper; true when the name was one (with `*a_pResult`
  // set), false to go on with the pattern.
  virtual bool GetSpecial(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength, PropertyType a_Type,
                          int32_t* a_pResult);
  virtual bool SetSpecial(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length,
                          int32_t* a_pResult);
  // Runs after the exports are bound, before the engine job is made.
  virtual void AfterBind() {}
  // The name under which the engine knows a property of this wrapper.
  virtual const char* EngineName(const char* a_pName) const { return a_pName; }

  // The steps of the pattern.
  // The rule whose prefix a present, non-empty name begins with, and the rest.
  const PrefixRule* MatchPrefix(const char* a_pName, const char** a_ppRest) const;
  int32_t ReadEngine(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength, PropertyType a_Type);
  int32_t WriteEngine(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length);
  // A write of the wrapper's own through its SetProperty, which may set the
  // callback properties a client may not.
  int32_t WriteInternal(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length);
  // The frame a "CWRExecute" runs; none (after a trace line) when none is selected.
  const CallFrame* PendingFrame() const;
  // Runs the pending frame with its output placed and `a_Length` in its length
  // slot, if it has one; a frame whose arguments could not be placed is dropped.
  int32_t RunPendingFrame(bool a_OutputPlaced, int32_t a_Length);
  int32_t ExecuteGet(void** a_ppBuffer, int32_t* a_pLength);
  int32_t ExecuteSet(const void* a_pValue, PropertyType a_Type, int32_t a_Length);
  int32_t SelectByName(const void* a_pValue, PropertyType a_Type);
  int32_t SwitchCallback(const void* a_pValue, PropertyType a_Type, bool a_On);
  int32_t SetCallbackUserdata(const void* a_pValue, PropertyType a_Type);
  // True (after a log line) for a client write of a callback property.
  bool RefusesClientWrite(const char* a_pName) const;

  // What a static entry does around the member: null user data answers 1
  // without the client, a pointer that names no live W answers 1 as well,
  // anything thrown answers 0.
  template <typename W, typename Call>
  static int32_t RelayEntry(void* a_pUserdata, Call a_Call) noexcept {
    if (a_pUserdata == nullptr) return 1;
    try {
      W* wrapper = dynamic_cast<W*>(LiveWrapper(a_pUserdata));
      if (wrapper == nullptr) return UnknownUserdata(a_pUserdata);
      return a_Call(*wrapper) != 0 ? 1 : 0;
    } catch (...) {
      return 0;
    }
  }
  // The pointer the engine receives as user data.
  void* Userdata() { return static_cast<CEngineWrapperCore*>(this); }
  long HandleForTrace() const;

  const WrapperDescription& m_Description;
  int32_t m_Initialized = 0;
  CWrapper* m_pWrapper = nullptr;
  int32_t m_JobHandle = 0;
  int32_t m_UseJobHandle = 0;
  int32_t m_CallbackUserdata = 0;

 private:
  static int32_t UnknownUserdata(void* a_pUserdata);
  static void TrackLive(const void* a_pWrapper, bool a_Live);
  int32_t m_InternalWrites = 0;
};

// The number a whole-number value points to; false for another type or none.
bool NumberValue(const void* a_pValue, PropertyType a_Type, int32_t* a_pNumber);
// The text of a text value: none for another type or none.
const char* TextValue(const void* a_pValue, PropertyType a_Type);
