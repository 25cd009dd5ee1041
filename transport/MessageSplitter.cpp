#include "transport/MessageSplitter.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>

#include "transport/Log.h"

static_assert(std::endian::native == std::endian::little, "frame words are little-endian");

namespace {

constexpr uint32_t kTypeSize = MessageQueue::typeSize;

uint32_t Load(const unsigned char* bytes) {
  uint32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

void Store(unsigned char* bytes, uint32_t value) { std::memcpy(bytes, &value, sizeof value); }

// Where the length of cell `argc` would be, or the first cell byte, in a
// first window counted from its type word.
uint64_t TableEnd(int32_t argc) { return MessageSplitter::headerSize + 4 * static_cast<uint64_t>(argc); }

// The same place in the payload, which the queue hands over without the type word.
uint32_t PayloadTableEnd(int32_t argc) { return static_cast<uint32_t>(TableEnd(argc) - kTypeSize); }

// A place in the bytes of a frame's cells, taken one after the other.
struct Cursor {
  int32_t cell = 0;
  uint32_t offset = 0;  // within the cell
};

// Walks `count` bytes of the cells from `at` on, stopping after the last
// cell, and hands each piece to copy(cell bytes, bytes walked before, piece
// length); moves `at` on.
template <typename Copy>
void Walk(const CArgument* cells, int32_t argc, Cursor& at, uint32_t count, Copy copy) {
  uint32_t done = 0;
  while (done < count && at.cell < argc) {
    const CArgument& cell = cells[at.cell];
    const uint32_t piece = std::min(cell.length - at.offset, count - done);
    if (piece > 0) copy(cell.data + at.offset, done, piece);
    done += piece;
    at.offset += piece;
    if (at.offset == cell.length) at = Cursor{at.cell + 1, 0};
  }
}

// Asks the caller's stop, and ends a wait after `milliseconds` on its own.
class Deadline {
 public:
  Deadline(int32_t milliseconds, const MessageQueue::StopWaiting* outer)
      : end(std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds)), stop(outer) {}

  void restart(int32_t milliseconds) { end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds); }
  bool operator()() {
    if (stop != nullptr && (*stop)()) return stoppedByCaller = true;
    return expired = std::chrono::steady_clock::now() >= end;
  }

  bool stoppedByCaller = false;
  bool expired = false;

 private:
  std::chrono::steady_clock::time_point end;
  const MessageQueue::StopWaiting* stop;
};

// An empty window waits no longer than this for a block.
constexpr int32_t kEndWindowMilliseconds = 1000;

// Whether the windows after the first can go on `type`.
bool Continues(int32_t type) { return type > 0 && type != REQUEST_TYPE; }

}  // namespace

bool SendKillMessage(MessageQueue& queue, const MessageQueue::StopWaiting* stop) {
  constexpr uint32_t kLength = 16;
  return queue.send(REQUEST_TYPE, kLength, [](unsigned char* payload) { std::memset(payload, 0, kLength); }, stop);
}

bool SendWakeUp(MessageQueue& queue, int32_t type, const MessageQueue::StopWaiting* stop) {
  // channel2Server, channel2Client, argc 1, the length 0 of the one cell.
  static constexpr uint32_t kWords[] = {0, 0, 1, 0};
  return queue.send(type, sizeof kWords, [](unsigned char* payload) { std::memcpy(payload, kWords, sizeof kWords); },
                    stop);
}

MessageSplitter::MessageSplitter(MessageQueue* messageQueue, uint32_t size) : windowSize(size), queue(messageQueue) {
  mutex.create(nullptr, false);
}

MessageSplitter::~MessageSplitter() { mutex.close(); }

void MessageSplitter::endCutFrame(int32_t type) {
  Deadline deadline(kEndWindowMilliseconds, nullptr);
  const MessageQueue::StopWaiting stop(deadline);
  if (!queue->send(type, 0, [](unsigned char*) {}, &stop)) {
    LogError("MessageSplitter::send(): could not end the frame cut short on type %d", type);
  }
}

bool MessageSplitter::send(const MessageFrame* frame, const MessageQueue::StopWaiting* stop) {
  if (frame == nullptr || frame->argc < 0 || (frame->argc > 0 && frame->argv == nullptr) || queue == nullptr) {
    LogError("MessageSplitter::send(): no frame, cells, queue or window");
    return false;
  }
  const uint64_t capacity = windowSize + uint64_t{kTypeSize};
  if (TableEnd(frame->argc) > capacity) {
    LogError("CArgument array to big for message buffer");
    return false;
  }
  uint64_t total = 0;
  for (int32_t i = 0; i < frame->argc; ++i) total += frame->argv[i].length;
  if (total > maxFrameBytes) {
    LogError("MessageSplitter::send(): %llu bytes of cells are more than a frame can carry",
             static_cast<unsigned long long>(total));
    return false;
  }
  const int32_t further = continuationType(frame->type, frame->channel2Server);
  if (TableEnd(frame->argc) + total > capacity && !Continues(further)) {
    LogError("MessageSplitter::send(): a frame of more than one window cannot go on in type %d", further);
    return false;
  }
  if (mutex.acquire() == Mutex::kFailed) return false;

  const CArgument* const cells = frame->argv;
  const int32_t argc = frame->argc;
  Cursor carried;  // the first cell byte that no window has taken yet
  bool first = true;
  uint32_t windowsSent = 0;
  // Writes the window straight into the queue: the header and the lengths in
  // the first, then the cell bytes from `carried` on.
  const auto sendWindow = [&](uint32_t length) {
    if (stop != nullptr && (*stop)()) return false;
    const bool sent = queue->send(first ? frame->type : further, length, [&](unsigned char* payload) {
      uint32_t at = 0;
      if (first) {
        Store(payload, static_cast<uint32_t>(frame->channel2Server));
        Store(payload + 4, static_cast<uint32_t>(frame->channel2Client));
        Store(payload + 8, static_cast<uint32_t>(argc));
        for (int32_t i = 0; i < argc; ++i) Store(payload + PayloadTableEnd(i), cells[i].length);
        at = PayloadTableEnd(argc);
      }
      Walk(cells, argc, carried, length - at, [payload, at](const unsigned char* bytes, uint32_t done, uint32_t piece) {
        std::memcpy(payload + at + done, bytes, piece);
      });
    }, stop);
    first = false;
    if (sent) ++windowsSent;
    return sent;
  };

  // Cuts the windows: every one but the last is full.
  auto used = static_cast<uint32_t>(TableEnd(argc));
  const auto full = static_cast<uint32_t>(capacity);
  bool sent = true;
  for (int32_t i = 0; sent && i < argc; ++i) {
    uint32_t remaining = cells[i].length;
    while (sent && remaining > full - used) {
      const uint32_t room = full - used;
      LogWrite(LogGetCategory(), LOG_INFO, "MessageSplitter::send(): putting %d bytes of argument %d in window",
               static_cast<int>(room), i);
      remaining -= room;
      sent = sendWindow(windowSize);
      used = kTypeSize;
    }
    if (!sent) break;
    LogWrite(LogGetCategory(), LOG_DETAIL, "MessageSplitter::send(): using same window for arg %d size=%d", i,
             static_cast<int>(remaining));
    used += remaining;
    if (i == argc - 1) sent = sendWindow(used - kTypeSize);
  }
  if (!sent && windowsSent > 0) endCutFrame(further);
  mutex.unlock();
  return sent;
}

void MessageSplitter::dropRest(int32_t type, uint64_t rest) {
  // Every window of a frame but its last is full: the first one that is not
  // ends the frame, also when the frame's header could not be trusted.
  // They may still be coming: the wait for each is bounded as in a receive.
  uint32_t dropped = 0;
  bool full = true;
  Deadline deadline(continuationMilliseconds, nullptr);
  const MessageQueue::StopWaiting stop(deadline);
  while (rest > 0 && full) {
    uint32_t size = 0;
    deadline.restart(continuationMilliseconds);
    if (queue->receive(type, windowSize, false, [&](const unsigned char*, uint32_t length) {
          size = length;
          return true;
        }, &stop) == 0 && size == 0) {
      break;
    }
    ++dropped;
    rest -= std::min<uint64_t>(rest, size);
    full = size == windowSize;
  }
  if (dropped > 0) LogError("MessageSplitter::receive(): dropped %u further windows of the failed frame", dropped);
}

bool MessageSplitter::receive(MessageFrame* frame, const MessageQueue::StopWaiting* stop) {
  return receiveFrame(frame, stop) == ReceiveResult::kReceived;
}

MessageSplitter::ReceiveResult MessageSplitter::receiveFrame(MessageFrame* frame,
                                                             const MessageQueue::StopWaiting* stop) {
  if (frame == nullptr || queue == nullptr) {
    LogError("MessageSplitter::receive(): no frame or queue");
    return ReceiveResult::kFailed;
  }
  int32_t channel2Server = 0;
  int32_t channel2Client = 0;
  int32_t argc = 0;
  std::unique_ptr<CArgument[]> cells;
  Cursor filled;  // the first cell byte that no window has brought yet
  // The window's bytes from `from` on, straight from the queue into the cells.
  const auto fill = [&](const unsigned char* payload, uint32_t from, uint32_t size) {
    Walk(cells.get(), argc, filled, size - from, [payload, from](unsigned char* bytes, uint32_t done, uint32_t piece) {
      std::memcpy(bytes, payload + from + done, piece);
    });
  };

  // What is left of the frame after its first window, for a frame that
  // fails there: its further windows must not be read as frames.
  uint64_t rest = UINT64_MAX;
  bool firstFull = false;
  bool refused = false;  // the take refused the first window
  bool headerRead = false;
  int32_t further = 0;  // where the windows after the first come
  // A refused frame whose header was read tells its channels.
  const auto refuse = [&] {
    if (headerRead) {
      frame->channel2Server = channel2Server;
      frame->channel2Client = channel2Client;
    }
    return ReceiveResult::kRefused;
  };
  // The block may change under this take: every word is read out of it once,
  // and only what was read is checked and used.
  uint32_t received = queue->receive(frame->type, windowSize, false, [&](const unsigned char* payload, uint32_t size) {
    firstFull = size == windowSize;
    refused = true;
    if (size < headerSize - kTypeSize) {
      LogError("MessageSplitter::receive(): a window of %u bytes holds no frame header", size);
      return false;
    }
    channel2Server = static_cast<int32_t>(Load(payload));
    channel2Client = static_cast<int32_t>(Load(payload + 4));
    argc = static_cast<int32_t>(Load(payload + 8));
    headerRead = true;
    further = continuationType(frame->type, channel2Server);
    if (argc < 0 || TableEnd(argc) > kTypeSize + uint64_t{size}) {
      LogError("MessageSplitter::receive(): the lengths of %d cells do not fit the first window", argc);
      return false;
    }
    // As many cells as the window has lengths; their bytes only once the
    // lengths together are bounded.
    cells.reset(argc > 0 ? new (std::nothrow) CArgument[argc] : nullptr);
    if (argc > 0 && cells == nullptr) {
      LogError("failed to allocate %d cells", argc);
      return false;
    }
    uint64_t total = 0;
    for (int32_t i = 0; i < argc; ++i) {
      cells[i].length = Load(payload + PayloadTableEnd(i));
      total += cells[i].length;
    }
    const uint64_t frameBytes = PayloadTableEnd(argc) + total;
    rest = frameBytes > size ? frameBytes - size : 0;
    if (rest > 0 && !Continues(further)) {
      // Nothing is dropped: windows on such a type could be those of other frames.
      LogError("MessageSplitter::receive(): a frame of more than one window cannot go on in type %d", further);
      firstFull = false;
      return false;
    }
    if (total > maxFrameBytes) {
      LogError("MessageSplitter::receive(): %llu bytes announced are more than a frame can carry",
               static_cast<unsigned long long>(total));
      return false;
    }
    for (int32_t i = 0; i < argc; ++i) {
      // total <= maxFrameBytes, so length + 1 cannot wrap. Every byte but the
      // terminator is written from the windows, or the cells are dropped.
      const uint32_t length = cells[i].length;
      cells[i].data = new (std::nothrow) unsigned char[length + uint64_t{1}];
      if (cells[i].data == nullptr) {
        LogError("failed to allocate %d bytes of memory for argument %d", static_cast<int>(length + 1), i);
        return false;
      }
      cells[i].data[length] = 0;
    }
    fill(payload, PayloadTableEnd(argc), size);
    refused = false;
    return true;
  }, stop);
  if (received == 0) {
    if (!refused) return ReceiveResult::kFailed;
    if (firstFull && Continues(further)) dropRest(further, rest);
    return refuse();
  }

  // Follows the cells through the windows: the bytes are in the cells already,
  // this checks where the windows cut them and asks for the next window.
  const uint64_t capacity = windowSize + uint64_t{kTypeSize};
  uint64_t end = kTypeSize + uint64_t{received};
  auto used = static_cast<uint32_t>(TableEnd(argc));
  Deadline deadline(continuationMilliseconds, stop);
  const MessageQueue::StopWaiting continuationStop(deadline);
  for (int32_t i = 0; i < argc; ++i) {
    uint32_t remaining = cells[i].length;
    while (remaining > end - used) {
      // Only a full window may leave a cell to the next one.
      if (end != capacity) {
        LogError("MessageSplitter::receive(): the frame ends within argument %d", i);
        return refuse();
      }
      const auto room = static_cast<uint32_t>(end - used);
      LogWrite(LogGetCategory(), LOG_INFO, "MessageSplitter::receive(): getting %d bytes of argument %d from window",
               static_cast<int>(room), i);
      remaining -= room;
      bool empty = false;  // an empty window arrived, which ends the frame within this cell
      deadline.restart(continuationMilliseconds);
      received = queue->receive(further, windowSize, false, [&](const unsigned char* payload, uint32_t size) {
        empty = size == 0;
        fill(payload, 0, size);
        return true;
      }, &continuationStop);
      if (received == 0 && !empty) {
        if (!deadline.expired) return ReceiveResult::kFailed;
        LogError("MessageSplitter::receive(): no further window of the frame came within %d ms on type %d",
                 continuationMilliseconds, further);
        return refuse();
      }
      end = kTypeSize + uint64_t{received};
      used = kTypeSize;
    }
    LogWrite(LogGetCategory(), LOG_DETAIL, "MessageSplitter::receive(): using same window for arg %d size=%d", i,
             static_cast<int>(remaining));
    used += remaining;
  }

  frame->channel2Server = channel2Server;
  frame->channel2Client = channel2Client;
  frame->argc = argc;
  frame->argv = cells.release();
  return ReceiveResult::kReceived;
}
