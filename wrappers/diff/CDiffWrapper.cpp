#include "wrappers/diff/CDiffWrapper.h"

#include <iterator>

using namespace diff_engine;

namespace {

EngineSlot g_diffSlots[kExportCount] = {
#define DIFF_SLOT(name, result, params) {#name, {nullptr}},
    ZUB_DIFF_EXPORTS(DIFF_SLOT)
#undef DIFF_SLOT
};

// "CDIFF" is read again through the dispatcher under "diff", written directly.
const PrefixRule kPrefixes[] = {{"CDIFF", "diff", nullptr}, {"CWRDiff", nullptr, nullptr}, {nullptr, nullptr, nullptr}};
const char* const kTwinPrefixes[] = {"CWRDiff", nullptr};
const char* const kJobPrefixes[] = {"CWRDiffJob", nullptr};

// The engine's own list also maps "CWRDiff" to "CWRDiffJob", a row the
// function table does not have; "CWRDiff" is left unmapped, so its selection
// fails as an unknown name does, without a detour.
const JobTwin kTwins[] = {
    {"CWRDiffGetLastError", "CWRDiffJobGetError"},
    {"CWRDiffGetErrorText", "CWRDiffJobGetErrorText"},
    {"CWRDiffGetProperty", "CWRDiffJobGetProperty"},
    {"CWRDiffSetProperty", "CWRDiffJobSetProperty"},
    {"CWRDiffCompare", "CWRDiffJobCompare"},
    {nullptr, nullptr},
};

#define DIFF_EXPORT(name) EngineExport<g_diffSlots, k##name, name##_t>

// Reads and writes always go through the engine job, which the core's job
// form keeps on once it is made.
const WrapperDescription kDiffDescription = {
    .className = "CDiffWrapper",
    .engineWord = "Diff",
    .moduleIdent = "diff",
    .exports = g_diffSlots,
    .exportCount = kExportCount,
    .engine =
        {
            .jobRead = DIFF_EXPORT(ZubDiffJobGetProperty)::Read,
            .jobWrite = DIFF_EXPORT(ZubDiffJobSetProperty)::Write,
            .jobError = DIFF_EXPORT(ZubDiffJobGetError)::Error,
            .jobCreate = DIFF_EXPORT(ZubDiffJobCreate)::Create,
            .jobFree = DIFF_EXPORT(ZubDiffJobFree)::Free,
        },
    .prefixes = kPrefixes,
    .twins = kTwins,
    .twinPrefixes = kTwinPrefixes,
    .jobPrefixes = kJobPrefixes,
    .texts =
        {
            .getEntry = PropertyLine::NameOnly,
            .getExit = false,
            .setEntry = PropertyLine::None,
            .setExit = false,
            .bindFailed = "DiffWrapper was not initialized",
            .noJob = "kein Handle bekommen, DiffWrapper bleibt uninitialized",
            .emptyNameWord = "Diff-Wrapper",
            .getFailed = "CDiffWrapper::GetProperty failed",
            .setFailed = "CDiffWrapper::SetProperty failed",
            .retryLine = false,
            .function = {.before = false, .jobHandle = false, .frame = false, .failures = false,
                         .classOnSuccess = true},
            .destructorEntry = "+CDiffWrapper::~CDiffWrapper()",
            .destructorExit = "-CDiffWrapper::~CDiffWrapper()",
        },
    .switches = {.refusesEmptyName = true,
                 .setFailedOnEngineOnly = true,
                 .jobForm = JobForm::Always,
                 .freeRule = FreeRule::Always},
};

#undef DIFF_EXPORT

}  // namespace

CDiffWrapper::CDiffWrapper() : CEngineWrapperCore(kDiffDescription) {}

CDiffWrapper::~CDiffWrapper() = default;

namespace diff_functions {
#define KELVU_ROW_SLOTS g_diffSlots
#define KELVU_ROW_ENGINE diff_engine
DIFF_FUNCTION_ROWS(KELVU_DEFINE_ENGINE_ROW)
#undef KELVU_ROW_SLOTS
#undef KELVU_ROW_ENGINE

const FunctionRow kRows[] = {DIFF_FUNCTION_ROWS(KELVU_ENGINE_ROW_ENTRY)};
const int32_t kRowCount = static_cast<int32_t>(std::size(kRows));
}  // namespace diff_functions
