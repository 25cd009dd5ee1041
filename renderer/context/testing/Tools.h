// What the output tests share: a scratch directory per test, a page with a
// square on it, and running
// the independent tools (pdfinfo, Ghostscript, rsvg-convert, xmllint) that
// read the files back.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "renderer/context/DrawingContext.h"

namespace testing_tools {

// A square filled in one colour, in points.
struct Square {
  double x, y, side;
  double red, green, blue;
};

// A whole page of the given size, with the square on it.
void DrawPage(DrawingContext& a_Context, int32_t a_Page, double a_Width, double a_Height, const Square& a_Square);

// A fresh directory named after the running test, removed afterwards.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(const std::string& a_Prefix);
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  std::string file(const std::string& a_Name) const { return (m_Path / a_Name).string(); }
  // The names of the files in it, sorted.
  std::vector<std::string> names() const;

 private:
  std::filesystem::path m_Path;
};

// The command's standard output and error together; the exit status goes to
// a_pStatus when given.
std::string RunTool(const std::string& a_Command, int* a_pStatus = nullptr);

// Ghostscript's page sizes of a PostScript file, one "width x height" per
// page shown, in points.
std::vector<std::string> PostScriptPageSizes(const std::string& a_File);

}  // namespace testing_tools
