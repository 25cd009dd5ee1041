// Preloaded into jobhost by the Java tests: sets up the print stand-in engine
// inside the host's process, as the in-process tests do inside the VM, and
// writes the engine's call log to a file when the host ends.
//
//   KELVU_SCRIPT_ENGINE    path of the stand-in; the host's own loading of it
//                          by name then finds this very instance
//   KELVU_SCRIPT_KINDS     "name=kind;..." property kinds (StandInKind)
//   KELVU_SCRIPT_CALLBACKS "action,callbackProperty,value,text,capacity;..."
//   KELVU_SCRIPT_LOG       file for the call log
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/DynamicLibrary.h"
#include "tests/engines/StandInControl.h"

namespace {

platform::LibraryHandle g_engine = nullptr;

template <typename F>
F Control(const char* a_pName) {
  return reinterpret_cast<F>(platform::FindSymbol(g_engine, a_pName));
}

std::vector<std::string> Split(const std::string& a_Text, char a_Separator) {
  std::vector<std::string> t_Parts;
  size_t t_Start = 0;
  while (t_Start <= a_Text.size() && !a_Text.empty()) {
    const size_t t_End = a_Text.find(a_Separator, t_Start);
    t_Parts.push_back(a_Text.substr(t_Start, t_End == std::string::npos ? std::string::npos : t_End - t_Start));
    if (t_End == std::string::npos) break;
    t_Start = t_End + 1;
  }
  return t_Parts;
}

std::string Variable(const char* a_pName) {
  const char* t_pValue = std::getenv(a_pName);
  return t_pValue != nullptr ? t_pValue : "";
}

void WriteCallLog() {
  const std::string t_Path = Variable("KELVU_SCRIPT_LOG");
  auto t_CallLog = Control<decltype(&StandInCallLog)>("StandInCallLog");
  if (t_Path.empty() || t_CallLog == nullptr) return;
  if (FILE* t_pFile = std::fopen(t_Path.c_str(), "w")) {
    std::fputs(t_CallLog(), t_pFile);
    std::fclose(t_pFile);
  }
}

__attribute__((constructor)) void ScriptEngine() {
  const std::string t_Engine = Variable("KELVU_SCRIPT_ENGINE");
  if (t_Engine.empty() || (g_engine = platform::OpenLibrary(t_Engine.c_str())) == nullptr) return;
  auto t_Declare = Control<decltype(&StandInDeclareProperty)>("StandInDeclareProperty");
  auto t_Script = Control<decltype(&StandInScriptCallback)>("StandInScriptCallback");
  if (t_Declare == nullptr || t_Script == nullptr) return;
  for (const std::string& t_Kind : Split(Variable("KELVU_SCRIPT_KINDS"), ';')) {
    const std::vector<std::string> t_Parts = Split(t_Kind, '=');
    if (t_Parts.size() == 2) t_Declare(t_Parts[0].c_str(), std::atoi(t_Parts[1].c_str()));
  }
  for (const std::string& t_Callback : Split(Variable("KELVU_SCRIPT_CALLBACKS"), ';')) {
    const std::vector<std::string> t_Parts = Split(t_Callback, ',');
    if (t_Parts.size() != 5) continue;
    StandInCallbackArgs t_Args{};
    t_Args.values[0] = std::atoi(t_Parts[2].c_str());
    t_Args.text = t_Parts[3].c_str();
    t_Args.capacity = std::atoi(t_Parts[4].c_str());
    t_Script(t_Parts[0].c_str(), t_Parts[1].c_str(), &t_Args);
  }
  // Registered after the engine's own objects, so it runs before they go.
  std::atexit(WriteCallLog);
}

}  // namespace
