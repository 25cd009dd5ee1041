/*
 * Spawns one child at a time with its standard error sent to a temporary file, and keeps m_Pid and
 * m_ExitCode in step with it. m_Pid is above zero from a successful spawn until the child is
 * reaped, by the polling in WaitForExit or by Kill, so a reaped pid, which the system may reuse,
 * is not signalled again. IsRunning is a wait of zero length; the destructor kills first and then
 * removes the error file.
 */
#include "jobhost/testing/JobHostProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace jobhost_testing {

namespace {

std::atomic<int> g_processCounter{0};

std::string ExecutableDirectory() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "./";
  std::string text(path, static_cast<size_t>(length));
  return text.substr(0, text.find_last_of('/') + 1);
}

}  // namespace

JobHostProcess::~JobHostProcess() {
  Kill();
  if (!m_ErrorPath.empty()) unlink(m_ErrorPath.c_str());
}

std::string JobHostProcess::ProgramPath() { return ExecutableDirectory() + "jobhost"; }

bool JobHostProcess::Start(const std::vector<std::string>& a_Arguments, const std::string& a_WorkingDirectory) {
  if (m_Pid > 0) return false;
  m_ExitCode.reset();
  // The pid keeps test processes that run side by side apart, the counter the starts within one
  // process.
  m_ErrorPath = "/tmp/jobhost-stderr-" + std::to_string(getpid()) + "-" + std::to_string(++g_processCounter);
  const std::string& program = m_Program;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : a_Arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_ErrorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!a_WorkingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&actions, a_WorkingDirectory.c_str());
  const int error = posix_spawn(&m_Pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // After a failed spawn the pid is unspecified; a stray positive value would make later calls
  // wait for or kill a foreign process.
  if (error != 0) m_Pid = -1;
  return error == 0;
}

std::optional<int> JobHostProcess::WaitForExit(std::chrono::milliseconds a_Timeout) {
  const auto deadline = std::chrono::steady_clock::now() + a_Timeout;
  while (m_Pid > 0) {
    int status = 0;
    const pid_t done = waitpid(m_Pid, &status, WNOHANG);
    if (done == m_Pid) {
      m_Pid = -1;
      // The system passes on 8 bits of the exit code: a program that returned -1 shows 255 here,
      // and the cast makes it -1 again.
      if (WIFEXITED(status)) m_ExitCode = static_cast<signed char>(WEXITSTATUS(status));
      else m_ExitCode = 1000 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
      break;
    }
    // The deadline is tested after waitpid, so even a zero timeout polls once, which IsRunning
    // relies on.
    if (done < 0 || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return m_ExitCode;
}

bool JobHostProcess::IsRunning() {
  WaitForExit(std::chrono::milliseconds(0));
  return m_Pid > 0;
}

void JobHostProcess::Kill() {
  if (m_Pid <= 0) return;
  kill(m_Pid, SIGKILL);
  int status = 0;
  waitpid(m_Pid, &status, 0);
  m_Pid = -1;
  m_ExitCode = 1000 + SIGKILL;
}

std::string JobHostProcess::ErrorOutput() const {
  std::ifstream file(m_ErrorPath);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace jobhost_testing
