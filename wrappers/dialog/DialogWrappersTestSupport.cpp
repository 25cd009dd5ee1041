#include "wrappers/dialog/DialogWrappersTestSupport.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace dialogtest {

void DialogEngineTest::Prepare() { formFile = log.directory() + "form-" + std::to_string(getpid()) + ".txt"; }

void DialogEngineTest::TearDown() {
  StandInWrapperTest::TearDown();
  std::remove(formFile.c_str());
}

int32_t DialogEngineTest::GetNumber(const char* a_pName, int32_t* a_pValue) {
  std::vector<CArgument> cells = Cells("getLongProperty", a_pName);
  const int32_t result = Run(cells);
  *a_pValue = cells[4].GetLong();
  return result;
}

int32_t DialogEngineTest::CallRow(const char* a_pRow) {
  if (SetText("CWRFunction", a_pRow) != 1) return -1;
  return SetNumber("CWRExecute", 0);
}

std::string DialogEngineTest::WriteForm(const std::vector<std::string>& a_Lines) {
  std::ofstream file(formFile, std::ios::trunc);
  for (const std::string& line : a_Lines) file << line << "\n";
  return formFile;
}

}  // namespace dialogtest
