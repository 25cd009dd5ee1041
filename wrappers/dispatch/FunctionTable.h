// The functions a client calls by name through "CWRFunction" and "CWRExecute".
#pragma once

#include <cstdint>

#include "wrappers/dispatch/CCriticalSection.h"
#include "wrappers/dispatch/CallFrame.h"

struct FunctionEntry {
  const char* name;
  // "wrapper" for a built-in entry of this library; any other ident names a
  // module whose export `exportName` (of the shared signature) is resolved on
  // first selection and cached in `function`.
  const char* moduleIdent;
  const char* exportName;
  TableFunction function;
  int32_t argCount;
  int32_t lengthArgIndex;
  int32_t outputArgIndex;
};

inline constexpr const char kWrapperModule[] = "wrapper";
inline constexpr int32_t kFunctionTableRows = 240;

// kFunctionTableRows rows, then an end row whose name is none.
extern FunctionEntry g_functionTable[];
// Guards the resolution and caching of rows that name a module export.
extern CCriticalSection g_functionTableLock;

// Fills `a_pFrame` from the row of `a_pTable` named `a_pName` (a later row of
// the same name wins); 1 when the row's function is there or could be
// resolved. CWrapper::SelectFunction over g_functionTable.
int32_t SelectTableFunction(FunctionEntry* a_pTable, CallFrame* a_pFrame, const char* a_pName);

// The entry of the version row: writes the packed version through
// `a_Version` (a pointer).
int32_t CWRWrapperGetVersion(intptr_t a_Version, intptr_t, intptr_t, intptr_t);
