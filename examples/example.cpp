// Runs a few jobs through CWrapper::Execute, as the job host does for its
// clients, and prints each job and its answer.
#include <cstdio>
#include <string>
#include <vector>

#include "transport/CArgument.h"
#include "wrappers/dispatch/CHandleManager.h"
#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/dispatch/ForwardCallback.h"
#include "wrappers/dispatch/FunctionTable.h"

// This host has no client to forward engine callbacks to: the cells stay as
// they are, which answers the engine with "true".
void ForwardCallback(int32_t argc, CArgument* argv) {
  std::printf("  callback %s with %d cells\n", argc > 1 && argv[1].data != nullptr ? argv[1].Text() : "?", argc);
}

namespace {

std::vector<CArgument> Job(const char* a_pCode, int32_t a_Handle, const char* a_pIdent,
                           std::vector<std::string> a_More = {}) {
  std::vector<CArgument> cells(3 + a_More.size());
  cells[0].SetString(a_pCode);
  cells[1].SetLong(a_Handle);
  cells[2].SetString(a_pIdent);
  for (size_t i = 0; i < a_More.size(); ++i) cells[3 + i].SetString(a_More[i].c_str());
  return cells;
}

int32_t Run(const char* a_pWhat, std::vector<CArgument>& a_Cells) {
  const int32_t result = CWrapper::Execute(static_cast<int32_t>(a_Cells.size()), a_Cells.data(), nullptr, 0);
  std::printf("%-58s -> %d\n", a_pWhat, result);
  return result;
}

}  // namespace

int main() {
  CHandleManager manager(0);
  g_handleManager = &manager;

  std::vector<CArgument> newHandle = Job("getNewHandle", 0, "format", {""});
  Run("getNewHandle", newHandle);
  const int32_t handle = newHandle[3].GetLong();
  std::printf("  new handle %d\n", handle);

  // This program names no engine directory, so the print wrapper behind
  // "format" finds no engine and its property jobs fail; the Java example
  // runs them against the stand-in engine.
  std::vector<CArgument> version = Job("setStringProperty", handle, "format", {"CWRFunction", "CWRWrapperGetVersion"});
  Run("setStringProperty CWRFunction on \"format\" (no engine)", version);

  // What a wrapper does for "CWRFunction" and then "CWRExecute": the version
  // row of the function table, called through the container's call frame.
  CWrapper* container = manager.Lookup(handle);
  int32_t packed = 0;
  container->PushCallFrame();
  container->SelectFunction("CWRWrapperGetVersion");
  container->SetFunctionArgument(container->TopCallFrame()->outputArgIndex, reinterpret_cast<intptr_t>(&packed));
  const int32_t called = container->ExecuteFunction();
  std::printf("%-58s -> %d\n", "function CWRWrapperGetVersion through a call frame", called);
  std::printf("  wrapper library version %d.%d.%d (0x%x)\n", (packed >> 24) & 0xff, (packed >> 16) & 0xff,
              packed & 0xffff, static_cast<unsigned>(packed));

  std::vector<CArgument> wrongCase = Job("SetIntProperty", handle, "format", {"Copies", ""});
  wrongCase[4].SetInt(2);
  Run("SetIntProperty (job codes are case-sensitive)", wrongCase);

  std::vector<CArgument> release = Job("releaseHandle", handle, "format");
  Run("releaseHandle", release);

  std::vector<CArgument> released = Job("releaseHandle", handle, "format");
  Run("releaseHandle again (the handle is no longer live)", released);

  std::vector<CArgument> tooFew = Job("getNewHandle", 0, "format");
  Run("getNewHandle with 3 cells", tooFew);

  g_handleManager = nullptr;
  return 0;
}
