// Logging into a file that a test reads back, through the real logging library.
//
//   testlog::LogCapture log;                 // logging is on, every level
//   LogTrace("CWrapper::Execute %s", "x");   // ... or code under test logs
//   EXPECT_TRUE(log.Contains("CWrapper::Execute x"));
//
// A LogCapture makes a fresh temporary directory with "log4cpp.dll" and a
// "log4cpp.properties" that writes every category at every level to one file,
// one line per call as "<category> <priority> <message>" (levels 7 and 8 both
// print as DEBUG), and calls LogStart on it. Hand directory() to a second
// process (the job host's logging directory) and its lines land in the same
// file. The destructor calls LogShutdown and removes the directory. The log
// category is the caller's business (LogSetCategory).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace testlog {

// Absolute paths of the built logging library and of its variant that lacks
// `shutdownLogger`.
std::string LoggingLibraryPath();
std::string LoggingLibraryWithoutShutdownPath();

// A "log4cpp.properties" text that sends every category, from `threshold`
// (a log4cpp priority name or number) up, to `logFile`.
std::string CaptureProperties(const std::string& logFile, const std::string& threshold = "750");

// The lines of a text file, without their line ends; none when it is missing.
std::vector<std::string> ReadLines(const std::string& path);

// The message part of a line "<category> <priority> <message>"; empty when
// the line has no message part.
std::string MessageOf(const std::string& line);

// A fresh directory under the system's temporary directory; removed with
// everything in it.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // Ends with '/'.
  const std::string& path() const { return path_; }
  void Write(const std::string& name, const std::string& text) const;
  void Link(const std::string& name, const std::string& target) const;

 private:
  std::string path_;
};

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Holds "log4cpp.dll" and "log4cpp.properties"; ends with '/'.
  const std::string& directory() const { return directory_.path(); }
  const std::string& file() const { return file_; }

  // Every line so far, "<category> <priority> <message>".
  std::vector<std::string> Lines() const;
  // The message part of every line so far.
  std::vector<std::string> Messages() const;
  // True when some message contains `text`.
  bool Contains(std::string_view text) const;
  // Forgets the lines so far.
  void Clear() const;

 private:
  ScratchDirectory directory_;
  std::string file_;
};

}  // namespace testlog
