#include "jobhost/Dispatcher.h"

#include <chrono>
#include <deque>
#include <mutex>

#include "jobhost/JobHost.h"
#include "jobhost/SlaveThread.h"
#include "transport/CArgument.h"
#include "transport/Log.h"
#include "transport/Semaphore.h"

namespace jobhost {

namespace {

constexpr std::chrono::milliseconds kRefusalReplyWait{1000};

struct Request {
  int32_t argc;
  CArgument* argv;
  int32_t channel2Client;
  int32_t channel2Server;
};

// Guards the waiting requests, the workers' busy flags as far as handing
// over goes, and the pool's count: a worker going idle and a request
// arriving never miss each other.
std::mutex g_mutex;
std::deque<Request> g_waiting;

bool Uses(const Request& a_Request, int32_t a_Channel) {
  return a_Request.channel2Client == a_Channel || a_Request.channel2Server == a_Channel;
}

// The channels of the requests that workers run, by worker; under g_mutex.
// Kept apart from the workers' frames, which their callbacks overwrite.
std::deque<Request> g_running;

Request& RunningOn(const SlaveThread& a_Worker) {
  if (g_running.size() < static_cast<size_t>(g_slaveThreadCount)) g_running.resize(g_slaveThreadCount, Request{});
  return g_running[a_Worker.threadNumber - 1];
}

// Whether a running or waiting request uses a_Channel; under g_mutex.
bool InUse(int32_t a_Channel) {
  for (const Request& t_Request : g_running) {
    if (Uses(t_Request, a_Channel)) return true;
  }
  for (const Request& t_Request : g_waiting) {
    if (Uses(t_Request, a_Channel)) return true;
  }
  return false;
}

// Why the request cannot be served, or none. The reply goes to
// channel2Client and the callback answers come on channel2Server; each
// type has one receiver at a time.
const char* RefusalOf(const Request& a_Request) {
  if (a_Request.channel2Client == REQUEST_TYPE || a_Request.channel2Server == REQUEST_TYPE) return "is the request type";
  if (a_Request.channel2Server == 0) return "names no channel for callback answers";
  if (a_Request.channel2Client == a_Request.channel2Server) return "is one channel for both ways";
  if (InUse(a_Request.channel2Client) || InUse(a_Request.channel2Server)) return "is in use by another request";
  return nullptr;
}

// Gives a_Request to the worker and wakes it; the worker owns the cells from here.
void Activate(SlaveThread& a_Worker, const Request& a_Request) {
  MessageFrame* t_pFrame = a_Worker.request;
  t_pFrame->argc = a_Request.argc;
  t_pFrame->argv = a_Request.argv;
  t_pFrame->channel2Client = a_Request.channel2Client;
  t_pFrame->channel2Server = a_Request.channel2Server;
  RunningOn(a_Worker) = Request{0, nullptr, a_Request.channel2Client, a_Request.channel2Server};
  LogWrite(kServerCategory, LOG_INFO, "activating thread %d", a_Worker.threadNumber);
  a_Worker.busy = 1;
  a_Worker.semaphore.release(1);
}

SlaveThread* FirstIdleWorker() {
  for (int32_t i = 1; i <= g_slaveThreadCount; ++i) {
    SlaveThread* t_pWorker = SlaveThread::byNumber(i);
    if (t_pWorker->busy == 0) return t_pWorker;
  }
  return nullptr;
}

}  // namespace

void AnswerRefused(int32_t a_Channel2Client, int32_t a_Channel2Server) {
  {
    std::lock_guard<std::mutex> t_Lock(g_mutex);
    if (a_Channel2Client <= 0 || a_Channel2Client == REQUEST_TYPE || a_Channel2Client == a_Channel2Server ||
        InUse(a_Channel2Client)) {
      return;
    }
  }
  // The main thread sends it: it must not wait long for a block, since it is
  // the one that frees the blocks of requests.
  const auto t_Deadline = std::chrono::steady_clock::now() + kRefusalReplyWait;
  const auto t_Late = [t_Deadline] { return std::chrono::steady_clock::now() >= t_Deadline; };
  const MessageQueue::StopWaiting t_Stop(t_Late);
  CArgument t_Empty;
  MessageFrame t_Reply{a_Channel2Client, 0, 0, 1, &t_Empty};
  if (!g_messageSplitter->send(&t_Reply, &t_Stop)) {
    LogError("Refused request - no reply on channel %d", a_Channel2Client);
  }
}

DispatchResult Dispatch(MessageFrame* a_pFrame) {
  const Request t_Request{a_pFrame->argc, a_pFrame->argv, a_pFrame->channel2Client, a_pFrame->channel2Server};
  std::unique_lock<std::mutex> t_Lock(g_mutex);
  if (const char* t_pRefusal = RefusalOf(t_Request)) {
    LogError("Request refused - channel2Client = %d, channel2Server = %d %s", t_Request.channel2Client,
             t_Request.channel2Server, t_pRefusal);
    delete[] t_Request.argv;
    t_Lock.unlock();
    AnswerRefused(t_Request.channel2Client, t_Request.channel2Server);
    return DispatchResult::kRefused;
  }
  LogWrite(kServerCategory, LOG_INFO, "Received request");
  if (!g_poolSemaphore.tryWait()) {
    g_waiting.push_back(t_Request);
    LogWrite(kServerCategory, LOG_INFO, "All server threads busy - request waits (%d waiting)",
             static_cast<int>(g_waiting.size()));
    return DispatchResult::kTaken;
  }
  SlaveThread* t_pWorker = FirstIdleWorker();
  if (t_pWorker == nullptr) {
    LogError("Fatal error in thread pool - all busy");
    delete[] t_Request.argv;
    return DispatchResult::kPoolFailed;
  }
  Activate(*t_pWorker, t_Request);
  return DispatchResult::kTaken;
}

bool TakeNextOrIdle(int32_t a_ThreadNumber) {
  SlaveThread* t_pWorker = SlaveThread::byNumber(a_ThreadNumber);
  std::lock_guard<std::mutex> t_Lock(g_mutex);
  if (!g_waiting.empty()) {
    const Request t_Next = g_waiting.front();
    g_waiting.pop_front();
    Activate(*t_pWorker, t_Next);
    return true;
  }
  t_pWorker->busy = 0;
  g_poolSemaphore.release(1);
  return false;
}

void FreeChannels(int32_t a_ThreadNumber) {
  SlaveThread* t_pWorker = SlaveThread::byNumber(a_ThreadNumber);
  std::lock_guard<std::mutex> t_Lock(g_mutex);
  RunningOn(*t_pWorker) = Request{};
}

void DropWaitingRequests() {
  std::lock_guard<std::mutex> t_Lock(g_mutex);
  for (const Request& t_Request : g_waiting) delete[] t_Request.argv;
  g_waiting.clear();
}

}  // namespace jobhost
