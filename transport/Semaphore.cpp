#include "transport/Semaphore.h"

#include <sched.h>
#include <sys/prctl.h>
#include <semaphore.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <limits>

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
// tens of microseconds. So a wait first polls the count; a count posted
// meanwhile is taken either way, since any sleep is on the same semaphore.
// After a few quick polls the poller yields its processor between polls, so
// that a thread it has just woken on the same processor (a job host's worker,
// say) runs instead of waiting for the poll to end.
//
// Polling is paid in processor time, and sleeping until the post in wake-up
// time, which a short job cannot hide. So each semaphore learns in each
// process how long its peer takes to answer (`expected`, counted up to the
// peer's post, not up to this waiter's wake-up) and how late a timed sleep
// wakes past its time (`lateness`). A wait whose answer is due soon polls all
// the way; one due later naps on the semaphore until shortly before the answer
// is due, early enough for the wake-up to end in time, and polls from there: a
// long job costs the wake-up's processor time and a few microseconds of
// polling, never the wake-up's delay. A post during the nap wakes the waiter,
// as a sleep does. A wait that outlasts its polling sleeps until the post.
using PollClock = std::chrono::steady_clock;
constexpr int32_t kQuickPolls = 64;
// A wait due within this polls on for up to this long before it sleeps.
constexpr int64_t kMostPollNanoseconds = 40000;
// A nap shorter than this costs more than its polling would.
constexpr int64_t kShortestNapNanoseconds = 5000;
// The margin a nap leaves before the answer is due, for the peer's jitter: a
// fixed part and a 32nd of the wait; beyond the answer's time a waiter polls
// a quarter of the wait more. Both have bounds. A nap costs some 15 us of
// processor time on a virtual machine, so what is left for polling in half of
// a 50 us wait is only a few microseconds.
constexpr int64_t kMarginNanoseconds = 1000;
constexpr int64_t kMostMarginNanoseconds = 10000;
constexpr int64_t kMostOverrunNanoseconds = 20000;
constexpr int64_t kLongestExpectedNanoseconds = 1000000000;
// A later answer raises the expectation by half the difference, but by no
// more than half of it and this, so that one wait held up by the machine's
// other work does not send the next one into a nap past its answer.
constexpr int64_t kGrowthNanoseconds = 10000;
// The nap's timer fires this much past its time at most (the thread's own
// slack is restored after the nap): the default of 50 us would make every
// nap late by that.
constexpr unsigned long kNapSlackNanoseconds = 1000;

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

timespec AtNanoseconds(int64_t when) {
  return timespec{static_cast<time_t>(when / 1000000000), static_cast<long>(when % 1000000000)};
}

// Sleeps on the semaphore until `until` on the monotonic clock; true when a
// count was taken, false at the time (errno ETIMEDOUT) or on a failure.
bool SleepUntil(sem_t* semaphore, int64_t until) {
  const timespec deadline = AtNanoseconds(until);
  while (sem_clockwait(semaphore, CLOCK_MONOTONIC, &deadline) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// One wait's polling, and what it teaches the next: `started` is when the
// timed polling began (the quick polls before it are not worth a clock read).
class Poll {
 public:
  Poll(State& polled, Semaphore::Learned& learnedHere)
      : state(polled), semaphore(&polled.semaphore), learned(learnedHere) {}
  ~Poll() {
    if (timing) Timed(state).fetch_sub(1);
  }
  Poll(const Poll&) = delete;
  Poll& operator=(const Poll&) = delete;

  // Takes a count that comes before its polling ends or before `limit`
  // (monotonic nanoseconds); false when none came, and the caller sleeps.
  bool takeSoon(int64_t limit) {
    for (int32_t i = 0; i < kQuickPolls; ++i) {
      if (Posted(semaphore)) {
        if (learned.expected.load(std::memory_order_relaxed) != 0) learned.expected.store(0, std::memory_order_relaxed);
        return true;
      }
      Pause();
    }
    Timed(state).fetch_add(1);
    timing = true;
    started = Now();
    const int64_t expected = learned.expected.load(std::memory_order_relaxed);
    const int64_t lateness = learned.lateness.load(std::memory_order_relaxed);
    const int64_t due = started + expected;
    const int64_t margin = std::min(kMarginNanoseconds + expected / 32, kMostMarginNanoseconds);
    const int64_t wake = due - lateness - margin;
    int64_t pollEnd = std::max(due + std::min(kMarginNanoseconds + expected / 4, kMostOverrunNanoseconds),
                               started + kMostPollNanoseconds);
    if (wake - started >= kShortestNapNanoseconds) {
      if (nap(std::min(wake, limit))) return true;
      if (wake >= limit) return false;
      const int64_t late = Now() - wake;
      learned.lateness.store(std::clamp(lateness + (late - lateness) / 4, int64_t{0}, kMostPollNanoseconds),
                             std::memory_order_relaxed);
      // After a nap the polling ends in the overrun past the answer's time.
      pollEnd = due + std::min(kMarginNanoseconds + expected / 4, kMostOverrunNanoseconds);
    }
    pollEnd = std::min(pollEnd, limit);
    do {
      sched_yield();
      if (Posted(semaphore)) {
        learn();
        return true;
      }
    } while (Now() < pollEnd);
    return false;
  }

  // After the count was taken (or the wait ended otherwise): how long the peer
  // took, up to its post (or up to now when no post since). An answer sooner
  // than expected is believed at once, since a nap past it costs a wake-up;
  // a later one moves the expectation half the way, since polling past it costs
  // only processor time.
  void learn() {
    if (!timing) return;
    Timed(state).fetch_sub(1);
    timing = false;
    const int64_t posted = PostedAt(state).load(std::memory_order_relaxed);
    const int64_t took = std::min((posted > started ? posted : Now()) - started, kLongestExpectedNanoseconds);
    const int64_t expected = learned.expected.load(std::memory_order_relaxed);
    learned.expected.store(
        took <= expected ? took : expected + std::min((took - expected) / 2, kGrowthNanoseconds + expected / 2),
        std::memory_order_relaxed);
  }

 private:
  // Sleeps on the semaphore until `until` with a fine timer; true when a count
  // was taken meanwhile.
  bool nap(int64_t until) {
    const int slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    const bool fine = slack > 0 && static_cast<unsigned long>(slack) > kNapSlackNanoseconds &&
                      prctl(PR_SET_TIMERSLACK, kNapSlackNanoseconds, 0, 0, 0) == 0;
    const bool taken = SleepUntil(semaphore, until);
    const int error = errno;
    if (fine) prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(slack), 0, 0, 0);
    errno = error;
    if (taken) learn();
    return taken;
  }

  State& state;
  sem_t* semaphore;
  Semaphore::Learned& learned;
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
  Poll poll(*Native(handle), learned);
  if (!poll.takeSoon(std::numeric_limits<int64_t>::max())) {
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
  const int64_t limit = Now() + int64_t{milliseconds} * 1000000;
  Poll poll(*Native(handle), learned);
  if (milliseconds > 0 && poll.takeSoon(limit)) return Taken(handle);
  const bool taken = SleepUntil(&Native(handle)->semaphore, limit);
  const int error = errno;
  if (milliseconds > 0) poll.learn();
  errno = error;
  return taken && Taken(handle);
}

bool Semaphore::tryWait() {
  if (handle == nullptr) return false;
  while (sem_trywait(&Native(handle)->semaphore) != 0) {
    if (errno != EINTR) return false;
  }
  return Taken(handle);
}

bool Semaphore::ring() {
  if (handle == nullptr) {
    errno = EINVAL;
    return false;
  }
  if (count() > 0) return true;
  if (release(1)) return true;
  if (errno != EOVERFLOW) return false;
  // Nothing there, yet the counts are reserved up to the maximum: by releases
  // and waits that a process's death cut short.
  Tokens(*Native(handle)).store(0);
  return release(1);
}

int32_t Semaphore::drain() {
  if (handle == nullptr) return 0;
  int32_t taken = 0;
  for (;;) {
    if (sem_trywait(&Native(handle)->semaphore) == 0) {
      ++taken;
    } else if (errno != EINTR) {
      break;
    }
  }
  Tokens(*Native(handle)).store(0);
  return taken;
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
