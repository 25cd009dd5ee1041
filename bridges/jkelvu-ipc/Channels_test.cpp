/*
 * Tests the channel table through its public functions: drawing numbers, exhausting them, and
 * retiring them across a reset. The table belongs to the process and outlives each test, so the
 * fixture reseeds the draws beforehand and gives back what the test took. Numbers drawn without
 * the fixture's Take have to be released by the test itself.
 */
#include "bridges/jkelvu-ipc/Channels.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "transport/MessageSplitter.h"

namespace {

// Stand for queue handles; the table only compares owners, so no queue has to exist behind them.
constexpr int64_t kQueue = 0x1000;
constexpr int64_t kOtherQueue = 0x2000;

class ChannelsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Only the first call in the process builds the table; later ones just report that it is
    // there.
    ASSERT_TRUE(CreateChannelTable(REQUEST_TYPE));
    SeedChannelNumbers(1);
  }
  void TearDown() override {
    for (int32_t t_Channel : m_Taken) ReleaseChannels(t_Channel, 0, false);
  }
  // Remembers the number for TearDown. A 0 is not recorded, as it means that nothing was
  // registered.
  int32_t Take(bool a_ToClient, int64_t a_Owner = kQueue) {
    const int32_t t_Channel = allocateChannel(a_ToClient, a_Owner);
    if (t_Channel != 0) m_Taken.push_back(t_Channel);
    return t_Channel;
  }

  std::vector<int32_t> m_Taken;
};

TEST_F(ChannelsTest, DrawsDistinctRegisteredNumbers) {
  std::set<int32_t> t_Seen;
  for (int i = 0; i < 200; ++i) {
    const bool t_ToClient = i % 2 == 0;
    const int32_t t_Channel = Take(t_ToClient);
    ASSERT_GT(t_Channel, 0);
    ASSERT_LE(t_Channel, kMaxChannelNumber);
    ASSERT_NE(t_Channel, REQUEST_TYPE);
    ASSERT_TRUE(t_Seen.insert(t_Channel).second) << t_Channel;
    EXPECT_EQ(KindOfChannel(t_Channel), t_ToClient ? CHANNEL_TO_CLIENT : CHANNEL_TO_SERVER);
  }
  // The two reserved numbers count as registered although no request drew them.
  EXPECT_EQ(KindOfChannel(0), CHANNEL_TO_SERVER);
  EXPECT_EQ(KindOfChannel(REQUEST_TYPE), CHANNEL_TO_SERVER);
}

// Every thread starts the same sequence; a number in use is skipped, and a
// released one is drawn again.
TEST_F(ChannelsTest, EachThreadDrawsTheSameSequence) {
  const int32_t t_First = Take(true);
  int32_t t_OnOtherThread = 0;
  // A new thread starts from seed 1, as SetUp did here, so it first meets t_First, finds it in use
  // and draws on.
  std::thread([&] { t_OnOtherThread = allocateChannel(true, kQueue); }).join();
  ASSERT_NE(t_OnOtherThread, 0);
  EXPECT_NE(t_OnOtherThread, t_First);
  ReleaseChannels(t_OnOtherThread, 0, false);

  ReleaseChannels(t_First, 0, false);
  // Both numbers are back already, so TearDown has nothing to release.
  m_Taken.clear();
  int32_t t_Again = 0;
  std::thread([&] { t_Again = allocateChannel(false, kQueue); }).join();
  // With t_First free again, a third thread on the same sequence gets it at its first usable draw.
  EXPECT_EQ(t_Again, t_First);
  ReleaseChannels(t_Again, 0, false);
}

TEST_F(ChannelsTest, FailsInBoundedTimeWhenEveryNumberIsTaken) {
  const auto t_Start = std::chrono::steady_clock::now();
  int32_t t_Free = 0;
  // Counted rather than assumed, so the expectation holds whatever is registered when the test
  // starts.
  for (int32_t t_Channel = 1; t_Channel <= kMaxChannelNumber; ++t_Channel) {
    if (KindOfChannel(t_Channel) == CHANNEL_FREE && t_Channel != REQUEST_TYPE) ++t_Free;
  }
  int32_t t_Drawn = 0;
  while (Take(t_Drawn % 2 == 0) != 0) ++t_Drawn;
  // Equality shows that the walk finds even the last free numbers, which 64 random draws would
  // mostly miss, and that the loop ends once none is left.
  EXPECT_EQ(t_Drawn, t_Free);
  EXPECT_EQ(allocateChannel(true, kQueue), 0);
  // Generous, because near the end a single call may need 64 draws and up to 32767 steps of the
  // walk.
  EXPECT_LT(std::chrono::steady_clock::now() - t_Start, std::chrono::seconds(20));

  // The one number given back is the one found.
  const int32_t t_Back = m_Taken[m_Taken.size() / 2];
  ReleaseChannels(t_Back, 0, false);
  // Taken without Take, but the number is still listed in m_Taken, so TearDown frees it.
  EXPECT_EQ(allocateChannel(true, kQueue), t_Back);
}

// A failed exchange, or one woken by a reset, may still get a late frame from
// the host: its numbers are not drawn again until a reset of its queue has
// drained them.
TEST_F(ChannelsTest, RetiresTheNumbersOfFailedAndWokenExchanges) {
  const int32_t t_Reply = Take(true);
  const int32_t t_Answer = Take(false);
  // A second owner shows that one queue's reset leaves the other's channels alone.
  const int32_t t_OtherReply = Take(true, kOtherQueue);
  const int32_t t_OtherAnswer = Take(false, kOtherQueue);

  {
    // Holds the lock over both calls as a reset does, although each of them locks the table again.
    ChannelTableLock t_Lock;
    ASSERT_TRUE(t_Lock.held());
    EXPECT_EQ(TakeWaitingChannels(kQueue), std::vector<int32_t>{t_Reply});
    // The answer channel may have been drawn below or above the request type, and the list is
    // ascending. The woken reply channel is not in it.
    EXPECT_EQ(ChannelsToDrain(kQueue), (std::vector<int32_t>{std::min(t_Answer, REQUEST_TYPE),
                                                              std::max(t_Answer, REQUEST_TYPE)}));
  }
  EXPECT_EQ(KindOfChannel(t_Reply), CHANNEL_WOKEN);
  // Reported as not failed, yet both numbers retire, because the reply channel was woken.
  ReleaseChannels(t_Reply, t_Answer, false);
  EXPECT_EQ(KindOfChannel(t_Reply), CHANNEL_RETIRED);
  EXPECT_EQ(KindOfChannel(t_Answer), CHANNEL_RETIRED);

  // The other way to retire: no reset woke this exchange, but it failed.
  ReleaseChannels(t_OtherReply, t_OtherAnswer, true);
  EXPECT_EQ(KindOfChannel(t_OtherReply), CHANNEL_RETIRED);
  std::vector<int32_t> t_Drained = ChannelsToDrain(kOtherQueue);
  // Compared as sets, since the order of the drawn numbers is not known here.
  EXPECT_EQ(std::set<int32_t>(t_Drained.begin(), t_Drained.end()),
            (std::set<int32_t>{REQUEST_TYPE, t_OtherReply, t_OtherAnswer}));
  // A retired reply channel has no execute waiting on it, so there is nothing left to wake.
  EXPECT_TRUE(TakeWaitingChannels(kOtherQueue).empty());

  // Each queue's reset frees its own.
  FreeRetiredChannels(kOtherQueue);
  EXPECT_EQ(KindOfChannel(t_OtherReply), CHANNEL_FREE);
  EXPECT_EQ(KindOfChannel(t_OtherAnswer), CHANNEL_FREE);
  // Still retired after the other queue's numbers were freed.
  EXPECT_EQ(KindOfChannel(t_Reply), CHANNEL_RETIRED);
  FreeRetiredChannels(kQueue);
  EXPECT_EQ(KindOfChannel(t_Reply), CHANNEL_FREE);
  EXPECT_EQ(KindOfChannel(t_Answer), CHANNEL_FREE);
  m_Taken.clear();
}

}  // namespace
