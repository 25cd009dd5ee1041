// The OCR wrapper against the OCR stand-in engine.
#include "wrappers/ocr/COcrWrapper.h"

#include <string>

#include "wrappers/testing/EngineJobTestSupport.h"

namespace {

// Job() turns the number of the newest engine job into text, so expected log lines can be put
// together without fixed numbers.
class OcrWrapperTest : public enginejobtest::EngineJobTest {
 protected:
  OcrWrapperTest() : EngineJobTest("ocr", "ocr") {}
  // The engine counts its jobs across tests.
  std::string Job(int32_t a_Offset = 0) const { return std::to_string(control.LastJob() + a_Offset); }
};

// The first three characters are cut whatever they are, so "xyzInput" works like an OCR name.
// "abc" is the edge case: it is just long enough, and the engine gets an empty name.
TEST_F(OcrWrapperTest, NamesReachTheEngineWithoutTheirFirstThreeCharacters) {
  const struct {
    const char* name;
    const char* engineName;
  } cases[] = {{"OCRLanguage", "Language"}, {"xyzInput", "Input"}, {"CWRFile", "File"}, {"abc", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SetText(c.name, "deu"), 1);
    EXPECT_TRUE(EngineLogged("ZubOcrJobSetProperty(job=" + Job() + ",name=" + std::string(c.engineName) + ") -> 1"))
        << EngineLog();
  }
  // The later writes used other names, so the first value is still in the same job.
  EXPECT_EQ(control.GetText(control.LastJob(), "Language"), std::string("deu"));
  // Too short to cut: refused before the engine.
  control.ClearLog();
  // Two characters are one short of the cut.
  EXPECT_EQ(SetText("ab", "x"), 0);
  EXPECT_EQ(SetText("", "x"), 0);
  EXPECT_EQ(EngineLog().find("ZubOcrJobSetProperty"), std::string::npos);
}

TEST_F(OcrWrapperTest, ARunFreesItsJobAndTheNextWriteMakesANewOne) {
  ASSERT_EQ(SetText("OCRInput", "scan.tif"), 1);
  const int32_t first = control.LastJob();
  ASSERT_EQ(CallRow("CWROcr"), 1);
  EXPECT_TRUE(EngineLogged("ZubOcrJobStart(job=" + Job() + ")"));
  EXPECT_TRUE(EngineLogged("ZubOcrJobFree(job=" + Job() + ") -> 1"));
  // Freeing the job has dropped its properties with it.
  EXPECT_EQ(control.HasProperty(first, "Input"), 0);
  ASSERT_EQ(SetText("OCRInput", "next.tif"), 1);
  EXPECT_EQ(control.LastJob(), first + 1);
  // A run without any write makes its own job.
  ASSERT_EQ(CallRow("CWROcr"), 1);
  // The run before used the job of the "next.tif" write, number first + 1. This one finds no job
  // and makes number first + 2.
  ASSERT_EQ(CallRow("CWROcr"), 1);
  EXPECT_EQ(control.LastJob(), first + 2);
  EXPECT_TRUE(EngineLogged("ZubOcrJobFree(job=" + Job() + ") -> 1"));
}

// A client can repeat a failed run without writing its properties again.
TEST_F(OcrWrapperTest, AFailedStartKeepsTheJobWithItsPropertiesForTheNextRun) {
  ASSERT_EQ(SetText("OCRInput", "scan.tif"), 1);
  control.FailExport("ZubOcrJobStart", 9);
  EXPECT_EQ(CallRow("CWROcr"), 0);
  EXPECT_EQ(EngineLog().find("ZubOcrJobFree"), std::string::npos);
  const int32_t job = control.LastJob();
  EXPECT_EQ(control.GetText(job, "Input"), std::string("scan.tif"));
  control.FailExport("ZubOcrJobStart", 0);
  ASSERT_EQ(CallRow("CWROcr"), 1);
  EXPECT_TRUE(EngineLogged("ZubOcrJobFree(job=" + Job() + ") -> 1"));
  // The number is unchanged, so the second run took the kept job and made no new one.
  EXPECT_EQ(control.LastJob(), job);
}

TEST_F(OcrWrapperTest, AJobNeverRunIsFreedWithTheWrapper) {
  ASSERT_EQ(SetText("OCRInput", "scan.tif"), 1);
  // Releasing the container's handle destroys the wrapper, whose destructor frees the waiting job.
  std::vector<CArgument> cells = Cells("releaseHandle", nullptr, 3);
  ASSERT_EQ(Run(cells), 1);
  EXPECT_TRUE(EngineLogged("ZubOcrJobFree(job=" + Job() + ") -> 1")) << EngineLog();
}

// A plain property read is refused even for a name that can be written. Versions come back by
// selecting a row and reading its result.
TEST_F(OcrWrapperTest, OnlyTheRemoteCallIsReadAndTheVersionsComeThroughIt) {
  EXPECT_EQ(GetText("OCRInput"), "<failed>");
  int32_t value = 0;
  EXPECT_EQ(GetNumber("CWRExecute", &value), 0);  // nothing selected
  EXPECT_EQ(ReadRow("CWROcrGetVersion", &value), 1);
  EXPECT_EQ(value, 0x0405);
  EXPECT_EQ(ReadRowText("CWROcrGetVersionText"), "OCR stand-in 4.5");
  EXPECT_EQ(SetText("CWRFunction", "CWRNoSuchRow"), 0);
}

TEST_F(OcrWrapperTest, BinaryAndSecretValuesAreNotTracedAsText) {
  // The length is given explicitly, so the value is taken as 5 bytes and not as a text ending at a
  // zero.
  ASSERT_EQ(SetBytes("OCRImage", std::string("\x01\x02\x03\x04\x05", 5)), 1);
  EXPECT_TRUE(log.Contains("COcrWrapper::SetProperty(Property=\"OCRImage\",Value=[5 bytes])"));
  ASSERT_EQ(SetNumber("OCRDpi", 300), 1);
  EXPECT_TRUE(log.Contains("COcrWrapper::SetProperty(Property=\"OCRDpi\",Value=300)"));
  ASSERT_EQ(SetText("OCRPdfPassword", "geheim42"), 1);
  EXPECT_FALSE(log.Contains("geheim42"));
  EXPECT_TRUE(log.Contains("COcrWrapper::SetProperty(Property=\"OCRPdfPassword\",Value=<secret, 8 bytes>)"));
  EXPECT_EQ(control.GetText(control.LastJob(), "PdfPassword"), std::string("geheim42"));
  // A number is logged as its size of 4 bytes, since even its digits would give the secret away.
  ASSERT_EQ(SetNumber("OCRSecretPin", 4711), 1);
  EXPECT_FALSE(log.Contains("4711"));
  EXPECT_TRUE(log.Contains("COcrWrapper::SetProperty(Property=\"OCRSecretPin\",Value=<secret, 4 bytes>)"));
}

}  // namespace
