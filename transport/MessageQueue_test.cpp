#include "transport/MessageQueue.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "tests/logging/LogCapture.h"
#include "tests/naming/CaseName.h"
#include "transport/Mutex.h"
#include "transport/SharedMemory.h"
#include "transport/TestProcess.h"

namespace {

std::vector<unsigned char> Message(int32_t type, const std::string& payload) {
  std::vector<unsigned char> message(MessageQueue::typeSize + payload.size());
  std::memcpy(message.data(), &type, sizeof type);
  std::memcpy(message.data() + MessageQueue::typeSize, payload.data(), payload.size());
  return message;
}

bool Send(MessageQueue& queue, int32_t type, const std::string& payload) {
  const auto message = Message(type, payload);
  return queue.send(message.data(), static_cast<uint32_t>(payload.size()));
}

// The payload received, or "(none)" when receive gave 0.
std::string Receive(MessageQueue& queue, int32_t type, uint32_t bufferLength = 0, bool noWait = false) {
  std::vector<unsigned char> buffer(MessageQueue::typeSize + std::max(bufferLength, queue.getMaxMessageSize()));
  const uint32_t size = queue.receive(type, buffer.data(), bufferLength, noWait);
  if (size == 0) return "(none)";
  int32_t receivedType;
  std::memcpy(&receivedType, buffer.data(), sizeof receivedType);
  if (receivedType != type) return "(wrong type)";
  return std::string(reinterpret_cast<const char*>(buffer.data()) + MessageQueue::typeSize, size);
}

// Opens the parent's queue as the job host does (n = 0) and sends two types.
KELVU_CHILD_ROLE(OpenAndSend) {
  MessageQueue queue;
  CHILD_EXPECT(queue.open(args.at(0).c_str(), 1, 0));
  CHILD_EXPECT(queue.getMaxMessageNumber() == 2 && queue.getMaxMessageSize() == 100);
  CHILD_EXPECT(Send(queue, 5, "first") && Send(queue, 7, "second"));
  return queue.close() ? 0 : 1;
}

// Sends `count` numbered messages of type 9: more than the queue holds, so
// the sender waits for the receiver.
KELVU_CHILD_ROLE(SendMany) {
  MessageQueue queue;
  CHILD_EXPECT(queue.open(args.at(0).c_str(), 0, 0));
  for (int i = 0; i < std::stoi(args.at(1)); ++i) CHILD_EXPECT(Send(queue, 9, "message " + std::to_string(i)));
  return 0;
}

// Dies holding the message mutex after half updating the queued list.
KELVU_CHILD_ROLE(DieMidUpdate) {
  MessageQueue queue;
  Mutex messageMutex;
  SharedMemory mapping;
  bool created = true;
  CHILD_EXPECT(queue.open(args.at(0).c_str(), 0, 0));
  CHILD_EXPECT(messageMutex.create(("mutex_msg_" + args.at(0)).c_str(), false) && messageMutex.lock());
  CHILD_EXPECT(mapping.create(args.at(0).c_str(), 1, created) && !created);
  const uint32_t head = 0xFFFFFFF0;
  CHILD_EXPECT(mapping.write(8, &head, sizeof head));
  std::_Exit(0);
}

// Sends a message and dies holding the message mutex, the queue consistent.
KELVU_CHILD_ROLE(DieHoldingTheLock) {
  MessageQueue queue;
  Mutex messageMutex;
  CHILD_EXPECT(queue.open(args.at(0).c_str(), 0, 0));
  CHILD_EXPECT(Send(queue, 5, "before"));
  CHILD_EXPECT(messageMutex.create(("mutex_msg_" + args.at(0)).c_str(), false) && messageMutex.lock());
  std::_Exit(0);
}

// Creates a queue, queues a message and ends without closing, as a killed
// client does.
KELVU_CHILD_ROLE(CreateQueueAndDie) {
  MessageQueue queue;
  CHILD_EXPECT(queue.open(args.at(0).c_str(), 16, 2));
  CHILD_EXPECT(Send(queue, 5, "left"));
  std::_Exit(0);
}

// Roles that die at a chosen point inside an operation on the parent's
// queue (m = 16): mid-fill, mid-read, inside a list update under the
// message mutex, and while waiting for a message.
[[noreturn]] void DieNow() {
  std::raise(SIGKILL);
  std::_Exit(99);
}

// A whole block: on a queue of small blocks filled under the message mutex,
// on one of large blocks without it.
KELVU_CHILD_ROLE(DieFilling) {
  MessageQueue queue;
  CHILD_EXPECT(queue.open(args.at(0).c_str(), 0, 0));
  queue.send(6, queue.getMaxMessageSize(), [](unsigned char* payload) {
    std::memcpy(payload, "half", 4);
    DieNow();
  });
  return 1;
}

KELVU_CHILD_ROLE(DieReading) {
  MessageQueue queue;
  CHILD_EXPECT(queue.open(args.at(0).c_str(), 0, 0));
  queue.receive(5, 0, false, [](const unsigned char*, uint32_t) -> bool { DieNow(); });
  return 1;
}

// Dies at the named step of a list update: "send.link" in a send of type 6,
// "receive.unlink" in a receive of type 5.
std::string g_deathStep;

KELVU_CHILD_ROLE(DieAtStep) {
  MessageQueue queue;
  CHILD_EXPECT(queue.open(args.at(0).c_str(), 0, 0));
  g_deathStep = args.at(1);
  MessageQueue::setStepHook([](const char* step) {
    if (g_deathStep == step) DieNow();
  });
  if (g_deathStep == "send.link") {
    Send(queue, 6, "linked");
  } else {
    Receive(queue, 5);
  }
  return 1;
}

KELVU_CHILD_ROLE(WaitForType7) {
  MessageQueue queue;
  CHILD_EXPECT(queue.open(args.at(0).c_str(), 0, 0));
  Receive(queue, 7);
  return 1;
}

using WordList = std::vector<uint32_t>;

class MessageQueueTest : public SharedObjectTest {
 protected:
  void Open(uint32_t m, uint32_t n) {
    name = UniqueObjectName("mq");
    ASSERT_TRUE(queue.open(name.c_str(), m, n));
    bool created = true;
    ASSERT_TRUE(view.create(name.c_str(), 1, created));
    ASSERT_FALSE(created);
  }

  uint32_t Word(uint32_t offset) const {
    uint32_t value = 0;
    EXPECT_TRUE(view.read(offset, &value, sizeof value));
    return value;
  }

  WordList Words(std::initializer_list<uint32_t> offsets) const {
    WordList words;
    for (uint32_t offset : offsets) words.push_back(Word(offset));
    return words;
  }

  void SetWord(uint32_t offset, uint32_t value) { ASSERT_TRUE(view.write(offset, &value, sizeof value)); }

  std::string name;
  MessageQueue queue;
  SharedMemory view;  // the mapping as another process sees it
};

TEST_F(MessageQueueTest, MappingHasTheSharedLayout) {
  Open(100, 2);
  // 20 + 16 + 2 x 112 = 260, then from 264 on the owner words: 8 bytes per
  // block and per semaphore.
  EXPECT_EQ(view.getSize(), 264u + 32u);
  // n, m, head, tail, first free block; the free list 36 -> 148.
  EXPECT_EQ(Words({0, 4, 8, 12, 16, 36, 148}), (WordList{2, 100, 0, 0, 36, 148, 0}));
  for (const char* object : {"", "mutex_msg_", "mutex_mapping_", "sem_0", "sem_1", "sem_2"}) {
    EXPECT_TRUE(std::filesystem::exists("/dev/shm/" + std::string(object) + name)) << object;
  }

  ASSERT_TRUE(Send(queue, 5, "abc"));
  // Block 36 queued (next 0, size 3, type 5), block 148 free, type 5 bound to
  // semaphore 1 with one message counted.
  EXPECT_EQ(Words({8, 12, 16, 36, 40, 44, 20, 28}), (WordList{36, 36, 148, 0, 3, 5, 5, 1}));
  EXPECT_EQ(Receive(queue, 5), "abc");
  EXPECT_EQ(Words({8, 16, 36, 20, 28}), (WordList{0, 36, 148, 0, 0}));
}

TEST_F(MessageQueueTest, OpenerTakesTheCreatorsSizesAndTypesArriveByType) {
  Open(100, 2);
  ASSERT_EQ(RunChild("OpenAndSend", {name}), 0);
  EXPECT_EQ(Receive(queue, 7), "second");
  EXPECT_EQ(Receive(queue, 5), "first");
  EXPECT_EQ(Word(8), 0u);
}

TEST_F(MessageQueueTest, FullQueueMakesTheSenderWait) {
  Open(32, 2);
  ChildProcess sender;
  ASSERT_TRUE(sender.start("SendMany", {name, "50"}));
  for (int i = 0; i < 50; ++i) ASSERT_EQ(Receive(queue, 9), "message " + std::to_string(i));
  EXPECT_EQ(sender.wait(), 0);
}

TEST_F(MessageQueueTest, OpeningAMissingQueueFails) {
  testlog::LogCapture log;
  MessageQueue missing;
  EXPECT_FALSE(missing.open(UniqueObjectName("missing").c_str(), 100, 0));
  EXPECT_TRUE(log.Contains("MessageQueue::open(): couldn't open MessageQueue"));
  EXPECT_FALSE(missing.open("bad/name", 100, 2));
  EXPECT_FALSE(missing.open(UniqueObjectName("huge").c_str(), 0xFFFFFF00u, 2));
  EXPECT_TRUE(missing.close());
}

TEST_F(MessageQueueTest, RefusesWhatDoesNotFit) {
  Open(100, 2);
  testlog::LogCapture log;
  EXPECT_FALSE(Send(queue, 5, std::string(101, 'x')));
  EXPECT_TRUE(log.Contains("MessageQueue::send(): length 101 exceeds maxMessageSize 100"));
  EXPECT_FALSE(Send(queue, 0, "zero"));
  EXPECT_TRUE(log.Contains("MessageQueue::connectSemaphore(): this message type is not allowed"));

  ASSERT_TRUE(Send(queue, 5, std::string(100, 'y')));
  EXPECT_EQ(Receive(queue, 5, 99), "(none)");
  EXPECT_TRUE(log.Contains("MessageQueue::receive(): read buffer to small for this message"));
  EXPECT_EQ(Receive(queue, 5, 100), std::string(100, 'y'));
}

TEST_F(MessageQueueTest, MoreTypesThanSemaphores) {
  Open(16, 2);
  testlog::LogCapture log;
  ASSERT_TRUE(Send(queue, 1, "one"));
  std::string second;
  std::thread receiver([&] { second = Receive(queue, 2); });
  // Wait until the receiver has bound type 2 to the other semaphore.
  while (Word(24) != 2u) std::this_thread::yield();
  EXPECT_FALSE(Send(queue, 3, "three"));
  EXPECT_TRUE(log.Contains("MessageQueue::send(): could not connect message type - all semaphores are in use"));
  // The failed send gave its block back, so this one does not wait.
  EXPECT_TRUE(Send(queue, 2, "two"));
  receiver.join();
  EXPECT_EQ(second, "two");
  EXPECT_EQ(Receive(queue, 1), "one");
}

TEST_F(MessageQueueTest, NonBlockingReceiveOfNothing) {
  Open(16, 2);
  EXPECT_EQ(Receive(queue, 4, 0, true), "(none)");
  // Unbound again, counter as it was.
  EXPECT_EQ(Words({20, 28}), (WordList{0, 0}));
  ASSERT_TRUE(Send(queue, 4, "late"));
  EXPECT_EQ(Receive(queue, 4, 0, true), "late");
}

TEST_F(MessageQueueTest, CallersWriteAndReadThePayloadInTheBlock) {
  Open(16, 1);
  bool filled = false;
  const auto fill = [&](unsigned char* payload) {
    filled = true;
    std::memcpy(payload, "direct", 6);
  };
  EXPECT_FALSE(queue.send(5, 17, fill));
  EXPECT_FALSE(queue.send(0, 6, fill));
  EXPECT_FALSE(filled) << "a send that fails must not write into a block";
  ASSERT_TRUE(queue.send(5, 6, fill));

  std::string seen;
  const auto refuse = [&](const unsigned char* payload, uint32_t size) {
    seen.assign(reinterpret_cast<const char*>(payload), size);
    return false;
  };
  EXPECT_EQ(queue.receive(5, 0, true, refuse), 0u);
  EXPECT_EQ(seen, "direct");
  // A refused message is gone, its block and its count given back: with one
  // block, this send would wait for ever otherwise.
  EXPECT_EQ(Words({8, 12, 16, 20, 24}), (WordList{0, 0, 28, 0, 0}));
  EXPECT_EQ(Receive(queue, 5, 0, true), "(none)");
  ASSERT_TRUE(Send(queue, 5, "after"));
  EXPECT_EQ(Receive(queue, 5), "after");
}

// Runs `work` on another thread, as another client of the queue would, and
// gives its result; a queue left locked meanwhile ends the test binary.
template <typename Work>
auto Meanwhile(Work work) {
  auto done = std::async(std::launch::async, work);
  if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    std::fprintf(stderr, "another client of the queue could not go on\n");
    std::abort();
  }
  return done.get();
}

// While a block of a large payload is filled or read, the other clients of
// the queue go on; one that finds nothing of the type being sent leaves that
// type bound to its semaphore, so the message is still found once sent.
TEST_F(MessageQueueTest, OthersGoOnWhileABlockIsFilledOrRead) {
  constexpr uint32_t kLarge = MessageQueue::lockedPayloadLimit + 1;
  Open(kLarge, 4);
  MessageQueue other;
  ASSERT_TRUE(other.open(name.c_str(), 0, 0));
  const std::string sent = std::string("sent").append(kLarge - 4, '.');
  ASSERT_TRUE(queue.send(5, kLarge, [&](unsigned char* payload) {
    std::memcpy(payload, sent.data(), kLarge);
    EXPECT_EQ(Meanwhile([&] { return Receive(other, 5, 0, true); }), "(none)");
    // Takes the first free semaphore: type 5's, had that receive unbound it.
    EXPECT_TRUE(Meanwhile([&] { return Send(other, 9, "nine"); }));
  }));
  EXPECT_EQ(Receive(other, 5, 0, true), sent);
  EXPECT_EQ(Receive(other, 9, 0, true), "nine");

  const std::string taken = std::string("taken").append(kLarge - 5, '.');
  ASSERT_TRUE(Send(queue, 5, taken));
  std::string seen;
  EXPECT_EQ(queue.receive(5, 0, false,
                          [&](const unsigned char* payload, uint32_t size) {
                            EXPECT_TRUE(Meanwhile([&] { return Send(other, 8, "during"); }));
                            seen.assign(reinterpret_cast<const char*>(payload), size);
                            return true;
                          }),
            kLarge);
  EXPECT_EQ(seen, taken);
  EXPECT_EQ(Receive(queue, 8), "during");
  // Every block is back on the free list.
  for (const char* text : {"a", "b", "c", "d"}) ASSERT_TRUE(Send(queue, 6, text));
  for (const char* text : {"a", "b", "c", "d"}) EXPECT_EQ(Receive(other, 6), text);
}

// A receive that waits for a type keeps the type's semaphore while a message
// of the type is being filled, whatever a non-blocking receive of the type
// finds meanwhile (the bridge's reset drains channels that threads wait on):
// the waiting receive and the message being filled cancel in the counter.
TEST_F(MessageQueueTest, AWaitingReceiveKeepsItsTypeBoundWhileItsMessageIsFilled) {
  constexpr uint32_t kLarge = MessageQueue::lockedPayloadLimit + 1;
  Open(kLarge, 4);
  MessageQueue other;
  ASSERT_TRUE(other.open(name.c_str(), 0, 0));
  std::string waited;
  std::thread receiver([&] { waited = Receive(other, 5); });
  while (queue.census().waits == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const std::string sent = std::string("sent").append(kLarge - 4, '.');
  ASSERT_TRUE(queue.send(5, kLarge, [&](unsigned char* payload) {
    std::memcpy(payload, sent.data(), kLarge);
    EXPECT_EQ(Meanwhile([&] { return Receive(queue, 5, 0, true); }), "(none)");
    // Takes the first free semaphore: type 5's, had that receive unbound it.
    EXPECT_TRUE(Meanwhile([&] { return Send(queue, 9, "nine"); }));
  }));
  receiver.join();
  EXPECT_EQ(waited, sent);
  EXPECT_EQ(Receive(queue, 9, 0, true), "nine");
  const MessageQueue::Census census = queue.census();
  EXPECT_TRUE(census.countsMatch);
  EXPECT_EQ(census.free, 4u);
}

TEST_F(MessageQueueTest, APayloadChangedDuringTheTakeIsReadAsChecked) {
  // n = 2, m = 16: the message goes into block 36 (next at 36, size at 40).
  Open(16, 2);
  ASSERT_TRUE(Send(queue, 5, "checked"));
  testlog::LogCapture log;
  std::string seen;
  const uint32_t size = queue.receive(5, 0, false, [&](const unsigned char* payload, uint32_t length) {
    // Another process scribbles over the block's words and payload.
    SetWord(36, 4096);
    SetWord(40, 0xFFFFFFF0);
    SetWord(48, 0x41414141);
    seen.assign(reinterpret_cast<const char*>(payload), length);
    return true;
  });
  EXPECT_EQ(size, 7u);
  EXPECT_EQ(seen, "AAAAked");
  // The queue goes on from what it checked, not from the scribbled words.
  EXPECT_EQ(Words({8, 12, 16}), (WordList{0, 0, 36}));
  for (const char* text : {"a", "b"}) ASSERT_TRUE(Send(queue, 6, text));
  for (const char* text : {"a", "b"}) EXPECT_EQ(Receive(queue, 6), text);
  EXPECT_FALSE(log.Contains("names no block")) << testing::PrintToString(log.Messages());
}

struct Corruption {
  const char* what;
  uint32_t offset;  // of the word that is overwritten
  uint32_t value;
  bool breaksSend;  // else it breaks the receive
};

// n = 3, m = 16: blocks at 44, 72, 100; after three sends (5, 5, 7) they are
// queued in that order and the free list is empty.
const Corruption kCorruptions[] = {
    {"head beyond the mapping", 8, 4096, false},
    {"head inside the header", 8, 20, false},
    {"head between blocks", 8, 45, false},
    {"next loops", 72, 44, false},
    {"size beyond m", 104, 17, false},
    {"size wrapping", 104, 0xFFFFFFFC, false},
    {"free list beyond the mapping", 16, 0xFFFFFFF8, true},
    {"tail between blocks", 12, 101, true},
};

TEST_F(MessageQueueTest, CorruptedMappingFailsTheOperation) {
  for (const auto& corruption : kCorruptions) {
    SCOPED_TRACE(corruption.what);
    Open(16, 3);
    ASSERT_TRUE(Send(queue, 5, "a") && Send(queue, 5, "b") && Send(queue, 7, "c"));
    testlog::LogCapture log;
    if (corruption.breaksSend) {
      // Free one block first, so that the send does not wait.
      ASSERT_EQ(Receive(queue, 5), "a");
      SetWord(corruption.offset, corruption.value);
      EXPECT_FALSE(Send(queue, 6, "d"));
    } else {
      SetWord(corruption.offset, corruption.value);
      EXPECT_EQ(Receive(queue, 7), "(none)");
    }
    EXPECT_TRUE(log.Contains("MQ " + name)) << testing::PrintToString(log.Messages());
    view.close();
    EXPECT_TRUE(queue.close());
  }
}

TEST_F(MessageQueueTest, APeerThatDiedMidUpdateLeavesListsThatTheNextLockRepairs) {
  Open(16, 2);
  ASSERT_TRUE(Send(queue, 5, "a"));
  ASSERT_EQ(RunChild("DieMidUpdate", {name}), 0);
  testlog::LogCapture log;
  // The message that the broken head no longer reaches is queued again.
  EXPECT_EQ(Receive(queue, 5), "a");
  EXPECT_TRUE(log.Contains("Mutex::lock(): mutex abandoned by its owner"));
  EXPECT_TRUE(log.Contains("repaired the lists of MQ " + name));
  const MessageQueue::Census census = queue.census();
  EXPECT_TRUE(census.listsIntact && census.countsMatch);
  EXPECT_EQ(census.free, 2u);
}

TEST_F(MessageQueueTest, AHolderThatDiedLeavesAnAbandonedLockAndAConsistentQueue) {
  Open(16, 3);
  ASSERT_EQ(RunChild("DieHoldingTheLock", {name}), 0);
  testlog::LogCapture log;
  EXPECT_EQ(Receive(queue, 5), "before");
  EXPECT_TRUE(log.Contains("Mutex::lock(): mutex abandoned by its owner"));
  // Every block and count is still there: the queue fills and drains whole.
  for (const char* text : {"a", "b", "c"}) ASSERT_TRUE(Send(queue, 6, text));
  for (const char* text : {"a", "b", "c"}) EXPECT_EQ(Receive(queue, 6), text);
  EXPECT_EQ(Words({8, 12, 20, 24, 28, 32}), (WordList{0, 0, 0, 0, 0, 0}));
}

TEST_F(MessageQueueTest, AnOpenerRemovesTheObjectsOfAQueueWhoseCreatorDied) {
  name = UniqueObjectName("orphan");
  ASSERT_EQ(RunChild("CreateQueueAndDie", {name}), 0);
  ASSERT_TRUE(queue.open(name.c_str(), 0, 0));
  EXPECT_FALSE(queue.isCreatorAlive());
  EXPECT_EQ(Receive(queue, 5), "left");
  EXPECT_TRUE(queue.removeObjects());
  // The fixture checks that nothing of the queue is left in /dev/shm.
  EXPECT_TRUE(Send(queue, 6, "still usable"));
  EXPECT_EQ(Receive(queue, 6), "still usable");
  EXPECT_TRUE(queue.close());
}

TEST_F(MessageQueueTest, TheCreatorOfAQueueIsAliveWhileItHasItOpen) {
  Open(16, 2);
  MessageQueue opener;
  ASSERT_TRUE(opener.open(name.c_str(), 0, 0));
  EXPECT_TRUE(opener.isCreatorAlive());
  view.close();
  EXPECT_TRUE(queue.close());
  EXPECT_FALSE(opener.isCreatorAlive());
}

struct KillPoint {
  const char* role;
  const char* step;       // for DieAtStep
  bool needsAMessage;     // of type 5, for the child to take
  bool leavesItsMessage;  // of type 6, sent whole before the child died
  bool killedWaiting;     // the test kills it once it waits
  bool wokenToDie;        // the test sends type 5 once it waits; the message stays
};

const KillPoint kKillPoints[] = {
    {"DieFilling", "", false, false, false, false},
    {"DieReading", "", true, false, false, false},
    {"DieAtStep", "send.link", false, true, false, false},
    {"DieAtStep", "receive.unlink", true, false, false, false},
    {"DieAtStep", "free.linked", true, false, false, false},
    {"DieAtStep", "receive.woken", false, false, false, true},
    {"WaitForType7", "", false, false, true, false},
};
constexpr int kKillsPerPoint = 50;

// Every kill leaves something behind: a block off both lists, a counter unit,
// a semaphore count or lists half updated under the message mutex. Each
// child's open gives back what the one before it held, and so does the open
// of a later process: after all the kills every block and count is there.
// With blocks of a small payload, filled and read under the message mutex, a
// death inside them abandons the mutex; with large ones it does not.
class MessageQueueKillTest : public MessageQueueTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(MessageQueueKillTest, ProcessesKilledMidOperationLeaveEveryBlockAndCountBehind) {
  constexpr uint32_t kBlocks = 8;
  const uint32_t m = GetParam();
  Open(m, kBlocks);
  // The message a reader takes fills its block.
  const std::string taken = std::string("taken").append(m - 5, '.');
  for (const KillPoint& point : kKillPoints) {
    SCOPED_TRACE(std::string(point.role) + " " + point.step);
    for (int round = 0; round < kKillsPerPoint; ++round) {
      if (point.needsAMessage && queue.census().queued == 0) {
        ASSERT_TRUE(Send(queue, 5, taken));
      }
      ChildProcess child;
      ASSERT_TRUE(child.start(point.role, {name, point.step}));
      if (point.killedWaiting || point.wokenToDie) {
        while (queue.census().waits == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      if (point.wokenToDie) {
        ASSERT_TRUE(Send(queue, 5, taken));
      }
      if (point.killedWaiting) {
        ASSERT_EQ(child.kill(), 128 + SIGKILL);
      } else {
        ASSERT_EQ(child.wait(), 128 + SIGKILL);
      }
      // Woken for it and gone before taking it: the message is there.
      if (point.wokenToDie) {
        ASSERT_EQ(Receive(queue, 5, 0, true), taken);
      }
      // The queue carries on at once.
      ASSERT_EQ(Receive(queue, 6, 0, true), point.leavesItsMessage ? "linked" : "(none)");
    }
  }
  MessageQueue later;
  ASSERT_TRUE(later.open(name.c_str(), 0, 0));
  const MessageQueue::Census census = queue.census();
  EXPECT_TRUE(census.listsIntact);
  EXPECT_TRUE(census.countsMatch);
  EXPECT_EQ(census.free + census.queued, kBlocks);
  EXPECT_EQ(census.inFlight, 0u);
  EXPECT_EQ(census.waits, 0u);
  // The message that a receiver left linked when it died is there to be taken.
  while (Receive(later, 5, 0, true) == taken) {
  }
  for (uint32_t i = 0; i < kBlocks; ++i) ASSERT_TRUE(Send(later, 9, std::to_string(i)));
  for (uint32_t i = 0; i < kBlocks; ++i) EXPECT_EQ(Receive(queue, 9), std::to_string(i));
  const MessageQueue::Census drained = queue.census();
  EXPECT_EQ(drained.free, kBlocks);
  EXPECT_TRUE(drained.countsMatch);
  EXPECT_LE(drained.writerCount, 1);
}

INSTANTIATE_TEST_SUITE_P(Payloads, MessageQueueKillTest,
                         ::testing::Values(16u, MessageQueue::lockedPayloadLimit + 16),
                         [](const testing::TestParamInfo<uint32_t>& a_Info) {
                           return testnaming::CaseName(std::to_string(a_Info.param) + " bytes", a_Info.index);
                         });

// A sender woken for a free block that then stops waiting hands its wake-up
// on; a block freed meanwhile, here by the sender's own stop, rings as well.
// The two make one wake-up, not two that would wake a later sender for a
// block that is not there.
TEST_F(MessageQueueTest, ASenderThatStopsWaitingLeavesOneWakeUpAtMost) {
  Open(16, 2);
  ASSERT_TRUE(Send(queue, 5, "first"));
  ASSERT_TRUE(Send(queue, 5, "second"));
  std::string freedMeanwhile;
  const auto freeTheOther = [&] {
    freedMeanwhile = Receive(queue, 5, 0, true);
    return true;
  };
  const MessageQueue::StopWaiting stop(freeTheOther);
  std::future<bool> sent = std::async(std::launch::async, [&] {
    return queue.send(5, 1, [](unsigned char* payload) { *payload = 'x'; }, &stop);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(Receive(queue, 5), "first");
  EXPECT_FALSE(sent.get());
  EXPECT_EQ(freedMeanwhile, "second");
  const MessageQueue::Census census = queue.census();
  EXPECT_EQ(census.free, 2u);
  EXPECT_EQ(census.writerCount, 1);
  EXPECT_TRUE(census.countsMatch);
}

TEST_F(MessageQueueTest, ASenderWaitingForAFreeBlockGetsTheBlockOfAFillerThatDied) {
  Open(16, 1);
  ASSERT_EQ(RunChild("DieFilling", {name}), 128 + SIGKILL);
  testlog::LogCapture log;
  EXPECT_TRUE(Meanwhile([&] { return Send(queue, 5, "after"); }));
  EXPECT_EQ(Receive(queue, 5), "after");
  EXPECT_TRUE(log.Contains("gave back 1 blocks and 0 waits of dead processes in MQ " + name));
}

// A process that opens a queue by name makes nothing: had it made a mutex
// and removed it again when the mapping was missing, a client that opened
// the mutex meanwhile would no longer share it with any later host.
TEST_F(MessageQueueTest, AnOpenerOfAMissingQueueMakesNoObject) {
  name = UniqueObjectName("absent");
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, "/dev/shm", IN_CREATE), 0);
  EXPECT_FALSE(queue.open(name.c_str(), 16, 0));
  std::vector<std::string> made;
  alignas(inotify_event) char events[4096];
  for (ssize_t length; (length = read(watch, events, sizeof events)) > 0;) {
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      if (event->len > 0 && std::string(event->name).find(name) != std::string::npos) made.push_back(event->name);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  close(watch);
  EXPECT_EQ(made, std::vector<std::string>{});
}

// A header whose n and m describe more than 32-bit offsets reach, in a
// mapping large enough to hold it (sparse, 4 GiB and a page): 4 GiB - 12
// bytes per message would make a block size of 0.
TEST_F(MessageQueueTest, AnOpenerRefusesAHeaderBeyondThirtyTwoBitOffsets) {
  name = UniqueObjectName("vast");
  const std::string path = "/" + name;
  const int fd = shm_open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  constexpr off_t kSize = (off_t{1} << 32) + 4096;
  ASSERT_EQ(ftruncate(fd, kSize), 0);
  void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ASSERT_NE(page, MAP_FAILED);
  const uint32_t words[] = {1, 0xFFFFFFF4u, 0, 0, 28};
  std::memcpy(page, words, sizeof words);
  munmap(page, 4096);
  close(fd);
  Mutex messageMutex, mappingMutex;
  Semaphore writer, receiver;
  ASSERT_TRUE(messageMutex.create(("mutex_msg_" + name).c_str(), false));
  ASSERT_TRUE(mappingMutex.create(("mutex_mapping_" + name).c_str(), false));
  ASSERT_TRUE(writer.open(("sem_0" + name).c_str(), 1, 1) && receiver.open(("sem_1" + name).c_str(), 0, 1));
  testlog::LogCapture log;
  EXPECT_FALSE(queue.open(name.c_str(), 0, 0));
  EXPECT_TRUE(log.Contains("the header of MQ " + name + " does not describe its mapping"));
  shm_unlink(path.c_str());
}

// Mutexes and semaphores keep no descriptor once mapped: the largest queue,
// with its 4,097 semaphores, opens under the usual limit of 1,024.
KELVU_CHILD_ROLE(OpenTheLargestQueue) {
  const rlimit limit{1024, 1024};
  CHILD_EXPECT(setrlimit(RLIMIT_NOFILE, &limit) == 0);
  MessageQueue queue;
  CHILD_EXPECT(queue.open(args.at(0).c_str(), 16, MessageQueue::maxMessageNumberLimit));
  MessageQueue opener;
  CHILD_EXPECT(opener.open(args.at(0).c_str(), 0, 0));
  CHILD_EXPECT(Send(opener, 5, "big") && Receive(queue, 5) == "big");
  size_t descriptors = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++descriptors;
  // Standard streams, the two mappings, the directory being read, a few of the test binary's own.
  CHILD_EXPECT(descriptors < 16);
  return queue.close() && opener.close() ? 0 : 1;
}

TEST_F(MessageQueueTest, TheLargestQueueOpensUnderADescriptorLimitOf1024) {
  EXPECT_EQ(RunChild("OpenTheLargestQueue", {UniqueObjectName("large")}), 0);
}

}  // namespace
