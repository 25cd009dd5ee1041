/*
 * Gives the output tests a place for their files, a simple page to draw, and outside programs to
 * judge the result. The scratch directory's name combines prefix, process id, suite and test,
 * which keeps tests running in parallel apart. RunTool is the one way out to the shell, and
 * PostScriptPageSizes builds on it.
 */
#include "renderer/context/testing/Tools.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace testing_tools {

namespace fs = std::filesystem;

ScratchDirectory::ScratchDirectory(const std::string& a_Prefix) {
  const testing::TestInfo* t_pTest = testing::UnitTest::GetInstance()->current_test_info();
  // Parameterised suites and tests have a '/' in their names, which would
  // make a directory of their own that the removal leaves behind.
  std::string t_Name = a_Prefix + "-" + std::to_string(getpid()) + "-" + t_pTest->test_suite_name() + "-" +
                       t_pTest->name();
  std::replace(t_Name.begin(), t_Name.end(), '/', '_');
  m_Path = fs::temp_directory_path() / t_Name;
  // An earlier process with the same id may have died before its clean-up, and its files must not
  // be counted as this test's.
  fs::remove_all(m_Path);
  fs::create_directories(m_Path);
}

ScratchDirectory::~ScratchDirectory() { fs::remove_all(m_Path); }

std::vector<std::string> ScratchDirectory::names() const {
  std::vector<std::string> t_Names;
  for (const fs::directory_entry& t_Entry : fs::directory_iterator(m_Path)) {
    t_Names.push_back(t_Entry.path().filename().string());
  }
  // Directory iteration has no defined order, so sorting is what makes the names comparable to a
  // fixed list.
  std::sort(t_Names.begin(), t_Names.end());
  return t_Names;
}

void DrawPage(DrawingContext& a_Context, int32_t a_Page, double a_Width, double a_Height, const Square& a_Square) {
  a_Context.startPage(a_Page, 0, 0, a_Width, a_Height);
  a_Context.setSourceRgb(a_Square.red, a_Square.green, a_Square.blue);
  a_Context.rectangle(a_Square.x, a_Square.y, a_Square.side, a_Square.side);
  a_Context.fill();
  a_Context.endPage();
}

std::string RunTool(const std::string& a_Command, int* a_pStatus) {
  std::string t_Output;
  // The redirection is added at the end of the command; in a pipeline it would cover only the last
  // program.
  FILE* t_pPipe = popen((a_Command + " 2>&1").c_str(), "r");
  if (t_pPipe == nullptr) {
    return "cannot run: " + a_Command;
  }
  char t_Buffer[512];
  // A line longer than the buffer arrives in pieces of up to 511 characters, which the appending
  // joins again.
  while (fgets(t_Buffer, sizeof(t_Buffer), t_pPipe) != nullptr) {
    t_Output += t_Buffer;
  }
  // pclose waits for the command and returns a wait status, from which the exit code is taken; a
  // command ended by a signal gives -1.
  const int t_Status = pclose(t_pPipe);
  if (a_pStatus != nullptr) {
    *a_pStatus = WIFEXITED(t_Status) ? WEXITSTATUS(t_Status) : -1;
  }
  return t_Output;
}

std::vector<std::string> PostScriptPageSizes(const std::string& a_File) {
  // An EndPage procedure that prints the page device's size whenever a page
  // is shown (reason 0), then lets the page be transmitted.
  const std::string t_Output =
      RunTool("gs -dSAFER -dBATCH -dNOPAUSE -q -sDEVICE=nullpage -c '<< /EndPage { 0 eq { currentpagedevice "
          "/PageSize get aload pop exch cvi 10 string cvs print ( x ) print cvi 10 string cvs print (\\n) print pop true } "
          "{ pop false } ifelse } "
          "bind >> setpagedevice' -f '" +
          a_File + "'");
  std::vector<std::string> t_Sizes;
  std::istringstream t_Lines(t_Output);
  // Anything else Ghostscript prints becomes an entry too, so an error makes the comparison fail
  // visibly.
  for (std::string t_Line; std::getline(t_Lines, t_Line);) {
    t_Sizes.push_back(t_Line);
  }
  return t_Sizes;
}

}  // namespace testing_tools
