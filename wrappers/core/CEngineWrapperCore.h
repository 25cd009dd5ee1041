// The shared core of the engine wrappers. A wrapper is a description (module,
// export list, engine operations, prefixes, job twins, callback rules, texts,
// switches) plus the special names of its engine, which it answers in the
// hooks below; the core carries the family's pattern: binding, engine job,
// prefixes, remote calls by name, callback switching, the error-47 retry and
// the callback relay.
//
// How a wrapper is written on it:
//   1. wrappers/foo/FooEngineExports.h: the export list as an X-macro, in
//      binding order, with each export's own type, and the records its
//      callbacks pass. The stand-in engine declares its definitions from the
//      same list, so a mismatch fails to compile.
//   2. wrappers/foo/CFooWrapper.cpp: the slots made from that list (EngineSlot[]),
//      and one WrapperDescription:
//      - `engine`: the property read and write, error and job exports the core
//        calls, each as EngineExport<slots, index, type>::Read (Write, Error,
//        Create, Free), which calls the export through its own type;
//      - `prefixes`, `twins`/`twinPrefixes`/`jobPrefixes` ("CWRFunction");
//      - `callbacks`: the callback table, the user-data list of
//        "CallbackUserdata" and how both reach the engine;
//      - `texts`: every family line in the wrapper's wording, none where the
//        wrapper writes no such line;
//      - `switches`: job form, create and free rules, retry, binding, empty
//        names, the container in argument 1 of a remote call.
//   3. The class, derived from CEngineWrapperCore, answers its special names
//      in GetSpecial/SetSpecial and overrides the hook of any step in which
//      it departs further (BeforeLoad, BeforeBind, AfterBind, EngineName,
//      PlainEngineHandle, JobCreateArgument, CallbackName, SelectByName,
//      AfterSelect, TraceEngineRead/Write).
//   4. Its callbacks: a static entry per callback (RelayEntry) and a member
//      that traces its entry line and relays (Relay); see CallbackRelay.h.
//   5. Its function-table rows: an EngineThunk per engine export offered
//      (EngineThunk.h; EngineRows.h makes them and their table from one
//      X-macro list), a WrapperStub per member offered (WrapperStub.h).
//   6. tests/engines/foo/FooStandIn.cpp: the stand-in engine over the list.
//
// Wrappers that use none of the engine steps (no engine properties, function
// addresses of their own) are written directly on CEngineWrapper and share
// the remote call (RemoteCall.h), the stubs and the relay.
#pragma once

#include <cstdint>
#include <memory>

#include "wrappers/dispatch/CEngineWrapper.h"
#include "wrappers/core/CallbackRelay.h"
#include "wrappers/core/EngineExport.h"
#include "wrappers/core/RemoteCall.h"

class CArgument;
class CWrapper;

// A row of a callback table; the table ends with a row without propertyName.
struct CallbackEntry {
  const char* propertyName;            // what "ActivateCallback" names
  const char* engineProperty;          // receives the static entry's address
  const char* engineUserdataProperty;  // receives the user-data pointer
  const void* entry;
};

// A row of the user-data list of "CallbackUserdata", ended by a row without
// engineUserdataProperty: the engine property that holds a callback's entry
// is read first (none: the user data is written without asking), and while
// the engine holds one, its user-data property gets the user data.
struct CallbackUserdataRow {
  const char* engineProperty;
  const char* engineUserdataProperty;
};

enum class CallbackMatch : int8_t {
  EveryRow,  // every row of the value's name is switched
  FirstRow,  // the first row of the value's name
};

enum class CallbackForm : int8_t {
  Pointer,      // type 3: the address itself, none to switch off
  DecimalText,  // type 0: the address as a signed decimal text, "0" for no
                // user data, the empty text to switch off
};

struct CallbackRules {
  const CallbackEntry* table = nullptr;           // none: no "ActivateCallback"/"DeactivateCallback"
  const CallbackUserdataRow* userdata = nullptr;  // none: no "CallbackUserdata"
  CallbackMatch match = CallbackMatch::EveryRow;
  // Written with none when "ActivateCallback"/"DeactivateCallback" names no row.
  const char* illegalCallback = nullptr;
  CallbackForm form = CallbackForm::Pointer;
};

// A property-name prefix: the rest of the name is read or written again, by
// the same wrapper (no ident) or through the dispatcher with the ident, which
// sizes a read's buffer anew. Rows are tried in order; ended by no prefix.
struct PrefixRule {
  const char* prefix;
  const char* readIdent;
  const char* writeIdent;
};

// A plain function and its job twin; ended by a row without name.
struct JobTwin {
  const char* name;
  const char* twin;
};

// The entry line of GetProperty and SetProperty.
enum class PropertyLine : int8_t {
  None,
  HandleAndName,  // "+Class::GetProperty(Handle=%ld,Property=\"%s\")"
  NameOnly,       // "+Class::GetProperty(%s)"
};

// The lines of "CWRFunction".
struct FunctionLines {
  bool before = true;           // "SetProperty(Handle=%ld,Property=\"Function\",Value=\"%s\")"
  bool jobHandle = true;        // "verwende Jobhandle %ld" after a selection
  bool frame = true;            // "Funktion %s = %p" after a selection
  bool failures = true;         // "Funktion konnte nicht gesetzt werden", "Jobhandle konnte nicht gesetzt werden"
  bool classOnSuccess = false;  // "Class::SetProperty(Handle=%d,Property=\"CWRFunction\",Value=\"%s\")"
};

// The family's lines in the wrapper's wording; a text of none writes no line.
struct WrapperTexts {
  PropertyLine getEntry = PropertyLine::HandleAndName;
  bool getExit = true;  // "-Class::GetProperty(%s)"
  PropertyLine setEntry = PropertyLine::HandleAndName;
  bool setExit = true;
  const char* loadFailed = "can't load dll, wrapper still uninitialized";
  const char* bindFailed = nullptr;  // "Print wrapper was not initialized"
  const char* noJob = nullptr;       // "kein Handle bekommen, PrintWrapper bleibt uninitialized"
  const char* noJobForm = nullptr;   // JobForm::WhenCreateBound without the create export
  // "PrintWrapper nicht initialisiert": a read or write of a wrapper that is
  // not initialised writes it and ends as a failure does. None: it answers at
  // once, without further lines.
  const char* notInitialized = nullptr;
  // "Pdf-Wrapper": a refused empty name's read writes "Class::GetProperty(
  // a_Property=\"%s\": <word> nicht initialisiert oder Funktion nicht gefunden".
  const char* emptyNameWord = nullptr;
  const char* getFailed = "GetProperty failed";
  const char* setFailed = "SetProperty failed";
  bool retryLine = true;  // "GetProperty(%s): Rekursiver Aufruf mit neuer Bufferlänge %i.", in Windows-1252
  const char* noFrameOnGet = "keine Funktion f\xFCr Execute()";
  const char* noFrameOnSet = "keine Funktion f\xFCr Execute()";
  FunctionLines function = {};
  const char* destructorEntry = nullptr;  // "+CPrintWrapper::~CPrintWrapper()"
  const char* destructorExit = nullptr;   // "-CPrintWrapper()::~CPrintWrapper()"
  bool freeLine = true;                   // "gebe <engineWord>-Handle %ld frei"
};

enum class JobForm : int8_t {
  None,             // no engine job
  Always,           // Initialize creates the engine job
  WhenCreateBound,  // only when the library has the create export; else handle-less
};

// When the destructor frees the engine job.
enum class FreeRule : int8_t {
  Never,
  WhileOn,             // while the job interface is on
  Always,              // also when no job was created
  ThroughSetProperty,  // "CWRFunction" `jobFreeFunction`, then "CWRExecute" with the job's address
};

// Where wrappers depart from the pattern in a yes or no.
struct WrapperSwitches {
  bool retryOnBufferTooSmall = true;    // the error-47 doubling of reads
  bool stopBindAtMissingExport = true;  // else every export is tried and a gap is no failure
  int32_t uninitializedWriteResult = 0;
  bool refusesEmptyName = false;  // an absent or empty name answers 0, before special names
  // A write fails with `texts.setFailed` only where the engine refused it.
  bool setFailedOnEngineOnly = false;
  JobForm jobForm = JobForm::None;
  int32_t jobCreateExport = -1;  // JobForm::WhenCreateBound: its index in `exports`
  bool jobNeedsHandle = true;    // a created job counts only with a handle other than 0
  FreeRule freeRule = FreeRule::Never;
  const char* jobFreeFunction = nullptr;  // FreeRule::ThroughSetProperty
  // "CWRExecute" puts the container's handle into argument 1 unless the row's
  // output slot is 1 (for the function-table stubs).
  bool containerOnRemoteGet = false;
  bool containerOnRemoteSet = false;
};

struct WrapperDescription {
  const char* className = nullptr;    // "CPrintWrapper", in every trace line
  const char* engineWord = nullptr;   // "Print": "verwende Print-Handle %ld"
  const char* moduleIdent = nullptr;  // "print"
  EngineSlot* exports = nullptr;      // in binding order
  int32_t exportCount = 0;
  EngineAccess engine = {};
  const PrefixRule* prefixes = nullptr;
  CallbackRules callbacks = {};
  // With the job interface on, "CWRFunction" values that begin with one of
  // `twinPrefixes` are mapped by `twins`; a selected value that begins with
  // one of `jobPrefixes` gets the engine job in argument 1. Ended by none.
  const JobTwin* twins = nullptr;
  const char* const* twinPrefixes = nullptr;
  const char* const* jobPrefixes = nullptr;
  WrapperTexts texts = {};
  WrapperSwitches switches = {};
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

  // A member's relay after its entry line (RelayCallback with this wrapper's
  // container and user data).
  template <typename Fill, typename CopyBack>
  int32_t Relay(const char* a_pMember, const char* a_pCallbackName, int32_t a_Count, Fill a_Fill,
                CopyBack a_CopyBack) const {
    return RelayCallback(HandleForTrace(), m_CallbackUserdata, a_pMember, a_pCallbackName, a_Count, a_Fill, a_CopyBack);
  }
  template <typename Fill>
  int32_t Relay(const char* a_pMember, const char* a_pCallbackName, int32_t a_Count, Fill a_Fill) const {
    return Relay(a_pMember, a_pCallbackName, a_Count, a_Fill, [](const CArgument*) {});
  }

 protected:
  // Special names of the wrapper; true when the name was one (with `*a_pResult`
  // set), false to go on with the pattern.
  virtual bool GetSpecial(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength, PropertyType a_Type,
                          int32_t* a_pResult);
  virtual bool SetSpecial(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length,
                          int32_t* a_pResult);
  // Before the module is loaded, and between loading and binding; false stops
  // Initialize (the hook writes its own line).
  virtual bool BeforeLoad() { return true; }
  virtual bool BeforeBind() { return true; }
  // Runs after the exports are bound, before the engine job is made.
  virtual void AfterBind() {}
  // The name under which the engine knows a property of this wrapper.
  virtual const char* EngineName(const char* a_pName) const { return a_pName; }
  // What the handle-less exports take in front (a window), where they take one.
  virtual int32_t PlainEngineHandle() const { return 0; }
  // The job create's second word.
  virtual int32_t JobCreateArgument() const { return 0; }
  // "ActivateCallback", "DeactivateCallback", "CallbackUserdata" by the
  // description's callback rules; true when the name was one of them.
  virtual bool CallbackName(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t* a_pResult);
  // "CWRFunction" with the value; AfterSelect fills argument slots after a
  // successful selection (the job handle for a job row) and answers whether
  // that worked.
  virtual int32_t SelectByName(const void* a_pValue, PropertyType a_Type);
  virtual int32_t AfterSelect(const char* a_pFunction);
  // The property lines of engine reads and writes (the dispatcher's).
  virtual void TraceEngineRead(const char* a_pName, const void* a_pBuffer, PropertyType a_Type, int32_t a_Length,
                               int32_t a_Result);
  virtual void TraceEngineWrite(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length);

  // The steps of the pattern.
  // The rule whose prefix a present, non-empty name begins with, and the rest.
  const PrefixRule* MatchPrefix(const char* a_pName, const char** a_ppRest) const;
  int32_t ReadEngine(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength, PropertyType a_Type);
  int32_t WriteEngine(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length);
  // A write of the wrapper's own through its SetProperty, which may set the
  // callback properties a client may not.
  int32_t WriteInternal(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length);
  int32_t ExecuteGet(void** a_ppBuffer, int32_t* a_pLength);
  int32_t ExecuteSet(const void* a_pValue, PropertyType a_Type, int32_t a_Length);
  int32_t SwitchCallback(const void* a_pValue, PropertyType a_Type, bool a_On);
  int32_t SetCallbackUserdata(const void* a_pValue, PropertyType a_Type);
  // True (after a log line) for a client write of a callback property.
  bool RefusesClientWrite(const char* a_pName) const;

  // A static entry's part: RelayEntry over the wrappers of this core.
  template <typename W, typename Call>
  static int32_t RelayEntry(void* a_pUserdata, Call a_Call) noexcept {
    return ::RelayEntry<CEngineWrapperCore, W>(a_pUserdata, a_Call);
  }
  // The pointer the engine receives as user data.
  void* Userdata() { return static_cast<CEngineWrapperCore*>(this); }
  int32_t HandleForTrace() const;
  // The property lines of engine reads and writes: a secret's without its
  // value, any other's through the hooks above.
  void TraceRead(const char* a_pName, const void* a_pBuffer, PropertyType a_Type, int32_t a_Length, int32_t a_Result);
  void TraceWrite(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length);

  const WrapperDescription& m_Description;
  int32_t m_Initialized = 0;
  CWrapper* m_pWrapper = nullptr;
  int32_t m_JobHandle = 0;
  int32_t m_UseJobHandle = 0;
  int32_t m_CallbackUserdata = 0;

 private:
  void CreateJob();
  void FreeJob();
  // One read or write of the name, and its lines; for a prefix of the
  // wrapper's own it ends early with the rest in `*a_ppRest` (its entry line
  // written only when `a_Traced`), and the caller closes it after the rest.
  int32_t GetOnce(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength, PropertyType a_Type, bool a_Traced,
                  const char** a_ppRest);
  int32_t SetOnce(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length, bool a_Traced,
                  const char** a_ppRest);
  void EndGet(const char* a_pName, int32_t a_Result, bool a_FailLine, void** a_ppBuffer);
  void EndSet(const char* a_pName, int32_t a_Result, bool a_FailLine);
  bool IsOwnIdent(const char* a_pIdent);
  // The prefix rule a name begins with (none while not initialised), with
  // the rest for a prefix of the wrapper's own (else none) and the level's
  // entry line where it is written.
  const PrefixRule* EnterLevel(const char* a_pName, bool a_Read, bool a_Traced, const char** a_ppRest);
  // A callback property's value as the rules' form writes it.
  int32_t WriteCallbackValue(const char* a_pProperty, const void* a_pPointer, bool a_Clear);
  int32_t m_InternalWrites = 0;
};

// The engine error of a read whose buffer was too small, after which the
// read is tried again with twice the buffer, up to kMaxReadBuffer (256 MiB).
inline constexpr int32_t kErrorBufferTooSmall = 47;
inline constexpr int32_t kMaxReadBuffer = 0x10000000;
// The next buffer size of such a read: capped, so that a size that is no
// power of two cannot pass the cap.
inline int32_t DoubledReadBuffer(int32_t a_Size) {
  return a_Size >= kMaxReadBuffer / 2 ? kMaxReadBuffer : (a_Size < 1 ? 1 : a_Size) * 2;
}

// True for a property whose value is a secret (a password, a key): the one
// list of such names, matched as parts of the name in any case. Its trace
// lines show that a value was written or read and how long it is, never the
// value.
bool IsSecretProperty(const char* a_pName);

// The number a whole-number value points to; false for another type or none,
// so that a short text is never read as four bytes.
bool NumberValue(const void* a_pValue, PropertyType a_Type, int32_t* a_pNumber);
// The 32-bit word at the start of a value of any type but a pointer, as far
// as the value's own bytes reach (zero beyond them): a short text is never
// read past its terminator. False for none and for a pointer.
bool WordValue(const void* a_pValue, PropertyType a_Type, int32_t a_Length, int32_t* a_pWord);
// The text of a text value: none for another type or none.
const char* TextValue(const void* a_pValue, PropertyType a_Type);
