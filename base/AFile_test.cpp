/*
 * Runs AFile against real files, pipes and a FIFO, and checks the returned values together with
 * the bytes on disk and what reached the error state and the trace. AFileTest gives its tests a
 * directory beside the trace file and helpers to look at both. Open modes and line ends are tables
 * run through one test body each, while the permission case runs in a child process that can give
 * up its rights. Expected messages and codes are spelled out in full, so a change to a format in
 * AFile.cpp shows up here.
 */
#include "base/AFile.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/CError.h"
#include "base/TestErrorState.h"
#include "transport/TestProcess.h"

namespace {

namespace fs = std::filesystem;

void WriteAll(const fs::path& a_Path, const std::string& a_Bytes) {
  // The temporary stream is closed at the end of the statement, so the bytes are in the file when
  // this returns; an earlier content is replaced.
  std::ofstream(a_Path, std::ios::binary) << a_Bytes;
}

// A directory for the files beside the trace file, traced at the default level.
class AFileTest : public TestErrorState {
 protected:
  void SetUp() override {
    TestErrorState::SetUp();
    fs::create_directories(m_Dir / "files");
  }
  const char* TraceLevel() const override { return nullptr; }
  std::string PathOf(const char* a_pName) const { return (m_Dir / "files" / a_pName).string(); }
  int32_t CurrentError() const { return CError::Get()->GetCurrentError(); }
  // The trace so far (the file is shared for reading while it is written).
  std::string TraceText() const { return ReadAll(m_Trace); }
};

struct ModeCase {
  const char* name;
  // A pointer to a virtual member, so one test body can open the file in each mode of the table.
  int32_t (AFile::*open)();
  int32_t mode;
  bool existing;     // the file holds "abc" before it is opened
  const char* after;  // its bytes after "XY" was written
};

class AFileModeTest : public AFileTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(AFileModeTest, OpenModeDecidesWhatHappensToTheFile) {
  const ModeCase& t_Case = GetParam();
  const std::string t_Path = PathOf("mode.txt");
  if (t_Case.existing) WriteAll(t_Path, "abc");
  AFile t_File(t_Path.c_str());
  ASSERT_EQ((t_File.*t_Case.open)(), 1);
  EXPECT_EQ(t_File.GetOpenMode(), t_Case.mode);
  EXPECT_EQ(t_File.Write("XY", 1, 2), 1);
  EXPECT_EQ(t_File.Close(), 1);
  EXPECT_EQ(t_File.Close(), 1) << "closing a closed file";
  EXPECT_EQ(t_File.GetOpenMode(), AFile::kModeClosed);
  // "abc" shows the difference: OpenWrite truncates it and leaves "XY", OpenAppend starts at
  // offset 3 and leaves "abcXY".
  EXPECT_EQ(ReadAll(t_Path), t_Case.after);
  EXPECT_EQ(CurrentError(), 0);
}

// Reading is not in the table because the body writes. OpenReadWrite truncates as OpenWrite does,
// hence "XY" and not "XYc".
INSTANTIATE_TEST_SUITE_P(
    Modes, AFileModeTest,
    ::testing::Values(ModeCase{"WriteEmpties", &AFile::OpenWrite, AFile::kModeWrite, true, "XY"},
                      ModeCase{"WriteCreates", &AFile::OpenWrite, AFile::kModeWrite, false, "XY"},
                      ModeCase{"ReadWriteEmpties", &AFile::OpenReadWrite, AFile::kModeReadWrite, true, "XY"},
                      ModeCase{"AppendKeeps", &AFile::OpenAppend, AFile::kModeAppend, true, "abcXY"},
                      ModeCase{"AppendCreates", &AFile::OpenAppend, AFile::kModeAppend, false, "XY"}),
    [](const ::testing::TestParamInfo<ModeCase>& a_Info) { return std::string(a_Info.param.name); });

TEST_F(AFileTest, ReadOpensExistingFilesOnlyAndReportsError121) {
  const std::string t_Path = PathOf("data.bin");
  WriteAll(t_Path, "hello");
  AFile t_File(t_Path.c_str());
  ASSERT_EQ(t_File.OpenRead(), 1);
  char t_Buffer[16] = {};
  uint32_t t_Read = 0;
  // Asks for 8 bytes of a file that has 5: the first transfer brings 5, the next one 0, which sets
  // the end-of-file flag without making the call fail.
  EXPECT_EQ(t_File.Read(t_Buffer, 2, 4, t_Read), 1);
  EXPECT_EQ(t_Read, 5u) << "bytes, not items";
  EXPECT_STREQ(t_Buffer, "hello");
  EXPECT_EQ(t_File.IsEof(), 1);
  // The descriptor is read-only, so the write itself fails and DoWrite reports it.
  EXPECT_EQ(t_File.Write("x", 1, 1), 0) << "a file opened for reading is not written";
  EXPECT_EQ(CurrentError(), 121);
  CError::StoreLastError();

  AFile t_Missing(PathOf("missing.bin").c_str());
  EXPECT_EQ(t_Missing.OpenRead(), 0);
  EXPECT_EQ(t_Missing.IsOpen(), 0);
  EXPECT_EQ(CurrentError(), 121);
  EXPECT_EQ(t_Missing.GetLastSystemError(), static_cast<uint32_t>(ENOENT));
  const std::string t_Message = "The file " + PathOf("missing.bin") + " cannot be opened: No such file or directory.";
  EXPECT_EQ(CError::GetErrorText(), t_Message.c_str());
  EXPECT_NE(TraceText().find(t_Message + "\r\n"), std::string::npos);
  // 80000000 is kGenericRead, 3 is kShareRead with kShareWrite, and the second 3 is kOpenExisting.
  EXPECT_NE(TraceText().find("Open file " + PathOf("missing.bin") +
                             " with Openmode 80000000 Sharemode 3 Creationmode 3: Handle -1"),
            std::string::npos);

  AFile t_Unnamed;
  EXPECT_EQ(t_Unnamed.OpenRead(), 0);
  EXPECT_EQ(t_Unnamed.OpenReadWrite(), 0);
  // Comes from the OpenReadWrite call; OpenRead without a name fails silently.
  EXPECT_NE(TraceText().find("The filename is missing."), std::string::npos);
}

TEST_F(AFileTest, MissingDirectoryFailsToOpenAndToDelete) {
  const std::string t_Path = PathOf("no-such-dir/file.txt");
  AFile t_File(t_Path.c_str());
  // Both writing modes may create the file, but not the directory above it.
  EXPECT_EQ(t_File.OpenWrite(), 0);
  EXPECT_EQ(t_File.OpenAppend(), 0);
  EXPECT_EQ(CurrentError(), 121);
  CError::StoreLastError();

  EXPECT_EQ(AFile::Delete(t_Path.c_str()), 0);
  EXPECT_EQ(CurrentError(), 120);
  // Both deletions in this test fail with ENOENT. Only the look at the parent directory tells them
  // apart: here it is missing, which gives 3, while absent.txt below lies in an existing one and
  // gives 2.
  EXPECT_NE(TraceText().find("SystemError: 3. The system cannot find the path specified. "), std::string::npos);
  EXPECT_NE(TraceText().find("Cannot delete the file " + t_Path + ": No such file or directory"), std::string::npos);
  EXPECT_EQ(AFile::Delete(PathOf("absent.txt").c_str()), 0);
  EXPECT_NE(TraceText().find("SystemError: 2. The system cannot find the file specified. "), std::string::npos);

  WriteAll(PathOf("present.txt"), "x");
  EXPECT_EQ(AFile::Exists(PathOf("present.txt").c_str()), 1);
  EXPECT_NE(AFile::Delete(PathOf("present.txt").c_str()), 0);
  EXPECT_EQ(AFile::Exists(PathOf("present.txt").c_str()), 0);
  EXPECT_EQ(AFile::Exists(nullptr), 0);
}

// As root every file is writable, so the read-only case runs as nobody.
KELVU_CHILD_ROLE(WriteReadOnlyFile) {
  // The group has to change first: once the user id is given up, the process may no longer set its
  // group.
  if (geteuid() == 0) CHILD_EXPECT(setgid(65534) == 0 && setuid(65534) == 0);
  AFile t_File(args.at(0).c_str());
  CHILD_EXPECT(t_File.OpenWrite() == 0);
  CHILD_EXPECT(t_File.OpenAppend() == 0);
  // The code of the append attempt, which also asks for write access and fails in open before a
  // lock or a truncation is tried.
  CHILD_EXPECT(t_File.GetLastSystemError() == EACCES);
  CHILD_EXPECT(t_File.OpenRead() == 1);
  char t_Buffer[8] = {};
  // Seven bytes are asked for and six arrive, which is still a success; the zeroed eighth byte
  // keeps the text terminated for strcmp.
  CHILD_EXPECT(t_File.Read(t_Buffer, 1, 7) == 1 && std::strcmp(t_Buffer, "locked") == 0);
  return 0;
}

TEST_F(AFileTest, ReadOnlyFileOpensForReadingOnly) {
  const std::string t_Path = PathOf("readonly.txt");
  WriteAll(t_Path, "locked");
  // The child may run under another user id and must be able to pass through both directories, so
  // that only the file's own permissions decide the outcome.
  fs::permissions(m_Dir, fs::perms::all);
  fs::permissions(m_Dir / "files", fs::perms::all);
  fs::permissions(t_Path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(RunChild("WriteReadOnlyFile", {t_Path}), 0);
  // The refused OpenWrite must not have emptied the file.
  EXPECT_EQ(ReadAll(t_Path), "locked");
}

TEST_F(AFileTest, SecondWriterIsRefusedReadersAreNot) {
  const std::string t_Path = PathOf("shared.txt");
  AFile t_Writer(t_Path.c_str());
  ASSERT_EQ(t_Writer.OpenWrite(), 1);
  ASSERT_EQ(t_Writer.Write("first", 1, 5), 1);
  AFile t_Second(t_Path.c_str());
  // No second process is needed: flock treats two separate openings in one process as rivals.
  EXPECT_EQ(t_Second.OpenWrite(), 0);
  EXPECT_EQ(t_Second.OpenAppend(), 0);
  // The second OpenWrite did get a descriptor, but the lock was refused before ftruncate was
  // reached.
  EXPECT_EQ(ReadAll(t_Path), "first") << "a refused writer must not empty the file";
  AFile t_Reader(t_Path.c_str());
  EXPECT_EQ(t_Reader.OpenRead(), 1);
  t_Writer.Close();
  // Closing the writer released the lock, and the object that was refused before can be used
  // again.
  EXPECT_EQ(t_Second.OpenAppend(), 1);
}

TEST_F(AFileTest, OffsetsBeyondFourGiB) {
  const std::string t_Path = PathOf("sparse.bin");
  const uint64_t t_Offset = (uint64_t{1} << 32) + 16;
  AFile t_File(t_Path.c_str());
  ASSERT_EQ(t_File.OpenReadWrite(), 1);
  // High half 1 and low half 16 make 2^32 + 16. Seeking past the end of an empty file is allowed
  // and does not change its length by itself.
  ASSERT_EQ(t_File.SeekFromStart(16, 1), 1);
  EXPECT_EQ(t_File.Tell(), t_Offset);
  ASSERT_EQ(t_File.Write("Z", 1, 1), 1);
  // One byte written at the offset makes the length one more; the bytes before it are a hole, so
  // the file takes little disk space where holes are supported.
  EXPECT_EQ(t_File.GetLength(), t_Offset + 1);
  EXPECT_EQ(fs::file_size(t_Path), t_Offset + 1);
  // Back by 2^32 + 1 from the current position: the low half is all ones.
  ASSERT_EQ(t_File.SeekFromCurrent(0xFFFFFFFFu, -2), 1);
  // The write left the position at 2^32 + 17; 2^32 + 1 less is 16.
  EXPECT_EQ(t_File.Tell(), 16u);
  // All ones in both halves is -1, which from the end is the last byte, the "Z".
  ASSERT_EQ(t_File.SeekFromEnd(0xFFFFFFFFu, -1), 1);
  char t_Byte = 0;
  ASSERT_EQ(t_File.Read(&t_Byte, 1, 1), 1);
  EXPECT_EQ(t_Byte, 'Z');
  // These halves make -16, and lseek refuses a position below zero.
  EXPECT_EQ(t_File.SeekFromStart(0xFFFFFFF0u, -1), 0) << "before the start";
  EXPECT_EQ(CurrentError(), 121);
}

TEST_F(AFileTest, SizesOfZeroAndBeyond32BitsTransferNothing) {
  const std::string t_Path = PathOf("sizes.bin");
  WriteAll(t_Path, "abc");
  AFile t_File(t_Path.c_str());
  ASSERT_EQ(t_File.OpenRead(), 1);
  char t_Buffer[4] = {'q', 'q', 'q', 'q'};
  // Starts at 7 to show that a read of nothing resets the count to 0.
  uint32_t t_Read = 7;
  EXPECT_EQ(t_File.Read(t_Buffer, 1, 0, t_Read), 1);
  EXPECT_EQ(t_Read, 0u);
  EXPECT_EQ(t_File.Read(nullptr, 0, 5), 1);
  EXPECT_EQ(std::string(t_Buffer, 4), "qqqq");
  // The product is 2^32, one more than the largest total that Transfer takes, so it is refused
  // before the small buffer is touched.
  EXPECT_EQ(t_File.Read(t_Buffer, 0x10000, 0x10000), 0) << "4 GiB does not fit the byte counter";
  EXPECT_EQ(std::string(t_Buffer, 4), "qqqq");
  // Succeeds although the file is open for reading only, because zero bytes need no system call.
  EXPECT_EQ(t_File.Write(nullptr, 0, 0), 1);
}

// A pipe delivers its bytes in parts, and a signal interrupts the waiting
// read in between: one Read still brings all of them.
TEST_F(AFileTest, ReadGoesOnOverPartialTransfersAndInterruptions) {
  int t_Pipe[2];
  ASSERT_EQ(pipe(t_Pipe), 0);
  struct sigaction t_Action = {};
  // A handler must be in place, because SIGUSR1 would end the process by default; it has nothing
  // to do but interrupt the read.
  t_Action.sa_handler = [](int) {};
  sigemptyset(&t_Action.sa_mask);
  t_Action.sa_flags = 0;  // no SA_RESTART: the read sees EINTR
  struct sigaction t_Previous;
  ASSERT_EQ(sigaction(SIGUSR1, &t_Action, &t_Previous), 0);
  // Opening the pipe by this name gives the file a descriptor of its own, so the test still closes
  // both pipe ends itself.
  AFile t_File(("/proc/self/fd/" + std::to_string(t_Pipe[0])).c_str());
  ASSERT_EQ(t_File.OpenRead(), 1);
  const pthread_t t_Reader = pthread_self();
  std::thread t_Writer([&] {
    EXPECT_EQ(write(t_Pipe[1], "0123", 4), 4);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Sent to the reading thread itself, as a signal to the process could be taken by another
    // thread. The pauses give the read time to be waiting again.
    pthread_kill(t_Reader, SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(write(t_Pipe[1], "456789", 6), 6);
  });
  char t_Buffer[11] = {};
  uint32_t t_Read = 0;
  // Gets 4 bytes, then the interruption, then 6. Exactly 10 are asked for, since the open write
  // end would keep a longer read waiting.
  EXPECT_EQ(t_File.Read(t_Buffer, 1, 10, t_Read), 1);
  t_Writer.join();
  EXPECT_EQ(t_Read, 10u);
  EXPECT_STREQ(t_Buffer, "0123456789");
  EXPECT_EQ(CurrentError(), 0);
  // The handler is process-wide, so the earlier one is put back for the tests that follow.
  sigaction(SIGUSR1, &t_Previous, nullptr);
  close(t_Pipe[0]);
  close(t_Pipe[1]);
}

TEST_F(AFileTest, LengthOfAClosedFileOpensItForReading) {
  const std::string t_Path = PathOf("length.txt");
  WriteAll(t_Path, "12345");
  AFile t_File(t_Path.c_str());
  EXPECT_EQ(t_File.GetLength(), 5u);
  EXPECT_EQ(t_File.IsOpen(), 1);
  EXPECT_EQ(t_File.GetOpenMode(), AFile::kModeRead);
  AFile t_Missing(PathOf("none").c_str());
  // The failed opening answers 0, as an empty file would; the warning in the trace tells the two
  // apart.
  EXPECT_EQ(t_Missing.GetLength(), 0u);
  // Unlike GetLength, Tell does not try to open the file; it warns and answers 0.
  EXPECT_EQ(t_Missing.Tell(), 0u);
  EXPECT_NE(TraceText().find("Warning: Cannot get file length: File '" + PathOf("none") + "' not opened"),
            std::string::npos);
  EXPECT_NE(TraceText().find("Warning: Cannot get file pointer/ftell: File '" + PathOf("none") + "' not opened"),
            std::string::npos);
}

TEST_F(AFileTest, CopiesReopenReadersAndAssignmentClosesWhatItHeld) {
  const std::string t_Path = PathOf("copy.txt");
  WriteAll(t_Path, "0123456789");
  AFile t_Reader(t_Path.c_str());
  t_Reader.SetUserWord(42);
  ASSERT_EQ(t_Reader.OpenRead(), 1);
  ASSERT_EQ(t_Reader.SeekFromStart(4, 0), 1);
  AFile t_Copy(t_Reader);
  EXPECT_EQ(t_Copy.GetUserWord(), 42);
  EXPECT_EQ(t_Copy.GetOpenMode(), AFile::kModeRead);
  // The copy opened the file anew and was moved to offset 4, where the source stands.
  EXPECT_EQ(t_Copy.Tell(), 4u);

  const std::string t_Other = PathOf("held.txt");
  AFile t_Writer(t_Other.c_str());
  ASSERT_EQ(t_Writer.OpenWrite(), 1);
  // The target holds a writer's lock on another file: assignment closes that one first, then opens
  // copy.txt for reading at offset 4.
  t_Writer = t_Reader;
  EXPECT_EQ(t_Writer.GetName(), t_Path.c_str());
  EXPECT_EQ(t_Writer.Tell(), 4u);
  AFile t_Next(t_Other.c_str());
  EXPECT_EQ(t_Next.OpenWrite(), 1) << "the assigned file must have let go of its writer";

  AFile t_Closed(t_Other.c_str());
  // There is nothing to reopen from a closed source, so the reader that t_Writer held is simply
  // closed.
  t_Writer = t_Closed;
  EXPECT_EQ(t_Writer.IsOpen(), 0) << "a closed file is copied closed";
}

TEST_F(AFileTest, BackslashesInTheNameAreTriedAsSlashes) {
  WriteAll(PathOf("slashed.txt"), "s");
  std::string t_Name = PathOf("slashed.txt");
  // Only the last slash is turned, so the name as given points to no file and the second attempt
  // has to find it.
  t_Name[t_Name.rfind('/')] = '\\';
  AFile t_File(t_Name.c_str());
  EXPECT_EQ(t_File.OpenRead(), 1);
  EXPECT_EQ(t_File.GetName(), t_Name.c_str()) << "the stored name stays as given";
  FILE* t_pStream = AFile::OpenStreamFor(t_Name.c_str(), "rb");
  ASSERT_NE(t_pStream, nullptr);
  fclose(t_pStream);
  CUnixTmpFile t_Tmp;
  // The file exists and the name is valid, so the null can only come from the override.
  EXPECT_EQ(t_Tmp.OpenStream(PathOf("slashed.txt").c_str(), "rb"), nullptr);
}

// ReadLine over a file's bytes with one buffer size: the texts of successive
// calls and the end-of-file flag after each.
struct LineCase {
  const char* name;
  std::string bytes;
  uint32_t size;
  // Runs in step with eof: entry i of both belongs to call i.
  std::vector<std::string> lines;
  std::vector<int32_t> eof;
};

class AFileLineTest : public AFileTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(AFileLineTest, LineEndsComeBackAsOneLf) {
  const LineCase& t_Case = GetParam();
  const std::string t_Path = PathOf("lines.txt");
  WriteAll(t_Path, t_Case.bytes);
  AFile t_File(t_Path.c_str());
  ASSERT_EQ(t_File.OpenRead(), 1);
  for (size_t i = 0; i < t_Case.lines.size(); ++i) {
    char t_Buffer[128];
    // The filling shows that ReadLine ends the text itself and does not rely on a zeroed buffer.
    memset(t_Buffer, 'q', sizeof t_Buffer);
    ASSERT_EQ(t_File.ReadLine(t_Buffer, t_Case.size), 1);
    EXPECT_EQ(std::string(t_Buffer), t_Case.lines[i]) << "call " << i;
    EXPECT_EQ(t_File.IsEof(), t_Case.eof[i]) << "call " << i;
  }
}

// The flag follows from how far each read got. CrLfSplitByBuffer asks for 3 bytes in its second
// call, finds 2 and meets the end, giving 1; BufferEndsBeforeCr asks for exactly the 2 that are
// left and gives 0. In CrLfThenLf the seeks back clear the flag until the last line, which has
// nothing to give back. SizeOne has room for the terminator only, so nothing is read and the
// position stays.
INSTANTIATE_TEST_SUITE_P(
    Lines, AFileLineTest,
    ::testing::Values(LineCase{"CrLfThenLf", "a\r\nb\nc", 100, {"a\n", "b\n", "c"}, {0, 0, 1}},
                      LineCase{"LoneCr", "a\rb", 100, {"a\n", "b"}, {0, 1}},
                      LineCase{"CrLfSplitByBuffer", "ab\r\n", 4, {"ab", "\n"}, {0, 1}},
                      LineCase{"BufferEndsBeforeCr", "ab\r\n", 3, {"ab", "\n"}, {0, 0}},
                      LineCase{"LfBeforeLaterCrLf", "a\nb\r\nc", 100, {"a\n", "b\n", "c"}, {0, 0, 1}},
                      LineCase{"CrBeforeLaterLf", "a\rb\nc", 100, {"a\n", "b\n", "c"}, {0, 0, 1}},
                      LineCase{"CrLfInBufferOfTwo", "\r\nx", 2, {"\n", "x"}, {0, 0}},
                      LineCase{"CrAtFileEnd", "a\r", 100, {"a\n", ""}, {1, 1}},
                      LineCase{"SizeOne", "abc", 1, {"", ""}, {0, 0}}),
    [](const ::testing::TestParamInfo<LineCase>& a_Info) { return std::string(a_Info.param.name); });

TEST_F(AFileTest, ReadTextTellsWhetherTheLineIsComplete) {
  const std::string t_Path = PathOf("text.txt");
  WriteAll(t_Path, "first line\r\nlonger second line\nend");
  AFile t_File(t_Path.c_str());
  ASSERT_EQ(t_File.OpenRead(), 1);
  char t_Buffer[8];
  int32_t t_Complete = -1;
  EXPECT_EQ(t_File.ReadText(t_Buffer, 0, t_Complete), 0) << "no room for a text";
  // The result is set even when there is no room, so the -1 must be gone.
  EXPECT_EQ(t_Complete, 0);
  // Seven bytes fit beside the terminator, so the text stops inside the line and the next call
  // goes on with "ine".
  EXPECT_EQ(t_File.ReadText(t_Buffer, sizeof t_Buffer, t_Complete), 1);
  EXPECT_STREQ(t_Buffer, "first l");
  EXPECT_EQ(t_Complete, 0);
  // The last byte was filled with 0xFF and must have been replaced by the terminator.
  EXPECT_EQ(static_cast<unsigned char>(t_Buffer[7]), 0u);
  char t_Big[64];
  EXPECT_EQ(t_File.ReadText(t_Big, sizeof t_Big, t_Complete), 1);
  EXPECT_STREQ(t_Big, "ine\n");
  EXPECT_EQ(t_Complete, 1);
  EXPECT_EQ(t_File.ReadText(t_Big, sizeof t_Big, t_Complete), 1);
  EXPECT_EQ(t_File.ReadText(t_Big, sizeof t_Big, t_Complete), 1);
  EXPECT_STREQ(t_Big, "end");
  // "end" has no line end, but the file ended behind it, which makes the line complete.
  EXPECT_EQ(t_Complete, 1);
  // The flag is still set from the call before, so ReadText answers 0 without reading and leaves
  // an empty text.
  EXPECT_EQ(t_File.ReadText(t_Big, sizeof t_Big, t_Complete), 0);
  EXPECT_EQ(t_Complete, 0);
  EXPECT_EQ(t_Big[0], '\0');
}

// A line read from a FIFO cannot give back what was read past its end: the
// move back fails with error 121, the first line is still there, and the
// rest of what that read took is lost.
TEST_F(AFileTest, ReadLineOnAFileThatCannotSeekLosesTheRestOfItsRead) {
  const std::string t_Path = PathOf("fifo");
  ASSERT_EQ(mkfifo(t_Path.c_str(), 0600), 0);
  // Opening a FIFO waits for the other side, so the writer needs a thread of its own.
  std::thread t_Writer([&] { WriteAll(t_Path, "a\nb\n"); });
  AFile t_File(t_Path.c_str());
  ASSERT_EQ(t_File.OpenRead(), 1);
  // After this all four bytes are in the pipe and the write end is closed, so one ReadLine takes
  // them all and then meets the end.
  t_Writer.join();
  NewLines();
  char t_Buffer[100];
  // Of the 4 bytes read, 2 belong to the first line; moving back by 2 fails, but the text was
  // stored before the seek.
  EXPECT_EQ(t_File.ReadLine(t_Buffer, sizeof t_Buffer), 0);
  EXPECT_STREQ(t_Buffer, "a\n");
  EXPECT_EQ(TakeError(), 121);
  const std::vector<std::string> t_Lines = NewLines();
  ASSERT_FALSE(t_Lines.empty());
  EXPECT_EQ(t_Lines[0], "Cannot search through the file " + t_Path + ": Illegal seek");
  EXPECT_EQ(t_File.ReadLine(t_Buffer, sizeof t_Buffer), 1);
  EXPECT_STREQ(t_Buffer, "") << "b was lost";
  // The failed seek had cleared the flag; this read found the pipe empty with no writer left and
  // set it again.
  EXPECT_EQ(t_File.IsEof(), 1);
}

// An empty result has three causes here: an empty field, as in "a::b:", a part that no colon
// closes, and an index beyond the colons.
TEST(CPasswdFileTest, FieldsBetweenColons) {
  const struct {
    int32_t index;
    const char* line;
    const char* field;
  } t_Cases[] = {
      {0, "root:x:0:0", "root"}, {2, "root:x:0:0", "0"}, {3, "root:x:0:0", ""},
      {9, "root:x:0:0", ""},     {1, "a::b:", ""},        {0, "", ""},
  };
  for (const auto& t_Case : t_Cases) {
    EXPECT_EQ(CPasswdFile::GetField(t_Case.index, t_Case.line), t_Case.field) << t_Case.line << " " << t_Case.index;
  }
  CPasswdFile t_File;
  // Reads the machine's own account file, whose first line is expected to begin with a name.
  ASSERT_EQ(t_File.Open(), 1);
  char t_Line[512];
  ASSERT_EQ(t_File.ReadLine(t_Line, sizeof t_Line), 1);
  EXPECT_FALSE(CPasswdFile::GetField(0, t_Line).IsEmpty());
}

}  // namespace
