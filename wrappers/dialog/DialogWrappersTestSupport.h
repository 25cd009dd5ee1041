// What the tests of the two dialog-engine wrappers add to the stand-in
// fixture: numbers as long cells, reads that leave a failed read's text, and
// a form file of the stand-in's script lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DynamicLibrary.h"
#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/testing/StandInWrapperTest.h"

namespace dialogtest {

using standintest::Bytes;
using standintest::g_client;
using standintest::g_received;
using standintest::IntCell;
using standintest::LongCell;
using standintest::Received;

class DialogEngineTest : public standintest::StandInWrapperTest {
 protected:
  // `ident` is the job ident of the wrapper under test.
  DialogEngineTest() : StandInWrapperTest("dlg", "dialog") {}

  void Prepare() override;
  void TearDown() override;

  std::vector<CArgument> Cells(const char* a_pCode, const char* a_pName, int32_t a_Count = 5) const {
    return StandInWrapperTest::Cells(a_pCode, a_pName, nullptr, a_Count);
  }

  int32_t SetNumber(const char* a_pName, int32_t a_Value) {
    return StandInWrapperTest::SetNumber(a_pName, a_Value, "setLongProperty");
  }
  // The text read; "<failed>" when the read failed.
  std::string GetText(const char* a_pName) { return ReadText(a_pName); }
  int32_t GetNumber(const char* a_pName, int32_t* a_pValue);
  // Selects the row and runs it with a written "CWRExecute"; the job's result.
  int32_t CallRow(const char* a_pRow);

  // A form file with these script lines, named by "HtmlFile".
  std::string WriteForm(const std::vector<std::string>& a_Lines);

  std::string formFile;
};

}  // namespace dialogtest
