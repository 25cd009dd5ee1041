// Test support: second processes for tests that cross a process boundary.
// The test binary starts itself again ("/proc/self/exe --child ROLE ARGS...")
// and runs the role registered under ROLE instead of the tests; the role's
// result is the process's exit code. This file also holds the test binaries'
// main.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using ChildRole = int (*)(const std::vector<std::string>& args);

struct ChildRoleRegistrar {
  ChildRoleRegistrar(const char* name, ChildRole role);
};

// Defines and registers the role `name`; its body sees `args`.
#define KELVU_CHILD_ROLE(name)                                        \
  static int name(const std::vector<std::string>& args);              \
  static const ChildRoleRegistrar name##Registrar(#name, name);       \
  static int name([[maybe_unused]] const std::vector<std::string>& args)

class ChildProcess {
 public:
  ChildProcess() = default;
  // Kills and reaps a child that is still running.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool start(const char* role, const std::vector<std::string>& args = {});
  // The child's exit code, or 128 + the signal that ended it; -1 on failure.
  int wait();
  // Ends the child with SIGKILL and reaps it; what wait gives.
  int kill();

 private:
  int pid = -1;
};

// A failed check in a child role: reported on stderr, exit code 1.
#define CHILD_EXPECT(condition)                                                     \
  do {                                                                              \
    if (!(condition)) {                                                             \
      std::fprintf(stderr, "%s:%d: child check failed: %s\n", __FILE__, __LINE__, #condition); \
      return 1;                                                                     \
    }                                                                               \
  } while (0)

// Starts `role`, waits for it and returns its exit code.
int RunChild(const char* role, const std::vector<std::string>& args = {});

// A name for a shared object that is unique to this test run and begins with
// ObjectPrefix().
std::string UniqueObjectName(const char* what);
std::string ObjectPrefix();
// The objects in /dev/shm whose names begin with ObjectPrefix().
std::vector<std::string> LeftoverObjects();

// Fixture of tests that make shared objects: every test must leave /dev/shm
// as it found it. Checked once the derived fixture's members are gone.
class SharedObjectTest : public testing::Test {
 protected:
  ~SharedObjectTest() override { EXPECT_EQ(LeftoverObjects(), std::vector<std::string>{}); }
};
