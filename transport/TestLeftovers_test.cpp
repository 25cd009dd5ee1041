/*
 * Checks how a maker's process id is read out of a leftover's name, and that cleaning a directory
 * removes what an ended process left while names of a live process stay. The second test works in
 * a temporary directory of its own, with a real ended child and the test process as the two
 * makers.
 */
#include "transport/TestLeftovers.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(TestLeftoversTest, MakerIsTheIdAfterTheMarkerAndItsKind) {
  // In "sem_4083kelvu-fuzz-queue-22761" the digits before the marker are ignored, "queue-" is
  // skipped and 22761 is read. "queue-_1" gives 0, as an underscore is not skipped.
  const struct {
    const char* name;
    const char* marker;
    long maker;
  } kCases[] = {
      {"kelvu_test_22968_1_mq", "kelvu_test_", 22968},
      {"sem_4083kelvu_test_22968_1_mq", "kelvu_test_", 22968},
      {"sem_4083kelvu-fuzz-queue-22761", "kelvu-fuzz-", 22761},
      {"mutex_mapping_kelvu-fuzz-frame-17", "kelvu-fuzz-", 17},
      {"kelvu-fuzz-queue-", "kelvu-fuzz-", 0},
      {"kelvu-fuzz-queue-_1", "kelvu-fuzz-", 0},
      {"kelvu_test_22968_1_mq", "kelvu-fuzz-", 0},
  };
  for (const auto& c : kCases) EXPECT_EQ(testleftovers::MakerOf(c.name, c.marker), c.maker) << c.name;
}

TEST(TestLeftoversTest, OnlyWhatEndedProcessesLeftIsRemoved) {
  const pid_t t_Ended = fork();
  ASSERT_GE(t_Ended, 0);
  if (t_Ended == 0) _exit(0);
  // The child must be reaped: a zombie still answers kill(pid, 0), so its names would be kept.
  ASSERT_EQ(waitpid(t_Ended, nullptr, 0), t_Ended);

  const fs::path t_Directory = fs::temp_directory_path() / ("kelvu-leftovers-" + std::to_string(getpid()));
  fs::remove_all(t_Directory);
  // A directory with a file in it, so that removal has to be recursive.
  fs::create_directories(t_Directory / ("kelvu_test_" + std::to_string(t_Ended) + "_2_dir"));
  std::ofstream(t_Directory / ("kelvu_test_" + std::to_string(t_Ended) + "_2_dir") / "file") << "x";
  // One name has a live maker, the other has the ended id but no marker. They stand in sorted
  // order, as the comparison below expects.
  const std::string t_Kept[] = {"sem_0kelvu_test_" + std::to_string(getpid()) + "_1_mq",
                                "unrelated_" + std::to_string(t_Ended)};
  for (const auto& t_Name : t_Kept) std::ofstream(t_Directory / t_Name) << "x";
  std::ofstream(t_Directory / ("sem_0kelvu_test_" + std::to_string(t_Ended) + "_1_mq")) << "x";

  testleftovers::RemoveLeftoversOfEndedProcesses(t_Directory, "kelvu_test_");
  std::vector<std::string> t_Names;
  for (const auto& t_Entry : fs::directory_iterator(t_Directory)) t_Names.push_back(t_Entry.path().filename().string());
  std::sort(t_Names.begin(), t_Names.end());
  EXPECT_EQ(t_Names, (std::vector<std::string>{t_Kept[0], t_Kept[1]}));
  fs::remove_all(t_Directory);
}

}  // namespace
