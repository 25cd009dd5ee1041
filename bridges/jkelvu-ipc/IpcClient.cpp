#include "bridges/jkelvu-ipc/IpcClient.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "bridges/jkelvu-ipc/Channels.h"
#include "bridges/jkelvu-ipc/QueueName.h"
#include "transport/CArgument.h"
#include "transport/Log.h"
#include "transport/MessageQueue.h"
#include "transport/MessageSplitter.h"
#include "transport/Mutex.h"
#include "transport/Semaphore.h"

namespace {

constexpr const char* kClientCategory = "Client";

// One queue of this process; its handle is the address of its splitter.
struct ClientQueue {
  explicit ClientQueue(uint32_t a_WindowSize) : splitter(&queue, a_WindowSize) {}

  int64_t handle() const { return static_cast<int64_t>(reinterpret_cast<intptr_t>(&splitter)); }

  MessageQueue queue;
  MessageSplitter splitter;
  Semaphore semaphore;  // admits at most maxConcurrent requests at once
  std::string name;
  // Raised by every reset and at the library's end: each request that began
  // before stops its waits and fails.
  std::atomic<uint32_t> resets{0};
  // Held by a reset while it drains, so that a stopped request sends the
  // empty window that ends its cut frame only after the drain.
  std::mutex resetting;
};

// A request keeps its queue alive, so a queue forgotten at the library's
// end is closed only when the last request using it lets go.
using QueuePointer = std::shared_ptr<ClientQueue>;

// Made at process attach and never destroyed: Java threads may still call in
// while the process exits and the library's static objects go away.
Mutex* g_mapsMutex = nullptr;
std::map<int64_t, QueuePointer>* g_splitterMap = nullptr;
// Queues that could not be made keep their memory, so that no later queue
// gets the handle that was given out for them.
std::vector<QueuePointer>* g_refusedQueues = nullptr;

QueuePointer FindQueue(int64_t a_Handle) {
  if (g_mapsMutex == nullptr) return nullptr;
  MutexLock t_Lock(*g_mapsMutex);
  if (!t_Lock.held()) return nullptr;
  auto t_Entry = g_splitterMap->find(a_Handle);
  return t_Entry != g_splitterMap->end() ? t_Entry->second : nullptr;
}

// The kill message waits no longer for a free block: a queue that no host
// serves stays full.
constexpr int32_t kKillMilliseconds = 1000;
// All wake-up frames of a reset together wait no longer.
constexpr int32_t kWakeUpMilliseconds = 50;

// Message types a queue must have room for: the request type, and for every
// request that may run at once its reply channel (its client waits there)
// and its callback-answer channel (the host reads the rest of the request
// there, and a worker waits there in a callback), whatever the host's number
// of workers.
int64_t TypesNeeded(int32_t a_MaxConcurrent) { return 1 + 2 * int64_t{a_MaxConcurrent}; }

bool SoundSizes(int32_t a_MaxConcurrent, int32_t a_MaxMessageSize, int32_t a_MaxMessageNumber) {
  if (a_MaxMessageSize < kMinMessageSize || a_MaxMessageSize > kMaxMessageSize) {
    LogError("createIpcMessageQueue(): maxMessageSize %d is not within %d to %d", a_MaxMessageSize, kMinMessageSize,
             kMaxMessageSize);
    return false;
  }
  if (a_MaxMessageNumber < 1 || a_MaxConcurrent < 1) {
    LogError("createIpcMessageQueue(): maxMessageNumber %d and maxConcurrent %d must be at least 1",
             a_MaxMessageNumber, a_MaxConcurrent);
    return false;
  }
  return true;
}

// A queue whose receiver semaphores run out under maxConcurrent requests
// would end its host at the first receive that finds none.
bool ServableSizes(int32_t a_MaxConcurrent, int32_t a_MaxMessageNumber) {
  if (a_MaxConcurrent >= 1 && a_MaxMessageNumber < TypesNeeded(a_MaxConcurrent)) {
    LogError("createIpcMessageQueue(): maxMessageNumber %d is below 2 x maxConcurrent + 1 = %lld - a host could "
             "not serve %d concurrent requests",
             a_MaxMessageNumber, static_cast<long long>(TypesNeeded(a_MaxConcurrent)), a_MaxConcurrent);
    return false;
  }
  return true;
}

// "<what>: argv[i].length = n" for every cell.
void TraceCells(const char* a_pWhat, const CArgument* a_pCells, int32_t a_Count) {
  for (int32_t i = 0; i < a_Count; ++i) {
    LogTrace("%s: argv[%d].length = %d", a_pWhat, i, static_cast<int>(a_pCells[i].length));
  }
}

// One request's hold on its queue: the concurrency count, its channel numbers.
class Exchange {
 public:
  explicit Exchange(QueuePointer a_Queue)
      : m_Queue(std::move(a_Queue)), m_Resets(m_Queue->resets.load()), m_Stop(*this) {}
  ~Exchange() {
    if (m_ReplyChannel != 0 || m_AnswerChannel != 0) ReleaseChannels(m_ReplyChannel, m_AnswerChannel, !m_Answered);
    if (m_Admitted) m_Queue->semaphore.release(1);
  }
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  bool Admit() {
    while (!m_Admitted && !Stopped()) {
      m_Admitted = m_Queue->semaphore.waitFor(MessageQueue::waitSliceMilliseconds);
      if (!m_Admitted && errno != ETIMEDOUT) {
        LogSystemError("executeRequest(): could not wait for the queue's concurrency semaphore");
        return false;
      }
    }
    return m_Admitted && !Stopped();
  }
  // Whether a reset (or the library's end) came since the request began.
  // Once one has, this returns only when that reset has drained the queue.
  bool Stopped() {
    if (m_Queue->resets.load() == m_Resets) return false;
    std::lock_guard<std::mutex> t_Drained(m_Queue->resetting);
    return true;
  }
  bool operator()() { return Stopped(); }
  const MessageQueue::StopWaiting* stop() const { return &m_Stop; }
  bool AllocateChannels() {
    m_ReplyChannel = allocateChannel(true, m_Queue->handle());
    m_AnswerChannel = allocateChannel(false, m_Queue->handle());
    if (m_ReplyChannel != 0 && m_AnswerChannel != 0) return true;
    // Nothing was sent on them: free, not retired.
    ReleaseChannels(m_ReplyChannel, m_AnswerChannel, false);
    m_ReplyChannel = m_AnswerChannel = 0;
    return false;
  }
  void Answered() { m_Answered = true; }

  int32_t replyChannel() const { return m_ReplyChannel; }
  int32_t answerChannel() const { return m_AnswerChannel; }

 private:
  QueuePointer m_Queue;
  const uint32_t m_Resets;
  const MessageQueue::StopWaiting m_Stop;
  bool m_Admitted = false;
  bool m_Answered = false;
  int32_t m_ReplyChannel = 0;
  int32_t m_AnswerChannel = 0;
};

// The reply's cells take the place of the caller's; a reply longer than the
// request is cut, since the caller's array has no room for the rest.
void TakeReplyCells(CArgument* a_pReply, int32_t a_ReplyCount, CArgument* a_pArgv, int32_t a_Argc) {
  if (a_ReplyCount > a_Argc) {
    LogError("executeRequest(): the reply has %d cells, the request had %d", a_ReplyCount, a_Argc);
  }
  const int32_t t_Count = a_ReplyCount < a_Argc ? a_ReplyCount : a_Argc;
  for (int32_t i = 0; i < t_Count; ++i) a_pArgv[i] = std::move(a_pReply[i]);
}

}  // namespace

bool AttachClient() {
  if (g_mapsMutex != nullptr) return true;
  LogSetCategory(kClientCategory);
  auto* t_pMutex = new (std::nothrow) Mutex;
  if (t_pMutex == nullptr || !t_pMutex->create(nullptr, false)) {
    delete t_pMutex;
    return false;
  }
  g_splitterMap = new std::map<int64_t, QueuePointer>;
  g_refusedQueues = new std::vector<QueuePointer>;
  g_mapsMutex = t_pMutex;
  return true;
}

void DetachClient() {
  LogUnload();
  LogTrace("DLL_PROCESS_DETACH");
  if (g_mapsMutex == nullptr) return;
  {
    // Requests still under way stop, as at a reset, and let go of their queues.
    MutexLock t_Lock(*g_mapsMutex);
    if (!t_Lock.held()) return;
    for (auto& [t_Handle, t_Queue] : *g_splitterMap) t_Queue->resets.fetch_add(1);
  }
  SendKillMessages();
  std::map<int64_t, QueuePointer> t_Queues;
  std::vector<QueuePointer> t_Refused;
  {
    MutexLock t_Lock(*g_mapsMutex);
    if (!t_Lock.held()) return;
    t_Queues.swap(*g_splitterMap);
    t_Refused.swap(*g_refusedQueues);
  }
  // A stopped request may hold its queue past the process's end, which then
  // would leave the queue's objects behind: their names go now. A host that
  // has them open keeps them.
  for (auto& [t_Handle, t_Queue] : t_Queues) {
    if (t_Queue.use_count() > 1) t_Queue->queue.removeObjects();
  }
  // The queues close here unless a request still uses them.
}

int64_t createIpcMessageQueue(int32_t a_Enable, int32_t a_MaxConcurrent, int32_t a_MaxMessageSize,
                              int32_t a_MaxMessageNumber, const char* a_pLibPath) {
  if (a_Enable == 0 || a_pLibPath == nullptr || g_mapsMutex == nullptr) return 0;
  MutexLock t_Lock(*g_mapsMutex);
  if (!t_Lock.held()) return 0;
  // A second start would unload the library under threads that log through it.
  if (!LogIsOn()) LogStart(a_pLibPath);
  LogTrace("DLL_PROCESS_ATTACH");
  LogWrite(kClientCategory, LOG_INFO, "libPath = %s", a_pLibPath);

  const bool t_Sizes = SoundSizes(a_MaxConcurrent, a_MaxMessageSize, a_MaxMessageNumber);
  if (t_Sizes && !ServableSizes(a_MaxConcurrent, a_MaxMessageNumber)) return 0;
  SeedChannelNumbers(1);
  const bool t_Channels = CreateChannelTable(REQUEST_TYPE);
  auto t_Queue = std::make_shared<ClientQueue>(static_cast<uint32_t>(t_Sizes ? a_MaxMessageSize : kMinMessageSize));
  t_Queue->name = NewQueueName(&t_Queue->splitter);
  const bool t_Opened =
      t_Sizes &&
      t_Queue->queue.open(t_Queue->name.c_str(), static_cast<uint32_t>(a_MaxMessageSize),
                          static_cast<uint32_t>(a_MaxMessageNumber)) &&
      t_Channels && t_Queue->semaphore.open(nullptr, a_MaxConcurrent, a_MaxConcurrent);
  if (t_Opened) {
    (*g_splitterMap)[t_Queue->handle()] = t_Queue;
  } else {
    t_Queue->queue.close();
    g_refusedQueues->push_back(t_Queue);
  }
  return t_Queue->handle();
}

int32_t executeRequest(int64_t a_Handle, int32_t a_Argc, CArgument* a_pArgv, CallbackSink a_Sink) {
  QueuePointer t_Queue = FindQueue(a_Handle);
  if (t_Queue == nullptr || a_Argc <= 0 || a_pArgv == nullptr) return 0;
  MessageSplitter& t_Splitter = t_Queue->splitter;
  // Refused here rather than by the splitter, so that no channel numbers are
  // drawn (and retired) for a frame that cannot be sent.
  if (MessageSplitter::headerSize + 4 * uint64_t(a_Argc) > t_Splitter.getWindowSize() + uint64_t{4}) {
    LogError("executeRequest(): %d cells do not fit the first window of %u bytes", a_Argc,
             t_Splitter.getWindowSize());
    return 0;
  }
  Exchange t_Exchange(t_Queue);
  // A request that a reset stopped ends as one woken by a wake-up frame: its
  // cell 0 is an empty cell.
  const auto t_Stopped = [&] {
    if (!t_Exchange.Stopped()) return 0;
    LogTrace("executeRequest: stopped by a reset");
    a_pArgv[0] = CArgument();
    return 0;
  };
  if (!t_Exchange.Admit()) return t_Stopped();
  if (!t_Exchange.AllocateChannels()) return 0;

  MessageFrame t_Frame;
  t_Frame.type = REQUEST_TYPE;
  t_Frame.channel2Client = t_Exchange.replyChannel();
  t_Frame.channel2Server = t_Exchange.answerChannel();
  t_Frame.argc = a_Argc;
  t_Frame.argv = a_pArgv;
  LogTrace("executeRequest: argc = %d, type = %d, channel2Client = %d, channel2Server = %d", t_Frame.argc,
           t_Frame.type, t_Frame.channel2Client, t_Frame.channel2Server);
  TraceCells("executeRequest", a_pArgv, a_Argc);
  if (!t_Splitter.send(&t_Frame, t_Exchange.stop())) return t_Stopped();

  for (;;) {
    t_Frame.type = t_Exchange.replyChannel();
    if (!t_Splitter.receive(&t_Frame, t_Exchange.stop())) return t_Stopped();
    std::unique_ptr<CArgument[]> t_Received(t_Frame.argv);
    const int32_t t_Count = t_Frame.argc;
    if (t_Frame.channel2Server == 0) {
      TakeReplyCells(t_Received.get(), t_Count, a_pArgv, a_Argc);
      t_Exchange.Answered();
      return t_Frame.channel2Client;
    }
    LogTrace("Client side callback");
    LogTrace("callback: argc = %d, type = %d, channel2Client = %d, channel2Server = %d", t_Count, t_Frame.type,
             t_Frame.channel2Client, t_Frame.channel2Server);
    TraceCells("callback", t_Received.get(), t_Count);
    // A callback without cells reaches the sink too, which reports it.
    if (a_Sink != nullptr) a_Sink(t_Count, t_Received.get(), a_Handle);
    // The answer goes back with the header as it came.
    t_Frame.type = t_Exchange.answerChannel();
    t_Frame.argc = t_Count;
    t_Frame.argv = t_Received.get();
    if (!t_Splitter.send(&t_Frame, t_Exchange.stop())) return t_Stopped();
  }
}

std::string getMqName(int64_t a_Handle) {
  QueuePointer t_Queue = FindQueue(a_Handle);
  return t_Queue != nullptr ? t_Queue->name : std::string();
}

bool resetMq(int64_t a_Handle, int32_t a_MaxMessageSize) {
  if (a_MaxMessageSize < 0) {
    LogError("resetMq(): maxMessageSize %d is below 0", a_MaxMessageSize);
    return false;
  }
  // No lock of the tables is held past this: requests may be waiting on a
  // queue that nobody serves, and a reset never waits for them.
  QueuePointer t_Queue = FindQueue(a_Handle);
  if (t_Queue == nullptr) return false;
  LogTrace("resetting MQ");
  const uint32_t t_Size = static_cast<uint32_t>(a_MaxMessageSize);
  {
    std::lock_guard<std::mutex> t_Resetting(t_Queue->resetting);
    // Across all steps, so that no exchange retires its channels between the
    // drain and the freeing of the retired ones.
    ChannelTableLock t_Channels;
    // Every request that began before stops: a sending one before its next
    // window or within a slice of its wait for a block, a waiting one at its
    // wake-up frame or within a slice.
    t_Queue->resets.fetch_add(1);
    for (int32_t t_Type : ChannelsToDrain(a_Handle)) {
      LogTrace("Removing type %d", t_Type);
      // Dropped in its block, not copied. A message longer than the size given
      // stays, and ends the drain of its type; 0 admits any length.
      while (t_Queue->queue.receive(t_Type, t_Size, true, [](const unsigned char*, uint32_t) { return true; }) != 0) {
      }
    }
    // Drained for certain only when no message can have been too long.
    if (t_Size == 0 || t_Size >= t_Queue->splitter.getWindowSize()) FreeRetiredChannels(a_Handle);
    // The wake-up frames wake the waiting requests at once rather than at
    // their next slice. Each is one window sent past the splitter's lock,
    // which a stopped sender may still hold, and none waits long for a block.
    const auto t_Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWakeUpMilliseconds);
    const auto t_Late = [t_Deadline] { return std::chrono::steady_clock::now() >= t_Deadline; };
    const MessageQueue::StopWaiting t_Stop(t_Late);
    for (int32_t t_Type : TakeWaitingChannels(a_Handle)) {
      LogTrace("Waking up type %d", t_Type);
      SendWakeUp(t_Queue->queue, t_Type, &t_Stop);
    }
  }
  LogTrace("resetting MQ done");
  return true;
}

void SendKillMessages() {
  if (g_mapsMutex == nullptr) return;
  std::vector<QueuePointer> t_Queues;
  {
    MutexLock t_Lock(*g_mapsMutex);
    if (!t_Lock.held()) return;
    for (auto& [t_Handle, t_Queue] : *g_splitterMap) t_Queues.push_back(t_Queue);
  }
  for (const QueuePointer& t_Queue : t_Queues) {
    if (!t_Queue->queue.isOpen()) continue;
    const auto t_Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kKillMilliseconds);
    const auto t_Late = [t_Deadline] { return std::chrono::steady_clock::now() >= t_Deadline; };
    const MessageQueue::StopWaiting t_Stop(t_Late);
    if (!SendKillMessage(t_Queue->queue, &t_Stop)) {
      LogError("SendKillMessages(): no kill message for MQ %s - no free block within %d ms",
               t_Queue->name.c_str(), kKillMilliseconds);
    }
  }
}
