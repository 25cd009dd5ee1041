// The graphics fuzzer's saved inputs, replayed into PDF documents: none
// leaves cairo failing, and each document is one that pdfinfo reads.
#include "renderer/object/testing/GraphicsScript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "renderer/context/testing/Tools.h"

namespace {

TEST(GraphicsScriptTest, SavedInputsMakeReadableDocuments) {
  testing_graphics::SetUpRendererThread();
  testing_tools::ScratchDirectory t_Directory("renderer-script");
  int t_Inputs = 0;
  for (const auto& t_Entry : std::filesystem::directory_iterator(KELVU_GRAPHICS_CORPUS)) {
    std::ifstream t_Stream(t_Entry.path(), std::ios::binary);
    const std::vector<uint8_t> t_Bytes((std::istreambuf_iterator<char>(t_Stream)), std::istreambuf_iterator<char>());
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

}  // namespace
