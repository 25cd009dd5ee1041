// Tests: a real error state for the calling thread, tracing into a file of
// a temporary directory, so that tests read back the error raised and the
// lines written.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/CError.h"

// A whole file's bytes; empty when it cannot be read.
inline std::string ReadAll(const std::filesystem::path& a_Path) {
  std::ifstream t_In(a_Path, std::ios::binary);
  std::stringstream t_Text;
  t_Text << t_In.rdbuf();
  return t_Text.str();
}

// The environment variable that names the tests' trace file.
inline constexpr const char* kTestTraceVariable = "KELVU_TEST_TRACE";

// The calling thread's slot for its error state, still empty, a temporary
// directory, and the trace variable unset; whatever error state the test
// leaves in the slot is dropped at its end.
class TestErrorSlot : public ::testing::Test {
 protected:
  static constexpr const char* kVariable = kTestTraceVariable;

  void SetUp() override {
    ASSERT_EQ(g_ErrorThreadVar.Init(), 1);
    ASSERT_EQ(g_ErrorThreadVar.Alloc(), 1);
    char t_Template[] = "/tmp/kelvu-test-XXXXXX";
    ASSERT_NE(mkdtemp(t_Template), nullptr);
    m_Dir = t_Template;
    unsetenv(kVariable);
  }
  void TearDown() override {
    CloseTrace();
    g_ErrorThreadVar.Free();
    unsetenv(kVariable);
    std::filesystem::remove_all(m_Dir);
  }

  // Drops the thread's error state, which closes its trace file.
  void CloseTrace() {
    delete g_ErrorThreadVar.Get();
    g_ErrorThreadVar.Set(nullptr);
  }

  std::filesystem::path m_Dir;
};

// Traces at level DEBUG; NewLines gives the messages written since the last call.
class TestErrorState : public TestErrorSlot {
 protected:
  void SetUp() override {
    TestErrorSlot::SetUp();
    if (HasFatalFailure()) return;
    m_Trace = m_Dir / "test.trc";
    const char* t_pLevel = TraceLevel();
    setenv(kVariable, (m_Trace.string() + (t_pLevel != nullptr ? std::string(";") + t_pLevel : "")).c_str(), 1);
    ASSERT_EQ(g_ErrorThreadVar.Set(new CError(nullptr, "test", "1", 1, kVariable, static_cast<uint32_t>(gettid()),
                                              't', nullptr, 0)),
              1);
    ASSERT_EQ(CError::OpenTraceFile(), 1);
    m_Seen = Lines(m_Trace).size();
  }
  // The level named after the file in the variable; none for the default.
  virtual const char* TraceLevel() const { return "DEBUG"; }

  // The current error, which is cleared for the next step.
  int32_t TakeError() {
    const int32_t t_Error = CError::Get()->GetCurrentError();
    CError::StoreLastError();
    return t_Error;
  }

  // The messages of a trace file's lines, behind their numbers and times.
  static std::vector<std::string> Lines(const std::filesystem::path& a_Path) {
    static const std::regex s_Prefix(R"(^ *\d+ \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d,\d{3} )");
    std::stringstream t_Text(ReadAll(a_Path));
    std::vector<std::string> t_Lines;
    std::string t_Line;
    while (std::getline(t_Text, t_Line)) {
      if (!t_Line.empty() && t_Line.back() == '\r') t_Line.pop_back();
      t_Lines.push_back(std::regex_replace(t_Line, s_Prefix, ""));
    }
    return t_Lines;
  }

  // The messages written since the last call.
  std::vector<std::string> NewLines() {
    std::vector<std::string> t_Lines = Lines(m_Trace);
    std::vector<std::string> t_New(t_Lines.begin() + static_cast<std::ptrdiff_t>(std::min(m_Seen, t_Lines.size())),
                                   t_Lines.end());
    m_Seen = t_Lines.size();
    return t_New;
  }

  std::filesystem::path m_Trace;
  size_t m_Seen = 0;
};

// Traces at level NORMAL (so INFO lines and WriteLine's too); Lines closes
// the trace and gives every message after the header, up to "Trace closed.".
class TraceTest : public TestErrorState {
 protected:
  const char* TraceLevel() const override { return "NORMAL"; }

  using TestErrorState::Lines;
  std::vector<std::string> Lines() {
    CloseTrace();
    std::vector<std::string> t_Lines = NewLines();
    if (!t_Lines.empty() && t_Lines.back() == "Trace closed.") t_Lines.pop_back();
    return t_Lines;
  }
};
