// Runs the job host as a child process of a test.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace jobhost_testing {

class JobHostProcess {
 public:
  // Runs a_Program, the job host beside the test binary unless given.
  explicit JobHostProcess(std::string a_Program = ProgramPath()) : m_Program(std::move(a_Program)) {}
  // A host that still runs is killed and reaped.
  ~JobHostProcess();
  JobHostProcess(const JobHostProcess&) = delete;
  JobHostProcess& operator=(const JobHostProcess&) = delete;

  // "jobhost" beside the running test binary.
  static std::string ProgramPath();

  // Starts the program with a_Arguments (after its own name), in
  // a_WorkingDirectory when one is given; its standard error goes to a file
  // that ErrorOutput() reads.
  bool Start(const std::vector<std::string>& a_Arguments, const std::string& a_WorkingDirectory = "");

  // The exit code as the program returned it (-1 for a failed start), 1000 +
  // the signal number when a signal ended it, or none while it still runs
  // after a_Timeout.
  std::optional<int> WaitForExit(std::chrono::milliseconds a_Timeout);
  bool IsRunning();
  void Kill();
  std::string ErrorOutput() const;

 private:
  std::string m_Program;
  pid_t m_Pid = -1;
  std::optional<int> m_ExitCode;
  std::string m_ErrorPath;
};

}  // namespace jobhost_testing
