// The pad wrapper against the pad stand-in engine: in its job form in this
// process, handle-less in a child process (the loader keeps the first library
// it loaded for the life of the process).
#include "wrappers/pad/CPadWrapper.h"

// Before Xlib, whose macros clash with gtest's names.
#include "wrappers/testing/EngineJobTestSupport.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "transport/TestProcess.h"

namespace {

constexpr int32_t kBorder = 2;  // the stand-in's pad window border

class PadWrapperTest : public enginejobtest::EngineJobTest {
 protected:
  PadWrapperTest() : EngineJobTest("pad", "pad") {}
  void SetUp() override {
    EngineJobTest::SetUp();
    MakeWrapper();
  }
  // The container makes its wrapper, and with it the engine job, on first use.
  void MakeWrapper() {
    int32_t window = 0;
    ASSERT_EQ(GetNumber("Hwnd", &window), 1);
  }
  // The engine job of the current container's wrapper.
  std::string Job() const { return std::to_string(control.LastJob()); }
};

TEST_F(PadWrapperTest, NamedCallsReachTheirOwnContainerAndJobRowsTakeTheJob) {
  const std::string first = Job();
  for (const auto& [name, value] : {std::pair{"StartSignatureHwnd", 11}, {"StartSignatureX", 1}, {"CPAStartSignatureY", 2},
                                    {"CWRPadStartSignatureW", 3}, {"StartSignatureH", 4}}) {
    ASSERT_EQ(SetNumber(name, value), 1) << name;
  }
  ASSERT_EQ(CallRow("CWRPadStartSignature"), 1);
  EXPECT_TRUE(EngineLogged("ZubPadJobStartSignature(job=" + first + ",window=11,x=1,y=2,w=3,h=4)")) << EngineLog();

  // A second container: its own parameters, also under the stub's job name.
  NewContainer();
  MakeWrapper();
  const std::string second = Job();
  ASSERT_NE(first, second);
  ASSERT_EQ(SetNumber("StartSignatureHwnd", 22), 1);
  ASSERT_EQ(CallRow("CWRPadJobStartSignature"), 1);
  EXPECT_TRUE(EngineLogged("ZubPadJobStartSignature(job=" + second + ",window=22,x=0,y=0,w=0,h=0)")) << EngineLog();

  // Plain names with a job twin, and job rows named directly, take the job.
  int32_t value = -1;
  EXPECT_EQ(ReadRow("CWRPadGetLastError", &value), 1);
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(EngineLogged("ZubPadJobGetError(job=" + second + ",out=set)"));
  EXPECT_TRUE(log.Contains("verwende Jobhandle " + second));
  for (const char* row : {"CWRPadIsPadAvailable", "CWRPadJobIsPadAvailable"}) {
    control.ClearLog();
    EXPECT_EQ(CallRow(row), 1) << row;
    EXPECT_TRUE(EngineLogged("ZubPadJobIsPadAvailable(job=" + second + ")")) << row;
  }
  EXPECT_EQ(ReadRow("CWRPadGetVersion", &value), 1);
  EXPECT_EQ(value, 0x0809);
  EXPECT_EQ(SetText("CWRFunction", "CWRPadNoSuchRow"), 0);
  EXPECT_TRUE(log.Contains("CPadWrapper::SetProperty(Handle=" + std::to_string(handle) +
                           ",Property=\"CWRFunction\",Value=\"CWRPadNoSuchRow\")"));
}

TEST_F(PadWrapperTest, TheSignatureRecordTravelsFieldByField) {
  for (const auto& [name, text] : {std::pair{"AddSignaturePadId", "P1"}, {"AddSignatureTempPath", "/tmp/t"},
                                   {"AddSignatureFileName", "a.pdf"}, {"AddSignatureBioData", "bd"},
                                   {"AddSignatureReason", "Grund"}, {"AddSignatureName", "M\xFCller"}}) {
    ASSERT_EQ(SetText(name, text), 1) << name;
  }
  for (const auto& [name, value] : {std::pair{"AddSignaturePageNr", 2}, {"AddSignatureX", 5}, {"AddSignatureY", 6},
                                    {"AddSignatureW", 7}, {"AddSignatureH", 8}}) {
    ASSERT_EQ(SetNumber(name, value), 1) << name;
  }
  ASSERT_EQ(CallRow("CWRPadAddSignature"), 1);
  EXPECT_TRUE(EngineLogged("ZubPadJobAddSignature(job=" + Job() +
                           ",PadId=P1,TempPath=/tmp/t,FileName=a.pdf,PageNr=2,X=5,Y=6,W=7,H=8,BioData=bd,"
                           "Reason=Grund,Name=M\xFCller)"))
      << EngineLog();

  ASSERT_EQ(SetText("GetSignDataFileName", "doc.pdf"), 1);
  ASSERT_EQ(SetText("GetSignDataPadId", "mine"), 1);
  ASSERT_EQ(SetText("GetSignDataReason", "old"), 1);
  ASSERT_EQ(SetNumber("GetSignDataSigNr", 4), 1);
  ASSERT_EQ(CallRow("CWRPadGetSignData"), 1);
  // Only the record's first three texts go in.
  EXPECT_TRUE(EngineLogged("ZubPadJobGetSignData(job=" + Job() +
                           ",file=doc.pdf,PadId=mine,TempPath=(null),FileName=(null),PageNr=0,X=0,Y=0,W=0,H=0,"
                           "BioData=(null),Reason=(null),Name=(null),signNr=4,count=0)"))
      << EngineLog();
  const std::pair<const char*, const char*> texts[] = {
      {"GetSignDataPadId", "PAD-7"},        {"GetSignDataTempPath", "/tmp/sign"}, {"GetSignDataFileName2", "vertrag.pdf"},
      {"GetSignDataBioData", "bio-7"},      {"GetSignDataReason", "Zustimmung"},  {"CPAGetSignDataName", "Meier"}};
  for (const auto& [name, text] : texts) EXPECT_EQ(GetText(name), text) << name;
  const std::pair<const char*, int32_t> numbers[] = {
      {"GetSignDataPageNr", 3}, {"GetSignDataX", 10},        {"GetSignDataY", 20},
      {"GetSignDataW", 30},     {"GetSignDataH", 40},        {"GetSignDataSignNr", 5},
      {"GetSignDataSignsInDocCount", 5}};
  for (const auto& [name, expected] : numbers) {
    int32_t value = -1;
    EXPECT_EQ(GetNumber(name, &value), 1) << name;
    EXPECT_EQ(value, expected) << name;
  }
  // The count is the engine's: a write answers 1 and changes nothing.
  EXPECT_EQ(SetNumber("GetSignDataSignsInDocCount", 9), 1);
  int32_t count = 0;
  EXPECT_EQ(GetNumber("GetSignDataSignsInDocCount", &count), 1);
  EXPECT_EQ(count, 5);
  ASSERT_EQ(CallRow("CWRPadGetSignsInDocCount"), 1);
  EXPECT_TRUE(EngineLogged("ZubPadJobGetSignData(job=" + Job() + ",file=doc.pdf,record=null,signNr=null,count=5)"));
}

TEST_F(PadWrapperTest, BioDataIsCopiedOnlyWithinTheLengthsChecked) {
  ASSERT_EQ(SetText("GetBioDataBioData", "ab"), 1);
  EXPECT_EQ(GetBytes("GetBioDataBioData"), std::string("ab\0\0", 4));
  int32_t length = 0;
  ASSERT_EQ(GetNumber("GetBioDataMaxLen", &length), 1);
  EXPECT_EQ(length, 3);
  // A length the client writes beyond the data copies nothing.
  ASSERT_EQ(SetNumber("GetBioDataMaxLen", 1000), 1);
  EXPECT_EQ(GetBytes("GetBioDataBioData"), "<failed>");
  ASSERT_EQ(SetNumber("GetBioDataMaxLen", -2), 1);
  EXPECT_EQ(GetBytes("GetBioDataBioData"), "<failed>");

  control.SetText(control.LastJob(), "StandIn.BioData", "xyz123");
  ASSERT_EQ(CallRow("CWRPadGetBioData"), 1);
  EXPECT_EQ(GetBytes("GetBioDataBioData"), std::string("xyz123\0", 7));
  EXPECT_TRUE(EngineLogged("ZubPadJobGetBioData(job=" + Job() + ",buffer=set,length=6)"));

  // Lengths the engine reports that no buffer may take: nothing kept.
  const std::pair<const char*, int32_t> bad[] = {
      {"StandIn.BioLength", -1}, {"StandIn.BioLength", 0x7FFFFFFF}, {"StandIn.BioFilled", 100}};
  for (const auto& [name, value] : bad) {
    SCOPED_TRACE(std::string(name) + "=" + std::to_string(value));
    control.SetInt(control.LastJob(), "StandIn.BioLength", 6);
    control.SetInt(control.LastJob(), "StandIn.BioFilled", 6);
    control.SetInt(control.LastJob(), name, value);
    EXPECT_EQ(CallRow("CWRPadGetBioData"), 0);
    EXPECT_EQ(GetBytes("GetBioDataBioData"), "");
    ASSERT_EQ(GetNumber("GetBioDataMaxLen", &length), 1);
    EXPECT_EQ(length, 0);
  }
  // Bytes as many as sent, text or not.
  ASSERT_EQ(SetBytes("GetBioDataBioData", std::string("\x01\x00\x02", 3)), 1);
  EXPECT_EQ(GetBytes("GetBioDataBioData"), std::string("\x01\x00\x02\x00\x00", 5));
}

TEST_F(PadWrapperTest, FixedTextsRefuseWhatDoesNotFitAndParametersAreNumbers) {
  const std::string fits(254, 'f');
  ASSERT_EQ(SetText("DrawSignatureFileName", fits.c_str()), 1);
  EXPECT_EQ(SetText("DrawSignatureFileName", std::string(255, 'g').c_str()), 0);
  EXPECT_TRUE(log.Contains("CPadWrapper::SetProperty failed"));
  EXPECT_EQ(SetText("DrawSignatureFileName", nullptr), 1);  // changes nothing
  ASSERT_EQ(SetNumber("DrawSignatureSigNr", 2), 1);
  ASSERT_EQ(SetNumber("DrawSignatureInRealtime", 1), 1);
  ASSERT_EQ(CallRow("CWRPadDrawSignature"), 1);
  EXPECT_TRUE(EngineLogged("ZubPadJobDrawSignature(job=" + Job() + ",window=0,x=0,y=0,w=0,h=0,file=" + fits +
                           ",signNr=2,realtime=1)"));
  EXPECT_EQ(SetText("StartSignatureX", "5"), 0);
  EXPECT_EQ(SetText("DeviceDataProperty", std::string(256, 'd').c_str()), 0);

  ASSERT_EQ(SetText("InitProvider", nullptr), 1);
  ASSERT_EQ(CallRow("CWRPadPadInit"), 1);
  EXPECT_TRUE(EngineLogged("ZubPadJobInit(job=" + Job() + ",provider=none)"));
  ASSERT_EQ(SetText("HasDocumentChangedFileName", "doc.pdf"), 1);
  ASSERT_EQ(CallRow("CWRPadHasDocumentChanged"), 1);
  int32_t change = 0;
  ASSERT_EQ(GetNumber("HasDocumentChangedChangeValue", &change), 1);
  EXPECT_EQ(change, 1);

  // Other names are the engine's, with or without a prefix.
  ASSERT_EQ(SetText("CPAColor", "rot"), 1);
  EXPECT_EQ(control.GetText(control.LastJob(), "Color"), std::string("rot"));
  const std::string line = "SetProperty(Handle=" + std::to_string(handle) + ",Property=Color,Value=\"rot\")";
  const std::vector<std::string> messages = log.Messages();
  EXPECT_EQ(std::count(messages.begin(), messages.end(), line), 1);
  EXPECT_EQ(GetText("CWRPadColor"), "rot");
  ASSERT_EQ(SetNumber("CallbackUserdata", 1), 1);
  EXPECT_NE(control.GetPointer(control.LastJob(), "CallbackPointer"), 0);
  ASSERT_EQ(SetNumber("CallbackUserdata", 0), 1);
  EXPECT_EQ(control.GetPointer(control.LastJob(), "CallbackPointer"), 0);
}

TEST_F(PadWrapperTest, ThePadWindowMovesWhenItsHeightIsWritten) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY";
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const int32_t parentX = 5000 + getpid() % 1000;
  const int32_t parentY = 800;
  const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), parentX, parentY, 500, 300, 0, 0, 0);
  XSync(display, False);
  const auto found = [&](int32_t a_Left, int32_t a_Top, int32_t a_Width, int32_t a_Height) {
    return CWrapper::FindWindowByRect(parent, "ZubPad", parentX + a_Left, parentY + a_Top, parentX + a_Left + a_Width,
                                      parentY + a_Top + a_Height);
  };
  ASSERT_EQ(SetNumber("RegisterWindowHwnd", static_cast<int32_t>(parent)), 1);
  ASSERT_EQ(SetNumber("RegisterWindowX", 10), 1);
  ASSERT_EQ(SetNumber("RegisterWindowY", 20), 1);
  ASSERT_EQ(SetNumber("RegisterWindowW", 200), 1);
  ASSERT_EQ(SetNumber("RegisterWindowH", 100), 1);
  ASSERT_EQ(CallRow("CWRPadRegisterWindow"), 1);
  int32_t window = 0;
  ASSERT_EQ(GetNumber("Hwnd", &window), 1);
  EXPECT_TRUE(log.Contains("GetProp Hwnd"));
  ASSERT_EQ(found(10, 20, 200 + 2 * kBorder, 100 + 2 * kBorder), static_cast<platform::WindowHandle>(window));

  ASSERT_EQ(SetNumber("Xpos", 50), 1);
  EXPECT_EQ(found(10, 20, 200 + 2 * kBorder, 100 + 2 * kBorder), static_cast<platform::WindowHandle>(window));
  ASSERT_EQ(SetNumber("Ypos", 60), 1);
  ASSERT_EQ(SetNumber("Width", 120), 1);
  ASSERT_EQ(SetNumber("Height", 40), 1);
  EXPECT_EQ(found(50 - kBorder, 60 - kBorder, 120, 40), static_cast<platform::WindowHandle>(window));

  ASSERT_EQ(SetNumber("UnRegisterWindowHwnd", window), 1);
  ASSERT_EQ(CallRow("CWRPadUnRegisterWindow"), 1);
  EXPECT_EQ(found(50 - kBorder, 60 - kBorder, 120, 40), 0u);
  XDestroyWindow(display, parent);
  XCloseDisplay(display);
}

TEST_F(PadWrapperTest, TheEngineJobIsFreedWithTheWrapper) {
  const std::string job = Job();
  std::vector<CArgument> cells = Cells("releaseHandle", nullptr, 3);
  ASSERT_EQ(Run(cells), 1);
  EXPECT_TRUE(EngineLogged("ZubPadJobFree(job=" + job + ") -> 1"));
  EXPECT_TRUE(log.Contains("gebe Pad-Handle " + job + " frei"));
  EXPECT_TRUE(log.Contains("verwende Pad-Handle " + job));
}

// A library without the job form and without ZubPadInit: every other export
// is bound and the handle-less form is used.
KELVU_CHILD_ROLE(plainPadEngine) {
  testlog::LogCapture log;
  CHandleManager manager{0};
  g_handleManager = &manager;
  manager.SetNativeLibPath(args.at(0).c_str());
  platform::LibraryHandle engine = nullptr;
  StandInClient control;
  CHILD_EXPECT(CWrapper::LoadModule("pad", &engine) && control.Bind(engine));
  const auto job = [](const char* a_pCode, const char* a_pName, auto a_Fill) {
    std::vector<CArgument> cells(5);
    cells[0].SetString(a_pCode);
    cells[1].SetLong(0);
    cells[2].SetString("pad");
    cells[3].SetString(a_pName);
    a_Fill(cells[4]);
    return CWrapper::Execute(5, cells.data(), nullptr, 0);
  };
  const auto text = [](const char* a_pText) { return [a_pText](CArgument& a_Cell) { a_Cell.SetString(a_pText); }; };
  const auto number = [](int32_t a_Value) { return [a_Value](CArgument& a_Cell) { a_Cell.SetInt(a_Value); }; };
  CHILD_EXPECT(job("setIntProperty", "StopSignatureHwnd", number(5)) == 1);
  CHILD_EXPECT(log.Contains("verwende altes pad-Interface (ohne pad-Handle)"));
  CHILD_EXPECT(job("setStringProperty", "CWRFunction", text("CWRPadStopSignature")) == 1);
  CHILD_EXPECT(job("setIntProperty", "CWRExecute", number(0)) == 1);
  CHILD_EXPECT(std::string(control.CallLog()).find("ZubPadStopSignature(job=0,window=5)\n") != std::string::npos);
  // No job twin without the job form, and a missing export answers 0.
  CHILD_EXPECT(job("setStringProperty", "CWRFunction", text("CWRPadGetLastError")) == 0);
  CHILD_EXPECT(job("setStringProperty", "CWRFunction", text("CWRPadPadInit")) == 1);
  CHILD_EXPECT(job("setIntProperty", "CWRExecute", number(0)) == 0);
  CHILD_EXPECT(job("setStringProperty", "Color", text("blau")) == 1);
  CHILD_EXPECT(std::string(control.GetText(0, "Color")) == "blau");
  g_handleManager = nullptr;
  return 0;
}

TEST(PadWrapperLibrary, WithoutTheJobFormEveryOtherExportIsBound) {
  EXPECT_EQ(RunChild("plainPadEngine", {KELVU_STANDIN_DIR "pad-plain/"}), 0);
}

}  // namespace
