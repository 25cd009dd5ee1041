// Engine callbacks relayed by the job host to the client that sent the job,
// and the pool of workers while jobs wait for their callbacks' answers.
//
// The print stand-in runs inside the host; the tests drive it with jobs: its
// control properties ("StandIn.Script", "StandIn.Fire", "StandIn.CallLog")
// script callbacks and show what the engine saw.
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "jobhost/testing/JobHostFixture.h"

namespace {

using namespace jobhost_testing;
using namespace std::chrono_literals;

// The print engine's record callback ("FormatOnRec"): field id, field data in
// a writable buffer of `capacity` bytes, and that length.
constexpr char kRecScript[] = "ZubPrJobPrint;FormularCallback;values=42;text=Feld;capacity=32";
constexpr size_t kRecCells = 7;

// Set once, waited for by others. A callback handler that holds its answer
// waits on one with a time limit, so that a failed test still ends.
class Signal {
 public:
  void Set() {
    std::call_once(m_Once, [this] { m_Promise.set_value(); });
  }
  bool WaitFor(std::chrono::milliseconds a_Timeout) const {
    return m_Future.wait_for(a_Timeout) == std::future_status::ready;
  }

 private:
  std::once_flag m_Once;
  std::promise<void> m_Promise;
  std::shared_future<void> m_Future = m_Promise.get_future().share();
};

class CallbackTest : public JobHostTest {
 protected:
  int32_t NewHandle() {
    const Reply reply = client.Execute(NewHandleJob());
    EXPECT_EQ(reply.result, 1);
    return reply.cells.size() == 4 ? LongOf(reply.cells[3]) : 0;
  }

  void SetText(int32_t a_Handle, const std::string& a_Name, const std::string& a_Value) {
    EXPECT_EQ(client.Execute(SetTextJob(a_Handle, a_Name, a_Value)).result, 1) << a_Name << " = " << a_Value;
  }

  // A container whose record callback reaches the client, with the print
  // job's print selected as its next engine call.
  int32_t RecCallbackHandle() {
    const int32_t handle = NewHandle();
    SetText(handle, "ActivateCallback", "RecCallback");
    SetText(handle, "CWRFunction", "CWRPrint");
    return handle;
  }

  static Cells ExecuteJob(int32_t a_Handle, const std::string& a_Value = "") {
    return SetTextJob(a_Handle, "CWRExecute", a_Value);
  }

  std::string EngineLog() {
    const Reply reply = client.Execute(GetTextJob(0, "StandIn.CallLog"));
    return reply.cells.size() == 5 ? Text(reply.cells[4]) : "";
  }

  static bool Contains(const std::string& a_Text, const std::string& a_Part) {
    return a_Text.find(a_Part) != std::string::npos;
  }
};

TEST_F(CallbackTest, ACallbackOfACWRExecuteJobReachesTheClientAndItsAnswerTheEngine) {
  StartHost(2);
  SetText(0, "StandIn.Script", kRecScript);
  const int32_t handle = RecCallbackHandle();

  const Reply reply = client.Execute(ExecuteJob(handle), [](Frame& callback) {
    if (callback.cells.size() != kRecCells) return;
    callback.cells[3] = LongCell(1);
    callback.cells[5] = "Antwort";
    callback.cells[6] = LongCell(7);
  });
  ASSERT_TRUE(reply.received);
  EXPECT_EQ(reply.result, 1);
  EXPECT_EQ(reply.channel2Server, 0);

  ASSERT_EQ(reply.callbacks.size(), 1u);
  const Frame& callback = reply.callbacks[0];
  EXPECT_EQ(callback.type, reply.replyChannel);
  EXPECT_EQ(callback.channel2Client, reply.replyChannel);
  EXPECT_EQ(callback.channel2Server, reply.answerChannel);
  EXPECT_NE(callback.channel2Server, 0);
  ASSERT_EQ(callback.cells.size(), kRecCells);
  EXPECT_EQ(LongOf(callback.cells[0]), handle);
  EXPECT_EQ(Text(callback.cells[1]), "FormatOnRec");
  EXPECT_EQ(LongOf(callback.cells[2]), 1);
  EXPECT_EQ(callback.cells[3], "");
  EXPECT_EQ(LongOf(callback.cells[4]), 42);
  EXPECT_EQ(Text(callback.cells[5]), "Feld");
  EXPECT_EQ(LongOf(callback.cells[6]), 32);

  EXPECT_TRUE(Contains(EngineLog(), "callback FormularCallback -> 1 data=Antwort terminated=1 length=7"))
      << EngineLog();
  EXPECT_TRUE(HasServerLine("received callback response"));
  StopHost();
}

TEST_F(CallbackTest, AnAnswerOfLongZeroInTheResultCellAnswersTheEngineFalse) {
  StartHost(1);
  SetText(0, "StandIn.Script", kRecScript);
  const int32_t handle = RecCallbackHandle();
  const Reply reply = client.Execute(ExecuteJob(handle), [](Frame& callback) { callback.cells[3] = LongCell(0); });
  EXPECT_EQ(reply.callbacks.size(), 1u);
  EXPECT_TRUE(Contains(EngineLog(), "callback FormularCallback -> 0 data=Feld")) << EngineLog();
  StopHost();
}

// An answer of another cell count than the callback had is outside the
// protocol: only the cells that both have are taken.
struct CountCase {
  const char* label;
  size_t answerCells;
  const char* engineSees;
};

class CallbackAnswerCountTest : public CallbackTest, public testing::WithParamInterface<CountCase> {};

TEST_P(CallbackAnswerCountTest, ChangesOnlyTheCellsBothHave) {
  StartHost(1);
  SetText(0, "StandIn.Script", kRecScript);
  const int32_t handle = RecCallbackHandle();
  const size_t count = GetParam().answerCells;
  const Reply reply = client.Execute(ExecuteJob(handle), [count](Frame& callback) {
    callback.cells[3] = LongCell(0);
    callback.cells[5] = "Neu";
    callback.cells[6] = LongCell(3);
    callback.cells.resize(count, "Zusatz");
  });
  ASSERT_TRUE(reply.received);
  EXPECT_EQ(reply.result, 1);
  EXPECT_EQ(reply.cells.size(), 5u);
  EXPECT_TRUE(Contains(EngineLog(), GetParam().engineSees)) << EngineLog();
  EXPECT_TRUE(HasServerLine("callback response has " + std::to_string(count) + " arguments instead of 7"));
  StopHost();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CallbackAnswerCountTest,
    testing::Values(CountCase{"Fewer", 5, "callback FormularCallback -> 0 data=Feld terminated=1 length=32"},
                    CountCase{"More", 12, "callback FormularCallback -> 0 data=Neu terminated=1 length=3"}),
    [](const testing::TestParamInfo<CountCase>& info) { return std::string(info.param.label); });

TEST_F(CallbackTest, ACallbackFromAContainerWithoutWorkerNumberIsNotRelayed) {
  StartHost(2);
  const int32_t handle = NewHandle();
  SetText(handle, "ActivateCallback", "RecCallback");
  // Fired inside a property write: no "CWRExecute" job ever ran on the handle.
  const Reply reply = client.Execute(SetTextJob(handle, "StandIn.Fire", "FormularCallback;text=Feld;capacity=16"),
                                     [](Frame& callback) { callback.cells[5] = "falsch"; });
  ASSERT_TRUE(reply.received);
  EXPECT_EQ(reply.result, 1);
  EXPECT_TRUE(reply.callbacks.empty());
  EXPECT_TRUE(HasServerLine("Callback of handle " + std::to_string(handle) + " not relayed - thread 0"));
  EXPECT_TRUE(Contains(EngineLog(), "callback FormularCallback -> 1 data=Feld terminated=1 length=16"))
      << EngineLog();
  StopHost();
}

// The container keeps the number of the worker that ran its last "CWRExecute"
// job. A later callback of that container from another worker must not go
// through the buffer and channels of whatever job that worker runs now.
TEST_F(CallbackTest, AStaleWorkerNumberDoesNotRouteACallback) {
  StartHost(2);
  SetText(0, "StandIn.Script", kRecScript);
  const int32_t stale = RecCallbackHandle();
  const int32_t other = RecCallbackHandle();

  // Both workers held: one in a callback of `other`, one in a callback of
  // `stale`'s "CWRExecute" job, which numbers `stale` with its worker.
  Signal otherAnswer, staleAnswer;
  Signal otherArrived, staleArrived;
  BackgroundJob otherJob(client, ExecuteJob(other), [&](Frame&) {
    otherArrived.Set();
    otherAnswer.WaitFor(20s);
  });
  ASSERT_TRUE(otherArrived.WaitFor(10s));
  const size_t handedOut = CountServerLines("activating thread");
  BackgroundJob staleJob(client, ExecuteJob(stale), [&](Frame&) {
    staleArrived.Set();
    staleAnswer.WaitFor(20s);
  });
  ASSERT_TRUE(WaitForServerLine("activating thread", handedOut + 1));
  const int32_t staleWorker = LastActivatedThread();
  // The job numbers `stale` before it reaches the wrapper, where it waits for
  // the engine that `other`'s callback holds.
  ASSERT_TRUE(WaitForServerLine("+CPrintWrapper::SetProperty(Handle=" + std::to_string(stale) +
                                ",Property=\"CWRExecute\")"));

  // Waits on the pool, then goes to the worker that `other` frees, while
  // `stale`'s worker is still busy.
  BackgroundJob fire(client, SetTextJob(stale, "StandIn.Fire", "FormularCallback;text=Feld;capacity=16"));
  otherAnswer.Set();
  ASSERT_TRUE(staleArrived.WaitFor(10s));
  ASSERT_TRUE(WaitForServerLine("activating thread", handedOut + 2));
  EXPECT_NE(LastActivatedThread(), staleWorker);
  staleAnswer.Set();

  ASSERT_TRUE(otherJob.Done(10s));
  ASSERT_TRUE(staleJob.Done(10s));
  ASSERT_TRUE(fire.Done(10s));
  EXPECT_EQ(otherJob.Get().callbacks.size(), 1u);
  EXPECT_EQ(staleJob.Get().callbacks.size(), 1u);
  const Reply fired = fire.Get();
  EXPECT_EQ(fired.result, 1);
  EXPECT_TRUE(fired.callbacks.empty());
  EXPECT_TRUE(HasServerLine("Callback of handle " + std::to_string(stale) + " not relayed - thread " +
                            std::to_string(staleWorker)));
  StopHost();
}

TEST_F(CallbackTest, TheKillMessageEndsTheHostWithZeroWhileAWorkerIsBusy) {
  StartHost(2);
  SetText(0, "StandIn.Script", kRecScript);
  const int32_t handle = RecCallbackHandle();
  Signal answer;
  Signal arrived;
  BackgroundJob busy(client, ExecuteJob(handle), [&](Frame&) {
    arrived.Set();
    answer.WaitFor(20s);
  });
  ASSERT_TRUE(arrived.WaitFor(10s));
  ASSERT_TRUE(client.SendKill());
  EXPECT_EQ(host.WaitForExit(20s), 0);
  EXPECT_TRUE(HasServerLine("Received kill yourself message"));
  EXPECT_TRUE(HasServerLine("Server threads still busy - ending without closing the MQ"));
  answer.Set();
}

// Two requests while one worker is busy and one idle: the idle one takes the
// first; with both busy, the next waits on the pool until a worker replies.
TEST_F(CallbackTest, RequestsWaitOnThePoolOnlyWhileEveryWorkerIsBusy) {
  StartHost(2);
  SetText(0, "StandIn.Script", kRecScript);
  const int32_t first = RecCallbackHandle();
  const int32_t second = RecCallbackHandle();

  Signal answer;
  Signal arrived;
  BackgroundJob held(client, ExecuteJob(first), [&](Frame& callback) {
    if (LongOf(callback.cells[0]) != first) return;
    arrived.Set();
    answer.WaitFor(20s);
  });
  ASSERT_TRUE(arrived.WaitFor(10s));
  const int32_t heldWorker = LastActivatedThread();

  BackgroundJob served(client, NewHandleJob());
  ASSERT_TRUE(served.Done(10s));
  EXPECT_EQ(served.Get().result, 1);
  const int32_t idleWorker = LastActivatedThread();
  EXPECT_NE(idleWorker, heldWorker);

  // The idle worker takes this one and waits inside the engine, which the
  // held callback occupies.
  const size_t handedOut = CountServerLines("activating thread");
  BackgroundJob blocked(client, ExecuteJob(second));
  ASSERT_TRUE(WaitForServerLine("activating thread", handedOut + 1));
  EXPECT_EQ(LastActivatedThread(), idleWorker);
  BackgroundJob waiting(client, NewHandleJob());
  EXPECT_FALSE(waiting.Done(500ms));
  EXPECT_EQ(CountServerLines("activating thread"), handedOut + 1);

  answer.Set();
  ASSERT_TRUE(held.Done(10s));
  ASSERT_TRUE(waiting.Done(10s));
  ASSERT_TRUE(blocked.Done(10s));
  EXPECT_EQ(held.Get().result, 1);
  EXPECT_EQ(waiting.Get().result, 1);
  EXPECT_EQ(blocked.Get().callbacks.size(), 1u);
  StopHost();
}

// Several client threads, each on a container of its own, with jobs and
// callbacks at once: every reply and every callback belongs to its request.
TEST_F(CallbackTest, SeveralClientThreadsGetTheirOwnRepliesAndCallbacks) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 5;
  StartHost(3);
  SetText(0, "StandIn.Script", kRecScript);

  std::vector<std::string> failures(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t, &failures] {
      std::string& failure = failures[t];
      const Reply created = client.Execute(NewHandleJob());
      const int32_t handle = created.cells.size() == 4 ? LongOf(created.cells[3]) : 0;
      const Cells activate = SetTextJob(handle, "ActivateCallback", "RecCallback");
      const Cells select = SetTextJob(handle, "CWRFunction", "CWRPrint");
      if (client.Execute(activate).result != 1) failure += "activate; ";
      for (int r = 0; r < kRounds && failure.empty(); ++r) {
        const std::string tag = "T" + std::to_string(t) + "R" + std::to_string(r);
        const Cells tagJob = SetTextJob(handle, "Tag", tag);
        if (client.Execute(tagJob).cells != tagJob) failure += "tag cells; ";
        if (client.Execute(select).result != 1) failure += "select; ";
        const Cells job = ExecuteJob(handle, tag);
        const Reply reply = client.Execute(job, [&](Frame& callback) {
          if (LongOf(callback.cells[0]) != handle) failure += "callback of handle " + std::to_string(LongOf(callback.cells[0])) + "; ";
          callback.cells[5] = tag;
          callback.cells[6] = LongCell(static_cast<int32_t>(tag.size()));
        });
        if (reply.result != 1 || reply.cells != job || reply.callbacks.size() != 1) failure += tag + " execute; ";
        const Reply read = client.Execute(GetTextJob(handle, "Tag"));
        if (read.cells.size() != 5 || Text(read.cells[4]) != tag) failure += tag + " read; ";
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], "") << "thread " << t;

  const std::string engineLog = EngineLog();
  for (int t = 0; t < kThreads; ++t) {
    for (int r = 0; r < kRounds; ++r) {
      const std::string tag = "T" + std::to_string(t) + "R" + std::to_string(r);
      EXPECT_TRUE(Contains(engineLog, "data=" + tag + " terminated=1 length=4")) << tag;
    }
  }
  StopHost();
}

// A request whose channels cannot carry it would leave its reply or its
// callbacks in the queue for ever: it is refused with one line and the host
// goes on. One worker runs a job held in its callback on 900/901, a second
// request waits for the worker on 910/911.
TEST_F(CallbackTest, RequestsOnChannelsThatCannotCarryThemAreRefused) {
  StartHost(1);
  SetText(0, "StandIn.Script", kRecScript);
  const int32_t handle = RecCallbackHandle();
  ASSERT_TRUE(client.SendFrame({REQUEST_TYPE, 901, 900, ExecuteJob(handle)}));
  Frame callback;
  ASSERT_TRUE(client.ReceiveFrame(900, &callback));
  ASSERT_EQ(callback.channel2Server, 901);
  ASSERT_TRUE(client.SendFrame({REQUEST_TYPE, 911, 910, NewHandleJob()}));

  const struct {
    int32_t channel2Server;
    int32_t channel2Client;
    const char* reason;
  } kBad[] = {
      {0, 920, "names no channel for callback answers"},
      {930, 930, "is one channel for both ways"},
      {940, 900, "is in use by another request"},
      {911, 950, "is in use by another request"},
  };
  for (const auto& bad : kBad) {
    ASSERT_TRUE(client.SendFrame({REQUEST_TYPE, bad.channel2Server, bad.channel2Client, NewHandleJob()}));
  }
  for (const auto& bad : kBad) {
    EXPECT_TRUE(WaitForServerLine("Request refused - channel2Client = " + std::to_string(bad.channel2Client) +
                                  ", channel2Server = " + std::to_string(bad.channel2Server) + " " + bad.reason));
  }

  Frame answer = callback;
  answer.type = 901;
  ASSERT_TRUE(client.SendFrame(answer));
  Frame reply;
  ASSERT_TRUE(client.ReceiveFrame(900, &reply));
  EXPECT_EQ(reply.channel2Server, 0);
  ASSERT_TRUE(client.ReceiveFrame(910, &reply));
  EXPECT_EQ(reply.channel2Client, 1);
  EXPECT_EQ(CountServerLines("Request refused"), std::size(kBad));
  StopHost();
}

}  // namespace

