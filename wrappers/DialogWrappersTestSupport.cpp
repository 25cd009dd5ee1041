#include "wrappers/DialogWrappersTestSupport.h"

#include "wrappers/ForwardCallback.h"

namespace dialogtest {

std::function<void(int32_t, CArgument*)> g_client;
std::vector<Received> g_received;

std::string Bytes(const CArgument& a_Cell) {
  return a_Cell.data != nullptr ? std::string(reinterpret_cast<const char*>(a_Cell.data), a_Cell.length) : "";
}

std::string LongCell(int32_t a_Value) {
  CArgument cell;
  cell.SetLong(a_Value);
  return Bytes(cell);
}

std::string IntCell(int32_t a_Value) {
  CArgument cell;
  cell.SetInt(a_Value);
  return Bytes(cell);
}

void DialogEngineTest::SetUp() {
  g_handleManager = &manager;
  manager.SetNativeLibPath(KELVU_STANDIN_DIR);
  platform::LibraryHandle engine = nullptr;
  ASSERT_TRUE(CWrapper::LoadModule("dlg", &engine));
  ASSERT_TRUE(control.Bind(engine));
  control.Reset();
  g_client = nullptr;
  g_received.clear();
  formFile = log.directory() + "form-" + std::to_string(getpid()) + ".txt";
  NewContainer();
}

void DialogEngineTest::TearDown() {
  g_client = nullptr;
  g_handleManager = nullptr;
  std::remove(formFile.c_str());
}

void DialogEngineTest::NewContainer() {
  std::vector<CArgument> cells = Cells("getNewHandle", nullptr, 4);
  ASSERT_EQ(Run(cells), 1);
  handle = cells[3].GetLong();
}

std::vector<CArgument> DialogEngineTest::Cells(const char* a_pCode, const char* a_pName, int32_t a_Count) const {
  std::vector<CArgument> cells(a_Count);
  cells[0].SetString(a_pCode);
  cells[1].SetLong(handle);
  cells[2].SetString(ident);
  if (a_Count > 3 && a_pName != nullptr) cells[3].SetString(a_pName);
  return cells;
}

int32_t DialogEngineTest::Run(std::vector<CArgument>& a_Cells) {
  return CWrapper::Execute(static_cast<int32_t>(a_Cells.size()), a_Cells.data(), nullptr, 3);
}

int32_t DialogEngineTest::SetText(const char* a_pName, const char* a_pText) {
  std::vector<CArgument> cells = Cells("setStringProperty", a_pName);
  cells[4].SetString(a_pText);
  return Run(cells);
}

int32_t DialogEngineTest::SetNumber(const char* a_pName, int32_t a_Value) {
  std::vector<CArgument> cells = Cells("setLongProperty", a_pName);
  cells[4].SetLong(a_Value);
  return Run(cells);
}

std::string DialogEngineTest::GetText(const char* a_pName) {
  std::vector<CArgument> cells = Cells("getStringProperty", a_pName);
  cells[4].SetString("<failed>");
  Run(cells);
  return cells[4].Text() != nullptr ? std::string(cells[4].Text(), cells[4].length) : "";
}

int32_t DialogEngineTest::GetNumber(const char* a_pName, int32_t* a_pValue) {
  std::vector<CArgument> cells = Cells("getLongProperty", a_pName);
  const int32_t result = Run(cells);
  *a_pValue = cells[4].GetLong();
  return result;
}

int32_t DialogEngineTest::CallRow(const char* a_pRow) {
  // -1 keeps a refused selection apart from the run's own result.
  if (SetText("CWRFunction", a_pRow) != 1) return -1;
  return SetNumber("CWRExecute", 0);
}

std::string DialogEngineTest::WriteForm(const std::vector<std::string>& a_Lines) {
  std::ofstream file(formFile, std::ios::trunc);
  for (const std::string& line : a_Lines) file << line << "\n";
  return formFile;
}

}  // namespace dialogtest

using dialogtest::g_client;
using dialogtest::g_received;

// The client side of every callback of this binary.
void ForwardCallback(int32_t argc, CArgument* argv) {
  dialogtest::Received received;
  received.argc = argc;
  for (int32_t i = 0; i < argc; ++i) {
    received.cells.push_back(dialogtest::Bytes(argv[i]));
    received.nulls.push_back(argv[i].isNull != 0);
  }
  g_received.push_back(received);
  if (g_client) g_client(argc, argv);
}
