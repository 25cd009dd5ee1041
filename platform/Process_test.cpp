#include "platform/Process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The id is kept after the first question: a forked child must not answer
// with its parent's, or what it holds in a queue would never be given back.
TEST(ProcessTest, ForkedChildKnowsItsOwnId) {
  ASSERT_EQ(platform::CurrentProcessId(), getpid());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(platform::CurrentProcessId() == getpid() && platform::IsProcessAlive(getppid()) ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(platform::CurrentProcessId(), getpid());
  EXPECT_FALSE(platform::IsProcessAlive(child));
}

}  // namespace
