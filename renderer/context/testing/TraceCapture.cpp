/*
 * Installs an error state for the calling thread that traces to a temporary file, and takes it
 * down again. The path depends only on the process id, so two captures must not be alive together.
 */
#include "renderer/context/testing/TraceCapture.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "base/CError.h"

namespace testing_trace {

namespace {
constexpr const char* kVariable = "KELVU_RENDERER_TEST_TRACE";
}

TraceCapture::TraceCapture()
    : m_File(std::filesystem::temp_directory_path() / ("renderer-trace-" + std::to_string(getpid()) + ".trc")) {
  std::filesystem::remove(m_File);
  g_ErrorThreadVar.Init();
  g_ErrorThreadVar.Alloc();
  // Must come before the trace file is opened: the error state receives the variable's name, not
  // the path.
  setenv(kVariable, m_File.c_str(), 1);
  g_ErrorThreadVar.Set(new CError(nullptr, "ZUB renderer", "1.12.6/MT M11", 0x01120006, kVariable,
                                  static_cast<uint32_t>(gettid()), 't', nullptr, 0));
  CError::OpenTraceFile();
}

TraceCapture::~TraceCapture() {
  delete g_ErrorThreadVar.Get();
  g_ErrorThreadVar.Set(nullptr);
  g_ErrorThreadVar.Free();
  unsetenv(kVariable);
  std::filesystem::remove(m_File);
}

std::string TraceCapture::text() const {
  std::ifstream t_In(m_File, std::ios::binary);
  std::stringstream t_Text;
  t_Text << t_In.rdbuf();
  return t_Text.str();
}

}  // namespace testing_trace
