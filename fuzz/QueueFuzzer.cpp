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
//     7 fill      as send, then offset (2 bytes) and 4 bytes written into the
//                 mapping while the block is filled
//     8 death     point byte, queue-and-type byte, length byte and payload:
//                 a second process opens the queue and dies mid-fill,
//                 mid-take, inside the list update of a send or a receive, or
//                 while it waits for a message (point % 5)
//     9 wait      queue-and-type byte, length byte and payload: a thread
//                 waits for the type, then the message is sent
//    10 full      queue-and-type byte, length byte and payload: on a full
//                 queue a thread sends, and waits until a receive frees a block
//    11 limits    case byte: opening a queue at the edge of what the layout's
//                 32-bit offsets and the semaphore limit allow must be refused
// Bit 7 of a queue-and-type byte picks the second queue (when it is open),
// bits 0-2 the type from kTypes. Plain receives never wait, and an input
// sends at most n messages, none once a scribble has left no free block, so
// that no plain send waits for a free block.
// Until the first write into the mapping every answer is checked against a
// model of the queue (per type, oldest first), and after every death and at
// the end of the input the queue must account for every block and count and
// still carry a message.
//
// A first byte of 0xFE or 0xFF makes a queue of 64 or 4,096 blocks.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Process.h"
#include "transport/MessageQueue.h"
#include "transport/SharedMemory.h"

namespace {

constexpr int32_t kTypes[] = {1, 2, 3, 5, 23232, 0, -1, 7};
constexpr size_t kMaxOperations = 64;

std::string g_name;

void Fail(const char* a_pWhat, int32_t a_Type) { fuzz::Fail("%s (type %d)", a_pWhat, a_Type); }

using fuzz::Input;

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

// The step at which a second process dies inside a list update.
const char* g_deathStep = "";

// Payloads of a message to send: its type, and whether the model lets it in.
struct Outgoing {
  uint8_t choice;
  int32_t type;
  std::vector<uint8_t> payload;
};

struct Run {
  struct Scribble {
    uint32_t offset;
    std::vector<uint8_t> bytes;
  };

  uint32_t n;
  uint32_t m;
  MessageQueue creator;
  MessageQueue opener;
  SharedMemory raw;  // the mapping as another process would write it
  Model model;
  bool intact = true;
  uint32_t sends = 0;

  MessageQueue& Pick(uint8_t a_Choice) { return (a_Choice & 0x80) != 0 && opener.isOpen() ? opener : creator; }

  Outgoing ReadOutgoing(Input& a_Input) {
    const uint8_t choice = a_Input.byte();
    const int32_t type = kTypes[choice & 7];
    return Outgoing{choice, type, a_Input.block(a_Input.byte() % (m + 2))};
  }

  // Whether an intact queue takes the message (a block is free, the payload
  // fits, its type can be bound to a semaphore).
  bool Admits(const Outgoing& a_Out) const {
    return a_Out.type != 0 && a_Out.payload.size() <= m && (model.Bound(a_Out.type) || model.BoundTypes() < n);
  }

  size_t Queued() const {
    size_t queued = 0;
    for (const auto& [type, messages] : model.queued) queued += messages.size();
    return queued;
  }

  bool SendOut(MessageQueue& a_Queue, const Outgoing& a_Out, const Scribble* a_pDuringFill = nullptr) {
    const auto length = static_cast<uint32_t>(a_Out.payload.size());
    return a_Queue.send(a_Out.type, length, [&](unsigned char* a_pBlock) {
      if (length > 0) std::memcpy(a_pBlock, a_Out.payload.data(), length);
      if (a_pDuringFill != nullptr) Apply(*a_pDuringFill);
    });
  }

  void Send(Input& a_Input, bool a_ScribbleWhileFilling) {
    const Outgoing out = ReadOutgoing(a_Input);
    const Scribble scribble = a_ScribbleWhileFilling ? ReadScribble(a_Input, 4) : Scribble{0, {}};
    if (sends == n) return;
    // A scribbled free list can make the queue full: a send would wait.
    if (!intact && creator.census().free == 0) return;
    ++sends;
    const bool sent = SendOut(Pick(out.choice), out, a_ScribbleWhileFilling ? &scribble : nullptr);
    if (!intact) return;
    if (sent != Admits(out)) Fail(sent ? "a send that should fail went through" : "a send failed", out.type);
    if (sent) model.queued[out.type].push_back(out.payload);
  }

  // Takes the oldest message of a_Type as the model has it, and checks it.
  void ExpectOldest(int32_t a_Type, uint32_t a_Length, const std::vector<uint8_t>& a_Buffer) {
    std::deque<std::vector<uint8_t>>& messages = model.queued[a_Type];
    if (messages.empty()) Fail("a receive found a message that was never sent", a_Type);
    const std::vector<uint8_t>& oldest = messages.front();
    int32_t typeWord = 0;
    std::memcpy(&typeWord, a_Buffer.data(), sizeof typeWord);
    if (a_Length != oldest.size() || (a_Length > 0 && typeWord != a_Type) ||
        (a_Length > 0 && std::memcmp(a_Buffer.data() + MessageQueue::typeSize, oldest.data(), a_Length) != 0)) {
      Fail("a receive did not answer the oldest message of its type", a_Type);
    }
    messages.pop_front();
  }

  void Receive(Input& a_Input, bool a_Take) {
    const uint8_t choice = a_Input.byte();
    const int32_t type = kTypes[choice & 7];
    MessageQueue& queue = Pick(choice);
    const uint32_t wanted = a_Input.byte() % (m + 2);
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
    if (wanted != 0 && wanted < messages.front().size()) {
      if (length != 0) Fail("a message went into a buffer too small for it", type);
      return;
    }
    if (refuse) {
      if (length != 0) Fail("a refused message was answered", type);
      messages.pop_front();
      return;
    }
    ExpectOldest(type, length, buffer);
  }

  // A second process opens the queue by name and ends at the chosen point.
  void Death(Input& a_Input) {
    enum Point { kMidFill, kMidTake, kInLink, kInUnlink, kWaiting };
    const auto point = static_cast<Point>(a_Input.byte() % 5);
    const Outgoing out = ReadOutgoing(a_Input);
    if (!intact) return;
    const bool sending = point == kMidFill || point == kInLink;
    // Only deaths an intact queue lets happen: a sender that gets a block,
    // a receiver that finds its message or can wait for its type.
    if (sending && (sends == n || !Admits(out))) return;
    if ((point == kMidTake || point == kInUnlink) && !model.Bound(out.type)) return;
    if (point == kWaiting && (out.type == 0 || model.Bound(out.type) || model.BoundTypes() >= n)) return;
    if (sending) ++sends;
    const uint32_t waitsBefore = creator.census().waits;
    g_deathStep = point == kInLink ? "send.link" : "receive.unlink";
    const pid_t child = fork();
    if (child < 0) Fail("no second process", 0);
    if (child == 0) {
      MessageQueue queue;
      if (!queue.open(CEString(g_name.c_str()), 0, 0)) _exit(3);
      if (point == kInLink || point == kInUnlink) {
        MessageQueue::setStepHook([](const char* a_pStep) {
          if (std::strcmp(a_pStep, g_deathStep) == 0) _exit(0);
        });
      }
      const auto length = static_cast<uint32_t>(out.payload.size());
      if (point == kMidFill) queue.send(out.type, length, [](unsigned char*) { _exit(0); });
      if (point == kInLink) SendOut(queue, out);
      if (point == kMidTake) queue.receive(out.type, 0, false, [](const unsigned char*, uint32_t) -> bool { _exit(0); });
      if (point == kInUnlink || point == kWaiting) queue.receive(out.type, 0, false, [](const unsigned char*, uint32_t) { return true; });
      _exit(4);
    }
    if (point == kWaiting) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (creator.census().waits == waitsBefore) {
        if (std::chrono::steady_clock::now() > deadline) Fail("the second process never waited", out.type);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      kill(child, SIGKILL);
    }
    int status = 0;
    pid_t reaped;
    // libFuzzer's timer signal may interrupt the wait.
    do {
      reaped = waitpid(child, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    if (reaped != child) Fail("the second process was lost", 0);
    if (point != kWaiting && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
      Fail("the second process did not reach its point", out.type);
    }
    // What the dead left: a message linked whole stays, one being read is gone.
    if (point == kInLink) model.queued[out.type].push_back(out.payload);
    if (point == kMidTake) model.queued[out.type].pop_front();
    // Noticed as a peer would: the next lock or a later open gives it back.
    creator.reclaim();
    Check(false);
  }

  // A thread waits for the type; the message then arrives.
  void Wait(Input& a_Input) {
    const Outgoing out = ReadOutgoing(a_Input);
    if (!intact || sends == n || !Admits(out)) return;
    ++sends;
    const bool queuedAlready = model.Bound(out.type);
    const uint32_t waitsBefore = creator.census().waits;
    std::vector<uint8_t> buffer(MessageQueue::typeSize + m);
    uint32_t length = 0;
    std::thread receiver([&] { length = creator.receive(out.type, buffer.data(), 0, false); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // A census holds the queue's mutexes for a while (n x n steps), and one
    // taken right after the last would keep the receiver from ever locking.
    while (!queuedAlready && creator.census().waits == waitsBefore) {
      if (std::chrono::steady_clock::now() > deadline) Fail("the receiver never waited", out.type);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!SendOut(Pick(out.choice), out)) Fail("a send to a waiting receiver failed", out.type);
    receiver.join();
    model.queued[out.type].push_back(out.payload);
    ExpectOldest(out.type, length, buffer);
  }

  // On a full queue a thread's send waits until a receive frees a block.
  void Full(Input& a_Input) {
    const Outgoing out = ReadOutgoing(a_Input);
    if (!intact || Queued() != n || !Admits(out)) return;
    bool sent = false;
    std::thread sender([&] { sent = SendOut(creator, out); });
    int32_t oldest = 0;
    for (const auto& [bound, messages] : model.queued) {
      if (!messages.empty()) oldest = bound;
    }
    std::vector<uint8_t> buffer(MessageQueue::typeSize + m);
    const uint32_t length = creator.receive(oldest, buffer.data(), 0, false);
    ExpectOldest(oldest, length, buffer);
    sender.join();
    if (!sent) Fail("a send that waited for a free block failed", out.type);
    model.queued[out.type].push_back(out.payload);
  }

  // Layouts beyond 32-bit offsets or the semaphore limit are refused before
  // anything is made.
  void Limits(Input& a_Input) {
    struct Edge {
      uint32_t m;
      uint32_t n;
    };
    // 20 + 8n + n(m + 12), rounded up to 8, + 16n bytes: each one past
    // 2^32 - 1, or past 4,096 blocks.
    static const Edge kEdges[] = {
        {UINT32_MAX - 20 - 36 + 1, 1},
        {(UINT32_MAX - 20) / 2 - 36 + 1, 2},
        {0xFFFFFFF4u, 1},
        {0, MessageQueue::maxMessageNumberLimit + 1},
        {(UINT32_MAX - 20) / 4096 - 36 + 1, 4096},
    };
    const Edge& edge = kEdges[a_Input.byte() % std::size(kEdges)];
    MessageQueue refused;
    const std::string name = g_name + "-edge";
    if (refused.open(CEString(name.c_str()), edge.m, edge.n)) Fail("a queue beyond the layout opened", 0);
    SharedMemory left;
    if (left.open(name.c_str())) Fail("a refused queue left its mapping", 0);
  }

  // An intact queue accounts for every block and count, gives every message
  // the model holds and carries one more.
  void Check(bool a_Drain) {
    if (!intact) return;
    const MessageQueue::Census census = creator.census();
    if (!census.listsIntact || !census.countsMatch || census.inFlight != 0 || census.waits != 0 ||
        census.free + census.queued != n || census.queued != Queued()) {
      fuzz::Fail("blocks or counts lost: %u free, %u queued (%zu sent), %u in flight, %u waits, counts %s", census.free,
                 census.queued, Queued(), census.inFlight, census.waits, census.countsMatch ? "match" : "differ");
    }
    if (!a_Drain) return;
    std::vector<uint8_t> buffer(MessageQueue::typeSize + m);
    for (auto& [type, messages] : model.queued) {
      while (!messages.empty()) ExpectOldest(type, creator.receive(type, buffer.data(), 0, true), buffer);
    }
    const Outgoing last{0, 99, std::vector<uint8_t>(m, 0x5A)};
    if (!SendOut(creator, last)) Fail("the queue carries no message", last.type);
    model.queued[last.type].push_back(last.payload);
    ExpectOldest(last.type, creator.receive(last.type, buffer.data(), 0, true), buffer);
    const MessageQueue::Census after = creator.census();
    if (after.free != n || !after.countsMatch) Fail("a drained queue lacks blocks or counts", 0);
  }

  Scribble ReadScribble(Input& a_Input, size_t a_Bytes) {
    const uint32_t low = a_Input.byte();
    const uint32_t offset = (low | uint32_t{a_Input.byte()} << 8) % (raw.getSize() - a_Bytes + 1);
    return Scribble{offset, a_Input.block(a_Bytes)};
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
  fuzz::RemoveLeftovers();
  g_name = "kelvu-fuzz-queue-" + std::to_string(platform::CurrentProcessId());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input input(data, size);
  Run run;
  const uint8_t blocks = input.byte();
  run.n = blocks == 0xFF ? MessageQueue::maxMessageNumberLimit : blocks == 0xFE ? 64 : 1 + blocks % 6;
  run.m = input.byte() % 33;
  const CEString name(g_name.c_str());
  if (!run.creator.open(name, run.m, run.n)) Fail("no queue", 0);
  if (!run.raw.open(g_name.c_str())) Fail("the mapping cannot be opened", 0);

  for (size_t done = 0; !input.done() && done < kMaxOperations; ++done) {
    switch (input.byte() % 12) {
      case 0:
        run.Send(input, false);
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
      case 6:
        run.Receive(input, true);
        break;
      case 7:
        run.Send(input, true);
        break;
      case 8:
        run.Death(input);
        break;
      case 9:
        run.Wait(input);
        break;
      case 10:
        run.Full(input);
        break;
      default:
        run.Limits(input);
        break;
    }
  }
  run.Check(true);
  // The creator goes last: it removes the queue's names.
  run.raw.close();
  run.opener.close();
  run.creator.close();
  return 0;
}
