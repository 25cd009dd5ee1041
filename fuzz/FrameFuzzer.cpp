// Frames arriving over the queue: arbitrary windows put on a real queue and
// read back by MessageSplitter::receive, as the job host and the client read
// what the other side sent.
//
// An input is
//   1 byte      which receiving window size (kWindowSizes)
//   windows     each 1 byte length (at most the queue's message size, at
//               least 1), then that many payload bytes
// The first window goes on the request type, the others on the type that its
// first word names, as a request's do. After the windows the fuzzer sends
// one 1-byte window there too, so that a frame that announces more than came
// ends there instead of waiting. A frame that arrives is sent again through
// the splitter and must come back equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/Process.h"
#include "transport/CArgument.h"
#include "transport/MessageQueue.h"
#include "transport/MessageSplitter.h"

namespace {

constexpr uint32_t kMessageSize = 64;
constexpr uint32_t kMaxWindows = 16;
// Room for every window of an input, the closing window and a frame sent
// back, so that no send waits for a free block.
constexpr uint32_t kMessageNumber = 2 * kMaxWindows + 2;
// The queue's size, one that splits cells at odd places, and the smallest
// that holds a frame header.
constexpr uint32_t kWindowSizes[] = {kMessageSize, 23, MessageSplitter::headerSize - MessageQueue::typeSize};
constexpr int32_t kEchoType = 7;

struct Fixture {
  MessageQueue queue;
  std::unique_ptr<MessageSplitter> splitters[std::size(kWindowSizes)];
};

Fixture* g_fixture = nullptr;

void CloseQueue() {
  delete g_fixture;  // removes the queue's objects from /dev/shm
  g_fixture = nullptr;
}

void SendWindow(int32_t a_Type, const uint8_t* a_pPayload, uint32_t a_Length) {
  unsigned char message[MessageQueue::typeSize + kMessageSize];
  std::memcpy(message, &a_Type, sizeof a_Type);
  std::memcpy(message + MessageQueue::typeSize, a_pPayload, a_Length);
  if (!g_fixture->queue.send(message, a_Length)) fuzz::Fail("a window did not go on the queue");
}

// Takes every message of `type` that is still queued; each receive takes at
// most one, so `count` receives are enough.
void Drain(int32_t a_Type, uint32_t a_Count) {
  unsigned char buffer[MessageQueue::typeSize + kMessageSize];
  for (uint32_t i = 0; i < a_Count; ++i) g_fixture->queue.receive(a_Type, buffer, 0, true);
}

bool SameCells(const MessageFrame& a_Left, const MessageFrame& a_Right) {
  if (a_Left.argc != a_Right.argc || a_Left.channel2Server != a_Right.channel2Server ||
      a_Left.channel2Client != a_Right.channel2Client) {
    return false;
  }
  for (int32_t i = 0; i < a_Left.argc; ++i) {
    const CArgument& left = a_Left.argv[i];
    const CArgument& right = a_Right.argv[i];
    if (left.length != right.length || std::memcmp(left.data, right.data, left.length) != 0) return false;
  }
  return true;
}

void CheckTerminators(const MessageFrame& a_Frame) {
  for (int32_t i = 0; i < a_Frame.argc; ++i) {
    const CArgument& cell = a_Frame.argv[i];
    if (cell.data == nullptr || cell.data[cell.length] != 0 || cell.isNull != 0) {
      fuzz::Fail("a received cell is malformed");
    }
  }
}

// Sends the frame back through the splitter on another type; it must arrive
// unchanged.
void Echo(MessageSplitter& a_Splitter, const MessageFrame& a_Received) {
  MessageFrame out = a_Received;
  out.type = kEchoType;
  if (!a_Splitter.send(&out)) fuzz::Fail("a frame that arrived could not be sent again");
  MessageFrame back;
  back.type = kEchoType;
  if (a_Received.argc > 0 && !a_Splitter.receive(&back)) fuzz::Fail("a frame sent again did not arrive");
  if (a_Received.argc > 0 && !SameCells(a_Received, back)) fuzz::Fail("a frame sent again arrived changed");
  delete[] back.argv;
}

}  // namespace

// A frame may announce up to 2 GiB of cells, and the receiver allocates them
// before their bytes arrive. No input here brings more than a few KiB, so
// larger allocations fail at once, which also takes the receiver's way out
// when memory runs short (and keeps the sanitizer from mapping gigabytes).
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1:max_allocation_size_mb=32"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartLogging();
  fuzz::RemoveLeftovers();
  g_fixture = new Fixture;
  const std::string name = "kelvu-fuzz-frame-" + std::to_string(platform::CurrentProcessId());
  if (!g_fixture->queue.open(CEString(name.c_str()), kMessageSize, kMessageNumber)) fuzz::Fail("no queue");
  for (size_t i = 0; i < std::size(kWindowSizes); ++i) {
    g_fixture->splitters[i] = std::make_unique<MessageSplitter>(&g_fixture->queue, kWindowSizes[i]);
  }
  std::atexit(CloseQueue);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  MessageSplitter& splitter = *g_fixture->splitters[data[0] % std::size(kWindowSizes)];
  size_t at = 1;
  uint32_t windows = 0;
  // Where the windows after the first go: the request type when the first
  // names no type a frame can go on in, so that they are refused with it.
  int32_t further = REQUEST_TYPE;
  while (at < size && windows < kMaxWindows) {
    const uint32_t wanted = data[at++] % kMessageSize + 1;
    const auto length = static_cast<uint32_t>(std::min<size_t>(wanted, size - at));
    if (length == 0) break;
    if (windows == 0 && length >= sizeof further) {
      int32_t named;
      std::memcpy(&named, data + at, sizeof named);
      if (named > 0) further = MessageSplitter::continuationType(REQUEST_TYPE, named);
    }
    SendWindow(windows == 0 ? REQUEST_TYPE : further, data + at, length);
    at += length;
    ++windows;
  }
  const uint8_t closing = 0;
  SendWindow(windows == 0 ? REQUEST_TYPE : further, &closing, 1);
  ++windows;

  MessageFrame frame;
  frame.type = REQUEST_TYPE;
  const bool received = splitter.receive(&frame);
  Drain(REQUEST_TYPE, windows);
  Drain(further, windows);
  if (received) {
    CheckTerminators(frame);
    Echo(splitter, frame);
    delete[] frame.argv;
  }
  return 0;
}
