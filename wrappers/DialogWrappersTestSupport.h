// What the tests of the two dialog-engine wrappers share: jobs sent through
// CWrapper::Execute as a host sends them, the dialog stand-in engine bound
// for control, a form file of the stand-in's script lines, and a recording
// callback sink as the client.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/DynamicLibrary.h"
#include "tests/engines/StandInClient.h"
#include "tests/logging/LogCapture.h"
#include "transport/CArgument.h"
#include "wrappers/CHandleManager.h"
#include "wrappers/CWrapper.h"

namespace dialogtest {

struct Received {
  int32_t argc = 0;
  std::vector<std::string> cells;  // the bytes of each cell
  std::vector<bool> nulls;
};

// What the client does with the cells of a callback; none leaves them.
extern std::function<void(int32_t, CArgument*)> g_client;
extern std::vector<Received> g_received;

std::string Bytes(const CArgument& a_Cell);
std::string LongCell(int32_t a_Value);
std::string IntCell(int32_t a_Value);

class DialogEngineTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void NewContainer();
  std::vector<CArgument> Cells(const char* a_pCode, const char* a_pName, int32_t a_Count = 5) const;
  static int32_t Run(std::vector<CArgument>& a_Cells);

  int32_t SetText(const char* a_pName, const char* a_pText);
  int32_t SetNumber(const char* a_pName, int32_t a_Value);
  // The text read; "<failed>" when the read failed.
  std::string GetText(const char* a_pName);
  int32_t GetNumber(const char* a_pName, int32_t* a_pValue);
  // Selects the row and runs it with a written "CWRExecute"; the job's result.
  int32_t CallRow(const char* a_pRow);

  // A form file with these script lines, named by "HtmlFile".
  std::string WriteForm(const std::vector<std::string>& a_Lines);

  std::string EngineLog() const { return control.CallLog(); }
  bool EngineLogged(const std::string& a_Line) const { return EngineLog().find(a_Line + "\n") != std::string::npos; }

  // The job ident of the wrapper under test.
  const char* ident = "dialog";
  testlog::LogCapture log;
  CHandleManager manager{0};
  StandInClient control;
  int32_t handle = 0;
  std::string formFile;
};

}  // namespace dialogtest
