// What test and fuzzer processes leave behind when they end before they can
// close their shared objects or remove their directories (a hang ended by a
// timeout, a crash, a kill): their names carry the maker's process id after
// a marker, as in "kelvu_test_<pid>_..." or "sem_3kelvu-fuzz-queue-<pid>".
// Each test binary and fuzzer removes, as it starts, what processes that no
// longer exist left under its marker; a live process's names stay.
#pragma once

#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace testleftovers {

// The process id that follows `a_Marker` in `a_Name`, past any lowercase
// letters and dashes (the kind of object: "queue-"); 0 when there is none.
inline long MakerOf(const std::string& a_Name, const std::string& a_Marker) {
  const size_t t_At = a_Name.find(a_Marker);
  if (t_At == std::string::npos) return 0;
  size_t t_Digits = t_At + a_Marker.size();
  const auto t_OfKind = [](char c) { return c == '-' || (c >= 'a' && c <= 'z'); };
  while (t_Digits < a_Name.size() && t_OfKind(a_Name[t_Digits])) ++t_Digits;
  if (t_Digits == a_Name.size() || a_Name[t_Digits] < '0' || a_Name[t_Digits] > '9') return 0;
  return std::strtol(a_Name.c_str() + t_Digits, nullptr, 10);
}

// Removes every entry of `a_Directory` whose name holds `a_Marker` and the id
// of a process that no longer exists.
inline void RemoveLeftoversOfEndedProcesses(const std::filesystem::path& a_Directory, const std::string& a_Marker) {
  std::vector<std::filesystem::path> t_Ended;
  std::error_code t_Error;
  for (const auto& t_Entry : std::filesystem::directory_iterator(a_Directory, t_Error)) {
    const long t_Maker = MakerOf(t_Entry.path().filename().string(), a_Marker);
    if (t_Maker > 0 && ::kill(static_cast<pid_t>(t_Maker), 0) != 0 && errno == ESRCH) t_Ended.push_back(t_Entry.path());
  }
  for (const auto& t_Path : t_Ended) std::filesystem::remove_all(t_Path, t_Error);
}

}  // namespace testleftovers
