// The client side of the job host's protocol, for tests: creates the queue,
// sends jobs, serves their callbacks and receives their replies, as the
// queue-client bridge does, but with plain byte strings for cells.
//
// Any number of threads may call Execute at once; each request gets its own
// reply and callback-answer channels.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "transport/MessageQueue.h"
#include "transport/MessageSplitter.h"

namespace jobhost_testing {

using Cells = std::vector<std::string>;

// Cells as the system encodes them.
std::string LongCell(int32_t a_Value);
// The long value of a cell (shorter cells as their big-endian bytes).
int32_t LongOf(const std::string& a_Cell);

struct Frame {
  int32_t type = 0;
  int32_t channel2Server = 0;
  int32_t channel2Client = 0;
  Cells cells;
};

struct Reply {
  // False when the request could not be sent or the reply not received.
  bool received = false;
  // The reply was a wake-up frame sent by WakeWaiters.
  bool woken = false;
  int32_t replyChannel = 0;
  int32_t answerChannel = 0;
  // The reply frame's header: the result travels in channel2Client.
  int32_t result = 0;
  int32_t channel2Server = 0;
  Cells cells;
  // Every callback frame of the job as it arrived.
  std::vector<Frame> callbacks;
};

// Gets each callback frame of a job; the frame as the handler leaves it
// (cells changed, added or dropped, header changed) is sent as the answer.
using CallbackHandler = std::function<void(Frame&)>;

class QueueClient {
 public:
  // Creates a queue of a name unique to this process and object.
  QueueClient(int32_t a_MaxMessageSize, int32_t a_MaxMessageNumber = 32);
  ~QueueClient();
  QueueClient(const QueueClient&) = delete;
  QueueClient& operator=(const QueueClient&) = delete;

  bool IsOpen() const { return m_Open; }
  // Closes the queue as its creator does at its end: its names go, and a host
  // on it sees its client gone. No Execute may be running.
  bool Close();
  const std::string& Name() const { return m_Name; }
  int32_t MaxMessageSize() const { return m_MaxMessageSize; }

  // One job: the request on the request type, then callbacks until the reply.
  Reply Execute(const Cells& a_Cells, const CallbackHandler& a_Handler = {});
  // The kill message: one queue message of the request type, 16 zero bytes.
  bool SendKill();
  // Sends a wake-up frame (no channels, one empty cell) to every reply
  // channel that an Execute waits on, as the bridge's reset does.
  void WakeWaiters();

  // One queue message of a_Type, for frames no splitter would send.
  bool SendWindow(int32_t a_Type, const std::string& a_Payload);
  // Single frames, for protocol tests.
  bool SendFrame(const Frame& a_Frame);
  bool ReceiveFrame(int32_t a_Type, Frame* a_pFrame);

 private:
  int32_t AllocateChannel();
  void FreeChannels(int32_t a_Reply, int32_t a_Answer);
  bool ExchangeCallback(int32_t a_AnswerChannel, Frame& a_Callback, const CallbackHandler& a_Handler);

  std::string m_Name;
  int32_t m_MaxMessageSize;
  bool m_Open = false;
  MessageQueue m_Queue;
  MessageSplitter m_Splitter;

  std::mutex m_ChannelMutex;
  std::set<int32_t> m_Channels;
  std::set<int32_t> m_Waiting;
  std::set<int32_t> m_Woken;
  int32_t m_NextChannel = 1;
};

}  // namespace jobhost_testing
