/*
 * Runs the test binary either as the test program or, when started with "--child ROLE", as a
 * second process that executes one registered role. Registrars fill the role table before main,
 * ChildProcess starts and reaps such processes, and the name helpers tie shared objects to the
 * process id so that leftovers can be found.
 */
#include "transport/TestProcess.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "transport/TestLeftovers.h"

extern char** environ;

namespace {

std::map<std::string, ChildRole>& Roles() {
  // A function-local static exists from its first use, so registrars in other source files can add
  // roles during static initialisation, whatever their order.
  static std::map<std::string, ChildRole> roles;
  return roles;
}

}  // namespace

ChildRoleRegistrar::ChildRoleRegistrar(const char* name, ChildRole role) { Roles()[name] = role; }

ChildProcess::~ChildProcess() {
  if (pid > 0) kill();
}

bool ChildProcess::start(const char* role, const std::vector<std::string>& args) {
  std::vector<std::string> words{"/proc/self/exe", "--child", role};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers refer into `words`, which must not change from here until the spawn is done.
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  const int result = posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), environ);
  if (result != 0) {
    std::fprintf(stderr, "cannot start child %s: %s\n", role, std::strerror(result));
    return false;
  }
  pid = child;
  return true;
}

int ChildProcess::wait() {
  if (pid <= 0) return -1;
  int status = 0;
  pid_t result;
  do {
    result = waitpid(pid, &status, 0);
  } while (result < 0 && errno == EINTR);
  // Cleared even when waitpid failed, so that a later wait, kill or destructor does not touch an
  // id the system may have given to another process.
  pid = -1;
  if (result < 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child ended by SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int ChildProcess::kill() {
  if (pid > 0) ::kill(pid, SIGKILL);
  return wait();
}

int RunChild(const char* role, const std::vector<std::string>& args) {
  ChildProcess child;
  return child.start(role, args) ? child.wait() : -1;
}

std::string ObjectPrefix() { return "kelvu_test_" + std::to_string(getpid()) + "_"; }

std::string UniqueObjectName(const char* what) {
  static std::atomic<int> counter{0};
  return ObjectPrefix() + std::to_string(++counter) + "_" + what;
}

std::vector<std::string> LeftoverObjects() {
  std::vector<std::string> names;
  const std::string prefix = ObjectPrefix();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error)) {
    const std::string name = entry.path().filename().string();
    // Searched anywhere in the name, as an object kind such as "sem_0" may stand before the
    // prefix.
    if (name.find(prefix) != std::string::npos) names.push_back(name);
  }
  return names;
}

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
    const auto role = Roles().find(argv[2]);
    if (role == Roles().end()) {
      std::fprintf(stderr, "no child role %s\n", argv[2]);
      return 125;
    }
    return role->second(std::vector<std::string>(argv + 3, argv + argc));
  }
  // Done after the child branch, so that starting a role does not scan /dev/shm.
  testleftovers::RemoveLeftoversOfEndedProcesses("/dev/shm", "kelvu_test_");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
