// What the tests of the merge, rec, OCR and pad wrappers share: jobs sent
// through CWrapper::Execute as a host sends them, on one job ident, with the
// wrapper's stand-in engine bound for control.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DynamicLibrary.h"
#include "tests/engines/StandInClient.h"
#include "tests/logging/LogCapture.h"
#include "transport/CArgument.h"
#include "wrappers/CHandleManager.h"
#include "wrappers/CWrapper.h"

namespace enginejobtest {

class EngineJobTest : public testing::Test {
 protected:
  EngineJobTest(const char* a_pIdent, const char* a_pModule) : ident(a_pIdent), module(a_pModule) {}
  void SetUp() override;
  void TearDown() override;

  void NewContainer();
  CWrapper* Container() const { return LookupWrapper(handle); }
  std::vector<CArgument> Cells(const char* a_pCode, const char* a_pName, int32_t a_Count = 5) const;
  static int32_t Run(std::vector<CArgument>& a_Cells);

  int32_t SetText(const char* a_pName, const char* a_pText);
  int32_t SetNumber(const char* a_pName, int32_t a_Value);
  int32_t SetBytes(const char* a_pName, const std::string& a_Bytes);
  // The text read; "<failed>" when the read failed.
  std::string GetText(const char* a_pName);
  int32_t GetNumber(const char* a_pName, int32_t* a_pValue);
  // The bytes read; "<failed>" when the read failed.
  std::string GetBytes(const char* a_pName);
  // Selects the row and runs it with a written "CWRExecute" (the number 0);
  // -1 when the selection failed, else the run's result.
  int32_t CallRow(const char* a_pRow);
  // Selects the row and runs it with a read of "CWRExecute" as a number.
  int32_t ReadRow(const char* a_pRow, int32_t* a_pValue);
  // ... as a text; "<failed>" when the run failed.
  std::string ReadRowText(const char* a_pRow);

  std::string EngineLog() const { return control.CallLog(); }
  bool EngineLogged(const std::string& a_Line) const { return EngineLog().find(a_Line + "\n") != std::string::npos; }

  const char* ident;
  const char* module;
  testlog::LogCapture log;
  CHandleManager manager{0};
  StandInClient control;
  int32_t handle = 0;
};

}  // namespace enginejobtest
