#include "wrappers/dispatch/FunctionTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/testing/WrappersTestSupport.h"

namespace wrapperstest {
namespace {

int RowOf(const char* a_pName, int a_From = 0) {
  for (int row = a_From; g_functionTable[row].name != nullptr; ++row) {
    if (std::strcmp(g_functionTable[row].name, a_pName) == 0) return row;
  }
  return -1;
}

TEST(FunctionTableTest, HoldsItsRowsInOrder) {
  int rows = 0;
  while (g_functionTable[rows].name != nullptr) ++rows;
  ASSERT_EQ(rows, kFunctionTableRows);
  struct Row {
    int index;
    const char* name;
    int32_t argCount, lengthArgIndex, outputArgIndex;
  };
  const Row expected[] = {
      {0, "CWRWrapperGetVersion", 1, 0, 1},   {1, "CWRMergeGetError", 2, 0, 2},
      {13, "CWRRecCreate", 2, 0, 2},          {25, "CWRPrint", 0, 0, 0},
      {36, "CWRPrintJobGetProperty", 4, 4, 3}, {49, "CWRMail", 0, 0, 1},
      {65, "CWRRecCreate", 2, 0, 2},          {130, "CWRPadIsPadAvailable", 0, 0, 0},
      {206, "CWRJobJobSetProperty", 3, 3, 2},  {212, "CWRPdfTrJobCreate", 2, 0, 1},
      {239, "CWRTifTrAPIGetVersionText", 2, 2, 1},
  };
  for (const Row& row : expected) {
    SCOPED_TRACE(row.index);
    const FunctionEntry& entry = g_functionTable[row.index];
    EXPECT_STREQ(entry.name, row.name);
    EXPECT_EQ(entry.argCount, row.argCount);
    EXPECT_EQ(entry.lengthArgIndex, row.lengthArgIndex);
    EXPECT_EQ(entry.outputArgIndex, row.outputArgIndex);
  }
  for (int row = 0; row < rows; ++row) {
    const FunctionEntry& entry = g_functionTable[row];
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(std::strncmp(entry.name, "CWR", 3), 0);
    EXPECT_STREQ(entry.moduleIdent, kWrapperModule);
    EXPECT_EQ(entry.exportName, nullptr);
    EXPECT_GE(entry.argCount, 0);
    EXPECT_LE(entry.argCount, 4);
    EXPECT_GE(entry.lengthArgIndex, 0);
    EXPECT_LT(entry.lengthArgIndex, kCallFrameSlots);
    EXPECT_GE(entry.outputArgIndex, 0);
    EXPECT_LT(entry.outputArgIndex, kCallFrameSlots);
    // Only CWRRecCreate stands twice.
    if (std::strcmp(entry.name, "CWRRecCreate") != 0) {
      EXPECT_EQ(RowOf(entry.name, row + 1), -1);
    }
  }
  EXPECT_EQ(RowOf("CWRRecCreate"), 13);
  EXPECT_EQ(RowOf("CWRRecCreate", 14), 65);
}

TEST(FunctionTableTest, AliasRowsCallTheFunctionOfTheirEarlierRow) {
  const std::pair<const char*, const char*> aliases[] = {
      {"CWRMailGetError", "CWRPrintGetError"},
      {"CWRMailGetErrorText", "CWRPrintGetErrorText"},
      {"CWRMailJobGetError", "CWRPrintJobGetError"},
      {"CWRMailJobGetErrorText", "CWRPrintJobGetErrorText"},
      {"CWRPadJobSaveTiffToFile", "CWRPadSaveTiffToFile"},
      {"CWRPadJobSaveDibToFile", "CWRPadSaveDibToFile"},
      {"CWRPadJobStartSignature", "CWRPadStartSignature"},
      {"CWRPadJobStopSignature", "CWRPadStopSignature"},
      {"CWRPadJobRegisterWindow", "CWRPadRegisterWindow"},
      {"CWRPadJobUnRegisterWindow", "CWRPadUnRegisterWindow"},
      {"CWRPadJobGetBioData", "CWRPadGetBioData"},
      {"CWRPadJobAddSignature", "CWRPadAddSignature"},
      {"CWRPadJobGetSignData", "CWRPadGetSignData"},
      {"CWRPadJobDrawSignature", "CWRPadDrawSignature"},
      {"CWRPadJobHasDocumentChanged", "CWRPadHasDocumentChanged"},
      {"CWRPadJobPadInit", "CWRPadPadInit"},
  };
  for (const auto& [alias, original] : aliases) {
    SCOPED_TRACE(alias);
    const int aliasRow = RowOf(alias);
    const int originalRow = RowOf(original);
    ASSERT_GE(originalRow, 0);
    ASSERT_GT(aliasRow, originalRow);
    EXPECT_EQ(g_functionTable[aliasRow].function, g_functionTable[originalRow].function);
  }
  EXPECT_EQ(g_functionTable[13].function, g_functionTable[65].function);
}

class CallFrameTest : public WrapperTest {
 protected:
  CWrapper& container = *manager.Lookup(0);
};

TEST_F(CallFrameTest, VersionRowWritesThePackedVersion) {
  container.PushCallFrame();
  ASSERT_EQ(container.SelectFunction("CWRWrapperGetVersion"), 1);
  const CallFrame* frame = container.TopCallFrame();
  EXPECT_EQ(frame->argCount, 1);
  EXPECT_EQ(frame->outputArgIndex, 1);
  EXPECT_EQ(frame->lengthArgIndex, 0);
  unsigned char buffer[4] = {};
  ASSERT_EQ(container.SetFunctionArgument(frame->outputArgIndex, reinterpret_cast<intptr_t>(buffer)), 1);
  EXPECT_EQ(container.ExecuteFunction(), 1);
  EXPECT_FALSE(container.HasCallFrame());
  const int32_t version = 0x2050003;
  EXPECT_EQ(std::memcmp(buffer, &version, sizeof(buffer)), 0);

  char address[64];
  std::snprintf(address, sizeof(address), "&a_Version = %p", static_cast<void*>(buffer));
  for (const std::string& line : {std::string("+CWrapper::ExecuteFunction() ptr="), std::string("Function mit 1 Argumenten"),
                                  std::string("+CWrapper::GetVersion()"), std::string(address),
                                  std::string("-CWrapper::GetVersion() version=33882115"),
                                  std::string("Function result 1"),
                                  std::string("-CWrapper::ExecuteFunction(): t_Result=1")}) {
    EXPECT_TRUE(log.Contains(line)) << line;
  }
}

TEST_F(CallFrameTest, FramesRunLastInFirstOut) {
  int32_t first = 0;
  int32_t second = 0;
  for (int32_t* target : {&first, &second}) {
    container.PushCallFrame();
    ASSERT_EQ(container.SelectFunction("CWRWrapperGetVersion"), 1);
    container.SetFunctionArgument(1, reinterpret_cast<intptr_t>(target));
  }
  EXPECT_EQ(container.ExecuteFunction(), 1);
  EXPECT_EQ(second, 0x2050003);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(container.ExecuteFunction(), 1);
  EXPECT_EQ(first, 0x2050003);
  EXPECT_FALSE(container.HasCallFrame());
}

TEST_F(CallFrameTest, UnknownNameLeavesAnEmptyFrameForTheNextExecution) {
  EXPECT_EQ(container.SelectFunction("CWRWrapperGetVersion"), 0);  // no frame
  container.PushCallFrame();
  EXPECT_EQ(container.SelectFunction("CWRNoSuchFunction"), 0);
  EXPECT_EQ(container.SelectFunction(nullptr), 0);
  EXPECT_EQ(container.SelectFunction("cwrwrappergetversion"), 0);
  ASSERT_TRUE(container.HasCallFrame());
  EXPECT_EQ(container.TopCallFrame()->function, nullptr);
  EXPECT_EQ(container.ExecuteFunction(), 0);
  EXPECT_FALSE(container.HasCallFrame());
  EXPECT_EQ(container.ExecuteFunction(), 0);
  EXPECT_TRUE(log.Contains("+CWrapper::ExecuteFunction() ptr=(nil)"));
}

TEST_F(CallFrameTest, RowsWithoutFunctionFailTheirSelection) {
  // Every row of the real table is bound; a table of the same shape with gaps.
  FunctionEntry table[] = {
      {"Unbound", kWrapperModule, nullptr, nullptr, 2, 1, 2},
      {"Twice", kWrapperModule, nullptr, &CWRWrapperGetVersion, 1, 0, 1},
      {"Twice", kWrapperModule, nullptr, nullptr, 3, 0, 0},  // the later row wins
      {"Bound", kWrapperModule, nullptr, &CWRWrapperGetVersion, 1, 0, 1},
      {nullptr, nullptr, nullptr, nullptr, 0, 0, 0},
  };
  struct Case {
    const char* name;
    int32_t selected;
    int32_t argCount;
  } cases[] = {{"Unbound", 0, 2}, {"Twice", 0, 3}, {"Bound", 1, 1}, {"Missing", 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallFrame frame;
    frame.function = &CWRWrapperGetVersion;
    frame.argCount = -1;
    EXPECT_EQ(SelectTableFunction(table, &frame, c.name), c.selected);
    EXPECT_EQ(frame.argCount, c.argCount);
    // A failed selection leaves no function from an earlier one behind.
    EXPECT_EQ(frame.function != nullptr, c.selected == 1);
  }
}

TEST_F(CallFrameTest, ArgumentSlotsAreBounded) {
  EXPECT_EQ(container.SetFunctionArgument(1, 5), 0);  // no frame
  container.PushCallFrame();
  for (int32_t index = 0; index < kCallFrameSlots; ++index) {
    EXPECT_EQ(container.SetFunctionArgument(index, 100 + index), 1);
  }
  for (int32_t index : {-1, 5, 6, INT32_MIN, INT32_MAX}) EXPECT_EQ(container.SetFunctionArgument(index, 9), 0);
  for (int32_t index = 0; index < kCallFrameSlots; ++index) {
    EXPECT_EQ(container.TopCallFrame()->args[index], 100 + index);
  }
  // A 64-bit value survives whole.
  const intptr_t wide = static_cast<intptr_t>(0x123456789abcdefLL);
  EXPECT_EQ(container.SetFunctionArgument(2, wide), 1);
  EXPECT_EQ(container.TopCallFrame()->args[2], wide);
  container.PopCallFrame();
}

TEST_F(CallFrameTest, ClientPointersMustHaveBeenHandedOut) {
  container.PushCallFrame();
  int32_t local = 0;
  const intptr_t address = reinterpret_cast<intptr_t>(&local);
  EXPECT_EQ(container.SetClientPointerArgument(1, address), 0);
  EXPECT_EQ(container.TopCallFrame()->args[1], 0);
  EXPECT_TRUE(log.Contains("was not handed out on handle"));
  EXPECT_EQ(container.SetClientPointerArgument(1, 0), 1);
  container.RecordHandedOutPointer(&local);
  EXPECT_EQ(container.SetClientPointerArgument(1, address), 1);
  EXPECT_EQ(container.TopCallFrame()->args[1], address);
  container.ForgetHandedOutPointer(&local);
  EXPECT_EQ(container.SetClientPointerArgument(1, address), 0);
  container.PopCallFrame();
}

// Rows that name a module export are resolved on first selection and cached.
TEST_F(CallFrameTest, ModuleRowsAreResolvedOnceAndCached) {
  FunctionEntry table[] = {
      {"CWRFixtureSum", "ocr", "FixtureSum", nullptr, 4, 0, 2},
      {"CWRFixtureMissing", "ocr", "NoSuchExport", nullptr, 2, 0, 1},
      {"CWRFixtureNoModule", "nosuchmodule", "FixtureSum", nullptr, 1, 0, 1},
      {nullptr, nullptr, nullptr, nullptr, 0, 0, 0},
  };
  CallFrame frame;
  frame.args[2] = 77;
  ASSERT_EQ(SelectTableFunction(table, &frame, "CWRFixtureSum"), 1);
  ASSERT_NE(table[0].function, nullptr);
  EXPECT_EQ(frame.function, table[0].function);
  EXPECT_EQ(frame.argCount, 4);
  EXPECT_EQ(frame.outputArgIndex, 2);
  EXPECT_EQ(frame.args[2], 0);
  EXPECT_EQ(frame.function(1, 2, 3, 4), 10);

  log.Clear();
  CallFrame again;
  EXPECT_EQ(SelectTableFunction(table, &again, "CWRFixtureSum"), 1);
  EXPECT_FALSE(log.Contains("LoadZubFunction("));

  CallFrame missing;
  EXPECT_EQ(SelectTableFunction(table, &missing, "CWRFixtureMissing"), 0);
  EXPECT_EQ(missing.function, nullptr);
  EXPECT_EQ(missing.argCount, 2);
  EXPECT_EQ(table[1].function, nullptr);
  CallFrame noModule;
  EXPECT_EQ(SelectTableFunction(table, &noModule, "CWRFixtureNoModule"), 0);
  EXPECT_EQ(SelectTableFunction(table, nullptr, "CWRFixtureSum"), 0);
}

}  // namespace
}  // namespace wrapperstest
