#include "transport/Semaphore.h"

#include <sched.h>
#include <semaphore.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>

#include "transport/Log.h"
#include "transport/SharedObject.h"

namespace {

// A POSIX semaphore does not know a maximum count. `tokens` does: a release
// reserves its counts there before posting them, a wait gives its count back
// after taking it, so the semaphore's value never exceeds tokens, and tokens
// never exceed the maximum. No lock is held while the peer is woken.
// `postedAt` is when the last release posted, on the monotonic clock, which
// all processes share: a waiter learns from it how long its peer took to
// answer, apart from how long the waiter itself took to wake. Only a waiter
// that went on past its quick polls reads it, and counts itself in `timed`
// meanwhile: a release reads the clock only when someone does.
struct State {
  sem_t semaphore;
  int32_t tokens;
  int32_t maximumCount;
  int64_t postedAt;
  int32_t timed;
};

struct Counts {
  int32_t initial;
  int32_t maximum;
  int shared;
};

State* Native(void* handle) { return static_cast<State*>(handle); }

std::atomic_ref<int32_t> Tokens(State& state) { return std::atomic_ref<int32_t>(state.tokens); }

std::atomic_ref<int64_t> PostedAt(State& state) { return std::atomic_ref<int64_t>(state.postedAt); }

std::atomic_ref<int32_t> Timed(State& state) { return std::atomic_ref<int32_t>(state.timed); }

// After a wait took a count: its token goes back, for a release to reserve.
bool Taken(void* handle) {
  Tokens(*Native(handle)).fetch_sub(1);
  return true;
}

bool InitialiseSemaphore(void* object, void* context) {
  const auto& counts = *static_cast<const Counts*>(context);
  State& state = *Native(object);
  state.maximumCount = counts.maximum;
  state.tokens = counts.initial;
  state.postedAt = 0;
  state.timed = 0;
  if (sem_init(&state.semaphore, counts.shared, static_cast<unsigned>(counts.initial)) != 0) {
    LogSystemError("Semaphore::open(): couldn't open semaphore");
    return false;
  }
  return true;
}

// A peer on another processor often answers within microseconds, sooner than
// a sleeping thread is woken: on a virtual machine a wake-up from sleep costs
// several microseconds on each side. So a wait first polls the count for a
// bounded while and only then sleeps; a count posted meanwhile is taken either
// way, since the sleep is on the same semaphore. After a few quick polls the
// poller yields its processor between polls, so that a thread it has just woken
// on the same processor (a job host's worker, say) runs instead of waiting for
// the poll to end. Polling is paid in processor time, so its bound follows the
// waits: after a peer that answered within the longest bound the next wait
// polls as long; after one that took longer (it is at work, or idle) the bound
// halves, so that one late answer does not end the polling of a busy exchange
// while a peer that keeps taking long is soon waited for asleep. How long the
// peer took is counted up to its post, not up to this waiter's wake-up, which
// on a busy machine may take longer than the bound on its own.
using PollClock = std::chrono::steady_clock;
constexpr int32_t kQuickPolls = 64;
constexpr int32_t kFewestPollNanoseconds = 1000;
constexpr int32_t kMostPollNanoseconds = 40000;

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(PollClock::now().time_since_epoch()).count();
}

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

bool Posted(sem_t* semaphore) {
  int value = 0;
  return sem_getvalue(semaphore, &value) == 0 && value > 0 && sem_trywait(semaphore) == 0;
}

// One wait's polling, and what it teaches the next: `started` is when the
// timed polling began (the quick polls before it are not worth a clock read).
class Poll {
 public:
  Poll(State& polled, std::atomic<int32_t>& pollBudget)
      : state(polled), semaphore(&polled.semaphore), budget(pollBudget) {}
  ~Poll() {
    if (timing) Timed(state).fetch_sub(1);
  }
  Poll(const Poll&) = delete;
  Poll& operator=(const Poll&) = delete;

  bool takeSoon() {
    for (int32_t i = 0; i < kQuickPolls; ++i) {
      if (Posted(semaphore)) return true;
      Pause();
    }
    Timed(state).fetch_add(1);
    timing = true;
    started = Now();
    const int64_t deadline = started + budget.load(std::memory_order_relaxed);
    do {
      sched_yield();
      if (Posted(semaphore)) {
        learn();
        return true;
      }
    } while (Now() < deadline);
    return false;
  }

  // After the count was taken by sleeping (or the wait ended otherwise): how
  // long the peer took, up to its post (or up to now when no post since).
  void learn() {
    if (!timing) return;
    Timed(state).fetch_sub(1);
    timing = false;
    const int64_t posted = PostedAt(state).load(std::memory_order_relaxed);
    const int64_t took = (posted > started ? posted : Now()) - started;
    const int32_t bound = budget.load(std::memory_order_relaxed);
    budget.store(took <= kMostPollNanoseconds ? kMostPollNanoseconds : std::max(bound / 2, kFewestPollNanoseconds),
                 std::memory_order_relaxed);
  }

 private:
  State& state;
  sem_t* semaphore;
  std::atomic<int32_t>& budget;
  int64_t started = 0;
  bool timing = false;  // counted in the state's `timed`
};

}  // namespace

bool Semaphore::open(const char* name, int32_t initialCount, int32_t maximumCount) {
  close();
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount || maximumCount > SEM_VALUE_MAX) {
    errno = EINVAL;
    LogSystemError("Semaphore::open(): couldn't open semaphore");
    return false;
  }
  Counts counts{initialCount, maximumCount, 0};
  if (name == nullptr || *name == '\0') {
    auto* state = new State;
    if (!InitialiseSemaphore(state, &counts)) {
      delete state;
      return false;
    }
    handle = state;
    return true;
  }
  counts.shared = 1;
  return openNamed(name, &counts, false);
}

bool Semaphore::openExisting(const char* name) {
  close();
  return name != nullptr && *name != '\0' && openNamed(name, nullptr, true);
}

bool Semaphore::openNamed(const char* name, const void* counts, bool existingOnly) {
  bool created = false;
  handle = OpenSharedObject(memory, "Semaphore::open()", name, sizeof(State), InitialiseSemaphore,
                            const_cast<void*>(counts), existingOnly, created);
  if (handle == nullptr) {
    if (!existingOnly || errno != ENOENT) LogSystemError("Semaphore::open(): couldn't open semaphore");
    return false;
  }
  return true;
}

int32_t Semaphore::count() const {
  int value = -1;
  if (handle == nullptr || sem_getvalue(&Native(handle)->semaphore, &value) != 0) return -1;
  return value;
}

bool Semaphore::release(int32_t count) {
  if (handle == nullptr || count <= 0) {
    errno = EINVAL;
    return false;
  }
  State& state = *Native(handle);
  auto tokens = Tokens(state);
  int32_t value = tokens.load();
  do {
    if (static_cast<int64_t>(value) + count > state.maximumCount) {
      errno = EOVERFLOW;
      return false;
    }
  } while (!tokens.compare_exchange_weak(value, value + count));
  if (Timed(state).load(std::memory_order_relaxed) > 0) PostedAt(state).store(Now(), std::memory_order_relaxed);
  for (int32_t posted = 0; posted < count; ++posted) {
    if (sem_post(&state.semaphore) != 0) {
      const int error = errno;
      tokens.fetch_sub(count - posted);
      errno = error;
      return false;
    }
  }
  return true;
}

bool Semaphore::wait() {
  if (handle == nullptr) {
    errno = EINVAL;
    return false;
  }
  sem_t* const semaphore = &Native(handle)->semaphore;
  Poll poll(*Native(handle), polls);
  if (!poll.takeSoon()) {
    while (sem_wait(semaphore) != 0) {
      if (errno != EINTR) return false;
    }
    poll.learn();
  }
  return Taken(handle);
}

bool Semaphore::waitFor(int32_t milliseconds) {
  if (handle == nullptr || milliseconds < 0) {
    errno = EINVAL;
    return false;
  }
  // The monotonic clock: a change of the wall clock neither stretches nor cuts
  // the wait.
  sem_t* const semaphore = &Native(handle)->semaphore;
  Poll poll(*Native(handle), polls);
  if (milliseconds > 0 && poll.takeSoon()) return Taken(handle);
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += milliseconds / 1000;
  deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    ++deadline.tv_sec;
    deadline.tv_nsec -= 1000000000L;
  }
  while (sem_clockwait(semaphore, CLOCK_MONOTONIC, &deadline) != 0) {
    if (errno != EINTR) {
      if (milliseconds > 0) poll.learn();
      return false;
    }
  }
  if (milliseconds > 0) poll.learn();
  return Taken(handle);
}

bool Semaphore::tryWait() {
  if (handle == nullptr) return false;
  while (sem_trywait(&Native(handle)->semaphore) != 0) {
    if (errno != EINTR) return false;
  }
  return Taken(handle);
}

bool Semaphore::close() {
  if (handle == nullptr) return true;
  LogDetail("Semaphore::close(): closing semaphore");
  return CloseSharedObject(
      memory, handle,
      [](void* state) {
        sem_destroy(&Native(state)->semaphore);
        delete Native(state);
      },
      "Semaphore::close(): couldn't close semaphore");
}
