#include "platform/Process.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace platform {

namespace {

// getpid() is a system call on every use, and the message queue asks for the
// id several times per message: the id is kept once asked for. A child made by
// fork() starts with its parent's copy, so fork forgets it in the child.
std::atomic<int32_t> g_processId{0};

void ForgetProcessId() { g_processId.store(0, std::memory_order_relaxed); }

// Registered while the library loads, before any thread of it could fork.
const bool g_forgottenOnFork = pthread_atfork(nullptr, nullptr, ForgetProcessId) == 0;

}  // namespace

int32_t CurrentProcessId() {
  const int32_t kept = g_processId.load(std::memory_order_relaxed);
  if (kept != 0) return kept;
  const auto id = static_cast<int32_t>(getpid());
  if (g_forgottenOnFork) g_processId.store(id, std::memory_order_relaxed);
  return id;
}

bool IsProcessAlive(int32_t processId) {
  if (processId <= 0) return false;
  // Signal 0 checks only; EPERM means it exists under another user.
  return kill(static_cast<pid_t>(processId), 0) == 0 || errno != ESRCH;
}

}  // namespace platform
