/*
 * Runs a thread's error state against real trace files and compares the bytes that reach the disk.
 * A typical test points the environment variable at a file in its own directory, stores a new
 * CError in g_ErrorThreadVar, opens the trace, calls the static writers, closes the trace and only
 * then reads the file back. That order matters, because the constructor configures the trace
 * writer and closing adds the last line. Checks that depend on process-wide state, a second
 * process, a possible hang or a resource limit run as child roles, which get their paths as
 * arguments and answer 0 on success.
 */
#include "base/CError.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/TestErrorState.h"
#include "tests/naming/CaseName.h"
#include "transport/TestProcess.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kVariable = kTestTraceVariable;

uint32_t ThreadId() { return static_cast<uint32_t>(gettid()); }

// The error state as the renderer creates it for a thread.
CError* NewError(uint32_t a_ThreadId = ThreadId()) {
  // The version number shows up in the header line as (0x01120006), and the tag 't' with the
  // thread id forms per-thread names such as render-t4711.trc. Storing the object in the thread
  // variable does not free it later; the child roles delete it themselves.
  return new CError(nullptr, "ZUB renderer", "1.12.6/MT M11", 0x01120006, kVariable, a_ThreadId, 't', nullptr, 0);
}

// The lines of a trace file without their CR LF; a line without CR LF fails.
std::vector<std::string> TraceLines(const fs::path& a_Path) {
  const std::string t_Text = ReadAll(a_Path);
  std::vector<std::string> t_Lines;
  size_t t_Start = 0;
  for (size_t t_End; (t_End = t_Text.find("\r\n", t_Start)) != std::string::npos; t_Start = t_End + 2) {
    t_Lines.push_back(t_Text.substr(t_Start, t_End - t_Start));
  }
  // The loop stops at the last CR LF, so an unfinished line shows here as a rest. A lone line feed
  // does not end a line; it stays inside the returned text.
  EXPECT_EQ(t_Start, t_Text.size()) << "text after the last CR LF";
  return t_Lines;
}

// A line's message, behind its number and time stamp; "" when the prefix is wrong.
std::string Message(const std::string& a_Line, int a_Number) {
  static const std::regex s_Prefix(R"(^ *(\d+) \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d,\d{3} )");
  std::smatch t_Match;
  // A wrong number is treated like a malformed prefix. The placeholder equals no expected message,
  // so the comparison in the test fails and prints it. For "   2 06.10.2014 13:10:42,123 plain 1"
  // and number 2 the result is "plain 1".
  if (!std::regex_search(a_Line, t_Match, s_Prefix) || std::stoi(t_Match[1]) != a_Number) return "<bad prefix>";
  return t_Match.suffix();
}

// Reads the number from the line itself and hands it to Message, so the form of the prefix is
// checked but not the sequence. Tests that care about numbering call Message with the number they
// expect.
std::vector<std::string> Messages(const fs::path& a_Path) {
  std::vector<std::string> t_Messages;
  for (const std::string& t_Line : TraceLines(a_Path)) {
    const auto t_Space = t_Line.find_first_not_of(' ');
    t_Messages.push_back(Message(t_Line, std::atoi(t_Line.c_str() + t_Space)));
  }
  return t_Messages;
}

// The day is padded with a blank to two characters, as in "Oct  6 2014", hence the blank in the
// character class.
const std::regex kHeader(R"(ZUB renderer Version 1\.12\.6/MT M11 \(0x01120006\) vom [A-Z][a-z]{2} [ 1-3]\d \d{4}, \d\d:\d\d:\d\d)");

// Each test names its own trace file and makes the error state itself.
class CErrorTest : public TestErrorSlot {
 protected:
  // Points the variable at a_Name in the test directory.
  fs::path Configure(const char* a_pName, const char* a_pLevel = nullptr) {
    // The variable's value is the path, optionally followed by a semicolon and the level name.
    // Call this before InstallError: a CError that exists already has its trace writer configured.
    const fs::path t_Path = m_Dir / a_pName;
    std::string t_Value = t_Path.string();
    if (a_pLevel != nullptr) t_Value += std::string(";") + a_pLevel;
    setenv(kVariable, t_Value.c_str(), 1);
    return t_Path;
  }
  // A failing ASSERT leaves only this helper, not the test that called it.
  void InstallError() { ASSERT_EQ(g_ErrorThreadVar.Set(NewError()), 1); }
  void DropError() { CloseTrace(); }
};

TEST_F(CErrorTest, TraceFileFromTheVariableHasHeaderAndNumberedLines) {
  const fs::path t_Path = Configure("render.trc");
  InstallError();
  ASSERT_EQ(CError::OpenTraceFile(), 1);
  EXPECT_EQ(CError::IsTraceOpen(), 1);
  EXPECT_EQ(CError::Trace("plain %d", 1), 1);
  EXPECT_EQ(CError::Info("info %s", "x"), 1);
  EXPECT_EQ(CError::WriteLine("100% literal %s"), 1);
  EXPECT_EQ(CError::WriteRaw("raw\r\n", 5), 1);
  DropError();

  const std::vector<std::string> t_Lines = TraceLines(t_Path);
  ASSERT_EQ(t_Lines.size(), 6u);
  EXPECT_TRUE(std::regex_match(Message(t_Lines[0], 1), kHeader)) << t_Lines[0];
  EXPECT_EQ(Message(t_Lines[1], 2), "plain 1");
  EXPECT_EQ(Message(t_Lines[2], 3), "info x");
  EXPECT_EQ(Message(t_Lines[3], 4), "100% literal %s");
  EXPECT_EQ(t_Lines[4], "raw");
  // Raw bytes get no prefix and use up no number, so the sixth line of the file carries number 5.
  EXPECT_EQ(Message(t_Lines[5], 5), "Trace closed.");
  EXPECT_EQ(t_Lines[1].substr(0, 5), "   2 ") << "line numbers are %4d and a blank";
  struct stat t_Stat;
  ASSERT_EQ(stat(t_Path.c_str(), &t_Stat), 0);
  EXPECT_EQ(t_Stat.st_mode & 0777, 0600u);
}

// Which writers reach the file for each configured level.
struct LevelCase {
  const char* level;
  bool error, warning, info, normal;
};

class CErrorLevelTest : public CErrorTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(CErrorLevelTest, LevelDecidesWhichLinesAreWritten) {
  const LevelCase& t_Case = GetParam();
  const fs::path t_Path = Configure("level.trc", t_Case.level);
  InstallError();
  ASSERT_EQ(CError::OpenTraceFile(), 1);
  CError::Error("E");
  CError::Warning("W");
  CError::Info("I");
  CError::Trace("N");
  CError::WriteLine("L");
  DropError();
  std::string t_Seen;
  for (const std::string& t_Line : TraceLines(t_Path)) {
    // Picks out lines whose last character stands alone behind a blank, which are the one-letter
    // messages. The header ends in a time and the closing line in "closed.", so neither adds a
    // letter.
    if (t_Line.size() > 1 && t_Line[t_Line.size() - 2] == ' ') t_Seen += t_Line.back();
  }
  std::string t_Expected;
  if (t_Case.error) t_Expected += "E";
  if (t_Case.warning) t_Expected += "W";
  if (t_Case.info) t_Expected += "I";
  if (t_Case.normal) t_Expected += "NL";
  EXPECT_EQ(t_Seen, t_Expected);
}

// Level names are matched without regard to case, and a missing or unknown name writes everything.
// Trace and WriteLine share one level, so they appear or vanish together.
INSTANTIATE_TEST_SUITE_P(Levels, CErrorLevelTest,
                         ::testing::Values(LevelCase{nullptr, true, true, true, true},
                                           LevelCase{"info", true, true, true, false},
                                           LevelCase{"InFo", true, true, true, false},
                                           LevelCase{"ERROR", true, false, false, false},
                                           LevelCase{"debug", true, true, true, true},
                                           LevelCase{"nonsense", true, true, true, true}),
                         [](const ::testing::TestParamInfo<LevelCase>& a_Info) {
                           return testnaming::CaseName(a_Info.param.level != nullptr ? a_Info.param.level : "unset",
                                                       a_Info.index);
                         });

TEST_F(CErrorTest, FirstErrorStaysCurrentUntilStored) {
  const fs::path t_Path = Configure("errors.trc");
  InstallError();
  ASSERT_EQ(CError::OpenTraceFile(), 1);
  CError* t_pError = CError::Get();
  // Error 121 becomes current; 3 and 4 arrive while it is set and are only traced. StoreLastError
  // moves 121 to the last error and clears the current one, so 99 can take its place. The error
  // count still reaches 4, because it counts the traced lines and not the errors kept.
  EXPECT_EQ(CError::SetError(121, "..\\AFile", 10, nullptr), 0);
  EXPECT_EQ(CError::SetError(3, "..\\Property", 20, "Name"), 0);
  EXPECT_EQ(CError::SetError(4, nullptr, 30, ""), 0);
  EXPECT_EQ(t_pError->GetCurrentError(), 121);
  CError::StoreLastError();
  EXPECT_EQ(t_pError->GetCurrentError(), 0);
  EXPECT_EQ(t_pError->GetLastError(), 121);
  CError::SetError(99, "..\\ZubRendererImpl", 1195, "Size");
  EXPECT_EQ(t_pError->GetCurrentError(), 99);
  EXPECT_EQ(t_pError->GetTraceFile().GetErrorCount(), 4);
  DropError();

  const std::vector<std::string> t_Messages = Messages(t_Path);
  ASSERT_EQ(t_Messages.size(), 6u);
  EXPECT_EQ(t_Messages[1], "Error: Setting error 121 in ..\\AFile(10)");
  EXPECT_EQ(t_Messages[2], "Error: Current error: 121. Additional error 3 (Name) in ..\\Property(20)");
  EXPECT_EQ(t_Messages[3], "Error: Current error: 121. Additional error  4 in (null)(30)");
  // Six lines in the file are the header, four errors and the closing line. An empty text is left
  // out like a null one, and a null source file is traced as "(null)".
  EXPECT_EQ(t_Messages[4], "Error: Setting error 99 (Size) in ..\\ZubRendererImpl(1195)");
}

TEST_F(CErrorTest, ThreadWithoutErrorStateGetsNothingAndNoCrash) {
  // No slot at all, then a slot without a value.
  for (int t_Pass = 0; t_Pass < 2; ++t_Pass) {
    // The first pass takes the slot away altogether; the second allocates it again but stores
    // nothing, so Get answers null for two different reasons. The second pass also leaves the slot
    // allocated when the test ends.
    if (t_Pass == 0) g_ErrorThreadVar.Free();
    if (t_Pass == 1) {
      ASSERT_EQ(g_ErrorThreadVar.Alloc(), 1);
    }
    EXPECT_EQ(CError::Get(), nullptr);
    EXPECT_EQ(CError::Error("x %d", 1), 0);
    EXPECT_EQ(CError::Warning("x"), 0);
    EXPECT_EQ(CError::Info("x"), 0);
    EXPECT_EQ(CError::Trace("x"), 0);
    EXPECT_EQ(CError::WriteLine("x"), 0);
    EXPECT_EQ(CError::WriteRaw("x", 1), 0);
    EXPECT_EQ(CError::SetError(121, "f", 1, "t"), 0);
    EXPECT_EQ(CError::StoreLastError(), 0);
    EXPECT_EQ(CError::SetErrorText("x"), 0);
    EXPECT_TRUE(CError::GetErrorText().IsEmpty());
    EXPECT_EQ(CError::OpenTraceFile(), 0);
    // The exception among these calls: without an error state a switch answers 1, so its result
    // does not prove that a trace is being written.
    EXPECT_EQ(CError::SwitchTraceFile("x.trc"), 1);
    EXPECT_EQ(CError::IsTraceOpen(), 0);
    EXPECT_EQ(CError::CloseTraceFile(), 0);
    EXPECT_EQ(CError::WriteSummary(), 0);
    EXPECT_EQ(CError::ResetSummary(), 0);
  }
}

TEST_F(CErrorTest, WithoutVariableTraceIsOffAndOpenSucceeds) {
  InstallError();
  // Success here means only that nothing went wrong. Whether lines are written has to be asked
  // with IsTraceOpen.
  EXPECT_EQ(CError::OpenTraceFile(), 1);
  EXPECT_EQ(CError::IsTraceOpen(), 0);
  EXPECT_EQ(CError::Trace("dropped"), 0);
  CError::SetError(29, "src", 1, nullptr);
  EXPECT_EQ(CError::Get()->GetCurrentError(), 29) << "errors are kept without a trace file";
  EXPECT_TRUE(fs::is_empty(m_Dir));
}

// The first-thread decision is process-wide, so it is watched in a fresh
// process: the first error state keeps the plain name, a second thread gets
// its own file, and from then on the first thread's new error states get
// per-thread names too.
KELVU_CHILD_ROLE(ThreadFiles) {
  const fs::path t_Dir = args.at(0);
  // A child role runs without the fixture, so it sets up the thread variable itself before the
  // first error state is stored.
  CHILD_EXPECT(g_ErrorThreadVar.Init() == 1 && g_ErrorThreadVar.Alloc() == 1);
  g_ErrorThreadVar.Set(NewError());
  CHILD_EXPECT(CError::OpenTraceFile() == 1);
  CHILD_EXPECT(CError::Trace("first thread") == 1);
  uint32_t t_OtherId = 0;
  bool t_OtherWrote = false;
  std::thread([&] {
    g_ErrorThreadVar.Set(NewError());
    t_OtherId = ThreadId();
    t_OtherWrote = CError::OpenTraceFile() == 1 && CError::Trace("second thread") == 1;
    // The slot's value belongs to this thread, so the thread has to delete its own error state
    // before it ends; the main thread's Get would not reach it.
    delete g_ErrorThreadVar.Get();
    g_ErrorThreadVar.Set(nullptr);
  }).join();
  CHILD_EXPECT(t_OtherWrote);
  // The first thread's file is still open here, so its lines must reach the disk as they are
  // written and not only on closing. Index 0 is the header.
  CHILD_EXPECT(Messages(t_Dir / "render.trc").at(1) == "first thread");
  CHILD_EXPECT(Messages(t_Dir / ("render-t" + std::to_string(t_OtherId) + ".trc")).at(1) == "second thread");
  delete g_ErrorThreadVar.Get();
  g_ErrorThreadVar.Set(NewError());
  CHILD_EXPECT(CError::OpenTraceFile() == 1);
  const std::string t_Own = (t_Dir / ("render-t" + std::to_string(ThreadId()) + ".trc")).string();
  CHILD_EXPECT(CError::Get()->GetTraceFile().GetPath() == t_Own.c_str());
  delete g_ErrorThreadVar.Get();
  return 0;
}

TEST_F(CErrorTest, ThreadsAfterTheFirstWriteTheirOwnFiles) {
  Configure("render.trc");
  EXPECT_EQ(RunChild("ThreadFiles", {m_Dir.string()}), 0);
}

TEST_F(CErrorTest, SwitchMovesToTheNewFileAndEmptyNameCloses) {
  const fs::path t_First = Configure("one.trc");
  InstallError();
  ASSERT_EQ(CError::OpenTraceFile(), 1);
  CError::Warning("kept warning");
  // Switching to the file already in use succeeds and does nothing: the four lines expected below
  // leave no room for a "New tracefile" entry naming the same file.
  EXPECT_EQ(CError::SwitchTraceFile(t_First.c_str()), 1);
  const fs::path t_Second = m_Dir / "two.trc";
  ASSERT_EQ(CError::SwitchTraceFile(t_Second.c_str()), 1);
  EXPECT_EQ(CError::Get()->GetTraceFile().GetWarningCount(), 1) << "counts survive a switch";
  CError::Trace("in two");
  EXPECT_EQ(CError::SwitchTraceFile(""), 1);
  EXPECT_EQ(CError::IsTraceOpen(), 0);
  EXPECT_EQ(CError::Trace("dropped"), 0);
  // The trace is closed already, and closing again must not add a second "Trace closed." to either
  // file.
  DropError();

  const std::vector<std::string> t_One = Messages(t_First);
  ASSERT_EQ(t_One.size(), 4u);
  EXPECT_EQ(t_One[2], "New tracefile '" + t_Second.string() + "'");
  EXPECT_EQ(t_One[3], "Trace closed.");
  const std::vector<std::string> t_Lines = TraceLines(t_Second);
  ASSERT_EQ(t_Lines.size(), 4u);
  EXPECT_TRUE(std::regex_match(Message(t_Lines[0], 1), kHeader));
  // Numbering starts afresh in the new file, but the line after the header carries 3, not 2. The
  // conflict line of a fallback file is numbered the same way.
  EXPECT_EQ(Message(t_Lines[1], 3), "Previous tracefile '" + t_First.string() + "'");
  EXPECT_EQ(Message(t_Lines[2], 4), "in two");
  EXPECT_EQ(Message(t_Lines[3], 5), "Trace closed.");
}

TEST_F(CErrorTest, SymbolicLinkAtTheTracePathIsRefused) {
  const fs::path t_Target = m_Dir / "victim";
  std::ofstream(t_Target) << "keep";
  const fs::path t_Path = Configure("render.trc");
  fs::create_symlink(t_Target, t_Path);
  InstallError();
  // Opening succeeds because the fallback names are tried after the refusal: the trace lands in
  // render-a.trc. A conflict solved this way raises no error, so the current error stays 0.
  ASSERT_EQ(CError::OpenTraceFile(), 1);
  EXPECT_EQ(CError::Get()->GetCurrentError(), 0);
  DropError();
  EXPECT_EQ(ReadAll(t_Target), "keep");
  const std::vector<std::string> t_Lines = TraceLines(m_Dir / "render-a.trc");
  ASSERT_GE(t_Lines.size(), 2u);
  EXPECT_TRUE(std::regex_match(Message(t_Lines[0], 1), kHeader));
  EXPECT_EQ(Message(t_Lines[1], 3), "Opened new trace file '" + (m_Dir / "render-a.trc").string() +
                                        "', because of a writing conflict with file '" + t_Path.string() + "'");
}

// Opening a FIFO for writing waits for a reader, for ever when none comes:
// the trace must neither wait nor write into one.
KELVU_CHILD_ROLE(FifoAtTheTracePath) {
  // Should an open wait for a reader after all, the alarm ends the child, and the parent sees a
  // failure instead of hanging.
  alarm(60);
  const fs::path t_Dir = args.at(0);
  CHILD_EXPECT(g_ErrorThreadVar.Init() == 1 && g_ErrorThreadVar.Alloc() == 1);
  g_ErrorThreadVar.Set(NewError());
  CHILD_EXPECT(CError::OpenTraceFile() == 1);
  CHILD_EXPECT(CError::Get()->GetTraceFile().GetPath() == (t_Dir / "render-a.trc").c_str());
  // A switch tries no fallback names, unlike OpenTraceFile. When it fails, the previous trace is
  // closed as well, so the thread is left without one.
  CHILD_EXPECT(CError::SwitchTraceFile((t_Dir / "other.trc").c_str()) == 0);
  CHILD_EXPECT(CError::IsTraceOpen() == 0);
  delete g_ErrorThreadVar.Get();
  // A FIFO at every name: no trace, error 17.
  for (char t_Letter = 'a'; t_Letter <= 'z'; ++t_Letter) {
    CHILD_EXPECT(mkfifo((t_Dir / ("all-" + std::string(1, t_Letter) + ".trc")).c_str(), 0600) == 0);
  }
  CHILD_EXPECT(mkfifo((t_Dir / "all.trc").c_str(), 0600) == 0);
  setenv(kVariable, (t_Dir / "all.trc").c_str(), 1);
  g_ErrorThreadVar.Set(NewError());
  CHILD_EXPECT(CError::OpenTraceFile() == 0);
  CHILD_EXPECT(CError::Get()->GetCurrentError() == CError::kNoTraceFile);
  delete g_ErrorThreadVar.Get();
  return 0;
}

TEST_F(CErrorTest, FifoAtTheTracePathIsRefusedWithoutWaiting) {
  const fs::path t_Path = Configure("render.trc");
  ASSERT_EQ(mkfifo(t_Path.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((m_Dir / "other.trc").c_str(), 0600), 0);
  EXPECT_EQ(RunChild("FifoAtTheTracePath", {m_Dir.string()}), 0) << "no reader";
  // Removes the child's fallback file, so that the lines read at the end come from this process
  // alone.
  fs::remove(m_Dir / "render-a.trc");

  // With a reader the open would succeed at once; the trace still goes to a file.
  const int t_Reader = open(t_Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(t_Reader, 0);
  InstallError();
  EXPECT_EQ(CError::OpenTraceFile(), 1);
  CError::Trace("into a file");
  DropError();
  char t_Byte;
  // Read answers 0 only when the FIFO is empty and has no writer. A byte in it would give 1, and a
  // writer still holding it open would give -1 on this non-blocking descriptor.
  EXPECT_EQ(read(t_Reader, &t_Byte, 1), 0) << "nothing written into the FIFO";
  close(t_Reader);
  EXPECT_EQ(Messages(m_Dir / "render-a.trc").at(2), "into a file");
}

TEST_F(CErrorTest, NoNameThatCanBeOpenedRaises17) {
  // The fallback names lie in the same missing directory, so they fail as well and error 17 is
  // raised.
  setenv(kVariable, (m_Dir / "missing" / "render.trc").c_str(), 1);
  InstallError();
  EXPECT_EQ(CError::OpenTraceFile(), 0);
  EXPECT_EQ(CError::Get()->GetCurrentError(), CError::kNoTraceFile);
  EXPECT_EQ(CError::IsTraceOpen(), 0);
}

// The second process opens the trace file that this one holds.
KELVU_CHILD_ROLE(OpenHeldTrace) {
  CHILD_EXPECT(g_ErrorThreadVar.Init() == 1 && g_ErrorThreadVar.Alloc() == 1);
  g_ErrorThreadVar.Set(NewError());
  CHILD_EXPECT(CError::OpenTraceFile() == 1);
  CHILD_EXPECT(CError::Trace("from the second process") == 1);
  const std::string t_Path = static_cast<const char*>(CError::Get()->GetTraceFile().GetPath());
  CHILD_EXPECT(t_Path == args.at(0));
  delete g_ErrorThreadVar.Get();
  return 0;
}

TEST_F(CErrorTest, SecondProcessWantingTheSameTraceFileTakesAnotherName) {
  const fs::path t_Path = Configure("shared.trc");
  InstallError();
  ASSERT_EQ(CError::OpenTraceFile(), 1);
  CError::Trace("from the first process");
  const fs::path t_Fallback = m_Dir / "shared-a.trc";
  // The child runs while this process has shared.trc open, which is the point of the test. The
  // four lines checked afterwards show that the child neither emptied the file nor wrote into it.
  ASSERT_EQ(RunChild("OpenHeldTrace", {t_Fallback.string()}), 0);
  CError::Trace("still mine");
  DropError();

  const std::vector<std::string> t_Mine = Messages(t_Path);
  ASSERT_EQ(t_Mine.size(), 4u);
  EXPECT_EQ(t_Mine[1], "from the first process");
  EXPECT_EQ(t_Mine[2], "still mine");
  const std::vector<std::string> t_Theirs = Messages(t_Fallback);
  ASSERT_EQ(t_Theirs.size(), 4u) << "header, conflict line (3), the line, Trace closed.";
  EXPECT_EQ(t_Theirs[2], "from the second process");
}

TEST_F(CErrorTest, SummaryListsCollectedMessagesAndCounts) {
  const fs::path t_Path = Configure("summary.trc");
  InstallError();
  ASSERT_EQ(CError::OpenTraceFile(), 1);
  CError::Error("broken %d", 1);
  CError::Warning("odd");
  CError::Info("not collected");
  ASSERT_EQ(CError::WriteSummary(), 1);
  CError::ResetSummary();
  ASSERT_EQ(CError::WriteSummary(), 1);
  DropError();
  const std::string t_Text = ReadAll(t_Path);
  const std::string t_Name = t_Path.string();
  const std::string t_Expected = " \r\nSummary:\r\n" + t_Name + " (1): broken 1 \r\n" + t_Name +
                                 " (2): odd \r\n1 error(s), 1 warning(s)\r\n \r\n";
  EXPECT_NE(t_Text.find(t_Expected), std::string::npos) << t_Text;
  EXPECT_NE(t_Text.find(" \r\nSummary:\r\n0 error(s), 0 warning(s)\r\n \r\n"), std::string::npos);
}

TEST_F(CErrorTest, CollectedMessagesAreCapped) {
  Configure("many.trc");
  InstallError();
  ASSERT_EQ(CError::OpenTraceFile(), 1);
  // Five warnings beyond the cap are counted but not collected, so a summary's totals can exceed
  // the number of messages it lists.
  for (int i = 0; i < CTraceFile::kMaxCollectedMessages + 5; ++i) CError::Warning("w %d", i);
  EXPECT_EQ(CError::Get()->GetTraceFile().GetMessages().GetSize(), CTraceFile::kMaxCollectedMessages);
  EXPECT_EQ(CError::Get()->GetTraceFile().GetWarningCount(), CTraceFile::kMaxCollectedMessages + 5);
}

TEST_F(CErrorTest, LongMessagesAreCutAtTheLineLimit) {
  const fs::path t_Path = Configure("long.trc");
  InstallError();
  ASSERT_EQ(CError::OpenTraceFile(), 1);
  const std::string t_Long(5000, 'x');
  CError::Trace("%s", t_Long.c_str());
  CError::WriteLine(t_Long.c_str());
  DropError();
  const std::vector<std::string> t_Messages = Messages(t_Path);
  ASSERT_EQ(t_Messages.size(), 4u);
  EXPECT_EQ(t_Messages[1], std::string(2047, 'x'));
  EXPECT_EQ(t_Messages[2], t_Long) << "WriteLine does not cut";
}

TEST_F(CErrorTest, ControlCharactersInValuesCannotStartALine) {
  const fs::path t_Path = Configure("escape.trc");
  InstallError();
  ASSERT_EQ(CError::OpenTraceFile(), 1);
  // The value imitates a line break followed by a complete prefix, so without escaping a reader
  // would take it for a line of its own. Control characters are shown as \r, \n, \t or \x with two
  // upper-case digits, 0x7F included, while 0xE9 passes unchanged.
  const char* const t_pForged = "v\r\n   9 06.10.2014 13:10:42,123 forged\t\x01\x7f\xe9";
  const std::string t_Shown = "v\\r\\n   9 06.10.2014 13:10:42,123 forged\\t\\x01\\x7F\xe9";
  CError::Trace("value '%s' %d", t_pForged, 5);
  CError::Error("bad %s", t_pForged);
  CError::WriteLine(t_pForged);
  CError::WriteSummary();
  // The line feed is a real part of the file name on disk; only the name shown in the trace is
  // escaped.
  const fs::path t_Next = m_Dir / "next\nname.trc";
  ASSERT_EQ(CError::SwitchTraceFile(t_Next.c_str()), 1);
  DropError();

  const std::string t_Text = ReadAll(t_Path);
  for (size_t t_At = 0; (t_At = t_Text.find('\n', t_At)) != std::string::npos; ++t_At) {
    ASSERT_TRUE(t_At > 0 && t_Text[t_At - 1] == '\r') << "a line ends without CR LF at " << t_At << ":\n" << t_Text;
  }
  const std::vector<std::string> t_Lines = TraceLines(t_Path);
  ASSERT_GE(t_Lines.size(), 10u);
  EXPECT_EQ(Message(t_Lines[1], 2), "value '" + t_Shown + "' 5");
  EXPECT_EQ(Message(t_Lines[2], 3), "bad " + t_Shown);
  EXPECT_EQ(Message(t_Lines[3], 4), t_Shown);
  EXPECT_EQ(t_Lines[6], t_Path.string() + " (2): bad " + t_Shown + " ") << "the summary's collected message";
  EXPECT_EQ(Message(t_Lines[9], 5), "New tracefile '" + (m_Dir / "next\\nname.trc").string() + "'");
}

// A listener that records what the trace writer tells it.
class RecordingListener : public CTraceListener {
 public:
  // The listener is handed over and deleted by its new owner, so it records into a vector kept by
  // the test. That vector has to outlive the error state or scope that holds the listener.
  explicit RecordingListener(std::vector<std::string>& a_Paths) : m_Paths(a_Paths) {}
  CTraceScope* GetOwner() override { return m_pOwner; }
  void SetOwner(CTraceScope* a_pOwner) override { m_pOwner = a_pOwner; }
  void NotifyPath(const CEString& a_Path) override { m_Paths.push_back(static_cast<const char*>(a_Path)); }
  CEString GetName() override { return "job 7"; }

 private:
  std::vector<std::string>& m_Paths;
  CTraceScope* m_pOwner = nullptr;
};

TEST_F(CErrorTest, ListenerHearsThePathAndNamesTheSummaryOfItsScope) {
  const fs::path t_Path = Configure("listened.trc");
  std::vector<std::string> t_Paths;
  ASSERT_EQ(g_ErrorThreadVar.Set(new CError(new RecordingListener(t_Paths), "ZUB renderer", "1.12.6/MT M11",
                                            0x01120006, kVariable, ThreadId(), 't', nullptr, 0)),
            1);
  ASSERT_EQ(CError::OpenTraceFile(), 1);
  EXPECT_EQ(t_Paths, std::vector<std::string>{t_Path.string()});
  std::vector<std::string> t_ScopePaths;
  {
    // The scope's destructor writes the summary, headed by the listener's name "job 7", so the
    // inner block must end before DropError closes the trace. The scope gets a listener of its own
    // because it deletes the one it is given.
    CTraceScope t_Scope(CError::Get(), new RecordingListener(t_ScopePaths));
    CError::Error("in scope");
  }
  DropError();
  const std::string t_Text = ReadAll(t_Path);
  EXPECT_NE(t_Text.find(" (1): in scope \r\njob 7 - 1 error(s), 0 warning(s)\r\n \r\n"), std::string::npos) << t_Text;
}

// A trace write that fails is reported through the same trace writer, which
// is busy: the report is dropped instead of recursing, and the error stays.
KELVU_CHILD_ROLE(TraceOnFullDisk) {
  // Exceeding the file size limit would otherwise end the process by signal. With the signal
  // ignored, the write fails with "File too large" and the error path can be observed.
  signal(SIGXFSZ, SIG_IGN);
  const rlimit t_Limit{300, 300};
  CHILD_EXPECT(setrlimit(RLIMIT_FSIZE, &t_Limit) == 0);
  CHILD_EXPECT(g_ErrorThreadVar.Init() == 1 && g_ErrorThreadVar.Alloc() == 1);
  g_ErrorThreadVar.Set(NewError());
  CHILD_EXPECT(CError::OpenTraceFile() == 1);
  CHILD_EXPECT(CError::Get()->GetCurrentError() == 0);
  // The header fits into the 300 bytes, but 400 more do not. The file is filled to the limit and
  // the write answers 0. The trace stays open after the failure, so IsTraceOpen says nothing about
  // whether later lines arrive; they fail too.
  CHILD_EXPECT(CError::Trace("%s", std::string(400, 'x').c_str()) == 0);
  CHILD_EXPECT(CError::Get()->GetCurrentError() == 121);
  const std::string t_Expected = "Cannot write into the " + args.at(0) + " file: File too large.";
  CHILD_EXPECT(CError::GetErrorText() == t_Expected.c_str());
  CHILD_EXPECT(CError::Trace("later") == 0);
  CHILD_EXPECT(CError::IsTraceOpen() == 1);
  delete g_ErrorThreadVar.Get();
  return 0;
}

TEST_F(CErrorTest, FailedTraceWriteRaisesAFileErrorWithoutRecursion) {
  const fs::path t_Path = Configure("full.trc");
  EXPECT_EQ(RunChild("TraceOnFullDisk", {t_Path.string()}), 0);
  EXPECT_EQ(fs::file_size(t_Path), 300u) << "the line was written as far as it went";
}

// With thread id 0 the name stays as it is; with 4711 and 't' the suffix goes before the last dot
// of the last component. A dot in a directory name does not count as an extension. A name that
// already ends in exactly this suffix is kept, but "-t47110" is a different id and gets "-t4711"
// added, and a match in a directory name is ignored.
TEST(CTraceFileTest, ThreadFileNameIsFormedInTheLastComponent) {
  CTraceFile t_Plain(nullptr);
  t_Plain.Configure("p", "v", 1, nullptr, 0, '0');
  CTraceFile t_Thread(nullptr);
  t_Thread.Configure("p", "v", 1, nullptr, 4711, 't');
  // Longer than the 2047 characters at which a formatted message is cut, so the name must not be
  // built under that limit.
  const std::string t_Long = "/tmp/" + std::string(3000, 'd') + "/render.trc";
  const struct {
    CTraceFile* trace;
    std::string path;
    std::string name;
  } t_Cases[] = {
      {&t_Plain, "/var/log/render.trc", "/var/log/render.trc"},
      {&t_Thread, "/var/log/render.trc", "/var/log/render-t4711.trc"},
      {&t_Thread, "/var/log.d/render", "/var/log.d/render-t4711"},
      {&t_Thread, "/var/log/render.old.trc", "/var/log/render.old-t4711.trc"},
      {&t_Thread, "/var/log/render-t4711.trc", "/var/log/render-t4711.trc"},
      {&t_Thread, "/var/log/render-t47110.trc", "/var/log/render-t47110-t4711.trc"},
      {&t_Thread, "/var/log/r-t47110-t4711.trc", "/var/log/r-t47110-t4711.trc"},
      {&t_Thread, "/var/x-t4711/render.trc", "/var/x-t4711/render-t4711.trc"},
      {&t_Thread, "C:\\log\\render.trc", "C:\\log\\render-t4711.trc"},
      {&t_Thread, t_Long, t_Long.substr(0, t_Long.size() - 4) + "-t4711.trc"},
  };
  for (const auto& t_Case : t_Cases) {
    CEString t_Name;
    ASSERT_EQ(t_Case.trace->MakeThreadFileName(t_Name, t_Case.path.c_str()), 1) << t_Case.path;
    EXPECT_EQ(std::string(static_cast<const char*>(t_Name)), t_Case.name);
  }
}

TEST(CTraceFileTest, ElapsedTimeReadsHoursMinutesSecondsAndMilliseconds) {
  int64_t t_Seconds = 0;
  int32_t t_Nanoseconds = 0;
  CTraceFile::Now(t_Seconds, t_Nanoseconds);
  EXPECT_EQ(t_Nanoseconds % 1000000, 0);
  // 3661 seconds are 1 hour, 1 minute and 1 second, which reads "1:01:01" plus milliseconds. The
  // pattern also accepts 02, because the clock may pass into the next second between Now and this
  // call.
  const std::string t_Text = static_cast<const char*>(CTraceFile::FormatElapsed(t_Seconds - 3661, t_Nanoseconds));
  EXPECT_TRUE(std::regex_match(t_Text, std::regex(R"(1:01:0[12],\d{3})"))) << t_Text;
}

}  // namespace
