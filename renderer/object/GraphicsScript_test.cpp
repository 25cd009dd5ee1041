// The saved inputs of the graphics fuzzer, replayed into PDF documents: none
// leaves cairo failing, and each document is one that pdfinfo reads; and
// those of the renderer fuzzer, none of which leaves cairo failing without
// a trace line that says why.
#include "renderer/object/testing/GraphicsScript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "renderer/context/testing/Tools.h"
#include "renderer/context/testing/TraceCapture.h"
#include "renderer/object/testing/RendererScript.h"

namespace {

std::vector<uint8_t> ReadBytes(const std::filesystem::path& a_Path) {
  std::ifstream t_Stream(a_Path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(t_Stream)), std::istreambuf_iterator<char>());
}

TEST(GraphicsScriptTest, SavedInputsMakeReadableDocuments) {
  testing_graphics::SetUpRendererThread();
  testing_tools::ScratchDirectory t_Directory("renderer-script");
  int t_Inputs = 0;
  for (const auto& t_Entry : std::filesystem::directory_iterator(KELVU_GRAPHICS_CORPUS)) {
    const std::vector<uint8_t> t_Bytes = ReadBytes(t_Entry.path());
    const std::string t_File = t_Directory.file(t_Entry.path().filename().string());
    EXPECT_EQ(testing_graphics::RunGraphicsScript(t_Bytes.data(), t_Bytes.size(), t_File, true), "")
        << t_Entry.path();
    int t_Status = -1;
    const std::string t_Info = testing_tools::RunTool("pdfinfo '" + t_File + ".pdf'", &t_Status);
    EXPECT_EQ(t_Status, 0) << t_Entry.path() << ": " << t_Info;
    ++t_Inputs;
  }
  EXPECT_GT(t_Inputs, 0);
}

TEST(GraphicsScriptTest, SavedRendererInputsLeaveNoUntracedCairoError) {
  testing_graphics::SetUpRendererThread();
  testing_trace::TraceCapture t_Trace;
  testing_tools::ScratchDirectory t_Directory("renderer-script");
  int t_Inputs = 0;
  for (const auto& t_Entry : std::filesystem::directory_iterator(KELVU_RENDERER_CORPUS)) {
    const std::vector<uint8_t> t_Bytes = ReadBytes(t_Entry.path());
    EXPECT_EQ(testing_graphics::RunRendererScript(t_Bytes.data(), t_Bytes.size(), t_Directory.file("doc")), "")
        << t_Entry.path();
    ++t_Inputs;
  }
  EXPECT_GT(t_Inputs, 0);
}

}  // namespace
