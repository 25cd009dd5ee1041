// The client side of the out-of-process road: the queues of this process,
// their requests with the callbacks that arrive for them, resets and the kill
// messages. Free of JNI; the Java methods of NembraStub sit on top of it.
//
// A queue handle is the address of the queue's splitter. Only handles in the
// table of queues are ever used: any other number is an unknown handle.
//
// Lock order: the queue tables, then the channel table. A request holds
// neither while it waits.
#pragma once

#include <cstdint>
#include <string>

class CArgument;

// Serves a callback that arrived for a request of the queue `a_Handle` (one
// without cells too). The cells, as the host sent them and changed in place,
// are the answer.
using CallbackSink = void (*)(int32_t a_Argc, CArgument* a_pArgv, int64_t a_Handle);

// Bounds of a queue's maximum message size: a window must hold a frame
// header and the length table of a short job, and the sizes derived from it
// must stay far from any wrap.
constexpr int32_t kMinMessageSize = 32;
constexpr int32_t kMaxMessageSize = 0x10000000;

// Process attach and detach. Detach stops the requests under way as a reset
// does, sends every queue the kill message (waiting at most a second for a
// free block) and forgets the queues; a queue is closed once no request uses
// it any more, and its names go at once when one still does.
bool AttachClient();
void DetachClient();

// 0 for enable 0 or no libPath, and for a queue with fewer blocks than
// 2 x maxConcurrent + 1, whose host would run out of message types. Otherwise
// the new queue's handle; a queue that could not be made gets a handle all
// the same, which stays unknown.
int64_t createIpcMessageQueue(int32_t a_Enable, int32_t a_MaxConcurrent, int32_t a_MaxMessageSize,
                              int32_t a_MaxMessageNumber, const char* a_pLibPath);

// Runs one job over the queue: the job's result, 1 or 0, with the reply's
// cells in place of the caller's (never more than `a_Argc` of them). 0 for an
// unknown handle or a failed exchange.
int32_t executeRequest(int64_t a_Handle, int32_t a_Argc, CArgument* a_pArgv, CallbackSink a_Sink);

// The queue's name; empty for an unknown handle.
std::string getMqName(int64_t a_Handle);

// Drains the queue's pending requests, callback answers and the channels of
// exchanges that ended by failure or by an earlier reset (messages of at most
// `a_MaxMessageSize` bytes, any length for 0), and stops every execute under
// way on it, waiting or still sending: each fails. Never waits for them, nor
// longer than a few milliseconds for free blocks; false for an unknown handle
// or a size below 0.
bool resetMq(int64_t a_Handle, int32_t a_MaxMessageSize);

// The kill message to every queue.
void SendKillMessages();
