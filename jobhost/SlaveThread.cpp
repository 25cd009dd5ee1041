#include "jobhost/SlaveThread.h"

#include <sched.h>

#include <new>

#include "jobhost/Dispatcher.h"
#include "jobhost/JobHost.h"
#include "transport/CArgument.h"
#include "transport/Log.h"
#include "wrappers/dispatch/CWrapper.h"

namespace {

thread_local SlaveThread* t_currentWorker = nullptr;

// Nothing may leave a worker: a job that throws is a failed job.
int32_t ExecuteJob(int32_t a_Argc, CArgument* a_pArgv, int32_t a_ThreadNumber) {
  try {
    return CWrapper::Execute(a_Argc, a_pArgv, nullptr, a_ThreadNumber);
  } catch (...) {
    LogError("Exception in CWrapper::Execute() - thread %d", a_ThreadNumber);
    return 0;
  }
}

}  // namespace

SlaveThread::~SlaveThread() {
  semaphore.close();
  delete request;
}

bool SlaveThread::init(int32_t a_ThreadNumber) {
  threadNumber = a_ThreadNumber;
  busy = 0;
  const bool t_Opened = semaphore.open(nullptr, 0, 1);
  request = new (std::nothrow) MessageFrame;
  return t_Opened && request != nullptr;
}

SlaveThread* SlaveThread::current() { return t_currentWorker; }

SlaveThread* SlaveThread::byNumber(int32_t a_ThreadNumber) {
  if (g_slaveThreads == nullptr || a_ThreadNumber < 1 || a_ThreadNumber > g_slaveThreadCount) return nullptr;
  return &g_slaveThreads[a_ThreadNumber - 1];
}

uint32_t SlaveThread::run() {
  if (request == nullptr) {
    LogSystemError("malloc failed");
    return static_cast<uint32_t>(-1);
  }
  // Nothing could wake it (the open has logged why); waiting would fail at
  // once, over and over.
  if (!semaphore.isOpen()) return static_cast<uint32_t>(-1);
  t_currentWorker = this;
  for (;;) {
    if (!semaphore.wait()) {
      LogWrite(kServerCategory, LOG_INFO, "Something's wrong here, going back to sleep ...");
      continue;
    }
    LogWrite(kServerCategory, LOG_INFO, "Thread %d woke up", threadNumber);
    if (busy == 0) {
      LogWrite(kServerCategory, LOG_INFO, "Thread woke up by accident, going back to sleep ...");
      continue;
    }
    serve();
  }
}

void SlaveThread::serve() {
  // A callback's answer overwrites the header and the cells' address, so what
  // the reply needs is kept here.
  const int32_t t_Argc = request->argc;
  CArgument* const t_pArgv = request->argv;
  const int32_t t_ReplyChannel = request->channel2Client;
  LogTrace("Request: argc = %d, channel2Client = %d, channel2Server = %d", t_Argc, request->channel2Client,
           request->channel2Server);
  for (int32_t i = 0; i < t_Argc; ++i) LogTrace("Request: argv[%d].length = %d", i, static_cast<int>(t_pArgv[i].length));

  const int32_t t_Result = ExecuteJob(t_Argc, t_pArgv, threadNumber);

  request->argc = t_Argc;
  request->argv = t_pArgv;
  request->type = t_ReplyChannel;
  request->channel2Client = t_Result;
  request->channel2Server = 0;
  jobhost::FreeChannels(threadNumber);
  // A reply that cannot be sent leaves the client waiting; the splitter has
  // logged why.
  g_messageSplitter->send(request);

  delete[] t_pArgv;
  LogWrite(kServerCategory, LOG_INFO, "Server Request Done - Thread %d sleep", threadNumber);
  // The next waiting request, if any, wakes this worker again at once.
  // Otherwise the receiving thread, which may share this processor, runs
  // before this worker polls for its next request.
  if (!jobhost::TakeNextOrIdle(threadNumber)) sched_yield();
}
