// Control of a stand-in engine through its own property exports, for tests
// whose engine runs in another process (the job host) and is reached only
// through jobs. Names, written as texts or read:
//
//   "StandIn.Script"    write "action;callbackProperty[;options]": from now
//                       on the action export fires that callback
//   "StandIn.Fire"      write "callbackProperty[;options]": fires it at once on
//                       the job the write is made on
//   "StandIn.ClearLog"  write anything: forgets the call log
//   "StandIn.Work"      write "N": keeps the processor busy for N microseconds
//                       before the write returns, as an engine at work does
//   "StandIn.CallLog"   read: the call log, one line per call
//
// Options, as StandInCallbackArgs: "values=1,2,..." (up to 9), "text=...",
// "capacity=N", "pairs=key,value,..." and "null=1".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

class EngineState;

// True when `name` is a control name; the write is then done.
bool RemoteSet(EngineState& engine, int32_t job, const char* name, const void* value);
// Before a read: a control name's value is put into the job's store.
void RemoteBeforeGet(EngineState& engine, int32_t job, const char* name);

// The parts of a script text between separators, empty ones included.
std::vector<std::string> Split(const std::string& text, char separator);

}  // namespace standin
