/*
 * Keeps a process-wide table of jobs, each with a store of named, typed properties and a last
 * error, and lets tests steer it through exported C functions. Set and Get are the checked way in
 * and out and record an error on the job; the StandIn functions use Store and Find directly and
 * leave the last error alone. Tests can also make an export fail by name, script callbacks for an
 * action, and read the log of calls. Each exported function holds the result of Enter while it
 * works on the shared state.
 */
#include "tests/engines/StandIn.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "tests/engines/StandInRemote.h"

namespace standin {

EngineState& Engine() {
  static EngineState* engine = new EngineState;  // outlives every caller at exit
  return *engine;
}

// Declared kinds and the job counter survive a reset, so declarations need not be repeated and old
// job numbers are not handed out again.
void EngineState::Reset() {
  stores.clear();
  // The index access alone creates an empty store, so that job 0 is there again after the clear.
  stores[0];
  errors.clear();
  failures.clear();
  scripts.clear();
  lastJob = 0;
  callLog.clear();
}

void EngineState::Declare(const char* name, int32_t kind) { kinds[name != nullptr ? name : ""] = kind; }

int32_t EngineState::KindOf(const std::string& name) const {
  auto it = kinds.find(name);
  // A name that was not declared is treated as text.
  return it == kinds.end() ? STANDIN_TEXT : it->second;
}

void EngineState::Log(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  // Cuts the text to 1023 characters. The newline is added separately, so a cut entry still ends
  // its line.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  callLog += line;
  callLog += '\n';
}

// The planned error stays in place after it is reported, so the export keeps failing until Fail is
// called with 0 or the state is reset.
bool EngineState::Failing(int32_t job, const char* exportName) {
  auto it = failures.find(exportName);
  if (it == failures.end()) return false;
  SetError(job, it->second);
  return true;
}

void EngineState::Fail(const char* exportName, int32_t error) {
  if (error == 0) {
    failures.erase(exportName);
  } else {
    failures[exportName] = error;
  }
}

int32_t EngineState::CreateJob(int32_t* job) {
  if (job == nullptr) return 0;
  *job = nextJob++;
  stores[*job];
  lastJob = *job;
  return 1;
}

int32_t EngineState::FreeJob(int32_t* job) {
  // Job 0 is refused before the erase is reached, so its store cannot be freed. The erase is test
  // and removal in one: freeing a number a second time finds nothing and gives 0.
  if (job == nullptr || *job == 0 || stores.erase(*job) == 0) return 0;
  errors.erase(*job);
  *job = 0;
  return 1;
}

int32_t EngineState::LastError(int32_t job) const {
  auto it = errors.find(job);
  return it == errors.end() ? 0 : it->second;
}

void EngineState::SetError(int32_t job, int32_t error) { errors[job] = error; }

bool EngineState::Accepts(int32_t job, const char* name) {
  if (!JobExists(job)) {
    // The error is recorded even though the job has no store, so LastError can still answer for
    // that number.
    SetError(job, kErrorUnknownJob);
    return false;
  }
  if (name == nullptr) {
    SetError(job, kErrorNoName);
    return false;
  }
  return true;
}

int32_t EngineState::Set(int32_t job, const char* name, const void* value, int32_t length) {
  // Comes before the checks: a value that RemoteSet takes is neither checked nor stored here.
  if (RemoteSet(*this, job, name, value)) return 1;
  if (!Accepts(job, name)) return 0;
  Property property;
  property.kind = KindOf(name);
  switch (property.kind) {
    case STANDIN_INT: {
      int32_t number = 0;
      // Numbers arrive by address and the length is ignored; null stores 0. The copy by memcpy
      // does not need an aligned address.
      if (value != nullptr) std::memcpy(&number, value, sizeof number);
      property.bytes.assign(reinterpret_cast<const char*>(&number), sizeof number);
      break;
    }
    case STANDIN_POINTER:
      // Keeps the address itself, not what it points to, so the caller's object must live as long
      // as the pointer is used.
      property.pointer = reinterpret_cast<intptr_t>(value);
      break;
    case STANDIN_BYTES:
      // The length decides, so zero bytes inside the value are kept. Null or a length of 0 or less
      // still stores the property, but empty.
      if (value != nullptr && length > 0) property.bytes.assign(static_cast<const char*>(value), length);
      break;
    default:
      if (value != nullptr) property.bytes = static_cast<const char*>(value);
      break;
  }
  stores[job][name] = std::move(property);
  SetError(job, 0);
  return 1;
}

int32_t EngineState::Get(int32_t job, const char* name, void* buffer, int32_t length) {
  RemoteBeforeGet(*this, job, name);
  if (!Accepts(job, name)) return 0;
  const Property* property = Find(job, name);
  if (property == nullptr) {
    SetError(job, kErrorUnknownProperty);
    return 0;
  }
  // Read in place: a large value is copied once, into the caller's buffer.
  const bool pointer = property->kind == STANDIN_POINTER;
  // For a pointer the value handed out is the stored address, so the caller's buffer needs room
  // for an intptr_t.
  const char* bytes = pointer ? reinterpret_cast<const char*>(&property->pointer) : property->bytes.data();
  const size_t size = pointer ? sizeof property->pointer : property->bytes.size();
  const size_t terminator = property->kind == STANDIN_TEXT ? 1 : 0;
  // Text needs one byte more than its characters: "abc" fits into 4 bytes but not into 3. The
  // negative length is ruled out before the cast, which would turn -1 into a huge size.
  if (buffer == nullptr || length < 0 || size + terminator > static_cast<size_t>(length)) {
    SetError(job, kErrorBufferTooSmall);
    return 0;
  }
  std::memcpy(buffer, bytes, size);
  if (terminator != 0) static_cast<char*>(buffer)[size] = '\0';
  SetError(job, 0);
  return 1;
}

Property* EngineState::Find(int32_t job, const char* name) {
  auto store = stores.find(job);
  if (store == stores.end() || name == nullptr) return nullptr;
  // Uses find rather than an index access, so that asking for a property does not create it. The
  // result points into the store and is for use before that entry is removed.
  auto it = store->second.find(name);
  return it == store->second.end() ? nullptr : &it->second;
}

// Skips the checks of Set: it creates the store of an unknown job and takes the property's kind as
// given, whatever was declared for the name.
void EngineState::Store(int32_t job, const char* name, Property property) { stores[job][name] = std::move(property); }

void EngineState::RunScripts(const char* action, int32_t job) {
  // A callback may run further jobs, which may script more: work on a copy.
  const std::vector<Script> current = scripts;
  for (const Script& script : current) {
    if (script.action == action && firer != nullptr) firer(job, script);
  }
}

}  // namespace standin

using standin::Engine;

extern "C" {

__attribute__((visibility("default"))) void StandInReset() {
  auto lock = Engine().Enter();
  Engine().Reset();
}

__attribute__((visibility("default"))) void StandInDeclareProperty(const char* name, int32_t kind) {
  auto lock = Engine().Enter();
  Engine().Declare(name, kind);
}

__attribute__((visibility("default"))) int32_t StandInSetText(int32_t job, const char* name, const char* text) {
  if (name == nullptr) return 0;
  auto lock = Engine().Enter();
  standin::Property property;
  property.bytes = text != nullptr ? text : "";
  Engine().Store(job, name, std::move(property));
  return 1;
}

__attribute__((visibility("default"))) int32_t StandInSetInt(int32_t job, const char* name, int32_t value) {
  if (name == nullptr) return 0;
  auto lock = Engine().Enter();
  standin::Property property;
  property.kind = STANDIN_INT;
  property.bytes.assign(reinterpret_cast<const char*>(&value), sizeof value);
  Engine().Store(job, name, std::move(property));
  return 1;
}

__attribute__((visibility("default"))) const char* StandInGetText(int32_t job, const char* name) {
  auto lock = Engine().Enter();
  const standin::Property* property = Engine().Find(job, name);
  // The text is copied to Scratch so that it outlives the lock. StandInCallLog uses the same
  // place, so a later call of either may overwrite what the returned pointer shows.
  Engine().Scratch() = property != nullptr ? property->bytes : std::string();
  return Engine().Scratch().c_str();
}

__attribute__((visibility("default"))) int32_t StandInGetInt(int32_t job, const char* name) {
  auto lock = Engine().Enter();
  const standin::Property* property = Engine().Find(job, name);
  int32_t value = 0;
  // A missing property, or one with fewer than four bytes, reads as 0.
  if (property != nullptr && property->bytes.size() >= sizeof value) std::memcpy(&value, property->bytes.data(), sizeof value);
  return value;
}

__attribute__((visibility("default"))) intptr_t StandInGetPointer(int32_t job, const char* name) {
  auto lock = Engine().Enter();
  const standin::Property* property = Engine().Find(job, name);
  return property != nullptr ? property->pointer : 0;
}

__attribute__((visibility("default"))) int32_t StandInHasProperty(int32_t job, const char* name) {
  auto lock = Engine().Enter();
  return Engine().Find(job, name) != nullptr ? 1 : 0;
}

__attribute__((visibility("default"))) void StandInFailExport(const char* exportName, int32_t error) {
  if (exportName == nullptr) return;
  auto lock = Engine().Enter();
  Engine().Fail(exportName, error);
}

__attribute__((visibility("default"))) void StandInScriptCallback(const char* action, const char* callbackProperty,
                                                                  const StandInCallbackArgs* args) {
  if (action == nullptr || callbackProperty == nullptr) return;
  auto lock = Engine().Enter();
  standin::Script script;
  script.action = action;
  script.callbackProperty = callbackProperty;
  if (args != nullptr) {
    script.args = *args;
    // The struct copy above takes only the pointers. The strings are copied as well, because the
    // script runs later, when the caller's memory may be gone.
    if (args->text != nullptr) script.text = args->text;
    // Limits the count to 0 to 8: -1 becomes 0 and 12 becomes 8, so at most 16 strings are read
    // below.
    const int32_t pairs = args->pairCount < 0 ? 0 : args->pairCount > 8 ? 8 : args->pairCount;
    script.args.pairCount = pairs;
    // A null entry is stored as an empty string instead of being left out, which would shift the
    // strings after it into the wrong pair.
    for (int32_t i = 0; i < 2 * pairs; ++i) script.pairs.emplace_back(args->pairs[i] != nullptr ? args->pairs[i] : "");
  }
  Engine().AddScript(std::move(script));
}

__attribute__((visibility("default"))) int32_t StandInLastJob() {
  auto lock = Engine().Enter();
  return Engine().LastJob();
}

__attribute__((visibility("default"))) const char* StandInCallLog() {
  auto lock = Engine().Enter();
  Engine().Scratch() = Engine().CallLog();
  return Engine().Scratch().c_str();
}

__attribute__((visibility("default"))) void StandInClearLog() {
  auto lock = Engine().Enter();
  Engine().ClearLog();
}

}  // extern "C"
