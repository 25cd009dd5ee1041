#include "base/CHashTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/CEStringArray.h"

namespace {

std::vector<std::string> Keys(const CHashTable& a_Table) {
  CEStringArray t_Keys;
  a_Table.GetKeys(t_Keys);
  std::vector<std::string> t_Result;
  for (int32_t i = 0; i < t_Keys.GetSize(); ++i) t_Result.emplace_back(static_cast<const char*>(t_Keys.GetAt(i)));
  return t_Result;
}

CHashTable::Value ValueOf(const CHashTable& a_Table, const char* a_pKey) {
  CHashTable::Value t_Value = -12345;
  EXPECT_TRUE(a_Table.Lookup(a_pKey, t_Value)) << a_pKey;
  return t_Value;
}

TEST(CHashTableTest, HashTakesBytesAsSigned) {
  EXPECT_EQ(CHashTable::HashKey(nullptr), 0u);
  EXPECT_EQ(CHashTable::HashKey(""), 0u);
  EXPECT_EQ(CHashTable::HashKey("a"), 97u);
  EXPECT_EQ(CHashTable::HashKey("ab"), 97u * 33 + 98);
  EXPECT_EQ(CHashTable::HashKey("\xE4"), 4294967268u);
  EXPECT_EQ(CHashTable::HashKey("\xE4") % 17, 7u);
  // Wraps at 32 bits.
  EXPECT_EQ(CHashTable::HashKey("zzzzzzzzz"), [] {
    uint32_t t_Hash = 0;
    for (int i = 0; i < 9; ++i) t_Hash = t_Hash * 33 + 'z';
    return t_Hash;
  }());
}

// Worked out by hand (bucket = hash mod count; one-byte keys hash to their
// byte, "&4" to 38 * 33 + 52 = 1306):
//   key        0   A   U   f   &4  a   b   d   e   g   h   i   j   z
//   mod 17     14  14  0   0   14  12  13  15  16  1   2   3   4
//   mod 37     11  28  11  28  11  23  24  26  27  29  30  31  32  11
// Before growth each chain holds its newest key first. The 13th key (j)
// passes 17 * 75 / 100 = 12 and rehashes to 37 buckets: the old chains are
// collected last bucket first ([e] [d] [&4 A 0] [b] [a] [j] [i] [h] [g] [f U])
// and each node is put at the head of its new chain, so bucket 11 becomes
// U, 0, &4 and bucket 28 f, A.
TEST(CHashTableTest, IterationOrderAfterGrowthAndRemoval) {
  CHashTable t_Table(10);
  t_Table.SetAutoGrow(true, 75);
  const char* t_Keys[] = {"0", "A", "U", "f", "&4", "a", "b", "d", "e", "g", "h", "i", "j"};
  for (int i = 0; i < 12; ++i) t_Table.SetAt(t_Keys[i], i);
  EXPECT_EQ(t_Table.GetHashTableSize(), 17u);
  EXPECT_EQ(Keys(t_Table),
            (std::vector<std::string>{"f", "U", "g", "h", "i", "a", "b", "&4", "A", "0", "d", "e"}));

  t_Table.SetAt("j", 12);
  EXPECT_EQ(t_Table.GetHashTableSize(), 37u);
  EXPECT_EQ(Keys(t_Table),
            (std::vector<std::string>{"U", "0", "&4", "a", "b", "d", "e", "f", "A", "g", "h", "i", "j"}));

  EXPECT_EQ(t_Table.RemoveKey("U"), 1);
  EXPECT_EQ(t_Table.RemoveKey("b"), 1);
  EXPECT_EQ(t_Table.RemoveKey("b"), 0);
  t_Table.SetAt("z", 99);
  EXPECT_EQ(Keys(t_Table),
            (std::vector<std::string>{"z", "0", "&4", "a", "d", "e", "f", "A", "g", "h", "i", "j"}));
  EXPECT_EQ(t_Table.GetCount(), 12);
  for (int i = 0; i < 13; ++i) {
    const std::string t_Key = t_Keys[i];
    if (t_Key != "U" && t_Key != "b") {
      EXPECT_EQ(ValueOf(t_Table, t_Keys[i]), i);
    }
  }
  EXPECT_EQ(ValueOf(t_Table, "z"), 99);

  // The iteration hands out keys and values together.
  CHashTable::Position t_Position = t_Table.GetStartPosition();
  ASSERT_EQ(t_Position, CHashTable::kStartPosition);
  const char* t_pKey = nullptr;
  CHashTable::Value t_Value = 0;
  t_Table.GetNextAssoc(t_Position, t_pKey, t_Value);
  EXPECT_STREQ(t_pKey, "z");
  EXPECT_EQ(t_Value, 99);
}

TEST(CHashTableTest, GrowthPoints) {
  struct Case {
    uint32_t buckets;
    int32_t percent;
    int32_t growsAt;
    uint32_t grownTo;
  };
  const Case t_Cases[] = {{17, 75, 13, 37}, {127, 75, 96, 163}, {17, 100, 18, 37}, {17, 200, 35, 37}, {37, 75, 28, 79}};
  for (const Case& t_Case : t_Cases) {
    CHashTable t_Table(10);
    ASSERT_TRUE(t_Table.InitHashTable(t_Case.buckets, true));
    t_Table.SetAutoGrow(true, t_Case.percent);
    for (int32_t i = 1; i < t_Case.growsAt; ++i) t_Table.SetAt(("k" + std::to_string(i)).c_str(), i);
    EXPECT_EQ(t_Table.GetHashTableSize(), t_Case.buckets) << t_Case.buckets << "/" << t_Case.percent;
    t_Table.SetAt("last", 0);
    EXPECT_EQ(t_Table.GetHashTableSize(), t_Case.grownTo) << t_Case.buckets << "/" << t_Case.percent;
    EXPECT_EQ(t_Table.GetCount(), t_Case.growsAt);
  }
}

TEST(CHashTableTest, GrowthStopsAtTheLargestSize) {
  // At 1 percent the table reaches the last size after a few thousand keys
  // and is over its fill percentage again at 7019. A rehash reverses the chains it moves, so two keys that share a bucket
  // show whether insertions after that point rehash again.
  CHashTable t_Table(64);
  t_Table.SetAutoGrow(true, 1);
  int32_t i = 0;
  while (t_Table.GetHashTableSize() < 701819) {
    t_Table.SetAt(("n" + std::to_string(i)).c_str(), i);
    ++i;
    ASSERT_LT(i, 4000);
  }
  // From here on every insertion passes the fill percentage again.
  while (t_Table.GetCount() <= 701819 / 100) {
    t_Table.SetAt(("n" + std::to_string(i)).c_str(), i);
    ++i;
  }
  // "(" hashes to 40 and "rezy" to 4210954 = 6 * 701819 + 40: one bucket.
  const char t_Second[] = "rezy";
  ASSERT_EQ(CHashTable::HashKey(t_Second) % 701819, 40u);
  t_Table.SetAt("(", 1);
  t_Table.SetAt(t_Second, 2);
  for (int32_t j = 0; j < 50; ++j) t_Table.SetAt(("m" + std::to_string(j)).c_str(), j);
  EXPECT_EQ(t_Table.GetHashTableSize(), 701819u);
  std::vector<std::string> t_Keys = Keys(t_Table);
  std::vector<std::string> t_Pair;
  for (const std::string& t_Key : t_Keys) {
    if (t_Key == "(" || t_Key == t_Second) t_Pair.push_back(t_Key);
  }
  EXPECT_EQ(t_Pair, (std::vector<std::string>{t_Second, "("}));
}

TEST(CHashTableTest, PercentageOfZeroOrLessDoesNotGrow) {
  for (int32_t t_Percent : {0, -5}) {
    CHashTable t_Table(3);
    t_Table.SetAutoGrow(true, t_Percent);
    for (int32_t i = 0; i < 40; ++i) t_Table.SetAt(("k" + std::to_string(i)).c_str(), i);
    EXPECT_EQ(t_Table.GetHashTableSize(), 17u);
    EXPECT_EQ(t_Table.GetCount(), 40);
  }
}

TEST(CHashTableTest, KeysAndValues) {
  CHashTable t_Table(2);
  EXPECT_EQ(t_Table.GetStartPosition(), 0);
  EXPECT_EQ(t_Table.RemoveKey("x"), 0);
  CHashTable::Value t_Value = 7;
  EXPECT_FALSE(t_Table.Lookup("x", t_Value));
  EXPECT_EQ(t_Value, 7);

  EXPECT_EQ(t_Table.SetAt("Name", 1), 1);
  EXPECT_EQ(t_Table.SetAt("name", 2), 2);
  EXPECT_EQ(t_Table.SetAt("Name", 3), 3);
  EXPECT_EQ(t_Table.GetCount(), 2);
  EXPECT_EQ(ValueOf(t_Table, "Name"), 3);
  EXPECT_EQ(ValueOf(t_Table, "name"), 2);

  // A null key is the empty key.
  t_Table.SetAt(nullptr, 4);
  EXPECT_EQ(ValueOf(t_Table, ""), 4);
  t_Table.SetAt("", 5);
  EXPECT_EQ(ValueOf(t_Table, nullptr), 5);
  EXPECT_EQ(t_Table.GetCount(), 3);

  const char* t_pOwn = nullptr;
  char t_Key[] = "Name";
  ASSERT_TRUE(t_Table.LookupKey(t_Key, t_pOwn));
  EXPECT_STREQ(t_pOwn, "Name");
  EXPECT_NE(t_pOwn, t_Key);

  CHashTable t_Other(4);
  t_Other.SetAt("Name", 10);
  t_Other.SetAt("other", 11);
  t_Table.AddAll(t_Other);
  EXPECT_EQ(ValueOf(t_Table, "Name"), 10);
  EXPECT_EQ(ValueOf(t_Table, "other"), 11);
  EXPECT_EQ(t_Table.GetCount(), 4);
  t_Table.AddAll(t_Table);
  EXPECT_EQ(t_Table.GetCount(), 4);
}

TEST(CHashTableTest, EmptiedTableHoldsNothingAndStartsAgain) {
  CHashTable t_Table(2);
  t_Table.SetAutoGrow(true, 75);
  for (int32_t i = 0; i < 20; ++i) t_Table.SetAt(("k" + std::to_string(i)).c_str(), i);
  ASSERT_EQ(t_Table.GetHashTableSize(), 37u);
  for (int32_t i = 0; i < 20; ++i) EXPECT_EQ(t_Table.RemoveKey(("k" + std::to_string(i)).c_str()), 1);
  EXPECT_EQ(t_Table.GetCount(), 0);
  EXPECT_EQ(t_Table.GetStartPosition(), 0);
  EXPECT_EQ(t_Table.GetHashTableSize(), 37u);
  EXPECT_EQ(t_Table.RemoveKey("k1"), 0);
  t_Table.SetAt("again", 1);
  EXPECT_EQ(ValueOf(t_Table, "again"), 1);
  t_Table.RemoveAll();
  CHashTable::Value t_Value = 0;
  EXPECT_FALSE(t_Table.Lookup("again", t_Value));
}

TEST(CHashTableTest, InitHashTable) {
  CHashTable t_Table(4);
  EXPECT_FALSE(t_Table.InitHashTable(0, true));
  EXPECT_EQ(t_Table.GetHashTableSize(), 17u);
  ASSERT_TRUE(t_Table.InitHashTable(5, false));
  // a, f, k share bucket 2 of 5; b is in 3, e in 1.
  for (const char* t_pKey : {"a", "b", "e", "f", "k"}) t_Table.SetAt(t_pKey, 0);
  EXPECT_EQ(Keys(t_Table), (std::vector<std::string>{"e", "k", "f", "a", "b"}));
  // A table with keys keeps them when it is given another size.
  ASSERT_TRUE(t_Table.InitHashTable(3, true));
  EXPECT_EQ(t_Table.GetHashTableSize(), 3u);
  EXPECT_EQ(t_Table.GetCount(), 5);
  for (const char* t_pKey : {"a", "b", "e", "f", "k"}) EXPECT_EQ(ValueOf(t_Table, t_pKey), 0);
}

}  // namespace
