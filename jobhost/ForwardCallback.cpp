// The job host's callback sink: relays an engine callback of a running job to
// the client that sent the job, over the reply channel of its request, and
// waits for the answer on the request's callback-answer channel.
#include "wrappers/dispatch/ForwardCallback.h"

#include <algorithm>
#include <utility>

#include "jobhost/JobHost.h"
#include "jobhost/SlaveThread.h"
#include "transport/CArgument.h"
#include "transport/Log.h"
#include "wrappers/dispatch/CHandleManager.h"
#include "wrappers/dispatch/CWrapper.h"

namespace {

// The worker that may relay a callback of handle a_Handle: the one numbered
// by the container, and only when that is the worker on the calling thread.
// A container on which no "CWRExecute" job ran carries no number, and one
// whose number is stale names a worker that runs another client's job; in
// either case the callback reaches nobody.
SlaveThread* RoutingWorker(int32_t a_Handle) {
  CWrapper* t_pContainer = LookupWrapper(a_Handle);
  if (t_pContainer == nullptr) {
    LogError("Callback of unknown handle %d not relayed", a_Handle);
    return nullptr;
  }
  const int32_t t_Number = t_pContainer->GetThreadNumber();
  SlaveThread* t_pWorker = SlaveThread::byNumber(t_Number);
  if (t_pWorker == nullptr || t_pWorker != SlaveThread::current()) {
    LogError("Callback of handle %d not relayed - thread %d does not run its job", a_Handle, t_Number);
    return nullptr;
  }
  if (t_pWorker->busy == 0) LogError("Fatal error in callback - thread %d not busy", t_Number);
  return t_pWorker;
}

void TraceCallback(const MessageFrame& a_Frame, const CArgument* a_pArgv, int32_t a_Argc) {
  LogTrace("Server side callback");
  LogTrace("callback: argc = %d, type = %d, channel2Client = %d, channel2Server = %d", a_Argc, a_Frame.type,
           a_Frame.channel2Client, a_Frame.channel2Server);
  for (int32_t i = 0; i < a_Argc; ++i) LogTrace("callback: argv[%d].length = %d", i, static_cast<int>(a_pArgv[i].length));
}

// The answer's cells take the place of the callback's; an answer of another
// count than the callback had changes only the cells both have.
void TakeAnswer(int32_t a_Argc, CArgument* a_pArgv, int32_t a_AnswerArgc, CArgument* a_pAnswer) {
  if (a_AnswerArgc != a_Argc) {
    LogError("callback response has %d arguments instead of %d - only %d taken", a_AnswerArgc, a_Argc,
             std::min(a_Argc, a_AnswerArgc));
  }
  const int32_t t_Count = std::min(a_Argc, a_AnswerArgc);
  for (int32_t i = 0; i < t_Count; ++i) a_pArgv[i] = std::move(a_pAnswer[i]);
  delete[] a_pAnswer;
}

void Relay(int32_t a_Argc, CArgument* a_pArgv) {
  if (a_Argc < 1 || a_pArgv == nullptr) {
    LogError("Callback without handle not relayed");
    return;
  }
  SlaveThread* t_pWorker = RoutingWorker(a_pArgv[0].GetLong());
  if (t_pWorker == nullptr) return;

  MessageFrame* t_pFrame = t_pWorker->request;
  // Both channels are the request's; receiving the answer overwrites the
  // header with whatever the client sent, so they are put back afterwards.
  const int32_t t_ReplyChannel = t_pFrame->channel2Client;
  const int32_t t_AnswerChannel = t_pFrame->channel2Server;
  t_pFrame->type = t_ReplyChannel;
  TraceCallback(*t_pFrame, a_pArgv, a_Argc);
  t_pFrame->argc = a_Argc;
  t_pFrame->argv = a_pArgv;
  bool t_Answered = g_messageSplitter->send(t_pFrame);
  if (t_Answered) {
    t_pFrame->type = t_AnswerChannel;
    t_Answered = g_messageSplitter->receive(t_pFrame);
  }
  const int32_t t_AnswerArgc = t_pFrame->argc;
  CArgument* const t_pAnswer = t_pFrame->argv;
  t_pFrame->channel2Client = t_ReplyChannel;
  t_pFrame->channel2Server = t_AnswerChannel;
  if (!t_Answered) return;
  LogTrace("received callback response");
  TakeAnswer(a_Argc, a_pArgv, t_AnswerArgc, t_pAnswer);
}

}  // namespace

void ForwardCallback(int32_t a_Argc, CArgument* a_pArgv) {
  try {
    Relay(a_Argc, a_pArgv);
  } catch (...) {
    LogError("Exception in ForwardCallback()");
  }
}
