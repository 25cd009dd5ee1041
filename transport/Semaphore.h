// A counting semaphore with a maximum count, named (shared by every process
// that opens the name) or unnamed (private to the process).
#pragma once

#include <atomic>
#include <cstdint>

#include "transport/SharedMemory.h"

class Semaphore {
 public:
  Semaphore() = default;
  ~Semaphore() { close(); }
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  // Creates the semaphore, or opens the existing one of that name (then the
  // counts given are not applied). Null or empty: unnamed.
  bool open(const char* name, int32_t initialCount, int32_t maximumCount);
  // Opens the existing named semaphore and never makes one; false, without a
  // log line, when there is none (errno ENOENT).
  bool openExisting(const char* name);
  // Raises the count by `count`; false (errno EOVERFLOW) when that would pass
  // the maximum count, and then the count is unchanged. Logs nothing: the
  // caller knows what the failure means.
  bool release(int32_t count);
  // Waits without a time limit.
  bool wait();
  // Waits at most `milliseconds`; false (errno ETIMEDOUT) when no count came.
  bool waitFor(int32_t milliseconds);
  // Takes one count when one is there; false at once when none is.
  bool tryWait();
  // For a semaphore that wakes sleepers who then look for themselves: posts
  // one count unless one is there already. The maximum count is not what
  // stops it, since a process that died inside a release or a wait may have
  // left its count reserved.
  bool ring();
  // Takes every count there without waiting and forgets what dead processes
  // left reserved; the number taken. For a caller that knows nobody else
  // releases or waits meanwhile.
  int32_t drain();
  bool isOpen() const { return handle != nullptr; }
  // The counts there now, for checks of a quiet queue; -1 when not open.
  int32_t count() const;
  bool close();

  // What this process's waits have learned of this semaphore, in nanoseconds:
  // how long after a wait began its count was posted, and how late a timed
  // sleep wakes past its time.
  struct Learned {
    std::atomic<int64_t> expected{0};
    std::atomic<int64_t> lateness{20000};
  };

 private:
  bool openNamed(const char* name, const void* counts, bool existingOnly);

  void* handle = nullptr;  // the semaphore's state
  Learned learned;
  SharedMemory memory;  // holds a named semaphore
};
