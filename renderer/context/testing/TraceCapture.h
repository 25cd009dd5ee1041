// Gives the test's thread an error state whose trace file lies in a
// temporary directory, as the renderer's thread set-up would, and reads the
// trace back.
#pragma once

#include <filesystem>
#include <string>

namespace testing_trace {

class TraceCapture {
 public:
  TraceCapture();
  ~TraceCapture();
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  // Everything traced so far.
  std::string text() const;

 private:
  std::filesystem::path m_File;
};

}  // namespace testing_trace
