#include "transport/Mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/SystemError.h"
#include "tests/logging/LogCapture.h"
#include "transport/SharedMemory.h"
#include "transport/Semaphore.h"
#include "transport/TestProcess.h"

namespace {

using namespace std::chrono_literals;

// Takes the mutex, says so on the semaphore, and dies a moment later with the
// lock held.
KELVU_CHILD_ROLE(DieHoldingMutex) {
  Mutex mutex;
  Semaphore held;
  CHILD_EXPECT(mutex.create(args.at(0).c_str(), false) && held.open(args.at(1).c_str(), 0, 1));
  CHILD_EXPECT(mutex.lock());
  CHILD_EXPECT(held.release(1));
  std::this_thread::sleep_for(100ms);
  std::_Exit(0);
}

KELVU_CHILD_ROLE(LockAndUnlock) {
  Mutex mutex;
  CHILD_EXPECT(mutex.create(args.at(0).c_str(), false));
  CHILD_EXPECT(mutex.acquire() == Mutex::kLocked);
  CHILD_EXPECT(mutex.unlock());
  return 0;
}

// Whether another thread gets the mutex within `wait`; that thread's attempt
// is ended by `finish` (which must free the mutex) before returning. A short
// wait shows that it does not; one that must succeed gets a long one, which
// ends as soon as it has.
template <typename Finish>
bool OtherThreadLocks(Mutex& mutex, Finish finish, std::chrono::milliseconds wait = 50ms) {
  std::atomic<bool> locked{false};
  std::thread other([&] {
    if (mutex.lock()) {
      locked = true;
      mutex.unlock();
    }
  });
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!locked && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  const bool lockedAtOnce = locked;
  finish();
  other.join();
  EXPECT_TRUE(locked);
  return lockedAtOnce;
}

class MutexTest : public SharedObjectTest {};

TEST_F(MutexTest, HolderMayLockAgainAndOthersWait) {
  for (const char* what : {static_cast<const char*>(nullptr), "recursive"}) {
    const std::string name = what != nullptr ? UniqueObjectName(what) : std::string();
    Mutex mutex;
    ASSERT_TRUE(mutex.create(name.c_str(), false));
    ASSERT_TRUE(mutex.lock());
    ASSERT_TRUE(mutex.lock());
    // Every lock needs its unlock: after one unlock the mutex is still held.
    ASSERT_TRUE(mutex.unlock());
    EXPECT_FALSE(OtherThreadLocks(mutex, [&] { mutex.unlock(); })) << name;
    EXPECT_TRUE(OtherThreadLocks(mutex, [] {}, 60s)) << name;
  }
}

TEST_F(MutexTest, InitialOwnerHoldsANewMutexOnly) {
  const std::string name = UniqueObjectName("owner");
  Mutex creator;
  ASSERT_TRUE(creator.create(name.c_str(), true));
  Mutex opener;
  ASSERT_TRUE(opener.create(name.c_str(), true));
  EXPECT_FALSE(OtherThreadLocks(opener, [&] { creator.unlock(); }));
}

TEST_F(MutexTest, DeadOwnerLeavesAnAbandonedButUsableMutex) {
  const std::string name = UniqueObjectName("abandoned");
  const std::string held = UniqueObjectName("held");
  Mutex mutex;
  Semaphore heldSemaphore;
  ASSERT_TRUE(mutex.create(name.c_str(), false));
  ASSERT_TRUE(heldSemaphore.open(held.c_str(), 0, 1));
  ChildProcess child;
  ASSERT_TRUE(child.start("DieHoldingMutex", {name, held}));
  ASSERT_TRUE(heldSemaphore.wait());
  testlog::LogCapture log;
  // Blocks until the owner has died, then holds the lock.
  EXPECT_EQ(mutex.acquire(), Mutex::kAbandoned);
  EXPECT_TRUE(log.Contains("Mutex::lock(): mutex abandoned by its owner"));
  EXPECT_EQ(child.wait(), 0);
  EXPECT_FALSE(OtherThreadLocks(mutex, [&] { mutex.unlock(); }));
  EXPECT_TRUE(mutex.lock());
  EXPECT_TRUE(mutex.unlock());
  EXPECT_EQ(RunChild("LockAndUnlock", {name}), 0);
}

TEST_F(MutexTest, UnusableMutexFails) {
  Mutex mutex;
  EXPECT_TRUE(mutex.close());
  EXPECT_EQ(mutex.acquire(), Mutex::kFailed);
  EXPECT_FALSE(mutex.unlock());
  EXPECT_FALSE(mutex.create("a/b", false));
  EXPECT_FALSE(mutex.isCreated());
}

// A refusal that no system call reported still logs its cause, never the
// "Success" of an errno that nothing set.
TEST_F(MutexTest, RefusedNamesAndForeignObjectsLogTheirCause) {
  const std::string foreign = UniqueObjectName("foreign");
  SharedMemory small;
  bool created = false;
  ASSERT_TRUE(small.create(foreign.c_str(), 8, created) && created);
  const std::string tooLong(300, 'x');
  struct Refusal {
    const char* name;
    int error;
  };
  for (const Refusal& refusal : {Refusal{"a/b", EINVAL}, Refusal{tooLong.c_str(), ENAMETOOLONG},
                                 Refusal{foreign.c_str(), EINVAL}}) {
    SCOPED_TRACE(refusal.name);
    testlog::LogCapture log;
    const std::string cause = ": " + platform::SystemErrorText(refusal.error);
    errno = 0;
    Mutex mutex;
    EXPECT_FALSE(mutex.create(refusal.name, false));
    EXPECT_TRUE(log.Contains("Mutex::create(): couldn't create mutex" + cause)) << testing::PrintToString(log.Messages());
    errno = 0;
    Semaphore semaphore;
    EXPECT_FALSE(semaphore.open(refusal.name, 0, 1));
    EXPECT_TRUE(log.Contains("Semaphore::open(): couldn't open semaphore" + cause))
        << testing::PrintToString(log.Messages());
  }
}

}  // namespace
