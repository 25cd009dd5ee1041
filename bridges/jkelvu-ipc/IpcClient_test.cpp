// The client core against a host that speaks the protocol from a thread of
// its own, over the real shared-memory queue opened by name.
#include "bridges/jkelvu-ipc/IpcClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "bridges/jkelvu-ipc/Channels.h"
#include "bridges/jkelvu-ipc/QueueName.h"
#include "tests/logging/LogCapture.h"
#include "transport/CArgument.h"
#include "transport/MessageQueue.h"
#include "transport/MessageSplitter.h"

namespace {

using namespace std::chrono_literals;
using Cells = std::vector<std::string>;

constexpr int32_t kMessageSize = 64;

std::string Bytes(const CArgument& a_Cell) {
  return a_Cell.data != nullptr ? std::string(reinterpret_cast<const char*>(a_Cell.data), a_Cell.length) : "";
}

std::unique_ptr<CArgument[]> MakeCells(const Cells& a_Cells) {
  auto t_Cells = std::make_unique<CArgument[]>(a_Cells.size());
  for (size_t i = 0; i < a_Cells.size(); ++i) t_Cells[i].Set(a_Cells[i].data(), a_Cells[i].size());
  return t_Cells;
}

Cells ReadCells(const CArgument* a_pCells, int32_t a_Count) {
  Cells t_Cells;
  for (int32_t i = 0; i < a_Count; ++i) t_Cells.push_back(Bytes(a_pCells[i]));
  return t_Cells;
}

const int64_t g_StartSeconds = static_cast<int64_t>(time(nullptr));

// Objects of this process's queues left in /dev/shm. A queue name runs the
// process id straight into the creation time, so the id alone also matches
// the queues of a process whose id begins with ours (42 and 4217): the ten
// digits of the time must fall within this test's run as well.
std::vector<std::string> LeftoverQueueObjects() {
  const std::string t_Mark = "jkelvuMQ" + std::to_string(getpid());
  const int64_t t_Now = static_cast<int64_t>(time(nullptr));
  std::vector<std::string> t_Found;
  for (const auto& t_Entry : std::filesystem::directory_iterator("/dev/shm")) {
    const std::string t_Name = t_Entry.path().filename().string();
    const size_t t_At = t_Name.find(t_Mark);
    if (t_At == std::string::npos) continue;
    const std::string t_Time = t_Name.substr(t_At + t_Mark.size(), 10);
    const bool t_Digits =
        t_Time.size() == 10 && std::all_of(t_Time.begin(), t_Time.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!t_Digits) continue;
    const int64_t t_Seconds = std::stoll(t_Time);
    if (t_Seconds >= g_StartSeconds - 1 && t_Seconds <= t_Now + 1) t_Found.push_back(t_Name);
  }
  return t_Found;
}

// The job host's side of the protocol for one queue: takes requests when
// told to and answers them as the test's handler says.
class TestHost {
 public:
  struct Request {
    int32_t replyChannel = 0;
    int32_t answerChannel = 0;
    Cells cells;
  };

  explicit TestHost(const std::string& a_Name) : m_Splitter(&m_Queue, kMessageSize) {
    m_Open = m_Queue.open(a_Name.c_str(), kMessageSize, 0);
  }
  ~TestHost() { m_Queue.close(); }

  bool IsOpen() const { return m_Open; }

  // The next request, or none when the kill message came.
  bool Take(Request* a_pRequest) {
    MessageFrame t_Frame;
    t_Frame.type = REQUEST_TYPE;
    if (!m_Splitter.receive(&t_Frame)) return false;
    std::unique_ptr<CArgument[]> t_Cells(t_Frame.argv);
    a_pRequest->replyChannel = t_Frame.channel2Client;
    a_pRequest->answerChannel = t_Frame.channel2Server;
    a_pRequest->cells = ReadCells(t_Cells.get(), t_Frame.argc);
    return t_Frame.channel2Client != 0;
  }

  MessageQueue::Census Census() { return m_Queue.census(); }

  // A request waiting in the queue, without blocking.
  bool Pending(int32_t a_Type) {
    unsigned char t_Buffer[kMessageSize + 4];
    return m_Queue.receive(a_Type, t_Buffer, kMessageSize, true) != 0;
  }

  bool Send(int32_t a_Type, int32_t a_Channel2Server, int32_t a_Channel2Client, const Cells& a_Cells) {
    auto t_Cells = MakeCells(a_Cells);
    MessageFrame t_Frame;
    t_Frame.type = a_Type;
    t_Frame.channel2Server = a_Channel2Server;
    t_Frame.channel2Client = a_Channel2Client;
    t_Frame.argc = static_cast<int32_t>(a_Cells.size());
    t_Frame.argv = t_Cells.get();
    return m_Splitter.send(&t_Frame);
  }

  bool Reply(const Request& a_Request, int32_t a_Result, const Cells& a_Cells) {
    return Send(a_Request.replyChannel, 0, a_Result, a_Cells);
  }

  // A callback on the request's reply channel; the client's answer.
  bool Callback(const Request& a_Request, const Cells& a_Cells, Cells* a_pAnswer) {
    if (!Send(a_Request.replyChannel, a_Request.answerChannel, a_Request.replyChannel, a_Cells)) return false;
    MessageFrame t_Frame;
    t_Frame.type = a_Request.answerChannel;
    if (!m_Splitter.receive(&t_Frame)) return false;
    std::unique_ptr<CArgument[]> t_Cells(t_Frame.argv);
    *a_pAnswer = ReadCells(t_Cells.get(), t_Frame.argc);
    return t_Frame.channel2Server == a_Request.answerChannel && t_Frame.channel2Client == a_Request.replyChannel;
  }

 private:
  MessageQueue m_Queue;
  MessageSplitter m_Splitter;
  bool m_Open = false;
};

// What the sink saw; it answers by appending "!" to every cell but the first.
struct SinkRecord {
  std::mutex lock;
  std::vector<Cells> calls;
  std::vector<int64_t> handles;
};
SinkRecord g_sink;

void RecordingSink(int32_t a_Argc, CArgument* a_pArgv, int64_t a_Handle) {
  std::lock_guard<std::mutex> t_Guard(g_sink.lock);
  g_sink.calls.push_back(ReadCells(a_pArgv, a_Argc));
  g_sink.handles.push_back(a_Handle);
  for (int32_t i = 1; i < a_Argc; ++i) {
    const std::string t_Changed = Bytes(a_pArgv[i]) + "!";
    a_pArgv[i].Set(t_Changed.data(), t_Changed.size());
  }
}

// A job run by executeRequest on a thread of its own.
struct RunningJob {
  RunningJob(int64_t a_Handle, const Cells& a_Cells)
      : cells(MakeCells(a_Cells)), count(static_cast<int32_t>(a_Cells.size())) {
    thread = std::thread([this, a_Handle] { result = executeRequest(a_Handle, count, cells.get(), RecordingSink); });
  }
  ~RunningJob() {
    if (thread.joinable()) thread.join();
  }
  Cells Finish() {
    thread.join();
    return ReadCells(cells.get(), count);
  }

  std::unique_ptr<CArgument[]> cells;
  int32_t count;
  std::atomic<int32_t> result{-1};
  std::thread thread;
};

// Numbers of `a_Kind` that are registered now.
std::vector<int32_t> ChannelsOfKind(ChannelKind a_Kind) {
  std::vector<int32_t> t_Found;
  for (int32_t t_Channel = 1; t_Channel <= kMaxChannelNumber; ++t_Channel) {
    if (t_Channel != REQUEST_TYPE && KindOfChannel(t_Channel) == a_Kind) t_Found.push_back(t_Channel);
  }
  return t_Found;
}

// Waits until `a_Count` executes have drawn the reply channels they wait on.
bool WaitForWaiters(size_t a_Count) {
  for (int i = 0; i < 2000; ++i) {
    if (ChannelsOfKind(CHANNEL_TO_CLIENT).size() >= a_Count) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

class IpcClientTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(AttachClient()); }

  void SetUp() override {
    std::lock_guard<std::mutex> t_Guard(g_sink.lock);
    g_sink.calls.clear();
    g_sink.handles.clear();
  }
  void TearDown() override {
    DetachClient();
    EXPECT_EQ(LeftoverQueueObjects(), std::vector<std::string>{});
  }

  int64_t Create(int32_t a_MaxConcurrent = 4, int32_t a_MaxMessageNumber = 16) {
    return createIpcMessageQueue(1, a_MaxConcurrent, kMessageSize, a_MaxMessageNumber, m_LogDirectory.c_str());
  }

  std::string m_LogDirectory = "/nonexistent/";
};

TEST(QueueNameTest, JoinsProcessTimeAndAddress) {
  EXPECT_EQ(MakeQueueName(42, 1700000000, 7, 0x12345ABCDEFull), "jkelvuMQ421700000000745ABCDEF");
  EXPECT_EQ(MakeQueueName(1, 0, 999, 0xA), "jkelvuMQ10999" "0000000A");
  // The widest values stay within the length the object names allow for.
  EXPECT_EQ(MakeQueueName(INT32_MIN, INT64_MIN, UINT32_MAX, UINTPTR_MAX).size(), 57u);
}

TEST_F(IpcClientTest, RefusesWithoutEnableOrLibPath) {
  EXPECT_EQ(createIpcMessageQueue(0, 4, kMessageSize, 16, "/tmp/"), 0);
  EXPECT_EQ(createIpcMessageQueue(1, 4, kMessageSize, 16, nullptr), 0);
}

// A queue that cannot be made still gets a handle, one that no method knows.
TEST_F(IpcClientTest, HandlesOfRefusedQueuesStayUnknown) {
  struct Case {
    int32_t maxConcurrent, maxMessageSize, maxMessageNumber;
  };
  const Case t_Cases[] = {
      {4, 8, 16},                                // too small for a frame header
      {4, kMaxMessageSize + 1, 16},              // too large
      {4, kMessageSize, 0},                      // no blocks
      {0, kMessageSize, 16},                     // no request may run
      {4, kMessageSize, 100000},                 // more semaphores than a queue may have
  };
  std::vector<int64_t> t_Handles;
  for (const Case& c : t_Cases) {
    const int64_t t_Handle = createIpcMessageQueue(1, c.maxConcurrent, c.maxMessageSize, c.maxMessageNumber, "/x/");
    ASSERT_NE(t_Handle, 0);
    t_Handles.push_back(t_Handle);
    CArgument t_Cell;
    t_Cell.SetString("getNewHandle");
    EXPECT_EQ(executeRequest(t_Handle, 1, &t_Cell, RecordingSink), 0);
    EXPECT_EQ(Bytes(t_Cell), "getNewHandle");
    EXPECT_EQ(getMqName(t_Handle), "");
    EXPECT_FALSE(resetMq(t_Handle, kMessageSize));
  }
  EXPECT_EQ(std::set<int64_t>(t_Handles.begin(), t_Handles.end()).size(), t_Handles.size());
  EXPECT_EQ(LeftoverQueueObjects(), std::vector<std::string>{});
}

// Every request that may run at once needs two message types besides the
// request type; a queue with fewer blocks (and so semaphores) is refused.
TEST_F(IpcClientTest, RefusesAQueueWithTooFewBlocksForItsConcurrentRequests) {
  struct Case {
    int32_t maxConcurrent, maxMessageNumber;
    bool made;
  };
  const Case t_Cases[] = {{1, 2, false}, {1, 3, true}, {4, 8, false}, {4, 9, true}, {32, 32, false}, {32, 65, true}};
  for (const Case& c : t_Cases) {
    SCOPED_TRACE(testing::Message() << c.maxConcurrent << " requests, " << c.maxMessageNumber << " blocks");
    testlog::LogCapture t_Log;
    const int64_t t_Handle = Create(c.maxConcurrent, c.maxMessageNumber);
    EXPECT_EQ(t_Handle != 0, c.made);
    EXPECT_EQ(t_Log.Contains("is below 2 x maxConcurrent + 1"), !c.made);
  }
}

TEST_F(IpcClientTest, UnknownHandlesAreNeverUsed) {
  const int64_t t_Queue = Create();
  int64_t t_Local = 0;
  for (int64_t t_Handle : {int64_t{0}, int64_t{1}, t_Queue + 1, t_Queue ^ (int64_t{1} << 40),
                           reinterpret_cast<int64_t>(&t_Local)}) {
    CArgument t_Cell;
    t_Cell.SetString("job");
    EXPECT_EQ(executeRequest(t_Handle, 1, &t_Cell, RecordingSink), 0);
    EXPECT_EQ(getMqName(t_Handle), "");
    EXPECT_FALSE(resetMq(t_Handle, kMessageSize));
  }
  EXPECT_NE(getMqName(t_Queue), "");
}

TEST_F(IpcClientTest, QueuesGetTheirOwnNames) {
  const int64_t t_First = Create();
  const int64_t t_Second = Create();
  ASSERT_NE(t_First, t_Second);
  const std::string t_FirstName = getMqName(t_First);
  EXPECT_NE(t_FirstName, getMqName(t_Second));
  char t_Address[16];
  std::snprintf(t_Address, sizeof t_Address, "%08X", static_cast<unsigned int>(t_First & 0xFFFFFFFF));
  EXPECT_TRUE(std::regex_match(t_FirstName, std::regex("jkelvuMQ" + std::to_string(getpid()) + "[0-9]+" + t_Address)))
      << t_FirstName;
  TestHost t_Host(t_FirstName);
  EXPECT_TRUE(t_Host.IsOpen());
}

TEST_F(IpcClientTest, RequestGetsItsReplyAndFreesItsChannels) {
  const int64_t t_Queue = Create();
  TestHost t_Host(getMqName(t_Queue));
  RunningJob t_Job(t_Queue, {"getStringProperty", std::string("\0\0\0\0\0\0\0\1", 8), "format", "Name", ""});
  TestHost::Request t_Request;
  ASSERT_TRUE(t_Host.Take(&t_Request));
  EXPECT_EQ(t_Request.cells.size(), 5u);
  EXPECT_EQ(t_Request.cells[3], "Name");
  EXPECT_NE(t_Request.replyChannel, t_Request.answerChannel);
  EXPECT_EQ(KindOfChannel(t_Request.replyChannel), CHANNEL_TO_CLIENT);
  EXPECT_EQ(KindOfChannel(t_Request.answerChannel), CHANNEL_TO_SERVER);
  ASSERT_TRUE(t_Host.Reply(t_Request, 1, {"getStringProperty", "h", "format", "Name", "Wert"}));
  EXPECT_EQ(t_Job.Finish(), (Cells{"getStringProperty", "h", "format", "Name", "Wert"}));
  EXPECT_EQ(t_Job.result, 1);
  EXPECT_EQ(KindOfChannel(t_Request.replyChannel), CHANNEL_FREE);
  EXPECT_EQ(KindOfChannel(t_Request.answerChannel), CHANNEL_FREE);
}

// Callbacks are served on the requesting thread and their changed cells go
// back to the host; frames larger than a window travel as several windows.
TEST_F(IpcClientTest, CallbacksAreServedUntilTheReply) {
  const int64_t t_Queue = Create();
  TestHost t_Host(getMqName(t_Queue));
  const std::string t_Long(3 * kMessageSize + 5, 'x');
  RunningJob t_Job(t_Queue, {"setStringProperty", "h", "format", "CWRExecute", t_Long});
  TestHost::Request t_Request;
  ASSERT_TRUE(t_Host.Take(&t_Request));
  EXPECT_EQ(t_Request.cells[4], t_Long);
  Cells t_Answer;
  ASSERT_TRUE(t_Host.Callback(t_Request, {"h", "PageCallback", t_Long, ""}, &t_Answer));
  EXPECT_EQ(t_Answer, (Cells{"h", "PageCallback!", t_Long + "!", "!"}));
  ASSERT_TRUE(t_Host.Callback(t_Request, {"h", "FieldAnalyzeCallback"}, &t_Answer));
  EXPECT_EQ(t_Answer, (Cells{"h", "FieldAnalyzeCallback!"}));
  ASSERT_TRUE(t_Host.Reply(t_Request, 0, {"a", "b", "c", "d", "e"}));
  EXPECT_EQ(t_Job.Finish(), (Cells{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(t_Job.result, 0);
  std::lock_guard<std::mutex> t_Guard(g_sink.lock);
  ASSERT_EQ(g_sink.calls.size(), 2u);
  EXPECT_EQ(g_sink.calls[0], (Cells{"h", "PageCallback", t_Long, ""}));
  EXPECT_EQ(g_sink.handles, (std::vector<int64_t>{t_Queue, t_Queue}));
}

// The caller's array has the request's cells only: a longer reply is cut, a
// shorter one replaces what it has.
TEST_F(IpcClientTest, ReplyCellsNeverPassTheCallersArray) {
  const int64_t t_Queue = Create();
  TestHost t_Host(getMqName(t_Queue));
  struct Case {
    Cells reply;
    Cells expected;
  };
  const Case t_Cases[] = {
      {{"1", "2", "3", "4", "5", "6", "7"}, {"1", "2", "3"}},
      {{"1"}, {"1", "b", "c"}},
      {{}, {"a", "b", "c"}},
  };
  for (const Case& c : t_Cases) {
    RunningJob t_Job(t_Queue, {"a", "b", "c"});
    TestHost::Request t_Request;
    ASSERT_TRUE(t_Host.Take(&t_Request));
    if (c.reply.empty()) {
      // A frame without cells is nothing on the wire: an empty reply window.
      unsigned char t_Window[4 + 12] = {};
      std::memcpy(t_Window, &t_Request.replyChannel, 4);
      const int32_t t_Result = 1;
      std::memcpy(t_Window + 8, &t_Result, 4);
      MessageQueue t_Raw;
      ASSERT_TRUE(t_Raw.open(getMqName(t_Queue).c_str(), kMessageSize, 0));
      ASSERT_TRUE(t_Raw.send(t_Window, 12));
    } else {
      ASSERT_TRUE(t_Host.Reply(t_Request, 1, c.reply));
    }
    EXPECT_EQ(t_Job.Finish(), c.expected);
    EXPECT_EQ(t_Job.result, 1);
  }
}

// The length table of a frame must fit its first window (13 cells here).
TEST_F(IpcClientTest, JobTooLongForAWindowIsRefusedWithoutUsingChannels) {
  const int64_t t_Queue = Create();
  TestHost t_Host(getMqName(t_Queue));
  const size_t t_Retired = ChannelsOfKind(CHANNEL_RETIRED).size();
  Cells t_Cells(14, "c");
  auto t_Arguments = MakeCells(t_Cells);
  EXPECT_EQ(executeRequest(t_Queue, 14, t_Arguments.get(), RecordingSink), 0);
  EXPECT_EQ(ReadCells(t_Arguments.get(), 14), t_Cells);
  EXPECT_EQ(ChannelsOfKind(CHANNEL_RETIRED).size(), t_Retired);
  EXPECT_FALSE(t_Host.Pending(REQUEST_TYPE));

  RunningJob t_Job(t_Queue, Cells(13, "c"));
  TestHost::Request t_Request;
  ASSERT_TRUE(t_Host.Take(&t_Request));
  EXPECT_EQ(t_Request.cells.size(), 13u);
  ASSERT_TRUE(t_Host.Reply(t_Request, 1, {"ok"}));
  t_Job.Finish();
  EXPECT_EQ(t_Job.result, 1);
}

TEST_F(IpcClientTest, ConcurrencySemaphoreAdmitsOneRequestAtATime) {
  const int64_t t_Queue = Create(1);
  TestHost t_Host(getMqName(t_Queue));
  RunningJob t_First(t_Queue, {"first"});
  TestHost::Request t_Request;
  ASSERT_TRUE(t_Host.Take(&t_Request));
  RunningJob t_Second(t_Queue, {"second"});
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(ChannelsOfKind(CHANNEL_TO_CLIENT).size(), 1u);
  ASSERT_TRUE(t_Host.Reply(t_Request, 1, {"first done"}));
  EXPECT_EQ(t_First.Finish(), Cells{"first done"});
  ASSERT_TRUE(t_Host.Take(&t_Request));
  EXPECT_EQ(t_Request.cells, Cells{"second"});
  ASSERT_TRUE(t_Host.Reply(t_Request, 1, {"second done"}));
  EXPECT_EQ(t_Second.Finish(), Cells{"second done"});
}

TEST_F(IpcClientTest, JobsFromManyThreadsGetTheirOwnReplies) {
  const int64_t t_Queue = Create(8, 32);
  std::thread t_Server([&] {
    TestHost t_Host(getMqName(t_Queue));
    TestHost::Request t_Request;
    while (t_Host.Take(&t_Request)) {
      Cells t_Answer;
      t_Host.Callback(t_Request, {"h", t_Request.cells[0]}, &t_Answer);
      t_Host.Reply(t_Request, 1, {t_Answer[1] + " done"});
    }
  });
  std::vector<std::unique_ptr<RunningJob>> t_Jobs;
  for (int i = 0; i < 12; ++i) t_Jobs.push_back(std::make_unique<RunningJob>(t_Queue, Cells{"job" + std::to_string(i)}));
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(t_Jobs[i]->Finish(), Cells{"job" + std::to_string(i) + "! done"});
    EXPECT_EQ(t_Jobs[i]->result, 1);
  }
  SendKillMessages();
  t_Server.join();
}

// A reset wakes every waiting request (result 0, cell 0 empty), drains the
// requests not yet taken, and leaves the queue usable; the channels of a woken
// request are not drawn again until the next reset has drained late replies
// on them.
TEST_F(IpcClientTest, ResetWakesWaitersAndDrainsRequests) {
  const int64_t t_Queue = Create();
  const int64_t t_Other = Create();
  TestHost t_Host(getMqName(t_Queue));
  TestHost t_OtherHost(getMqName(t_Other));
  RunningJob t_Taken(t_Queue, {"taken", "x"});
  TestHost::Request t_Request;
  ASSERT_TRUE(t_Host.Take(&t_Request));
  RunningJob t_Queued(t_Queue, {"queued", "y"});
  // Taken and put back, so that it is surely queued when the reset comes.
  TestHost::Request t_QueuedRequest;
  ASSERT_TRUE(t_Host.Take(&t_QueuedRequest));
  ASSERT_TRUE(t_Host.Send(REQUEST_TYPE, t_QueuedRequest.answerChannel, t_QueuedRequest.replyChannel,
                          t_QueuedRequest.cells));
  RunningJob t_Elsewhere(t_Other, {"elsewhere"});
  ASSERT_TRUE(WaitForWaiters(3));

  ASSERT_TRUE(resetMq(t_Queue, kMessageSize));
  EXPECT_EQ(t_Taken.Finish(), (Cells{"", "x"}));
  EXPECT_EQ(t_Taken.result, 0);
  EXPECT_EQ(t_Queued.Finish(), (Cells{"", "y"}));
  EXPECT_EQ(t_Queued.result, 0);
  EXPECT_FALSE(t_Host.Pending(REQUEST_TYPE));
  EXPECT_EQ(KindOfChannel(t_Request.replyChannel), CHANNEL_RETIRED);

  // The other queue's request is untouched.
  TestHost::Request t_OtherRequest;
  ASSERT_TRUE(t_OtherHost.Take(&t_OtherRequest));
  ASSERT_TRUE(t_OtherHost.Reply(t_OtherRequest, 1, {"elsewhere done"}));
  EXPECT_EQ(t_Elsewhere.Finish(), Cells{"elsewhere done"});

  // The host's late reply is drained by the next reset.
  ASSERT_TRUE(t_Host.Reply(t_Request, 1, {"late"}));
  ASSERT_TRUE(resetMq(t_Queue, kMessageSize));
  EXPECT_FALSE(t_Host.Pending(t_Request.replyChannel));
  EXPECT_EQ(KindOfChannel(t_Request.replyChannel), CHANNEL_FREE);
  EXPECT_EQ(KindOfChannel(t_Request.answerChannel), CHANNEL_FREE);

  RunningJob t_After(t_Queue, {"after"});
  ASSERT_TRUE(t_Host.Take(&t_Request));
  ASSERT_TRUE(t_Host.Reply(t_Request, 1, {"after done"}));
  EXPECT_EQ(t_After.Finish(), Cells{"after done"});
  EXPECT_EQ(t_After.result, 1);
}

// No host serves the queue: a request larger than its blocks waits for free
// blocks with the splitter held, and another waits behind it. A reset returns
// at once all the same, both fail, nothing of them stays in the queue after
// the next reset, and a host that comes then serves large requests at once.
TEST_F(IpcClientTest, AResetReturnsAtOnceWithARequestLargerThanTheQueueInFlight) {
  constexpr int32_t kBlocks = 9;
  const int64_t t_Queue = Create(4, kBlocks);
  RunningJob t_Large(t_Queue, {"large", std::string(kBlocks * kMessageSize * 4, 'L')});
  RunningJob t_Small(t_Queue, {"small"});
  ASSERT_TRUE(WaitForWaiters(2));
  std::this_thread::sleep_for(200ms);

  const auto t_Start = std::chrono::steady_clock::now();
  ASSERT_TRUE(resetMq(t_Queue, kMessageSize));
  EXPECT_NE(getMqName(t_Queue), "");
  EXPECT_EQ(t_Large.Finish()[0], "");
  EXPECT_EQ(t_Small.Finish(), Cells{""});
  EXPECT_LT(std::chrono::steady_clock::now() - t_Start, 1s);
  EXPECT_EQ(t_Large.result, 0);
  EXPECT_EQ(t_Small.result, 0);

  ASSERT_TRUE(resetMq(t_Queue, kMessageSize));
  TestHost t_Host(getMqName(t_Queue));
  const MessageQueue::Census t_Census = t_Host.Census();
  EXPECT_EQ(t_Census.free, static_cast<uint32_t>(kBlocks));
  EXPECT_TRUE(t_Census.countsMatch);
  const std::string t_Value(kBlocks * kMessageSize * 2, 'A');
  for (int i = 0; i < 2; ++i) {
    RunningJob t_After(t_Queue, {"after", t_Value});
    TestHost::Request t_Request;
    ASSERT_TRUE(t_Host.Take(&t_Request));
    EXPECT_EQ(t_Request.cells, (Cells{"after", t_Value}));
    ASSERT_TRUE(t_Host.Reply(t_Request, 1, {"done", t_Value}));
    EXPECT_EQ(t_After.Finish(), (Cells{"done", t_Value}));
    EXPECT_EQ(t_After.result, 1);
  }
}

// A server that resets on time-outs wakes exchanges for as long as it runs:
// their numbers come back, and jobs go on after any number of them.
TEST_F(IpcClientTest, ChannelNumbersOutliveManyWokenExchanges) {
  constexpr int kWoken = 100000;
  const int64_t t_Queue = Create();
  std::atomic<int> t_Ended{0};
  std::atomic<bool> t_Stopped{false};
  std::thread t_Client([&] {
    for (int i = 0; i < kWoken; ++i) {
      CArgument t_Cells[2];
      t_Cells[0].SetString("job");
      t_Cells[1].SetString("x");
      // Woken: result 0 with cell 0 replaced by the wake-up frame's empty cell.
      const bool t_Woken = executeRequest(t_Queue, 2, t_Cells, RecordingSink) == 0 && t_Cells[0].length == 0;
      if (!t_Woken) break;
      t_Ended.fetch_add(1, std::memory_order_release);
    }
    t_Stopped = true;
  });
  // Resets until the exchange has ended: one that came before it waited wakes nothing.
  for (int i = 0; i < kWoken && !t_Stopped; ++i) {
    while (t_Ended.load(std::memory_order_acquire) == i && !t_Stopped) {
      ASSERT_TRUE(resetMq(t_Queue, kMessageSize));
      std::this_thread::yield();
    }
  }
  t_Client.join();
  EXPECT_EQ(t_Ended, kWoken);
  ASSERT_TRUE(resetMq(t_Queue, kMessageSize));
  EXPECT_EQ(ChannelsOfKind(CHANNEL_RETIRED), std::vector<int32_t>{});

  TestHost t_Host(getMqName(t_Queue));
  for (int i = 0; i < 3; ++i) {
    RunningJob t_Job(t_Queue, {"after"});
    TestHost::Request t_Request;
    ASSERT_TRUE(t_Host.Take(&t_Request));
    ASSERT_TRUE(t_Host.Reply(t_Request, 1, {"after done"}));
    EXPECT_EQ(t_Job.Finish(), Cells{"after done"});
    EXPECT_EQ(t_Job.result, 1);
  }
}

// Messages longer than the size a reset is given stay in the queue.
TEST_F(IpcClientTest, ResetDrainsWithTheMessageSizeItIsGiven) {
  const int64_t t_Queue = Create();
  TestHost t_Host(getMqName(t_Queue));
  ASSERT_TRUE(t_Host.Send(REQUEST_TYPE, 0, 0, {std::string(40, 'r')}));
  ASSERT_TRUE(resetMq(t_Queue, 16));
  ASSERT_TRUE(resetMq(t_Queue, 16));
  EXPECT_TRUE(t_Host.Pending(REQUEST_TYPE));
  ASSERT_TRUE(t_Host.Send(REQUEST_TYPE, 0, 0, {std::string(40, 'r')}));
  ASSERT_TRUE(resetMq(t_Queue, kMessageSize));
  EXPECT_FALSE(t_Host.Pending(REQUEST_TYPE));
  EXPECT_FALSE(resetMq(t_Queue, -1));

  // A woken exchange's numbers stay retired while a reset may have left a
  // late reply on them.
  RunningJob t_Job(t_Queue, {"job"});
  ASSERT_TRUE(WaitForWaiters(1));
  const int32_t t_Reply = ChannelsOfKind(CHANNEL_TO_CLIENT).front();
  ASSERT_TRUE(resetMq(t_Queue, kMessageSize));
  t_Job.Finish();
  ASSERT_TRUE(resetMq(t_Queue, 16));
  EXPECT_EQ(KindOfChannel(t_Reply), CHANNEL_RETIRED);
  ASSERT_TRUE(resetMq(t_Queue, 0));
  EXPECT_EQ(KindOfChannel(t_Reply), CHANNEL_FREE);
}

// The host relays what the engine calls back, even a callback without cells:
// the sink hears of it (and reports it) rather than the client dropping it.
TEST_F(IpcClientTest, CallbackWithoutCellsReachesTheSink) {
  const int64_t t_Queue = Create();
  TestHost t_Host(getMqName(t_Queue));
  RunningJob t_Job(t_Queue, {"job"});
  TestHost::Request t_Request;
  ASSERT_TRUE(t_Host.Take(&t_Request));
  // A frame without cells is nothing on the splitter: one bare header window
  // (the type, then a payload of channel2Server, channel2Client and argc 0).
  const int32_t t_Window[4] = {t_Request.replyChannel, t_Request.answerChannel, t_Request.replyChannel, 0};
  MessageQueue t_Raw;
  ASSERT_TRUE(t_Raw.open(getMqName(t_Queue).c_str(), kMessageSize, 0));
  ASSERT_TRUE(t_Raw.send(t_Window, sizeof t_Window - sizeof t_Window[0]));
  std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(t_Host.Reply(t_Request, 1, {"done"}));
  EXPECT_EQ(t_Job.Finish(), Cells{"done"});
  std::lock_guard<std::mutex> t_Guard(g_sink.lock);
  EXPECT_EQ(g_sink.calls, std::vector<Cells>{Cells{}});
}

TEST_F(IpcClientTest, KillMessageReachesEveryQueue) {
  const int64_t t_First = Create();
  const int64_t t_Second = Create();
  TestHost t_FirstHost(getMqName(t_First));
  TestHost t_SecondHost(getMqName(t_Second));
  SendKillMessages();
  TestHost::Request t_Request;
  EXPECT_FALSE(t_FirstHost.Take(&t_Request));
  EXPECT_EQ(t_Request.replyChannel, 0);
  EXPECT_TRUE(t_Request.cells.empty());
  EXPECT_FALSE(t_SecondHost.Take(&t_Request));
}

TEST_F(IpcClientTest, LogsInTheClientCategory) {
  testlog::LogCapture t_Log;
  m_LogDirectory = t_Log.directory();
  const int64_t t_Queue = Create();
  TestHost t_Host(getMqName(t_Queue));
  RunningJob t_Job(t_Queue, {"job", "h"});
  TestHost::Request t_Request;
  ASSERT_TRUE(t_Host.Take(&t_Request));
  Cells t_Answer;
  ASSERT_TRUE(t_Host.Callback(t_Request, {"h", "cb"}, &t_Answer));
  ASSERT_TRUE(t_Host.Reply(t_Request, 1, {"job", "h"}));
  t_Job.Finish();
  ASSERT_TRUE(resetMq(t_Queue, kMessageSize));

  char t_Line[160];
  std::snprintf(t_Line, sizeof t_Line, "executeRequest: argc = 2, type = %d, channel2Client = %d, channel2Server = %d",
                REQUEST_TYPE, t_Request.replyChannel, t_Request.answerChannel);
  for (const std::string& t_Expected :
       {"Client INFO libPath = " + t_Log.directory(), "Client DEBUG " + std::string(t_Line),
        std::string("Client DEBUG executeRequest: argv[1].length = 1"), std::string("Client DEBUG Client side callback"),
        std::string("Client DEBUG callback: argv[1].length = 2"), std::string("Client DEBUG resetting MQ"),
        "Client DEBUG Removing type " + std::to_string(REQUEST_TYPE), std::string("Client DEBUG resetting MQ done")}) {
    const std::vector<std::string> t_Lines = t_Log.Lines();
    EXPECT_NE(std::find(t_Lines.begin(), t_Lines.end(), t_Expected), t_Lines.end()) << t_Expected;
  }
  DetachClient();
}

}  // namespace
