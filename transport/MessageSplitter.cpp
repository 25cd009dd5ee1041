#include "transport/MessageSplitter.h"

#include <bit>
#include <cstring>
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

uint64_t TableEnd(int32_t argc) { return MessageSplitter::headerSize + 4 * static_cast<uint64_t>(argc); }

}  // namespace

MessageSplitter::MessageSplitter(MessageQueue* messageQueue, uint32_t size)
    : windowSize(size), queue(messageQueue), sendWindow(new (std::nothrow) unsigned char[size + uint64_t{kTypeSize}]) {
  mutex.create(nullptr, false);
}

MessageSplitter::~MessageSplitter() { mutex.close(); }

bool MessageSplitter::send(const MessageFrame* frame) {
  if (frame == nullptr || frame->argc < 0 || (frame->argc > 0 && frame->argv == nullptr) || queue == nullptr ||
      sendWindow == nullptr) {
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
  if (mutex.acquire() == Mutex::kFailed) return false;

  unsigned char* const window = sendWindow.get();
  Store(window, static_cast<uint32_t>(frame->type));
  Store(window + 4, static_cast<uint32_t>(frame->channel2Server));
  Store(window + 8, static_cast<uint32_t>(frame->channel2Client));
  Store(window + 12, static_cast<uint32_t>(frame->argc));
  for (int32_t i = 0; i < frame->argc; ++i) Store(window + TableEnd(i), frame->argv[i].length);
  auto used = static_cast<uint32_t>(TableEnd(frame->argc));
  const auto full = static_cast<uint32_t>(capacity);
  bool sent = true;
  for (int32_t i = 0; sent && i < frame->argc; ++i) {
    const unsigned char* bytes = frame->argv[i].data;
    uint32_t remaining = frame->argv[i].length;
    while (sent && remaining > full - used) {
      const uint32_t room = full - used;
      LogWrite(LogGetCategory(), LOG_INFO, "MessageSplitter::send(): putting %d bytes of argument %d in window",
               static_cast<int>(room), i);
      if (room > 0) std::memcpy(window + used, bytes, room);
      bytes += room;
      remaining -= room;
      sent = queue->send(window, windowSize);
      used = kTypeSize;
    }
    if (!sent) break;
    LogWrite(LogGetCategory(), LOG_DETAIL, "MessageSplitter::send(): using same window for arg %d size=%d", i,
             static_cast<int>(remaining));
    if (remaining > 0) std::memcpy(window + used, bytes, remaining);
    used += remaining;
    if (i == frame->argc - 1) sent = queue->send(window, used - kTypeSize);
  }
  mutex.unlock();
  return sent;
}

bool MessageSplitter::receive(MessageFrame* frame) {
  if (frame == nullptr || queue == nullptr) {
    LogError("MessageSplitter::receive(): no frame or queue");
    return false;
  }
  const uint64_t capacity = windowSize + uint64_t{kTypeSize};
  std::unique_ptr<unsigned char[]> window(new (std::nothrow) unsigned char[capacity]);
  if (window == nullptr) {
    LogError("failed to allocate %d bytes of memory for the window", static_cast<int>(capacity));
    return false;
  }
  uint32_t received = queue->receive(frame->type, window.get(), windowSize, false);
  if (received == 0) return false;
  if (received < headerSize - kTypeSize) {
    LogError("MessageSplitter::receive(): a window of %u bytes holds no frame header", received);
    return false;
  }
  const auto channel2Server = static_cast<int32_t>(Load(window.get() + 4));
  const auto channel2Client = static_cast<int32_t>(Load(window.get() + 8));
  const auto argc = static_cast<int32_t>(Load(window.get() + 12));
  uint64_t end = kTypeSize + uint64_t{received};
  if (argc < 0 || TableEnd(argc) > end) {
    LogError("MessageSplitter::receive(): the lengths of %d cells do not fit the first window", argc);
    return false;
  }
  uint64_t total = 0;
  for (int32_t i = 0; i < argc; ++i) total += Load(window.get() + TableEnd(i));
  if (total > maxFrameBytes) {
    LogError("MessageSplitter::receive(): %llu bytes announced are more than a frame can carry",
             static_cast<unsigned long long>(total));
    return false;
  }

  std::unique_ptr<CArgument[]> cells(argc > 0 ? new (std::nothrow) CArgument[argc] : nullptr);
  if (argc > 0 && cells == nullptr) {
    LogError("failed to allocate %d cells", argc);
    return false;
  }
  for (int32_t i = 0; i < argc; ++i) {
    // total <= maxFrameBytes, so length + 1 cannot wrap. Every byte but the
    // terminator is written below, or the cells are dropped.
    const uint32_t length = Load(window.get() + TableEnd(i));
    cells[i].data = new (std::nothrow) unsigned char[length + uint64_t{1}];
    if (cells[i].data == nullptr) {
      LogError("failed to allocate %d bytes of memory for argument %d", static_cast<int>(length + 1), i);
      return false;
    }
    cells[i].data[length] = 0;
    cells[i].length = length;
  }

  auto used = static_cast<uint32_t>(TableEnd(argc));
  for (int32_t i = 0; i < argc; ++i) {
    unsigned char* bytes = cells[i].data;
    uint32_t remaining = cells[i].length;
    while (remaining > end - used) {
      // Only a full window may leave a cell to the next one.
      if (end != capacity) {
        LogError("MessageSplitter::receive(): the frame ends within argument %d", i);
        return false;
      }
      const auto room = static_cast<uint32_t>(end - used);
      LogWrite(LogGetCategory(), LOG_INFO, "MessageSplitter::receive(): getting %d bytes of argument %d from window",
               static_cast<int>(room), i);
      if (room > 0) std::memcpy(bytes, window.get() + used, room);
      bytes += room;
      remaining -= room;
      received = queue->receive(frame->type, window.get(), windowSize, false);
      if (received == 0) return false;
      end = kTypeSize + uint64_t{received};
      used = kTypeSize;
    }
    LogWrite(LogGetCategory(), LOG_DETAIL, "MessageSplitter::receive(): using same window for arg %d size=%d", i,
             static_cast<int>(remaining));
    if (remaining > 0) std::memcpy(bytes, window.get() + used, remaining);
    used += remaining;
  }

  frame->channel2Server = channel2Server;
  frame->channel2Client = channel2Client;
  frame->argc = argc;
  frame->argv = cells.release();
  return true;
}
