// What the tests of the wrappers over stand-in engines share: jobs sent
// through CWrapper::Execute as a host sends them, the stand-in's control
// interface, and a recording client for the callbacks. A test binary that
// links this file has its ForwardCallback here.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/engines/StandInClient.h"
#include "tests/logging/LogCapture.h"
#include "transport/CArgument.h"
#include "wrappers/dispatch/CHandleManager.h"

namespace standintest {

// What the client does with the cells of a callback; none leaves them.
extern std::function<void(int32_t, CArgument*)> g_client;

struct Received {
  int32_t argc = 0;
  std::vector<std::string> cells;  // the bytes of each cell
  std::vector<bool> nulls;
};
// Every callback the client received, in order.
extern std::vector<Received> g_received;

std::string Bytes(const CArgument& a_Cell);
std::string LongCell(int32_t a_Value);
std::string IntCell(int32_t a_Value);
// The directory of the stand-in engines, ending with '/'.
std::string StandInDirectory();

class StandInWrapperTest : public testing::Test {
 protected:
  // The stand-in behind `a_pModule` serves jobs of `a_pIdent`.
  StandInWrapperTest(const char* a_pModule, const char* a_pIdent) : module(a_pModule), ident(a_pIdent) {}

  void SetUp() override;
  void TearDown() override;
  // What a fixture prepares on the reset stand-in before the first container.
  virtual void Prepare() {}
  // A new container, whose handle `handle` then is.
  void NewContainer();
  void Release();

  std::vector<CArgument> Cells(const char* a_pCode, const char* a_pName, const char* a_pIdent = nullptr,
                               int32_t a_Count = 5) const;
  static int32_t Run(std::vector<CArgument>& a_Cells);
  int32_t SetText(const char* a_pName, const char* a_pText, const char* a_pIdent = nullptr);
  int32_t SetNumber(const char* a_pName, int32_t a_Value, const char* a_pCode = "setIntProperty",
                    const char* a_pIdent = nullptr);
  // The text read; "<failed>" when the read failed.
  std::string GetText(const char* a_pName, const char* a_pIdent = nullptr);
  // The same read without expecting it to succeed; "" for a null text.
  std::string ReadText(const char* a_pName, const char* a_pIdent = nullptr);
  int32_t GetNumber(const char* a_pName, int32_t* a_pValue, const char* a_pIdent = nullptr);
  int32_t Select(const char* a_pFunction) { return SetText("CWRFunction", a_pFunction); }
  // "CWRFunction" and a "CWRExecute" write.
  int32_t Call(const char* a_pFunction);

  std::string EngineLog() const { return control.CallLog(); }
  bool EngineLogged(const std::string& a_Line) const { return EngineLog().find(a_Line + "\n") != std::string::npos; }
  int32_t CountMessages(const std::string& a_Message) const;

  const char* module;
  const char* ident;
  testlog::LogCapture log;
  CHandleManager manager{0};
  StandInClient control;
  int32_t handle = 0;
};

}  // namespace standintest
