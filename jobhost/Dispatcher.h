// Hands the requests that the main thread receives to idle workers. While
// every worker is busy, a request waits here, in the job host's memory, and
// the main thread goes on receiving: a request must never wait in the
// queue's blocks, which the replies and callbacks of the busy workers need.
// A worker that has replied takes the oldest waiting request before it goes
// idle. Either way the request is activated with the same lines ("activating
// thread %d", then the worker's "Thread %d woke up").
#pragma once

#include <cstdint>

#include "transport/MessageSplitter.h"

namespace jobhost {

enum class DispatchResult { kTaken, kRefused, kPoolFailed };

// Takes the request of a_pFrame (its cells, channels) for a worker, now or
// once one is free. A request is refused, with one log line that says why,
// when its callback-answer channel is 0, or a channel is the request type,
// the request's other channel, or a channel of a request that runs or waits. The cells are released unless a
// worker took them.
DispatchResult Dispatch(MessageFrame* a_pFrame);

// For a request frame that was refused (by the splitter or by Dispatch): a
// reply with result 0 and one empty cell, so that its client does not wait
// for ever, when its reply channel can carry one (not 0, not the request
// type, not the callback-answer channel, used by no other request).
void AnswerRefused(int32_t a_Channel2Client, int32_t a_Channel2Server);

// For a worker about to send its reply: its request's channels are free from
// here, since a client may use them again as soon as the reply is there.
void FreeChannels(int32_t a_ThreadNumber);

// For a worker that has sent its reply: true when it took the next waiting
// request into its frame (and woke itself for it); else it is idle again.
bool TakeNextOrIdle(int32_t a_ThreadNumber);

// At the end: releases every waiting request, so that the workers go idle.
void DropWaitingRequests();

}  // namespace jobhost
