/*
 * Checks the life of a slot and the separation between threads. Each test starts from Init without
 * a slot, and the tests that need one call Alloc themselves; the threads are joined before their
 * results are read.
 */
#include "base/CThreadVar.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class CThreadVarTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(m_Var.Init(), 1); }
  // Free also answers 1 without a slot, so tests may end in either state.
  void TearDown() override { m_Var.Free(); }

  CThreadVar<int> m_Var;
};

TEST_F(CThreadVarTest, WithoutSlotGetIsNullAndSetFails) {
  int t_Value = 7;
  EXPECT_FALSE(m_Var.HasSlot());
  EXPECT_EQ(m_Var.Set(&t_Value), 0);
  EXPECT_EQ(m_Var.Get(), nullptr);
  EXPECT_EQ(m_Var.Free(), 1);
}

TEST_F(CThreadVarTest, AllocStartsNullAndKeepsItsSlotOnSecondAlloc) {
  ASSERT_EQ(m_Var.Alloc(), 1);
  EXPECT_EQ(m_Var.Get(), nullptr);
  int t_Value = 7;
  ASSERT_EQ(m_Var.Set(&t_Value), 1);
  EXPECT_EQ(m_Var.Alloc(), 1);
  EXPECT_EQ(m_Var.Get(), &t_Value) << "a second Alloc must not replace the slot";
}

TEST_F(CThreadVarTest, FreeThenGetIsNull) {
  ASSERT_EQ(m_Var.Alloc(), 1);
  int t_Value = 7;
  ASSERT_EQ(m_Var.Set(&t_Value), 1);
  EXPECT_EQ(m_Var.Free(), 1);
  EXPECT_FALSE(m_Var.HasSlot());
  EXPECT_EQ(m_Var.Get(), nullptr);
  EXPECT_EQ(m_Var.Set(&t_Value), 0);
}

TEST_F(CThreadVarTest, EachThreadSeesOnlyItsOwnValue) {
  ASSERT_EQ(m_Var.Alloc(), 1);
  int t_Mine = 1;
  ASSERT_EQ(m_Var.Set(&t_Mine), 1);
  int t_Theirs = 2;
  // Starts non-null, so that the null expected later can only come from Get in the new thread.
  int* t_pSeenBefore = &t_Theirs;
  int* t_pSeenAfter = nullptr;
  std::thread([&] {
    t_pSeenBefore = m_Var.Get();
    m_Var.Set(&t_Theirs);
    t_pSeenAfter = m_Var.Get();
  }).join();
  EXPECT_EQ(t_pSeenBefore, nullptr);
  EXPECT_EQ(t_pSeenAfter, &t_Theirs);
  EXPECT_EQ(m_Var.Get(), &t_Mine);
}

std::atomic<int> g_EndedValues{0};
void CountThreadEnd(void* a_pValue) { g_EndedValues += *static_cast<int*>(a_pValue); }

TEST_F(CThreadVarTest, ThreadEndFunctionGetsWhatEachThreadLeftBehind) {
  g_EndedValues = 0;
  ASSERT_EQ(m_Var.Alloc(CountThreadEnd), 1);
  int t_Ten = 10;
  int t_Five = 5;
  // A thread's end function has run by the time join returns, so the sum is complete when it is
  // checked: 10 and 5 make 15, and the third thread adds nothing.
  std::thread([&] { m_Var.Set(&t_Ten); }).join();
  std::thread([&] { m_Var.Set(&t_Five); }).join();
  std::thread([&] {
    m_Var.Set(&t_Ten);
    m_Var.Set(nullptr);  // a thread that cleared its value is not reported
  }).join();
  EXPECT_EQ(g_EndedValues, 15);
}

TEST_F(CThreadVarTest, InitForgetsTheSlot) {
  ASSERT_EQ(m_Var.Alloc(), 1);
  int t_Value = 7;
  ASSERT_EQ(m_Var.Set(&t_Value), 1);
  EXPECT_EQ(m_Var.Init(), 1);
  // The value is still stored under the system's key, but the variable no longer knows that key,
  // so Get answers null.
  EXPECT_FALSE(m_Var.HasSlot());
  EXPECT_EQ(m_Var.Get(), nullptr);
}

}  // namespace
