// The bodies stand-in exports share: each locks the engine, logs the call
// in the call log as "<export>(...)" and acts on the framework's state.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace standin {

// An action export (print, run, compare, ...) on `job` (0: handle-less): runs
// the scripts of `exportName`; 0 for an unknown job or a failing export.
int32_t Action(const char* exportName, int32_t job);
// An export that writes `value` through `out`.
int32_t Word(const char* exportName, int32_t job, int32_t* out, int32_t value);
// The last error of `job` through `out`.
int32_t LastError(const char* exportName, int32_t job, int32_t* out);
int32_t GetProperty(const char* exportName, int32_t job, const char* name, void* buffer, int32_t length);
// `length` -1 for an export that takes none.
int32_t SetProperty(const char* exportName, int32_t job, const char* name, const void* value, int32_t length);
// "Fehler <error>" into the buffer, error 47 when it does not fit.
int32_t ErrorText(const char* exportName, int32_t job, int32_t error, char* buffer, int32_t length);
// The last error's text of `job`.
int32_t LastErrorText(const char* exportName, int32_t job, char* buffer, int32_t length);
int32_t VersionText(const char* exportName, const char* text, char* buffer, int32_t length);
// A new job; `wordName` names the create's second word in the log.
int32_t CreateJob(const char* exportName, const char* wordName, int32_t* job, int32_t word);
int32_t FreeJob(const char* exportName, int32_t* job);

// The callback the engine holds under `entryProperty` of `job`, and its user
// data: pointers as stored, or decimal texts read back whole (64 bits). False
// (after a log line) when no entry is held.
bool CallbackTarget(int32_t job, const char* entryProperty, const char* userdataProperty, intptr_t* entry,
                    void** userdata);

// An engine property that holds a callback entry, and the property of its
// user data.
struct CallbackProperty {
  const char* entry;
  const char* userdata;
};

// Declares both properties of every row as pointers of the engine.
void DeclareCallbackProperties(std::span<const CallbackProperty> properties);

// The row of `properties` whose entry property is `name`; null when none is.
const CallbackProperty* FindCallbackProperty(std::span<const CallbackProperty> properties, const std::string& name);

}  // namespace standin
