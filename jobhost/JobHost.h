// The job host's process-wide objects, shared by the receive loop, the
// workers and the callback sink.
#pragma once

#include <cstdint>

class MessageQueue;
class MessageSplitter;
class Semaphore;
class SlaveThread;

// The category of every line the job host writes itself.
constexpr const char* kServerCategory = "Server";

extern MessageQueue* g_messageQueue;
// Used by the main thread, every worker and the callback sink; its mutex keeps
// the windows of each frame together.
extern MessageSplitter* g_messageSplitter;
extern SlaveThread* g_slaveThreads;
extern int32_t g_slaveThreadCount;
// Counts idle workers: the main thread takes one per request, a worker gives
// it back after its reply.
extern Semaphore g_poolSemaphore;
