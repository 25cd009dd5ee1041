/*
 * Checks MessageSplitter over a message queue from both ends of the wire format. Frames are sent
 * through the splitter and looked at as raw windows, or windows are built by hand and given to the
 * splitter to receive, so a mistake shared by sending and receiving still shows. One test lets
 * several threads send through one splitter while a child process receives; the cells there follow
 * from thread and sequence number alone, so both processes work out the same expectation. Cases of
 * a table share one queue, so each has to leave it empty for the next.
 */
#include "transport/MessageSplitter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/logging/LogCapture.h"
#include "transport/TestProcess.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Shared by hand-made windows and by frames sent through the splitter, so that a test can queue
// both and receive them in order.
constexpr int32_t kType = 4711;

std::vector<CArgument> MakeCells(const std::vector<std::string>& values) {
  std::vector<CArgument> cells(values.size());
  for (size_t i = 0; i < values.size(); ++i) cells[i].Set(values[i].data(), static_cast<uint32_t>(values[i].size()));
  return cells;
}

// The length is passed because cells may hold zero bytes: thread 0, sequence 8 has one at index
// 248.
std::string Text(const CArgument& cell) { return std::string(reinterpret_cast<const char*>(cell.data), cell.length); }

// Every payload of `type` that is queued, oldest first.
std::vector<Bytes> TakeWindows(MessageQueue& queue, int32_t type) {
  std::vector<Bytes> windows;
  // Room for the type word and the largest payload; the type word is skipped when copying, so
  // window sizes compare directly with the wire format.
  Bytes buffer(MessageQueue::typeSize + queue.getMaxMessageSize());
  while (uint32_t size = queue.receive(type, buffer.data(), 0, true)) {
    windows.emplace_back(buffer.begin() + MessageQueue::typeSize, buffer.begin() + MessageQueue::typeSize + size);
  }
  return windows;
}

// Queues one window without any check of its contents: the words, then extraBytes of filler. Words
// {0, 0, 1, 100} with 10 extra bytes make a payload of 26 bytes, since the type word in front is
// not counted in the size given to send.
bool SendWindow(MessageQueue& queue, const std::vector<uint32_t>& words, size_t extraBytes = 0) {
  Bytes message(MessageQueue::typeSize + 4 * words.size() + extraBytes, 0x5A);
  std::memcpy(message.data(), &kType, sizeof kType);
  // An empty vector may return a null data pointer, which memcpy must not be given even for 0
  // bytes.
  if (!words.empty()) std::memcpy(message.data() + MessageQueue::typeSize, words.data(), 4 * words.size());
  return queue.send(message.data(), static_cast<uint32_t>(message.size() - MessageQueue::typeSize));
}

// The cells that thread `thread` sends as its frame number `sequence`.
std::vector<std::string> NumberedCells(int thread, int sequence) {
  // The length varies with the sequence: 0 for 0, 296 for 8, 33 for 9. With 64-byte windows, frame
  // 8 has 24 bytes of header and lengths and 299 of cells, so it takes six windows, while frame 0
  // fits into one.
  std::string bytes(static_cast<size_t>(sequence * 37 % 300), '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(thread * 31 + sequence + static_cast<int>(i));
  return {std::to_string(thread) + ":" + std::to_string(sequence), bytes, ""};
}

// Receives threads x frames numbered frames and checks each, and the order of
// each thread's frames.
KELVU_CHILD_ROLE(ReceiveFrames) {
  MessageQueue queue;
  CHILD_EXPECT(queue.open(args.at(0).c_str(), 0, 0));
  MessageSplitter splitter(&queue, queue.getMaxMessageSize());
  const int threads = std::stoi(args.at(1));
  // The sequence number due next from each thread. Frames of different threads may arrive in any
  // order among themselves, but those of one thread must count up without a gap.
  std::vector<int> next(static_cast<size_t>(threads), 0);
  for (int frames = threads * std::stoi(args.at(2)); frames > 0; --frames) {
    MessageFrame frame;
    frame.type = kType;
    CHILD_EXPECT(splitter.receive(&frame));
    const int thread = frame.channel2Server;
    // The range check stands first, so that a corrupted thread number is never used as an index
    // into next.
    CHILD_EXPECT(thread >= 0 && thread < threads && frame.channel2Client == next[thread]);
    const auto expected = NumberedCells(thread, next[thread]++);
    CHILD_EXPECT(frame.argc == static_cast<int32_t>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) CHILD_EXPECT(Text(frame.argv[i]) == expected[i]);
    delete[] frame.argv;
  }
  return 0;
}

class MessageSplitterTest : public SharedObjectTest {
 protected:
  void Open(uint32_t windowSize, uint32_t n = 8) {
    name = UniqueObjectName("frames");
    ASSERT_TRUE(queue.open(name.c_str(), windowSize, n));
    splitter = std::make_unique<MessageSplitter>(&queue, windowSize);
  }

  bool Send(std::vector<CArgument>& cells, int32_t channel2Server = 11, int32_t channel2Client = 22) {
    MessageFrame frame{kType, channel2Server, channel2Client, static_cast<int32_t>(cells.size()), cells.data()};
    return splitter->send(&frame);
  }

  std::string name;
  MessageQueue queue;
  // Declared after the queue it points to, and so destroyed before it.
  std::unique_ptr<MessageSplitter> splitter;
};

struct WindowCase {
  const char* what;
  std::vector<uint32_t> cellLengths;
  // For one cell of 150 bytes the first window has 16 bytes of header and length and 48 of the
  // cell; the other 102 make a window of 64 and one of 38.
  std::vector<size_t> windowSizes;
};

// Window size 64: the first window has 12 header bytes and 4 per length.
const WindowCase kWindowCases[] = {
    {"a cell over three windows", {150}, {64, 64, 38}},
    {"a cell over two windows", {100}, {64, 52}},
    {"a last cell filling the first window", {10, 34}, {64}},
    {"a cut cell filling the second window", {112}, {64, 64}},
    {"a cell cut after an empty one", {40, 0, 5}, {64, 5}},
    {"a cell behind a cut one", {44, 0, 5}, {64, 9}},
};

TEST_F(MessageSplitterTest, CellsAreCutIntoFullWindows) {
  Open(64);
  for (const auto& test : kWindowCases) {
    SCOPED_TRACE(test.what);
    std::vector<std::string> values;
    // The letters run on from cell to cell: after a cell of 10 bytes the next starts with 'k'.
    // Lost, repeated or swapped bytes therefore change the joined text.
    std::string all;
    for (uint32_t length : test.cellLengths) {
      std::string value;
      while (value.size() < length) value += static_cast<char>('a' + (all.size() + value.size()) % 26);
      all += value;
      values.push_back(value);
    }
    auto cells = MakeCells(values);
    ASSERT_TRUE(Send(cells));
    const auto windows = TakeWindows(queue, kType);
    std::vector<size_t> sizes;
    std::string carried;
    for (const auto& window : windows) {
      sizes.push_back(window.size());
      // The first window's cell bytes follow the header fields and the lengths.
      const size_t skip = sizes.size() == 1 ? 12 + 4 * values.size() : 0;
      carried.append(window.begin() + static_cast<std::ptrdiff_t>(skip), window.end());
    }
    EXPECT_EQ(sizes, test.windowSizes);
    EXPECT_EQ(carried, all);
    ASSERT_FALSE(windows.empty());
    std::vector<uint32_t> words(3 + values.size());
    std::memcpy(words.data(), windows[0].data(), 4 * words.size());
    std::vector<uint32_t> expected{11, 22, static_cast<uint32_t>(values.size())};
    expected.insert(expected.end(), test.cellLengths.begin(), test.cellLengths.end());
    EXPECT_EQ(words, expected);

    // Sent again, the frame comes back whole.
    ASSERT_TRUE(Send(cells));
    MessageFrame frame;
    frame.type = kType;
    ASSERT_TRUE(splitter->receive(&frame));
    EXPECT_EQ(frame.channel2Server, 11);
    EXPECT_EQ(frame.channel2Client, 22);
    ASSERT_EQ(frame.argc, static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
      EXPECT_EQ(Text(frame.argv[i]), values[i]);
      // A received cell has a zero byte behind its contents that its length does not count.
      EXPECT_EQ(frame.argv[i].data[frame.argv[i].length], 0);
    }
    delete[] frame.argv;
    // The sender's cells are as they were.
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(Text(cells[i]), values[i]);
  }
}

// With 60-byte windows, 13 lengths need 12 + 52 = 64 bytes and are refused, while 12 need exactly
// 60. The first window then has no room for cell bytes, and all 12 of them travel in the second.
TEST_F(MessageSplitterTest, LengthTableMustFitTheFirstWindow) {
  Open(60);
  testlog::LogCapture log;
  auto thirteen = MakeCells(std::vector<std::string>(13, "x"));
  EXPECT_FALSE(Send(thirteen));
  EXPECT_TRUE(log.Contains("CArgument array to big for message buffer"));
  // The refusal has to come before the first window goes out, or a receiver would be left with
  // part of a frame.
  EXPECT_TRUE(TakeWindows(queue, kType).empty());

  auto twelve = MakeCells(std::vector<std::string>(12, "x"));
  EXPECT_TRUE(Send(twelve));
  MessageFrame frame;
  frame.type = kType;
  ASSERT_TRUE(splitter->receive(&frame));
  EXPECT_EQ(frame.argc, 12);
  delete[] frame.argv;
}

TEST_F(MessageSplitterTest, FrameWithoutCellsSendsNothing) {
  Open(64);
  std::vector<CArgument> none;
  EXPECT_TRUE(Send(none));
  EXPECT_TRUE(TakeWindows(queue, kType).empty());
}

TEST_F(MessageSplitterTest, NullCellArrivesEmpty) {
  Open(64);
  auto cells = MakeCells({"", "after"});
  cells[0].SetNull();
  ASSERT_TRUE(Send(cells, 0, 1));
  MessageFrame frame;
  frame.type = kType;
  ASSERT_TRUE(splitter->receive(&frame));
  ASSERT_EQ(frame.argc, 2);
  EXPECT_EQ(frame.argv[0].length, 0u);
  EXPECT_EQ(frame.argv[0].isNull, 0u);
  // Even an empty cell needs a buffer, holding just the terminating zero.
  EXPECT_EQ(frame.argv[0].data[0], 0);
  EXPECT_EQ(Text(frame.argv[1]), "after");
  EXPECT_EQ(frame.channel2Server, 0);
  EXPECT_EQ(frame.channel2Client, 1);
  delete[] frame.argv;
}

TEST_F(MessageSplitterTest, FramesOfManyThreadsArriveWholeInAnotherProcess) {
  constexpr int kThreads = 4;
  constexpr int kFrames = 25;
  Open(64, 3);
  ChildProcess receiver;
  // The child starts before the senders, so it can drain the queue while they are still sending.
  ASSERT_TRUE(receiver.start("ReceiveFrames", {name, std::to_string(kThreads), std::to_string(kFrames)}));
  std::vector<std::thread> senders;
  // Each thread writes only its own element, and the elements are read after the joins, so no lock
  // is needed.
  std::vector<int> failures(kThreads, 0);
  for (int thread = 0; thread < kThreads; ++thread) {
    senders.emplace_back([&, thread] {
      for (int sequence = 0; sequence < kFrames; ++sequence) {
        auto cells = MakeCells(NumberedCells(thread, sequence));
        if (!Send(cells, thread, sequence)) ++failures[thread];
      }
    });
  }
  for (auto& sender : senders) sender.join();
  EXPECT_EQ(receiver.wait(), 0);
  EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}

struct BadFrame {
  const char* what;
  std::vector<std::vector<uint32_t>> windows;  // words of each window
  size_t extraBytes;  // behind the words of the last window
  const char* line;
};

// Equal to maxFrameBytes: one such length is at the limit, two exceed it. Their sum, 4294967294,
// would be -2 as a signed 32-bit number and slip past a check made in that width.
constexpr uint32_t kHuge = 0x7FFFFFFF;

// The 13 lengths would fit a full 64-byte window (12 + 52), but this one has only 16 bytes, so the
// check must use the size received. Length 0xFFFFFFFF plus a terminating byte wraps to 0 in 32
// bits. The 16-word windows are full and bring 48 of 100 bytes, so the fault lies in the window
// after them.
const BadFrame kBadFrames[] = {
    {"a window without header", {{1, 2}}, 0, "holds no frame header"},
    {"more lengths than the window holds", {{0, 0, 13, 1}}, 0, "do not fit the first window"},
    {"a negative cell count", {{0, 0, 0x80000000u}}, 0, "do not fit the first window"},
    {"a length whose buffer wraps", {{0, 0, 1, 0xFFFFFFFFu}}, 0, "more than a frame can carry"},
    {"lengths beyond a frame", {{0, 0, 2, kHuge, kHuge}}, 0, "more than a frame can carry"},
    {"a short first window", {{0, 0, 1, 100}}, 10, "the frame ends within argument 0"},
    {"a short last window", {{0, 0, 1, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {7, 7}}, 0,
     "the frame ends within argument 0"},
    {"an empty window", {{}}, 0, "a window of 0 bytes holds no frame header"},
    {"an empty last window", {{0, 0, 1, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}}, 0,
     "the frame ends within argument 0"},
};

TEST_F(MessageSplitterTest, CorruptedFrameFailsTheReceive) {
  Open(64);
  for (const auto& bad : kBadFrames) {
    SCOPED_TRACE(bad.what);
    for (size_t i = 0; i < bad.windows.size(); ++i) {
      ASSERT_TRUE(SendWindow(queue, bad.windows[i], i + 1 == bad.windows.size() ? bad.extraBytes : 0));
    }
    testlog::LogCapture log;
    MessageFrame frame;
    frame.type = kType;
    EXPECT_FALSE(splitter->receive(&frame));
    EXPECT_EQ(frame.argv, nullptr);
    EXPECT_EQ(frame.argc, 0);
    EXPECT_TRUE(log.Contains(bad.line)) << testing::PrintToString(log.Messages());
    // Clears what a case may have left, so that the next one starts with its own window.
    TakeWindows(queue, kType);
  }
}

// A frame refused at its first window leaves no window behind to be read
// as the start of a frame: the next frame arrives whole. Window size 64.
struct RefusedFrame {
  const char* what;
  std::vector<uint32_t> firstWords;  // the first window: these words, then filler to 64 bytes
  uint32_t furtherFullWindows;       // then this many full windows and a short last one
};

// Each length of 0x50000000 is within the limit, but the two together, 2684354560 bytes, are not.
// A count of 100 needs 412 bytes of header and lengths, far more than the window's 64.
const RefusedFrame kRefusedFrames[] = {
    {"more bytes announced than a frame carries", {11, 22, 2, 0x50000000, 0x50000000}, 3},
    {"a length table beyond the window", {11, 22, 100}, 2},
};

TEST_F(MessageSplitterTest, TheRestOfARefusedFrameIsDroppedAndTheNextFrameArrivesWhole) {
  Open(64);
  for (const auto& bad : kRefusedFrames) {
    SCOPED_TRACE(bad.what);
    ASSERT_TRUE(SendWindow(queue, bad.firstWords, 64 - 4 * bad.firstWords.size()));
    for (uint32_t i = 0; i < bad.furtherFullWindows; ++i) ASSERT_TRUE(SendWindow(queue, {}, 64));
    // This short window is what marks the end of the refused frame. In the first case only 3 * 64
    // + 10 = 202 bytes follow, so dropping by the announced length would swallow the next frame
    // too.
    ASSERT_TRUE(SendWindow(queue, {}, 10));
    // Queued before the refused frame is received, so dropping one window too many would damage
    // it. Its 75 cell bytes take two windows, 44 and 31.
    auto cells = MakeCells({"after", std::string(70, 'x')});
    ASSERT_TRUE(Send(cells, 33, 44));

    testlog::LogCapture log;
    MessageFrame frame;
    frame.type = kType;
    EXPECT_EQ(splitter->receiveFrame(&frame), MessageSplitter::ReceiveResult::kRefused);
    EXPECT_TRUE(log.Contains("dropped " + std::to_string(bad.furtherFullWindows + 1) + " further windows"));
    ASSERT_EQ(splitter->receiveFrame(&frame), MessageSplitter::ReceiveResult::kReceived);
    ASSERT_EQ(frame.argc, 2);
    EXPECT_EQ(frame.channel2Server, 33);
    EXPECT_EQ(Text(frame.argv[0]), "after");
    EXPECT_EQ(Text(frame.argv[1]), std::string(70, 'x'));
    delete[] frame.argv;
    EXPECT_EQ(TakeWindows(queue, kType).size(), 0u);
  }
}

}  // namespace
