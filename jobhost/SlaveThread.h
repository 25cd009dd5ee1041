// A worker of the job host's pool: runs one request at a time through the job
// dispatcher, sends its reply and relays the callbacks of its job.
#pragma once

#include <atomic>
#include <cstdint>

#include "transport/MessageSplitter.h"
#include "transport/Semaphore.h"
#include "transport/Thread.h"

class SlaveThread : public Thread {
 public:
  SlaveThread() = default;
  ~SlaveThread();
  SlaveThread(const SlaveThread&) = delete;
  SlaveThread& operator=(const SlaveThread&) = delete;

  // Numbers the worker, opens its wake-up semaphore and allocates its frame;
  // false when either fails (run then only reports it and ends).
  bool init(int32_t a_ThreadNumber);
  uint32_t run() override;

  // The worker whose loop runs on the calling thread; none on other threads.
  static SlaveThread* current();
  // The worker numbered a_ThreadNumber (1 to g_slaveThreadCount), or none.
  static SlaveThread* byNumber(int32_t a_ThreadNumber);

  // 1 from the hand-over of a request by the main thread until the reply is
  // sent; the hand-over itself is ordered by `semaphore`.
  std::atomic<uint8_t> busy{0};
  int32_t threadNumber = 0;
  // The request's header and cells from the main thread; also the frame
  // through which the reply and the callbacks of the job are sent.
  MessageFrame* request = nullptr;
  Semaphore semaphore;

 private:
  void serve();
};
