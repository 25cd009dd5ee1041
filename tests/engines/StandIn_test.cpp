#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/engines/StandInClient.h"
#include "wrappers/print/PrintEngineExports.h"

namespace {

using namespace print_engine;

class PrintStandInTest : public testing::Test {
 protected:
  void SetUp() override {
    library = platform::OpenLibrary(KELVU_STANDIN_DIR "zubprt32.dll");
    ASSERT_NE(library, nullptr) << platform::LastLibraryError();
    ASSERT_TRUE(control.Bind(library));
    // The fixture does not close the library, so jobs, scripts, failures and log lines of an
    // earlier test could still be there.
    control.Reset();
  }

  // The cast is unchecked: Fn must match the named export, and a missing name gives a null pointer
  // that must not be called.
  template <typename Fn>
  Fn* Export(const char* name) {
    return reinterpret_cast<Fn*>(platform::FindSymbol(library, name));
  }

  platform::LibraryHandle library = nullptr;
  StandInClient control;
};

TEST_F(PrintStandInTest, JobPropertiesAnswerError47WhenTheBufferIsTooSmall) {
  int32_t job = 0;
  ASSERT_EQ(Export<ZubPrJobCreate_t>("ZubPrJobCreate")(&job, 0), 1);
  ASSERT_NE(job, 0);
  ASSERT_EQ(Export<ZubPrJobSetProperty_t>("ZubPrJobSetProperty")(job, "Name", "twelve chars", -1), 1);

  // "twelve chars" needs 13 bytes with its terminator, so 12 is one short and 13 fits exactly.
  char small[12] = {};
  int32_t error = 0;
  EXPECT_EQ(Export<ZubPrJobGetProperty_t>("ZubPrJobGetProperty")(job, "Name", small, sizeof small), 0);
  EXPECT_EQ(Export<ZubPrJobGetError_t>("ZubPrJobGetError")(job, &error), 1);
  EXPECT_EQ(error, 47);

  char fits[13] = {};
  EXPECT_EQ(Export<ZubPrJobGetProperty_t>("ZubPrJobGetProperty")(job, "Name", fits, sizeof fits), 1);
  EXPECT_STREQ(fits, "twelve chars");
  EXPECT_STREQ(control.GetText(job, "Name"), "twelve chars");
  // The handle-less interface has a store of its own.
  EXPECT_EQ(control.HasProperty(0, "Name"), 0);

  EXPECT_EQ(Export<ZubPrJobFree_t>("ZubPrJobFree")(&job), 1);
  EXPECT_EQ(job, 0);
  // The log outlives the freed job. The number 7001 relies on this being the first job since the
  // reset.
  EXPECT_NE(std::string(control.CallLog()).find("ZubPrJobGetProperty(job=7001,name=Name,length=12) -> 0"),
            std::string::npos);
}

TEST_F(PrintStandInTest, ALongTextIsKeptWholeButLoggedAsItsStartAndLength) {
  int32_t job = 0;
  ASSERT_EQ(Export<ZubPrJobCreate_t>("ZubPrJobCreate")(&job, 0), 1);
  // The first 64 bytes are all 'a', as many as the log shows, so a logged run of 'b' would mean
  // the cut came too late.
  const std::string text = std::string(64, 'a') + std::string(1000, 'b');
  ASSERT_EQ(Export<ZubPrJobSetProperty_t>("ZubPrJobSetProperty")(job, "Body", text.c_str(), -1), 1);
  EXPECT_EQ(control.GetText(job, "Body"), text);
  const std::string log = control.CallLog();
  EXPECT_NE(log.find("value=" + std::string(64, 'a') + "...(1064 bytes),length=-1) -> 1"), std::string::npos) << log;
  EXPECT_EQ(log.find("bbbb"), std::string::npos) << log;
  EXPECT_EQ(Export<ZubPrJobFree_t>("ZubPrJobFree")(&job), 1);
}

int32_t RecordingField(int32_t a_FieldId, const char* a_pFieldData, void* a_pUserdata) {
  *static_cast<std::string*>(a_pUserdata) = std::to_string(a_FieldId) + ":" + a_pFieldData;
  return 0;
}

TEST_F(PrintStandInTest, ActionsFireScriptedCallbacksWithTheStoredUserData) {
  std::string seen;
  ASSERT_EQ(Export<ZubPrSetProperty_t>("ZubPrSetProperty")("FieldAnalyzeCallback",
                                                           reinterpret_cast<const void*>(&RecordingField)),
            1);
  // Kept as an address, so seen must live until the print below has run.
  ASSERT_EQ(Export<ZubPrSetProperty_t>("ZubPrSetProperty")("FieldAnalyzeCallbackPointer", &seen), 1);
  StandInCallbackArgs args{};
  args.values[0] = 17;
  args.text = "Feld";
  control.ScriptCallback("ZubPrPrint", "FieldAnalyzeCallback", &args);

  EXPECT_EQ(Export<ZubPrPrint_t>("ZubPrPrint")(), 1);
  EXPECT_EQ(seen, "17:Feld");
  EXPECT_NE(std::string(control.CallLog()).find("callback FieldAnalyzeCallback -> 0"), std::string::npos);
}

TEST_F(PrintStandInTest, FailingExportReportsItsError) {
  control.FailExport("ZubPrJobCreate", 12);
  int32_t job = 0;
  int32_t error = 0;
  EXPECT_EQ(Export<ZubPrJobCreate_t>("ZubPrJobCreate")(&job, 0), 0);
  // The failed create gave no job, so the error is read through the handle-less export.
  EXPECT_EQ(Export<ZubPrGetLastError_t>("ZubPrGetLastError")(&error), 1);
  EXPECT_EQ(error, 12);
}

TEST(PrintStandInVariant, LacksOnlyTheTwelfthExport) {
  platform::LibraryHandle library = platform::OpenLibrary(KELVU_STANDIN_DIR "print-lacking/zubprt32.dll");
  ASSERT_NE(library, nullptr) << platform::LastLibraryError();
  EXPECT_EQ(platform::FindSymbol(library, "ZubPrGetLastErrorText"), nullptr);
  // Finding this one shows that symbol lookup works in the variant, so the null above means a
  // missing export.
  EXPECT_NE(platform::FindSymbol(library, "ZubPrGetErrorText"), nullptr);
  // Left loaded, as the loader leaves engines: the engine state lives as long.
}

}  // namespace
