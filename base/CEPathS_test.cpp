/*
 * Checks paths on two levels: as pure text, through a table of small cases, and against the real
 * file system, inside a directory tree that a fixture makes for each of its tests. The directory
 * tests change the process's current directory and read messages and error numbers kept by the
 * base fixture, so they follow an order: old lines are dropped, the operation runs, then its error
 * and lines are looked at. The copy test also relies on this program's own lstat, which can make a
 * file appear between the copy's look at its target and the opening of it.
 */
#include "base/CEPathS.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "base/TestErrorState.h"
#include "base/Utility.h"
#include "platform/FileSystem.h"

namespace {

namespace fs = std::filesystem;

// Longer than any full path MakeAbsolute gives.
constexpr size_t kMaxPathText = 4096;

// A string without a block gives a null view, which std::string must not be built from, so it
// becomes the empty text. The length is passed along so that a NUL inside the text would show up
// as a difference rather than end the comparison early.
std::string Text(const CEString& a_String) {
  const char* t_p = a_String;
  return t_p == nullptr ? std::string() : std::string(t_p, a_String.GetLength());
}

// One row of the text table. The call sits in a function so that it runs in the checking loop,
// where a mismatch is reported with the row's label.
struct TextCase {
  const char* what;
  std::function<std::string()> run;
  const char* expected;
};

// The separators this code writes are '/'; what it keeps of its input keeps
// the input's separators.
TEST(CEPathStringTest, TextRules) {
  // AppendPath answers a reference to the local path; Text copies the bytes out before that path
  // is destroyed.
  auto Appended = [](const char* a_pPath, const char* a_pComponent) {
    CEPathString t_Path(a_pPath);
    return Text(t_Path.AppendPath(a_pComponent));
  };
  auto Extended = [](const char* a_pPath, const char* a_pExtension) {
    CEPathString t_Path(a_pPath);
    return Text(t_Path.SetExtension(a_pExtension));
  };
  // Joins the resulting text and the return value with one blank, so a row checks both. "../a 0"
  // means the text was rewritten although the call answered 0, and " 1" means empty text with
  // success.
  auto Normalized = [](const char* a_pPath) {
    CEPathString t_Path(a_pPath);
    const int32_t t_Result = t_Path.Normalize();
    return Text(t_Path) + " " + std::to_string(t_Result);
  };
  // The base comes first, then the path to be changed. From base "C:\A\B" to "C:\A\C" the common
  // part ends at A, so one level up and then down into C gives "../C/". On an answer of 0 the rows
  // expect the text as it was passed in.
  auto Relative = [](const char* a_pBase, const char* a_pPath) {
    CEPathString t_Path(a_pPath);
    const int32_t t_Result = t_Path.MakeRelative(a_pBase);
    return Text(t_Path) + " " + std::to_string(t_Result);
  };
  // Takes the getter as a member pointer, so one helper serves the part rows. The temporary path
  // lives until the end of the full expression, long enough for the result to be copied.
  auto Part = [](const char* a_pPath, CEString (CEPathString::*a_pGetter)() const) {
    return Text((CEPathString(a_pPath).*a_pGetter)());
  };
  // Has all four parts, and they differ: "C:", "\dir\sub\", "file" and ".txt" put together give
  // the path again, so a getter that cuts at the wrong place shows.
  const char* t_pFile = "C:\\dir\\sub\\file.txt";
  // The rows capture the helpers and t_pFile by reference and must therefore run within this test.
  // As an example, in "a\.\b\..\c" the "." drops out and ".." takes b away, which leaves "a/c".
  const TextCase t_Cases[] = {
      {"append to drive", [&] { return Appended("C:", "b"); }, "C:b"},
      {"append", [&] { return Appended("C:\\a", "b"); }, "C:\\a/b"},
      {"append rooted", [&] { return Appended("C:\\a", "\\b"); }, "C:\\a\\b"},
      {"append drive", [&] { return Appended("C:\\a", "D:x"); }, "C:\\a"},
      {"append to empty", [&] { return Appended("", "b"); }, ""},
      {"append posix", [&] { return Appended("/tmp/x/", "y"); }, "/tmp/x/y"},
      {"extension", [&] { return Extended("C:\\out\\doc.ps", "pdf"); }, "C:\\out\\doc.pdf"},
      {"extension dot", [&] { return Extended("C:\\out\\doc.ps", ".tif"); }, "C:\\out\\doc.tif"},
      {"extension none", [&] { return Extended("C:\\out\\doc.ps", ""); }, "C:\\out\\doc"},
      {"extension of last part", [&] { return Extended("/a.b/file", "png"); }, "/a.b/file.png"},
      {"constructor", [] { return Text(CEPathString("C:\\out", "page", "png")); }, "C:\\out/page.png"},
      {"constructor posix", [] { return Text(CEPathString("/out/", "page", ".png")); }, "/out/page.png"},
      {"normalize", [&] { return Normalized("a\\.\\b\\..\\c"); }, "a/c 1"},
      {"normalize up", [&] { return Normalized("..\\a"); }, "../a 0"},
      {"normalize away", [&] { return Normalized("a\\.."); }, "./ 0"},
      {"normalize dot", [&] { return Normalized(".\\a\\b"); }, "./a/b 1"},
      {"normalize rooted", [&] { return Normalized("\\x\\y\\"); }, "/x/y 1"},
      {"normalize drive", [&] { return Normalized("C:\\..\\y"); }, "C:/../y 0"},
      {"normalize blanks", [&] { return Normalized("  a//b/ "); }, "a/b 1"},
      {"normalize empty", [&] { return Normalized("   "); }, " 1"},
      {"relative", [&] { return Relative("C:\\A\\B", "C:\\A\\C"); }, "../C/ 1"},
      {"relative two up", [&] { return Relative("C:\\A\\B\\D", "C:\\A\\C"); }, "../../C/ 1"},
      {"relative other drive", [&] { return Relative("C:\\A\\B", "D:\\x"); }, "D:\\x 0"},
      {"relative itself", [&] { return Relative("/a/b/", "/a/b"); }, " 1"},
      {"relative below", [&] { return Relative("/a", "/a/b/c"); }, "b/c/ 1"},
      {"relative needs a root", [&] { return Relative("/a", "a/b"); }, "a/b 0"},
      {"relative is exact", [&] { return Relative("/A/b", "/a/b"); }, "../../a/b/ 1"},
      {"drive", [&] { return Part(t_pFile, &CEPathString::GetDrive); }, "C:"},
      {"directory", [&] { return Part(t_pFile, &CEPathString::GetDirectory); }, "\\dir\\sub\\"},
      {"name", [&] { return Part(t_pFile, &CEPathString::GetName); }, "file"},
      {"extension part", [&] { return Part(t_pFile, &CEPathString::GetExtension); }, ".txt"},
      {"file name", [&] { return Part(t_pFile, &CEPathString::GetFileName); }, "file.txt"},
      {"directory path", [&] { return Part(t_pFile, &CEPathString::GetDirectoryPath); }, "C:\\dir\\sub\\"},
      {"root", [&] { return Part(t_pFile, &CEPathString::GetRoot); }, "C:/"},
      {"parent of file", [&] { return Part(t_pFile, &CEPathString::GetParentDirectory); }, "C:\\dir\\sub\\"},
      {"parent of directory", [&] { return Part("C:\\a\\b\\", &CEPathString::GetParentDirectory); }, "C:\\a\\"},
      {"parent of name", [&] { return Part("name", &CEPathString::GetParentDirectory); }, ""},
      {"parent posix", [&] { return Part("/a/b/", &CEPathString::GetParentDirectory); }, "/a/"},
      {"mixed separators", [&] { return Part("/a\\b/c.d", &CEPathString::GetDirectory); }, "/a\\b/"},
      {"dot file", [&] { return Part("/a/.rc", &CEPathString::GetExtension); }, ".rc"},
      {"empty part", [&] { return Part("", &CEPathString::GetRoot); }, ""},
      {"set file name", [] { return Text(CEPathString("C:\\a\\b.c").SetFileName("x.y")); }, "C:\\a\\x.y"},
      {"set base name", [] { return Text(CEPathString("C:\\a\\b.c").SetBaseName("x")); }, "C:\\a\\x.c"},
      {"set directory", [] { return Text(CEPathString("C:\\a\\b.c").SetDirectory("\\new")); }, "C:\\new/b.c"},
      {"make path", [] { return Text(CPathUtils::MakePath("C", "dir", "n", "e")); }, "C:dir/n.e"},
  };
  for (const TextCase& t_Case : t_Cases) EXPECT_EQ(t_Case.run(), t_Case.expected) << t_Case.what;

  struct ValidCase {
    const char* path;
    int32_t valid;
  };
  // A forbidden character counts in a directory part as well as in the last name. The colon is
  // accepted as part of a leading drive, but not in "/tmp/a:b/c".
  const ValidCase t_Valid[] = {{"C:\\dir\\a?b.txt", 0}, {"C:\\dir\\ab.txt", 1}, {"/tmp/dir/ab.txt", 1},
                               {"/tmp/d*r/ab.txt", 0},  {"/tmp/a|b", 0},         {"/tmp/a:b/c", 0}};
  for (const ValidCase& t_Case : t_Valid) EXPECT_EQ(CEPathString(t_Case.path).IsValidFileName(), t_Case.valid) << t_Case.path;
  EXPECT_EQ(CEPathString("C:\\dir\\x").IsRooted(), 1);
  EXPECT_EQ(CEPathString("dir/x").IsRooted(), 0);
  // A leading separator adds no level, so "/a/b/" and "a/b/" both count 2, yet a lone "/" counts
  // 1.
  EXPECT_EQ(CEPathString::CountLevels("/a/b/"), 2);
  EXPECT_EQ(CEPathString::CountLevels("a/b/"), 2);
  EXPECT_EQ(CEPathString::CountLevels("/"), 1);

  CEPathString t_Path("C:\\x");
  EXPECT_TRUE(t_Path != "c:\\x");
  EXPECT_FALSE(t_Path != "C:\\x");
}

// Gives each test a directory "tree" to work in and puts the current directory back afterwards,
// since that directory belongs to the whole process and not to one test.
class CEPathStringDirTest : public TestErrorState {
 protected:
  // The base class is set up first because m_Root is built from its m_Dir. The starting directory
  // is noted before a test can move away from it.
  void SetUp() override {
    TestErrorState::SetUp();
    m_Start = fs::current_path();
    m_Root = m_Dir / "tree";
    fs::create_directory(m_Root);
  }
  // Leaves the tree before the base class tears down; otherwise the next test would start in a
  // directory belonging to this one.
  void TearDown() override {
    fs::current_path(m_Start);
    TestErrorState::TearDown();
  }
  // a_Rest must be relative, without a leading separator. A trailing one is kept, which the "d.x/"
  // case needs.
  std::string In(const std::string& a_Rest) const { return m_Root.string() + "/" + a_Rest; }
  // Whether a line of those written since the last look holds the text.
  bool Wrote(const std::string& a_Text) {
    // Looking uses the lines up, even when the first one matches. A second call sees only what was
    // written after this one, so two texts of one operation need a shared list instead.
    for (const std::string& t_Line : NewLines()) {
      if (t_Line.find(a_Text) != std::string::npos) return true;
    }
    return false;
  }

  fs::path m_Start;
  fs::path m_Root;
};

TEST_F(CEPathStringDirTest, MakeDirectoryKeepsTheRootAndTheCurrentDirectory) {
  fs::current_path(m_Root);
  fs::create_directory(In("cwd"));
  // The current directory lies beside the directories to be made, so a path that lost its root
  // would end up in here and be noticed.
  fs::current_path(In("cwd"));
  // An absolute path is made where it says, never below the current directory.
  CEPathString t_Path(In("a.b/c.d\\e").c_str());
  EXPECT_EQ(t_Path.MakeDirectory(), 1);
  EXPECT_EQ(t_Path.GetError(), 0u);
  EXPECT_TRUE(fs::is_directory(In("a.b/c.d/e")));
  // Plain joining of two absolute paths: with "/t/tree" as root this looks for
  // "/t/tree/cwd/t/tree", where a path treated as relative would have gone.
  EXPECT_FALSE(fs::exists(In("cwd") + m_Root.string()));
  EXPECT_EQ(fs::current_path(), fs::path(In("cwd")));
  // Making it again finds every part there.
  EXPECT_EQ(CPathUtils::MakeDirectory(t_Path), 1);
  // A relative path is made below the current directory.
  EXPECT_EQ(CPathUtils::MakeDirectory("rel/x"), 1);
  EXPECT_TRUE(fs::is_directory(In("cwd/rel/x")));
  // Drops the lines of the earlier calls, so that the next look finds only those of
  // DoMakeDirectory.
  NewLines();
  EXPECT_EQ(DoMakeDirectory(In("one").c_str()), 1);
  EXPECT_TRUE(Wrote("::DoMakeDirectory(): Teilverzeichnis '" + In("one") + "' angelegt."));
  EXPECT_EQ(DoMakeDirectory(In("one").c_str()), 1);
  // The message is in Windows-1252, where the o umlaut is the single byte F6. The "g" after it is
  // no hexadecimal digit and so ends the escape.
  EXPECT_TRUE(Wrote("DoMakeDirectory(): Teilverzeichnis '" + In("one") +
                    "' exisitiert bereits oder kein Zugriff auf Oberverzeichnis m\xF6glich."));
  EXPECT_TRUE(fs::is_directory(In("one")));
  EXPECT_EQ(TakeError(), 0);
}

TEST_F(CEPathStringDirTest, DirectoriesThatCannotBeMade) {
  // A regular file stands where a directory is needed: making "file" fails with EEXIST and making
  // "file/sub" with ENOTDIR. The latter is the error the path must remember.
  std::ofstream(In("file")) << "x";
  CEPathString t_Path(In("file/sub").c_str());
  NewLines();
  EXPECT_EQ(t_Path.MakeDirectory(), 0);
  EXPECT_EQ(t_Path.GetError(), static_cast<uint32_t>(ENOTDIR));
  EXPECT_EQ(TakeError(), 118);
  const std::vector<std::string> t_Lines = NewLines();
  // Whole lines, looked up one by one, so their order and further lines between them do not
  // matter. The "\\n" stands for a backslash and an "n" in the message, not for a line break.
  const std::vector<std::string> t_Expected = {
      "CPathUtils::MakeDirectory: SystemError " + std::to_string(EEXIST) + "  The directory/file '" + In("file") +
          "' already exists. ",
      "CPathUtils::MakeDirectory: SystemError " + std::to_string(ENOTDIR) + " while trying to create '" +
          In("file/sub") + "' . Please refer to MSDN for errormessage.",
      "Kann das Verzeichnis '" + In("file/sub") + "' nicht anlegen.\\nFehler: " +
          std::string(GetSystemErrorText(ENOTDIR))};
  for (const std::string& t_Line : t_Expected) {
    EXPECT_NE(std::find(t_Lines.begin(), t_Lines.end(), t_Line), t_Lines.end()) << t_Line;
  }
  // Unlike CPathUtils::MakeDirectory, this makes a single level, so a missing parent is a failure.
  EXPECT_EQ(DoMakeDirectory(In("missing/sub").c_str()), 0);
  EXPECT_EQ(TakeError(), 118);
  EXPECT_TRUE(Wrote("Kann das Verzeichnis '" + In("missing/sub") + "' nicht anlegen."));
  EXPECT_EQ(CPathUtils::RemoveDirectory(In("missing").c_str()), 0);
  EXPECT_EQ(TakeError(), 118);
  EXPECT_TRUE(Wrote("WIN: SystemError: " + std::to_string(ENOENT) + ". Please refer to MSDN concerning this errorcode."));
  fs::create_directories(In("full/x"));
  EXPECT_EQ(CPathUtils::RemoveDirectory(In("full").c_str()), 0);
  EXPECT_EQ(TakeError(), 118);
  // A directory that still has entries is reported as 145 with its own text, not with the system's
  // ENOTEMPTY number; the missing directory above is reported with the plain errno value.
  EXPECT_TRUE(Wrote("SystemError: 145. The directory is not empty."));
  EXPECT_EQ(CPathUtils::RemoveDirectory(In("full/x").c_str()), 1);
  EXPECT_FALSE(fs::exists(In("full/x")));
}

TEST_F(CEPathStringDirTest, ExistsAndIsDirectoryLeaveTheCurrentDirectory) {
  fs::create_directories(In("d.x"));
  std::ofstream(In("d.x/f.txt")) << "x";
  const fs::path t_Here = fs::current_path();
  struct Case {
    std::string path;
    int32_t exists;
    int32_t isDirectory;
  };
  // A directory is found with or without its trailing separator; an empty path and a name below a
  // missing directory both answer 0.
  const Case t_Cases[] = {
      {In("d.x/f.txt"), 1, 0}, {In("d.x/"), 1, 1},     {In("d.x"), 1, 1},
      {In("d.x/none"), 0, 0},  {In("none/f.txt"), 0, 0}, {"", 0, 0},
  };
  for (const Case& t_Case : t_Cases) {
    CEPathString t_Path(t_Case.path.c_str());
    EXPECT_EQ(t_Path.Exists(), t_Case.exists) << t_Case.path;
    EXPECT_EQ(t_Path.IsDirectory(), t_Case.isDirectory) << t_Case.path;
    EXPECT_EQ(fs::current_path(), t_Here);
  }
  fs::current_path(In("d.x"));
  EXPECT_EQ(CEPathString("f.txt").Exists(), 1);
  platform::FileStatus t_Status;
  EXPECT_EQ(CPathUtils::Stat("f.txt", t_Status), 0);
  EXPECT_EQ(t_Status.size, 1);
  EXPECT_EQ(CPathUtils::Stat("none", t_Status), -1);
}

// Names a file that lstat creates right after it looked at it, as another
// process could between a look and an open.
std::string g_MakeAfterLookup;

}  // namespace

// Defined in the program itself, this takes the place of the C library's lstat for calls resolved
// at load time. It needs C linkage and the same signature, which is why the unnamed namespace is
// closed before it and opened again after it.
extern "C" int lstat(const char* a_pPath, struct stat* a_pStatus) noexcept {
  using Lstat = int (*)(const char*, struct stat*);
  // RTLD_NEXT finds the next definition after this one; an ordinary lookup could find this
  // function again and recurse without end. The address is fetched once.
  static const Lstat s_Real = reinterpret_cast<Lstat>(dlsym(RTLD_NEXT, "lstat"));
  const int t_Result = s_Real(a_pPath, a_pStatus);
  // The real call has already run, so the caller is told that the file is missing although it now
  // exists. The path must match the stored text exactly. Clearing the name first makes this happen
  // once, even if opening the file led back here.
  if (!g_MakeAfterLookup.empty() && g_MakeAfterLookup == a_pPath) {
    g_MakeAfterLookup.clear();
    std::ofstream(a_pPath) << "theirs";
  }
  return t_Result;
}

namespace {

TEST_F(CEPathStringDirTest, CopyFile) {
  std::string t_Data(20000, '\0');
  // As 7 is odd, the low bytes pass through all 256 values before they repeat, NUL and line ends
  // included, so a copy that treats the data as text would differ.
  for (size_t i = 0; i < t_Data.size(); ++i) t_Data[i] = static_cast<char>(i * 7);
  std::ofstream(In("src"), std::ios::binary) << t_Data;
  std::ofstream(In("empty"), std::ios::binary).close();
  std::ofstream(In("old"), std::ios::binary) << "old";
  // A file that cannot be opened reads as empty, so the empty copy is also checked for existence.
  auto Read = [](const std::string& a_Path) {
    std::ifstream t_In(a_Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(t_In), {});
  };
  EXPECT_EQ(CPathUtils::CopyFile(In("src").c_str(), In("copy").c_str(), 1), 1);
  EXPECT_EQ(Read(In("copy")), t_Data);
  EXPECT_EQ(CPathUtils::CopyFile(In("empty").c_str(), In("empty-copy").c_str(), 0), 1);
  EXPECT_TRUE(fs::exists(In("empty-copy")));
  EXPECT_EQ(fs::file_size(In("empty-copy")), 0u);
  EXPECT_EQ(CPathUtils::CopyFile(In("src").c_str(), In("old").c_str(), 1), 0);
  EXPECT_EQ(Read(In("old")), "old");
  EXPECT_EQ(CPathUtils::CopyFile(In("src").c_str(), In("old").c_str(), 0), 1);
  EXPECT_EQ(Read(In("old")), t_Data);
  EXPECT_EQ(CPathUtils::CopyFile(In("none").c_str(), In("x").c_str(), 0), 0);
  EXPECT_FALSE(fs::exists(In("x")));
  EXPECT_EQ(CPathUtils::CopyFile(In("src").c_str(), In("no/dir/x").c_str(), 0), 0);
  // A file that another process makes just after the copy looked for the
  // target is not overwritten.
  g_MakeAfterLookup = In("late");
  // The look at the target finds nothing, so the refusal has to come from the step that creates
  // the file.
  EXPECT_EQ(CPathUtils::CopyFile(In("src").c_str(), In("late").c_str(), 1), 0);
  EXPECT_TRUE(g_MakeAfterLookup.empty()) << "the copy looked for its target";
  EXPECT_EQ(Read(In("late")), "theirs");
  // The same file under another name is not emptied.
  fs::create_symlink(In("src"), In("link"));
  // One file under two texts: a symbolic link as source and a path with an extra "." as target.
  // Comparing the names would miss this, and opening the target for writing would empty the source
  // before it is read.
  EXPECT_EQ(CPathUtils::CopyFile(In("link").c_str(), (m_Root / "." / "src").c_str(), 0), 0);
  EXPECT_EQ(Read(In("src")), t_Data);
}

TEST_F(CEPathStringDirTest, WorkingDirectories) {
  fs::create_directories(In("a/b"));
  fs::current_path(m_Root);
  {
    NewLines();
    // A failed change still leaves a usable object that holds the error. Its destruction at the
    // end of the block must not move the current directory either.
    CEWorkingDir t_Missing(In("none").c_str());
    EXPECT_EQ(fs::current_path(), m_Root);
    EXPECT_EQ(t_Missing.GetError(), static_cast<uint32_t>(ENOENT));
    EXPECT_EQ(TakeError(), 118);
    EXPECT_TRUE(Wrote("Kann nicht in das Verzeichnis '" + In("none") + "' wechseln."));
  }
  EXPECT_EQ(fs::current_path(), m_Root);
  {
    CEWorkingDir t_Dir(In("a").c_str());
    EXPECT_EQ(fs::current_path(), fs::path(In("a")));
    EXPECT_EQ(Text(t_Dir), In("a"));
    EXPECT_EQ(t_Dir.PushDirectory("b", 0), 1);
    EXPECT_EQ(fs::current_path(), fs::path(In("a/b")));
    // With the create flag both missing levels, "c" and "d", are made below the current "a/b"
    // before it changes into them.
    EXPECT_EQ(t_Dir.PushDirectory("c/d", 1), 1);
    EXPECT_EQ(fs::current_path(), fs::path(In("a/b/c/d")));
    EXPECT_EQ(Text(t_Dir.GetLastDirectory()), In("a/b"));
    // Returns to "a/b" and uses up that entry. The end of the block then goes back through the
    // remaining ones, "a" and the starting directory.
    t_Dir.PopDirectory();
    EXPECT_EQ(fs::current_path(), fs::path(In("a/b")));
  }
  EXPECT_EQ(fs::current_path(), m_Root);

  CEPathString t_Path;
  EXPECT_EQ(t_Path.SetToCurrentDirectory(), 1);
  EXPECT_EQ(Text(t_Path), m_Root.string());
  EXPECT_EQ(Text(CPathUtils::GetCurrentDirectory()), m_Root.string());
  char t_Small[4];
  // Four bytes hold three characters and the NUL, too few for this path, so the call must refuse
  // rather than cut the name.
  EXPECT_EQ(CPathUtils::GetCurrentDirectory(t_Small, sizeof t_Small), 0);
  char t_Buffer[4096];
  EXPECT_EQ(CPathUtils::GetCurrentDirectory(t_Buffer, sizeof t_Buffer), 1);
  EXPECT_EQ(std::string(t_Buffer), m_Root.string());
  // Climbs from "a/b/none/deeper" over "a/b/none" to "a/b", the first that exists. The answer is 1
  // although the directory asked for was not entered, and the relative path below starts from
  // here.
  EXPECT_EQ(CPathUtils::EnterDirectory(In("a/b/none/deeper").c_str(), 1), 1);
  EXPECT_EQ(fs::current_path(), fs::path(In("a/b")));
  EXPECT_EQ(CPathUtils::EnterDirectory(In("a/none").c_str(), 0), 0);

  CEPathString t_Relative("x/../y/./z");
  // The part "x" does not exist and need not: ".." is resolved in the text.
  EXPECT_EQ(t_Relative.MakeAbsolute(), 1);
  EXPECT_EQ(Text(t_Relative), In("a/b/y/z"));
  // ".." above the root stays at the root, from an absolute path or from
  // the current directory alike.
  std::string t_Climb;
  // A hundred levels up is more than the tree is deep, so the climb reaches the root and has to
  // stop there.
  for (int t_i = 0; t_i < 100; ++t_i) t_Climb += "../";
  const struct {
    std::string path;
    const char* full;
  } t_Cases[] = {
      {"/../x", "/x"},
      {"/a/../../b/..", "/"},
      {"\\a\\..\\b\\.\\c", "/b/c"},
      {"/a//b", "/a/b"},
      {t_Climb + "x", "/x"},
  };
  for (const auto& t_Case : t_Cases) {
    CEPathString t_Path(t_Case.path.c_str());
    EXPECT_EQ(t_Path.MakeAbsolute(), 1) << t_Case.path;
    EXPECT_EQ(Text(t_Path), t_Case.full) << t_Case.path;
  }
  // The separator and 4096 characters make 4097, one more than kMaxPathText.
  const std::string t_Long = "/" + std::string(kMaxPathText, 'x');
  CEPathString t_TooLong(t_Long.c_str());
  EXPECT_EQ(t_TooLong.MakeAbsolute(), 0);
  EXPECT_EQ(Text(t_TooLong), t_Long) << "a full path that would not fit leaves the text";
  EXPECT_EQ(Text(CPathUtils::GetModulePath()).back(), '/');
}

}  // namespace
