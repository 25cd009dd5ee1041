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
#pragma once

#include <cstdint>

#include "transport/CArgument.h"
#include "transport/MessageQueue.h"
#include "transport/Mutex.h"

// The type on which the job host receives requests and the kill message.
constexpr int32_t REQUEST_TYPE = 23232;

// Sends the kill message that ends a job host: one message of the request
// type whose payload is 16 zero bytes, a request without a reply channel.
bool SendKillMessage(MessageQueue& queue);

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

  // Sends argc cells of argv on frame->type with the frame's header. The
  // windows of one frame are not mixed with those of other frames sent
  // through this splitter. The cells are left unchanged.
  bool send(const MessageFrame* frame);
  // Receives a frame of type frame->type: on success the frame holds the
  // received header, argc and a new array of argc cells (none for 0), which
  // the caller releases with delete[]. On failure the frame is unchanged, and
  // the windows that are left of a frame refused at its first window are
  // dropped, so that the next receive reads a frame from its start.
  bool receive(MessageFrame* frame);
  // The same, telling a frame that was refused (its bad windows are gone from
  // the queue, and the type can be received from again) from a failed queue.
  enum class ReceiveResult { kReceived, kRefused, kFailed };
  ReceiveResult receiveFrame(MessageFrame* frame);

 private:
  void dropRest(int32_t type, uint64_t rest);

  uint32_t windowSize;
  MessageQueue* queue;
  Mutex mutex;  // keeps the windows of one frame together
};
