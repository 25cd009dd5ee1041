// Base class of the transport's threads: derive, implement `run`, `Create`.
#pragma once

#include <cstdint>

class Thread {
 public:
  Thread() = default;
  virtual ~Thread() = default;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts a detached system thread that calls `run`. Threads are never
  // joined or stopped; they end with the process, so the object must outlive
  // its thread.
  bool Create();

  virtual uint32_t run() = 0;

 protected:
  uint64_t handle = 0;  // the system thread, 0 until started
  uint32_t threadId = 0;  // not filled in

 private:
  static void* ThreadProc(void* self);
};
