// The merge wrapper against the merge stand-in engine.
#include "wrappers/merge/CMergeWrapper.h"

#include <string>

#include "wrappers/testing/EngineJobTestSupport.h"

namespace {

// Wrapper() hands out the container's own merge wrapper, so a test can look at the argument list
// that its property writes have built up.
class MergeWrapperTest : public enginejobtest::EngineJobTest {
 protected:
  MergeWrapperTest() : EngineJobTest("merge", "merge") {}
  CMergeWrapper* Wrapper() const { return Container()->GetMergeWrapper(); }
};

// The count of 5 is the fixed first argument plus the four writes that added something. The three
// writes marked as nothing still answer 1, yet leave no empty argument in the list.
TEST_F(MergeWrapperTest, EachWriteAddsOneArgumentAndAMergeStartsTheListAnew) {
  EXPECT_EQ(SetText("-o", "out.pdf"), 1);
  EXPECT_EQ(SetNumber("-v", 1), 1);
  EXPECT_EQ(SetNumber("-q", 0), 1);   // nothing
  EXPECT_EQ(SetText("-e", ""), 1);    // nothing
  EXPECT_EQ(SetText("-f", nullptr), 1);  // nothing
  EXPECT_EQ(SetNumber("-n", 5), 1);   // a number other than 1 goes with the name
  EXPECT_EQ(SetText("CMG-d", "data.csv"), 1);  // the prefix is cut
  EXPECT_EQ(SetNumber("CWRExecute", 0), 0);    // nothing selected
  ASSERT_EQ(CallRow("CWRMerge"), 1);
  EXPECT_NE(EngineLog().find("zubmerge(count=5)\narg 0: zubmerge\narg 1: -oout.pdf\narg 2: -v\narg 3: -n5\n"
                             "arg 4: -ddata.csv\n"),
            std::string::npos)
      << EngineLog();
  EXPECT_TRUE(log.Contains("CMergeWrapper::SetProperty(Handle=" + std::to_string(handle) +
                           ",Property=\"-o\",Value=\"out.pdf\")"));
  EXPECT_TRUE(log.Contains("-CMergeWrapper::Execute return=1"));

  // With the log emptied, the exact comparison below sees the second run alone. Its count of 1
  // shows that the first run had cut the list back to "zubmerge".
  control.ClearLog();
  ASSERT_EQ(CallRow("CWRMerge"), 1);
  EXPECT_EQ(EngineLog(), "zubmerge(count=1)\narg 0: zubmerge\n");
}

// 199 writes and the fixed first argument make 200, which a doubling array holds in 256.
TEST_F(MergeWrapperTest, TheArrayDoublesWhenFullAndKeepsTheOrder) {
  for (int i = 1; i < 200; ++i) ASSERT_EQ(SetText("-a", std::to_string(i).c_str()), 1);
  EXPECT_EQ(Wrapper()->ArgCount(), 200);
  EXPECT_EQ(Wrapper()->ArgCapacity(), 256);
  ASSERT_EQ(CallRow("CWRMerge"), 1);
  const std::string engine = EngineLog();
  EXPECT_NE(engine.find("zubmerge(count=200)\n"), std::string::npos);
  // The step to 256 comes when 128 arguments fill the array, so indexes 127 to 129 check that
  // nothing is lost or swapped at the seam.
  EXPECT_NE(engine.find("arg 127: -a127\narg 128: -a128\narg 129: -a129\n"), std::string::npos);
  EXPECT_NE(engine.find("arg 199: -a199\n"), std::string::npos);
  // A run keeps the first argument in place, so the list is ready for new writes at once.
  EXPECT_EQ(Wrapper()->ArgCount(), 1);
  EXPECT_STREQ(Wrapper()->Arg(0), "zubmerge");
}

// The engine's answer of 12 turns into a result of 0, and the code itself is read through a row of
// its own.
TEST_F(MergeWrapperTest, AFailedMergeKeepsTheEngineErrorAndItsText) {
  control.FailExport("zubmerge", 12);
  EXPECT_EQ(CallRow("CWRMerge"), 0);
  EXPECT_TRUE(log.Contains("-CMergeWrapper::Execute return=0"));
  int32_t error = 0;
  EXPECT_EQ(ReadRow("CWRMergeGetError", &error), 1);
  EXPECT_EQ(error, 12);
  EXPECT_EQ(ReadRowText("CWRMergeGetErrorText"), "Fehler beim Mischen");

  // A code of 0 lets the export succeed again. The good run must also wipe the kept error and its
  // text, or a client would read the old failure.
  control.FailExport("zubmerge", 0);
  ASSERT_EQ(CallRow("CWRMerge"), 1);
  EXPECT_EQ(ReadRow("CWRMergeGetError", &error), 1);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(ReadRowText("CWRMergeGetErrorText"), "");
}

TEST_F(MergeWrapperTest, VersionsThroughTheRowsAndNoOtherRead) {
  int32_t version = 0;
  EXPECT_EQ(ReadRow("CWRMergeGetVersion", &version), 1);
  EXPECT_EQ(version, 0x0203);
  EXPECT_EQ(ReadRowText("CWRMergeGetVersionText"), "Merge stand-in 2.3");

  EXPECT_EQ(GetText("Anything"), "<failed>");
  EXPECT_TRUE(log.Contains("CMergeWrapper::GetProperty failed"));
  EXPECT_EQ(GetText(""), "<failed>");
  EXPECT_TRUE(log.Contains("CMergeWrapper::GetProperty(a_Property=\"\": Merge-Wrapper nicht initialisiert oder "
                           "Funktion nicht gefunden"));
  // Neither a long nor a byte array is an argument.
  std::vector<CArgument> cells = Cells("setLongProperty", "-l");
  // The fifth cell carries the value, here a long.
  cells[4].SetLong(1);
  EXPECT_EQ(Run(cells), 0);
  EXPECT_EQ(SetBytes("-b", "xy"), 0);
  // Only "zubmerge" is left, so the refused writes added no argument before they failed.
  EXPECT_EQ(Wrapper()->ArgCount(), 1);
  EXPECT_EQ(SetText("CWRFunction", "CWRNoSuchRow"), 0);
}

TEST_F(MergeWrapperTest, BuffersWithoutRoomGetNothing) {
  ASSERT_EQ(CallRow("CWRMerge"), 1);
  for (int32_t length : {0, -1, -100}) {
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(Wrapper()->GetLastErrorText(buffer, length), 0);
    EXPECT_EQ(Wrapper()->GetMergeVersionText(buffer, length), 0);
    // The buffer has no terminating zero, so the string is built with its length of 4.
    EXPECT_EQ(std::string(buffer, 4), "xxxx");
  }
  control.FailExport("zubmerge", 3);
  CallRow("CWRMerge");
  // Four bytes hold "Feh" and the zero; the text is cut to fit and the call still succeeds.
  char small[4] = {};
  EXPECT_EQ(Wrapper()->GetLastErrorText(small, 4), 1);
  EXPECT_STREQ(small, "Feh");
  char version[6] = {};
  EXPECT_EQ(Wrapper()->GetMergeVersionText(version, 6), 1);
  EXPECT_STREQ(version, "Merge");
}

// The engine must get the real value while the log shows its length at most: "geheim42" counts 8
// bytes. A secret written as a number is hidden too.
TEST_F(MergeWrapperTest, ASecretReachesTheEngineButNotTheLog) {
  ASSERT_EQ(SetText("-Password=", "geheim42"), 1);
  ASSERT_EQ(CallRow("CWRMerge"), 1);
  EXPECT_TRUE(EngineLogged("arg 1: -Password=geheim42"));
  EXPECT_FALSE(log.Contains("geheim42"));
  EXPECT_TRUE(log.Contains("Property=\"-Password=\",Value=<secret, 8 bytes>)"));
  ASSERT_EQ(SetNumber("-SecretPin", 4711), 1);
  EXPECT_FALSE(log.Contains("4711"));
}

// Without a container there is no module to load. The second call shows that a failed attempt can
// be repeated and still leaves no array behind.
TEST(MergeWrapperAlone, AnInitializeThatFailsKeepsNoArray) {
  testlog::LogCapture log;
  CMergeWrapper wrapper;
  EXPECT_EQ(wrapper.Initialize(nullptr, 0), 0);
  EXPECT_EQ(wrapper.Initialize(nullptr, 0), 0);
  EXPECT_EQ(wrapper.ArgCapacity(), 0);
  EXPECT_TRUE(log.Contains("can't load dll, wrapper still uninitialized"));
  // The 5 is a marker: a refused GetLastError must leave the caller's variable as it was.
  int32_t error = 5;
  EXPECT_EQ(wrapper.GetLastError(&error), 0);
  EXPECT_EQ(wrapper.Execute(), 0);
  EXPECT_EQ(error, 5);
}

}  // namespace
