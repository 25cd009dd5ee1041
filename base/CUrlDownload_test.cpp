/*
 * Runs CUrlDownload against an HTTP server on the loopback address and checks four things: the
 * return value, the files left in the temporary directory, the trace text and the request heads
 * the server saw. The fixture gives every test its own directory, proxy variables and routes, and
 * only then does the test body create its download object. Handlers run on the server's thread
 * while the test thread waits in the download, so the two share the list of requests under a
 * mutex. Successful and failing downloads are tables of cases, and the remaining tests cover
 * pulling, closing, masking and missing prerequisites.
 */
#include "base/CUrlDownload.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/CError.h"
#include "base/TestErrorState.h"
#include "tests/naming/CaseName.h"

namespace {

namespace fs = std::filesystem;

// Bytes that hold every byte value, zeros among them, in no short period.
std::string BinaryBytes(size_t a_Count) {
  std::string t_Bytes(a_Count, '\0');
  // The fixed start value gives the same bytes in every run, so the server's copy and the expected
  // one agree. The arithmetic is unsigned and wraps at 32 bits by design.
  uint32_t t_State = 12345;
  for (char& t_Byte : t_Bytes) {
    t_State = t_State * 1103515245u + 12345u;
    // Only the top byte is used: modulo a power of two the low bits of such a generator repeat
    // quickly, and the lowest one merely alternates between 0 and 1.
    t_Byte = static_cast<char>(t_State >> 24);
  }
  return t_Bytes;
}

const std::string& BigBody() {
  // 1 << 20 is 1048576 bytes, 16 blocks of kMaxBlockSize, so a download has to loop. The static is
  // built once, and its initialisation is thread-safe, which matters because a handler and the
  // test thread may both ask for it first.
  static const std::string s_Body = BinaryBytes(1 << 20);
  return s_Body;
}
const std::string& SmallBody() {
  // 100000 bytes are more than one block of 65536. The routes /slow, /chunked and /cut count on
  // this size in their piece lengths.
  static const std::string s_Body = BinaryBytes(100000);
  return s_Body;
}

// send may accept only part of the bytes, so the loop goes on from where the last call stopped.
// MSG_NOSIGNAL turns a closed connection into an error return; otherwise SIGPIPE would end the
// whole test process.
void SendAll(int a_Socket, const std::string& a_Bytes) {
  size_t t_Sent = 0;
  while (t_Sent < a_Bytes.size()) {
    const ssize_t t_Count = send(a_Socket, a_Bytes.data() + t_Sent, a_Bytes.size() - t_Sent, MSG_NOSIGNAL);
    if (t_Count <= 0) return;  // the client went away
    t_Sent += static_cast<size_t>(t_Count);
  }
}

// a_Headers is either empty or a run of lines that each end in "\r\n", because the Connection line
// is appended directly behind it. The last "\r\n\r\n" ends the head, and the body has to follow at
// once.
std::string Head(const char* a_pStatus, const std::string& a_Headers) {
  return std::string("HTTP/1.1 ") + a_pStatus + "\r\n" + a_Headers + "Connection: close\r\n\r\n";
}

std::string WithLength(const char* a_pStatus, const std::string& a_Body) {
  return Head(a_pStatus, "Content-Length: " + std::to_string(a_Body.size()) + "\r\n") + a_Body;
}

// An HTTP server on 127.0.0.1 and a port the system chooses, served by one
// thread of the test; each response closes its connection. Unknown paths get
// a 404.
class TestHttpServer {
 public:
  using Handler = std::function<void(int a_Socket)>;

  TestHttpServer() {
    m_Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed address leaves the port at 0, which asks the system for a free one; getsockname
    // then reads back which it was. Listening begins before the thread starts, so an early
    // connection waits in the backlog until Serve accepts it.
    sockaddr_in t_Address{};
    t_Address.sin_family = AF_INET;
    t_Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t t_Length = sizeof t_Address;
    if (bind(m_Listener, reinterpret_cast<sockaddr*>(&t_Address), sizeof t_Address) != 0 ||
        listen(m_Listener, 8) != 0 ||
        getsockname(m_Listener, reinterpret_cast<sockaddr*>(&t_Address), &t_Length) != 0) {
      ADD_FAILURE() << "no listening socket";
    }
    m_Port = ntohs(t_Address.sin_port);
    m_Thread = std::thread([this] { Serve(); });
  }
  // The order matters: the flag ends the loop in Serve, join waits for a handler that is still
  // sending, and only then is the listener closed. Closed earlier, its number could be in use for
  // something else while Serve still polls it.
  ~TestHttpServer() {
    m_Stop = true;
    m_Thread.join();
    close(m_Listener);
  }

  // The map has no lock although Serve looks paths up in it on its own thread. Routes therefore
  // have to be registered before the first request is made, as SetUp does.
  void Route(const std::string& a_Path, Handler a_Handler) { m_Routes[a_Path] = std::move(a_Handler); }
  std::string Url(const std::string& a_Path) const { return "http://127.0.0.1:" + std::to_string(m_Port) + a_Path; }
  uint16_t Port() const { return m_Port; }
  // The request heads received so far.
  std::vector<std::string> Requests() {
    // Returns a copy, since Serve may append from its thread as soon as the lock is released.
    std::lock_guard<std::mutex> t_Lock(m_Mutex);
    return m_Requests;
  }

 private:
  // Handles one connection at a time, from accept to close, with the handler running on this
  // thread. A slow handler thus delays the next connection, and the second request of a redirect
  // is taken up after the first socket is closed.
  void Serve() {
    while (!m_Stop) {
      pollfd t_Poll{m_Listener, POLLIN, 0};
      // The wait ends after 20 ms so that m_Stop is looked at again even when nobody connects;
      // with an endless wait the destructor would hang in join.
      if (poll(&t_Poll, 1, 20) <= 0) continue;
      const int t_Socket = accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (t_Socket < 0) continue;
      std::string t_Head;
      char t_Buffer[4096];
      // The head may arrive in several pieces, so reading goes on until the blank line. If the
      // client leaves early, whatever has arrived is still recorded and looked up.
      while (t_Head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t t_Count = recv(t_Socket, t_Buffer, sizeof t_Buffer, 0);
        if (t_Count <= 0) break;
        t_Head.append(t_Buffer, static_cast<size_t>(t_Count));
      }
      {
        // The lock covers just the append, so Requests need not wait for a slow handler. Recording
        // comes before answering: once a client has its response, its request is in the list.
        std::lock_guard<std::mutex> t_Lock(m_Mutex);
        m_Requests.push_back(t_Head);
      }
      // The path lies between the first two spaces: in "GET /big HTTP/1.1" they are at 3 and 8, so
      // four characters from position 4 give "/big". A query string stays part of the path. In an
      // empty head npos + 1 wraps to 0, the path is empty and the answer is a 404.
      const size_t t_PathStart = t_Head.find(' ') + 1;
      const std::string t_Path = t_Head.substr(t_PathStart, t_Head.find(' ', t_PathStart) - t_PathStart);
      const auto t_Route = m_Routes.find(t_Path);
      if (t_Route != m_Routes.end()) {
        t_Route->second(t_Socket);
      } else {
        SendAll(t_Socket, WithLength("404 Not Found", "not here"));
      }
      // The close is part of the response: for /cut it is what breaks the body off, and for the
      // redirects, which announce no length, it marks the end.
      close(t_Socket);
    }
  }

  int m_Listener = -1;
  uint16_t m_Port = 0;
  std::atomic<bool> m_Stop{false};
  std::map<std::string, Handler> m_Routes;
  std::mutex m_Mutex;
  std::vector<std::string> m_Requests;
  std::thread m_Thread;
};

// A port on which nobody listens: bound once, then given up.
uint16_t RefusedPort() {
  // listen is not called on this socket, so a connection attempt is refused at once, which libcurl
  // reports as result 7.
  const int t_Socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in t_Address{};
  t_Address.sin_family = AF_INET;
  t_Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t t_Length = sizeof t_Address;
  bind(t_Socket, reinterpret_cast<sockaddr*>(&t_Address), sizeof t_Address);
  getsockname(t_Socket, reinterpret_cast<sockaddr*>(&t_Address), &t_Length);
  close(t_Socket);
  return ntohs(t_Address.sin_port);
}

// The trace at the default level; the temporary directory of its own.
class CUrlDownloadTest : public TestErrorState {
 protected:
  // The environment is prepared before any test body constructs a CUrlDownload. With a TMPDIR of
  // its own, each file that TempFiles finds comes from the test itself, so counts and emptiness
  // can be checked exactly.
  void SetUp() override {
    TestErrorState::SetUp();
    m_TempDir = m_Dir / "tmp";
    fs::create_directories(m_TempDir);
    setenv("TMPDIR", m_TempDir.c_str(), 1);
    // The download goes direct: a proxy named here would refuse it.
    for (const char* t_pName : {"http_proxy", "https_proxy", "ftp_proxy", "all_proxy", "HTTPS_PROXY", "ALL_PROXY"}) {
      setenv(t_pName, "http://127.0.0.1:9", 1);
    }

    m_Server.Route("/big", [](int a_Socket) { SendAll(a_Socket, WithLength("200 OK", BigBody())); });
    m_Server.Route("/empty", [](int a_Socket) { SendAll(a_Socket, WithLength("200 OK", "")); });
    // The head goes out first, then five pieces of 20000 bytes with a pause of 40 ms before each.
    // The client runs out of data between them and has to wait again in mid-body.
    m_Server.Route("/slow", [](int a_Socket) {
      const std::string& t_Body = SmallBody();
      SendAll(a_Socket, Head("200 OK", "Content-Length: " + std::to_string(t_Body.size()) + "\r\n"));
      for (size_t t_Start = 0; t_Start < t_Body.size(); t_Start += 20000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        SendAll(a_Socket, t_Body.substr(t_Start, 20000));
      }
    });
    m_Server.Route("/chunked", [](int a_Socket) {
      const std::string& t_Body = SmallBody();
      SendAll(a_Socket, Head("200 OK", "Transfer-Encoding: chunked\r\n"));
      size_t t_Start = 0;
      for (size_t t_Size : {1, 4095, 40000, 7, 60000}) {
        // The last size is larger than what is left and gets cut: 1 + 4095 + 40000 + 7 = 44103
        // bytes are sent before it, so 55897 remain of 100000.
        t_Size = std::min(t_Size, t_Body.size() - t_Start);
        std::ostringstream t_Chunk;
        // Each chunk is its length in hexadecimal, a line end, the bytes and another line end; the
        // last one, 55897 bytes, starts with "da59".
        t_Chunk << std::hex << t_Size << "\r\n" << t_Body.substr(t_Start, t_Size) << "\r\n";
        SendAll(a_Socket, t_Chunk.str());
        t_Start += t_Size;
      }
      // A chunk of length 0 ends the body. Without it the close of the connection would count as a
      // transfer that broke off.
      SendAll(a_Socket, "0\r\n\r\n");
    });
    // Announces 100000 bytes but sends 50000, after which Serve closes the socket; libcurl reports
    // such a short body as result 18.
    m_Server.Route("/cut", [](int a_Socket) {
      SendAll(a_Socket, Head("200 OK", "Content-Length: 100000\r\n") + SmallBody().substr(0, 50000));
    });
    m_Server.Route("/redirect", [](int a_Socket) { SendAll(a_Socket, Head("302 Found", "Location: /chunked\r\n")); });
    // Points back to itself, so following it can end only at the limit of kMaxRedirects.
    m_Server.Route("/loop", [](int a_Socket) { SendAll(a_Socket, Head("302 Found", "Location: /loop\r\n")); });
    // Leads from an allowed scheme to one that is not, which tests that the restriction also holds
    // for redirect targets.
    m_Server.Route("/to-file", [](int a_Socket) {
      SendAll(a_Socket, Head("302 Found", "Location: file:///etc/passwd\r\n"));
    });
  }

  void TearDown() override {
    TestErrorState::TearDown();
    for (const char* t_pName : {"TMPDIR", "http_proxy", "https_proxy", "ftp_proxy", "all_proxy",
                                "HTTPS_PROXY", "ALL_PROXY"}) {
      unsetenv(t_pName);
    }
  }

  const char* TraceLevel() const override { return nullptr; }
  std::string Trace() const { return ReadAll(m_Trace); }
  // The order of directory entries is unspecified. The tests compare only the count, emptiness or
  // a list of one file.
  std::vector<fs::path> TempFiles() const {
    std::vector<fs::path> t_Files;
    for (const auto& t_Entry : fs::directory_iterator(m_TempDir)) t_Files.push_back(t_Entry.path());
    return t_Files;
  }

  fs::path m_TempDir;
  TestHttpServer m_Server;
};

// lstat does not follow a symbolic link, so a link in place of the file fails the S_ISREG check.
// The ASSERT leaves only this helper; the calling test goes on.
void ExpectPrivateFile(const fs::path& a_Path) {
  struct stat t_Stat {};
  ASSERT_EQ(lstat(a_Path.c_str(), &t_Stat), 0) << a_Path;
  EXPECT_TRUE(S_ISREG(t_Stat.st_mode));
  EXPECT_EQ(t_Stat.st_mode & 0777, 0600u) << a_Path;
  const std::string t_Name = a_Path.filename().string();
  EXPECT_EQ(t_Name.substr(0, 4), "~zub");
  EXPECT_EQ(a_Path.extension(), ".tmp");
}

struct SuccessCase {
  const char* path;
  // A function and not the bytes themselves, so registering the cases does not build the bodies;
  // the test calls it when it compares.
  const std::string& (*body)();
  bool redirected;
};

const std::string& NoBody() {
  static const std::string s_Empty;
  return s_Empty;
}

class CUrlDownloadSuccessTest : public CUrlDownloadTest, public ::testing::WithParamInterface<SuccessCase> {};

TEST_P(CUrlDownloadSuccessTest, WritesTheWholeBodyIntoANewPrivateFile) {
  const SuccessCase& t_Case = GetParam();
  CUrlDownload t_Download;
  CEString t_Name;
  ASSERT_EQ(t_Download.Download(m_Server.Url(t_Case.path).c_str(), t_Name), 1) << Trace();
  const fs::path t_Path = static_cast<const char*>(t_Name);
  EXPECT_EQ(t_Path.parent_path(), m_TempDir);
  ExpectPrivateFile(t_Path);
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print up to a megabyte of binary data on a
  // mismatch.
  EXPECT_TRUE(ReadAll(t_Path) == t_Case.body()) << "the file differs from the served bytes";
  EXPECT_EQ(TempFiles().size(), 1u);

  const std::vector<std::string> t_Requests = m_Server.Requests();
  // A followed redirect is a second request on a new connection: /redirect first, then /chunked.
  ASSERT_EQ(t_Requests.size(), t_Case.redirected ? 2u : 1u);
  EXPECT_NE(t_Requests[0].find("\r\nUser-Agent: zuburl\r\n"), std::string::npos) << t_Requests[0];
  const std::string t_Trace = Trace();
  for (int t_Status : {20, 30, 41, 100}) {
    // The line end belongs to the pattern, so a longer number that starts with the same digits
    // does not match.
    EXPECT_NE(t_Trace.find("Quelmar - InternetStatus: " + std::to_string(t_Status) + "\r\n"), std::string::npos)
        << t_Status;
  }
  // Checks both directions: status 110 has to appear for the redirected case and must be absent
  // from the others.
  EXPECT_EQ(t_Trace.find("Quelmar - InternetStatus: 110\r\n") != std::string::npos, t_Case.redirected);
  EXPECT_EQ(t_Trace.find("REQUEST_COMPLETE: Fehler"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Bodies, CUrlDownloadSuccessTest,
                         ::testing::Values(SuccessCase{"/big", BigBody, false}, SuccessCase{"/slow", SmallBody, false},
                                           SuccessCase{"/chunked", SmallBody, false},
                                           SuccessCase{"/redirect", SmallBody, true},
                                           SuccessCase{"/empty", NoBody, false}),
                         [](const ::testing::TestParamInfo<SuccessCase>& a_Info) {
                           return testnaming::CaseName(a_Info.param.path, a_Info.index);
                         });

// Where a failing download is pointed: a path of the test server, the URL
// with PORT replaced by a port on which nobody listens, or the URL as it stands.
enum class Target { kServer, kRefused, kAsIs };

// How url is read depends on target. The reasons with a result code stop after the colon, before
// libcurl's message, whose wording may change between versions.
struct FailureCase {
  Target target;
  const char* url;
  const char* reason;  // the part of the failure line that says why
};

class CUrlDownloadFailureTest : public CUrlDownloadTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CUrlDownloadFailureTest, FailsWithoutLeavingAFileAndSaysWhy) {
  const FailureCase& t_Case = GetParam();
  std::string t_Url = t_Case.url;
  if (t_Case.target == Target::kServer) t_Url = m_Server.Url(t_Case.url);
  if (t_Case.target == Target::kRefused) t_Url.replace(t_Url.find("PORT"), 4, std::to_string(RefusedPort()));
  CUrlDownload t_Download;
  // Starts with a non-empty name, so the check below proves that Download cleared it.
  CEString t_Name("stale");
  EXPECT_EQ(t_Download.Download(t_Url.c_str(), t_Name), 0);
  EXPECT_TRUE(t_Name.IsEmpty());
  EXPECT_TRUE(TempFiles().empty());
  const std::string t_Trace = Trace();
  EXPECT_NE(t_Trace.find("CUrlDownload::Download " + t_Url + ": " + t_Case.reason), std::string::npos) << t_Trace;
}

// The first two cases fail after the URL was opened: a 404 is a complete response, and /cut
// delivers bytes before it ends. In the others opening itself fails: 7 is a refused connection, 47
// too many redirects and 1 a scheme that is not allowed. gopher is among them although IsUrl
// accepts it.
INSTANTIATE_TEST_SUITE_P(
    Failures, CUrlDownloadFailureTest,
    ::testing::Values(FailureCase{Target::kServer, "/missing", "the server answered with status 404"},
                      FailureCase{Target::kServer, "/cut", "the transfer broke off after 50000 bytes (18: "},
                      FailureCase{Target::kRefused, "http://127.0.0.1:PORT/big", "the URL could not be opened (7: "},
                      // ftp is allowed: it gets as far as connecting
                      FailureCase{Target::kRefused, "ftp://127.0.0.1:PORT/a", "the URL could not be opened (7: "},
                      FailureCase{Target::kServer, "/loop", "the URL could not be opened (47: "},
                      FailureCase{Target::kServer, "/to-file", "the URL could not be opened (1: "},
                      FailureCase{Target::kAsIs, "file:///etc/passwd", "the URL could not be opened (1: "},
                      FailureCase{Target::kAsIs, "gopher://127.0.0.1:9/", "the URL could not be opened (1: "}),
    [](const ::testing::TestParamInfo<FailureCase>& a_Info) {
      return testnaming::CaseName(a_Info.param.url, a_Info.index);
    });

TEST_F(CUrlDownloadTest, AFileThatCannotBeWrittenFailsAndIsRemoved) {
  // Writes beyond 200000 bytes fail (EFBIG) instead of raising SIGXFSZ.
  rlimit t_Old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &t_Old), 0);
  rlimit t_Small = t_Old;
  // Only the soft limit is lowered; the hard one stays, so the old value can be set again without
  // privileges. With full blocks of 65536 bytes, three fit (196608) and the fourth crosses the
  // limit.
  t_Small.rlim_cur = 200000;
  const auto t_OldHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &t_Small), 0);
  CUrlDownload t_Download;
  CEString t_Name;
  const int32_t t_Result = t_Download.Download(m_Server.Url("/big").c_str(), t_Name);
  // The limit and the signal handler apply to the whole process, so both are restored before the
  // first check; an ASSERT that leaves the test early then cannot pass them on to later tests.
  setrlimit(RLIMIT_FSIZE, &t_Old);
  signal(SIGXFSZ, t_OldHandler);
  EXPECT_EQ(t_Result, 0);
  EXPECT_TRUE(t_Name.IsEmpty());
  EXPECT_TRUE(TempFiles().empty());
  const std::string t_Trace = Trace();
  const size_t t_Line = t_Trace.find(m_Server.Url("/big") + ": writing the file failed after ");
  ASSERT_NE(t_Line, std::string::npos) << t_Trace;
  // The search starts at the failure line found above, so an earlier line with the same text does
  // not count.
  EXPECT_NE(t_Trace.find(" bytes: File too large\r\n", t_Line), std::string::npos) << t_Trace;
}

// An https server of Python's, with a certificate that nobody signed, for
// one connection.
TEST_F(CUrlDownloadTest, AnHttpsServerWithoutATrustedCertificateIsRefused) {
  const fs::path t_Certificate = m_Dir / "cert.pem";
  const fs::path t_Key = m_Dir / "key.pem";
  const std::string t_MakeCertificate =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=127.0.0.1"
      " -addext subjectAltName=IP:127.0.0.1 -keyout " +
      t_Key.string() + " -out " + t_Certificate.string() + " 2>/dev/null";
  ASSERT_EQ(std::system(t_MakeCertificate.c_str()), 0);
  const fs::path t_Script = m_Dir / "serve.py";
  // The temporary stream is destroyed at the end of this statement, which writes the file out
  // before python3 reads it. The raw string keeps "\r\n" as escapes that Python interprets.
  std::ofstream(t_Script) << R"(import socket, ssl, sys
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[1], sys.argv[2])
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
listener.settimeout(10)
print(listener.getsockname()[1], flush=True)
try:
    connection, _ = listener.accept()
    connection.settimeout(10)
    tls = context.wrap_socket(connection, server_side=True)
    tls.recv(4096)
    tls.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok")
except Exception:
    pass
)";
  const std::string t_Command = "python3 " + t_Script.string() + " " + t_Certificate.string() + " " + t_Key.string();
  FILE* t_pServer = popen(t_Command.c_str(), "r");
  ASSERT_NE(t_pServer, nullptr);
  int t_Port = 0;
  // Blocks until the script has printed its port, which it does after listen, so the download
  // cannot connect too early. The script flushes the line because output to a pipe would otherwise
  // stay in its buffer.
  ASSERT_EQ(fscanf(t_pServer, "%d", &t_Port), 1);
  const std::string t_Url = "https://127.0.0.1:" + std::to_string(t_Port) + "/";
  CUrlDownload t_Download;
  CEString t_Name;
  EXPECT_EQ(t_Download.Download(t_Url.c_str(), t_Name), 0);
  // Waits for the script to end. A failed handshake ends it at once, and its timeouts of 10
  // seconds keep it from waiting forever for a connection or for data.
  pclose(t_pServer);
  EXPECT_TRUE(TempFiles().empty());
  EXPECT_NE(Trace().find(t_Url + ": the URL could not be opened (60: "), std::string::npos) << Trace();
}

TEST_F(CUrlDownloadTest, ReadsArePulledInPiecesOfTheCallersSize) {
  CUrlDownload t_Download;
  ASSERT_NE(t_Download.OpenUrl(m_Server.Url("/chunked").c_str()), nullptr);
  std::string t_Body;
  char t_Piece[7];
  while (uint32_t t_Available = t_Download.QueryDataAvailable()) {
    const uint32_t t_Read = t_Download.ReadData(t_Piece, sizeof t_Piece);
    // A read returns what is there, up to the size of the buffer: 7 of 4095 available bytes, or 3
    // when only 3 are left.
    ASSERT_EQ(t_Read, std::min<uint32_t>(t_Available, sizeof t_Piece));
    t_Body.append(t_Piece, t_Read);
  }
  EXPECT_EQ(t_Download.ReadData(t_Piece, sizeof t_Piece), 0u);
  EXPECT_TRUE(t_Body == SmallBody());
  EXPECT_EQ(t_Download.Close(), 1);
  EXPECT_EQ(t_Download.Close(), 0);
  // After Close both calls return 0, just as at the regular end of the data. Only the trace tells
  // the cases apart, through lines with result 43 (bad function argument).
  EXPECT_EQ(t_Download.QueryDataAvailable(), 0u);
  EXPECT_EQ(t_Download.ReadData(t_Piece, sizeof t_Piece), 0u);
  const std::string t_Trace = Trace();
  EXPECT_NE(t_Trace.find("ZUBpInternetQueryDataAvailable - Fehler: 43"), std::string::npos);
  EXPECT_NE(t_Trace.find("ZUBpInternetReadFile - Fehler 43"), std::string::npos);
}

TEST_F(CUrlDownloadTest, APulledBodyCutOffMidwayEndsWithAFailureLine) {
  CUrlDownload t_Download;
  ASSERT_NE(t_Download.OpenUrl(m_Server.Url("/cut").c_str()), nullptr);
  char t_Block[CUrlDownload::kMaxBlockSize];
  size_t t_Total = 0;
  while (uint32_t t_Read = t_Download.ReadData(t_Block, sizeof t_Block)) t_Total += t_Read;
  // The bytes that arrived before the break are handed out first; the failure shows only in the
  // read that returns 0.
  EXPECT_EQ(t_Total, 50000u);
  const std::string t_Trace = Trace();
  EXPECT_NE(t_Trace.find("ZUBpInternetReadFile - Fehler 18\r\n"), std::string::npos) << t_Trace;
  EXPECT_NE(t_Trace.find("REQUEST_COMPLETE: Fehler 18\r\n"), std::string::npos);
}

TEST_F(CUrlDownloadTest, ASecondDownloadOnTheSameObjectFindsTheRootClosed) {
  CUrlDownload t_Download;
  CEString t_First;
  ASSERT_EQ(t_Download.Download(m_Server.Url("/slow").c_str(), t_First), 1);
  CEString t_Second;
  EXPECT_EQ(t_Download.Download(m_Server.Url("/big").c_str(), t_Second), 0);
  EXPECT_TRUE(t_Second.IsEmpty());
  // The first download ended with Close, so the second finds no root handle. It must leave no file
  // of its own and must not touch the first one's, and no second request reaches the server.
  EXPECT_EQ(TempFiles(), std::vector<fs::path>{fs::path(static_cast<const char*>(t_First))});
  EXPECT_TRUE(ReadAll(static_cast<const char*>(t_First)) == SmallBody());
  EXPECT_EQ(m_Server.Requests().size(), 1u);
  EXPECT_NE(Trace().find("ZUBpInternetOpenUrl - Fehler: 43"), std::string::npos);
}

TEST_F(CUrlDownloadTest, UserNameAndPasswordAndQueryValuesNeverReachTheTrace) {
  const std::string t_Authority = "alice:s3cret@127.0.0.1:" + std::to_string(m_Server.Port());
  EXPECT_EQ(CUrlDownload::IsUrl(("http://" + t_Authority + "/big").c_str()), 1);
  {
    CUrlDownload t_Download;
    CEString t_Name;
    EXPECT_EQ(t_Download.Download(("http://" + t_Authority + "/big").c_str(), t_Name), 1);
  }
  {
    CUrlDownload t_Download;
    CEString t_Name;
    // Covers each form of a query part: a name with a value, a name alone, a value without a name,
    // and a fragment.
    EXPECT_EQ(t_Download.Download(("http://" + t_Authority + "/missing?token=t0ken&k3y&=v4lue#fr4g").c_str(), t_Name),
              0);
  }
  // The credentials did reach the server.
  EXPECT_NE(m_Server.Requests().at(0).find("Authorization: Basic "), std::string::npos);
  const std::string t_Trace = Trace();
  EXPECT_EQ(t_Trace.find("s3cret"), std::string::npos) << t_Trace;
  EXPECT_EQ(t_Trace.find("alice"), std::string::npos) << t_Trace;
  for (const char* t_pSecret : {"t0ken", "k3y", "v4lue", "fr4g"}) {
    EXPECT_EQ(t_Trace.find(t_pSecret), std::string::npos) << t_pSecret << "\n" << t_Trace;
  }
  // A name followed by "=" stays readable and its value is masked; a part without "=" is masked
  // whole, since it could itself be the value.
  EXPECT_NE(t_Trace.find("http://***@127.0.0.1:" + std::to_string(m_Server.Port()) +
                         "/missing?token=***&***&=***#***: the server answered"),
            std::string::npos)
      << t_Trace;
  // Empty parts: a fragment is masked even when nothing follows the "#", while an empty query, an
  // empty value and an empty part between two "&" stay as they are.
  EXPECT_STREQ(CUrlDownload::TraceText("https://h/p?#"), "https://h/p?#***");
  EXPECT_STREQ(CUrlDownload::TraceText("https://h/p?a=&&b=2"), "https://h/p?a=&&b=***");
}

TEST_F(CUrlDownloadTest, WithoutATemporaryFileNothingIsFetched) {
  setenv("TMPDIR", (m_Dir / "missing").c_str(), 1);
  CUrlDownload t_Download;
  CEString t_Name;
  EXPECT_EQ(t_Download.Download(m_Server.Url("/big").c_str(), t_Name), 0);
  EXPECT_TRUE(t_Name.IsEmpty());
  // The file is created before the URL is opened, so a directory that does not exist stops the
  // download before any request goes out.
  EXPECT_TRUE(m_Server.Requests().empty());
  EXPECT_NE(Trace().find(": no temporary file in " + (m_Dir / "missing").string()), std::string::npos);
}

TEST_F(CUrlDownloadTest, CreateTempNameMakesAnEmptyPrivateFileOrNone) {
  char t_Buffer[2048];
  EXPECT_EQ(CUrlDownload::CreateTempName(nullptr, sizeof t_Buffer), 0);
  EXPECT_EQ(CUrlDownload::CreateTempName(t_Buffer, 0), 0);
  // A name that does not fit leaves no file behind.
  const int32_t t_TooShort = static_cast<int32_t>(m_TempDir.string().size()) + 5;
  EXPECT_EQ(CUrlDownload::CreateTempName(t_Buffer, t_TooShort), 0);
  EXPECT_TRUE(TempFiles().empty());

  ASSERT_EQ(CUrlDownload::CreateTempName(t_Buffer, sizeof t_Buffer), 1);
  char t_Other[2048];
  ASSERT_EQ(CUrlDownload::CreateTempName(t_Other, sizeof t_Other), 1);
  // The first file still exists at the second call, so the names have to differ.
  EXPECT_STRNE(t_Buffer, t_Other);
  for (const char* t_pName : {t_Buffer, t_Other}) {
    ExpectPrivateFile(t_pName);
    EXPECT_EQ(fs::file_size(t_pName), 0u);
    EXPECT_EQ(fs::path(t_pName).parent_path(), m_TempDir);
  }
}

TEST_F(CUrlDownloadTest, IsUrlKnowsFourSchemesCaseSensitively) {
  for (const char* t_pUrl : {"http://a", "https://a", "ftp://a", "gopher://a"}) {
    EXPECT_EQ(CUrlDownload::IsUrl(t_pUrl), 1) << t_pUrl;
  }
  // The near misses: upper case, a scheme not on the list, a single slash, a plain file name and
  // the empty text.
  for (const char* t_pText : {"HTTP://a", "file:///a", "http:/a", "a/b.txt", ""}) {
    EXPECT_EQ(CUrlDownload::IsUrl(t_pText), 0) << t_pText;
  }
  EXPECT_EQ(CUrlDownload::IsUrl(nullptr), 0);
  EXPECT_NE(Trace().find("HTML: Internet File gopher://a\r\n"), std::string::npos);
}

// A library that is not there, and one that lacks libcurl's functions.
TEST_F(CUrlDownloadTest, WithoutTheLibraryError117IsRaisedAndNothingIsWritten) {
  // The two names fail at different steps: the first library cannot be loaded, while the second
  // loads but lacks curl_global_init. Both have to end in error 117, and Download on such an
  // object has to return 0 without a file or a request.
  for (const char* t_pLibrary : {"libkelvu-no-such-curl.so.4", "libc.so.6"}) {
    SCOPED_TRACE(t_pLibrary);
    CError::StoreLastError();
    CUrlDownload t_Download(t_pLibrary);
    EXPECT_EQ(CError::Get()->GetCurrentError(), CUrlDownload::kErrorNoLibrary);
    CEString t_Name;
    EXPECT_EQ(t_Download.Download(m_Server.Url("/big").c_str(), t_Name), 0);
    EXPECT_TRUE(t_Name.IsEmpty());
    EXPECT_TRUE(TempFiles().empty());
  }
  EXPECT_TRUE(m_Server.Requests().empty());
  const std::string t_Trace = Trace();
  // The text in parentheses tells the two apart: the library's name when loading failed, the
  // function's name when the lookup did.
  EXPECT_NE(t_Trace.find("Error: Setting error 117 (libkelvu-no-such-curl.so.4: "), std::string::npos) << t_Trace;
  EXPECT_NE(t_Trace.find("Error: Setting error 117 (curl_global_init) in ..\\ZubUrl("), std::string::npos);
}

}  // namespace
