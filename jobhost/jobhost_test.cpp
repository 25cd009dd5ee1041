// The job host as a real process on a real queue: start-up, command line,
// serving jobs and the kill message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "jobhost/testing/JobHostFixture.h"

namespace {

using namespace jobhost_testing;
using namespace std::chrono_literals;

TEST_F(JobHostTest, StartsItsWorkersServesJobsAndEndsOnTheKillMessage) {
  StartHost(2);
  const Reply created = client.Execute(NewHandleJob());
  ASSERT_TRUE(created.received);
  EXPECT_EQ(created.result, 1);
  EXPECT_EQ(created.channel2Server, 0);
  ASSERT_EQ(created.cells.size(), 4u);
  const int32_t handle = LongOf(created.cells[3]);
  EXPECT_NE(handle, 0);

  EXPECT_EQ(client.Execute(SetTextJob(handle, "Title", "Rechnung 4711")).result, 1);
  const Reply read = client.Execute(GetTextJob(handle, "Title"));
  EXPECT_EQ(read.result, 1);
  ASSERT_EQ(read.cells.size(), 5u);
  EXPECT_EQ(Text(read.cells[4]), "Rechnung 4711");

  EXPECT_TRUE(WaitForServerLine("Server thread started", 2));
  EXPECT_EQ(CountServerLines("Server thread started"), 2u);
  StopHost();
  EXPECT_EQ(CountServerLines("Received kill yourself message"), 1u);
  EXPECT_TRUE(HasServerLine("Closed MQ"));
}

// The kill message may overtake a worker that has sent its reply but not yet
// given its count back to the pool; the host still ends in order.
TEST_F(JobHostTest, AKillMessageRightAfterAReplyStillClosesTheQueue) {
  constexpr size_t kRounds = 20;
  for (size_t round = 0; round < kRounds; ++round) {
    QueueClient roundClient(kMessageSize);
    JobHostProcess roundHost;
    ASSERT_TRUE(roundHost.Start({roundClient.Name(), "1", std::to_string(kMessageSize), "-", log.directory()}));
    ASSERT_EQ(roundClient.Execute(NewHandleJob()).result, 1);
    ASSERT_TRUE(roundClient.SendKill());
    ASSERT_EQ(roundHost.WaitForExit(20s), 0) << roundHost.ErrorOutput();
  }
  EXPECT_EQ(CountServerLines("Closed MQ"), kRounds);
  EXPECT_FALSE(HasServerLine("Server threads still busy"));
}

TEST_F(JobHostTest, AFailedJobIsAReplyWithResultZeroAndTheHostGoesOn) {
  StartHost(1);
  const Reply failed = client.Execute({"noSuchJob", LongCell(0), "format", "Title", "x"});
  ASSERT_TRUE(failed.received);
  EXPECT_EQ(failed.result, 0);
  EXPECT_EQ(failed.cells.size(), 5u);
  EXPECT_EQ(client.Execute(NewHandleJob()).result, 1);
  StopHost();
}

TEST_F(JobHostTest, ARequestThatNamesTheRequestTypeAsAChannelIsRefused) {
  StartHost(1);
  ASSERT_TRUE(client.SendFrame({REQUEST_TYPE, REQUEST_TYPE, 77, NewHandleJob()}));
  ASSERT_TRUE(client.SendFrame({REQUEST_TYPE, 78, REQUEST_TYPE, NewHandleJob()}));
  EXPECT_EQ(client.Execute(NewHandleJob()).result, 1);
  EXPECT_EQ(CountServerLines("Request refused"), 2u);
  EXPECT_EQ(CountServerLines("activating thread"), 1u);
  StopHost();
}

// More requests in flight than workers, each larger than the queue: the host
// keeps taking requests out of the queue while its workers are busy, so that
// their replies find free blocks.
TEST_F(JobHostTest, RequestsLargerThanTheQueueFromMoreThreadsThanWorkersAreAllServed) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 3;
  QueueClient small(kMessageSize, 8);
  ASSERT_TRUE(host.Start({small.Name(), "2", std::to_string(kMessageSize), "-", log.directory()}));
  std::vector<int32_t> handles;
  for (int i = 0; i < kThreads; ++i) {
    const Reply created = small.Execute(NewHandleJob());
    ASSERT_EQ(created.cells.size(), 4u);
    handles.push_back(LongOf(created.cells[3]));
  }
  const std::string value(300 * 1024, 'v');
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::unique_ptr<BackgroundJob>> jobs;
    for (int32_t handle : handles) {
      jobs.push_back(std::make_unique<BackgroundJob>(small, SetTextJob(handle, "Title", value)));
    }
    for (auto& job : jobs) {
      if (!job->Done(30s)) {
        // The client's own threads are stuck in the queue: nothing could end them.
        std::fprintf(stderr, "the host and its client no longer move\n");
        std::abort();
      }
      const Reply reply = job->Get();
      EXPECT_EQ(reply.result, 1);
      ASSERT_EQ(reply.cells.size(), 5u);
      EXPECT_EQ(reply.cells[4].size(), value.size());
    }
  }
  // Every request is received, then activated on a worker that wakes for it.
  constexpr size_t kRequests = kThreads * (kRounds + 1);
  EXPECT_EQ(CountServerLines("Received request"), kRequests);
  EXPECT_EQ(CountServerLines("activating thread"), kRequests);
  EXPECT_EQ(CountServerLines("woke up"), kRequests);
  ASSERT_TRUE(small.SendKill());
  EXPECT_EQ(host.WaitForExit(10s), 0);
}

// A request frame refused at its first window (it announces more than a
// frame carries) is dropped whole, and the host reads the next one from its
// start.
TEST_F(JobHostTest, ARefusedRequestFrameIsDroppedWholeAndTheHostGoesOn) {
  StartHost(1);
  std::string first(kMessageSize, 'x');
  const uint32_t header[] = {901, 900, 2, 0x50000000, 0x50000000};
  std::memcpy(first.data(), header, sizeof header);
  ASSERT_TRUE(client.SendWindow(REQUEST_TYPE, first));
  // The rest of a request comes on its callback-answer channel.
  ASSERT_TRUE(client.SendWindow(901, std::string(kMessageSize, 'y')));
  ASSERT_TRUE(client.SendWindow(901, std::string(10, 'z')));
  EXPECT_EQ(client.Execute(NewHandleJob()).result, 1);
  EXPECT_TRUE(HasServerLine("dropped 2 further windows of the failed frame"));
  EXPECT_FALSE(HasServerLine("shutting down server"));
  StopHost();
}

// The first window of a request announces more than ever follows: the host
// waits for the rest on the request's own callback-answer channel, never
// takes the next request's window for it, and answers the cut request's
// client with a failure.
TEST_F(JobHostTest, ARequestCutShortTakesNoOtherRequestsWindowAndItsClientGetsAFailure) {
  StartHost(1);
  std::string first(kMessageSize, 'x');
  const uint32_t header[] = {901, 900, 1, 3 * kMessageSize};
  std::memcpy(first.data(), header, sizeof header);
  ASSERT_TRUE(client.SendWindow(REQUEST_TYPE, first));
  EXPECT_EQ(client.Execute(NewHandleJob()).result, 1);
  Frame t_Failure;
  ASSERT_TRUE(client.ReceiveFrame(900, &t_Failure));
  EXPECT_EQ(t_Failure.channel2Server, 0);
  EXPECT_EQ(t_Failure.channel2Client, 0);
  EXPECT_EQ(t_Failure.cells, Cells{""});
  EXPECT_TRUE(HasServerLine("no further window of the frame came within"));
  StopHost();
}

TEST_F(JobHostTest, EndsWhenItsClientHasClosedTheQueueWithoutAKillMessage) {
  StartHost(2);
  EXPECT_EQ(client.Execute(NewHandleJob()).result, 1);
  ASSERT_TRUE(client.Close());
  const auto closed = std::chrono::steady_clock::now();
  EXPECT_EQ(host.WaitForExit(10s), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - closed, 3s);
  EXPECT_TRUE(HasServerLine("MQ client gone - removing MQ " + client.Name() + " and shutting down server"));
  EXPECT_EQ(SharedObjectsNamed(client.Name()), std::vector<std::string>{});
}

TEST_F(JobHostTest, EndsWithMinusOneWhenTheQueueDoesNotExist) {
  const std::string missing = "jobhostTestMissing" + std::to_string(getpid());
  ASSERT_TRUE(host.Start({missing, "2", "4096", "-", log.directory()}));
  EXPECT_EQ(host.WaitForExit(10s), -1);
  EXPECT_TRUE(HasServerLine("MessageQueue::open(): couldn't open MessageQueue"));
  EXPECT_EQ(SharedObjectsNamed(missing), std::vector<std::string>{});
}

TEST_F(JobHostTest, EndsWithMinusOneOnAQueueOfAnotherMessageSize) {
  ASSERT_TRUE(host.Start({client.Name(), "2", "8192", "-", log.directory()}));
  EXPECT_EQ(host.WaitForExit(10s), -1);
  EXPECT_TRUE(HasServerLine("Message max size 8192 differs from the MQ's 4096"));
  EXPECT_EQ(CountServerLines("Server thread started"), 0u);
}

TEST_F(JobHostTest, ALoggingDirectoryTooLongForThePathEndsTheStart) {
  ASSERT_TRUE(host.Start({client.Name(), "2", "4096", "-", std::string(4100, 'd') + "/"}));
  EXPECT_EQ(host.WaitForExit(10s), -1);
  EXPECT_NE(host.ErrorOutput().find("logging directory too long"), std::string::npos) << host.ErrorOutput();
}

const char kUsage[] = "usage: jobhost <queue name> <server threads> <message max size>";

// Without a logging directory and with none in the working directory, so
// that standard error is the only place that can say how to start it.
TEST_F(JobHostTest, AsksForHelpOrGivenTooFewArgumentsItPrintsItsUsageWithoutLogging) {
  const struct {
    std::vector<std::string> arguments;
    int code;
  } cases[] = {{{"--help"}, 0}, {{"-h"}, 0}, {{client.Name(), "2"}, -1}};
  for (const auto& c : cases) {
    JobHostProcess started;
    ASSERT_TRUE(started.Start(c.arguments, "/"));
    EXPECT_EQ(started.WaitForExit(10s), c.code) << c.arguments[0];
    EXPECT_EQ(started.ErrorOutput().rfind(kUsage, 0), 0u) << started.ErrorOutput();
  }
}

// A bad command line ends the start with -1 and one line that says what is
// wrong, before the queue is opened. Logging comes from the working
// directory: without a fifth argument the library and its configuration are
// looked up by bare name.
struct BadCommandLine {
  const char* label;
  std::vector<std::string> arguments;  // "$Q" stands for the queue's name
  const char* line;
};

class BadCommandLineTest : public JobHostTest, public testing::WithParamInterface<BadCommandLine> {};

TEST_P(BadCommandLineTest, EndsWithMinusOneBeforeOpeningTheQueue) {
  std::vector<std::string> arguments;
  for (const std::string& argument : GetParam().arguments) arguments.push_back(argument == "$Q" ? client.Name() : argument);
  ASSERT_TRUE(host.Start(arguments, log.directory()));
  EXPECT_EQ(host.WaitForExit(10s), -1);
  EXPECT_TRUE(HasServerLine(GetParam().line)) << testing::PrintToString(log.Lines());
  EXPECT_FALSE(HasServerLine("Opened MQ"));
  EXPECT_EQ(host.ErrorOutput().rfind(kUsage, 0), 0u) << host.ErrorOutput();
}

const char kMissing[] = "Missing arguments MQ name, number of server threads, message max size";
const char kThreads[] = "Invalid number of server threads";
const char kSize[] = "Invalid message max size";
const char kName[] = "Invalid MQ name";

INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLineTest,
    testing::Values(BadCommandLine{"NoArguments", {}, kMissing},
                    BadCommandLine{"TwoArguments", {"$Q", "2"}, kMissing},
                    BadCommandLine{"ZeroThreads", {"$Q", "0", "4096"}, kThreads},
                    BadCommandLine{"NegativeThreads", {"$Q", "-2", "4096"}, kThreads},
                    BadCommandLine{"ThreadsInWords", {"$Q", "two", "4096"}, kThreads},
                    BadCommandLine{"ThreadsWithTrailingText", {"$Q", "2x", "4096"}, kThreads},
                    BadCommandLine{"ThreadsWithBlank", {"$Q", " 2", "4096"}, kThreads},
                    BadCommandLine{"NoThreads", {"$Q", "", "4096"}, kThreads},
                    BadCommandLine{"TooManyThreads", {"$Q", "1025", "4096"}, kThreads},
                    BadCommandLine{"ThreadsBeyond32Bits", {"$Q", "4294967298", "4096"}, kThreads},
                    BadCommandLine{"ZeroSize", {"$Q", "2", "0"}, kSize},
                    BadCommandLine{"SizeBelowAJobsLengthTable", {"$Q", "2", "31"}, kSize},
                    BadCommandLine{"NegativeSize", {"$Q", "2", "-4096"}, kSize},
                    BadCommandLine{"SizeWithUnit", {"$Q", "2", "4k"}, kSize},
                    BadCommandLine{"SizeTooLarge", {"$Q", "2", "268435457"}, kSize},
                    BadCommandLine{"SizeBeyond32Bits", {"$Q", "2", "4294971392"}, kSize},
                    BadCommandLine{"NameWithSlash", {"jobhost/test", "2", "4096"}, kName},
                    BadCommandLine{"EmptyName", {"", "2", "4096"}, kName},
                    BadCommandLine{"DotName", {"..", "2", "4096"}, kName},
                    BadCommandLine{"NameTooLongForItsObjects", {std::string(242, 'q'), "2", "4096"}, kName}),
    [](const testing::TestParamInfo<BadCommandLine>& info) { return std::string(info.param.label); });

}  // namespace
