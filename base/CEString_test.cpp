/*
 * Pins down what callers of CEString rely on: when a string owns a block, how far the block grows,
 * and what null arguments, empty texts and out-of-range positions answer. Results are compared
 * through Text, which carries a string's full length over to std::string. The tests build their
 * own strings and share no state; only the locale test changes something process-wide, and it sets
 * that back. Growth cases run as a parameterised suite, while the replace and trim cases are
 * tables looped over inside one test.
 */
#include "base/CEString.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/naming/CaseName.h"

namespace {

// A string without a block and one with an empty block both come out as "", so a test that cares
// about the difference also looks at the pointer or at GetCapacity.
std::string Text(const CEString& a_String) {
  const char* t_p = a_String;
  return t_p == nullptr ? std::string() : std::string(t_p, a_String.GetLength());
}

// The four routes to an empty string end without a block, not merely with length 0, so the
// conversion to const char* gives null and the caller has to expect that.
TEST(CEStringTest, EmptyResultsHaveNoBlock) {
  CEString t_New;
  CEString t_Assigned("abc");
  t_Assigned = "";
  CEString t_Trimmed(" \t\r\n\v\f ");
  t_Trimmed.Trim();
  CEString t_FromNull(static_cast<const char*>(nullptr));
  for (const CEString* t_p : {&t_New, &t_Assigned, &t_Trimmed, &t_FromNull}) {
    EXPECT_EQ(static_cast<const char*>(*t_p), nullptr);
    EXPECT_EQ(t_p->GetLength(), 0u);
    EXPECT_EQ(t_p->GetCapacity(), 0u);
    EXPECT_TRUE(t_p->Equals(""));
    EXPECT_TRUE(t_p->Equals(nullptr));
    EXPECT_TRUE(t_p->EqualsNoCase(nullptr));
    EXPECT_FALSE(t_p->Equals("a"));
  }
}

TEST(CEStringTest, Constructors) {
  EXPECT_EQ(Text(CEString('x', 3)), "xxx");
  EXPECT_EQ(CEString('x', 0).GetCapacity(), 0u);
  EXPECT_EQ(CEString('x', -5).GetCapacity(), 0u);
  const char t_Bytes[] = {'a', '\0', 'b', 'c'};
  CEString t_Embedded(t_Bytes, 4);
  EXPECT_EQ(t_Embedded.GetLength(), 4u);
  EXPECT_EQ(Text(t_Embedded), std::string(t_Bytes, 4));
  CEString t_Copy(t_Embedded);
  EXPECT_EQ(Text(t_Copy), std::string(t_Bytes, 4));
  EXPECT_NE(static_cast<const char*>(t_Copy), static_cast<const char*>(t_Embedded));
  // A count of 0 on a non-empty text still allocates a block, unlike the empty results above. An
  // empty or null source gives none whatever the count; copying 3 bytes from "" would read past
  // its terminator.
  CEString t_EmptyWithBlock("abc", 0);
  EXPECT_NE(static_cast<const char*>(t_EmptyWithBlock), nullptr);
  EXPECT_EQ(t_EmptyWithBlock.GetLength(), 0u);
  EXPECT_EQ(CEString("", 3).GetCapacity(), 0u);
  EXPECT_EQ(CEString(nullptr, 3).GetCapacity(), 0u);
  EXPECT_EQ(CEString("abc", -1).GetCapacity(), 0u);
}

struct GrowthCase {
  int32_t request;
  uint32_t oldCapacity;
  uint32_t length;
  uint32_t newCapacity;
};

class CEStringGrowthTest : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(CEStringGrowthTest, Reserve) {
  const GrowthCase& t_Case = GetParam();
  CEString t_String;
  // The setup inverts the rounding: for a capacity of 115 it reserves 115 - 19 = 96, and 96 + 19
  // is 115 again. So oldCapacity must be 0, 19 or a multiple of 16 plus 19, or the next assertion
  // ends the case.
  if (t_Case.oldCapacity > 0) {
    // Reserve(r) on an empty string gives (r & ~15) + 19.
    ASSERT_EQ(t_String.Reserve(static_cast<int32_t>(t_Case.oldCapacity > 19 ? t_Case.oldCapacity - 19 : 1)), 1);
  }
  ASSERT_EQ(t_String.GetCapacity(), t_Case.oldCapacity);
  if (t_Case.length > 0) {
    memset(t_String.GetBuffer(0), 'x', t_Case.length);
    t_String.ReleaseBuffer(static_cast<int32_t>(t_Case.length));
  }
  ASSERT_EQ(t_String.GetLength(), t_Case.length);
  EXPECT_EQ(t_String.Reserve(t_Case.request), 1);
  EXPECT_EQ(t_String.GetCapacity(), t_Case.newCapacity);
  EXPECT_EQ(Text(t_String), std::string(t_Case.length, 'x'));
  // The byte at index capacity holds a terminator, so the block is at least one byte larger than
  // GetCapacity says.
  EXPECT_EQ(t_String.GetBuffer(0)[t_Case.newCapacity], '\0');
}

// Requests 0 and -1 differ once there is a block: 0 leaves 35 as it is, while -1 asks for 16 more,
// and 51 rounds down to 48, plus 19 is 67. Without a block both give 16 + 19 = 35. With 100 bytes
// stored, growth exceeds the request: 116 alone would give 112 + 19 = 131, but 163 is expected.
// For 1000 the request decides: 992 + 19 = 1011.
INSTANTIATE_TEST_SUITE_P(Table, CEStringGrowthTest,
                         ::testing::Values(GrowthCase{5, 0, 0, 19}, GrowthCase{20, 0, 0, 35}, GrowthCase{31, 0, 0, 35},
                                           GrowthCase{32, 0, 0, 51}, GrowthCase{0, 0, 0, 35}, GrowthCase{0, 19, 5, 19},
                                           GrowthCase{0, 35, 0, 35}, GrowthCase{10, 35, 3, 35},
                                           GrowthCase{-1, 35, 10, 67}, GrowthCase{-1, 0, 0, 35},
                                           GrowthCase{116, 115, 100, 163}, GrowthCase{40, 35, 30, 51},
                                           GrowthCase{1000, 163, 160, 1011}),
                         [](const ::testing::TestParamInfo<GrowthCase>& a_Info) {
                           const GrowthCase& c = a_Info.param;
                           return testnaming::CaseName("request " + std::to_string(c.request) + " capacity " +
                                                           std::to_string(c.oldCapacity) + " length " +
                                                           std::to_string(c.length),
                                                       a_Info.index);
                         });

TEST(CEStringTest, RequestsThatCannotBeMetLeaveTheStringAlone) {
  CEString t_String("abc");
  const uint32_t t_Capacity = t_String.GetCapacity();
  EXPECT_EQ(t_String.Reserve(INT32_MAX), 0);
  // The rounded size (r & ~15) + 19 is at least r + 4, so a request of exactly kMaxCapacity would
  // already need more than kMaxCapacity.
  EXPECT_EQ(t_String.Reserve(static_cast<int32_t>(CEString::kMaxCapacity)), 0);
  EXPECT_EQ(t_String.GetCapacity(), t_Capacity);
  EXPECT_EQ(Text(t_String), "abc");
  // When it cannot grow, GetBuffer answers the old block and not null, so the pointer does not
  // tell a caller whether the room asked for is there; GetCapacity does.
  EXPECT_EQ(t_String.GetBuffer(INT32_MAX), static_cast<const char*>(t_String));
  EXPECT_EQ(t_String.GetCapacity(), t_Capacity);
  // A count that cannot be held is refused before the source is read.
  EXPECT_EQ(CEString("abc", INT32_MAX).GetCapacity(), 0u);
  EXPECT_EQ(CEString('x', INT32_MAX).GetCapacity(), 0u);
}

TEST(CEStringTest, SetLengthStaysInsideTheBlock) {
  CEString t_None;
  t_None.SetLength(10);
  t_None.ReleaseBuffer(10);
  EXPECT_EQ(static_cast<const char*>(t_None), nullptr);
  EXPECT_EQ(t_None.GetLength(), 0u);

  CEString t_String("abcdef");
  const uint32_t t_Capacity = t_String.GetCapacity();
  // A length beyond the block is clipped to the capacity, and SetLength ignores a negative one.
  // ReleaseBuffer(-1) instead measures the text up to its first zero: 2 for "ab", 3 once "xyz" was
  // copied in.
  t_String.SetLength(static_cast<int32_t>(t_Capacity) + 100);
  EXPECT_EQ(t_String.GetLength(), t_Capacity);
  t_String.SetLength(-1);
  EXPECT_EQ(t_String.GetLength(), t_Capacity);
  t_String.SetLength(2);
  EXPECT_EQ(Text(t_String), "ab");
  t_String.ReleaseBuffer(-1);
  EXPECT_EQ(t_String.GetLength(), 2u);
  strcpy(t_String.GetBuffer(0), "xyz");
  t_String.ReleaseBuffer(-1);
  EXPECT_EQ(Text(t_String), "xyz");
}

TEST(CEStringTest, OverlappingAssignAndAppend) {
  CEString t_String("abcdefgh");
  t_String = t_String.GetBufferAt(2);
  EXPECT_EQ(Text(t_String), "cdefgh");
  // Through a reference, as a caller's self-assignment reaches it.
  const CEString& t_Same = t_String;
  t_String = t_Same;
  EXPECT_EQ(Text(t_String), "cdefgh");
  t_String.Append(t_String);
  EXPECT_EQ(Text(t_String), "cdefghcdefgh");
  // Force a new block while appending a part of the old one.
  CEString t_Full('a', 15);
  t_Full.Append("aaab");
  ASSERT_EQ(t_Full.GetCapacity(), 19u);
  // The 19 bytes fill the block, so two more need a larger one. The source "ab" at offset 17 lies
  // in the old block, which must live until those bytes are copied. Appending the resulting 21
  // bytes to themselves gives 42.
  t_Full.Append(t_Full.GetBufferAt(17));
  EXPECT_EQ(Text(t_Full), std::string(17, 'a') + "abab");
  t_Full += t_Full.GetBufferAt(0);
  EXPECT_EQ(t_Full.GetLength(), 42u);
}

TEST(CEStringTest, Editing) {
  CEString t_String("ac");
  EXPECT_EQ(t_String.InsertAt('b', 1), 3);
  EXPECT_EQ(t_String.InsertAt('d', 3), 4);
  EXPECT_EQ(t_String.InsertAt('x', 5), -1);
  EXPECT_EQ(t_String.InsertAt('x', -1), -1);
  EXPECT_EQ(Text(t_String), "abcd");
  EXPECT_EQ(t_String.SetAt('D', 3), 4);
  // A position equal to the length appends, here growing 4 bytes to 5. One position further would
  // leave a gap and is refused.
  EXPECT_EQ(t_String.SetAt('e', 4), 5);
  EXPECT_EQ(t_String.SetAt('e', 6), -1);
  EXPECT_EQ(t_String.DeleteAt(0), 4);
  EXPECT_EQ(t_String.DeleteAt(4), -1);
  EXPECT_EQ(t_String.DeleteAt(-1), -1);
  EXPECT_EQ(Text(t_String), "bcDe");
  EXPECT_EQ(t_String.GetAt(0), 'b');
  EXPECT_EQ(t_String.GetAt(4), '\0');
  EXPECT_EQ(t_String.GetAt(-1), '\0');
  EXPECT_STREQ(t_String.GetBufferAt(9), "");
  EXPECT_EQ(t_String.GetBufferAt(-1), nullptr);
  EXPECT_EQ(CEString().GetBufferAt(0), nullptr);
  EXPECT_EQ(t_String.AppendChar('!'), 1);
  t_String += '?';
  EXPECT_EQ(Text(t_String + "x" + CEString("y")), "bcDe!?xy");
  EXPECT_EQ(Text(t_String.Reverse()), "?!eDcb");
  CEString t_Interleaved = CEString("abc").ReverseInterleaved();
  ASSERT_EQ(t_Interleaved.GetLength(), 6u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(t_Interleaved.GetAt(2 * i), "cba"[i]);
    EXPECT_TRUE(t_Interleaved.GetAt(2 * i + 1) >= 'a' && t_Interleaved.GetAt(2 * i + 1) <= 'z');
  }
  // InsertAt on a string without a block reserves 16 more.
  CEString t_None;
  EXPECT_EQ(t_None.InsertAt('z', 0), 1);
  EXPECT_EQ(t_None.GetCapacity(), 35u);
}

struct RangeCase {
  const char* text;
  int32_t position;
  int32_t count;
  int32_t result;
  const char* expected;
};

// The range shrinks to a single byte: bytes 1 and 2 of "abcdef" become '-', so the length is 6 - 2
// + 1 = 5. A count past the end is clipped, so position 4 with count 100 replaces just "ef". A
// refused call answers -1 and leaves the text alone.
TEST(CEStringTest, ReplaceRangeStaysInsideTheText) {
  const RangeCase t_Cases[] = {
      {"abcdef", 1, 2, 5, "a-def"},  {"abcdef", 0, 6, 2, "-f"},       {"abcdef", 4, 100, 5, "abcd-"},
      {"abcdef", 0, 100, 2, "-f"},   {"a", 0, 1, 1, "-"},
      {"abcdef", 5, 1, 6, "abcde-"}, {"abcdef", 6, 1, -1, "abcdef"},  {"abcdef", -1, 1, -1, "abcdef"},
      {"abcdef", 2, 0, -1, "abcdef"}, {"abcdef", 2, -3, -1, "abcdef"}, {"", 0, 1, -1, ""},
  };
  for (const RangeCase& t_Case : t_Cases) {
    CEString t_String(t_Case.text);
    EXPECT_EQ(t_String.ReplaceRange(t_Case.position, t_Case.count, '-'), t_Case.result) << t_Case.text;
    EXPECT_EQ(Text(t_String), t_Case.expected);
  }
}

struct ReplaceCase {
  const char* text;
  const char* find;
  const char* replacement;
  int32_t count;
  const char* expected;
};

// The search goes on behind the inserted text, so "a" to "aa" in "aaa" ends after three
// replacements although the result is full of "a" again. A null replacement deletes, like "". An
// empty or null find counts 0; a match of no length would never move the search on.
TEST(CEStringTest, ReplaceTable) {
  const ReplaceCase t_Cases[] = {
      {"aaa", "a", "aa", 3, "aaaaaa"},        {"abcabc", "bc", "", 2, "aa"},
      {"abcabc", "abc", nullptr, 2, ""},      {"hello world", "o", "0", 2, "hell0 w0rld"},
      {"abc", "", "x", 0, "abc"},              {"abc", nullptr, "x", 0, "abc"},
      {"", "a", "b", 0, ""},                   {"abab", "ab", "ba", 2, "baba"},
      {"x", "x", "a much longer replacement text", 1, "a much longer replacement text"},
  };
  for (const ReplaceCase& t_Case : t_Cases) {
    CEString t_String(t_Case.text);
    EXPECT_EQ(t_String.Replace(t_Case.find, t_Case.replacement), t_Case.count) << t_Case.text;
    EXPECT_EQ(Text(t_String), t_Case.expected) << t_Case.text;
  }
  CEString t_Self("abab");
  EXPECT_EQ(t_Self.Replace("b", t_Self.GetBufferAt(2)), 2);
  EXPECT_EQ(Text(t_Self), "aabaab");
  CEString t_Bytes("a.b.c");
  EXPECT_EQ(t_Bytes.Replace('.', '/'), 2);
  EXPECT_EQ(Text(t_Bytes), "a/b/c");
}

struct TrimCase {
  const char* text;
  char c;
  const char* removed;
  const char* trimmedLeft;
  const char* trimmedRight;
  const char* trimmed;
};

// A blank as argument stands for whitespace in general: " \ta b\n" loses its tab and line feed
// too, and Remove(' ') leaves "ab". Another byte stands for itself alone, so trimming 'x' from " x
// " changes nothing.
TEST(CEStringTest, RemoveAndTrimTable) {
  const TrimCase t_Cases[] = {
      {"abbbc", 'b', "ac", "abbbc", "abbbc", "abbbc"},
      {" \ta b\n", ' ', "ab", "a b\n", " \ta b", "a b"},
      {"xxaxx", 'x', "a", "axx", "xxa", "a"},
      {"\xE4z\xE4y\xE4", '\xE4', "zy", "z\xE4y\xE4", "\xE4z\xE4y", "z\xE4y"},
      {"bbb", 'b', "", "", "", ""},
      {"", 'b', "", "", "", ""},
      {" x ", 'x', "  ", " x ", " x ", " x "},
  };
  for (const TrimCase& t_Case : t_Cases) {
    CEString t_Remove(t_Case.text);
    // The answer is the length that remains, not the number of bytes taken out: "abbbc" without
    // 'b' gives 2.
    EXPECT_EQ(t_Remove.Remove(t_Case.c), static_cast<int32_t>(strlen(t_Case.removed)));
    EXPECT_EQ(Text(t_Remove), t_Case.removed) << t_Case.text;
    EXPECT_EQ(Text(CEString(t_Case.text).TrimLeft(t_Case.c)), t_Case.trimmedLeft) << t_Case.text;
    EXPECT_EQ(Text(CEString(t_Case.text).TrimRight(t_Case.c)), t_Case.trimmedRight) << t_Case.text;
    EXPECT_EQ(Text(CEString(t_Case.text).Trim(t_Case.c)), t_Case.trimmed) << t_Case.text;
  }
}

TEST(CEStringTest, CaseTablesMatchTheCodec) {
  std::ifstream t_File(KELVU_BASE_TESTDATA "/cp1252_case.txt");
  ASSERT_TRUE(t_File) << "missing test data";
  std::string t_Line;
  int t_Rows = 0;
  while (std::getline(t_File, t_Line)) {
    if (t_Line.empty() || t_Line[0] == '#') continue;
    unsigned t_Byte, t_Lower, t_Upper;
    std::istringstream(t_Line) >> std::hex >> t_Byte >> t_Lower >> t_Upper;
    ASSERT_LT(t_Byte, 256u);
    EXPECT_EQ(CEString::s_LowerCase[t_Byte], t_Lower) << std::hex << t_Byte;
    EXPECT_EQ(CEString::s_UpperCase[t_Byte], t_Upper) << std::hex << t_Byte;
    ++t_Rows;
  }
  EXPECT_EQ(t_Rows, 256);

  // The literal is split before "aZ" because a hexadecimal escape swallows the hex digits after
  // it, and 'a' is one. 0xDF, 0xFF and 0x9F stay unchanged in both directions. 0x8A and 0x9A are a
  // pair, so lowering the upper-cased text makes both 0x9A.
  CEString t_String("\xE4\xF6\xFC\xDF\x9A\x8A\xFF\x9F" "aZ");
  t_String.MakeUpper();
  EXPECT_EQ(Text(t_String), "\xC4\xD6\xDC\xDF\x8A\x8A\xFF\x9F" "AZ");
  t_String.MakeLower();
  EXPECT_EQ(Text(t_String), "\xE4\xF6\xFC\xDF\x9A\x9A\xFF\x9F" "az");
}

TEST(CEStringTest, Substrings) {
  const CEString t_String("abcdef");
  EXPECT_EQ(Text(t_String.Left(-1)), "");
  EXPECT_EQ(Text(t_String.Left(2)), "ab");
  EXPECT_EQ(Text(t_String.Left(99)), "abcdef");
  EXPECT_EQ(Text(t_String.Mid(-1, 2)), "");
  EXPECT_EQ(Text(t_String.Mid(6, 2)), "");
  EXPECT_EQ(Text(t_String.Mid(2, 2)), "cd");
  EXPECT_EQ(Text(t_String.Mid(2)), "cdef");
  EXPECT_EQ(Text(t_String.Mid(4, 99)), "ef");
  EXPECT_EQ(Text(t_String.Mid(4, INT32_MAX)), "ef");
  EXPECT_EQ(Text(t_String.Right(0)), "");
  EXPECT_EQ(Text(t_String.Right(2)), "ef");
  EXPECT_EQ(Text(t_String.Right(99)), "abcdef");
  const char t_Bytes[] = {'a', '\0', 'b'};
  // Left stops at a zero byte, unlike the constructor with a count, which keeps what follows the
  // zero.
  EXPECT_EQ(Text(CEString(t_Bytes, 3).Left(3)), "a");
  EXPECT_EQ(Text(CEString().Mid(0)), "");
}

TEST(CEStringTest, Search) {
  const CEString t_String("abab");
  EXPECT_EQ(t_String.Find('b'), 1);
  EXPECT_EQ(t_String.Find('b', 2), 3);
  EXPECT_EQ(t_String.Find('b', -1), -1);
  EXPECT_EQ(CEString("abc").Find('x', 10), -1);
  EXPECT_EQ(CEString("abc").Find('c', 10), -1);
  EXPECT_EQ(t_String.Find("ab", 1), 2);
  EXPECT_EQ(t_String.Find(nullptr), -1);
  // An empty find is found where the search starts, as with strstr.
  EXPECT_EQ(t_String.Find(""), 0);
  EXPECT_EQ(t_String.Find("", 3), 3);
  EXPECT_EQ(t_String.FindNoCase(""), 0);
  EXPECT_EQ(CEString().Find(""), -1);
  EXPECT_EQ(CEString().Find("a"), -1);
  // FindNoCase folds 0xC4 and 0xE4 together. EqualsNoCase does not: the Comparison test expects
  // the same two bytes to differ.
  EXPECT_EQ(CEString("xA\xC4").FindNoCase("a\xE4"), 1);
  EXPECT_EQ(t_String.FindOneOf("xb"), 1);
  EXPECT_EQ(t_String.FindOneOf(""), -1);
  EXPECT_EQ(t_String.ReverseFind('a'), 2);
  EXPECT_EQ(t_String.ReverseFind('x'), -1);
  EXPECT_EQ(t_String.ReverseFind("ab"), 2);
  EXPECT_EQ(t_String.ReverseFind("abab"), 0);
  EXPECT_EQ(t_String.ReverseFind("ababa"), -1);
  EXPECT_EQ(t_String.ReverseFind(""), -1);
  EXPECT_STREQ(CEString::StrPBrk("hello", "lo"), "llo");
  EXPECT_STREQ(CEString::StrStr("hello", "ll"), "llo");
  EXPECT_EQ(CEString::StrStr(nullptr, "ll"), nullptr);
}

TEST(CEStringTest, Comparison) {
  const CEString t_String("Hello");
  EXPECT_TRUE(t_String == "Hello");
  EXPECT_FALSE(t_String.Equals("hello"));
  EXPECT_FALSE(t_String.Equals(nullptr));
  EXPECT_FALSE(t_String.Equals(""));
  EXPECT_TRUE(t_String.EqualsNoCase("hELLO"));
  EXPECT_FALSE(t_String.EqualsNoCase("hell"));
  EXPECT_FALSE(t_String.EqualsNoCase("hello!"));
  EXPECT_FALSE(CEString("\xC4").EqualsNoCase("\xE4"));
  EXPECT_TRUE(t_String.StartsWithNoCase("heLp", 3));
  EXPECT_FALSE(t_String.StartsWithNoCase("heLp", 4));
  EXPECT_FALSE(t_String.StartsWithNoCase("he", -1));
  EXPECT_TRUE(CEString().StartsWithNoCase("", 3));
  EXPECT_FALSE(CEString().StartsWithNoCase("a", 3));
}

TEST(CEStringTest, Numbers) {
  EXPECT_EQ(CEString(" \t-42x").ToInt(), -42);
  EXPECT_EQ(CEString("+7").ToLong(), 7);
  EXPECT_EQ(CEString("x1").ToInt(), 0);
  EXPECT_EQ(CEString().ToInt(), 0);
  EXPECT_EQ(CEString("99999999999").ToInt(), INT32_MAX);
  EXPECT_EQ(CEString("-2147483648").ToInt(), INT32_MIN);
  EXPECT_EQ(CEString("-99999999999").ToInt(), INT32_MIN);
  EXPECT_FLOAT_EQ(CEString(" 2.5e1").ToFloat(), 25.0f);
  EXPECT_EQ(CEString().ToFloat(), 0.0f);
  EXPECT_EQ(CEString("1e300").ToFloat(), HUGE_VALF);
  // Just above FLT_MAX rounds to FLT_MAX; from 2^128 - 2^103 on to infinity.
  EXPECT_EQ(CEString("3.4028235e38").ToFloat(), FLT_MAX);
  EXPECT_EQ(CEString("-3.4028235e38").ToFloat(), -FLT_MAX);
  EXPECT_EQ(CEString("3.4028235677973362e38").ToFloat(), FLT_MAX);  // the double below
  // Exactly 2^128 - 2^103, halfway between FLT_MAX and 2^128. The tie goes to the even neighbour,
  // 2^128, which is outside the float range and so becomes infinity.
  EXPECT_EQ(CEString("3.40282356779733661637539395458142568448e38").ToFloat(), HUGE_VALF);
  EXPECT_EQ(CEString("-3.5e38").ToFloat(), -HUGE_VALF);

  CEString t_String;
  EXPECT_EQ(Text(t_String.SetNumber(static_cast<int16_t>(-32768))), "-32768");
  EXPECT_EQ(Text(t_String.SetNumber(INT32_MIN)), "-2147483648");
  EXPECT_EQ(Text(t_String.SetNumber(INT64_MIN)), "-9223372036854775808");
  EXPECT_EQ(Text(t_String.SetNumber(static_cast<const void*>(&t_String))).substr(0, 2), "0x");
}

TEST(CEStringTest, NumbersIgnoreTheProcessLocale) {
  // A Java VM sets the user's locale; a decimal comma must not appear.
  const char* t_pSet = nullptr;
  for (const char* t_pName : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8"}) {
    if ((t_pSet = setlocale(LC_NUMERIC, t_pName)) != nullptr) break;
  }
  if (t_pSet == nullptr) GTEST_SKIP() << "no locale with a decimal comma installed";
  CEString t_String;
  t_String.Format("%.2f", 1.5);
  EXPECT_FLOAT_EQ(CEString("1.25").ToFloat(), 1.25f);
  // The locale belongs to the whole process; left in place, it would reach the tests that run
  // later.
  setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(Text(t_String), "1.50");
}

TEST(CEStringTest, Format) {
  CEString t_String;
  EXPECT_EQ(t_String.Format("%s-%d", "a", 5), 3);
  EXPECT_EQ(Text(t_String), "a-5");
  const std::string t_Long(3000, 'y');
  // The text is stored even when the answer is -1: it is cut at 2047 bytes, and a text of exactly
  // that length still succeeds.
  EXPECT_EQ(t_String.Format("%s", t_Long.c_str()), -1);
  EXPECT_EQ(Text(t_String), t_Long.substr(0, 2047));
  EXPECT_EQ(t_String.Format("%s", t_Long.substr(0, 2047).c_str()), 2047);
  EXPECT_EQ(t_String.Format("%s", ""), 0);
  EXPECT_EQ(static_cast<const char*>(t_String), nullptr);
}

TEST(CEStringTest, AssignWideToWindows1252) {
  CEString t_String("old");
  // Eight UTF-16 units give seven bytes: 0x4E2D has no Windows-1252 code and becomes '?', and the
  // surrogate pair 0xD83D 0xDE00 counts as one character, so it adds one '?' and not two.
  const char16_t t_Text[] = {u'A', 0x00E4, 0x20AC, 0x0160, 0x4E2D, 0xD83D, 0xDE00, u'z', 0};
  t_String.AssignWide(t_Text);
  EXPECT_EQ(Text(t_String), "A\xE4\x80\x8A??z");
  EXPECT_GE(t_String.GetCapacity(), 32u);
  t_String.AssignWide(u"");
  EXPECT_EQ(t_String.GetLength(), 0u);
  t_String.AssignWide(nullptr);
  EXPECT_EQ(t_String.GetLength(), 0u);
}

TEST(CEStringTest, ResetHandsTheBlockOver) {
  CEString t_String("abc");
  // Taken before Reset, which forgets the block without freeing it. Afterwards this pointer is the
  // only way to the block, and its holder owes the delete[].
  char* t_pBlock = t_String.GetBuffer(0);
  t_String.Reset();
  EXPECT_EQ(static_cast<const char*>(t_String), nullptr);
  EXPECT_EQ(t_String.GetLength(), 0u);
  EXPECT_STREQ(t_pBlock, "abc");
  delete[] t_pBlock;
}

}  // namespace
