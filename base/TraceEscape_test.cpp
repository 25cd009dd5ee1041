#include "base/TraceEscape.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

std::string Format(size_t a_Limit, const char* a_pFormat, ...) __attribute__((format(printf, 2, 3)));
std::string Format(size_t a_Limit, const char* a_pFormat, ...) {
  va_list t_Args;
  va_start(t_Args, a_pFormat);
  std::string t_Text;
  FormatEscapedV(t_Text, a_Limit, a_pFormat, t_Args);
  va_end(t_Args);
  return t_Text;
}

TEST(TraceEscapeTest, ControlCharactersAreEscapedWhereverTheyComeFrom) {
  // Every control character has its escape; 0x80-0xFF and the backslash stay.
  std::string t_All;
  for (int t_Byte = 1; t_Byte < 256; ++t_Byte) t_All += static_cast<char>(t_Byte);
  const std::string t_Escaped = Format(SIZE_MAX, "%s", t_All.c_str());
  EXPECT_EQ(t_Escaped.substr(0, 36), "\\x01\\x02\\x03\\x04\\x05\\x06\\x07\\x08\\t\\n");
  EXPECT_EQ(t_Escaped.substr(36, 14), "\\x0B\\x0C\\r\\x0E");
  EXPECT_EQ(t_Escaped.substr(t_Escaped.find(' '), 96 - 32), t_All.substr(31, 96 - 32));
  EXPECT_EQ(t_Escaped.substr(t_Escaped.find('~') + 1, 4), "\\x7F");
  EXPECT_EQ(t_Escaped.substr(t_Escaped.size() - 128), t_All.substr(127));

  EXPECT_EQ(Format(SIZE_MAX, "%s|%5.2s|%-*s|%.*s|%c", "a\nb", "\tx", 4, "\n", 1, "\x01\x02", '\r'),
            "a\\nb|   \\tx|\\n   |\\x01|\\r");
  EXPECT_EQ(Format(SIZE_MAX, "%d %5.1f %llx %zu %%s\n%s", -3, 2.25, 0xABCDEFull, size_t{7}, "a\rb"),
            "-3   2.2 abcdef 7 %s\\na\\rb");
  EXPECT_EQ(Format(SIZE_MAX, "line %s\r\n", "x\n"), "line x\\n") << "the writer ends the line";
  errno = ENOENT;
  EXPECT_EQ(Format(SIZE_MAX, "%m\t"), "No such file or directory\\t");
  // A format the reader does not take is escaped whole.
  EXPECT_EQ(Format(SIZE_MAX, "%1$s\n", "a\nb"), "a\\nb\\n");
}

TEST(TraceEscapeTest, CutsAtTheLimitWithoutSplittingAnEscape) {
  EXPECT_EQ(Format(3, "%s", "ab\ncd"), "ab");
  EXPECT_EQ(Format(4, "%s", "ab\ncd"), "ab\\n");
  EXPECT_EQ(Format(4, "%s", "abcdef"), "abcd");
  const std::string t_Long = std::string(3000, 'x') + "\n" + std::string(3000, 'y');
  const std::string t_Text = Format(5000, "<%s>", t_Long.c_str());
  EXPECT_EQ(t_Text, "<" + std::string(3000, 'x') + "\\n" + std::string(1997, 'y'));

  char t_Out[5];
  size_t t_Consumed = 0;
  EXPECT_EQ(EscapeInto(t_Out, sizeof t_Out, "ab\x01z", 4, t_Consumed), 2u);
  EXPECT_EQ(t_Consumed, 2u);
  EXPECT_EQ(EscapeInto(t_Out, sizeof t_Out, "\x01z", 2, t_Consumed), 5u);
  EXPECT_EQ(std::string(t_Out, 5), "\\x01z");
  EXPECT_EQ(t_Consumed, 2u);
}

}  // namespace
