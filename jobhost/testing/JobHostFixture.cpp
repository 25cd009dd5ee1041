/*
 * Builds the requests, starts and stops the host process, and reads back its log for the host
 * tests. A test starts the host on the fixture's queue, sends cells through the client, and then
 * checks the replies and the log lines. The log queries all go through one filter that keeps only
 * lines with the server prefix. A background job runs one blocking request on its own thread, so
 * that several can be in flight at once.
 */
#include "jobhost/testing/JobHostFixture.h"

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "transport/Log.h"

namespace jobhost_testing {

namespace {

constexpr std::string_view kServerPrefix = "Server ";

}  // namespace

Cells NewHandleJob(const std::string& a_Ident) { return {"getNewHandle", LongCell(0), a_Ident, ""}; }

Cells SetTextJob(int32_t a_Handle, const std::string& a_Name, const std::string& a_Value, const std::string& a_Ident) {
  return {"setStringProperty", LongCell(a_Handle), a_Ident, a_Name, a_Value};
}

Cells GetTextJob(int32_t a_Handle, const std::string& a_Name, const std::string& a_Ident) {
  return {"getStringProperty", LongCell(a_Handle), a_Ident, a_Name, ""};
}

// Cuts the cell at its first NUL; without one, find gives npos and the whole cell comes back.
std::string Text(const std::string& a_Cell) { return a_Cell.substr(0, a_Cell.find('\0')); }

std::vector<std::string> SharedObjectsNamed(const std::string& a_Name) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code overload, a directory that cannot be opened gives an empty list instead of
  // an exception.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find(a_Name) != std::string::npos) names.push_back(name);
  }
  return names;
}

BackgroundJob::BackgroundJob(QueueClient& a_Client, Cells a_Cells, CallbackHandler a_Handler)
    : m_Client(a_Client),
      m_Reply(std::async(std::launch::async, [&a_Client, cells = std::move(a_Cells), handler = std::move(a_Handler)] {
        // The client is captured by reference and must outlive the job, while the cells and the
        // handler are moved into the task.
        return a_Client.Execute(cells, handler);
      })) {}

// The future of std::async blocks in its own destructor until the task ends. Waiters are therefore
// woken every 100 ms until the request returns; after Get() the future is no longer valid and
// there is nothing to wait for.
BackgroundJob::~BackgroundJob() {
  if (!m_Reply.valid()) return;
  while (m_Reply.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) m_Client.WakeWaiters();
}

bool BackgroundJob::Done(std::chrono::milliseconds a_Timeout) {
  return m_Reply.valid() && m_Reply.wait_for(a_Timeout) == std::future_status::ready;
}

Reply BackgroundJob::Get() { return m_Reply.get(); }

JobHostTest::JobHostTest() { LogSetCategory("Client"); }

void JobHostTest::TearDown() {
  if (host.IsRunning()) host.Kill();
  if (HasFailure()) {
    std::string text = "The host's log:\n";
    for (const std::string& message : ServerMessages()) text += "  " + message + "\n";
    ADD_FAILURE() << text << "Its standard error:\n" << host.ErrorOutput();
  }
}

void JobHostTest::StartHost(int32_t a_Threads) {
  // A failed ASSERT leaves only this function, so the calling test carries on.
  ASSERT_TRUE(client.IsOpen());
  ASSERT_TRUE(host.Start({client.Name(), std::to_string(a_Threads), std::to_string(client.MaxMessageSize()), "-",
                          log.directory()}));
}

void JobHostTest::StopHost() {
  ASSERT_TRUE(client.SendKill());
  EXPECT_EQ(host.WaitForExit(std::chrono::seconds(10)), 0);
}

std::vector<std::string> JobHostTest::ServerMessages() const {
  std::vector<std::string> messages;
  for (const std::string& line : log.Lines()) {
    if (line.compare(0, kServerPrefix.size(), kServerPrefix) == 0) messages.push_back(testlog::MessageOf(line));
  }
  return messages;
}

bool JobHostTest::HasServerLine(std::string_view a_Text) const { return CountServerLines(a_Text) > 0; }

size_t JobHostTest::CountServerLines(std::string_view a_Text) const {
  size_t count = 0;
  // Counts messages, not occurrences: a text found twice in one message adds 1.
  for (const std::string& message : ServerMessages()) count += message.find(a_Text) != std::string::npos ? 1 : 0;
  return count;
}

int32_t JobHostTest::LastActivatedThread() const {
  constexpr std::string_view kActivating = "activating thread ";
  int32_t number = 0;
  for (const std::string& message : ServerMessages()) {
    // Later matches overwrite earlier ones, so "activating thread 1" followed by "activating
    // thread 2" gives 2; no match leaves 0.
    if (message.compare(0, kActivating.size(), kActivating) == 0) number = std::atoi(message.c_str() + kActivating.size());
  }
  return number;
}

bool JobHostTest::WaitForServerLine(std::string_view a_Text, size_t a_Count, std::chrono::milliseconds a_Timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + a_Timeout;
  // The count is checked before the deadline, so even a zero timeout looks once. More lines than
  // asked for also succeed, so an exact number needs CountServerLines.
  while (CountServerLines(a_Text) < a_Count) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace jobhost_testing
