// Jobs with arbitrary cells through CWrapper::Execute, as a host hands them on.
//
// An input is a short script, one job per line, cells separated by '|':
//   getNewHandle|#L0|format|
//   setIntProperty|#L2|format|Copies|#I3
// A cell is taken literally, except
//   ~          a null cell
//   #L<n>      a long cell of the decimal n      #I<n>  an int cell of n
//   #P<hex>    a pointer cell
//   #R<j>.<c>  the bytes of cell c of job j (from 0) as that job left them,
//              to hand back a handle or a pointer the system gave out
// and the escapes \xHH (any byte) and \<c> (c itself, for '|', '\n', '\\').
// A line that begins with '@' is no job but the client's answer to the next
// engine callback: its fields replace the callback's cells in order, "^"
// keeping a cell as it is. Callbacks without an answer keep their cells.
// Each input runs on a fresh handle manager, so handle ids start again at 1:
// the default container is 1 and the first new handle is 2. The engine
// libraries are loaded from the fuzzer's own directory, where the stand-in
// engines are; the print stand-in forgets its state after every input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/DynamicLibrary.h"
#include "transport/CArgument.h"
#include "wrappers/dispatch/CHandleManager.h"
#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/dispatch/ForwardCallback.h"

namespace {

// Answers not yet given, oldest first: the fields of '@' lines.
std::deque<std::vector<std::string>> g_answers;

void MakeCell(const std::string& a_Field, CArgument* a_pCell);

// The cells of the jobs of this input so far, as each job left them.
std::vector<std::vector<CArgument>> g_jobs;

}  // namespace

// The client answers with the next '@' line of the input, as a host hands
// on whatever its client sent back.
void ForwardCallback(int32_t argc, CArgument* argv) {
  if (g_answers.empty()) return;
  const std::vector<std::string> answer = std::move(g_answers.front());
  g_answers.pop_front();
  for (size_t i = 0; i < answer.size() && i < static_cast<size_t>(std::max(argc, 0)); ++i) {
    if (answer[i] != "^") MakeCell(answer[i], &argv[i]);
  }
}

namespace {

constexpr size_t kMaxJobs = 32;
constexpr size_t kMaxCells = 8;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The text of one field with its escapes resolved.
std::string Unescape(std::string_view a_Field) {
  std::string bytes;
  for (size_t i = 0; i < a_Field.size(); ++i) {
    if (a_Field[i] != '\\' || i + 1 == a_Field.size()) {
      bytes += a_Field[i];
    } else if (a_Field[i + 1] == 'x' && i + 3 < a_Field.size() && HexDigit(a_Field[i + 2]) >= 0 &&
               HexDigit(a_Field[i + 3]) >= 0) {
      bytes += static_cast<char>(HexDigit(a_Field[i + 2]) * 16 + HexDigit(a_Field[i + 3]));
      i += 3;
    } else {
      bytes += a_Field[++i];
    }
  }
  return bytes;
}

void MakeCell(const std::string& a_Field, CArgument* a_pCell) {
  const std::string_view field(a_Field);
  if (field == "~") {
    a_pCell->SetNull();
  } else if (field.size() > 2 && field.substr(0, 2) == "#L") {
    a_pCell->SetLong(static_cast<int32_t>(std::strtoll(a_Field.c_str() + 2, nullptr, 10)));
  } else if (field.size() > 2 && field.substr(0, 2) == "#I") {
    a_pCell->SetInt(static_cast<int32_t>(std::strtoll(a_Field.c_str() + 2, nullptr, 10)));
  } else if (field.size() > 2 && field.substr(0, 2) == "#R") {
    char* rest = nullptr;
    const unsigned long job = std::strtoul(a_Field.c_str() + 2, &rest, 10);
    const unsigned long cell = *rest == '.' ? std::strtoul(rest + 1, nullptr, 10) : 0;
    const CArgument* source = job < g_jobs.size() && cell < g_jobs[job].size() ? &g_jobs[job][cell] : nullptr;
    a_pCell->Set(source != nullptr ? source->data : nullptr, source != nullptr ? source->length : 0);
  } else if (field.size() > 2 && field.substr(0, 2) == "#P") {
    a_pCell->SetPointer(static_cast<intptr_t>(std::strtoull(a_Field.c_str() + 2, nullptr, 16)));
  } else {
    a_pCell->Set(a_Field.data(), static_cast<uint32_t>(a_Field.size()));
  }
}

// Splits at the separators that no backslash escapes; escapes stay in place.
std::vector<std::string_view> Split(std::string_view a_Text, char a_Separator, size_t a_Limit) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i < a_Text.size() && parts.size() + 1 < a_Limit; ++i) {
    if (a_Text[i] == '\\') {
      ++i;
    } else if (a_Text[i] == a_Separator) {
      parts.push_back(a_Text.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.push_back(a_Text.substr(start));
  return parts;
}

// Every cell Execute leaves behind keeps the terminator behind its bytes.
void CheckCells(const std::vector<CArgument>& a_Cells) {
  for (const CArgument& cell : a_Cells) {
    if (cell.data != nullptr && cell.data[cell.length] != 0) {
      fuzz::Fail("a cell of %u bytes lost its terminator", cell.length);
    }
  }
}

}  // namespace

namespace {

std::string g_engineDirectory;
// The stand-ins the jobs reach, reset after every input so that none keeps
// jobs or call-log lines from the inputs before.
std::vector<void (*)()> g_resetEngines;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartLogging();
  g_engineDirectory = KELVU_STANDIN_DIR;
  // The very instances the loader opens later: the same paths.
  for (const char* file : {"zubprt32.dll", "zubgs32.dll", "zubcry32.dll", "zubdiff32.dll", "zubepdf32.dll",
                           "ZUBpdfTrAPI.dll", "ZUBtifTrAPI.dll"}) {
    platform::LibraryHandle engine = platform::OpenLibrary((g_engineDirectory + file).c_str());
    if (engine == nullptr) {
      fuzz::Fail("no stand-in %s in %s: %s", file, g_engineDirectory.c_str(), platform::LastLibraryError().c_str());
    }
    g_resetEngines.push_back(reinterpret_cast<void (*)()>(platform::FindSymbol(engine, "StandInReset")));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto manager = std::make_unique<CHandleManager>(0);
  manager->SetNativeLibPath(g_engineDirectory.c_str());
  g_handleManager = manager.get();

  const std::string_view script(reinterpret_cast<const char*>(data), size);
  int32_t threadNumber = 0;
  g_answers.clear();
  for (std::string_view line : Split(script, '\n', kMaxJobs)) {
    if (!line.empty() && line[0] == '@') {
      std::vector<std::string>& answer = g_answers.emplace_back();
      for (std::string_view field : Split(line.substr(1), '|', kMaxCells + 16)) answer.push_back(Unescape(field));
      continue;
    }
    std::vector<CArgument> cells;
    if (!line.empty()) {
      for (std::string_view field : Split(line, '|', kMaxCells)) {
        cells.emplace_back();
        MakeCell(Unescape(field), &cells.back());
      }
    }
    CWrapper::Execute(static_cast<int32_t>(cells.size()), cells.empty() ? nullptr : cells.data(), nullptr,
                      ++threadNumber);
    CheckCells(cells);
    g_jobs.push_back(std::move(cells));
  }
  g_jobs.clear();

  g_handleManager = nullptr;
  manager.reset();  // the containers end the engine jobs before the reset
  for (void (*reset)() : g_resetEngines) {
    if (reset != nullptr) reset();
  }
  return 0;
}
