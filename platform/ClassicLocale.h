// Number texts that never follow the process locale (a Java VM sets one).
#pragma once

namespace platform {

// While it lives, the calling thread formats and parses numbers under the
// "C" locale; the thread's own locale comes back when it ends.
class ClassicLocaleScope {
 public:
  ClassicLocaleScope();
  ~ClassicLocaleScope();
  ClassicLocaleScope(const ClassicLocaleScope&) = delete;
  ClassicLocaleScope& operator=(const ClassicLocaleScope&) = delete;

 private:
  void* previous_ = nullptr;  // the thread's locale before, none when it was not switched
};

}  // namespace platform
