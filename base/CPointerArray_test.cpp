/*
 * Exercises the arrays mainly through CIntArray, whose selectable default value makes filled slots
 * visible. Make builds an array, Values turns its elements into a vector for one comparison, and
 * ExpectDefaultTail looks past the count into the rest of the block. The expected capacities are
 * worked out from the growth rules, so a change to the block size or the percentage changes these
 * numbers too.
 */
#include "base/CPointerArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Takes the elements up to the count only; what lies behind them is the business of
// ExpectDefaultTail.
std::vector<int32_t> Values(const CIntArray& a_Array) {
  std::vector<int32_t> t_Values;
  for (int32_t i = 0; i < a_Array.GetSize(); ++i) t_Values.push_back(a_Array.GetAt(i));
  return t_Values;
}

// Up to 31 values fit the first block, so arrays made here have capacity 31 unless the list is
// empty. Zeros in the list are ordinary elements and count towards the size.
CIntArray Make(std::initializer_list<int32_t> a_Values, int32_t a_Default = 0) {
  CIntArray t_Array(a_Default);
  for (int32_t t_Value : a_Values) t_Array.Add(t_Value);
  return t_Array;
}

// Every slot from the count to the end of the block holds the default value.
// Reads the block through the first slot's address (an empty array gets one
// element first, so call this last).
void ExpectDefaultTail(CIntArray& a_Array, int32_t a_Default) {
  if (a_Array.GetCapacity() == 0) return;
  // On an empty array ElementAt(0) would answer the shared zero slot, and the loop would read
  // beyond that single slot.
  if (a_Array.IsEmpty()) a_Array.Add(a_Default);
  const CPointerArray::Slot* t_pSlots = a_Array.ElementAt(0);
  for (int32_t i = a_Array.GetSize(); i < a_Array.GetCapacity(); ++i) EXPECT_EQ(t_pSlots[i], a_Default) << "slot " << i;
}

TEST(CPointerArrayTest, AddGrowsBy150Percent) {
  CPointerArray t_Array;
  // Only the addresses matter, as distinct non-null pointers; the values are never read.
  int t_Values[300];
  std::vector<int32_t> t_Capacities;
  // 231 elements fill the sixth block, and the 232nd forces the seventh, of 346 slots.
  for (int i = 0; i < 232; ++i) {
    EXPECT_EQ(t_Array.Add(&t_Values[i]), i);
    if (t_Capacities.empty() || t_Capacities.back() != t_Array.GetCapacity())
      t_Capacities.push_back(t_Array.GetCapacity());
  }
  EXPECT_EQ(t_Capacities, (std::vector<int32_t>{31, 46, 69, 103, 154, 231, 346}));
  for (int i = 0; i < 232; ++i) ASSERT_EQ(t_Array.GetAt(i), &t_Values[i]);
  EXPECT_EQ(t_Array.GetLast(), &t_Values[231]);
}

TEST(CPointerArrayTest, OutOfRangeReadsAnswerZero) {
  CPointerArray t_Empty;
  EXPECT_EQ(t_Empty.GetAt(0), nullptr);
  EXPECT_EQ(t_Empty.GetLast(), nullptr);
  // This address identifies a miss: the later calls must give the same one for misses and another
  // for a real slot.
  CPointerArray::Slot* t_pZero = t_Empty.ElementAt(0);
  EXPECT_EQ(*t_pZero, 0);
  int t_Value = 0;
  t_Empty.Add(&t_Value);
  EXPECT_EQ(t_Empty.ElementAt(1), t_pZero);
  EXPECT_EQ(t_Empty.ElementAt(-1), t_pZero);
  EXPECT_NE(t_Empty.ElementAt(0), t_pZero);
  EXPECT_EQ(t_Empty.GetAt(-1), nullptr);
}

// The count and capacity expected after one SetAtGrow at the index on a fresh array.
struct GrowCase {
  int32_t index;
  int32_t count;
  int32_t capacity;
};

TEST(CPointerArrayTest, SetAtGrow) {
  // Indexes 30 and 31 lie on either side of a step: 30 rounds to 31 slots and grows to 46, 31
  // rounds to 63 and grows to 94. Index 100 rounds to 127 and gives 190.
  const GrowCase t_Cases[] = {{0, 1, 46}, {40, 41, 94}, {100, 101, 190}, {30, 31, 46}, {31, 32, 94}};
  for (const GrowCase& t_Case : t_Cases) {
    CIntArray t_Array(-1);
    EXPECT_EQ(t_Array.SetAtGrow(t_Case.index, 7), t_Case.index);
    EXPECT_EQ(t_Array.GetSize(), t_Case.count) << t_Case.index;
    EXPECT_EQ(t_Array.GetCapacity(), t_Case.capacity) << t_Case.index;
    EXPECT_EQ(t_Array.GetAt(t_Case.index), 7);
    // The skipped slots were never set; they read -1 because growth filled the block with the
    // default.
    for (int32_t i = 0; i < t_Case.index; ++i) ASSERT_EQ(t_Array.GetAt(i), -1);
    ExpectDefaultTail(t_Array, -1);
  }
  CIntArray t_Array;
  // A negative index is refused before any growth, so no block appears.
  EXPECT_EQ(t_Array.SetAtGrow(-1, 7), -1);
  EXPECT_EQ(t_Array.GetSize(), 0);
  EXPECT_EQ(t_Array.GetCapacity(), 0);
}

TEST(CPointerArrayTest, GrowthBeyond32BitCountsThrowsAndKeepsTheArray) {
  CIntArray t_Array = Make({1, 2});
  // The last index would itself fit 32 bits, but it rounds to 1500000031, and 150 percent of that
  // exceeds INT32_MAX.
  for (int32_t t_Index : {INT32_MAX, INT32_MAX - 1, 1500000000}) {
    try {
      t_Array.SetAtGrow(t_Index, 5);
      ADD_FAILURE() << "no exception for " << t_Index;
    } catch (ZUBPrintMemoryException* a_pException) {
      // The exception is thrown as a pointer, so whoever catches it deletes it.
      delete a_pException;
    }
  }
  EXPECT_EQ(Values(t_Array), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(t_Array.GetCapacity(), 31);
}

TEST(CPointerArrayTest, DefaultValueFillsGrowthAndRemoval) {
  CIntArray t_Array(-1);
  // One more than the first block holds, so the tail under test is slots 32 to 45 of the second.
  for (int32_t i = 0; i < 32; ++i) t_Array.Add(i);
  EXPECT_EQ(t_Array.GetCapacity(), 46);
  ExpectDefaultTail(t_Array, -1);

  CIntArray t_Pair = Make({5, 6}, -1);
  EXPECT_EQ(t_Pair.RemoveAt(0), 1);
  EXPECT_EQ(Values(t_Pair), (std::vector<int32_t>{6}));
  // Slot 1 is now behind the count, where ElementAt(1) would answer the shared zero slot; going
  // through slot 0 reaches the real one.
  EXPECT_EQ(*(t_Pair.ElementAt(0) + 1), -1);
  EXPECT_EQ(t_Pair.RemoveAt(1), -1);
  EXPECT_EQ(t_Pair.RemoveAt(-1), -1);
  t_Pair.RemoveLast();
  // The second call meets an empty array and must change nothing.
  t_Pair.RemoveLast();
  EXPECT_TRUE(t_Pair.IsEmpty());
  ExpectDefaultTail(t_Pair, -1);
}

TEST(CPointerArrayTest, InsertFindAndUncheckedIndices) {
  CIntArray t_Array = Make({1, 3});
  EXPECT_EQ(t_Array.InsertAt(1, 2), 1);
  // An index equal to the count appends; 5, one past the count of 4, is refused.
  EXPECT_EQ(t_Array.InsertAt(3, 4), 3);
  EXPECT_EQ(t_Array.InsertAt(5, 9), -1);
  EXPECT_EQ(t_Array.InsertAt(-1, 9), -1);
  EXPECT_EQ(Values(t_Array), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(t_Array.Find(3), 2);
  // The search starts behind the match at index 2.
  EXPECT_EQ(t_Array.Find(3, 3), -1);
  EXPECT_EQ(t_Array.Find(1, 4), -1);
  EXPECT_EQ(t_Array.Find(1, -1), -1);
  EXPECT_EQ(t_Array.SetAtFast(t_Array.GetCapacity(), 1), -1);
  EXPECT_EQ(t_Array.SetAtFast(-1, 1), -1);
  // Index 6 is behind the count but inside the block of 31, so the count rises to 7 and slots 4
  // and 5 show the default 0.
  EXPECT_EQ(t_Array.SetAtFast(6, 7), 6);
  EXPECT_EQ(Values(t_Array), (std::vector<int32_t>{1, 2, 3, 4, 0, 0, 7}));
  CIntArray t_Empty;
  // SetAtFast never allocates, so it fails without a block, where InsertAt makes one.
  EXPECT_EQ(t_Empty.SetAtFast(0, 1), -1);
  EXPECT_EQ(t_Empty.InsertAt(0, 8), 0);
  EXPECT_EQ(Values(t_Empty), (std::vector<int32_t>{8}));
}

TEST(CPointerArrayTest, Put) {
  CIntArray t_Hole = Make({3, 0, 4});
  // Without an index the first zero is filled; with no zero left, as in the next array, the value
  // goes to the end.
  EXPECT_EQ(t_Hole.Put(9), 1);
  EXPECT_EQ(Values(t_Hole), (std::vector<int32_t>{3, 9, 4}));
  CIntArray t_Full = Make({3, 4});
  EXPECT_EQ(t_Full.Put(9), 2);
  EXPECT_EQ(Values(t_Full), (std::vector<int32_t>{3, 4, 9}));
  // An explicit index overwrites whatever is there, and one behind the end leaves a gap of default
  // values.
  EXPECT_EQ(t_Full.Put(5, 0), 0);
  EXPECT_EQ(t_Full.Put(6, 5), 5);
  EXPECT_EQ(Values(t_Full), (std::vector<int32_t>{5, 4, 9, 0, 0, 6}));
}

TEST(CPointerArrayTest, Compact) {
  CIntArray t_Zeros = Make({0, 0, 0});
  EXPECT_EQ(t_Zeros.Compact(true), 0);
  EXPECT_EQ(t_Zeros.GetCapacity(), 0);
  // The shared address shows that the block is gone, not merely that the count is 0.
  EXPECT_EQ(t_Zeros.ElementAt(0), CIntArray().ElementAt(0));

  CIntArray t_Mixed = Make({0, 7, 0, 0, 8});
  EXPECT_EQ(t_Mixed.Compact(false), 2);
  EXPECT_EQ(Values(t_Mixed), (std::vector<int32_t>{7, 8}));
  // The freed slots must not bring 8 back when the array grows again.
  t_Mixed.SetAtGrow(4, 1);
  EXPECT_EQ(Values(t_Mixed), (std::vector<int32_t>{7, 8, 0, 0, 1}));

  CIntArray t_Kept = Make({0, 0});
  EXPECT_EQ(t_Kept.Compact(false), 0);
  // With false the emptied array keeps its block for reuse.
  EXPECT_EQ(t_Kept.GetCapacity(), 31);
}

TEST(CPointerArrayTest, SortIsThreeWay) {
  // A difference of INT32_MIN and a positive value overflows.
  CIntArray t_Ints = Make({5, INT32_MIN, INT32_MAX, -1, 0, INT32_MIN + 1, 5});
  t_Ints.Sort();
  EXPECT_EQ(Values(t_Ints), (std::vector<int32_t>{INT32_MIN, INT32_MIN + 1, -1, 0, 5, 5, INT32_MAX}));

  CSizeTArray t_Sizes;
  // The middle value has its only set bit above the low 32, so a comparison of 32-bit parts would
  // take it for 0 and sort it first.
  for (size_t t_Value : {size_t{3}, size_t{0x100000000}, size_t{1}}) t_Sizes.Add(t_Value);
  t_Sizes.Sort();
  EXPECT_EQ(t_Sizes.GetAt(0), 1u);
  EXPECT_EQ(t_Sizes.GetAt(2), size_t{0x100000000});

  int t_Values[2];
  CPointerArray t_Plain;
  // Added in descending address order, so that a sort by address would show.
  t_Plain.Add(&t_Values[1]);
  t_Plain.Add(&t_Values[0]);
  t_Plain.Sort();
  EXPECT_EQ(t_Plain.GetAt(0), &t_Values[1]);
  EXPECT_EQ(t_Plain.GetCompareFunc(), nullptr);
}

TEST(CPointerArrayTest, CopyAndAppend) {
  CIntArray t_Source = Make({1, 2, 3}, -1);
  CIntArray t_Copy(t_Source);
  EXPECT_EQ(Values(t_Copy), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(t_Copy.GetDefaultValue(), -1);
  EXPECT_EQ(t_Copy.GetCapacity(), t_Source.GetCapacity());
  ExpectDefaultTail(t_Copy, -1);

  CIntArray t_Assigned(7);
  t_Assigned.Add(9);
  t_Assigned = t_Source;
  EXPECT_EQ(Values(t_Assigned), (std::vector<int32_t>{1, 2, 3}));
  // Assignment takes the elements but keeps the target's own default, while the copy constructor
  // above takes the default as well.
  EXPECT_EQ(t_Assigned.GetDefaultValue(), 7);

  t_Assigned = CIntArray();
  EXPECT_TRUE(t_Assigned.IsEmpty());

  CIntArray& t_Self = t_Source;
  t_Source = t_Self;
  EXPECT_EQ(Values(t_Source), (std::vector<int32_t>{1, 2, 3}));

  // Append returns the new size, not an index.
  EXPECT_EQ(t_Source.Append(t_Copy), 6);
  EXPECT_EQ(t_Source.Append(CIntArray()), 6);
  EXPECT_EQ(Values(t_Source), (std::vector<int32_t>{1, 2, 3, 1, 2, 3}));
  // Appending onto itself across a growth of the block.
  for (int i = 0; i < 4; ++i) t_Source.Append(t_Source);
  EXPECT_EQ(t_Source.GetSize(), 96);
  for (int32_t i = 0; i < 96; ++i) ASSERT_EQ(t_Source.GetAt(i), i % 3 + 1);
  ExpectDefaultTail(t_Source, -1);
}

}  // namespace
