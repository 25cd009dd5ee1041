/*
 * Exercises Semaphore on unnamed objects, on named ones raced by threads, and on named ones shared
 * with a child process. A child role runs in a second copy of the test binary, gets the object
 * names through `args` and reports through its exit code, which the parent expects to be 0.
 * Several tests finish by probing the ends of the range: a tryWait that must fail shows that no
 * count is left over, and a release that must fail shows that the maximum still holds.
 */
#include "transport/Semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/logging/LogCapture.h"
#include "transport/TestProcess.h"

namespace {

// Opens the parent's semaphore with other counts, which must not apply: the
// count is the creator's 0 and the maximum its 2.
KELVU_CHILD_ROLE(ReleaseToMaximum) {
  Semaphore semaphore;
  CHILD_EXPECT(semaphore.open(args.at(0).c_str(), 7, 9));
  CHILD_EXPECT(!semaphore.tryWait());
  // Both counts stay behind when this process ends; the parent then takes them, which shows that
  // they live in the shared object and not with their releaser.
  CHILD_EXPECT(semaphore.release(2));
  CHILD_EXPECT(!semaphore.release(1) && errno == EOVERFLOW);
  return 0;
}

// Answers each count on "ping" with one on "pong", `rounds` times.
KELVU_CHILD_ROLE(PingPong) {
  Semaphore ping;
  Semaphore pong;
  CHILD_EXPECT(ping.open(args.at(0).c_str(), 0, 1) && pong.open(args.at(1).c_str(), 0, 1));
  for (int round = std::stoi(args.at(2)); round > 0; --round) {
    CHILD_EXPECT(ping.wait());
    // Cannot pass the maximum of 1, because the parent takes each pong before it posts the next
    // ping.
    CHILD_EXPECT(pong.release(1));
  }
  return 0;
}

// Adds nothing to its base, whose destructor looks for leftover objects after the test body's own
// semaphores are gone, so a name that close failed to remove fails the test.
class SemaphoreTest : public SharedObjectTest {};

TEST_F(SemaphoreTest, TryWaitTakesOnlyWhatIsThere) {
  for (const char* name : {static_cast<const char*>(nullptr), "try"}) {
    // The null entry becomes an empty name, which open takes as unnamed, so both kinds go through
    // the same steps.
    const std::string objectName = name != nullptr ? UniqueObjectName(name) : std::string();
    Semaphore semaphore;
    ASSERT_TRUE(semaphore.open(objectName.c_str(), 0, 3));
    EXPECT_FALSE(semaphore.tryWait());
    EXPECT_TRUE(semaphore.release(1));
    EXPECT_TRUE(semaphore.tryWait());
    EXPECT_FALSE(semaphore.tryWait());
  }
}

TEST_F(SemaphoreTest, WaitForEndsWithACountOrAtItsLimit) {
  Semaphore semaphore;
  ASSERT_TRUE(semaphore.open(UniqueObjectName("timed").c_str(), 0, 1));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(semaphore.waitFor(50));
  EXPECT_EQ(errno, ETIMEDOUT);
  // Only the lower bound is checked, since a busy machine may wake the waiter late.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
  EXPECT_FALSE(semaphore.waitFor(-1));

  std::thread releaser([&] { semaphore.release(1); });
  // The release may come before or during this wait; the result is the same. The long limit only
  // keeps a lost count from hanging the test.
  EXPECT_TRUE(semaphore.waitFor(60000));
  releaser.join();
  // The count taken is given back to the maximum.
  EXPECT_TRUE(semaphore.release(1));
  EXPECT_FALSE(semaphore.release(1));
}

TEST_F(SemaphoreTest, MaximumCountIsHonoured) {
  Semaphore semaphore;
  ASSERT_TRUE(semaphore.open(nullptr, 1, 3));
  // 1 + 3 would pass 3, so nothing is added, not even the part that fits: the release of 2 below
  // succeeds only from a count of 1.
  EXPECT_FALSE(semaphore.release(3));
  EXPECT_EQ(errno, EOVERFLOW);
  EXPECT_TRUE(semaphore.release(2));
  EXPECT_FALSE(semaphore.release(1));
  // Zero is refused too, although it would not raise the count.
  EXPECT_FALSE(semaphore.release(0));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(semaphore.tryWait());
  EXPECT_FALSE(semaphore.tryWait());
}

TEST_F(SemaphoreTest, RacingReleasesStopAtTheMaximum) {
  Semaphore semaphore;
  ASSERT_TRUE(semaphore.open(UniqueObjectName("race").c_str(), 0, 3));
  std::atomic<int> released{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) released += semaphore.release(1) ? 1 : 0;
    });
  }
  for (auto& thread : threads) thread.join();
  // Nobody takes a count meanwhile, so of the 8 x 200 = 1600 attempts exactly 3 may succeed.
  EXPECT_EQ(released, 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(semaphore.tryWait());
  EXPECT_FALSE(semaphore.tryWait());
  // Fits only if the refused releases left nothing reserved.
  EXPECT_TRUE(semaphore.release(3));
}

// Waiters that poll before they sleep, against releasers held back by the
// maximum: every count is taken once, and the maximum is whole afterwards.
TEST_F(SemaphoreTest, BusyWaitersTakeEveryCountOnce) {
  constexpr int kPairs = 4;
  constexpr int kCounts = 2000;
  Semaphore semaphore;
  ASSERT_TRUE(semaphore.open(UniqueObjectName("busy").c_str(), 0, 2));
  std::atomic<int> taken{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kPairs; ++t) {
    threads.emplace_back([&, t] {
      // Even pairs wait without a limit, odd ones with one. Waiters and releasers run the same
      // number of rounds, 4 x 2000 = 8000 in all, so a lost count shows as a hang or as a total
      // that is too small.
      for (int i = 0; i < kCounts; ++i) taken += (t % 2 == 0 ? semaphore.wait() : semaphore.waitFor(60000)) ? 1 : 0;
    });
    threads.emplace_back([&] {
      for (int i = 0; i < kCounts; ++i) {
        while (!semaphore.release(1)) std::this_thread::yield();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(taken, kPairs * kCounts);
  EXPECT_FALSE(semaphore.tryWait());
  EXPECT_TRUE(semaphore.release(2));
  EXPECT_FALSE(semaphore.release(1));
}

// A waiter whose peer has kept taking long naps until shortly before the
// answer is due; a count posted early still ends the nap, and a wait's limit
// still ends the wait, however long the nap would be. Each check has a
// semaphore of its own, taught alike, since each wait teaches the next.
TEST_F(SemaphoreTest, ALongExpectedWaitEndsAtAnEarlyPostOrItsLimit) {
  using std::chrono::milliseconds;
  using Clock = std::chrono::steady_clock;
  enum Check { kEarlyPost, kEarlyPostTimed, kLimit };
  const auto releaseAfter = [](Semaphore& semaphore, milliseconds delay) {
    return std::thread([&semaphore, delay] {
      std::this_thread::sleep_for(delay);
      semaphore.release(1);
    });
  };
  Semaphore semaphores[3];
  Clock::duration took[3];
  bool result[3];
  int error[3];
  std::vector<std::thread> checks;
  // Teaching takes about 20 x 1 + 14 x 300 ms = 4.2 s, and the checks run side by side to spend
  // that once. Each thread writes only the array elements of its own check, and they are read
  // after the joins, so no lock is needed.
  for (const Check check : {kEarlyPost, kEarlyPostTimed, kLimit}) {
    Semaphore& semaphore = semaphores[check];
    ASSERT_TRUE(semaphore.open(UniqueObjectName("nap").c_str(), 0, 1));
    checks.emplace_back([&, check] {
      // Each wait learns its peer a little slower, up to some 300 ms.
      for (int i = 0; i < 34; ++i) {
        std::thread releaser = releaseAfter(semaphore, milliseconds(i < 20 ? 1 : 300));
        // A failure is noted without leaving the lambda, because destroying `releaser` before its
        // join would end the process.
        if (i % 2 == 0 ? !semaphore.wait() : !semaphore.waitFor(60000)) ADD_FAILURE() << "teaching " << i;
        releaser.join();
      }
      // The limit's check has nothing released.
      std::thread releaser;
      if (check != kLimit) releaser = releaseAfter(semaphore, milliseconds(5));
      const auto start = Clock::now();
      result[check] = check == kEarlyPost ? semaphore.wait() : semaphore.waitFor(check == kLimit ? 10 : 60000);
      took[check] = Clock::now() - start;
      // errno belongs to this thread, so it is copied here, before the join could change it.
      error[check] = errno;
      if (releaser.joinable()) releaser.join();
    });
  }
  for (auto& thread : checks) thread.join();
  for (const Check check : {kEarlyPost, kEarlyPostTimed, kLimit}) {
    EXPECT_EQ(result[check], check != kLimit) << check;
    // Only the limit's check tests errno; the others compare the value with itself.
    EXPECT_EQ(error[check], check == kLimit ? ETIMEDOUT : error[check]) << check;
    // 100 ms lies between the 5 or 10 ms at which each wait should end and the nap of nearly 300
    // ms that it must not sleep through.
    EXPECT_LT(took[check], milliseconds(100)) << check;
  }
}

TEST_F(SemaphoreTest, CountsAreSharedWithAnotherProcess) {
  const std::string name = UniqueObjectName("shared");
  Semaphore semaphore;
  ASSERT_TRUE(semaphore.open(name.c_str(), 0, 2));
  ASSERT_EQ(RunChild("ReleaseToMaximum", {name}), 0);
  EXPECT_TRUE(semaphore.tryWait());
  EXPECT_TRUE(semaphore.tryWait());
  EXPECT_FALSE(semaphore.tryWait());
}

TEST_F(SemaphoreTest, WaitSleepsUntilAnotherProcessReleases) {
  const std::string ping = UniqueObjectName("ping");
  const std::string pong = UniqueObjectName("pong");
  Semaphore pingSemaphore;
  Semaphore pongSemaphore;
  // Both exist before the child starts, so the child opens them and creates neither.
  ASSERT_TRUE(pingSemaphore.open(ping.c_str(), 0, 1) && pongSemaphore.open(pong.c_str(), 0, 1));
  ChildProcess child;
  ASSERT_TRUE(child.start("PingPong", {ping, pong, "100"}));
  for (int round = 0; round < 100; ++round) {
    ASSERT_TRUE(pingSemaphore.release(1));
    ASSERT_TRUE(pongSemaphore.wait());
  }
  EXPECT_EQ(child.wait(), 0);
}

TEST_F(SemaphoreTest, RefusesImpossibleCounts) {
  struct Counts {
    int32_t initial;
    int32_t maximum;
  };
  // An initial count above the maximum, a maximum of zero and a negative initial count.
  for (const Counts counts : {Counts{3, 2}, Counts{0, 0}, Counts{-1, 2}}) {
    Semaphore semaphore;
    EXPECT_FALSE(semaphore.open(nullptr, counts.initial, counts.maximum)) << counts.initial << "/" << counts.maximum;
    EXPECT_FALSE(semaphore.isOpen());
  }
  testlog::LogCapture log;
  Semaphore neverOpened;
  EXPECT_TRUE(neverOpened.close());
  EXPECT_EQ(log.Messages(), std::vector<std::string>{});
  EXPECT_FALSE(neverOpened.wait());
  EXPECT_FALSE(neverOpened.open("a/b", 0, 1));
  EXPECT_TRUE(log.Contains("Semaphore::open(): couldn't open semaphore"));
  // The refused name above leaves the object usable for another open.
  ASSERT_TRUE(neverOpened.open(nullptr, 0, 1));
  EXPECT_TRUE(neverOpened.close());
  EXPECT_TRUE(log.Contains("Semaphore::close(): closing semaphore"));
}

}  // namespace
