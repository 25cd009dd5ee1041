#include "wrappers/gs/CGsWrapper.h"

#include <iterator>

using namespace gs_engine;

namespace {

EngineSlot g_gsSlots[kExportCount] = {
#define GS_SLOT(name, result, params) {#name, {nullptr}},
    ZUB_GS_EXPORTS(GS_SLOT)
#undef GS_SLOT
};

const PrefixRule kPrefixes[] = {{"CGS", nullptr, nullptr}, {"CWRGs", nullptr, nullptr}, {nullptr, nullptr, nullptr}};

// "CallbackUserdata" writes the engine's user-data property without asking.
const CallbackUserdataRow kCallbackUserdata[] = {{nullptr, "CallbackPointer"}, {nullptr, nullptr}};

#define GS_EXPORT(name) EngineExport<g_gsSlots, k##name, name##_t>

const WrapperDescription kGsDescription = {
    .className = "CGsWrapper",
    .engineWord = "Gs",
    .moduleIdent = "gs",
    .exports = g_gsSlots,
    .exportCount = kExportCount,
    .engine =
        {
            .read = GS_EXPORT(ZubGsGetProperty)::Read,
            .write = GS_EXPORT(ZubGsSetProperty)::Write,
            .lastError = GS_EXPORT(ZubGsGetLastError)::Error,
            .jobRead = GS_EXPORT(ZubGsJobGetProperty)::Read,
            .jobWrite = GS_EXPORT(ZubGsJobSetProperty)::Write,
            .jobError = GS_EXPORT(ZubGsJobGetError)::Error,
            .jobCreate = GS_EXPORT(ZubGsJobCreate)::Create,
            .jobFree = GS_EXPORT(ZubGsJobFree)::Free,
        },
    .prefixes = kPrefixes,
    .callbacks = {.userdata = kCallbackUserdata},
    .texts =
        {
            .getEntry = PropertyLine::None,
            .getExit = false,
            .setEntry = PropertyLine::None,
            .setExit = false,
            .bindFailed = "GsWrapper was not initialized",
            .noJob = "kein Handle bekommen, Gs bleibt uninitialized",
            .getFailed = "CGsWrapper::GetProperty failed",
            .setFailed = "CGsWrapper::SetProperty failed",
            .retryLine = false,
            .function = {.before = false, .jobHandle = false, .frame = false, .failures = false,
                         .classOnSuccess = true},
            .destructorEntry = "+CGsWrapper::~CGsWrapper()",
            .destructorExit = "-CGsWrapper()::~CGsWrapper()",
        },
    // No job twins and no job handle in argument 1: a job row selected by
    // name runs on job 0.
    .switches = {.refusesEmptyName = true,
                 .setFailedOnEngineOnly = true,
                 .jobForm = JobForm::Always,
                 .freeRule = FreeRule::Always},
};

#undef GS_EXPORT

}  // namespace

CGsWrapper::CGsWrapper() : CEngineWrapperCore(kGsDescription) {}

CGsWrapper::~CGsWrapper() = default;

namespace gs_functions {
#define KELVU_ROW_SLOTS g_gsSlots
#define KELVU_ROW_ENGINE gs_engine
GS_FUNCTION_ROWS(KELVU_DEFINE_ENGINE_ROW)
#undef KELVU_ROW_SLOTS
#undef KELVU_ROW_ENGINE

const FunctionRow kRows[] = {GS_FUNCTION_ROWS(KELVU_ENGINE_ROW_ENTRY)};
const int32_t kRowCount = static_cast<int32_t>(std::size(kRows));
}  // namespace gs_functions
