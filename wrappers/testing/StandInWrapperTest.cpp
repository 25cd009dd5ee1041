#include "wrappers/testing/StandInWrapperTest.h"

#include "platform/DynamicLibrary.h"
#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/dispatch/ForwardCallback.h"

namespace standintest {

std::function<void(int32_t, CArgument*)> g_client;
std::vector<Received> g_received;

// Copies by the cell's length, so zero bytes inside the data survive; a cell without data gives an
// empty string.
std::string Bytes(const CArgument& a_Cell) {
  return a_Cell.data != nullptr ? std::string(reinterpret_cast<const char*>(a_Cell.data), a_Cell.length) : "";
}

// Expected bytes come from the cell's own setter, so tests need not know how a number is stored.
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

std::string StandInDirectory() { return KELVU_STANDIN_DIR; }

void StandInWrapperTest::SetUp() {
  g_handleManager = &manager;
  // The library path is set before the module loads, and Reset and Prepare run before the first
  // container exists.
  manager.SetNativeLibPath(StandInDirectory().c_str());
  platform::LibraryHandle engine = nullptr;
  ASSERT_TRUE(CWrapper::LoadModule(module, &engine));
  ASSERT_TRUE(control.Bind(engine));
  control.Reset();
  Prepare();
  g_client = nullptr;
  g_received.clear();
  NewContainer();
}

void StandInWrapperTest::TearDown() {
  // The client may hold references into the fixture, and the global manager points at its member,
  // so both are cleared before the fixture goes.
  g_client = nullptr;
  g_handleManager = nullptr;
}

void StandInWrapperTest::NewContainer() {
  // The new handle comes back in cell 3, hence four cells. Cell 1 carries the previous handle, 0
  // on the first call, and that container is not released here.
  std::vector<CArgument> cells = Cells("getNewHandle", nullptr, nullptr, 4);
  ASSERT_EQ(Run(cells), 1);
  handle = cells[3].GetLong();
}

void StandInWrapperTest::Release() {
  std::vector<CArgument> release = Cells("releaseHandle", nullptr, nullptr, 3);
  ASSERT_EQ(Run(release), 1);
}

std::vector<CArgument> StandInWrapperTest::Cells(const char* a_pCode, const char* a_pName, const char* a_pIdent,
                                                 int32_t a_Count) const {
  // The count must be at least 3, as the first three cells are written unconditionally. A null
  // name leaves cell 3 as constructed, and cell 4 is left to the caller.
  std::vector<CArgument> cells(a_Count);
  cells[0].SetString(a_pCode);
  cells[1].SetLong(handle);
  cells[2].SetString(a_pIdent != nullptr ? a_pIdent : ident);
  if (a_Count > 3 && a_pName != nullptr) cells[3].SetString(a_pName);
  return cells;
}

int32_t StandInWrapperTest::Run(std::vector<CArgument>& a_Cells) {
  return CWrapper::Execute(static_cast<int32_t>(a_Cells.size()), a_Cells.data(), nullptr, 3);
}

int32_t StandInWrapperTest::SetText(const char* a_pName, const char* a_pText, const char* a_pIdent) {
  std::vector<CArgument> cells = Cells("setStringProperty", a_pName, a_pIdent);
  cells[4].SetString(a_pText);
  return Run(cells);
}

int32_t StandInWrapperTest::SetNumber(const char* a_pName, int32_t a_Value, const char* a_pCode,
                                      const char* a_pIdent) {
  std::vector<CArgument> cells = Cells(a_pCode, a_pName, a_pIdent);
  cells[4].SetLong(a_Value);
  return Run(cells);
}

std::string StandInWrapperTest::GetText(const char* a_pName, const char* a_pIdent) {
  std::vector<CArgument> cells = Cells("getStringProperty", a_pName, a_pIdent);
  cells[4].SetString("<failed>");
  EXPECT_EQ(Run(cells), 1);
  return cells[4].Text();
}

std::string StandInWrapperTest::ReadText(const char* a_pName, const char* a_pIdent) {
  std::vector<CArgument> cells = Cells("getStringProperty", a_pName, a_pIdent);
  cells[4].SetString("<failed>");
  Run(cells);
  return cells[4].Text() != nullptr ? std::string(cells[4].Text(), cells[4].length) : "";
}

int32_t StandInWrapperTest::GetNumber(const char* a_pName, int32_t* a_pValue, const char* a_pIdent) {
  std::vector<CArgument> cells = Cells("getIntProperty", a_pName, a_pIdent);
  // The cell is read whatever the result, so the value counts only after a successful run.
  const int32_t result = Run(cells);
  *a_pValue = cells[4].GetLong();
  return result;
}

int32_t StandInWrapperTest::Call(const char* a_pFunction) {
  // A refused selection gives 0, the same as a run that answers 0.
  if (Select(a_pFunction) == 0) return 0;
  return SetNumber("CWRExecute", 0);
}

int32_t StandInWrapperTest::CountMessages(const std::string& a_Message) const {
  int32_t count = 0;
  for (const std::string& message : log.Messages()) count += message == a_Message ? 1 : 0;
  return count;
}

}  // namespace standintest

// The client side of every callback of the binary.
void ForwardCallback(int32_t argc, CArgument* argv) {
  standintest::Received received;
  received.argc = argc;
  for (int32_t i = 0; i < argc; ++i) {
    received.cells.push_back(standintest::Bytes(argv[i]));
    // An empty cell and one without data both record empty bytes; this flag tells a null cell
    // apart.
    received.nulls.push_back(argv[i].isNull != 0);
  }
  standintest::g_received.push_back(received);
  if (standintest::g_client) standintest::g_client(argc, argv);
}
