/*
 * Runs the cache with a creator that logs each key it is asked for and with items that log their
 * key when destroyed, so a test can compare what was made, what went and in which order. A hook
 * that runs inside the creator lets a test call back into the cache in the middle of a get. Both
 * logs belong to the fixture and so outlive the caches and items local to a test body.
 */
#include "renderer/resources/LruResourceCache.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A resource that says when it goes.
struct Item {
  // The log is held by reference and written in the destructor, so it must outlive each item,
  // including one kept alive after its eviction.
  Item(uintptr_t a_Key, std::vector<uintptr_t>& a_Gone) : key(a_Key), gone(a_Gone) {}
  ~Item() { gone.push_back(key); }
  uintptr_t key;
  std::vector<uintptr_t>& gone;
};

class LruResourceCacheTest : public testing::Test {
 protected:
  using Cache = LruResourceCache<Item>;

  Cache::Creator Maker() {
    return [this](uintptr_t a_Key, ZubRendererResourceCallback*, ZubRendererImpl*) -> std::shared_ptr<Item> {
      m_Made.push_back(a_Key);
      // The hook runs after the key is logged but before the item exists, which is when the cache
      // has the key marked as being created and does not hold it yet.
      if (m_OnCreate) {
        m_OnCreate(a_Key);
      }
      // Key 0 stands for a resource that cannot be made.
      return a_Key == 0 ? nullptr : std::make_shared<Item>(a_Key, m_Gone);
    };
  }
  static std::vector<uintptr_t> Order(const Cache& a_Cache) {
    return {a_Cache.useOrder().begin(), a_Cache.useOrder().end()};
  }

  std::vector<uintptr_t> m_Made;
  std::vector<uintptr_t> m_Gone;
  std::function<void(uintptr_t)> m_OnCreate;
};

TEST_F(LruResourceCacheTest, AUseMakesAnEntryMostRecentAndTheLeastRecentGoesFirst) {
  Cache t_Cache(Maker(), 3);
  // The fourth get finds 1 still held and only moves it to the recent end, so three keys are made
  // and the order becomes 2, 3, 1. Key 4 then pushes out 2, not 1, although 1 was made first.
  for (uintptr_t t_Key : {1, 2, 3, 1}) {
    EXPECT_EQ(t_Cache.get(t_Key)->key, t_Key);
  }
  EXPECT_EQ(m_Made, (std::vector<uintptr_t>{1, 2, 3}));
  EXPECT_EQ(Order(t_Cache), (std::vector<uintptr_t>{2, 3, 1}));
  t_Cache.get(4);
  EXPECT_EQ(m_Gone, (std::vector<uintptr_t>{2}));
  EXPECT_EQ(Order(t_Cache), (std::vector<uintptr_t>{3, 1, 4}));
  // An evicted handle is made again when it is next met.
  t_Cache.get(2);
  EXPECT_EQ(m_Made, (std::vector<uintptr_t>{1, 2, 3, 4, 2}));
  EXPECT_EQ(t_Cache.size(), 3u);
}

TEST_F(LruResourceCacheTest, NoneIsKeptLikeAResource) {
  Cache t_Cache(Maker(), 3);
  EXPECT_EQ(t_Cache.get(0), nullptr);
  EXPECT_EQ(t_Cache.get(0), nullptr);
  // A kept null counts as a hit, so the second get does not call the creator again.
  EXPECT_EQ(m_Made.size(), 1u);
  EXPECT_TRUE(t_Cache.contains(0));
}

TEST_F(LruResourceCacheTest, BelowTwoNothingIsKept) {
  for (int32_t t_Capacity : {0, 1}) {
    Cache t_Cache(Maker(), t_Capacity);
    std::shared_ptr<Item> t_Item = t_Cache.get(5);
    EXPECT_EQ(t_Item->key, 5u);
    t_Cache.get(5);
    EXPECT_EQ(t_Cache.size(), 0u);
  }
  // Two gets at each of the two capacities all reach the creator.
  EXPECT_EQ(m_Made.size(), 4u);
}

TEST_F(LruResourceCacheTest, AnEvictedResourceInUseLivesUntilItsUseEnds) {
  Cache t_Cache(Maker(), 2);
  // This pointer shares ownership with the cache. Making 3 evicts 1 from the full cache of two,
  // but the item is destroyed only when the pointer is reset.
  std::shared_ptr<Item> t_InUse = t_Cache.get(1);
  t_Cache.get(2);
  t_Cache.get(3);
  EXPECT_FALSE(t_Cache.contains(1));
  EXPECT_TRUE(m_Gone.empty());
  EXPECT_EQ(t_InUse->key, 1u);
  t_InUse.reset();
  EXPECT_EQ(m_Gone, (std::vector<uintptr_t>{1}));
}

TEST_F(LruResourceCacheTest, ACreatorThatReentersTheCacheLeavesItConsistent) {
  Cache t_Cache(Maker(), 3);
  // Making 10 fills and evicts the cache, and asks for 10 itself.
  m_OnCreate = [&](uintptr_t a_Key) {
    if (a_Key == 10) {
      // With 10 still being made, 11, 12 and 13 fill the cache and 14 evicts 11. The inner get of
      // 10 returns null instead of calling the creator again. When the outer creation ends,
      // inserting 10 evicts 12, which leaves 13, 14, 10.
      for (uintptr_t t_Key : {11, 12, 13, 14}) {
        t_Cache.get(t_Key);
      }
      EXPECT_EQ(t_Cache.get(10), nullptr);
    }
  };
  ASSERT_EQ(t_Cache.get(10)->key, 10u);
  EXPECT_EQ(m_Made, (std::vector<uintptr_t>{10, 11, 12, 13, 14}));
  EXPECT_EQ(Order(t_Cache), (std::vector<uintptr_t>{13, 14, 10}));
  EXPECT_EQ(t_Cache.get(10)->key, 10u);
  EXPECT_EQ(m_Made.size(), 5u);

  // A key the creator inserted itself takes the creator's result.
  m_OnCreate = [&](uintptr_t a_Key) {
    if (a_Key == 20) {
      // This insert makes room by evicting 13. The outer get then finds 20 already held and
      // replaces its null with the new item without evicting a second entry, so 14 and 10 remain.
      t_Cache.insert(20, nullptr);
    }
  };
  EXPECT_EQ(t_Cache.get(20)->key, 20u);
  EXPECT_EQ(t_Cache.get(20)->key, 20u);
  EXPECT_EQ(Order(t_Cache), (std::vector<uintptr_t>{14, 10, 20}));
}

TEST_F(LruResourceCacheTest, TheCacheDeletesItsResourcesLeastRecentFirst) {
  {
    // The inner scope ends the cache before the log is checked; its destructor removes entries
    // from the least recent end, and the repeated use of 1 makes that one last.
    Cache t_Cache(Maker(), 5);
    for (uintptr_t t_Key : {1, 2, 3, 1}) {
      t_Cache.get(t_Key);
    }
  }
  EXPECT_EQ(m_Gone, (std::vector<uintptr_t>{2, 3, 1}));
}

}  // namespace
