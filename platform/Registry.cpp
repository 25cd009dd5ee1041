/*
 * Lookups go through one process-wide pointer: while it is null, CurrentRegistry answers a
 * registry that finds nothing, otherwise the installed one. The pointer is atomic but does not own
 * its target, so an installed registry must outlive both its installation and the use of
 * references got from CurrentRegistry. The in-memory registry files its keys under folded paths,
 * so writing and reading must fold alike.
 */
#include "platform/Registry.h"

#include <algorithm>
#include <atomic>
#include <cctype>

namespace platform {
namespace {

class SystemRegistry : public Registry {
 public:
  bool GetValueNames(const std::string&, std::vector<std::string>*) const override { return false; }
  bool GetStringValue(const std::string&, const std::string&, std::string*) const override { return false; }
};

const SystemRegistry g_systemRegistry;
std::atomic<const Registry*> g_installed{nullptr};

std::string FoldCase(const std::string& text) {
  std::string folded(text);
  // Folds byte by byte. The lambda takes unsigned char because std::tolower is undefined for
  // negative values other than EOF.
  std::transform(folded.begin(), folded.end(), folded.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return folded;
}

}  // namespace

const Registry& CurrentRegistry() {
  const Registry* installed = g_installed.load();
  return installed != nullptr ? *installed : g_systemRegistry;
}

// Passing the returned pointer to a later call restores the earlier state, also when it is null.
const Registry* InstallRegistry(const Registry* registry) { return g_installed.exchange(registry); }

void MemoryRegistry::SetValue(const std::string& keyPath, const std::string& valueName, const std::string& value) {
  auto& values = keys_[FoldCase(keyPath)];
  // Searching in place keeps the order: setting A, B and then A again changes A's value and still
  // lists A, B.
  for (auto& entry : values) {
    if (entry.first == valueName) {
      entry.second = value;
      return;
    }
  }
  values.emplace_back(valueName, value);
}

bool MemoryRegistry::GetValueNames(const std::string& keyPath, std::vector<std::string>* names) const {
  auto key = keys_.find(FoldCase(keyPath));
  if (key == keys_.end()) return false;
  names->clear();
  for (const auto& entry : key->second) names->push_back(entry.first);
  return true;
}

bool MemoryRegistry::GetStringValue(const std::string& keyPath, const std::string& valueName,
                                    std::string* value) const {
  auto key = keys_.find(FoldCase(keyPath));
  if (key == keys_.end()) return false;
  for (const auto& entry : key->second) {
    if (entry.first == valueName) {
      *value = entry.second;
      return true;
    }
  }
  return false;
}

}  // namespace platform
