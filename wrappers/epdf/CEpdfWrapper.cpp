#include "wrappers/epdf/CEpdfWrapper.h"

#include <iterator>

using namespace epdf_engine;

namespace {

EngineSlot g_epdfSlots[kExportCount] = {
#define EPDF_SLOT(name, result, params) {#name, {nullptr}},
    ZUB_EPDF_EXPORTS(EPDF_SLOT)
#undef EPDF_SLOT
};

// "CEPDF" is read again through the dispatcher under "epdf", written directly.
const PrefixRule kPrefixes[] = {{"CEPDF", "epdf", nullptr}, {"CWREpdf", nullptr, nullptr}, {nullptr, nullptr, nullptr}};
const char* const kTwinPrefixes[] = {"CWREpdf", nullptr};
const char* const kJobPrefixes[] = {"CWREpdfJob", nullptr};

const JobTwin kTwins[] = {
    {"CWREpdfGetError", "CWREpdfJobGetError"},
    {"CWREpdfGetErrorText", "CWREpdfJobGetErrorText"},
    {"CWREpdfGetProperty", "CWREpdfJobGetProperty"},
    {"CWREpdfSetProperty", "CWREpdfJobSetProperty"},
    {"CWREpdfGetEPdf", "CWREpdfJobGetEPdf"},
    {"CWREpdfGetEPdfSettings", "CWREpdfJobGetEPdfSettings"},
    {"CWREpdfGetEPdfInfo", "CWREpdfJobGetEPdfInfo"},
    {"CWREpdfIsEPdf", "CWREpdfJobIsEPdf"},
    {"CWREpdfIsEncryptedPdf", "CWREpdfJobIsEncryptedPdf"},
    {nullptr, nullptr},
};

#define EPDF_EXPORT(name) EngineExport<g_epdfSlots, k##name, name##_t>

// Reads and writes always go through the engine job. A created job counts
// without looking at its handle.
const WrapperDescription kEpdfDescription = {
    .className = "CEpdfWrapper",
    .engineWord = "ePdf",
    .moduleIdent = "epdf",
    .exports = g_epdfSlots,
    .exportCount = kExportCount,
    .engine =
        {
            .jobRead = EPDF_EXPORT(ZubEpdfJobGetProperty)::Read,
            .jobWrite = EPDF_EXPORT(ZubEpdfJobSetProperty)::Write,
            .jobError = EPDF_EXPORT(ZubEpdfJobGetError)::Error,
            .jobCreate = EPDF_EXPORT(ZubEpdfJobCreate)::Create,
            .jobFree = EPDF_EXPORT(ZubEpdfJobFree)::Free,
        },
    .prefixes = kPrefixes,
    .twins = kTwins,
    .twinPrefixes = kTwinPrefixes,
    .jobPrefixes = kJobPrefixes,
    .texts =
        {
            .getEntry = PropertyLine::None,
            .getExit = false,
            .setEntry = PropertyLine::None,
            .setExit = false,
            .loadFailed = "can't load library, wrapper still uninitialized",
            .bindFailed = "ePdf wrapper was not initialized",
            .noJob = "kein Handle bekommen, ePdfWrapper bleibt uninitialized",
            .emptyNameWord = "ePdf-Wrapper",
            .getFailed = "CEpdfWrapper::GetProperty failed",
            .setFailed = "CEpdfWrapper::SetProperty failed",
            .retryLine = false,
            .function = {.before = false, .jobHandle = false, .frame = false, .failures = false,
                         .classOnSuccess = false},
            .destructorEntry = "+CEPdfWrapper::~CEpdfWrapper()",
            .destructorExit = "-CEpdfWrapper()::~CEpdfWrapper()",
        },
    .switches = {.refusesEmptyName = true,
                 .setFailedOnEngineOnly = true,
                 .jobForm = JobForm::Always,
                 .jobNeedsHandle = false,
                 .freeRule = FreeRule::ThroughSetProperty,
                 .jobFreeFunction = "CWREpdfJobFree"},
};

#undef EPDF_EXPORT

}  // namespace

CEpdfWrapper::CEpdfWrapper() : CEngineWrapperCore(kEpdfDescription) {}

CEpdfWrapper::~CEpdfWrapper() = default;

namespace epdf_functions {
#define KELVU_ROW_SLOTS g_epdfSlots
#define KELVU_ROW_ENGINE epdf_engine
EPDF_FUNCTION_ROWS(KELVU_DEFINE_ENGINE_ROW)
#undef KELVU_ROW_SLOTS
#undef KELVU_ROW_ENGINE

int32_t CWREpdfJobIsEPdf(intptr_t, intptr_t, intptr_t, intptr_t) { return 0; }

const FunctionRow kRows[] = {EPDF_FUNCTION_ROWS(KELVU_ENGINE_ROW_ENTRY){"CWREpdfJobIsEPdf", &CWREpdfJobIsEPdf, 0}};
const int32_t kRowCount = static_cast<int32_t>(std::size(kRows));
}  // namespace epdf_functions
