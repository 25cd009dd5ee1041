/*
 * Runs jobs over one queue on which a channel number is the type of the messages meant for one
 * receiver. Execute reserves two channels, sends the request with both in its header, then reads
 * its reply channel, answering callbacks on the other, until a frame with channel2Server 0 ends
 * the job. Cells are converted between byte strings and CArgument at the edge, in SendFrame and
 * ReceiveFrame. The channel sets are shared by all threads in Execute and WakeWaiters and are
 * touched only under m_ChannelMutex.
 */
#include "jobhost/testing/QueueClient.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <random>

#include "transport/CArgument.h"

namespace jobhost_testing {

namespace {

constexpr int32_t kMaxChannel = 32767;

std::atomic<int> g_queueCounter{0};

// The process id alone is not unique over time: a test process killed before
// it closed its queue leaves objects that a later process of the same id would
// open as its own, so each process adds a random word.
std::string UniqueQueueName() {
  static const unsigned s_word = std::random_device()();
  return "jobhostTest" + std::to_string(getpid()) + "_" + std::to_string(s_word) + "_" + std::to_string(++g_queueCounter);
}

// The length comes from the cell, so 0 bytes inside it survive; a cell with null data becomes an
// empty string.
std::string Bytes(const CArgument& a_Cell) {
  return a_Cell.data != nullptr ? std::string(reinterpret_cast<const char*>(a_Cell.data), a_Cell.length) : "";
}

std::unique_ptr<CArgument[]> ToArguments(const Cells& a_Cells) {
  auto cells = std::make_unique<CArgument[]>(a_Cells.size());
  for (size_t i = 0; i < a_Cells.size(); ++i) {
    cells[i].Set(a_Cells[i].data(), static_cast<uint32_t>(a_Cells[i].size()));
  }
  return cells;
}

Cells FromArguments(const CArgument* a_pCells, int32_t a_Count) {
  Cells cells;
  for (int32_t i = 0; i < a_Count; ++i) cells.push_back(Bytes(a_pCells[i]));
  return cells;
}

}  // namespace

std::string LongCell(int32_t a_Value) {
  CArgument cell;
  cell.SetLong(a_Value);
  return Bytes(cell);
}

int32_t LongOf(const std::string& a_Cell) {
  CArgument cell;
  cell.Set(a_Cell.data(), static_cast<uint32_t>(a_Cell.size()));
  return cell.GetLong();
}

// The splitter keeps to a queue that is opened only in the body, and m_Queue must stay declared
// before it. A failed open does not throw; it shows in IsOpen().
QueueClient::QueueClient(int32_t a_MaxMessageSize, int32_t a_MaxMessageNumber)
    : m_Name(UniqueQueueName()), m_MaxMessageSize(a_MaxMessageSize), m_Splitter(&m_Queue, a_MaxMessageSize) {
  m_Open = m_Queue.open(m_Name.c_str(), a_MaxMessageSize, a_MaxMessageNumber);
}

QueueClient::~QueueClient() { m_Queue.close(); }

bool QueueClient::Close() {
  m_Open = false;
  return m_Queue.close();
}

// Reserves a channel that no running Execute holds, or returns 0 when none is free. 0 is never
// handed out, because in a frame's channel2Server it marks the final reply.
int32_t QueueClient::AllocateChannel() {
  std::lock_guard<std::mutex> lock(m_ChannelMutex);
  for (int32_t tries = 0; tries < kMaxChannel; ++tries) {
    const int32_t channel = m_NextChannel;
    // Steps through 1 to 32767 and wraps: 5 gives 6, 32767 gives 1. Going round rather than taking
    // the lowest free number delays the reuse of a channel just freed.
    m_NextChannel = m_NextChannel % kMaxChannel + 1;
    if (channel != REQUEST_TYPE && m_Channels.insert(channel).second) return channel;
  }
  return 0;
}

void QueueClient::FreeChannels(int32_t a_Reply, int32_t a_Answer) {
  std::lock_guard<std::mutex> lock(m_ChannelMutex);
  m_Channels.erase(a_Reply);
  m_Channels.erase(a_Answer);
  m_Waiting.erase(a_Reply);
  m_Woken.erase(a_Reply);
}

bool QueueClient::SendWindow(int32_t a_Type, const std::string& a_Payload) {
  return m_Queue.send(a_Type, static_cast<uint32_t>(a_Payload.size()), [&a_Payload](unsigned char* a_pBlock) {
    std::memcpy(a_pBlock, a_Payload.data(), a_Payload.size());
  });
}

bool QueueClient::SendFrame(const Frame& a_Frame) {
  auto cells = ToArguments(a_Frame.cells);
  MessageFrame frame;
  frame.type = a_Frame.type;
  frame.channel2Server = a_Frame.channel2Server;
  frame.channel2Client = a_Frame.channel2Client;
  frame.argc = static_cast<int32_t>(a_Frame.cells.size());
  frame.argv = cells.get();
  return m_Splitter.send(&frame);
}

bool QueueClient::ReceiveFrame(int32_t a_Type, Frame* a_pFrame) {
  MessageFrame frame;
  frame.type = a_Type;
  if (!m_Splitter.receive(&frame)) return false;
  // The received argv array is owned here and freed with delete[] on return, after its cells were
  // copied out.
  std::unique_ptr<CArgument[]> cells(frame.argv);
  a_pFrame->type = a_Type;
  a_pFrame->channel2Server = frame.channel2Server;
  a_pFrame->channel2Client = frame.channel2Client;
  a_pFrame->cells = FromArguments(cells.get(), frame.argc);
  return true;
}

// The handler works on a copy, and the type is set after it ran, so whatever it changes the answer
// still goes to this job's answer channel. Without a handler the callback is echoed unchanged.
bool QueueClient::ExchangeCallback(int32_t a_AnswerChannel, Frame& a_Callback, const CallbackHandler& a_Handler) {
  Frame answer = a_Callback;
  if (a_Handler) a_Handler(answer);
  answer.type = a_AnswerChannel;
  return SendFrame(answer);
}

Reply QueueClient::Execute(const Cells& a_Cells, const CallbackHandler& a_Handler) {
  Reply reply;
  reply.replyChannel = AllocateChannel();
  reply.answerChannel = AllocateChannel();
  {
    // Registered before the request goes out, so that WakeWaiters finds the channel however early
    // it is called.
    std::lock_guard<std::mutex> lock(m_ChannelMutex);
    m_Waiting.insert(reply.replyChannel);
  }
  Frame request{REQUEST_TYPE, reply.answerChannel, reply.replyChannel, a_Cells};
  bool ok = reply.replyChannel != 0 && reply.answerChannel != 0 && SendFrame(request);
  while (ok) {
    Frame frame;
    ok = ReceiveFrame(reply.replyChannel, &frame);
    if (!ok) break;
    // A wake-up frame also has channel2Server 0 and so ends the loop like a reply, with result 0
    // and one empty cell; only the woken mark tells the two apart.
    if (frame.channel2Server == 0) {
      reply.received = true;
      reply.result = frame.channel2Client;
      reply.channel2Server = frame.channel2Server;
      reply.cells = std::move(frame.cells);
      break;
    }
    reply.callbacks.push_back(frame);
    ok = ExchangeCallback(reply.answerChannel, frame, a_Handler);
  }
  {
    std::lock_guard<std::mutex> lock(m_ChannelMutex);
    // Must be read before FreeChannels, which erases the mark along with the channels.
    reply.woken = m_Woken.count(reply.replyChannel) != 0;
  }
  FreeChannels(reply.replyChannel, reply.answerChannel);
  return reply;
}

bool QueueClient::SendKill() { return SendKillMessage(m_Queue); }

// Marks the channels before sending, so an Execute that gets the frame finds its mark set. The
// frames are sent from a copy with the mutex released, since each Execute needs that mutex to
// finish.
void QueueClient::WakeWaiters() {
  std::set<int32_t> waiting;
  {
    std::lock_guard<std::mutex> lock(m_ChannelMutex);
    waiting = m_Waiting;
    m_Woken.insert(waiting.begin(), waiting.end());
  }
  for (int32_t channel : waiting) SendFrame(Frame{channel, 0, 0, Cells{""}});
}

}  // namespace jobhost_testing
