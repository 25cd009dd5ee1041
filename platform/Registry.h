// Read-only access to the system registry, local-machine root only. Linux has
// no registry: the system implementation finds no key, so code that falls back
// on a missing key falls back. Tests install a MemoryRegistry.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace platform {

class Registry {
 public:
  virtual ~Registry() = default;
  // The names of the values of the key at `keyPath` ("SOFTWARE\\..."), in
  // order; false when there is no such key.
  virtual bool GetValueNames(const std::string& keyPath, std::vector<std::string>* names) const = 0;
  // The text value `valueName` of the key; false when key or value is missing.
  virtual bool GetStringValue(const std::string& keyPath, const std::string& valueName,
                              std::string* value) const = 0;
};

// The registry in use: the system's unless a test installed another.
const Registry& CurrentRegistry();
// Installs `registry` (not owned; none restores the system's) and returns the
// one it replaces (none for the system's).
const Registry* InstallRegistry(const Registry* registry);

// Keys and values held in memory. Key paths compare without regard to case,
// as the system's do; value names keep their insertion order.
class MemoryRegistry : public Registry {
 public:
  void SetValue(const std::string& keyPath, const std::string& valueName, const std::string& value);
  bool GetValueNames(const std::string& keyPath, std::vector<std::string>* names) const override;
  bool GetStringValue(const std::string& keyPath, const std::string& valueName,
                      std::string* value) const override;

 private:
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> keys_;
};

}  // namespace platform
