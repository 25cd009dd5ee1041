// A GoogleTest fixture with a queue, a job host process on it and the log
// they both write, with helpers for jobs and log lines.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "jobhost/testing/JobHostProcess.h"
#include "jobhost/testing/QueueClient.h"
#include "tests/logging/LogCapture.h"

namespace jobhost_testing {

inline constexpr int32_t kMessageSize = 4096;

Cells NewHandleJob(const std::string& a_Ident = "format");
Cells SetTextJob(int32_t a_Handle, const std::string& a_Name, const std::string& a_Value,
                 const std::string& a_Ident = "format");
Cells GetTextJob(int32_t a_Handle, const std::string& a_Name, const std::string& a_Ident = "format");
// The text of a cell, up to its first 0 byte.
std::string Text(const std::string& a_Cell);

// The entries of /dev/shm whose names contain a_Name.
std::vector<std::string> SharedObjectsNamed(const std::string& a_Name);

// One job run on a thread of its own. When it is still waiting at the end,
// the client's waiters are woken so that the thread can be joined.
class BackgroundJob {
 public:
  BackgroundJob(QueueClient& a_Client, Cells a_Cells, CallbackHandler a_Handler = {});
  ~BackgroundJob();
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;

  // True when the reply arrived within a_Timeout.
  bool Done(std::chrono::milliseconds a_Timeout);
  // The reply; waits for it.
  Reply Get();

 private:
  QueueClient& m_Client;
  std::future<Reply> m_Reply;
};

class JobHostTest : public testing::Test {
 protected:
  JobHostTest();
  void TearDown() override;

  // Starts the host on the client's queue with its logging directory.
  void StartHost(int32_t a_Threads);
  // Sends the kill message and expects the host to end with 0.
  void StopHost();

  // Lines that the host wrote (category "Server"), their message part.
  std::vector<std::string> ServerMessages() const;
  bool HasServerLine(std::string_view a_Text) const;
  size_t CountServerLines(std::string_view a_Text) const;
  // The worker number of the last "activating thread %d" line; 0 when none.
  int32_t LastActivatedThread() const;
  bool WaitForServerLine(std::string_view a_Text, size_t a_Count = 1,
                         std::chrono::milliseconds a_Timeout = std::chrono::seconds(10)) const;

  testlog::LogCapture log;
  QueueClient client{kMessageSize};
  JobHostProcess host;
};

}  // namespace jobhost_testing
