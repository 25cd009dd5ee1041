/*
 * Checks the two CEString splitters, the owning string array and its stack form, by flattening an
 * array to standard strings and comparing the whole list at once. The splitters run through tables
 * of input and expected pieces. The array and stack tests apply a sequence of calls to one object,
 * so an expected index or size depends on the calls before it.
 */
#include "base/CEStringArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Texts(const CEStringArray& a_Array) {
  std::vector<std::string> t_Texts;
  for (int32_t i = 0; i < a_Array.GetSize(); ++i) {
    // A string without a block converts to a null pointer, from which std::string must not be
    // built. Null slots come out as "" too, so this helper can't tell them from empty strings.
    const char* t_p = a_Array.GetAt(i);
    t_Texts.push_back(t_p == nullptr ? "" : t_p);
  }
  return t_Texts;
}

using Pieces = std::vector<std::string>;

struct SplitCase {
  const char* text;
  const char* separators;
  bool trim;
  Pieces pieces;
};

TEST(CEStringSplitTest, Table) {
  // Trimming doesn't drop empty pieces between separators: "1, 2,,3 " still gives "" as its third
  // piece. Only a rest that is empty after trimming ends the splitting, as in "a; ".
  const SplitCase t_Cases[] = {
      {"a;;b", ";", false, {"a", "", "b"}},
      {";a", ";", false, {"", "a"}},
      {"a;", ";", false, {"a"}},
      {" a ; b ", ";", true, {"a", "b"}},
      {" a ; b ", ";", false, {" a ", " b "}},
      {"   ", ";", true, {}},
      {"", ";", false, {}},
      {"a,b;c", ";,", false, {"a", "b", "c"}},
      {"a;b", "", false, {"a;b"}},
      {"a;b", nullptr, false, {"a;b"}},
      {"a; ", ";", true, {"a"}},
      {"1, 2,,3 ", ",", true, {"1", "2", "", "3"}},
  };
  for (const SplitCase& t_Case : t_Cases) {
    CEStringArray t_Array;
    // The element added beforehand shows that Split appends to the array instead of clearing it.
    t_Array.Add("kept");
    CEString(t_Case.text).Split(t_Array, t_Case.separators, t_Case.trim);
    Pieces t_Expected{"kept"};
    t_Expected.insert(t_Expected.end(), t_Case.pieces.begin(), t_Case.pieces.end());
    EXPECT_EQ(Texts(t_Array), t_Expected) << '"' << t_Case.text << '"';
  }
  CEStringArray t_Array;
  CEString("x|y").Split(t_Array, '|', false);
  EXPECT_EQ(Texts(t_Array), (Pieces{"x", "y"}));
}

struct BraceCase {
  const char* text;
  int32_t result;
  Pieces pieces;
};

TEST(CEStringSplitTest, Braces) {
  // Only the outermost braces are stripped, so "{{a}}" gives "{a}". In "x{a" the group is never
  // closed, so its text is dropped and the result is 1.
  const BraceCase t_Cases[] = {
      {"{a}{b{c}}x}", 1, {"a", "b{c}"}},
      {"{a}{}{b}", 0, {"a", "b"}},
      {"x{a", 1, {}},
      {"}}{a}", 2, {}},
      {"{{a}}", 0, {"{a}"}},
      {"", 0, {}},
      {"no braces", 0, {}},
  };
  for (const BraceCase& t_Case : t_Cases) {
    CEStringArray t_Array;
    EXPECT_EQ(CEString(t_Case.text).SplitBraces(t_Array), t_Case.result) << t_Case.text;
    EXPECT_EQ(Texts(t_Array), t_Case.pieces) << t_Case.text;
  }
}

TEST(CEStringArrayTest, SpareStringAnswersMisses) {
  CEStringArray t_Array;
  t_Array.Add("a");
  CEString& t_Spare = t_Array.GetAt(-1);
  EXPECT_EQ(t_Spare.GetLength(), 0u);
  // Text written through the reference must be gone after the next miss, which hands out the same
  // object.
  t_Spare = "dirty";
  EXPECT_EQ(&t_Array.GetAt(5), &t_Spare);
  EXPECT_EQ(t_Spare.GetLength(), 0u);
  EXPECT_EQ(t_Array.SetAt(-1, "x"), -1);
  EXPECT_EQ(Texts(t_Array), (Pieces{"a"}));
  CEStringArray t_Empty;
  EXPECT_EQ(&t_Empty.GetLast(), &t_Empty.GetAt(-1));
}

TEST(CEStringArrayTest, OwnedStrings) {
  CEStringArray t_Array;
  EXPECT_EQ(t_Array.Add("one"), 0);
  EXPECT_EQ(t_Array.Add(CEString("two")), 1);
  EXPECT_EQ(t_Array.SetAt(0, "uno"), 0);
  // Setting index 3 in an array of two grows it to four; slot 2 gets no string and reads as empty.
  EXPECT_EQ(t_Array.SetAt(3, "four"), 3);
  EXPECT_EQ(t_Array.GetSize(), 4);
  EXPECT_EQ(Texts(t_Array), (Pieces{"uno", "two", "", "four"}));
  // The replacing text may come from the string it replaces.
  EXPECT_EQ(t_Array.SetAt(1, t_Array.GetAt(1).GetBufferAt(1)), 1);
  EXPECT_EQ(t_Array.InsertAt(0, "zero"), 0);
  EXPECT_EQ(t_Array.InsertAt(9, "x"), -1);
  EXPECT_EQ(Texts(t_Array), (Pieces{"zero", "uno", "wo", "", "four"}));
  // The result is the number of elements left, 4, which makes index 4 invalid on the next line.
  EXPECT_EQ(t_Array.RemoveAt(1), 4);
  EXPECT_EQ(t_Array.RemoveAt(4), -1);
  EXPECT_EQ(t_Array.Find("four"), 3);
  EXPECT_EQ(t_Array.Find("FOUR"), -1);
  EXPECT_EQ(t_Array.FindNoCase("FOUR"), 3);
  EXPECT_EQ(t_Array.Find(CEString("wo")), 1);
  // After the removal the slot skipped by SetAt is at index 2, and it matches empty text.
  EXPECT_EQ(t_Array.Find(""), 2);
  EXPECT_TRUE(t_Array.ContainsNoCase("Zero"));
  EXPECT_FALSE(t_Array.Contains("Zero"));
  EXPECT_STREQ(t_Array.GetLast(), "four");
}

TEST(CEStringArrayTest, CopiesAreDeepAndSelfAppendDoubles) {
  CEStringArray t_Array;
  t_Array.Add("a");
  t_Array.Add("b");
  CEStringArray t_Copy(t_Array);
  EXPECT_NE(&t_Copy.GetAt(0), &t_Array.GetAt(0));
  t_Copy.GetAt(0) = "changed";
  EXPECT_EQ(Texts(t_Array), (Pieces{"a", "b"}));
  t_Copy = t_Array;
  EXPECT_EQ(Texts(t_Copy), (Pieces{"a", "b"}));
  CEStringArray& t_Self = t_Array;
  t_Array = t_Self;
  EXPECT_EQ(Texts(t_Array), (Pieces{"a", "b"}));
  // Five doublings take 2 strings to 64. Each copy starts at an even index, so the a, b pattern
  // holds throughout.
  for (int i = 0; i < 5; ++i) t_Array.Append(t_Array);
  ASSERT_EQ(t_Array.GetSize(), 64);
  for (int32_t i = 0; i < 64; ++i) ASSERT_STREQ(t_Array.GetAt(i), i % 2 ? "b" : "a");
}

TEST(CEStringArrayTest, SortByUnsignedBytes) {
  CEStringArray t_Array;
  for (const char* t_pText : {"b", "\xE4", "", "ab", "a", "B", ""}) t_Array.Add(t_pText);
  // The base Add is called by name to store a bare null slot, which the comparison must accept.
  t_Array.CPointerArray::Add(nullptr);
  t_Array.Sort();
  // The three leading entries are the two empty strings and the null slot, which compare as equal.
  // As a signed char, "\xE4" would be negative and sort ahead of the letters.
  EXPECT_EQ(Texts(t_Array), (Pieces{"", "", "", "B", "a", "ab", "b", "\xE4"}));
}

TEST(CEStringStackTest, PushPopTop) {
  CEStringStack t_Stack;
  EXPECT_EQ(t_Stack.Pop().GetLength(), 0u);
  EXPECT_TRUE(t_Stack.IsEmpty());
  EXPECT_EQ(t_Stack.Push("one"), 0);
  EXPECT_EQ(t_Stack.Push(CEString("two")), 1);
  EXPECT_STREQ(t_Stack.Top(), "two");
  CEString& t_Top = t_Stack.Pop();
  EXPECT_STREQ(t_Top, "two");
  EXPECT_EQ(t_Stack.GetSize(), 1);
  EXPECT_STREQ(t_Stack.Pop(), "one");
  // The reference from the earlier Pop names the same object, so popping the empty stack clears
  // the text seen through it.
  EXPECT_EQ(&t_Stack.Pop(), &t_Top);
  EXPECT_EQ(t_Top.GetLength(), 0u);
  // On an empty stack Top is the spare string, not emptied.
  t_Stack.Top() = "spare";
  EXPECT_STREQ(t_Stack.Top(), "spare");
}

}  // namespace
