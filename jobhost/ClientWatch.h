// Ends the job host when its client is gone. The host serves its client and
// nobody else, and a client that died sends no kill message; on this system
// the queue's named objects would also outlive both, so the host removes them.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

#include "transport/Thread.h"

class MessageQueue;

class ClientWatch : public Thread {
 public:
  static constexpr std::chrono::milliseconds kInterval{200};

  explicit ClientWatch(MessageQueue* a_pQueue) : m_pQueue(a_pQueue) {}
  // Looks every kInterval whether the queue's creator still has it open; once
  // it has not, removes the queue's names and ends the process with 0.
  uint32_t run() override;
  // From its return on the watch no longer touches the queue, which may then
  // be closed. The object must outlive its thread all the same.
  void stop();

 private:
  MessageQueue* m_pQueue;
  std::mutex m_Mutex;
  bool m_Stopped = false;
};
