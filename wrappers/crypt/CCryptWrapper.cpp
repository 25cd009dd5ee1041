#include "wrappers/crypt/CCryptWrapper.h"

#include <iterator>

using namespace crypt_engine;

namespace {

EngineSlot g_cryptSlots[kExportCount] = {
#define CRYPT_SLOT(name, result, params) {#name, {nullptr}},
    ZUB_CRYPT_EXPORTS(CRYPT_SLOT)
#undef CRYPT_SLOT
};

const PrefixRule kPrefixes[] = {{"CCR", nullptr, nullptr}, {"CWRCrypt", nullptr, nullptr}, {nullptr, nullptr, nullptr}};
const char* const kTwinPrefixes[] = {"CWRCrypt", nullptr};
const char* const kJobPrefixes[] = {"CWRCryptJob", nullptr};

const JobTwin kTwins[] = {
    {"CWRCrypt", "CWRCryptJob"},
    {"CWRCryptGetError", "CWRCryptJobGetError"},
    {"CWRCryptGetErrorText", "CWRCryptJobGetErrorText"},
    {"CWRCryptGetProperty", "CWRCryptJobGetProperty"},
    {"CWRCryptSetProperty", "CWRCryptJobSetProperty"},
    {nullptr, nullptr},
};

#define CRYPT_EXPORT(name) EngineExport<g_cryptSlots, k##name, name##_t>

const WrapperDescription kCryptDescription = {
    .className = "CCryptWrapper",
    .engineWord = "Crypt",
    .moduleIdent = "crypt",
    .exports = g_cryptSlots,
    .exportCount = kExportCount,
    .engine =
        {
            .read = CRYPT_EXPORT(ZubCrGetProperty)::Read,
            .write = CRYPT_EXPORT(ZubCrSetProperty)::Write,
            .lastError = CRYPT_EXPORT(ZubCrGetLastError)::Error,
            .jobRead = CRYPT_EXPORT(ZubCrJobGetProperty)::Read,
            .jobWrite = CRYPT_EXPORT(ZubCrJobSetProperty)::Write,
            .jobError = CRYPT_EXPORT(ZubCrJobGetError)::Error,
            .jobCreate = CRYPT_EXPORT(ZubCrJobCreate)::Create,
            .jobFree = CRYPT_EXPORT(ZubCrJobFree)::Free,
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
            .bindFailed = "CryptWrapper was not initialized",
            .noJob = "kein Handle bekommen, CryptWrapper bleibt uninitialized",
            .emptyNameWord = "Crypt-Wrapper",
            .getFailed = "CCryptWrapper::GetProperty failed",
            .setFailed = "CCryptWrapper::SetProperty failed",
            .retryLine = false,
            .function = {.before = false, .jobHandle = false, .frame = false, .failures = false,
                         .classOnSuccess = true},
            .destructorEntry = "+CCryptWrapper::~CCryptWrapper()",
            .destructorExit = "-CCryptWrapper()::~CCryptWrapper()",
        },
    .switches = {.refusesEmptyName = true,
                 .setFailedOnEngineOnly = true,
                 .jobForm = JobForm::Always,
                 .freeRule = FreeRule::WhileOn},
};

#undef CRYPT_EXPORT

}  // namespace

CCryptWrapper::CCryptWrapper() : CEngineWrapperCore(kCryptDescription) {}

CCryptWrapper::~CCryptWrapper() = default;

namespace crypt_functions {
#define KELVU_ROW_SLOTS g_cryptSlots
#define KELVU_ROW_ENGINE crypt_engine
CRYPT_FUNCTION_ROWS(KELVU_DEFINE_ENGINE_ROW)
#undef KELVU_ROW_SLOTS
#undef KELVU_ROW_ENGINE

const FunctionRow kRows[] = {CRYPT_FUNCTION_ROWS(KELVU_ENGINE_ROW_ENTRY)};
const int32_t kRowCount = static_cast<int32_t>(std::size(kRows));
}  // namespace crypt_functions
