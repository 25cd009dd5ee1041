/*
 * Each helper builds a five-cell job for one property, puts the value into cell 4 or takes it from
 * there, and sends it through Run to the container in handle. Running an engine row takes two jobs
 * on that handle: the row's name goes into "CWRFunction", then "CWRExecute" is written or read.
 */
#include "wrappers/testing/EngineJobTestSupport.h"

namespace enginejobtest {

int32_t EngineJobTest::SetText(const char* a_pName, const char* a_pText) {
  std::vector<CArgument> cells = Cells("setStringProperty", a_pName);
  if (a_pText != nullptr) {
    cells[4].SetString(a_pText);
  } else {
    cells[4].SetNull();
  }
  return Run(cells);
}

int32_t EngineJobTest::SetNumber(const char* a_pName, int32_t a_Value) {
  std::vector<CArgument> cells = Cells("setIntProperty", a_pName);
  cells[4].SetInt(a_Value);
  return Run(cells);
}

int32_t EngineJobTest::SetBytes(const char* a_pName, const std::string& a_Bytes) {
  std::vector<CArgument> cells = Cells("setByteArrayProperty", a_pName);
  cells[4].Set(a_Bytes.data(), static_cast<uint32_t>(a_Bytes.size()));
  return Run(cells);
}

int32_t EngineJobTest::GetNumber(const char* a_pName, int32_t* a_pValue) {
  std::vector<CArgument> cells = Cells("getIntProperty", a_pName);
  const int32_t result = Run(cells);
  *a_pValue = result != 0 ? cells[4].GetLong() : 0;
  return result;
}

std::string EngineJobTest::GetBytes(const char* a_pName) {
  std::vector<CArgument> cells = Cells("getByteArrayProperty", a_pName);
  // The marker is what the caller sees when the run leaves the cell alone, so a failed read
  // differs from an empty one.
  cells[4].SetString("<failed>");
  Run(cells);
  return cells[4].data != nullptr ? std::string(reinterpret_cast<const char*>(cells[4].data), cells[4].length) : "";
}

int32_t EngineJobTest::CallRow(const char* a_pRow) {
  if (SetText("CWRFunction", a_pRow) != 1) return -1;
  return SetNumber("CWRExecute", 0);
}

int32_t EngineJobTest::ReadRow(const char* a_pRow, int32_t* a_pValue) {
  *a_pValue = 0;
  // A refused selection gives -1 with the value at 0, which keeps it apart from a row that ran and
  // answered 0.
  if (SetText("CWRFunction", a_pRow) != 1) return -1;
  return GetNumber("CWRExecute", a_pValue);
}

std::string EngineJobTest::ReadRowText(const char* a_pRow) {
  if (SetText("CWRFunction", a_pRow) != 1) return "<not selected>";
  return GetText("CWRExecute");
}

}  // namespace enginejobtest
