// libJKelvu.so as the system loader sees it: what it exports, and that it
// loads and unloads cleanly without a VM.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/DynamicLibrary.h"

namespace {

class JKelvuLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Library = platform::OpenLibrary(JKELVU_LIBRARY);
    ASSERT_NE(m_Library, nullptr) << platform::LastLibraryError();
  }
  void TearDown() override { EXPECT_TRUE(platform::CloseLibrary(m_Library)); }

  template <typename F>
  F Export(const char* a_pName) {
    return reinterpret_cast<F>(platform::FindSymbol(m_Library, a_pName));
  }

  platform::LibraryHandle m_Library = nullptr;
};

TEST_F(JKelvuLibraryTest, VersionExports) {
  auto t_GetVersion = Export<int32_t (*)(int32_t*)>("ZubJKelvuGetVersion");
  auto t_GetVersionText = Export<const char* (*)()>("GetVersionText");
  ASSERT_NE(t_GetVersion, nullptr);
  ASSERT_NE(t_GetVersionText, nullptr);

  EXPECT_EQ(t_GetVersion(nullptr), 0);
  int32_t t_Version = -1;
  EXPECT_EQ(t_GetVersion(&t_Version), 1);
  EXPECT_EQ(t_Version, 0x02050003);
  EXPECT_STREQ(t_GetVersionText(), "2.5.3.76843");
}

TEST_F(JKelvuLibraryTest, ExportsTheVmEntriesAndNothingOfTheWrapperLibrary) {
  for (const char* t_pName : {"JNI_OnLoad", "JNI_OnUnload"}) {
    EXPECT_NE(platform::FindSymbol(m_Library, t_pName), nullptr) << t_pName;
  }
  // A JNI name would bind the queue client's execute of the same class here.
  for (const char* t_pName : {"Java_com_zub_kelvu_jobs_NembraStub_execute",
                              "Java_com_zub_kelvu_jobs_NembraStub_setNativeLibPath"}) {
    EXPECT_EQ(platform::FindSymbol(m_Library, t_pName), nullptr) << t_pName;
  }
  // Another library in the process with the same classes keeps its own.
  for (const char* t_pName : {"g_handleManager", "_Z15ForwardCallbackiP9CArgument", "_ZN8CWrapper7ExecuteEiP9CArgumentPvi",
                              "_Z12LookupWrapperi", "g_moduleTable"}) {
    EXPECT_EQ(platform::FindSymbol(m_Library, t_pName), nullptr) << t_pName;
  }
}

// Each load makes the handle manager and the per-thread slot, each unload
// releases them; the sanitizer build reports what is left.
TEST(JKelvuLibraryLifecycleTest, LoadsAndUnloadsRepeatedly) {
  for (int i = 0; i < 3; ++i) {
    platform::LibraryHandle t_Library = platform::OpenLibrary(JKELVU_LIBRARY);
    ASSERT_NE(t_Library, nullptr) << platform::LastLibraryError();
    auto t_GetVersion = reinterpret_cast<int32_t (*)(int32_t*)>(platform::FindSymbol(t_Library, "ZubJKelvuGetVersion"));
    int32_t t_Version = 0;
    EXPECT_EQ(t_GetVersion(&t_Version), 1);
    EXPECT_TRUE(platform::CloseLibrary(t_Library));
  }
}

}  // namespace
