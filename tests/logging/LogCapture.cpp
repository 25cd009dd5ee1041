/*
 * Gives a test a real log file to check against. A capture builds a scratch directory, places a
 * link to the logging library and a properties file in it, and starts logging there. The code
 * under test then writes its lines to the file, and each query reads that file again from disk, so
 * nothing is cached between queries.
 */
#include "tests/logging/LogCapture.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

#include "transport/Log.h"

namespace testlog {

namespace fs = std::filesystem;

std::string LoggingLibraryPath() { return KELVU_LOGGING_LIBRARY; }

std::string LoggingLibraryWithoutShutdownPath() { return KELVU_LOGGING_LIBRARY_WITHOUT_SHUTDOWN; }

std::string CaptureProperties(const std::string& logFile, const std::string& threshold) {
  return "log4cpp.rootCategory=" + threshold +
         ", capture\n"
         "log4cpp.appender.capture=FileAppender\n"
         "log4cpp.appender.capture.fileName=" +
         logFile +
         "\n"
         "log4cpp.appender.capture.layout=PatternLayout\n"
         "log4cpp.appender.capture.layout.ConversionPattern=%c %p %m%n\n";
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Cuts after the second space: "app DEBUG x y" gives "x y". A category containing a space would
// shift the cut.
std::string MessageOf(const std::string& line) {
  const auto category = line.find(' ');
  const auto priority = category == std::string::npos ? category : line.find(' ', category + 1);
  return priority == std::string::npos ? std::string() : line.substr(priority + 1);
}

ScratchDirectory::ScratchDirectory() {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = fs::temp_directory_path() / ("kelvu-" + std::to_string(random()));
    // create_directory returns false when the directory already exists, so an existing one is not
    // taken over; another number is tried, up to 100 times.
    if (fs::create_directory(candidate)) {
      path_ = candidate.string() + "/";
      return;
    }
  }
  throw std::runtime_error("no scratch directory");
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // The error_code overload reports a failure without throwing, which a destructor must not do.
  fs::remove_all(path_, ignored);
}

void ScratchDirectory::Write(const std::string& name, const std::string& text) const {
  std::ofstream(path_ + name, std::ios::binary | std::ios::trunc) << text;
}

void ScratchDirectory::Link(const std::string& name, const std::string& target) const {
  fs::create_symlink(target, path_ + name);
}

LogCapture::LogCapture() : file_(directory_.path() + "log.txt") {
  // The link and the properties file must both be in place before LogStart is given the directory.
  directory_.Link("log4cpp.dll", LoggingLibraryPath());
  directory_.Write("log4cpp.properties", CaptureProperties(file_));
  LogStart(directory_.path().c_str());
  if (!LogIsOn()) {
    // A constructor that throws gets no destructor call, so logging is shut down here; directory_
    // is already built and still removes itself.
    LogShutdown();
    throw std::runtime_error("logging did not start in " + directory_.path());
  }
}

// The body runs before the members are destroyed, so logging is shut down before the directory
// goes.
LogCapture::~LogCapture() { LogShutdown(); }

std::vector<std::string> LogCapture::Lines() const { return ReadLines(file_); }

std::vector<std::string> LogCapture::Messages() const {
  std::vector<std::string> messages;
  for (const std::string& line : Lines()) messages.push_back(MessageOf(line));
  return messages;
}

bool LogCapture::Contains(std::string_view text) const {
  for (const std::string& message : Messages()) {
    if (message.find(text) != std::string::npos) return true;
  }
  return false;
}

void LogCapture::Clear() const { std::ofstream(file_, std::ios::trunc); }

}  // namespace testlog
