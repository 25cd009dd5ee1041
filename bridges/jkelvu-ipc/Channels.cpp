/*
 * Keeps one process-wide map from channel number to its kind and owning queue, so that a number in
 * use is not handed out again. allocateChannel enters a number and ReleaseChannels erases or
 * retires it. A reset lists what to drain, frees the retired numbers and then marks the waiting
 * ones woken, which retires them once their exchange ends. Nothing works before CreateChannelTable
 * has succeeded. A reset holds ChannelTableLock around calls that take the same mutex again, so it
 * depends on Mutex letting its holder lock it once more.
 */
#include "bridges/jkelvu-ipc/Channels.h"

#include <atomic>
#include <cstdlib>
#include <map>

#include "transport/Log.h"
#include "transport/Mutex.h"

namespace {

struct ChannelEntry {
  ChannelKind kind = CHANNEL_FREE;
  int64_t owner = 0;  // the queue handle; 0 for the reserved numbers
};

// Random draws before the search walks on from the last one: with few numbers
// in use a draw is nearly always free, with many the walk ends the search.
constexpr int kRandomDraws = 64;

// Made once and never destroyed: threads may still draw numbers while the
// process exits and the library's static objects go away.
Mutex* g_channelMutex = nullptr;
std::map<int32_t, ChannelEntry>* g_channelMap = nullptr;
// Read without the mutex, because the mutex pointer itself is null until the table exists. Seeing
// true guarantees that both pointers and the request type are set.
std::atomic<bool> g_channelTableReady{false};
int32_t g_requestType = 0;

// Every thread draws the same sequence; a number in use is skipped.
thread_local unsigned int t_randomState = 1;

// The caller holds the table's lock. 0 is never handed out: it is the failure result of
// allocateChannel.
bool IsFree(int32_t a_Channel) {
  if (a_Channel == 0 || a_Channel == g_requestType) return false;
  auto t_Entry = g_channelMap->find(a_Channel);
  return t_Entry == g_channelMap->end() || t_Entry->second.kind == CHANNEL_FREE;
}

int32_t FindFreeChannel() {
  int32_t t_Drawn = 0;
  for (int i = 0; i < kRandomDraws; ++i) {
    // The remainder lies between 0 and 32767, so 0 and the request type can come up; IsFree turns
    // them down.
    t_Drawn = rand_r(&t_randomState) % (kMaxChannelNumber + 1);
    if (IsFree(t_Drawn)) return t_Drawn;
  }
  for (int32_t i = 1; i <= kMaxChannelNumber; ++i) {
    // Wraps at the top: after a last draw of 32766 the walk tries 32767, 0, 1 and so on. It covers
    // every number but the last draw, which was already refused.
    const int32_t t_Channel = (t_Drawn + i) % (kMaxChannelNumber + 1);
    if (IsFree(t_Channel)) return t_Channel;
  }
  return 0;
}

}  // namespace

bool CreateChannelTable(int32_t a_RequestType) {
  if (g_channelTableReady.load()) return true;
  auto* t_pMutex = new Mutex;
  // A failure leaves the globals untouched, so a later call can try again.
  if (!t_pMutex->create(nullptr, false)) {
    delete t_pMutex;
    return false;
  }
  g_channelMutex = t_pMutex;
  g_channelMap = new std::map<int32_t, ChannelEntry>;
  MutexLock t_Lock(*g_channelMutex);
  g_requestType = a_RequestType;
  (*g_channelMap)[0] = ChannelEntry{CHANNEL_TO_SERVER, 0};
  (*g_channelMap)[a_RequestType] = ChannelEntry{CHANNEL_TO_SERVER, 0};
  // Set last, since other threads use the pointers as soon as they read true.
  g_channelTableReady.store(true);
  return true;
}

void SeedChannelNumbers(unsigned int a_Seed) { t_randomState = a_Seed; }

int32_t allocateChannel(bool a_ToClient, int64_t a_Owner) {
  if (!g_channelTableReady.load()) return 0;
  // Search and registration share one lock. Threads draw the same sequence, so two of them could
  // otherwise both find the same number free.
  MutexLock t_Lock(*g_channelMutex);
  if (!t_Lock.held()) return 0;
  const int32_t t_Channel = FindFreeChannel();
  if (t_Channel == 0) {
    LogError("allocateChannel(): every channel number is in use");
    return 0;
  }
  (*g_channelMap)[t_Channel] = ChannelEntry{a_ToClient ? CHANNEL_TO_CLIENT : CHANNEL_TO_SERVER, a_Owner};
  return t_Channel;
}

void ReleaseChannels(int32_t a_ReplyChannel, int32_t a_AnswerChannel, bool a_Failed) {
  if (!g_channelTableReady.load()) return;
  MutexLock t_Lock(*g_channelMutex);
  auto t_Reply = g_channelMap->find(a_ReplyChannel);
  // Only the reply channel is ever marked woken, so its kind decides for the answer channel as
  // well.
  const bool t_Retire = a_Failed || (t_Reply != g_channelMap->end() && t_Reply->second.kind == CHANNEL_WOKEN);
  for (int32_t t_Channel : {a_ReplyChannel, a_AnswerChannel}) {
    // 0 stands for a channel that was not allocated, and the request type stays reserved for good.
    if (t_Channel == 0 || t_Channel == g_requestType) continue;
    auto t_Entry = g_channelMap->find(t_Channel);
    if (t_Entry == g_channelMap->end()) continue;
    if (t_Retire) {
      // The entry keeps its owner, by which the queue's next reset finds it.
      t_Entry->second.kind = CHANNEL_RETIRED;
    } else {
      g_channelMap->erase(t_Entry);
    }
  }
}

ChannelTableLock::ChannelTableLock()
    : m_Held(g_channelTableReady.load() && g_channelMutex->acquire() != Mutex::kFailed) {}

ChannelTableLock::~ChannelTableLock() {
  if (m_Held) g_channelMutex->unlock();
}

std::vector<int32_t> ChannelsToDrain(int64_t a_Owner) {
  std::vector<int32_t> t_Channels;
  if (!g_channelTableReady.load()) return t_Channels;
  MutexLock t_Lock(*g_channelMutex);
  for (const auto& [t_Channel, t_Entry] : *g_channelMap) {
    // The request type is registered with owner 0, so it is matched by number. Live reply channels
    // are left out, because a reset wakes those instead.
    const bool t_Answer = t_Entry.kind == CHANNEL_TO_SERVER && t_Channel != 0 &&
                          (t_Entry.owner == a_Owner || t_Channel == g_requestType);
    const bool t_Retired = t_Entry.kind == CHANNEL_RETIRED && t_Entry.owner == a_Owner;
    if (t_Answer || t_Retired) t_Channels.push_back(t_Channel);
  }
  return t_Channels;
}

std::vector<int32_t> TakeWaitingChannels(int64_t a_Owner) {
  std::vector<int32_t> t_Channels;
  if (!g_channelTableReady.load()) return t_Channels;
  MutexLock t_Lock(*g_channelMutex);
  for (auto& [t_Channel, t_Entry] : *g_channelMap) {
    if (t_Entry.kind == CHANNEL_TO_CLIENT && t_Entry.owner == a_Owner) {
      // Marked in place, so a second call does not return the same channel again.
      t_Entry.kind = CHANNEL_WOKEN;
      t_Channels.push_back(t_Channel);
    }
  }
  return t_Channels;
}

void FreeRetiredChannels(int64_t a_Owner) {
  if (!g_channelTableReady.load()) return;
  MutexLock t_Lock(*g_channelMutex);
  // Woken entries are not touched: their executes have yet to finish and release them.
  std::erase_if(*g_channelMap, [a_Owner](const auto& a_Entry) {
    return a_Entry.second.kind == CHANNEL_RETIRED && a_Entry.second.owner == a_Owner;
  });
}

ChannelKind KindOfChannel(int32_t a_Channel) {
  if (!g_channelTableReady.load()) return CHANNEL_FREE;
  MutexLock t_Lock(*g_channelMutex);
  auto t_Entry = g_channelMap->find(a_Channel);
  // A snapshot: unless the caller holds the table's lock, the kind may change right after the
  // return.
  return t_Entry == g_channelMap->end() ? CHANNEL_FREE : t_Entry->second.kind;
}
