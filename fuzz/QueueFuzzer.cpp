// A queue mapping with arbitrary contents: the operations of MessageQueue on
// a real queue whose header, lists and blocks another process may have
// scribbled over, seen by its creator and by a process that opens it later.
//
// An input is
//   2 bytes     n = 1 + byte % 6 blocks, m = byte % 33 payload bytes
//   operations  each 1 byte (kind % 7), then its arguments:
//     0 send      queue-and-type byte, length byte, that many payload bytes
//     1 receive   queue-and-type byte, buffer byte (0: m, else a length)
//     2 word      offset (2 bytes), 4 bytes written into the mapping there
//     3 byte      offset (2 bytes), 1 byte written into the mapping there
//     4 open      a second MessageQueue opens the queue by name
//     5 close     the second one closes
//     6 take      as receive, then offset (2 bytes) and 4 bytes: a receive
//                 that reads the payload in the block; with bit 6 of its
//                 queue-and-type byte the bytes are written into the mapping
//                 while it reads, with bit 5 it refuses the message
// Bit 7 of a queue-and-type byte picks the second queue (when it is open),
// bits 0-2 the type from kTypes. Receives never wait, and an input sends at
// most n messages, so that no send waits for a free block. Until the first
// write into the mapping every answer is checked against a model of the
// queue: per type, oldest first.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/Process.h"
#include "transport/MessageQueue.h"
#include "transport/SharedMemory.h"

namespace {

constexpr int32_t kTypes[] = {1, 2, 3, 5, 23232, 0, -1, 7};
constexpr size_t kMaxOperations = 64;

std::string g_name;

void Fail(const char* a_pWhat, int32_t a_Type) { fuzz::Fail("%s (type %d)", a_pWhat, a_Type); }

class Input {
 public:
  Input(const uint8_t* a_pData, size_t a_Size) : m_pData(a_pData), m_Size(a_Size) {}
  bool Empty() const { return m_At >= m_Size; }
  uint8_t Byte() { return m_At < m_Size ? m_pData[m_At++] : 0; }
  // Up to `count` bytes, fewer at the end of the input.
  std::vector<uint8_t> Bytes(size_t a_Count) {
    const size_t count = std::min(a_Count, m_Size - std::min(m_At, m_Size));
    std::vector<uint8_t> bytes(m_pData + m_At, m_pData + m_At + count);
    m_At += count;
    return bytes;
  }

 private:
  const uint8_t* m_pData;
  size_t m_Size;
  size_t m_At = 0;
};

// What an intact queue holds: the payloads of each type, oldest first.
struct Model {
  std::map<int32_t, std::deque<std::vector<uint8_t>>> queued;

  size_t BoundTypes() const {
    size_t bound = 0;
    for (const auto& [type, messages] : queued) bound += messages.empty() ? 0 : 1;
    return bound;
  }
  bool Bound(int32_t a_Type) const {
    auto found = queued.find(a_Type);
    return found != queued.end() && !found->second.empty();
  }
};

struct Run {
  uint32_t n;
  uint32_t m;
  MessageQueue creator;
  MessageQueue opener;
  SharedMemory raw;  // the mapping as another process would write it
  Model model;
  bool intact = true;
  uint32_t sends = 0;

  MessageQueue& Pick(uint8_t a_Choice) { return (a_Choice & 0x80) != 0 && opener.isOpen() ? opener : creator; }

  void Send(Input& a_Input) {
    const uint8_t choice = a_Input.Byte();
    const int32_t type = kTypes[choice & 7];
    const std::vector<uint8_t> payload = a_Input.Bytes(a_Input.Byte() % (m + 2));
    if (sends == n) return;
    ++sends;
    std::vector<uint8_t> message(MessageQueue::typeSize + payload.size());
    std::memcpy(message.data(), &type, sizeof type);
    if (!payload.empty()) std::memcpy(message.data() + MessageQueue::typeSize, payload.data(), payload.size());
    const auto length = static_cast<uint32_t>(payload.size());
    const bool sent = Pick(choice).send(message.data(), length);
    if (!intact) return;
    const bool expected = type != 0 && length <= m && (model.Bound(type) || model.BoundTypes() < n);
    if (sent != expected) Fail(sent ? "a send that should fail went through" : "a send failed", type);
    if (sent) model.queued[type].push_back(payload);
  }

  void Receive(Input& a_Input, bool a_Take) {
    const uint8_t choice = a_Input.Byte();
    const int32_t type = kTypes[choice & 7];
    MessageQueue& queue = Pick(choice);
    const uint32_t wanted = a_Input.Byte() % (m + 2);
    const uint32_t room = wanted != 0 ? wanted : queue.getMaxMessageSize();
    // Exactly what the buffer length promises, so a write beyond it shows.
    std::vector<uint8_t> buffer(MessageQueue::typeSize + room);
    uint32_t length = 0;
    const bool refuse = a_Take && (choice & 0x20) != 0;
    if (a_Take) {
      const Scribble scribble = ReadScribble(a_Input, 4);
      const bool meddle = (choice & 0x40) != 0;
      length = queue.receive(type, wanted, true, [&](const unsigned char* a_pPayload, uint32_t a_Size) {
        if (a_Size > room) Fail("a take was handed more than the buffer holds", type);
        // Another process writes into the block while it is read.
        if (meddle) Apply(scribble);
        std::memcpy(buffer.data(), &type, sizeof type);
        if (a_Size > 0) std::memcpy(buffer.data() + MessageQueue::typeSize, a_pPayload, a_Size);
        return !refuse;
      });
    } else {
      length = queue.receive(type, buffer.data(), wanted, true);
    }
    if (!intact) return;
    if (!model.Bound(type)) {
      if (length != 0) Fail("a receive found a message that was never sent", type);
      return;
    }
    std::deque<std::vector<uint8_t>>& messages = model.queued[type];
    const std::vector<uint8_t>& oldest = messages.front();
    if (wanted != 0 && wanted < oldest.size()) {
      if (length != 0) Fail("a message went into a buffer too small for it", type);
      return;
    }
    if (refuse) {
      if (length != 0) Fail("a refused message was answered", type);
      messages.pop_front();
      return;
    }
    int32_t typeWord = 0;
    std::memcpy(&typeWord, buffer.data(), sizeof typeWord);
    if (length != oldest.size() || (length > 0 && typeWord != type) ||
        (length > 0 && std::memcmp(buffer.data() + MessageQueue::typeSize, oldest.data(), length) != 0)) {
      Fail("a receive did not answer the oldest message of its type", type);
    }
    messages.pop_front();
  }

  struct Scribble {
    uint32_t offset;
    std::vector<uint8_t> bytes;
  };

  Scribble ReadScribble(Input& a_Input, size_t a_Bytes) {
    const uint32_t low = a_Input.Byte();
    const uint32_t offset = (low | uint32_t{a_Input.Byte()} << 8) % (raw.getSize() - a_Bytes + 1);
    return Scribble{offset, a_Input.Bytes(a_Bytes)};
  }

  void Apply(const Scribble& a_Scribble) {
    if (a_Scribble.bytes.empty()) return;
    if (!raw.write(a_Scribble.offset, a_Scribble.bytes.data(), a_Scribble.bytes.size())) {
      Fail("the mapping refused a write", 0);
    }
    intact = false;
  }

  void Write(Input& a_Input, size_t a_Bytes) { Apply(ReadScribble(a_Input, a_Bytes)); }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartLogging();
  g_name = "kelvu-fuzz-queue-" + std::to_string(platform::CurrentProcessId());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input input(data, size);
  Run run;
  run.n = 1 + input.Byte() % 6;
  run.m = input.Byte() % 33;
  const CEString name(g_name.c_str());
  if (!run.creator.open(name, run.m, run.n)) Fail("no queue", 0);
  bool created = true;
  // Any size: an existing mapping keeps its own.
  if (!run.raw.create(g_name.c_str(), 1, created) || created) Fail("the mapping cannot be opened", 0);

  for (size_t done = 0; !input.Empty() && done < kMaxOperations; ++done) {
    switch (input.Byte() % 7) {
      case 0:
        run.Send(input);
        break;
      case 1:
        run.Receive(input, false);
        break;
      case 2:
        run.Write(input, 4);
        break;
      case 3:
        run.Write(input, 1);
        break;
      case 4:
        if (!run.opener.isOpen() && !run.opener.open(name, 0, 0) && run.intact) Fail("the queue cannot be opened", 0);
        break;
      case 5:
        run.opener.close();
        break;
      default:
        run.Receive(input, true);
        break;
    }
  }
  // The creator goes last: it removes the queue's names.
  run.raw.close();
  run.opener.close();
  run.creator.close();
  return 0;
}
