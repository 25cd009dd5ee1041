#include "tests/engines/StandInRemote.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/engines/StandIn.h"

namespace standin {

// The result has at least one part, even for an empty text, so RemoteSet can use fields[0]
// unchecked; "a,,b" gives three parts.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

namespace {

constexpr char kScript[] = "StandIn.Script";
constexpr char kFire[] = "StandIn.Fire";
constexpr char kClearLog[] = "StandIn.ClearLog";
constexpr char kCallLog[] = "StandIn.CallLog";
constexpr char kWork[] = "StandIn.Work";

// Fields from `first` on are options "key=value".
Script ParseScript(const std::vector<std::string>& fields, size_t first) {
  Script script;
  for (size_t i = first; i < fields.size(); ++i) {
    // Only the first '=' separates, so "text=a=b" has the value "a=b"; a field without one is a
    // key with an empty value.
    const size_t equals = fields[i].find('=');
    const std::string key = fields[i].substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : fields[i].substr(equals + 1);
    if (key == "values") {
      const std::vector<std::string> numbers = Split(value, ',');
      for (size_t n = 0; n < numbers.size() && n < 9; ++n) script.args.values[n] = std::atoi(numbers[n].c_str());
    } else if (key == "text") {
      // Just the owned copy is filled, since a pointer into it could dangle once the script is
      // moved.
      script.text = value;
    } else if (key == "capacity") {
      script.args.capacity = std::atoi(value.c_str());
    } else if (key == "null") {
      script.args.nullRecord = std::atoi(value.c_str());
    } else if (key == "pairs") {
      script.pairs = Split(value, ',');
      // A key without a value gets an empty one: "a,1,b" becomes four texts, so pairCount is 2.
      // The cut at 16 matches the pairs array of the args.
      if (script.pairs.size() % 2 != 0) script.pairs.emplace_back();
      if (script.pairs.size() > 16) script.pairs.resize(16);
      script.args.pairCount = static_cast<int32_t>(script.pairs.size() / 2);
    }
  }
  return script;
}

}  // namespace

bool RemoteSet(EngineState& engine, int32_t job, const char* name, const void* value) {
  if (name == nullptr || std::strncmp(name, "StandIn.", 8) != 0) return false;
  const std::string text = value != nullptr ? static_cast<const char*>(value) : "";
  const std::vector<std::string> fields = Split(text, ';');
  if (std::strcmp(name, kScript) == 0 && fields.size() >= 2) {
    Script script = ParseScript(fields, 2);
    script.action = fields[0];
    script.callbackProperty = fields[1];
    engine.AddScript(std::move(script));
  } else if (std::strcmp(name, kFire) == 0) {
    // A script of an action name of its own, so that only this one fires.
    static int fired = 0;
    Script script = ParseScript(fields, 1);
    script.action = std::string(kFire) + "#" + std::to_string(++fired);
    script.callbackProperty = fields[0];
    const std::string action = script.action;
    engine.AddScript(std::move(script));
    engine.RunScripts(action.c_str(), job);
  } else if (std::strcmp(name, kClearLog) == 0) {
    engine.ClearLog();
  } else if (std::strcmp(name, kWork) == 0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(std::atol(text.c_str()));
    while (std::chrono::steady_clock::now() < end) {
    }
  } else {
    return false;
  }
  return true;
}

void RemoteBeforeGet(EngineState& engine, int32_t job, const char* name) {
  if (name == nullptr || std::strcmp(name, kCallLog) != 0) return;
  Property log;
  log.bytes = engine.CallLog();
  engine.Store(job, name, std::move(log));
}

}  // namespace standin
