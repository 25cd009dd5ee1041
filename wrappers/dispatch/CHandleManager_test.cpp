#include "wrappers/dispatch/CHandleManager.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "wrappers/dispatch/CWrapper.h"

namespace {

TEST(CHandleManagerTest, HandleZeroIsTheDefaultContainerWithAnIdOfItsOwn) {
  CHandleManager manager(0);
  CWrapper* first = manager.Lookup(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(manager.Lookup(0), first);
  EXPECT_NE(first->GetHandle(), 0);
  EXPECT_EQ(manager.Lookup(first->GetHandle()), first);
  // Releasing either name of it ends nothing.
  EXPECT_EQ(manager.ReleaseHandle(0), 1);
  EXPECT_EQ(manager.ReleaseHandle(first->GetHandle()), 1);
  EXPECT_EQ(manager.Lookup(0), first);
}

TEST(CHandleManagerTest, HandlesAreNeverZeroAndNeverReused) {
  CHandleManager manager(0);
  std::set<int32_t> seen = {manager.Lookup(0)->GetHandle()};
  for (int i = 0; i < 50; ++i) {
    const int32_t handle = manager.NewHandle();
    ASSERT_NE(handle, 0);
    EXPECT_TRUE(seen.insert(handle).second) << handle;
    CWrapper* container = manager.Lookup(handle);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->GetHandle(), handle);
    if (i % 2 == 0) {
      EXPECT_EQ(manager.ReleaseHandle(handle), 1);
    }
  }
}

TEST(CHandleManagerTest, ReleasedAndUnknownHandlesNameNoContainer) {
  CHandleManager manager(0);
  const int32_t handle = manager.NewHandle();
  ASSERT_EQ(manager.ReleaseHandle(handle), 1);
  EXPECT_EQ(manager.Lookup(handle), nullptr);
  EXPECT_EQ(manager.ReleaseHandle(handle), 0);
  for (int32_t unknown : {-1, 999999, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(manager.Lookup(unknown), nullptr) << unknown;
    EXPECT_EQ(manager.ReleaseHandle(unknown), 0) << unknown;
  }
}

TEST(CHandleManagerTest, AcquiredContainerOutlivesItsRelease) {
  CHandleManager manager(0);
  const int32_t handle = manager.NewHandle();
  std::shared_ptr<CWrapper> held = manager.Acquire(handle);
  ASSERT_EQ(manager.ReleaseHandle(handle), 1);
  EXPECT_EQ(manager.Acquire(handle), nullptr);
  EXPECT_EQ(held->GetHandle(), handle);
}

// Its end ends the default container only: containers that no client
// released stay until the process ends, engine jobs and all.
TEST(CHandleManagerTest, EndingTheManagerEndsOnlyTheDefaultContainer) {
  std::weak_ptr<CWrapper> defaultContainer;
  std::weak_ptr<CWrapper> live;
  std::weak_ptr<CWrapper> released;
  {
    CHandleManager manager(0);
    defaultContainer = manager.Acquire(0);
    live = manager.Acquire(manager.NewHandle());
    const int32_t handle = manager.NewHandle();
    released = manager.Acquire(handle);
    ASSERT_EQ(manager.ReleaseHandle(handle), 1);
    ASSERT_FALSE(live.expired());
  }
  EXPECT_TRUE(defaultContainer.expired());
  EXPECT_TRUE(released.expired());
  EXPECT_FALSE(live.expired());
}

TEST(CHandleManagerTest, ConcurrentFirstUseMakesOneDefaultContainer) {
  CHandleManager manager(0);
  std::vector<CWrapper*> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&manager, &seen, i] { seen[i] = manager.Lookup(0); });
  }
  for (std::thread& thread : threads) thread.join();
  for (CWrapper* container : seen) EXPECT_EQ(container, seen[0]);
}

TEST(CHandleManagerTest, NativeLibPathIsADirectoryPrefixOrNone) {
  CHandleManager manager(0);
  EXPECT_EQ(manager.GetNativeLibPath(), nullptr);
  manager.SetNativeLibPath("/opt/engines");
  EXPECT_STREQ(manager.GetNativeLibPath(), "/opt/engines/");
  manager.SetNativeLibPath("/opt/engines/");
  EXPECT_STREQ(manager.GetNativeLibPath(), "/opt/engines/");
  manager.SetNativeLibPath("");
  EXPECT_EQ(manager.GetNativeLibPath(), nullptr);
  manager.SetNativeLibPath("x");
  manager.SetNativeLibPath(nullptr);
  EXPECT_EQ(manager.GetNativeLibPath(), nullptr);
}

TEST(CHandleManagerTest, FreeOperationsNeedAManager) {
  ASSERT_EQ(g_handleManager, nullptr);
  EXPECT_EQ(LookupWrapper(0), nullptr);
  EXPECT_EQ(GetNativeLibPath(), nullptr);
  CHandleManager manager(0);
  manager.SetNativeLibPath("/e/");
  g_handleManager = &manager;
  EXPECT_EQ(LookupWrapper(0), manager.Lookup(0));
  EXPECT_STREQ(GetNativeLibPath(), "/e/");
  g_handleManager = nullptr;
}

}  // namespace
