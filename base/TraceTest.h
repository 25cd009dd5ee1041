// Test support: the calling thread's error state writing to a trace file of
// its own at level NORMAL (so INFO lines and WriteLine's too), and the
// messages of the lines it wrote.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/CError.h"

namespace fs = std::filesystem;

inline constexpr const char* kVariable = "KELVU_SYSINFO_TRACE";

// The calling thread's error state writing to a trace file of its own; the
// messages of its lines, without number and time stamp, come back by Lines.
class TraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(g_ErrorThreadVar.Init(), 1);
    ASSERT_EQ(g_ErrorThreadVar.Alloc(), 1);
    m_Path = fs::temp_directory_path() / ("kelvu-sysinfo-" + std::to_string(getpid()) + ".trc");
    fs::remove(m_Path);
    setenv(kVariable, (m_Path.string() + ";NORMAL").c_str(), 1);
    ASSERT_EQ(g_ErrorThreadVar.Set(new CError(nullptr, "test", "1", 1, kVariable, static_cast<uint32_t>(gettid()),
                                              't', nullptr, 0)),
              1);
    ASSERT_EQ(CError::OpenTraceFile(), 1);
  }
  void TearDown() override {
    Close();
    g_ErrorThreadVar.Free();
    fs::remove(m_Path);
    unsetenv(kVariable);
  }
  void Close() {
    delete g_ErrorThreadVar.Get();
    g_ErrorThreadVar.Set(nullptr);
  }
  // The messages after the header, up to "Trace closed.".
  std::vector<std::string> Lines() {
    Close();
    std::ifstream t_In(m_Path, std::ios::binary);
    std::vector<std::string> t_Lines;
    for (std::string t_Line; std::getline(t_In, t_Line);) {
      if (!t_Line.empty() && t_Line.back() == '\r') t_Line.pop_back();
      // "  12 06.10.2014 13:10:42,123 message"
      const size_t t_Start = t_Line.find(',');
      t_Lines.push_back(t_Start == std::string::npos ? t_Line : t_Line.substr(t_Start + 5));
    }
    if (!t_Lines.empty()) t_Lines.erase(t_Lines.begin());
    if (!t_Lines.empty() && t_Lines.back() == "Trace closed.") t_Lines.pop_back();
    return t_Lines;
  }

  fs::path m_Path;
};

