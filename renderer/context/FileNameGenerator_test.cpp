/*
 * Checks the generator from outside: a table of output names runs through the built-in patterns,
 * and further tests cover splitting, counting, custom patterns and the length limit. An output is
 * named first, since formatName gives null before that, and the returned text is then compared
 * whole. A change to the splitting or to a field thus shows up as a changed file name. Names are
 * built, no file is written.
 */
#include "renderer/context/FileNameGenerator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/naming/CaseName.h"

namespace {

// One expansion: the name given, what formatName is asked for, and the full result. Page 0 and
// layer 0 have cases of their own because each leaves its field out, the dash or colon included.
struct NameCase {
  const char* output;
  int32_t page;
  int32_t layer;
  bool dashed;
  const char* expected;
};

class FileNameTableTest : public testing::TestWithParam<NameCase> {};

TEST_P(FileNameTableTest, ExpandsTheBuiltInPattern) {
  const NameCase& t_Case = GetParam();
  FileNameGenerator t_Names;
  t_Names.setFileName(t_Case.output, 0);
  t_Names.setDashed(t_Case.dashed);
  const char* t_pName = t_Names.formatName(t_Case.page, t_Case.layer);
  ASSERT_NE(t_pName, nullptr);
  EXPECT_STREQ(t_pName, t_Case.expected);
}

// The separator written is "/"; both separators are read.
INSTANTIATE_TEST_SUITE_P(Names, FileNameTableTest,
                         testing::Values(NameCase{"/out/report.png", 3, 0, false, "/out/report00003.png"},
                                         NameCase{"/out/report.png", 3, 0, true, "/out/report-00003.png"},
                                         NameCase{"/out/report.png", 0, 0, false, "/out/report.png"},
                                         NameCase{"/out/report.png", 0, 0, true, "/out/report.png"},
                                         NameCase{"/out/report.png", 3, 2, false, "/out/report00003:2.png"},
                                         NameCase{"/out/report.png", 3, 2, true, "/out/report-00003:2.png"},
                                         NameCase{"/out/report.png", 0, 4, true, "/out/report:4.png"},
                                         NameCase{"/out/report.png", 123456, 0, false, "/out/report123456.png"},
                                         NameCase{"C:\\out\\report.png", 3, 0, false, "C:/out/report00003.png"},
                                         NameCase{"report.png", 3, 0, false, ".//report00003.png"},
                                         NameCase{"/out/report", 3, 0, false, "/out/report00003."},
                                         NameCase{"C:report.pdf", 1, 0, false, "C:/report00001.pdf"},
                                         NameCase{"", 1, 0, false, ".//00001."},
                                         NameCase{"a/b\\c.d.png", 1, 0, true, "a/b/c.d-00001.png"},
                                         NameCase{"a\\b/c.png", 1, 0, true, "a/b/c-00001.png"},
                                         NameCase{"/out/.hidden", 2, 0, false, "/out/.hidden00002."},
                                         NameCase{"/out/name.", 2, 0, false, "/out/name.00002."}),
                         [](const testing::TestParamInfo<NameCase>& a_Info) {
                           // Two cases expect /out/report.png, so the index goes in beside the
                           // text: GoogleTest needs distinct names within a suite.
                           return testnaming::CaseName(a_Info.param.expected, a_Info.index);
                         });

// The last dot splits off the extension, so y.tar.gz gives y.tar and gz, but a dot that begins or
// ends the base name stays in it. A drive prefix counts as the path, and a name without a
// directory gets "./".
TEST(FileNameGeneratorTest, SplitsTheNameOnce) {
  const struct {
    const char* name;
    const char* path;
    const char* base;
    const char* extension;
  } t_Cases[] = {
      {"", "./", "", ""},
      {nullptr, "./", "", ""},
      {"C:report.pdf", "C:", "report", "pdf"},
      {"C:", "C:", "", ""},
      {"x/y.tar.gz", "x", "y.tar", "gz"},
      {"/.profile", "", ".profile", ""},
      {"dir\\file.", "dir", "file.", ""},
      {"a\\b\\c.png", "a/b", "c", "png"},
  };
  for (const auto& t_Case : t_Cases) {
    FileNameGenerator t_Names;
    EXPECT_FALSE(t_Names.isEnabled());
    t_Names.setFileName(t_Case.name, 0);
    EXPECT_TRUE(t_Names.isEnabled());
    EXPECT_STREQ(t_Names.path(), t_Case.path);
    EXPECT_STREQ(t_Names.baseName(), t_Case.base);
    EXPECT_STREQ(t_Names.extension(), t_Case.extension);
  }
}

// Page and layer are kept between calls: nextPageName goes from page 0 to 1, and each
// nextLayerName adds 1 to the layer. currentName leaves the layer out of its text but keeps the
// count, which is why it is still 2 after the second setFileName.
TEST(FileNameGeneratorTest, CountsPagesAndLayers) {
  FileNameGenerator t_Names;
  t_Names.setFileName("/out/p.png", 0);
  t_Names.setDashed(true);
  EXPECT_STREQ(t_Names.nextPageName(), "/out/p-00001.png");
  EXPECT_STREQ(t_Names.nextLayerName(), "/out/p-00001:1.png");
  EXPECT_STREQ(t_Names.nextLayerName(), "/out/p-00001:2.png");
  EXPECT_STREQ(t_Names.currentName(), "/out/p-00001.png");
  // The same first page keeps the layer, another one resets it.
  t_Names.setFileName("/out/q.png", 1);
  EXPECT_EQ(t_Names.layer(), 2);
  t_Names.setFileName("/out/q.png", 5);
  EXPECT_EQ(t_Names.layer(), 0);
  EXPECT_STREQ(t_Names.nextPageName(), "/out/q-00006.png");
  EXPECT_STREQ(t_Names.firstName(), "/out/q.png");
  // The largest page number is followed by the smallest, as in 32-bit
  // arithmetic, without overflowing.
  t_Names.setFileName("/out/q.png", INT32_MAX);
  EXPECT_STREQ(t_Names.nextPageName(), "/out/q--2147483648.png");
}

// Field names stand bare or in one of four bracket pairs, in upper or lower case. A "?" makes the
// field a condition for the text after the colon: with page 1, %[?page:p] gives p. Unknown fields
// add nothing. A "*" width, a 0 flag on text, a second precision and a width beyond the field
// limit fail.
TEST(FileNameGeneratorTest, ExpandsPatternsOfItsOwn) {
  FileNameGenerator t_Names;
  t_Names.setFileName("/d/b.e", 0);
  const struct {
    const char* pattern;
    int32_t page;
    int32_t layer;
    const char* expected;  // null: the name fails
  } t_Cases[] = {
      {"100%%-%(basename)", 0, 0, "100%-b"},
      {"%(?ext:has)%{?EXT:.}%[?page:p]%<?layer:>", 1, 0, "has.p"},
      {"%(?other:x)%(?page)%(unknown)end", 1, 1, "end"},
      {"%basename.%ext", 0, 0, "b.e"},
      {"%-4(basename)|%6.3(page)", 7, 0, "b   |   007"},
      {"%(page", 9, 0, "9"},
      {"%*(page)", 1, 0, nullptr},
      {"%0(basename)", 1, 0, nullptr},
      {"%1.2.3(page)", 1, 0, nullptr},
      {"%2000(basename)", 1, 0, nullptr},
  };
  for (const auto& t_Case : t_Cases) {
    t_Names.setPattern(t_Case.pattern);
    const char* t_pName = t_Names.formatName(t_Case.page, t_Case.layer);
    if (t_Case.expected == nullptr) {
      EXPECT_EQ(t_pName, nullptr) << t_Case.pattern;
    } else {
      ASSERT_NE(t_pName, nullptr) << t_Case.pattern;
      EXPECT_STREQ(t_pName, t_Case.expected) << t_Case.pattern;
    }
  }
}

// The limit holds for one field, not for the whole name: a directory of 1023 characters still
// expands, to 1034 characters in all, and one of 1024 gives null.
TEST(FileNameGeneratorTest, ANameThatWouldBeCutFails) {
  FileNameGenerator t_Names;
  EXPECT_EQ(t_Names.formatName(1, 0), nullptr);  // no name set yet
  const std::string t_LongDirectory(1023, 'd');
  // The temporary string is gone after this statement; the generator works on its own copy of the
  // name.
  t_Names.setFileName((t_LongDirectory + "/x.png").c_str(), 0);
  ASSERT_NE(t_Names.formatName(1, 0), nullptr);
  EXPECT_EQ(std::string(t_Names.formatName(1, 0)), t_LongDirectory + "/x00001.png");
  t_Names.setFileName((t_LongDirectory + "d/x.png").c_str(), 0);
  EXPECT_EQ(t_Names.formatName(1, 0), nullptr);
  // A file name never holds a format of its own.
  t_Names.setFileName("/out/%s%n%99999d.png", 0);
  EXPECT_STREQ(t_Names.formatName(2, 0), "/out/%s%n%99999d00002.png");
}

}  // namespace
