/*
 * Drives a signature pad through an engine library, with an engine job when that form is in use
 * and without a handle otherwise. The client writes an operation's arguments as named properties
 * into fields of the object; a function-table row then calls the member that passes those fields
 * to the engine, and results return to fields that are read as properties. GetSpecial and
 * SetSpecial handle the names kept in the object and leave the rest to the shared core, which
 * works from kPadDescription. SelectByName prepares the call frame and its first argument. The
 * engine addresses are shared by all objects of the class.
 */
#include "wrappers/pad/CPadWrapper.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "transport/Log.h"
#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/dispatch/CallFrame.h"
#include "wrappers/core/EngineExport.h"
#include "wrappers/core/EngineRows.h"
#include "wrappers/core/EngineThunk.h"
#include "wrappers/core/RemoteCall.h"
#include "wrappers/core/TraceText.h"
#include "wrappers/core/WindowPlacement.h"
#include "wrappers/core/WrapperStub.h"

using namespace pad_engine;

namespace {

// The export list yields one slot per export, its name beside an address that is null until it is
// bound. The k constants index this table, so their order must be that of the list.
EngineSlot g_padSlots[kExportCount] = {
#define PAD_SLOT(name, result, params) {#name, {nullptr}},
    ZUB_PAD_EXPORTS(PAD_SLOT)
#undef PAD_SLOT
};

// The row of nulls ends the table, so new prefixes go before it.
const PrefixRule kPrefixes[] = {{"CPA", nullptr, nullptr}, {"CWRPad", nullptr, nullptr}, {nullptr, nullptr, nullptr}};

// With the job form, these plain names are selected as their job twins.
const JobTwin kTwins[] = {
    {"CWRPadIsPadAvailable", "CWRPadJobIsPadAvailable"},
    {"CWRPadPadDeInit", "CWRPadJobPadDeInit"},
    {"CWRPadGetLastError", "CWRPadJobGetError"},
    {"CWRPadGetLastErrorText", "CWRPadJobGetErrorText"},
    {nullptr, nullptr},
};

// One name gives the slot index and the function type, so the two can't come from different
// exports.
#define PAD_EXPORT(name) EngineExport<g_padSlots, k##name, name##_t>

// What sets this wrapper apart from others on the same core is handed over as data: engine entry
// points with and without a job, trace texts and switches. Designated initializers must keep the
// order in which the fields are declared.
const WrapperDescription kPadDescription = {
    .className = "CPadWrapper",
    .engineWord = "Pad",
    .moduleIdent = "pad",
    .exports = g_padSlots,
    .exportCount = kExportCount,
    .engine =
        {
            .read = PAD_EXPORT(ZubPadGetProperty)::Read,
            .write = PAD_EXPORT(ZubPadSetProperty)::Write,
            .lastError = PAD_EXPORT(ZubPadGetLastError)::Error,
            .jobRead = PAD_EXPORT(ZubPadJobGetProperty)::Read,
            .jobWrite = PAD_EXPORT(ZubPadJobSetProperty)::Write,
            .jobError = PAD_EXPORT(ZubPadJobGetError)::Error,
            .jobCreate = PAD_EXPORT(ZubPadJobCreate)::Create,
            .jobFree = PAD_EXPORT(ZubPadJobFree)::Free,
        },
    .prefixes = kPrefixes,
    .texts =
        {
            .noJob = "kein Handle bekommen, PadWrapper bleibt uninitialized",
            .noJobForm = "verwende altes pad-Interface (ohne pad-Handle)",
            .notInitialized = "PadWrapper nicht initialisiert",
            .emptyNameWord = "Pad-Wrapper",
            .getFailed = "CPadWrapper::GetProperty failed",
            .setFailed = "CPadWrapper::SetProperty failed",
            .retryLine = false,
            .noFrameOnGet = nullptr,
            .destructorEntry = "+CPadWrapper::~CPadWrapper()",
            .destructorExit = "-CPadWrapper()::~CPadWrapper()",
        },
    .switches =
        {
            .retryOnBufferTooSmall = false,
            .stopBindAtMissingExport = false,
            .refusesEmptyName = true,
            .jobForm = JobForm::WhenCreateBound,
            .jobCreateExport = kZubPadJobCreate,
            .freeRule = FreeRule::WhileOn,
        },
};

#undef PAD_EXPORT

// The largest bio data the wrapper takes, from the engine or the client.
constexpr int32_t kMaxBioData = 0x10000000;

// The owned text becomes a copy of `a_pText` (none for none); the old one is
// released after the new one is made, since they may be the same text.
void Replace(const char** a_ppField, const char* a_pText) {
  char* copy = CopyText(a_pText);
  // The fields point to const text, although the object owns the memory; the cast is needed to
  // release it.
  std::free(const_cast<char*>(*a_ppField));
  *a_ppField = copy;
}

// A number read back: the 32-bit value at the start of a new buffer.
int32_t NumberAnswer(int32_t a_Value, void** a_ppBuffer, int32_t* a_pLength) {
  // The buffer is sized by the length the caller passed in, and that length stays as it is.
  void* buffer = ZeroedResultBuffer(*a_pLength);
  if (buffer == nullptr) return 0;
  std::memcpy(buffer, &a_Value, sizeof a_Value);
  *a_ppBuffer = buffer;
  return 1;
}

// A text read back: a new buffer of exactly the text and its zero, none for
// no text.
int32_t TextAnswer(const char* a_pText, void** a_ppBuffer, int32_t* a_pLength) {
  // No text is a success without a buffer, and the caller's length is not touched.
  if (a_pText == nullptr) return 1;
  const size_t size = std::strlen(a_pText) + 1;
  // The size is reported in an int32_t, so a longer text is refused before the cast could spoil
  // it.
  if (size > static_cast<size_t>(INT32_MAX)) return 0;
  void* buffer = std::malloc(size);
  if (buffer == nullptr) return 0;
  std::memcpy(buffer, a_pText, size);
  *a_ppBuffer = buffer;
  *a_pLength = static_cast<int32_t>(size);
  return 1;
}

template <typename Fn>
Fn* Export(int32_t a_Index) {
  return SlotFunction<Fn>(g_padSlots[a_Index]);
}

// Calls the job form (with the job first) or the handle-less form of an
// operation; 0 when the library lacks the one to call.
template <int32_t Plain, int32_t Job, typename... A>
int32_t Operation(bool a_UseJob, int32_t a_JobHandle, A... a_Args) {
  // The function type is deduced from the arguments, so their types must match the engine's
  // declaration exactly. StartSignature passes five int32_t values: the plain form is called with
  // those five, the job form with six.
  if (a_UseJob) {
    auto* job = SlotFunction<int32_t(int32_t, A...)>(g_padSlots[Job]);
    return job != nullptr ? job(a_JobHandle, a_Args...) : 0;
  }
  auto* plain = SlotFunction<int32_t(A...)>(g_padSlots[Plain]);
  return plain != nullptr ? plain(a_Args...) : 0;
}

}  // namespace

CPadWrapper::CPadWrapper() : CEngineWrapperCore(kPadDescription) {}

// Replacing a text with none frees it. An owned text added to the class must be added here as
// well, while the fixed character arrays need no release.
CPadWrapper::~CPadWrapper() {
  ReleaseBioData();
  Replace(&m_AddBioData, nullptr);
  Replace(&m_SignDataFileName, nullptr);
  for (const char** text : {&m_SignData.PadId, &m_SignData.TempPath, &m_SignData.FileName, &m_SignData.BioData,
                            &m_SignData.Reason, &m_SignData.Name}) {
    Replace(text, nullptr);
  }
}

// Clears the window placement and the parent window, so that a new binding doesn't start with
// values of an earlier one.
bool CPadWrapper::BeforeBind() {
  m_Xpos = m_Ypos = m_Width = m_Height = 0;
  m_ParentHwnd = 0;
  return true;
}

// Buffer, length and allocated size belong together: the read of "GetBioDataBioData" compares the
// last two before it copies, so they have to be cleared with the buffer.
void CPadWrapper::ReleaseBioData() {
  std::free(m_BioData);
  m_BioData = nullptr;
  m_BioDataLength = 0;
  m_BioDataSize = 0;
}

// --- Operations --------------------------------------------------------------

#define PAD_OPERATION(name, ...) \
  Operation<kZubPad##name, kZubPadJob##name>(m_UseJobHandle == 1, m_JobHandle, __VA_ARGS__)

// The macro builds both slot indexes from the one operation name, and Operation picks one of them
// at run time. The arguments are whatever the client last wrote to the matching properties.
int32_t CPadWrapper::StartSignature() {
  return PAD_OPERATION(StartSignature, m_StartHwnd, m_StartX, m_StartY, m_StartW, m_StartH);
}

int32_t CPadWrapper::StopSignature() { return PAD_OPERATION(StopSignature, m_StopHwnd); }

// Written without the macro because the plain export ends in "MT" and the job export does not.
int32_t CPadWrapper::RegisterWindow() {
  const int32_t result = Operation<kZubPadRegisterWindowMT, kZubPadJobRegisterWindow>(
      m_UseJobHandle == 1, m_JobHandle, m_RegisterHwnd, m_RegisterX, m_RegisterY, m_RegisterW, m_RegisterH);
  // A result of 1 or more is kept as the window handle for PositionWindow and the "Hwnd" property;
  // a failure leaves the former handle.
  if (result >= 1) m_Hwnd = result;
  return result;
}

// The window comes from its own property, "UnRegisterWindowHwnd", and not from the handle that
// RegisterWindow kept.
int32_t CPadWrapper::UnRegisterWindow() {
  return Operation<kZubPadUnRegisterWindowMT, kZubPadJobUnRegisterWindow>(m_UseJobHandle == 1, m_JobHandle,
                                                                         m_UnRegisterHwnd);
}

// Without the cast the array would be deduced as char*, and the slot would be called through a
// different function type.
int32_t CPadWrapper::SaveTiffToFile() { return PAD_OPERATION(SaveTiffToFile, static_cast<const char*>(m_TiffFileName)); }

int32_t CPadWrapper::SaveDibToFile() { return PAD_OPERATION(SaveDibToFile, static_cast<const char*>(m_DibFileName)); }

// Asks the engine twice: first without a buffer for the length, then with a buffer of that length
// for the data. The first call starts from the length the client may have set as
// "GetBioDataMaxLen".
int32_t CPadWrapper::GetBioData() {
  int32_t length = m_BioDataLength;
  if (PAD_OPERATION(GetBioData, static_cast<char*>(nullptr), &length) == 0) {
    // The reported length is kept for the client to read, while the former buffer and its size
    // stay. Length and size may then disagree, which the read of "GetBioDataBioData" checks.
    m_BioDataLength = length;
    return 0;
  }
  // From here on the former data is gone, also when one of the checks below fails.
  ReleaseBioData();
  // The engine's length is checked before anything is allocated or copied.
  if (length < 0 || length > kMaxBioData) {
    LogError("CPadWrapper::GetBioData: the engine reports %d bytes of bio data", length);
    return 0;
  }
  // The extra byte stays zero and ends the data like a text; a length of 0 still gives a buffer of
  // one byte.
  char* buffer = static_cast<char*>(std::calloc(static_cast<size_t>(length) + 1, 1));
  if (buffer == nullptr) return 0;
  int32_t filled = length;
  const int32_t result = PAD_OPERATION(GetBioData, buffer, &filled);
  // The second answer may be smaller but not larger: after a length of 100, 80 filled bytes are
  // kept and 101 are refused.
  if (filled < 0 || filled > length) {
    LogError("CPadWrapper::GetBioData: the engine reports %d bytes in a buffer of %d", filled, length);
    std::free(buffer);
    return 0;
  }
  // The data is stored whatever the second call answered, and the caller gets that answer. As
  // filled is at most length, m_BioDataLength stays below m_BioDataSize.
  m_BioData = buffer;
  m_BioDataSize = length + 1;
  m_BioDataLength = filled;
  return result;
}

// The record lends the engine three of the object's texts as input and is zero otherwise.
// Afterwards the six texts and the position are taken over from it, also when the call failed; a
// text the engine did not set then becomes none.
int32_t CPadWrapper::GetSignData() {
  PadSignData record{};
  record.PadId = m_SignData.PadId;
  record.TempPath = m_SignData.TempPath;
  record.FileName = m_SignData.FileName;
  const int32_t result = PAD_OPERATION(GetSignData, m_SignDataFileName, &record, &m_SignNr, &m_SignsInDocCount);
  const struct {
    const char** own;
    const char* engine;
  } texts[] = {{&m_SignData.PadId, record.PadId},     {&m_SignData.TempPath, record.TempPath},
               {&m_SignData.FileName, record.FileName}, {&m_SignData.BioData, record.BioData},
               {&m_SignData.Reason, record.Reason},   {&m_SignData.Name, record.Name}};
  // Where the engine left an input pointer alone, both sides are the same memory, and copying
  // before freeing keeps it valid. Other texts are copied too, so the object holds no pointer into
  // the engine.
  for (const auto& text : texts) Replace(text.own, text.engine);
  m_SignData.PageNr = record.PageNr;
  m_SignData.X = record.X;
  m_SignData.Y = record.Y;
  m_SignData.W = record.W;
  m_SignData.H = record.H;
  return result;
}

// Uses the same export as GetSignData but asks for the count alone. The typed null pointers keep
// the deduced function type equal to the one used there.
int32_t CPadWrapper::GetSignsInDocCount() {
  return PAD_OPERATION(GetSignData, m_SignDataFileName, static_cast<PadSignData*>(nullptr),
                       static_cast<int32_t*>(nullptr), &m_SignsInDocCount);
}

int32_t CPadWrapper::AddSignature() {
  // The values are matched by position, so their order must follow the members of PadSignData. The
  // record only borrows the fields' texts and lives as long as the call.
  const PadSignData record{m_AddPadId, m_AddTempPath, m_AddFileName, m_AddPageNr, m_AddX, m_AddY,
                           m_AddW,     m_AddH,        m_AddBioData,  m_AddReason, m_AddName};
  return PAD_OPERATION(AddSignature, &record);
}

int32_t CPadWrapper::DrawSignature() {
  return PAD_OPERATION(DrawSignature, m_DrawHwnd, static_cast<const char*>(m_DrawFileName), m_DrawSigNr,
                       m_DrawRealtime, m_DrawX, m_DrawY, m_DrawW, m_DrawH);
}

int32_t CPadWrapper::HasDocumentChanged() {
  // Starting from 0 keeps the answer of an earlier document from showing when the engine writes
  // none.
  int32_t change = 0;
  const int32_t result = PAD_OPERATION(HasDocumentChanged, static_cast<const char*>(m_DocumentFileName), &change);
  m_ChangeValue = change;
  return result;
}

// The provider is the text last written to "InitProvider"; a write without a text has stored
// "none" there.
int32_t CPadWrapper::PadInit() {
  return Operation<kZubPadInit, kZubPadJobInit>(m_UseJobHandle == 1, m_JobHandle,
                                                static_cast<const char*>(m_InitProvider));
}

#undef PAD_OPERATION

// Acts on m_Hwnd, which either RegisterWindow or a write of "Hwnd" has set.
void CPadWrapper::PositionWindow() { PositionFramedWindow(m_Hwnd, m_Xpos, m_Ypos, m_Width, m_Height); }

// --- Properties --------------------------------------------------------------

int32_t* CPadWrapper::Number(const char* a_pName) {
  // The table holds addresses of this object's members, so it is built anew on each call. The null
  // at the end doubles as the answer that a name is no number property, on which SetSpecial
  // relies.
  const NumberField fields[] = {
      {"StartSignatureHwnd", &m_StartHwnd},     {"StartSignatureX", &m_StartX},
      {"StartSignatureY", &m_StartY},           {"StartSignatureW", &m_StartW},
      {"StartSignatureH", &m_StartH},           {"StopSignatureHwnd", &m_StopHwnd},
      {"RegisterWindowHwnd", &m_RegisterHwnd},  {"RegisterWindowX", &m_RegisterX},
      {"RegisterWindowY", &m_RegisterY},        {"RegisterWindowW", &m_RegisterW},
      {"RegisterWindowH", &m_RegisterH},        {"UnRegisterWindowHwnd", &m_UnRegisterHwnd},
      {"GetBioDataMaxLen", &m_BioDataLength},   {"DrawSignatureHwnd", &m_DrawHwnd},
      {"DrawSignatureSigNr", &m_DrawSigNr},     {"DrawSignatureInRealtime", &m_DrawRealtime},
      {"DrawSignatureX", &m_DrawX},             {"DrawSignatureY", &m_DrawY},
      {"DrawSignatureW", &m_DrawW},             {"DrawSignatureH", &m_DrawH},
      {"HasDocumentChangedChangeValue", &m_ChangeValue},
      {"AddSignaturePageNr", &m_AddPageNr},     {"AddSignatureX", &m_AddX},
      {"AddSignatureY", &m_AddY},               {"AddSignatureW", &m_AddW},
      {"AddSignatureH", &m_AddH},               {"GetSignDataPageNr", &m_SignData.PageNr},
      {"GetSignDataX", &m_SignData.X},          {"GetSignDataY", &m_SignData.Y},
      {"GetSignDataW", &m_SignData.W},          {"GetSignDataH", &m_SignData.H},
      {"GetSignDataSigNr", &m_SignNr},          {"Xpos", &m_Xpos},
      {"Ypos", &m_Ypos},                        {"Width", &m_Width},
      {"Height", &m_Height},                    {"Hwnd", &m_Hwnd},
      {"ParentHwnd", &m_ParentHwnd},
  };
  for (const NumberField& field : fields) {
    if (Is(a_pName, field.name)) return field.field;
  }
  return nullptr;
}

// SetSpecial checks a text against kTextField and then copies it to the address returned here, so
// an array listed in this table must have room for kTextField characters.
char* CPadWrapper::FixedText(const char* a_pName) {
  const TextField fields[] = {
      {"DrawSignatureFileName", m_DrawFileName}, {"HasDocumentChangedFileName", m_DocumentFileName},
      {"AddSignaturePadId", m_AddPadId},         {"AddSignatureTempPath", m_AddTempPath},
      {"AddSignatureFileName", m_AddFileName},   {"AddSignatureReason", m_AddReason},
      {"AddSignatureName", m_AddName},           {"SaveTiffToFileFileName", m_TiffFileName},
      {"SaveDibToFileFileName", m_DibFileName},
  };
  for (const TextField& field : fields) {
    if (Is(a_pName, field.name)) return field.field;
  }
  return nullptr;
}

// The flag picks one of two lists, which differ in how a write treats an empty text: it is stored
// as it is for the first and as none for the second. The address of the pointer is returned so
// that Replace can exchange it.
const char** CPadWrapper::Owned(const char* a_pName, bool a_EmptyIsNone) {
  const OwnedText texts[] = {
      {"GetSignDataFileName", &m_SignDataFileName}, {"GetSignDataPadId", &m_SignData.PadId},
      {"GetSignDataTempPath", &m_SignData.TempPath}, {"GetSignDataFileName2", &m_SignData.FileName},
      {"GetSignDataReason", &m_SignData.Reason},     {"GetSignDataName", &m_SignData.Name},
  };
  const OwnedText emptyIsNone[] = {{"GetSignDataBioData", &m_SignData.BioData},
                                   {"AddSignatureBioData", &m_AddBioData}};
  const OwnedText* first = a_EmptyIsNone ? std::begin(emptyIsNone) : std::begin(texts);
  const OwnedText* last = a_EmptyIsNone ? std::end(emptyIsNone) : std::end(texts);
  for (const OwnedText* text = first; text != last; ++text) {
    if (Is(a_pName, text->name)) return text->field;
  }
  return nullptr;
}

// The return value says whether the name was dealt with here, and a_pResult whether that
// succeeded. With false nothing has been set, and the core takes over.
bool CPadWrapper::GetSpecial(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength, PropertyType a_Type,
                             int32_t* a_pResult) {
  if (Is(a_pName, "CWRExecute")) return false;
  int32_t number = 0;
  bool isNumber = true;
  const char* text = nullptr;
  bool isText = false;
  if (Is(a_pName, "HasDocumentChangedChangeValue")) {
    number = m_ChangeValue;
  } else if (Is(a_pName, "GetBioDataMaxLen")) {
    number = m_BioDataLength;
  } else if (Is(a_pName, "GetSignDataSignNr")) {
    // Read as "GetSignDataSignNr" but written as "GetSignDataSigNr"; a read of the second name is
    // passed on to the core.
    number = m_SignNr;
  } else if (Is(a_pName, "GetSignDataSignsInDocCount")) {
    number = m_SignsInDocCount;
  } else if (Is(a_pName, "ParentHwnd")) {
    number = m_ParentHwnd;
  } else if (Is(a_pName, "Hwnd")) {
    LogTrace("GetProp Hwnd");
    number = m_Hwnd;
  } else if (int32_t* field = Is(a_pName, "GetSignDataSigNr") ? nullptr : Number(a_pName);
             field != nullptr && StartsWith(a_pName, "GetSignData")) {
    number = *field;  // PageNr, X, Y, W, H of the last signature record
  } else {
    isNumber = false;
    const char** owned = Owned(a_pName, false);
    // A read treats both lists alike, since the difference matters only for writes.
    if (owned == nullptr) owned = Owned(a_pName, true);
    // "GetSignDataFileName" is the file the client names, not a field read.
    if (owned != nullptr && !Is(a_pName, "GetSignDataFileName")) {
      isText = true;
      text = *owned;
    }
  }
  if (isNumber) {
    *a_pResult = NumberAnswer(number, a_ppBuffer, a_pLength);
  } else if (isText) {
    *a_pResult = TextAnswer(text, a_ppBuffer, a_pLength);
  } else if (Is(a_pName, "GetBioDataBioData")) {
    // Never more than was allocated, whatever the length says.
    if (m_BioData != nullptr && (m_BioDataLength < 0 || m_BioDataLength >= m_BioDataSize)) {
      // This happens after a failed length query, or when the client wrote "GetBioDataMaxLen"
      // itself: with 11 bytes allocated, a length of 10 can be read and 11 or more is refused.
      LogError("CPadWrapper::GetProperty(GetBioDataBioData): %d bytes of bio data are not there", m_BioDataLength);
      *a_pResult = 0;
      return true;
    }
    // The byte after the data is copied as well, and the check above guarantees that it exists.
    // Without data the client gets one zero byte and a length of 0.
    const int32_t size = m_BioData != nullptr ? m_BioDataLength + 1 : 1;
    char* buffer = static_cast<char*>(std::calloc(static_cast<size_t>(size), 1));
    if (buffer == nullptr) {
      *a_pResult = 0;
      return true;
    }
    if (m_BioData != nullptr) std::memcpy(buffer, m_BioData, static_cast<size_t>(size));
    *a_ppBuffer = buffer;
    *a_pLength = m_BioData != nullptr ? size : 0;
    *a_pResult = 1;
  } else {
    return false;  // an engine property, read by the core
  }
  // A failed read leaves no trace line here, because there may be no buffer to show.
  if (*a_pResult != 0) TraceRead(a_pName, *a_ppBuffer, a_Type, *a_pLength, *a_pResult);
  return true;
}

// The former data goes first, so even a refused value leaves the object without bio data.
int32_t CPadWrapper::SetBioData(const void* a_pValue, PropertyType a_Type, int32_t a_Length) {
  ReleaseBioData();
  // A text up to its terminator, bytes as many as the client sent.
  size_t length = 0;
  if (a_pValue != nullptr && a_Type == PROPERTY_STRING) {
    length = std::strlen(static_cast<const char*>(a_pValue));
  } else if (a_pValue != nullptr && a_Type == PROPERTY_BYTEARRAY) {
    if (a_Length < 0) return 0;
    length = static_cast<size_t>(a_Length);
  } else if (a_pValue != nullptr) {
    return 0;
  }
  // A null, an empty text and zero bytes all just clear the data, and that is a success.
  if (length == 0) return 1;
  if (length >= static_cast<size_t>(kMaxBioData)) return 0;
  // The data, its zero and one more zero.
  m_BioData = static_cast<char*>(std::calloc(length + 2, 1));
  if (m_BioData == nullptr) return 0;
  std::memcpy(m_BioData, a_pValue, length);
  // Unlike in GetBioData, the length counts the first zero. For "abc" 5 bytes are allocated, the
  // length is 4 and the size 5, so the length is again below the size, as the read requires.
  m_BioDataLength = static_cast<int32_t>(length) + 1;
  m_BioDataSize = m_BioDataLength + 1;
  return 1;
}

// The same contract as GetSpecial: false hands the write to the core untouched, true means that
// a_pResult holds the outcome.
bool CPadWrapper::SetSpecial(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length,
                             int32_t* a_pResult) {
  if (Is(a_pName, "CWRExecute") || Is(a_pName, "CWRFunction")) return false;
  if (Is(a_pName, "CallbackUserdata")) {
    // The client's number stays in the object. The engine is given "CallbackPointer" instead:
    // Userdata() for a number other than 0, and null for 0 to take it away.
    if (!NumberValue(a_pValue, a_Type, &m_CallbackUserdata)) {
      *a_pResult = 0;
      return true;
    }
    *a_pResult = WriteInternal("CallbackPointer", m_CallbackUserdata != 0 ? Userdata() : nullptr, PROPERTY_POINTER,
                               -1) != 0
                     ? 1
                     : 0;
    return true;
  }
  const char* text = TextValue(a_pValue, a_Type);
  if (Is(a_pName, "DeviceDataProperty") || Is(a_pName, "InitProvider")) {
    char* field = Is(a_pName, "InitProvider") ? m_InitProvider : m_DeviceDataProperty;
    // A write without a text resets the field to its default, which is "none" for the provider and
    // empty for the device data.
    const char* value = text != nullptr ? text : Is(a_pName, "InitProvider") ? "none" : "";
    // A text that does not fit is refused, not cut.
    *a_pResult = std::strlen(value) < sizeof m_InitProvider ? 1 : 0;
    if (*a_pResult != 0) std::strcpy(field, value);
    return true;
  }
  // Must name whatever the branches below handle, for a name not found here goes to the engine.
  // Asking first also keeps a property from being traced twice.
  const bool own = Number(a_pName) != nullptr || FixedText(a_pName) != nullptr || Owned(a_pName, false) != nullptr ||
                   Owned(a_pName, true) != nullptr || Is(a_pName, "GetBioDataBioData") ||
                   Is(a_pName, "GetSignDataSignsInDocCount") || Is(a_pName, "ParentCaption") ||
                   Is(a_pName, "ParentCoords");
  // An engine property is written, and traced, by the core.
  if (!own) return false;
  TraceWrite(a_pName, a_pValue, a_Type, a_Length);
  *a_pResult = 1;
  if (int32_t* field = Number(a_pName)) {
    int32_t number = 0;
    // A value that is no number fails the write and leaves the field as it was.
    if (!NumberValue(a_pValue, a_Type, &number)) {
      *a_pResult = 0;
      return true;
    }
    if (Is(a_pName, "Hwnd")) LogTrace("SetProp Hwnd");
    *field = number;
    // Writing the height moves the window, so position and width have to be written before it to
    // take effect with it.
    if (Is(a_pName, "Height")) PositionWindow();
  } else if (char* fixed = FixedText(a_pName)) {
    // The longest text that fits has kTextField - 1 characters, as the zero needs one. A missing
    // text is no failure and leaves the field unchanged.
    if (text != nullptr && std::strlen(text) >= static_cast<size_t>(kTextField)) {
      LogError("CPadWrapper::SetProperty(%s): a text of more than %d characters", a_pName, kTextField - 1);
      *a_pResult = 0;
    } else if (text != nullptr) {
      std::strcpy(fixed, text);
    }
  } else if (const char** owned = Owned(a_pName, false)) {
    // No text clears the field, whereas an empty text is kept as an empty one.
    Replace(owned, text);
  } else if (const char** ownedOrNone = Owned(a_pName, true)) {
    // An empty text is stored as null, so AddSignature passes no bio data rather than an empty
    // text.
    Replace(ownedOrNone, text != nullptr && *text != '\0' ? text : nullptr);
  } else if (Is(a_pName, "GetBioDataBioData")) {
    *a_pResult = SetBioData(a_pValue, a_Type, a_Length);
  } else if (Is(a_pName, "GetSignDataSignsInDocCount")) {
    // Read only: the count comes from the engine.
  } else if (m_pWrapper != nullptr) {  // "ParentCaption", "ParentCoords"
    // Window handles on Windows have at most 32 significant bits, so an int32_t can hold one. The
    // write counts as done whatever the search returns.
    m_ParentHwnd = static_cast<int32_t>(Is(a_pName, "ParentCaption") ? CWrapper::FindWindowByCaption(text)
                                                                       : CWrapper::FindWindowByCoords(text));
  }
  return true;
}

int32_t CPadWrapper::SelectByName(const void* a_pValue, PropertyType a_Type) {
  if (a_pValue != nullptr && a_Type != PROPERTY_STRING) {
    LogError("CPadWrapper::SetProperty(CWRFunction): the function name must be a text");
    return 0;
  }
  // A null is looked up as an empty name.
  const char* name = a_pValue != nullptr ? static_cast<const char*>(a_pValue) : "";
  const int32_t handle = HandleForTrace();
  LogTrace("SetProperty(Handle=%ld,Property=\"%s\",Value=\"%s\")", static_cast<long>(handle), "Function", name);
  // With a job in use, a plain name from kTwins is exchanged for its job form, so clients that
  // know only the plain names still reach their own job.
  if (m_UseJobHandle == 1 && StartsWith(name, "CWRPad")) {
    for (const JobTwin* row = kTwins; row->name != nullptr; ++row) {
      if (std::strcmp(row->name, name) != 0) continue;
      // None of the twins is itself a plain name in the table, so this second selection can't be
      // exchanged again.
      int32_t result = SetProperty("CWRFunction", row->twin, PROPERTY_STRING, 0);
      if (result != 0) {
        LogTrace("verwende Jobhandle %ld", static_cast<long>(m_JobHandle));
        // Comes after the selection because it writes to the frame which that selection has put on
        // top.
        result = m_pWrapper->SetFunctionArgument(1, m_JobHandle);
      }
      if (result == 0) {
        LogTrace("Jobhandle konnte nicht gesetzt werden");
      } else {
        LogTrace("Funktion %s = %p", name, static_cast<const void*>(m_pWrapper->TopCallFrame()));
      }
      return result;
    }
  }
  // The frame must be there before a function can be selected into it, and its first argument is
  // filled only when both steps worked.
  int32_t result = m_pWrapper->PushCallFrame() && m_pWrapper->SelectFunction(name) != 0 ? 1 : 0;
  if (result != 0) result = FillFirstArgument(name);
  if (result == 0)
    LogTrace("CPadWrapper::SetProperty(Handle=%d,Property=\"%s\",Value=\"%s\")", handle, "CWRFunction", name);
  return result;
}

int32_t CPadWrapper::FillFirstArgument(const char* a_pFunction) {
  // Needs the frame that SelectByName has just pushed and filled, since the function and its
  // output index are read from it.
  const CallFrame* frame = m_pWrapper->TopCallFrame();
  // Rows whose first argument is their output.
  if (Is(a_pFunction, "CWRWrapperGetVersion") || Is(a_pFunction, "CWRPadGetVersion") || frame->outputArgIndex == 1)
    return 1;
  const TableFunction stubs[] = {
#define PAD_STUB_FUNCTION(row, member) pad_functions::row,
      PAD_STUB_ROWS(PAD_STUB_FUNCTION)
#undef PAD_STUB_FUNCTION
  };
  // The selected function is compared by address, so it does not matter under which name a stub
  // was chosen.
  const bool stub = std::find(std::begin(stubs), std::end(stubs), frame->function) != std::end(stubs);
  // A stub takes the container, also under its job name; an engine row of the
  // job takes the engine job, as its twin selected by the plain name does.
  if (!stub && StartsWith(a_pFunction, "CWRPadJob")) return m_pWrapper->SetFunctionArgument(1, m_JobHandle);
  // Stubs and the remaining rows get the container's handle, from which a stub finds its pad
  // wrapper.
  return m_pWrapper->SetFunctionArgument(1, m_pWrapper->GetHandle());
}

// --- Function-table rows -----------------------------------------------------

namespace pad_functions {

#define PAD_STUB_DEFINE(row, member) KELVU_DEFINE_WRAPPER_STUB(row, &CWrapper::GetPadWrapper, &CPadWrapper::member, 0)
// The same list fills the stub table in FillFirstArgument, so a row added to it is defined here
// and recognised there.
PAD_STUB_ROWS(PAD_STUB_DEFINE)
#undef PAD_STUB_DEFINE

#define KELVU_ROW_SLOTS g_padSlots
#define KELVU_ROW_ENGINE pad_engine
PAD_THUNK_ROWS(KELVU_DEFINE_ENGINE_ROW)
#undef KELVU_ROW_SLOTS
#undef KELVU_ROW_ENGINE

}  // namespace pad_functions
