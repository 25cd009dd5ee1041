// Frames: a header and an array of argument cells, sent as one or more queue
// messages ("windows") of one message type, so that a frame may be larger
// than the queue's maximum message size.
//
// Wire format of a frame of type T (each window one message of type T,
// numbers little-endian):
//   first window:   channel2Server, channel2Client, argc, the length of every
//                   cell (4 bytes each), then the bytes of cell 0, 1, ...
//   further windows: the next bytes of the cells, going on exactly where the
//                   previous window stopped
// Every window but the last carries windowSize bytes. Null marks do not
// travel: a null cell arrives as an empty cell. A frame without cells sends
// nothing.
// Many senders share the request type, so the further windows of a request go
// on its channel2Server, which only that request uses: a window of another
// request is never read as the rest of one. Other types have one sender at a
// time, and their frames go on in the same type. A frame cut short after its
// first window is ended by an empty window, so that its receiver does not
// wait for the rest.
#pragma once

#include <cstdint>

#include "transport/CArgument.h"
#include "transport/MessageQueue.h"
#include "transport/Mutex.h"

// The type on which the job host receives requests and the kill message.
constexpr int32_t REQUEST_TYPE = 23232;

// Sends the kill message that ends a job host: one message of the request
// type whose payload is 16 zero bytes, a request without a reply channel.
// With `stop`, the wait for a free block ends once it says so.
bool SendKillMessage(MessageQueue& queue, const MessageQueue::StopWaiting* stop = nullptr);

// Sends a wake-up frame on `type` (channels 0, one empty cell) as one queue
// message, without the splitter's lock.
bool SendWakeUp(MessageQueue& queue, int32_t type, const MessageQueue::StopWaiting* stop);

// The header of a frame as its owner keeps it. Sending reads the cells of
// `argv` and receiving makes new ones, so neither overwrites `argv`.
struct MessageFrame {
  int32_t type = 0;            // the message type the frame is sent or received on
  int32_t channel2Server = 0;  // where the host receives callback answers; 0 in a reply
  int32_t channel2Client = 0;  // where the client receives; in a reply the job's result
  int32_t argc = 0;
  CArgument* argv = nullptr;
};

class MessageSplitter {
 public:
  // The type word and the three header fields at the start of a first window.
  static constexpr uint32_t headerSize = 16;
  // The most bytes the cells of one frame may hold together; larger frames
  // are refused by the sender and by the receiver.
  static constexpr uint64_t maxFrameBytes = 0x7FFFFFFF;

  // windowSize: the payload of one window, at most the queue's maximum
  // message size.
  MessageSplitter(MessageQueue* queue, uint32_t windowSize);
  ~MessageSplitter();
  MessageSplitter(const MessageSplitter&) = delete;
  MessageSplitter& operator=(const MessageSplitter&) = delete;

  MessageQueue* getQueue() const { return queue; }
  uint32_t getWindowSize() const { return windowSize; }

  // A further window that does not come within this ends its frame: its
  // sender is gone or stopped without ending it.
  static constexpr int32_t continuationMilliseconds = 5000;

  // The type on which the windows of a frame after its first one go.
  static int32_t continuationType(int32_t type, int32_t channel2Server) {
    return type == REQUEST_TYPE ? channel2Server : type;
  }

  // Sends argc cells of argv on frame->type with the frame's header. The
  // windows of one frame are not mixed with those of other frames sent
  // through this splitter. The cells are left unchanged. With `stop`, waits
  // for free blocks end once it says so (see MessageQueue::send), and so does
  // the frame.
  bool send(const MessageFrame* frame, const MessageQueue::StopWaiting* stop = nullptr);
  // Receives a frame of type frame->type: on success the frame holds the
  // received header, argc and a new array of argc cells (none for 0), which
  // the caller releases with delete[]. On failure the frame is unchanged, and
  // the windows that are left of a frame refused at its first window are
  // dropped, so that the next receive reads a frame from its start. `stop`
  // ends the waits as in send.
  bool receive(MessageFrame* frame, const MessageQueue::StopWaiting* stop = nullptr);
  // The same, telling a frame that was refused (its bad windows are gone from
  // the queue, and the type can be received from again) from a failed queue.
  // A refused frame whose header was read leaves its two channels in the
  // frame, so that its sender can be answered.
  enum class ReceiveResult { kReceived, kRefused, kFailed };
  ReceiveResult receiveFrame(MessageFrame* frame, const MessageQueue::StopWaiting* stop = nullptr);

 private:
  void dropRest(int32_t type, uint64_t rest);
  void endCutFrame(int32_t type);

  uint32_t windowSize;
  MessageQueue* queue;
  Mutex mutex;  // keeps the windows of one frame together
};
