// The logging library "log4cpp.dll" that the logging binding loads: its three
// C exports over log4cpp. The category text names a log4cpp category ("Server",
// "Client"); the binding's levels map to log4cpp priorities:
//   4 -> ERROR (300), 6 -> INFO (600), 7 -> DEBUG (700), 8 -> 750.
// 750 lies below DEBUG, so a category at DEBUG shows the traces and hides the
// queue details, and a category at 750 shows both. Until a configuration is
// accepted (and again after shutdownLogger) INFO and above go to stderr.

#include <fcntl.h>
#include <log4cpp/Category.hh>
#include <log4cpp/FileAppender.hh>
#include <log4cpp/OstreamAppender.hh>
#include <log4cpp/PatternLayout.hh>
#include <log4cpp/Priority.hh>
#include <log4cpp/PropertyConfigurator.hh>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#define KELVU_LOGGER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using log4cpp::Category;
using log4cpp::Priority;

constexpr Priority::Value kDetailPriority = 750;

// One lock for every export: log4cpp's appenders are not all safe when two
// categories share one, and a configuration must not change under a writer.
std::mutex g_lock;
// False until the hierarchy holds the default or an accepted configuration.
bool g_ready = false;

Priority::Value PriorityOfLevel(int32_t level) {
  if (level <= 4) return Priority::ERROR;
  if (level == 5) return Priority::NOTICE;
  if (level == 6) return Priority::INFO;
  if (level == 7) return Priority::DEBUG;
  return kDetailPriority;
}

// Every category back to log4cpp's initial state: no appenders, priorities
// inherited from the root, which is at INFO.
void ResetHierarchy() {
  const std::unique_ptr<std::vector<Category*>> categories(Category::getCurrentCategories());
  for (Category* category : *categories) {
    category->removeAllAppenders();
    category->setAdditivity(true);
    if (category->getParent() != nullptr) category->setPriority(Priority::NOTSET);
  }
  Category::getRoot().setPriority(Priority::INFO);
}

// log4cpp opens its files without close-on-exec, so every program that a
// logging process starts would inherit them. The descriptor is the file
// appender's own, reached through a class derived from it.
class FileAppenderDescriptor : public log4cpp::FileAppender {
 public:
  static int Of(log4cpp::FileAppender& appender) { return appender.*(&FileAppenderDescriptor::_fd); }
};

void CloseLogFilesOnExec() {
  const std::unique_ptr<std::vector<Category*>> categories(Category::getCurrentCategories());
  for (Category* category : *categories) {
    for (log4cpp::Appender* appender : category->getAllAppenders()) {
      auto* file = dynamic_cast<log4cpp::FileAppender*>(appender);
      const int fd = file != nullptr ? FileAppenderDescriptor::Of(*file) : -1;
      if (fd >= 0) fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
    }
  }
}

void UseDefault() {
  ResetHierarchy();
  auto* layout = new log4cpp::PatternLayout();
  layout->setConversionPattern("%d %p %c: %m%n");
  auto* appender = new log4cpp::OstreamAppender("stderr", &std::cerr);
  appender->setLayout(layout);
  Category::getRoot().addAppender(appender);
  g_ready = true;
}

__attribute__((format(printf, 1, 0))) std::string Format(const char* format, va_list args) {
  char buffer[1024];
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(buffer, sizeof buffer, format, copy);
  va_end(copy);
  if (length < 0) return format;
  if (static_cast<size_t>(length) < sizeof buffer) return std::string(buffer, static_cast<size_t>(length));
  std::string text(static_cast<size_t>(length) + 1, '\0');
  va_copy(copy, args);
  std::vsnprintf(text.data(), text.size(), format, copy);
  va_end(copy);
  text.resize(static_cast<size_t>(length));
  return text;
}

}  // namespace

KELVU_LOGGER_EXPORT void logva(const char* category, int32_t level, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

KELVU_LOGGER_EXPORT void logva(const char* category, int32_t level, const char* format, va_list args) {
  if (format == nullptr) return;
  try {
    const std::lock_guard<std::mutex> lock(g_lock);
    if (!g_ready) UseDefault();
    Category& target = category != nullptr ? Category::getInstance(category) : Category::getRoot();
    const Priority::Value priority = PriorityOfLevel(level);
    if (target.isPriorityEnabled(priority)) target.log(priority, Format(format, args));
  } catch (...) {
    // A log line is never worth a failure of its caller.
  }
}

KELVU_LOGGER_EXPORT bool configureLogger(const char* configurationPath) {
  if (configurationPath == nullptr || *configurationPath == '\0') return false;
  try {
    const std::lock_guard<std::mutex> lock(g_lock);
    try {
      ResetHierarchy();
      log4cpp::PropertyConfigurator::configure(configurationPath);
      CloseLogFilesOnExec();
      g_ready = true;
      return true;
    } catch (...) {
      // Nothing of a refused file stays in force.
      UseDefault();
      return false;
    }
  } catch (...) {
    return false;
  }
}

#ifndef KELVU_LOGGER_WITHOUT_SHUTDOWN
KELVU_LOGGER_EXPORT void shutdownLogger() {
  try {
    const std::lock_guard<std::mutex> lock(g_lock);
    Category::shutdown();
    g_ready = false;
  } catch (...) {
  }
}
#endif
