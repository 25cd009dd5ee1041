// Channel numbers: the message types on which the requests of this process
// get their replies and callbacks (to the client) and on which the host gets
// the callback answers (to the server). A number is unique among all queues
// of the process while it is registered.
#pragma once

#include <cstdint>
#include <vector>

enum ChannelKind : int32_t {
  CHANNEL_FREE = 0,
  CHANNEL_TO_SERVER = 1,
  CHANNEL_TO_CLIENT = 2,
  // A reply channel that a reset has sent its wake-up frame; the execute that
  // waits on it has not finished yet.
  CHANNEL_WOKEN = 3,
  // A channel of an exchange that failed or was woken. A host that took the
  // request may still answer on it, so it is not drawn again until the next
  // reset of its queue has drained it; that reset frees it.
  CHANNEL_RETIRED = 4,
};

// Channel numbers are drawn from 0 to this.
constexpr int32_t kMaxChannelNumber = 32767;

// Makes the table's lock and reserves 0 and the request type; true once the
// table is usable. Later calls only report that. Called under the lock of the
// queue tables, so two first calls never meet.
bool CreateChannelTable(int32_t a_RequestType);

// Restarts the calling thread's sequence of drawn numbers. Each thread has its
// own sequence, starting from seed 1.
void SeedChannelNumbers(unsigned int a_Seed);

// Registers a free number for a request of the queue `a_Owner`: drawn at
// random, then, when the draws keep hitting numbers in use, the next free one
// after the last draw. 0 when every number is in use (or the table is missing).
int32_t allocateChannel(bool a_ToClient, int64_t a_Owner);

// The end of an exchange: frees both numbers, or retires them when the
// exchange failed or a reset woke its reply channel.
void ReleaseChannels(int32_t a_ReplyChannel, int32_t a_AnswerChannel, bool a_Failed);

// Holds the table's lock across the steps of a reset.
class ChannelTableLock {
 public:
  ChannelTableLock();
  ~ChannelTableLock();
  ChannelTableLock(const ChannelTableLock&) = delete;
  ChannelTableLock& operator=(const ChannelTableLock&) = delete;
  bool held() const { return m_Held; }

 private:
  bool m_Held;
};

// What a reset of the queue `a_Owner` drains, in ascending order: the request
// type, the queue's callback-answer channels and its retired channels.
std::vector<int32_t> ChannelsToDrain(int64_t a_Owner);
// The reply channels on which executes of `a_Owner` wait, in ascending order;
// they are marked woken.
std::vector<int32_t> TakeWaitingChannels(int64_t a_Owner);
// Frees the retired numbers of `a_Owner`, once a reset has drained them. The
// exchanges the reset wakes retire theirs when they end, so the next reset
// drains and frees those: a late reply is kept from a new exchange for a
// whole reset interval, and the numbers never run out.
void FreeRetiredChannels(int64_t a_Owner);

// The kind of a number (CHANNEL_FREE when it is not registered).
ChannelKind KindOfChannel(int32_t a_Channel);
