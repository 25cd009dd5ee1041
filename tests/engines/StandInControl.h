// The control interface every stand-in engine exports beside its engine
// exports. Tests find these functions with FindSymbol in the library the
// loader opened, so they act on the very engine instance a wrapper talks to.
#pragma once

#include <cstdint>

// X(function): every control export.
#define STANDIN_CONTROL_EXPORTS(X)                                                                   \
  X(Reset) X(DeclareProperty) X(SetText) X(SetInt) X(GetText) X(GetInt) X(GetPointer) X(HasProperty) \
  X(FailExport) X(ScriptCallback) X(LastJob) X(CallLog) X(ClearLog)

extern "C" {

// How a property's value travels through the engine's SetProperty exports.
enum StandInKind : int32_t {
  STANDIN_TEXT = 0,     // the value is a zero-terminated text (the default)
  STANDIN_INT = 1,      // the value points to a 32-bit number
  STANDIN_POINTER = 2,  // the value itself is kept (callback entries, user data)
  STANDIN_BYTES = 3,    // the value is `length` bytes
};

// The values a scripted callback is fired with; which fields a callback reads
// is told by its engine's stand-in (print: record fields in record order in
// `values`, field or sign data in `text`, the writable buffer's size in
// `capacity`, key/value texts in `pairs`).
struct StandInCallbackArgs {
  int32_t values[9];
  const char* text;
  int32_t capacity;
  int32_t pairCount;
  const char* pairs[16];
  int32_t nullRecord;  // fire with a null record pointer
};

// Forgets every job, property, script, failure and log line; keeps kinds.
void StandInReset();
void StandInDeclareProperty(const char* name, int32_t kind);
// Seeds or inspects a property of an engine job (0: the handle-less interface).
int32_t StandInSetText(int32_t job, const char* name, const char* text);
int32_t StandInSetInt(int32_t job, const char* name, int32_t value);
// The stored text (empty for none); valid until the next control call.
const char* StandInGetText(int32_t job, const char* name);
int32_t StandInGetInt(int32_t job, const char* name);
intptr_t StandInGetPointer(int32_t job, const char* name);
int32_t StandInHasProperty(int32_t job, const char* name);
// Makes `exportName` answer 0 with `error` from now on (error 0 ends that).
void StandInFailExport(const char* exportName, int32_t error);
// When the action export `action` runs, fires the callback stored under the
// property `callbackProperty` of the job it runs on.
void StandInScriptCallback(const char* action, const char* callbackProperty, const StandInCallbackArgs* args);
// The last job the engine created (0 when none).
int32_t StandInLastJob();
// The call log: one line per export call and per callback fired, "\n" ended.
const char* StandInCallLog();
void StandInClearLog();

}
