/*
 * Checks that Create calls run on a thread other than the caller's, with a semaphore to signal
 * that run got that far.
 */
#include "transport/Thread.h"

#include <gtest/gtest.h>

#include <thread>

#include "transport/Semaphore.h"

namespace {

class Worker : public Thread {
 public:
  uint32_t run() override {
    ranOn = std::this_thread::get_id();
    done.release(1);
    return 7;
  }

  std::thread::id ranOn;
  Semaphore done;
};

TEST(ThreadTest, CreateRunsTheObjectOnAThreadOfItsOwn) {
  // Threads are never joined: the worker outlives the test.
  static Worker worker;
  ASSERT_TRUE(worker.done.open(nullptr, 0, 1));
  ASSERT_TRUE(worker.Create());
  // ranOn is written before the release, so it may be read after this wait.
  ASSERT_TRUE(worker.done.wait());
  EXPECT_NE(worker.ranOn, std::this_thread::get_id());
}

}  // namespace
