#include "wrappers/trovix/CTrovixApiWrapper.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "transport/Log.h"
#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/dispatch/CallFrame.h"
#include "wrappers/core/RemoteCall.h"
#include "wrappers/core/TraceText.h"
#include "wrappers/core/WrapperStub.h"

using namespace trovix_engine;

namespace {

EngineSlot g_pdfTrovixSlots[kExportCount] = {
#define PDFTR_SLOT(index, pdf, tif, result, params) {#pdf, {nullptr}},
    ZUB_TROVIX_EXPORTS(PDFTR_SLOT)
#undef PDFTR_SLOT
};
EngineSlot g_tifTrovixSlots[kExportCount] = {
#define TIFTR_SLOT(index, pdf, tif, result, params) {#tif, {nullptr}},
    ZUB_TROVIX_EXPORTS(TIFTR_SLOT)
#undef TIFTR_SLOT
};

// The plain names mapped to their job twins, by the part after the prefix:
// "CWRPdfTrPrint" selects "CWRPdfTrJobPrint". The device-settings
// initialisation has no plain name.
#define TROVIX_TWINS(X) \
  X(GetError) X(GetErrorText) X(GetProperty) X(SetProperty) X(Print) X(Start) X(WaitFor) X(ShowDevModeProperty) \
  X(SaveDevModeProperty)

const JobTwin kPdfTwins[] = {
#define PDFTR_TWIN(name) {"CWRPdfTr" #name, "CWRPdfTrJob" #name},
    TROVIX_TWINS(PDFTR_TWIN)
#undef PDFTR_TWIN
    {nullptr, nullptr},
};
const JobTwin kTifTwins[] = {
#define TIFTR_TWIN(name) {"CWRTifTr" #name, "CWRTifTrJob" #name},
    TROVIX_TWINS(TIFTR_TWIN)
#undef TIFTR_TWIN
    {nullptr, nullptr},
};

// The read prefix goes through the dispatcher again under the wrapper's own
// ident, the write prefix and the long one are stripped in place.
const PrefixRule kPdfPrefixes[] = {
    {"CPDFTR", "trovixApi", nullptr}, {"CWRPdfTr", nullptr, nullptr}, {nullptr, nullptr, nullptr}};
const PrefixRule kTifPrefixes[] = {
    {"CTIFTR", "tiftrovixApi", nullptr}, {"CWRTifTr", nullptr, nullptr}, {nullptr, nullptr, nullptr}};
const char* const kPdfTwinPrefixes[] = {"CWRPdfTr", nullptr};
const char* const kPdfJobPrefixes[] = {"CWRPdfTrJob", nullptr};
const char* const kTifTwinPrefixes[] = {"CWRTifTr", nullptr};
const char* const kTifJobPrefixes[] = {"CWRTifTrJob", nullptr};

struct DriverNames {
  const char* className;
  const char* moduleIdent;
  const PrefixRule* prefixes;
  const JobTwin* twins;
  const char* const* twinPrefixes;
  const char* const* jobPrefixes;
  const char* bindFailed;
  const char* getFailed;
  const char* setFailed;
  const char* destructorEntry;
  const char* destructorExit;
};

template <auto& Slots>
WrapperDescription DriverDescription(const DriverNames& a_Names) {
  WrapperDescription d{};
  d.className = a_Names.className;
  d.engineWord = "TrovixApi";
  d.moduleIdent = a_Names.moduleIdent;
  d.exports = Slots;
  d.exportCount = kExportCount;
  d.engine.jobRead = EngineExport<Slots, kJobGetPropertyA, JobGetPropertyA_t>::Read;
  d.engine.jobWrite = EngineExport<Slots, kJobSetPropertyA, JobSetPropertyA_t>::Write;
  d.engine.jobError = EngineExport<Slots, kJobGetError, JobGetError_t>::Error;
  d.engine.jobCreate = EngineExport<Slots, kJobCreate, JobCreate_t>::Create;
  d.engine.jobFree = EngineExport<Slots, kJobFree, JobFree_t>::Free;
  d.prefixes = a_Names.prefixes;
  d.twins = a_Names.twins;
  d.twinPrefixes = a_Names.twinPrefixes;
  d.jobPrefixes = a_Names.jobPrefixes;
  d.texts.getEntry = PropertyLine::None;
  d.texts.getExit = false;
  d.texts.setEntry = PropertyLine::None;
  d.texts.setExit = false;
  d.texts.bindFailed = a_Names.bindFailed;
  d.texts.noJob = "kein Handle bekommen, TrovixWrapper bleibt uninitialized";
  d.texts.getFailed = a_Names.getFailed;
  d.texts.setFailed = a_Names.setFailed;
  d.texts.retryLine = false;
  d.texts.noFrameOnGet = nullptr;
  d.texts.noFrameOnSet = nullptr;
  d.texts.function = {false, false, false, false, true};
  d.texts.destructorEntry = a_Names.destructorEntry;
  d.texts.destructorExit = a_Names.destructorExit;
  d.switches.setFailedOnEngineOnly = true;
  d.switches.jobForm = JobForm::Always;
  d.switches.freeRule = FreeRule::WhileOn;
  return d;
}

const WrapperDescription kPdfDescription = DriverDescription<g_pdfTrovixSlots>(
    {"CPdfTrovixApiWrapper", "trovixApi", kPdfPrefixes, kPdfTwins, kPdfTwinPrefixes, kPdfJobPrefixes,
     "Pdf trovix API wrapper was not initialized", "CPdfTrovixApiWrapper::GetProperty failed",
     "CPdfTrovixApiWrapper::SetProperty failed", "+CPdfTrovixApiWrapper::~CPdfTrovixApiWrapper()",
     "-CPdfTrovixApiWrapper()::~CPdfTrovixApiWrapper()"});
const WrapperDescription kTifDescription = DriverDescription<g_tifTrovixSlots>(
    {"CTifTrovixApiWrapper", "tiftrovixApi", kTifPrefixes, kTifTwins, kTifTwinPrefixes, kTifJobPrefixes,
     "Tiff trovix API wrapper was not initialized", "CTifTrovixApiWrapper::GetProperty failed",
     "CTifTrovixApiWrapper::SetProperty failed", "+CTifTrovixApiWrapper::~CTifTrovixApiWrapper()",
     "-CTifTrovixApiWrapper()::~CTifTrovixApiWrapper()"});

// An export whose last parameter is an out-word: the word goes through a
// local set to 0 first, then into the field. Not bound: 0, the field stays.
template <typename... P, typename... A>
int32_t CallIntoField(int32_t (*a_pExport)(P...), int32_t* a_pField, A... a_Arguments) {
  if (a_pExport == nullptr) return 0;
  int32_t word = 0;
  const int32_t result = a_pExport(a_Arguments..., &word);
  *a_pField = word;
  return result;
}

}  // namespace

CTrovixApiWrapper::CTrovixApiWrapper(const WrapperDescription& a_Description, EngineSlot* a_pSlots,
                                     const FunctionRow* a_pStubs, int32_t a_StubCount, int32_t a_ParentHandle)
    : CEngineWrapperCore(a_Description),
      m_pSlots(a_pSlots),
      m_pStubs(a_pStubs),
      m_StubCount(a_StubCount),
      m_ParentHandle(a_ParentHandle) {}

CTrovixApiWrapper::~CTrovixApiWrapper() = default;

int32_t* CTrovixApiWrapper::OutputField(const char* a_pName) {
  if (Is(a_pName, "DEVMODERESULT")) return &m_DevModeResult;
  if (Is(a_pName, "INITDEVMODEFROM")) return &m_InitDevModeFrom;
  if (Is(a_pName, "VERSION")) return &m_Version;
  return nullptr;
}

int32_t* CTrovixApiWrapper::InputField(const char* a_pName) {
  if (Is(a_pName, "JOBWAITFORTIMEOUT")) return &m_JobWaitForTimeout;
  if (Is(a_pName, "INITDEVMODEWITH")) return &m_InitDevModeWith;
  if (Is(a_pName, "DEVMODESAVEAS")) return &m_DevModeSaveAs;
  return nullptr;
}

bool CTrovixApiWrapper::GetSpecial(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength, PropertyType a_Type,
                                   int32_t* a_pResult) {
  // An empty or absent name names no property, yet the driver is asked for
  // it (an absent one as the empty name: no driver is handed none); the read
  // fails whatever the driver answers.
  if (IsEmpty(a_pName)) {
    ReadEngine("", a_ppBuffer, a_pLength, a_Type);
    std::free(*a_ppBuffer);
    *a_ppBuffer = nullptr;
    *a_pResult = 0;
    return true;
  }
  const int32_t* field = OutputField(a_pName);
  if (field == nullptr) return false;
  // The buffer has room beyond its size for a word (ZeroedResultBuffer).
  *a_ppBuffer = ZeroedResultBuffer(*a_pLength);
  *a_pResult = *a_ppBuffer != nullptr ? 1 : 0;
  if (*a_pResult != 0) std::memcpy(*a_ppBuffer, field, sizeof *field);
  TraceRead(a_pName, *a_ppBuffer, a_Type, *a_pLength, *a_pResult);
  return true;
}

bool CTrovixApiWrapper::SetSpecial(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length,
                                   int32_t* a_pResult) {
  if (IsEmpty(a_pName)) {
    *a_pResult = 0;
    return true;
  }
  int32_t* field = InputField(a_pName);
  if (field == nullptr) return false;
  TraceWrite(a_pName, a_pValue, a_Type, a_Length);
  *a_pResult = WordValue(a_pValue, a_Type, a_Length, field) ? 1 : 0;
  if (*a_pResult == 0) LogError("%s::SetProperty(%s): takes the word a value holds", m_Description.className, a_pName);
  return true;
}

int32_t CTrovixApiWrapper::AfterSelect(const char* a_pFunction) {
  // The stubs resolve argument 1 to the container; the engine rows take the
  // engine job there. Both are placed at the selection, so that "CWRExecute"
  // leaves argument 1 as it is.
  const CallFrame* frame = m_pWrapper->TopCallFrame();
  for (int32_t i = 0; frame != nullptr && i < m_StubCount; ++i) {
    if (frame->function == m_pStubs[i].function) return m_pWrapper->SetFunctionArgument(1, m_pWrapper->GetHandle());
  }
  return CEngineWrapperCore::AfterSelect(a_pFunction);
}

int32_t CTrovixApiWrapper::Free() {
  auto* free = Export<kJobFree, JobFree_t>();
  return free != nullptr ? free(&m_JobHandle) : 0;
}

int32_t CTrovixApiWrapper::Print() {
  auto* print = Export<kJobPrint, JobPrint_t>();
  return print != nullptr ? print(m_JobHandle) : 0;
}

int32_t CTrovixApiWrapper::Start() {
  auto* start = Export<kJobStart, JobStart_t>();
  return start != nullptr ? start(m_JobHandle) : 0;
}

int32_t CTrovixApiWrapper::WaitFor() {
  auto* wait = Export<kJobWaitFor, JobWaitFor_t>();
  return wait != nullptr ? wait(m_JobHandle, m_JobWaitForTimeout) : 0;
}

int32_t CTrovixApiWrapper::InitDevModeProperty() {
  return CallIntoField(Export<kJobInitDevModeProperty, JobInitDevModeProperty_t>(), &m_InitDevModeFrom, m_JobHandle,
                       m_InitDevModeWith);
}

int32_t CTrovixApiWrapper::ShowDevModeProperty() {
  return CallIntoField(Export<kJobShowDevModeProperty, JobShowDevModeProperty_t>(), &m_DevModeResult, m_JobHandle);
}

int32_t CTrovixApiWrapper::SaveDevModeProperty() {
  auto* save = Export<kJobSaveDevModeProperty, JobSaveDevModeProperty_t>();
  return save != nullptr ? save(m_JobHandle, m_DevModeSaveAs) : 0;
}

int32_t CTrovixApiWrapper::GetVersion() {
  return CallIntoField(Export<kAPIGetVersion, APIGetVersion_t>(), &m_Version);
}

// --- The two drivers' rows ---------------------------------------------------

#define TROVIX_DEFINE_ROWS(ns)                                                                                    \
  namespace ns {                                                                                                  \
  TROVIX_ENGINE_ROWS(TROVIX_DEFINE_ENGINE_ROW_##ns)                                                               \
  TROVIX_STUB_ROWS(TROVIX_DEFINE_STUB_ROW_##ns)                                                                   \
  const FunctionRow kRows[] = {TROVIX_ENGINE_ROWS(TROVIX_ENGINE_ENTRY_##ns) TROVIX_STUB_ROWS(TROVIX_STUB_ENTRY_##ns)}; \
  const int32_t kRowCount = static_cast<int32_t>(std::size(kRows));                                              \
  }

#define TROVIX_ENGINE_ROW_BODY(slots, index, output, outWord)                             \
  {                                                                                       \
    return EngineThunk<slots, k##index, index##_t, output, outWord>(a_1, a_2, a_3, a_4); \
  }

#define TROVIX_DEFINE_ENGINE_ROW_pdftrovix_functions(row, index, output, outWord) \
  int32_t CWRPdfTr##row(intptr_t a_1, intptr_t a_2, intptr_t a_3, intptr_t a_4)  \
      TROVIX_ENGINE_ROW_BODY(g_pdfTrovixSlots, index, output, outWord)
#define TROVIX_DEFINE_ENGINE_ROW_tiftrovix_functions(row, index, output, outWord) \
  int32_t CWRTifTr##row(intptr_t a_1, intptr_t a_2, intptr_t a_3, intptr_t a_4)  \
      TROVIX_ENGINE_ROW_BODY(g_tifTrovixSlots, index, output, outWord)
#define TROVIX_DEFINE_STUB_ROW_pdftrovix_functions(row, member)                                             \
  int32_t CWRPdfTr##row(intptr_t a_1, intptr_t a_2, intptr_t a_3, intptr_t a_4) {                           \
    return WrapperStub<&CWrapper::GetPdfTrovixApiWrapper, &CTrovixApiWrapper::member, 0>(a_1, a_2, a_3, a_4); \
  }
#define TROVIX_DEFINE_STUB_ROW_tiftrovix_functions(row, member)                                             \
  int32_t CWRTifTr##row(intptr_t a_1, intptr_t a_2, intptr_t a_3, intptr_t a_4) {                           \
    return WrapperStub<&CWrapper::GetTifTrovixApiWrapper, &CTrovixApiWrapper::member, 0>(a_1, a_2, a_3, a_4); \
  }
#define TROVIX_ENGINE_ENTRY_pdftrovix_functions(row, index, output, outWord) {"CWRPdfTr" #row, &CWRPdfTr##row, output},
#define TROVIX_ENGINE_ENTRY_tiftrovix_functions(row, index, output, outWord) {"CWRTifTr" #row, &CWRTifTr##row, output},
#define TROVIX_STUB_ENTRY_pdftrovix_functions(row, member) {"CWRPdfTr" #row, &CWRPdfTr##row, 0},
#define TROVIX_STUB_ENTRY_tiftrovix_functions(row, member) {"CWRTifTr" #row, &CWRTifTr##row, 0},

TROVIX_DEFINE_ROWS(pdftrovix_functions)
TROVIX_DEFINE_ROWS(tiftrovix_functions)

namespace {

// Each table holds its engine rows first, then its stub rows.
#define TROVIX_COUNT(...) +1
constexpr int32_t kEngineRowCount = 0 TROVIX_ENGINE_ROWS(TROVIX_COUNT);
#undef TROVIX_COUNT

}  // namespace

CPdfTrovixApiWrapper::CPdfTrovixApiWrapper(int32_t a_ParentHandle)
    : CTrovixApiWrapper(kPdfDescription, g_pdfTrovixSlots, pdftrovix_functions::kRows + kEngineRowCount,
                        pdftrovix_functions::kRowCount - kEngineRowCount, a_ParentHandle) {}

CTifTrovixApiWrapper::CTifTrovixApiWrapper(int32_t a_ParentHandle)
    : CTrovixApiWrapper(kTifDescription, g_tifTrovixSlots, tiftrovix_functions::kRows + kEngineRowCount,
                        tiftrovix_functions::kRowCount - kEngineRowCount, a_ParentHandle) {}
