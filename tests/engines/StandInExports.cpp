/*
 * Carries out engine export calls on the one shared EngineState and records them in its call log.
 * Each export body holds the engine's recursive lock until it returns, so its state change and log
 * line stay together and it can call another body that locks again. A body answers 0 on failure;
 * LastError and LastErrorText read the error number afterwards. The callback helpers at the end
 * take no lock, so CallbackTarget needs a caller that already holds it.
 */
#include "tests/engines/StandInExports.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/engines/StandIn.h"

namespace standin {

namespace {

const char* Text(const char* text) { return text != nullptr ? text : "(null)"; }

// A long text is logged as its start and its length: the log stays readable,
// and a big value costs no formatting of its whole length.
std::string Shown(const std::string& text) {
  constexpr size_t kShown = 64;
  if (text.size() <= kShown) return text;
  return text.substr(0, kShown) + "...(" + std::to_string(text.size()) + " bytes)";
}

// A pointer as stored, or a decimal text read back with strtoull.
intptr_t AddressOf(const Property* property) {
  // Zero means no address here: a missing property, a number or bytes, and a text that holds no
  // number all end as 0, which CallbackTarget reports as not set.
  if (property == nullptr) return 0;
  if (property->kind == STANDIN_POINTER) return property->pointer;
  if (property->kind != STANDIN_TEXT) return 0;
  return static_cast<intptr_t>(std::strtoull(property->bytes.c_str(), nullptr, 10));
}

}  // namespace

int32_t Action(const char* exportName, int32_t job) {
  auto lock = Engine().Enter();
  // Logged before the scripts run, so the action's line stands ahead of the lines its callbacks
  // cause.
  Engine().Log("%s(job=%d)", exportName, job);
  if (!Engine().JobExists(job)) {
    Engine().SetError(job, kErrorUnknownJob);
    return 0;
  }
  if (Engine().Failing(job, exportName)) return 0;
  // Cleared before the scripts, so an error set while a callback runs is still there after the
  // action, which answers 1 either way.
  Engine().SetError(job, 0);
  Engine().RunScripts(exportName, job);
  return 1;
}

int32_t Word(const char* exportName, int32_t job, int32_t* out, int32_t value) {
  auto lock = Engine().Enter();
  Engine().Log("%s(job=%d,out=%s)", exportName, job, out != nullptr ? "set" : "null");
  if (out == nullptr || Engine().Failing(job, exportName)) return 0;
  *out = value;
  return 1;
}

int32_t LastError(const char* exportName, int32_t job, int32_t* out) {
  auto lock = Engine().Enter();
  // The error is read before Word asks Failing, which may set a new one.
  return Word(exportName, job, out, Engine().LastError(job));
}

int32_t GetProperty(const char* exportName, int32_t job, const char* name, void* buffer, int32_t length) {
  auto lock = Engine().Enter();
  if (Engine().Failing(job, exportName)) {
    Engine().Log("%s(job=%d,name=%s,length=%d) -> 0", exportName, job, Text(name), length);
    return 0;
  }
  const int32_t result = Engine().Get(job, name, buffer, length);
  Engine().Log("%s(job=%d,name=%s,length=%d) -> %d", exportName, job, Text(name), length, result);
  return result;
}

int32_t SetProperty(const char* exportName, int32_t job, const char* name, const void* value, int32_t length) {
  auto lock = Engine().Enter();
  int32_t result = 0;
  if (!Engine().Failing(job, exportName)) result = Engine().Set(job, name, value, length);
  // The log shows what was stored, since only the property's kind tells whether value was a text,
  // a pointer or bytes; a number shows as "4 bytes".
  const Property* stored = result != 0 ? Engine().Find(job, name) : nullptr;
  const std::string shown = stored == nullptr                 ? std::string("-")
                            : stored->kind == STANDIN_TEXT    ? Shown(stored->bytes)
                            : stored->kind == STANDIN_POINTER ? (stored->pointer != 0 ? "pointer" : "null")
                                                              : std::to_string(stored->bytes.size()) + " bytes";
  Engine().Log("%s(job=%d,name=%s,value=%s,length=%d) -> %d", exportName, job, Text(name), shown.c_str(), length,
               result);
  return result;
}

int32_t ErrorText(const char* exportName, int32_t job, int32_t error, char* buffer, int32_t length) {
  auto lock = Engine().Enter();
  Engine().Log("%s(job=%d,length=%d)", exportName, job, length);
  char text[64];
  std::snprintf(text, sizeof text, "Fehler %d", error);
  // Room for the terminator is needed: "Fehler 47" has 9 characters, so a length of 9 fails and 10
  // fits.
  if (buffer == nullptr || length <= 0 || std::strlen(text) >= static_cast<size_t>(length)) {
    Engine().SetError(job, kErrorBufferTooSmall);
    return 0;
  }
  std::memcpy(buffer, text, std::strlen(text) + 1);
  return 1;
}

int32_t LastErrorText(const char* exportName, int32_t job, char* buffer, int32_t length) {
  auto lock = Engine().Enter();
  return ErrorText(exportName, job, Engine().LastError(job), buffer, length);
}

int32_t VersionText(const char* exportName, const char* text, char* buffer, int32_t length) {
  auto lock = Engine().Enter();
  Engine().Log("%s(length=%d)", exportName, length);
  const size_t size = std::strlen(text) + 1;
  // A negative length is caught before the cast, which would turn it into a huge size that passes.
  if (buffer == nullptr || length < 0 || static_cast<size_t>(length) < size) {
    Engine().SetError(0, kErrorBufferTooSmall);
    return 0;
  }
  std::memcpy(buffer, text, size);
  return 1;
}

int32_t CreateJob(const char* exportName, const char* wordName, int32_t* job, int32_t word) {
  auto lock = Engine().Enter();
  // No job exists yet, so a failure told to this export is recorded under job 0.
  const int32_t result = Engine().Failing(0, exportName) ? 0 : Engine().CreateJob(job);
  Engine().Log("%s(%s=%d) -> %d job=%d", exportName, wordName, word, result, job != nullptr ? *job : 0);
  return result;
}

int32_t FreeJob(const char* exportName, int32_t* job) {
  auto lock = Engine().Enter();
  // Kept for the log, because a successful free sets the caller's job to 0.
  const int32_t freed = job != nullptr ? *job : 0;
  const int32_t result = Engine().FreeJob(job);
  Engine().Log("%s(job=%d) -> %d", exportName, freed, result);
  return result;
}

bool CallbackTarget(int32_t job, const char* entryProperty, const char* userdataProperty, intptr_t* entry,
                    void** userdata) {
  EngineState& engine = Engine();
  *entry = AddressOf(engine.Find(job, entryProperty));
  *userdata = reinterpret_cast<void*>(AddressOf(engine.Find(job, userdataProperty)));
  if (*entry != 0) return true;
  engine.Log("callback %s not set", Text(entryProperty));
  return false;
}

void DeclareCallbackProperties(std::span<const CallbackProperty> properties) {
  for (const CallbackProperty& property : properties) {
    // Without the pointer kind the names would default to text, and a callback address would be
    // read as characters.
    Engine().Declare(property.entry, STANDIN_POINTER);
    Engine().Declare(property.userdata, STANDIN_POINTER);
  }
}

// The result points into the caller's table, so it is valid only as long as that table.
const CallbackProperty* FindCallbackProperty(std::span<const CallbackProperty> properties, const std::string& name) {
  for (const CallbackProperty& property : properties) {
    if (name == property.entry) return &property;
  }
  return nullptr;
}

}  // namespace standin
