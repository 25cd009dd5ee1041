// The framework the stand-in engines are built on: a property store per
// engine job, the engine's last error, a call log and scripted callbacks.
//
// Each stand-in library links this (whole) and defines its engine's exports
// over `standin::Engine()`; the control exports of StandInControl.h come with
// the framework.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/engines/StandInControl.h"

namespace standin {

// The error an engine reports when a result buffer is too small.
inline constexpr int32_t kErrorBufferTooSmall = 47;
inline constexpr int32_t kErrorUnknownProperty = 2;
inline constexpr int32_t kErrorNoName = 3;
inline constexpr int32_t kErrorUnknownJob = 6;

struct Property {
  int32_t kind = STANDIN_TEXT;
  std::string bytes;  // text without terminator, 4 bytes of a number, bytes
  intptr_t pointer = 0;
};

struct Script {
  std::string action;
  std::string callbackProperty;
  StandInCallbackArgs args{};  // its texts are the copies below
  std::string text;
  std::vector<std::string> pairs;
};

// Fires one scripted callback on `job`; answers the callback's result. Set by
// the stand-in that knows its engine's callbacks.
using CallbackFirer = void (*)(int32_t job, const Script& script);

class EngineState {
 public:
  using Lock = std::unique_lock<std::recursive_mutex>;
  Lock Enter() { return Lock(mutex); }

  void Reset();
  void Declare(const char* name, int32_t kind);
  void SetFirer(CallbackFirer firer) { this->firer = firer; }

  // Appends one line to the call log.
  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // True when `exportName` was told to fail; then the error is set.
  bool Failing(int32_t job, const char* exportName);

  int32_t CreateJob(int32_t* job);
  int32_t FreeJob(int32_t* job);
  bool JobExists(int32_t job) const { return job == 0 || stores.count(job) != 0; }

  // The engine's SetProperty/GetProperty over the store of `job`. `length` is
  // what the caller passed (-1 when the export takes none).
  int32_t Set(int32_t job, const char* name, const void* value, int32_t length);
  int32_t Get(int32_t job, const char* name, void* buffer, int32_t length);
  int32_t LastError(int32_t job) const;
  void SetError(int32_t job, int32_t error);

  // Runs the scripts of an action export on `job`.
  void RunScripts(const char* action, int32_t job);

  // Control side.
  Property* Find(int32_t job, const char* name);
  void Store(int32_t job, const char* name, Property property);
  void AddScript(Script script) { scripts.push_back(std::move(script)); }
  void Fail(const char* exportName, int32_t error);
  int32_t LastJob() const { return lastJob; }
  const std::string& CallLog() const { return callLog; }
  void ClearLog() { callLog.clear(); }
  std::string& Scratch() { return scratch; }

 private:
  // False (with the error set) for an unknown job or no name.
  bool Accepts(int32_t job, const char* name);
  int32_t KindOf(const std::string& name) const;

  std::recursive_mutex mutex;
  std::map<std::string, int32_t> kinds;
  std::map<int32_t, std::map<std::string, Property>> stores;  // 0: no job
  std::map<int32_t, int32_t> errors;
  std::map<std::string, int32_t> failures;
  std::vector<Script> scripts;
  CallbackFirer firer = nullptr;
  int32_t nextJob = 7001;
  int32_t lastJob = 0;
  std::string callLog;
  std::string scratch;
};

EngineState& Engine();

}  // namespace standin
