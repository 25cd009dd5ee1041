// The core under a description other than the print wrapper's: a wrapper over
// the handle-less print exports with a gap in its list, a prefix sent on to
// "format" and every switch turned.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engines/StandInClient.h"
#include "tests/logging/LogCapture.h"
#include "transport/CArgument.h"
#include "wrappers/CEngineWrapperCore.h"
#include "wrappers/CHandleManager.h"
#include "wrappers/CWrapper.h"
#include "wrappers/WrapperRoutes.h"

namespace {

EngineSlot g_testSlots[] = {
    {"ZubPrGetProperty", {nullptr}},
    {"ZubPrSetProperty", {nullptr}},
    {"ZubPrNoSuchExport", {nullptr}},
    {"ZubPrGetLastError", {nullptr}},
};

// "CTXTitle" starts with both prefixes and is expected to take the first row, so the longer prefix
// stands before the shorter one. The list is handed on without a count; the null row marks its
// end.
const PrefixRule kTestPrefixes[] = {
    {"CTX", "format", "format"},
    {"CT", nullptr, nullptr},
    {nullptr, nullptr, nullptr},
};

WrapperDescription TestDescription() {
  WrapperDescription d{};
  d.className = "CCoreTestWrapper";
  d.engineWord = "Test";
  d.moduleIdent = "print";
  d.exports = g_testSlots;
  d.exportCount = 4;
  d.engine.getProperty = &g_testSlots[0];
  d.engine.setProperty = &g_testSlots[1];
  d.engine.getLastError = &g_testSlots[3];
  d.prefixes = kTestPrefixes;
  d.textNotInitialized = "TestWrapper nicht initialisiert";
  d.textBindFailed = "Test wrapper was not initialized";
  d.textNoJob = "kein Handle bekommen, TestWrapper bleibt uninitialized";
  d.switches.traceEntryExit = false;
  d.switches.retryOnBufferTooSmall = false;
  d.switches.stopBindAtMissingExport = false;
  d.switches.uninitializedWriteResult = 1;
  return d;
}
const WrapperDescription kTestDescription = TestDescription();

class CCoreTestWrapper : public CEngineWrapperCore {
 public:
  CCoreTestWrapper() : CEngineWrapperCore(kTestDescription) {}
};

// "coretest" is the ident that Job() puts in its third cell; the route turns it into a new
// CCoreTestWrapper. The null row ends the list.
const WrapperRoute kTestRoutes[] = {
    {"coretest", WrapperSlot::Ocr, NewWrapper<CCoreTestWrapper>},
    {nullptr, WrapperSlot::Ocr, nullptr},
};

class EngineWrapperCoreTest : public testing::Test {
 protected:
  void SetUp() override {
    g_handleManager = &manager;
    manager.SetNativeLibPath(platform::DirectoryOfAddress(reinterpret_cast<const void*>(&TestDescription)).c_str());
    SetTestWrapperRoutes(kTestRoutes);
    platform::LibraryHandle engine = nullptr;
    ASSERT_TRUE(CWrapper::LoadModule("print", &engine));
    ASSERT_TRUE(control.Bind(engine));
    control.Reset();
  }

  // gtest runs this before it destroys the fixture. The global pointer has to be cleared here, as
  // it would otherwise point at a manager member that is about to go.
  void TearDown() override {
    SetTestWrapperRoutes(nullptr);
    g_handleManager = nullptr;
  }

  // Lays out the five cells of a property job: code, handle, ident, property name, value. The
  // value is moved in and moved back whatever the result, so the caller's argument is input for a
  // set and output for a get.
  int32_t Job(const char* a_pCode, const char* a_pName, CArgument* a_pValue) {
    std::vector<CArgument> cells(5);
    cells[0].SetString(a_pCode);
    cells[1].SetLong(0);
    cells[2].SetString("coretest");
    cells[3].SetString(a_pName);
    cells[4] = std::move(*a_pValue);
    const int32_t result = CWrapper::Execute(5, cells.data(), nullptr, 0);
    *a_pValue = std::move(cells[4]);
    return result;
  }

  // Declared before the manager and therefore destroyed after it, so the capture is still in place
  // while the manager goes down.
  testlog::LogCapture log;
  CHandleManager manager{0};
  StandInClient control;
};

// One wrapper and one engine serve all steps, so later steps build on earlier ones. It goes from
// binding and the plain prefix, through the forwarded prefix, to a read that is too long for its
// buffer, and ends with the trace of all of them.
TEST_F(EngineWrapperCoreTest, DescriptionDrivesBindingPrefixesAndSwitches) {
  CArgument value;
  value.SetString("plain");
  // "CT" is cut off and the rest goes to this wrapper's own engine calls, so "CTName" arrives as
  // "Name" under job 0.
  ASSERT_EQ(Job("setStringProperty", "CTName", &value), 1);
  // A gap in the list is no failure, and the exports after it are bound.
  EXPECT_NE(g_testSlots[3].address.load(), nullptr);
  EXPECT_EQ(g_testSlots[2].address.load(), nullptr);
  EXPECT_STREQ(control.GetText(0, "Name"), "plain");

  // The prefix sent on reaches the print wrapper and its engine job.
  value.SetString("weiter");
  ASSERT_EQ(Job("setStringProperty", "CTXTitle", &value), 1);
  // The print wrapper writes through an engine job of its own, so the text is found under the last
  // job made and not under job 0.
  EXPECT_STREQ(control.GetText(control.LastJob(), "Title"), "weiter");
  // Emptied first, so that "weiter" below can only have come from the read.
  value.SetString("");
  ASSERT_EQ(Job("getStringProperty", "CTXTitle", &value), 1);
  EXPECT_STREQ(value.Text(), "weiter");

  // No retry on error 47: one read with the dispatcher's size.
  const std::string longText(3000, 'x');
  // 3000 characters do not fit the 1024 bytes the dispatcher offers, which makes the engine refuse
  // the read.
  control.SetText(0, "Long", longText.c_str());
  // The log is compared as a whole further down, so the calls of the earlier steps have to go
  // first.
  control.ClearLog();
  value.SetString("unchanged");
  // The job answers 1 although the engine answered 0, and the caller's value is left as it was. A
  // caller cannot tell from the result alone that nothing was read.
  ASSERT_EQ(Job("getStringProperty", "Long", &value), 1);
  EXPECT_STREQ(value.Text(), "unchanged");
  EXPECT_EQ(std::string(control.CallLog()),
            "ZubPrGetProperty(job=0,name=Long,length=1024) -> 0\nZubPrGetLastError(job=0,out=set)\n");

  // PropertyLine::None silences this wrapper's own property lines but not its Initialize line. The
  // print wrapper keeps its own texts, so its line proves that the CTX read ran there.
  EXPECT_FALSE(log.Contains("+CCoreTestWrapper::GetProperty"));
  EXPECT_TRUE(log.Contains("+CCoreTestWrapper::Initialize()"));
  EXPECT_TRUE(log.Contains("+CPrintWrapper::GetProperty(Handle="));
}

}  // namespace
