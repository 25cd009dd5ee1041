#include "base/Utility.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "base/CEPathS.h"
#include "base/TestErrorState.h"
#include "platform/TempFile.h"

namespace {

namespace fs = std::filesystem;

TEST(UtilityTest, SystemErrorText) {
  EXPECT_STREQ(GetSystemErrorText(ENOENT), strerror(ENOENT));
  EXPECT_STREQ(GetSystemErrorText(99999), "Kein Fehlertext");
  EXPECT_STREQ(GetSystemErrorText(0xFFFFFFFFu), "Kein Fehlertext");
  EXPECT_EQ(IsWindows9x(), 0);
}

struct NumberCase {
  double m_Value;
  int32_t m_Decimals;
  char m_Decimal;
  char m_Thousand;
  const char* m_pExpected;
};

TEST(UtilityTest, NumberGroupingGermanAndEnglish) {
  const NumberCase t_Cases[] = {
      {1234567, 0, ',', '.', "1.234.567"},   {-1234, 0, ',', '.', "-1.234"},
      {-123, 0, ',', '.', "-123"},           {-123456, 0, ',', '.', "-123.456"},
      {1234.5, 2, ',', '.', "1.234,50"},     {1234.5, 2, '.', ',', "1,234.50"},
      {-1234567.125, 3, '.', ',', "-1,234,567.125"}, {999, 1, ',', '.', "999,0"},
      {0.5, 0, ',', '.', "0"},               {1234567, 2, ',', '\0', "1234567,00"},
      {12, 0, ',', '.', "12"},
  };
  for (const NumberCase& t_Case : t_Cases) {
    char t_Buffer[40];
    const int32_t t_Written =
        FormatNumber(t_Buffer, sizeof t_Buffer, t_Case.m_Decimals, t_Case.m_Value, t_Case.m_Decimal, t_Case.m_Thousand);
    EXPECT_STREQ(t_Buffer, t_Case.m_pExpected) << t_Case.m_Value;
    EXPECT_EQ(t_Written, static_cast<int32_t>(std::strlen(t_Case.m_pExpected)));
  }
  char t_Whole[20];
  EXPECT_EQ(FormatWholeNumber(t_Whole, sizeof t_Whole, -2147483647 - 1), 14);
  EXPECT_STREQ(t_Whole, "-2.147.483.648");
}

TEST(UtilityTest, NumberTextsStayInTheirBuffer) {
  char t_Buffer[8];
  std::memset(t_Buffer, 'x', sizeof t_Buffer);
  EXPECT_EQ(FormatWholeNumber(t_Buffer, 0, 1234), 0);
  EXPECT_EQ(t_Buffer[0], 'x') << "a size of 0 writes nothing";
  EXPECT_EQ(FormatWholeNumber(t_Buffer, 6, 1234567), 5);
  EXPECT_STREQ(t_Buffer, "1.234");
  EXPECT_EQ(t_Buffer[6], 'x');
  // A value whose text exceeds the work buffer fails and leaves the output.
  std::memset(t_Buffer, 'x', sizeof t_Buffer);
  EXPECT_LT(FormatNumber(t_Buffer, sizeof t_Buffer, 2, 1e300, ',', '.'), 0);
  EXPECT_EQ(t_Buffer[0], 'x');
}

TEST(UtilityTest, NumbersIgnoreTheProcessLocale) {
  // A host process (a Java VM) may set a locale with a decimal comma.
  const char* t_pOld = setlocale(LC_NUMERIC, nullptr);
  const std::string t_Saved = t_pOld != nullptr ? t_pOld : "C";
  setlocale(LC_NUMERIC, "de_DE.UTF-8");
  char t_Buffer[20];
  FormatNumber(t_Buffer, sizeof t_Buffer, 2, 1234.5, '.', ',');
  setlocale(LC_NUMERIC, t_Saved.c_str());
  EXPECT_STREQ(t_Buffer, "1,234.50");
}

TEST(UtilityTest, RoundingAndAngles) {
  EXPECT_DOUBLE_EQ(RoundToDigits(2.375, 2), 2.38);
  EXPECT_DOUBLE_EQ(RoundToDigits(-2.5, 0), -2.0);
  // 1.005 times 100 falls just below 100.5 in binary floating point (2.345 lies
  // just above 2.345 and goes up).
  EXPECT_DOUBLE_EQ(RoundToDigits(1.005, 2), 1.0);
  EXPECT_DOUBLE_EQ(RoundToDigits(2.345, 2), 2.35);
  EXPECT_DOUBLE_EQ(RoundToDigits(1.23456789, 5), 1.23457);
  EXPECT_DOUBLE_EQ(RoundToDigits(2.5, -3), 3.0);
  EXPECT_DOUBLE_EQ(AngleDifference(350, 10), 20);
  EXPECT_DOUBLE_EQ(AngleDifference(10, 350), -20);
  EXPECT_DOUBLE_EQ(AngleDifference(0, 180), 180);
  EXPECT_DOUBLE_EQ(AngleDifference(0, -180), -180);
  EXPECT_DOUBLE_EQ(AngleDifference(725, -710), 5);
  EXPECT_EQ(DoubleEquals(0.1 + 0.2, 0.3), 1);
  EXPECT_EQ(DoubleEquals(1.0, 1.0 + 1e-15), 0);
  EXPECT_EQ(AbsoluteValue(-5), 5);
  EXPECT_EQ(AbsoluteValue(-2147483647 - 1), -2147483647 - 1);
}

TEST(UtilityTest, HexTexts) {
  const unsigned char t_Bytes[] = {0x00, 0xAB, 0x7F};
  char t_Hex[8];
  EXPECT_EQ(HexEncode(t_Hex, t_Bytes, 3), t_Hex + 6);
  EXPECT_STREQ(t_Hex, "00ab7f");
  EXPECT_EQ(HexEncode(t_Hex, t_Bytes, 0), t_Hex);
  EXPECT_EQ(HexEncode(t_Hex, nullptr, 3), t_Hex);

  char t_InPlace[] = "00AB7f";
  HexDecode(t_InPlace, 6);
  EXPECT_EQ(std::memcmp(t_InPlace, "\x00\xAB\x7F\0", 4), 0);
  // An odd length takes the missing last digit as 0.
  char t_Odd[] = "ABC";
  HexDecode(t_Odd, 3);
  EXPECT_EQ(std::memcmp(t_Odd, "\xAB\xC0\0", 3), 0);
  unsigned char t_Out[4] = {9, 9, 9, 9};
  HexDecode(t_Out, "00ab", 4);
  EXPECT_EQ(t_Out[0], 0x00);
  EXPECT_EQ(t_Out[1], 0xAB);
  EXPECT_EQ(t_Out[2], 9) << "the second form adds no zero byte";

  EXPECT_STREQ(GetNibbleBits(0), "0000");
  EXPECT_STREQ(GetNibbleBits(10), "1010");
  EXPECT_STREQ(GetNibbleBits(15), "1111");
}

TEST(UtilityTest, FillFormatTakesTheTextsAsTheyAre) {
  struct Case {
    const char* format;
    const char* first;
    const char* second;
    const char* expected;
  } const t_Cases[] = {
      {"Cannot read the file %s: %s.", "/tmp/a%n%s", "No such file", "Cannot read the file /tmp/a%n%s: No such file."},
      {"100%% of %s", nullptr, "x", "100% of (null)"},
      {"%s %s %s %d", "a", "b", "a b %s %d"},
      {"trailing %", "a", "b", "trailing %"},
  };
  for (const Case& t_Case : t_Cases) {
    EXPECT_STREQ(FillFormat(t_Case.format, t_Case.first, t_Case.second), t_Case.expected) << t_Case.format;
  }
}

TEST(UtilityTest, Ucs2ToAnsi) {
  const char16_t t_Units[] = {u'A', 0x00E4, 0x20AC, 0x2122, 0x0178, 0x4E00, 0x0081, 0, u'Z'};
  char t_Out[10];
  std::memset(t_Out, 'x', sizeof t_Out);
  EXPECT_EQ(Ucs2ToAnsi(t_Out, t_Units, 9), t_Out);
  EXPECT_EQ(std::memcmp(t_Out, "A\xE4\x80\x99\x9F?\x81\0xx", 10), 0);
}

TEST(UtilityTest, PatternSearch) {
  const char t_Text[] = "abcabcd";
  const char* t_pEnd = t_Text + 7;
  EXPECT_EQ(FindPattern(t_Text, t_pEnd, "bcd"), t_Text + 4);
  EXPECT_EQ(FindPattern(t_Text, t_pEnd, "cdx"), nullptr);
  // The pattern must lie within the range.
  EXPECT_EQ(FindPattern(t_Text, t_Text + 6, "bcd"), nullptr);
  EXPECT_EQ(FindPatternBackward(t_Text + 4, t_Text, "abc"), t_Text + 3);
  EXPECT_EQ(FindPatternBackward(t_Text + 2, t_Text, "abc"), nullptr) << "the bound itself is not searched";
  EXPECT_EQ(FindPatternBackward(t_Text, t_Text, "abc"), nullptr);
  EXPECT_STREQ(MakeUpperText("abc\xE4"), "ABC\xC4");
}

// Date texts under fixed POSIX time zones.
class DateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* t_pOld = getenv("TZ");
    m_HadTz = t_pOld != nullptr;
    if (m_HadTz) m_OldTz = t_pOld;
  }
  void TearDown() override {
    if (m_HadTz) {
      setenv("TZ", m_OldTz.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  static void Zone(const char* a_pTz) {
    setenv("TZ", a_pTz, 1);
    tzset();
  }
  static struct tm Time(int a_Year, int a_Month, int a_Day, int a_Hour, int a_Minute, int a_Second) {
    struct tm t_Time {};
    t_Time.tm_year = a_Year - 1900;
    t_Time.tm_mon = a_Month - 1;
    t_Time.tm_mday = a_Day;
    t_Time.tm_hour = a_Hour;
    t_Time.tm_min = a_Minute;
    t_Time.tm_sec = a_Second;
    return t_Time;
  }

  bool m_HadTz = false;
  std::string m_OldTz;
};

TEST_F(DateTest, FixedForms) {
  const struct tm t_Time = Time(2013, 3, 5, 7, 8, 9);
  EXPECT_STREQ(FormatIsoDate(t_Time), "2013-03-05T07:08:09");
  EXPECT_STREQ(FormatPdfDate(t_Time), "D:20130305070809Z");
}

TEST_F(DateTest, PdfOffsetFollowsSummerTime) {
  Zone("CET-1CEST,M3.5.0,M10.5.0/3");
  CEString t_Text;
  struct tm t_Winter = Time(2013, 1, 15, 12, 0, 0);
  EXPECT_EQ(FormatPdfDateWithOffset(t_Text, &t_Winter), 1);
  EXPECT_STREQ(t_Text, "D:20130115120000+01'00'");
  struct tm t_Summer = Time(2013, 7, 15, 12, 0, 0);
  FormatPdfDateWithOffset(t_Text, &t_Summer);
  EXPECT_STREQ(t_Text, "D:20130715120000+02'00'");
  Zone("EST5EDT,M3.2.0,M11.1.0");
  FormatPdfDateWithOffset(t_Text, &t_Summer);
  EXPECT_STREQ(t_Text, "D:20130715120000-04'00'");
  Zone("UTC0");
  FormatPdfDateWithOffset(t_Text, &t_Summer);
  EXPECT_STREQ(t_Text, "D:20130715120000Z00'00'");
}

TEST_F(DateTest, NowCarriesTheZonesOffset) {
  // Zones without summer time, so the offset does not depend on the date.
  const struct {
    const char* m_pTz;
    const char* m_pOffset;
  } t_Zones[] = {{"UTC0", "Z00:00"}, {"<-05>5", "-05:00"}, {"<+0545>-5:45", "+05:45"}};
  for (const auto& t_Zone : t_Zones) {
    Zone(t_Zone.m_pTz);
    const CEString t_Now = FormatIsoDateNow();
    ASSERT_EQ(t_Now.GetLength(), 25u) << t_Now;
    EXPECT_STREQ(t_Now.GetBufferAt(19), t_Zone.m_pOffset) << t_Zone.m_pTz;
    CEString t_Pdf;
    FormatPdfDateWithOffset(t_Pdf, nullptr);
    EXPECT_EQ(t_Pdf.GetLength(), 23u) << t_Pdf;
  }
}

// Two work-space directories beside the trace file.
class WorkSpaceTest : public TraceTest {
 protected:
  void SetUp() override {
    TraceTest::SetUp();
    fs::create_directories(m_Dir / "a");
    fs::create_directories(m_Dir / "b");
  }
  std::string Dir(const char* a_pName) const { return (m_Dir / a_pName).string(); }
};

TEST_F(WorkSpaceTest, SearchesTheListAndFallsBackOnTheLastDirectory) {
  const std::string t_List = Dir("a") + ";" + Dir("b");
  EXPECT_EQ(std::string(FindWorkSpaceFile(t_List.c_str(), "x.txt")), Dir("b") + "/x.txt") << "in neither";
  std::ofstream(Dir("a") + "/x.txt") << "x";
  EXPECT_EQ(std::string(FindWorkSpaceFile(t_List.c_str(), "x.txt")), Dir("a") + "/x.txt");
  // Only the entries before the last are tested.
  std::ofstream(Dir("b") + "/y.txt") << "y";
  EXPECT_EQ(std::string(FindWorkSpaceFile((Dir("b") + ";" + Dir("a")).c_str(), "y.txt")), Dir("b") + "/y.txt");
  EXPECT_EQ(std::string(FindWorkSpaceFile((Dir("a") + ";").c_str(), "y.txt")), "y.txt") << "an empty last entry";
  const std::vector<std::string> t_Lines = Lines();
  ASSERT_EQ(t_Lines.size(), 4u);
  EXPECT_EQ(t_Lines[0], "FindWorkSpaceFile: ReturnPath: " + Dir("b") + "/x.txt");
  EXPECT_EQ(t_Lines[1], "FindWorkSpaceFile: Path found: " + Dir("a") + "/x.txt");
  EXPECT_EQ(t_Lines[3], "FindWorkSpaceFile: ReturnPath: y.txt");
}

TEST_F(WorkSpaceTest, NamesThatAreNotSearched) {
  const struct {
    const char* m_pList;
    const char* m_pName;
    const char* m_pLine;
  } t_Cases[] = {
      {"", "https://user:secret@host/x.pdf?t=1",
       "FindWorkSpaceFile, no Workspace set, Returnvalue: https://***@host/x.pdf?t=***"},
      {"/w", "https://user:secret@host/x.pdf?t=1", "FindWorkSpaceFile: URLFile detected: https://***@host/x.pdf?t=***"},
      {"/w", "C:\\x.txt", "FindWorkSpaceFile: Drive in given Path detected: C:\\x.txt"},
      {"/w", "/abs/x.txt", "FindWorkSpaceFile: Root detected: /abs/x.txt"},
      {"/w", "\\abs\\x.txt", "FindWorkSpaceFile: Root detected: \\abs\\x.txt"},
  };
  for (const auto& t_Case : t_Cases) EXPECT_STREQ(FindWorkSpaceFile(t_Case.m_pList, t_Case.m_pName), t_Case.m_pName);
  EXPECT_TRUE(FindWorkSpaceFile("/w", "").IsEmpty());
  EXPECT_TRUE(FindWorkSpaceFile(nullptr, nullptr).IsEmpty());
  std::vector<std::string> t_Lines = Lines();
  // IsUrl writes its own line before the search's.
  ASSERT_EQ(t_Lines.size(), 8u);
  EXPECT_EQ(t_Lines[0], t_Cases[0].m_pLine);
  EXPECT_EQ(t_Lines[1], "HTML: Internet File https://***@host/x.pdf?t=***");
  for (int t_i = 1; t_i < 5; ++t_i) EXPECT_EQ(t_Lines[static_cast<size_t>(t_i + 1)], t_Cases[t_i].m_pLine);
  EXPECT_EQ(t_Lines[6].rfind("FindWorkSpaceFile not used 0x", 0), 0u) << t_Lines[6];
  EXPECT_EQ(t_Lines[7], "FindWorkSpaceFile not used (nil), (nil)");
}

TEST_F(WorkSpaceTest, TempFilesAreNewPrivateFilesWrittenThroughTheirDescriptor) {
  CEPathString t_Path((Dir("a") + "/report.pdf").c_str());
  int t_File = -1;
  ASSERT_EQ(CreateTempFileName(t_Path, &t_File), 1);
  const std::string t_Name = static_cast<const char*>(t_Path);
  EXPECT_EQ(fs::path(t_Name).parent_path(), fs::path(Dir("a")));
  EXPECT_EQ(fs::path(t_Name).filename().string().rfind("~zb", 0), 0u) << t_Name;
  struct stat t_Stat;
  ASSERT_EQ(stat(t_Name.c_str(), &t_Stat), 0);
  EXPECT_EQ(t_Stat.st_mode & 0777, 0600u);
  EXPECT_EQ(t_Stat.st_size, 0);
  ASSERT_TRUE(platform::WriteAll(t_File, "data", 4));
  ASSERT_TRUE(platform::CloseFile(t_File));
  EXPECT_EQ(fs::file_size(t_Name), 4u);

  // Two calls never give the same name.
  CEPathString t_Second((Dir("a") + "/report.pdf").c_str());
  ASSERT_EQ(CreateTempFileName(t_Second, nullptr), 1);
  EXPECT_STRNE(t_Second, t_Path);

  setenv("TMPDIR", Dir("b").c_str(), 1);
  char t_Buffer[260];
  const int32_t t_Made = CreateTempFileNameInTempDir(t_Buffer, sizeof t_Buffer, "~zub", nullptr);
  char t_Small[8];
  const int32_t t_TooSmall = CreateTempFileNameInTempDir(t_Small, sizeof t_Small, "~zub", nullptr);
  setenv("TMPDIR", Dir("missing").c_str(), 1);
  const int32_t t_NoDirectory = CreateTempFileNameInTempDir(t_Buffer + 100, 160, "~zub", nullptr);
  unsetenv("TMPDIR");
  ASSERT_EQ(t_Made, 1);
  EXPECT_EQ(fs::path(t_Buffer).parent_path(), fs::path(Dir("b")));
  EXPECT_TRUE(fs::exists(t_Buffer));
  EXPECT_EQ(t_TooSmall, 0);
  EXPECT_EQ(t_NoDirectory, 0);
  // The name that did not fit was removed again: only the first file is there.
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir("b")), fs::directory_iterator()), 1);
  const std::vector<std::string> t_Lines = Lines();
  // The line feed that ends the warning texts is the trace line's own end.
  ASSERT_EQ(t_Lines.size(), 2u) << ::testing::PrintToString(t_Lines);
  EXPECT_EQ(t_Lines[0].rfind("::GetTempFileName: returns error 36: ", 0), 0u) << t_Lines[0];
  EXPECT_EQ(t_Lines[1].rfind("::GetTempFileName: returns error 2: ", 0), 0u) << t_Lines[1];
}

}  // namespace
