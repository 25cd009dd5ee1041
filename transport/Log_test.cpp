/*
 * Drives the logging binding against the real library and checks what reaches a file or stderr.
 * Tests with a LogCapture get a configured library and read their lines back from it, while the
 * others build a directory by hand to leave out or spoil one part. The binding's state is global
 * to the process, so the fixture shuts logging down and restores the category after each test.
 */
#include "transport/Log.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/SystemError.h"
#include "tests/logging/LogCapture.h"

namespace {

using testlog::LogCapture;
using testlog::ScratchDirectory;
using Lines = std::vector<std::string>;

class LogTest : public ::testing::Test {
 protected:
  // Runs after the test body's locals are gone, so a LogCapture has already shut logging down. The
  // second shutdown finds null pointers and does nothing.
  void TearDown() override {
    LogShutdown();
    LogSetCategory("Server");
  }

  // Logs one line at every level; "detail" only shows when the configuration
  // lets priorities below DEBUG through.
  static void LogEveryLevel() {
    LogError("error %d", LOG_ERROR);
    LogWrite(LogGetCategory(), LOG_INFO, "info %d", LOG_INFO);
    LogTrace("trace %d", LOG_TRACE);
    LogDetail("detail %d", LOG_DETAIL);
  }
};

TEST_F(LogTest, LinesReachTheConfiguredFile) {
  LogCapture log;
  LogEveryLevel();
  LogSetCategory("Client");
  LogTrace("%s %p", "client", static_cast<void*>(nullptr));
  // Longer than the 1024 buffer of LogSystemError, to show that LogWrite does not cut. The closing
  // '|' proves that the tail arrived.
  const std::string longText(3000, 'x');
  LogWrite("Server", LOG_INFO, "%s|", longText.c_str());
  EXPECT_EQ(log.Lines(), (Lines{"Server ERROR error 4", "Server INFO info 6", "Server DEBUG trace 7",
                                "Server DEBUG detail 8", "Client DEBUG client (nil)",
                                "Server INFO " + longText + "|"}));
  EXPECT_TRUE(log.Contains("client (nil)"));
  log.Clear();
  LogError("after clear");
  EXPECT_EQ(log.Messages(), Lines{"after clear"});
}

TEST_F(LogTest, ControlCharactersInValuesCannotStartALine) {
  LogCapture log;
  LogTrace("job '%s' %d", "a\r\nServer ERROR forged\t\x1b", 3);
  LogSystemError("open %s", "b\nc");
  const Lines lines = log.Lines();
  // Two calls must give two lines; one line break let through would raise the count.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Server DEBUG job 'a\\r\\nServer ERROR forged\\t\\x1B' 3");
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  // What follows is the system's text for whatever error was last set.
  EXPECT_EQ(lines[1].rfind("Server ERROR open b\\nc: ", 0), 0u) << lines[1];
}

// A program that a logging process starts must not inherit the log file.
TEST_F(LogTest, TheLogFileIsClosedOnExec) {
  LogCapture log;
  LogError("opened");
  // Stays -1 unless a descriptor of the log file turns up, so the assertion below tells "not open"
  // from "open without the flag".
  int flags = -1;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    // Each entry is a link to the open file. One that cannot be read gives an empty path, which
    // matches nothing.
    if (std::filesystem::read_symlink(entry.path(), error) == std::filesystem::path(log.file())) {
      flags = fcntl(std::stoi(entry.path().filename().string()), F_GETFD);
    }
  }
  ASSERT_NE(flags, -1) << "no descriptor of " << log.file();
  EXPECT_NE(flags & FD_CLOEXEC, 0);
}

// docs/jobhost.md promises these thresholds; a property file names them.
TEST_F(LogTest, ThresholdsSelectLevels) {
  struct Case {
    const char* threshold;
    Lines shown;
  };
  // Each row lets one more level through. log4cpp's numbers grow as urgency falls and DEBUG is
  // 700, so 750 also admits the detail line.
  const Case cases[] = {
      {"ERROR", {"Server ERROR error 4"}},
      {"INFO", {"Server ERROR error 4", "Server INFO info 6"}},
      {"DEBUG", {"Server ERROR error 4", "Server INFO info 6", "Server DEBUG trace 7"}},
      {"750", {"Server ERROR error 4", "Server INFO info 6", "Server DEBUG trace 7", "Server DEBUG detail 8"}},
  };
  for (const Case& c : cases) {
    ScratchDirectory directory;
    const std::string file = directory.path() + "log.txt";
    directory.Link("log4cpp.dll", testlog::LoggingLibraryPath());
    // The category's own threshold overrides the root's, so "client info" below must be missing
    // even where the root admits INFO.
    directory.Write("log4cpp.properties", testlog::CaptureProperties(file, c.threshold) + "log4cpp.category.Client=ERROR\n");
    // No final separator: the binding supplies it.
    std::string path = directory.path();
    path.pop_back();
    LogStart(path.c_str());
    ASSERT_TRUE(LogIsOn()) << c.threshold;
    LogEveryLevel();
    LogWrite("Client", LOG_INFO, "client info");
    LogShutdown();
    EXPECT_EQ(testlog::ReadLines(file), c.shown) << c.threshold;
  }
}

TEST_F(LogTest, WithoutLibraryEveryOperationIsSilent) {
  ScratchDirectory directory;
  // The configuration is in place, so the library is the only thing missing.
  directory.Write("log4cpp.properties", testlog::CaptureProperties(directory.path() + "log.txt"));
  ::testing::internal::CaptureStderr();
  LogStart(directory.path().c_str());
  EXPECT_FALSE(LogIsOn());
  EXPECT_EQ(LogGetProc("logva"), nullptr);
  LogEveryLevel();
  platform::SetLastSystemError(ENOENT);
  // Returns early because logging is off, and must leave the error code as it was.
  LogSystemError("open");
  EXPECT_EQ(platform::LastSystemError(), ENOENT);
  // No configure function is bound, so this is false without a look at the file. The unload after
  // it has nothing to release and counts as success.
  EXPECT_FALSE(LogConfigure((directory.path() + "log4cpp.properties").c_str()));
  EXPECT_TRUE(LogUnload());
  LogShutdown();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(std::filesystem::exists(directory.path() + "log.txt"));
}

TEST_F(LogTest, RefusedConfigurationTurnsLoggingOff) {
  struct Case {
    const char* name;
    const char* properties;  // none: no file
  };
  // Each row makes the library's configure function refuse, by a file that is absent, empty or
  // names something unknown.
  const Case cases[] = {
      {"missing file", nullptr},
      {"empty file", ""},
      {"unknown appender", "log4cpp.rootCategory=DEBUG, a\nlog4cpp.appender.a=NoSuchAppender\n"},
      {"unknown priority", "log4cpp.rootCategory=LOUDEST\n"},
  };
  for (const Case& c : cases) {
    ScratchDirectory directory;
    directory.Link("log4cpp.dll", testlog::LoggingLibraryPath());
    if (c.properties != nullptr) directory.Write("log4cpp.properties", c.properties);
    ::testing::internal::CaptureStderr();
    LogStart(directory.path().c_str());
    EXPECT_FALSE(LogIsOn()) << c.name;
    // A refusal unbinds the log function but keeps the library open, so its symbols can still be
    // found until LogShutdown drops the handle.
    EXPECT_NE(LogGetProc("logva"), nullptr) << c.name;
    LogEveryLevel();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.name;
    LogShutdown();
    EXPECT_EQ(LogGetProc("logva"), nullptr) << c.name;
  }
}

// Without `shutdownLogger` the library is never configured, yet it writes its
// default: INFO and above to stderr.
TEST_F(LogTest, LibraryWithoutShutdownWritesWithoutConfiguration) {
  ScratchDirectory directory;
  const std::string library = directory.path() + "log4cpp.dll";
  directory.Link("log4cpp.dll", testlog::LoggingLibraryWithoutShutdownPath());
  directory.Write("log4cpp.properties", testlog::CaptureProperties(directory.path() + "log.txt"));
  // False because one of the three exports is missing, yet `logva` is bound, and that alone
  // decides LogIsOn.
  EXPECT_FALSE(LogLoad(library.c_str()));
  EXPECT_TRUE(LogIsOn());
  EXPECT_EQ(LogGetProc("shutdownLogger"), nullptr);
  LogUnload();

  // LogStart configures only after a complete load, so the property file is never read and
  // log.txt, checked below, never appears.
  LogStart(directory.path().c_str());
  ASSERT_TRUE(LogIsOn());
  ::testing::internal::CaptureStderr();
  LogEveryLevel();
  const std::string written = ::testing::internal::GetCapturedStderr();
  // Searched for rather than compared whole, because the default layout puts text of its own
  // before the priority.
  EXPECT_NE(written.find(" ERROR Server: error 4\n"), std::string::npos) << written;
  EXPECT_NE(written.find(" INFO Server: info 6\n"), std::string::npos) << written;
  EXPECT_EQ(written.find("trace"), std::string::npos) << written;
  EXPECT_FALSE(std::filesystem::exists(directory.path() + "log.txt"));
  LogShutdown();
  EXPECT_FALSE(LogIsOn());
}

TEST_F(LogTest, SystemErrorAppendsTheSystemText) {
  LogCapture log;
  platform::SetLastSystemError(ENOENT);
  LogSystemError("Semaphore::open(): couldn't open semaphore");
  // The code must survive the logging, so that callers can still act on it afterwards.
  EXPECT_EQ(platform::LastSystemError(), ENOENT);
  // The message is cut to its buffer of 1024; the system text is not.
  const std::string longText(2000, 'm');
  platform::SetLastSystemError(EACCES);
  LogSystemError("%s", longText.c_str());
  // 1023 is the buffer of 1024 less its terminator. The joined line is longer than that buffer and
  // still arrives complete.
  EXPECT_EQ(log.Lines(), (Lines{"Server ERROR Semaphore::open(): couldn't open semaphore: " + platform::SystemErrorText(ENOENT),
                                "Server ERROR " + longText.substr(0, 1023) + ": " + platform::SystemErrorText(EACCES)}));
}

TEST_F(LogTest, ConcurrentLinesStayWhole) {
  LogCapture log;
  constexpr int kThreads = 8;
  constexpr int kLines = 200;
  const std::string padding(200, 'p');
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &padding] {
      for (int i = 0; i < kLines; ++i) LogTrace("%d %d %s", t, i, padding.c_str());
    });
  }
  for (auto& thread : threads) thread.join();
  // The next line number expected from each thread. Threads may interleave in the file, but each
  // one's own lines must run from 0 to 199 in order.
  int next[kThreads] = {};
  const Lines messages = log.Messages();
  // 8 threads of 200 lines make 1600; a lost or split line changes the count.
  ASSERT_EQ(messages.size(), size_t{kThreads * kLines});
  for (const std::string& message : messages) {
    int t = -1;
    int i = -1;
    ASSERT_EQ(std::sscanf(message.c_str(), "%d %d", &t, &i), 2) << message;
    ASSERT_TRUE(t >= 0 && t < kThreads) << message;
    EXPECT_EQ(i, next[t]++) << message;
    // Rebuilds the whole line, so text mixed in from another thread is caught even when both
    // numbers parse.
    EXPECT_EQ(message, std::to_string(t) + " " + std::to_string(i) + " " + padding);
  }
}

TEST_F(LogTest, ShutdownEndsLoggingUntilTheNextStart) {
  {
    // Scoped so that its destructor, which shuts logging down again, runs before the second
    // capture starts.
    LogCapture first;
    LogTrace("one");
    LogShutdown();
    EXPECT_FALSE(LogIsOn());
    // Dropped, not kept for later: it shows up neither in this file nor in the second one.
    LogTrace("lost");
    EXPECT_EQ(first.Messages(), Lines{"one"});
  }
  LogCapture second;
  LogTrace("two");
  EXPECT_EQ(second.Messages(), Lines{"two"});
}

}  // namespace
