/*
 * Ties the job engine to the shared wrapper core: one constant description hands the core the
 * engine's slots, name prefixes, callback properties and trace texts, and the overrides add what
 * is particular to this engine. Initialize takes the process-wide lock and leaves the work to the
 * core, with BeforeLoad and AfterBind as its hooks for the XML libraries and the device-data
 * state. Property names that SetSpecial and GetSpecial turn down are left to the core. Engine
 * output comes in at the static entry, which finds the wrapper through the user data and relays
 * text and error to the client. The slot array is shared by all job wrappers and by the
 * function-table rows at the end.
 */
#include "wrappers/job/CJobWrapper.h"

#include <cinttypes>
#include <cstring>

#include "transport/CArgument.h"
#include "transport/Log.h"
#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/core/EngineRows.h"
#include "wrappers/core/EngineThunk.h"
#include "wrappers/dispatch/ModuleTable.h"
#include "wrappers/core/TraceText.h"

using namespace job_engine;

CCriticalSection g_jobInitLock;

namespace {

// The array and the k-prefixed indices come from the same export list, so an index picks its own
// slot: kZubJobExecute is 0 and g_jobSlots[0] carries that name. A list kept separately could bind
// a thunk to the wrong export. The function pointers start out null.
EngineSlot g_jobSlots[kExportCount] = {
#define JOB_SLOT(name, result, params) {#name, {nullptr}},
    ZUB_JOB_EXPORTS(JOB_SLOT)
#undef JOB_SLOT
};

// Both prefixes can stand before one name: "CPRCWRJobSubject" reaches the engine as "Subject". The
// null row ends the table.
const PrefixRule kPrefixes[] = {{"CPR", nullptr, nullptr}, {"CWRJob", nullptr, nullptr}, {nullptr, nullptr, nullptr}};
const char* const kTwinPrefixes[] = {"CWRJob", nullptr};
const char* const kJobPrefixes[] = {"CWRJobJob", nullptr};

// A call by name to the left function runs the right one with the wrapper's own job handle, so
// "CWRJobExecute" ends in ZubJobJobExecute. "CWRJobGetVersion" has no row and keeps its export
// without a job.
const JobTwin kTwins[] = {
    {"CWRJobExecute", "CWRJobJobExecute"},
    {"CWRJobGetError", "CWRJobJobGetError"},
    {"CWRJobGetErrorText", "CWRJobJobGetErrorText"},
    {"CWRJobGetProperty", "CWRJobJobGetProperty"},
    {"CWRJobSetProperty", "CWRJobJobSetProperty"},
    {nullptr, nullptr},
};

// The client's name "OutputCallback" stands for two engine properties, one for the address and one
// for the user data. The address is that of the static entry, because a member function can't be
// called through a plain function pointer.
const CallbackEntry kCallbacks[] = {
#define JOB_CALLBACK_ROW(entry, userdata) \
  {"OutputCallback", entry, userdata, reinterpret_cast<const void*>(&CJobWrapper::OutputCallbackEntry)},
    ZUB_JOB_CALLBACK_PROPERTIES(JOB_CALLBACK_ROW)
#undef JOB_CALLBACK_ROW
    {nullptr, nullptr, nullptr, nullptr},
};

// "CallbackUserdata" asks the engine for "OutputCallback" and, while it has
// one, gives "CallbackPointer" the user data; the user data "ActivateCallback"
// wrote changes with the next activation.
const CallbackUserdataRow kCallbackUserdata[] = {
    {"OutputCallback", "CallbackPointer"},
    {nullptr, nullptr},
};

// Joins slot array, index and function type from one export name, so the thunk's signature can't
// drift from the slot it calls through.
#define JOB_EXPORT(name) EngineExport<g_jobSlots, k##name, name##_t>

// The engine thunks are the job-level exports, which take a job handle. The exports without a job
// are reached through the function-table rows instead.
const WrapperDescription kJobDescription = {
    .className = "CJobWrapper",
    .engineWord = "Job",
    .moduleIdent = "job",
    .exports = g_jobSlots,
    .exportCount = kExportCount,
    .engine =
        {
            .jobRead = JOB_EXPORT(ZubJobJobGetProperty)::Read,
            .jobWrite = JOB_EXPORT(ZubJobJobSetProperty)::Write,
            .jobError = JOB_EXPORT(ZubJobJobGetError)::Error,
            .jobCreate = JOB_EXPORT(ZubJobJobCreate)::Create,
            .jobFree = JOB_EXPORT(ZubJobJobFree)::Free,
        },
    .prefixes = kPrefixes,
    .callbacks = {.table = kCallbacks,
                  .userdata = kCallbackUserdata,
                  .match = CallbackMatch::FirstRow,
                  .form = CallbackForm::DecimalText},
    .twins = kTwins,
    .twinPrefixes = kTwinPrefixes,
    .jobPrefixes = kJobPrefixes,
    .texts =
        {
            .loadFailed = "can't load ZUB job dll or one of its dependencies, wrapper still uninitialized",
            .bindFailed = "Job wrapper was not initialized",
            .noJob = "kein Handle bekommen, JobWrapper bleibt uninitialized",
            .notInitialized = "JobWrapper nicht initialisiert",
            .destructorEntry = "+CJobWrapper::~CJobWrapper()",
            .destructorExit = "-CJobWrapper()::~CJobWrapper()",
        },
    .switches = {.jobForm = JobForm::Always, .freeRule = FreeRule::Always},
};

#undef JOB_EXPORT

}  // namespace

CJobWrapper::CJobWrapper() : CEngineWrapperCore(kJobDescription) {}

CJobWrapper::~CJobWrapper() = default;

int32_t CJobWrapper::Initialize(CWrapper* a_pWrapper, int32_t a_Reserved) {
  // The XML libraries and the engine are loaded and bound by one thread at a time.
  CCriticalSectionLock lock(g_jobInitLock);
  return CEngineWrapperCore::Initialize(a_pWrapper, a_Reserved);
}

// Xerces comes first because the engine can't do without it: false ends the initialisation before
// the engine is loaded.
bool CJobWrapper::BeforeLoad() {
  if (!LoadZubModule(kXercesLibrary, &m_XercesModule)) {
    LogTrace("can't load Xerces dll or one of its dependencies, wrapper still uninitialized");
    return false;
  }
  // A missing Xalan is logged and nothing more, so the job engine still comes up without it.
  if (!LoadZubModule(kXalanLibrary, &m_XalanModule)) {
    LogTrace("can't load Xalan dll or one of its dependencies. Other engines of the family may fail when they are "
             "used together with the job engine.");
  }
  // With no container wrapper the initialisation is refused, though the libraries are loaded by
  // then.
  return m_pWrapper != nullptr;
}

// "DeviceDataProperty" sets a name for a later "DeviceDataValue": after "D1", the value "v" is
// written as "DeviceDataValueD1". Clearing here keeps such a name from reaching a newly bound
// engine.
void CJobWrapper::AfterBind() { m_DeviceData.Clear(); }

bool CJobWrapper::GetSpecial(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength, PropertyType a_Type,
                             int32_t* a_pResult) {
  return m_DeviceData.Get(*this, a_pName, a_ppBuffer, a_pLength, a_Type, a_pResult);
}

// True means the name was dealt with here and *a_pResult holds the answer; false leaves both the
// name and *a_pResult alone. The device-data names are tried first. The parent-window names answer
// 1 even when the engine refuses the window.
bool CJobWrapper::SetSpecial(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t,
                             int32_t* a_pResult) {
  if (m_DeviceData.Set(*this, a_pName, a_pValue, a_Type, a_pResult)) return true;
  const bool caption = Is(a_pName, "ParentCaption");
  if (caption || Is(a_pName, "ParentCoords")) {
    // What the engine made of the window is not the answer.
    WriteParentWindow(*this, m_pWrapper != nullptr, caption ? "ParentCaption" : "ParentCoords",
                      caption ? &CWrapper::FindWindowByCaption : &CWrapper::FindWindowByCoords, a_pValue, a_Type);
    *a_pResult = 1;
    return true;
  }
  return false;
}

void CJobWrapper::TraceEngineRead(const char* a_pName, const void* a_pBuffer, PropertyType a_Type, int32_t a_Length,
                                  int32_t a_Result) {
  // A failed read has no value to show.
  if (a_Result == 0 || a_pBuffer == nullptr) return;
  const int32_t handle = HandleForTrace();
  const char* name = OrNull(a_pName);
  switch (a_Type) {
    case PROPERTY_STRING: {
      const char* text = static_cast<const char*>(a_pBuffer);
      // The precision stops at the terminator or at a_Length, whichever comes first, so a buffer
      // the engine filled to the brim isn't read past its end. A length of zero or less shows an
      // empty text.
      LogTrace("GetProperty(Handle=%d,Property=%s,Value=\"%.*s\"", handle, name,
               static_cast<int>(strnlen(text, a_Length > 0 ? a_Length : 0)), text);
      break;
    }
    // A number for whole numbers only; a long shows its address.
    case PROPERTY_INT: {
      int32_t number = 0;
      // A buffer shorter than four bytes is not read and shows as 0. Copying the bytes asks
      // nothing of the buffer's alignment.
      if (a_Length >= static_cast<int32_t>(sizeof number)) std::memcpy(&number, a_pBuffer, sizeof number);
      LogTrace("GetProperty(Handle=%d,Property=%s,Value=%d", handle, name, number);
      break;
    }
    case PROPERTY_BYTEARRAY:
      LogTrace("GetProperty(Handle=%d,Property=%s,Value=0x%p[%d bytes]", handle, name, a_pBuffer, a_Length);
      break;
    default:
      LogTrace("GetProperty(Handle=%d,Property=%s,Value=0x%" PRIxPTR, handle, name,
               reinterpret_cast<uintptr_t>(a_pBuffer));
      break;
  }
}

// Here a text is shown up to its terminator and a_Length plays no part, so the value must be
// zero-terminated. A null number shows as 0, a null text as OrNull gives it.
void CJobWrapper::TraceEngineWrite(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length) {
  const int32_t handle = HandleForTrace();
  const char* name = OrNull(a_pName);
  switch (a_Type) {
    case PROPERTY_STRING:
      LogTrace("SetProperty(Handle=%d,Property=\"%s\",Value=\"%s\")", handle, name,
               OrNull(static_cast<const char*>(a_pValue)));
      break;
    // A number for whole numbers only; a long shows its address.
    case PROPERTY_INT: {
      int32_t number = 0;
      if (a_pValue != nullptr) std::memcpy(&number, a_pValue, sizeof number);
      LogTrace("SetProperty(Handle=%d,Property=\"%s\",Value=%d)", handle, name, number);
      break;
    }
    case PROPERTY_BYTEARRAY:
      LogTrace("SetProperty(Handle=%d,Property=\"%s\",Value=0x%p[%d bytes])", handle, name, a_pValue, a_Length);
      break;
    default:
      LogTrace("SetProperty(Handle=%d,Property=\"%s\",Value=0x%" PRIxPTR ")", handle, name,
               reinterpret_cast<uintptr_t>(a_pValue));
      break;
  }
}

// --- Callback ----------------------------------------------------------------

int32_t CJobWrapper::OutputCallbackEntry(const char* a_pText, int32_t a_Length, void* a_pUserdata, int32_t a_Error) {
  // The user data has to be the wrapper's address for the lambda to run. After an activation with
  // user data 0 the engine hands back 0, and the entry answers 1 without asking the client.
  return RelayEntry<CJobWrapper>(a_pUserdata,
                                 [&](CJobWrapper& w) { return w.OutputCallback(a_pText, a_Length, a_Error); });
}

int32_t CJobWrapper::OutputCallback(const char* a_pText, int32_t a_Length, int32_t a_Error) {
  if (m_Initialized == 0) return 0;
  // Up to its terminator, and never past the length the engine gives.
  const char* text = a_pText != nullptr ? a_pText : "";
  // A negative length means the text runs to its terminator. "Ausgabe" with length 3 gives 3 and
  // is sent as "Aus"; with length 7 it goes out whole.
  const size_t shown = a_Length >= 0 ? strnlen(text, static_cast<size_t>(a_Length)) : std::strlen(text);
  // The 6 is the length of "(null)", shown for a null text, while the client gets an empty one.
  // The user data in this line is the client's own value, not the wrapper address the engine
  // holds.
  LogTrace("+CJobWrapper::OutputCallback(Userdata=%p, TextOutput=%.*s, Length=%d, Error=%d)",
           ShownAsPointer(m_CallbackUserdata), a_pText != nullptr ? static_cast<int>(shown) : 6,
           a_pText != nullptr ? text : "(null)", a_Length, a_Error);
  // Of the six cells, Relay sees to the first four: handle, event name, user data and the place
  // for the client's answer. The lambda adds the text and the error, and the answer goes back to
  // the engine.
  return Relay("CJobWrapper::OutputCallback", "JobOnOutput", 6, [&](CArgument* a_pCells) {
    a_pCells[4].Set(text, static_cast<uint32_t>(shown));
    a_pCells[5].SetLong(a_Error);
  });
}

// --- Function-table rows -----------------------------------------------------

namespace job_functions {

#define KELVU_ROW_SLOTS g_jobSlots
#define KELVU_ROW_ENGINE job_engine
// The row macro reads the two names defined above it, so they must be in place before this
// expansion. They are removed afterwards to leave them free for another wrapper's rows.
JOB_FUNCTION_ROWS(KELVU_DEFINE_ENGINE_ROW)
#undef KELVU_ROW_SLOTS
#undef KELVU_ROW_ENGINE

}  // namespace job_functions
