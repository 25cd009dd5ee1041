// The wrapper of the merge engine "zubmrg32.dll" (module "merge") for the job
// ident "merge". The engine runs like a command-line program: every property
// write adds one argument, "CWRMerge" runs the engine on them and empties
// the list again. The wrapper reads no engine properties and keeps its
// engine's addresses in the object.
#pragma once

#include <cstdint>

#include "wrappers/dispatch/CEngineWrapper.h"
#include "wrappers/merge/MergeEngineExports.h"

class CMergeWrapper : public CEngineWrapper {
 public:
  CMergeWrapper();
  ~CMergeWrapper() override;

  int32_t Initialize(CWrapper* a_pWrapper, int32_t a_Reserved) override;
  int32_t GetProperty(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength, PropertyType a_Type) override;
  int32_t SetProperty(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length) override;

  // Runs the engine on the arguments collected; 1 when it answered 0.
  int32_t Execute();
  int32_t GetLastError(int32_t* a_pError);
  int32_t GetLastErrorText(char* a_pBuffer, int32_t a_Length);
  int32_t GetMergeVersion(int32_t* a_pVersion);
  int32_t GetMergeVersionText(char* a_pBuffer, int32_t a_Length);
  void InitFirstArg();
  void ClearArgs();

  int32_t ArgCapacity() const { return m_ArgCapacity; }
  int32_t ArgCount() const { return m_ArgCount; }
  const char* Arg(int32_t a_Index) const { return a_Index >= 0 && a_Index < m_ArgCount ? m_Args[a_Index] : nullptr; }

 private:
  // Appends an owned argument, doubling a full array; false when there is no
  // memory for it (nothing is changed then).
  bool AppendArg(const char* a_pName, const char* a_pValue);
  void FreeArgs();

  int32_t m_ArgCapacity = 0;
  char** m_Args = nullptr;
  int32_t m_ArgCount = 0;
  int32_t m_LastError = 0;
  char m_LastErrorText[1024] = {};
  merge_engine::zubmerge_t* m_pfnMerge = nullptr;
  merge_engine::GetMergeVersion_t* m_pfnGetVersion = nullptr;
  merge_engine::ZubMergeGetVersionText_t* m_pfnGetVersionText = nullptr;
  CWrapper* m_pWrapper = nullptr;
  int32_t m_Initialized = 0;
};

// The function-table rows of the merge wrapper's members.
namespace merge_functions {
int32_t CWRMerge(intptr_t, intptr_t, intptr_t, intptr_t);
int32_t CWRMergeGetError(intptr_t, intptr_t, intptr_t, intptr_t);
int32_t CWRMergeGetErrorText(intptr_t, intptr_t, intptr_t, intptr_t);
int32_t CWRMergeGetVersion(intptr_t, intptr_t, intptr_t, intptr_t);
int32_t CWRMergeGetVersionText(intptr_t, intptr_t, intptr_t, intptr_t);
}  // namespace merge_functions
