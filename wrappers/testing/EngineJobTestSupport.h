// What the tests of the merge, rec, OCR and pad wrappers add to the stand-in
// fixture: numbers as int cells, null texts, byte arrays, reads that leave a
// failed read's text, and rows run by a write or a read of "CWRExecute".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/testing/StandInWrapperTest.h"

namespace enginejobtest {

class EngineJobTest : public standintest::StandInWrapperTest {
 protected:
  EngineJobTest(const char* a_pIdent, const char* a_pModule) : StandInWrapperTest(a_pModule, a_pIdent) {}

  CWrapper* Container() const { return LookupWrapper(handle); }
  std::vector<CArgument> Cells(const char* a_pCode, const char* a_pName, int32_t a_Count = 5) const {
    return StandInWrapperTest::Cells(a_pCode, a_pName, nullptr, a_Count);
  }

  // A null text for `a_pText` nullptr.
  int32_t SetText(const char* a_pName, const char* a_pText);
  int32_t SetNumber(const char* a_pName, int32_t a_Value);
  int32_t SetBytes(const char* a_pName, const std::string& a_Bytes);
  // The text read; "<failed>" when the read failed.
  std::string GetText(const char* a_pName) { return ReadText(a_pName); }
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
};

}  // namespace enginejobtest
