// jobhost: serves one shared-memory queue for the queue-client bridge.
//
//   jobhost <queue name> <server threads> <message max size> <unused> [<logging directory>]
//
// The queue must exist (its client creates it) with the same maximum message
// size, which is the window size of the frames. Ends with 0 after the kill
// message, a failed receive or when the queue's creator is gone, with -1 when
// the start fails.
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "jobhost/ClientWatch.h"
#include "jobhost/CommandLine.h"
#include "jobhost/Dispatcher.h"
#include "jobhost/JobHost.h"
#include "jobhost/SlaveThread.h"
#include "transport/CArgument.h"
#include "transport/Log.h"
#include "transport/MessageQueue.h"
#include "transport/MessageSplitter.h"
#include "wrappers/dispatch/CHandleManager.h"

MessageQueue* g_messageQueue = nullptr;
MessageSplitter* g_messageSplitter = nullptr;
SlaveThread* g_slaveThreads = nullptr;
int32_t g_slaveThreadCount = 0;
Semaphore g_poolSemaphore;

namespace {

// Workers that started with a frame: the pool's count when all are idle.
int32_t g_servingThreads = 0;

// Never deleted: its thread may still look at it while the process ends. Held
// here, not only on the stack, so that it is still reachable at the end once
// its thread has returned.
ClientWatch* g_clientWatch = nullptr;

constexpr int kStartFailed = -1;

struct Settings {
  const char* queueName = nullptr;
  int32_t serverThreads = 0;
  int32_t maxMessageSize = 0;
};

bool StartLogging(int a_Argc, char** a_ppArgv) {
  const char* t_pDirectory = a_Argc > 5 ? a_ppArgv[5] : "";
  if (!jobhost::LogDirectoryFits(t_pDirectory)) {
    // Logging cannot start, so this is the only place left to say why.
    std::fprintf(stderr, "jobhost: logging directory too long - it and \"log4cpp.properties\" must fit %zu characters\n",
                 jobhost::kMaxLogPathLength);
    return false;
  }
  LogSetCategory(kServerCategory);
  LogStart(t_pDirectory);
  return true;
}

constexpr char kUsage[] =
    "usage: jobhost <queue name> <server threads> <message max size> [<unused> [<logging directory>/]]\n";

bool AsksForHelp(int a_Argc, char** a_ppArgv) {
  return a_Argc == 2 && (std::strcmp(a_ppArgv[1], "--help") == 0 || std::strcmp(a_ppArgv[1], "-h") == 0);
}

bool ReadArguments(int a_Argc, char** a_ppArgv, Settings* a_pSettings) {
  if (a_Argc < 4) {
    LogError("Missing arguments MQ name, number of server threads, message max size");
    return false;
  }
  a_pSettings->queueName = a_ppArgv[1];
  if (!jobhost::IsQueueName(a_pSettings->queueName)) {
    LogError("Invalid MQ name \"%s\" - not empty, no '/', at most %zu characters", a_pSettings->queueName,
             jobhost::kMaxQueueNameLength);
    return false;
  }
  if (!jobhost::ParseNumber(a_ppArgv[2], jobhost::kMinServerThreads, jobhost::kMaxServerThreads,
                            &a_pSettings->serverThreads)) {
    LogError("Invalid number of server threads \"%s\" - a number from %d to %d", a_ppArgv[2],
             jobhost::kMinServerThreads, jobhost::kMaxServerThreads);
    return false;
  }
  if (!jobhost::ParseNumber(a_ppArgv[3], jobhost::kMinMessageSize, jobhost::kMaxMessageSize,
                            &a_pSettings->maxMessageSize)) {
    LogError("Invalid message max size \"%s\" - a number from %d to %d", a_ppArgv[3], jobhost::kMinMessageSize,
             jobhost::kMaxMessageSize);
    return false;
  }
  return true;
}

// The log may be off, so what is wrong also goes to standard error.
bool ReadCommandLine(int a_Argc, char** a_ppArgv, Settings* a_pSettings) {
  if (ReadArguments(a_Argc, a_ppArgv, a_pSettings)) return true;
  std::fputs(kUsage, stderr);
  return false;
}

bool OpenQueue(const Settings& a_Settings) {
  g_messageQueue = new (std::nothrow) MessageQueue;
  if (g_messageQueue != nullptr) {
    g_messageSplitter = new (std::nothrow) MessageSplitter(g_messageQueue, a_Settings.maxMessageSize);
  }
  if (g_messageQueue == nullptr || g_messageSplitter == nullptr) {
    LogError("Missing MQ or Message Splitter");
    return false;
  }
  if (!g_messageQueue->open(a_Settings.queueName, a_Settings.maxMessageSize, 0)) return false;
  // The size is the window of every frame; on a queue of another size frames
  // would be refused on one side or the other.
  const uint32_t t_QueueSize = g_messageQueue->getMaxMessageSize();
  if (t_QueueSize != static_cast<uint32_t>(a_Settings.maxMessageSize)) {
    LogError("Message max size %d differs from the MQ's %u", a_Settings.maxMessageSize, t_QueueSize);
    return false;
  }
  return true;
}

// A worker that cannot serve is marked busy for good and its idle count taken
// back, so that no request is ever handed to it.
bool StartWorkers(const Settings& a_Settings) {
  g_slaveThreads = new (std::nothrow) SlaveThread[a_Settings.serverThreads];
  if (g_slaveThreads == nullptr) {
    LogError("Missing server threads");
    return false;
  }
  g_slaveThreadCount = a_Settings.serverThreads;
  int32_t t_Serving = 0;
  for (int32_t i = 0; i < g_slaveThreadCount; ++i) {
    SlaveThread& t_Worker = g_slaveThreads[i];
    const bool t_Ready = t_Worker.init(i + 1);
    const bool t_Started = t_Worker.Create();
    if (t_Started) LogWrite(kServerCategory, LOG_INFO, "Server thread started");
    if (t_Started && t_Ready) {
      ++t_Serving;
    } else {
      t_Worker.busy = 1;
      g_poolSemaphore.tryWait();
    }
  }
  if (t_Serving == 0) {
    LogError("No server thread could be started");
    return false;
  }
  g_servingThreads = t_Serving;
  return true;
}

// A worker whose reply has arrived still logs and frees its cells before it
// gives its count back, and the client may send the kill message meanwhile.
// That takes far less than this; a worker busy for longer is inside a job.
constexpr int32_t kWorkerEndMilliseconds = 3000;

// True when every serving worker has given its count back to the pool, so
// none of them touches the queue, the logging library or the pool any more.
// The counts are taken for good: the program is ending.
bool AllWorkersIdle() {
  const auto t_Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWorkerEndMilliseconds);
  for (int32_t i = 0; i < g_servingThreads; ++i) {
    const auto t_Left = std::chrono::duration_cast<std::chrono::milliseconds>(t_Deadline - std::chrono::steady_clock::now());
    if (!g_poolSemaphore.waitFor(static_cast<int32_t>(std::max<int64_t>(t_Left.count(), 0)))) return false;
  }
  return true;
}

void ServeRequests(MessageFrame* a_pFrame) {
  for (;;) {
    a_pFrame->type = REQUEST_TYPE;
    a_pFrame->channel2Client = a_pFrame->channel2Server = 0;
    const MessageSplitter::ReceiveResult t_Received = g_messageSplitter->receiveFrame(a_pFrame);
    // A frame that is not one has had its line and is gone; the next is read
    // from its start. Its client, when it can be told, gets a failure.
    if (t_Received == MessageSplitter::ReceiveResult::kRefused) {
      jobhost::AnswerRefused(a_pFrame->channel2Client, a_pFrame->channel2Server);
      continue;
    }
    if (t_Received == MessageSplitter::ReceiveResult::kFailed) {
      LogError("Unknown error while receive operation - shutting down server");
      return;
    }
    if (a_pFrame->channel2Client == 0) {
      LogWrite(kServerCategory, LOG_INFO, "Received kill yourself message");
      delete[] a_pFrame->argv;
      return;
    }
    // A refused request has had its line; the host goes on.
    const jobhost::DispatchResult t_Dispatched = jobhost::Dispatch(a_pFrame);
    if (t_Dispatched == jobhost::DispatchResult::kPoolFailed) return;
    // The next request comes after the reply at the earliest: a worker
    // woken on this processor runs now, not after this thread's polling.
    if (t_Dispatched == jobhost::DispatchResult::kTaken) sched_yield();
  }
}

int Run(int a_Argc, char** a_ppArgv) {
  if (AsksForHelp(a_Argc, a_ppArgv)) {
    std::fputs(kUsage, stderr);
    return 0;
  }
  g_handleManager = new (std::nothrow) CHandleManager(0);
  if (!StartLogging(a_Argc, a_ppArgv)) return kStartFailed;
  Settings t_Settings;
  if (!ReadCommandLine(a_Argc, a_ppArgv, &t_Settings)) return kStartFailed;
  if (!OpenQueue(t_Settings)) return kStartFailed;
  if (!g_poolSemaphore.open(nullptr, t_Settings.serverThreads, t_Settings.serverThreads)) return kStartFailed;
  if (!StartWorkers(t_Settings)) return kStartFailed;
  g_clientWatch = new (std::nothrow) ClientWatch(g_messageQueue);
  if (g_clientWatch == nullptr || !g_clientWatch->Create()) {
    LogError("Client watch could not be started");
    return kStartFailed;
  }

  MessageFrame t_Frame;
  ServeRequests(&t_Frame);
  g_clientWatch->stop();
  jobhost::DropWaitingRequests();

  // Workers are neither stopped nor joined: one that still runs a job ends
  // with the process. It may be waiting on the queue's semaphores or be inside
  // the logging library, so neither is closed under it.
  if (!AllWorkersIdle()) {
    LogWrite(kServerCategory, LOG_INFO, "Server threads still busy - ending without closing the MQ");
    std::_Exit(0);
  }
  g_messageQueue->close();
  g_messageQueue->cleanup();
  LogShutdown();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int t_Code = kStartFailed;
  try {
    t_Code = Run(argc, argv);
  } catch (...) {
    LogError("Exception in jobhost - shutting down server");
  }
  // A failed start still hands its last lines to the logging library.
  if (t_Code != 0) LogShutdown();
  return t_Code;
}
