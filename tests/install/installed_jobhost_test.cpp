// The job host as it is installed: started from its prefix with no logging
// directory, it finds the logging library and the engines in the prefix's
// library directory, and its configuration in its working directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "jobhost/testing/JobHostFixture.h"
#include "tests/logging/LogCapture.h"

namespace {

using namespace jobhost_testing;
using namespace std::chrono_literals;

TEST(InstalledJobHostTest, FindsItsLoggingLibraryAndEnginesInItsPrefix) {
  testlog::ScratchDirectory work;
  const std::string logFile = work.path() + "host.log";
  work.Write("log4cpp.properties", testlog::CaptureProperties(logFile, "INFO"));
  QueueClient client(kMessageSize);
  ASSERT_TRUE(client.IsOpen());
  JobHostProcess host(std::string(KELVU_INSTALLED_PREFIX) + "/bin/jobhost");
  ASSERT_TRUE(host.Start({client.Name(), "1", std::to_string(kMessageSize), "0"}, work.path()));

  const Reply created = client.Execute(NewHandleJob());
  ASSERT_EQ(created.result, 1);
  const int32_t handle = LongOf(created.cells[3]);
  EXPECT_EQ(client.Execute(SetTextJob(handle, "Title", "Rechnung")).result, 1);
  const Reply read = client.Execute(GetTextJob(handle, "Title"));
  ASSERT_EQ(read.cells.size(), 5u);
  EXPECT_EQ(Text(read.cells[4]), "Rechnung");

  ASSERT_TRUE(client.SendKill());
  EXPECT_EQ(host.WaitForExit(10s), 0) << host.ErrorOutput();
  const auto lines = testlog::ReadLines(logFile);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Server INFO Server thread started"), lines.end())
      << testing::PrintToString(lines);
}

}  // namespace
