#include "base/CUrlDownload.h"

// libcurl's header gives the types, option numbers and function types only:
// every function is taken from the library loaded at run time.
#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <strings.h>
#include <string>
#include <string_view>
#include <vector>

#include "base/CError.h"
#include "platform/SystemError.h"
#include "platform/TempFile.h"

namespace {

// The source name under which error 117 is raised.
constexpr const char* kSourceName = "..\\ZubUrl";
constexpr const char* kAgentName = "zuburl";
constexpr const char* kTempPrefix = "~zub";
constexpr const char* kAllowedProtocols = "http,https,ftp";
// The context value that the status callback receives.
constexpr uintptr_t kContext = 1;
constexpr int32_t kTempNameSize = 2048;
// An upper limit, not a fixed delay: curl_multi_poll returns earlier when a socket has something
// to do.
constexpr int kPollMilliseconds = 1000;
// A transfer gives up on a server that does not connect, or that sends less
// than one byte a second for a minute.
constexpr long kConnectSeconds = 60;
constexpr long kLowSpeedSeconds = 60;

// The result code for an operation called without a transfer or buffer.
constexpr int32_t kNoHandle = CURLE_BAD_FUNCTION_ARGUMENT;

// The URL as a trace shows it: user name and password (the part of the
// authority up to its last '@') as "***", and so every value of the query
// and the fragment, which carry tokens as often as not ("?a=***&***#***").
// A text without "://" is read from its start, since libcurl takes such a
// text as an http URL.
CEString UrlForTrace(const char* a_pUrl) {
  if (a_pUrl == nullptr) return "(null)";
  std::string t_Url = a_pUrl;
  const size_t t_Scheme = t_Url.find("://");
  const size_t t_Start = t_Scheme == std::string::npos ? 0 : t_Scheme + 3;
  const size_t t_End = std::min(t_Url.find_first_of("/?#", t_Start), t_Url.size());
  const size_t t_At = t_End > t_Start ? t_Url.rfind('@', t_End - 1) : std::string::npos;
  if (t_At != std::string::npos && t_At >= t_Start) t_Url.replace(t_Start, t_At - t_Start, "***");
  const size_t t_Query = t_Url.find_first_of("?#", t_Start);
  if (t_Query == std::string::npos) return t_Url.c_str();
  std::string t_Shown = t_Url.substr(0, t_Query);
  const size_t t_Fragment = std::min(t_Url.find('#', t_Query), t_Url.size());
  if (t_Url[t_Query] == '?') {
    t_Shown += '?';
    for (size_t t_Pair = t_Query + 1; t_Pair < t_Fragment;) {
      const size_t t_PairEnd = std::min(t_Url.find('&', t_Pair), t_Fragment);
      const size_t t_Equals = t_Url.find('=', t_Pair);
      if (t_Pair != t_Query + 1) t_Shown += '&';
      const size_t t_Value = t_Equals < t_PairEnd ? t_Equals + 1 : t_Pair;
      t_Shown.append(t_Url, t_Pair, t_Value - t_Pair);
      if (t_PairEnd > t_Value) t_Shown += "***";
      t_Pair = t_PairEnd + 1;
    }
  }
  if (t_Fragment < t_Url.size()) t_Shown += "#***";
  return t_Shown.c_str();
}

bool IsHttpScheme(const char* a_pScheme) {
  if (a_pScheme == nullptr) return false;
  std::string t_Scheme = a_pScheme;
  // Lowers ASCII letters only, independent of the locale, because libcurl may give the scheme in
  // either case.
  std::transform(t_Scheme.begin(), t_Scheme.end(), t_Scheme.begin(),
                 [](char a_Char) { return a_Char >= 'A' && a_Char <= 'Z' ? static_cast<char>(a_Char + 32) : a_Char; });
  return t_Scheme == "http" || t_Scheme == "https";
}

// Creates the temporary file; its descriptor (-1 on failure) and its name in
// the buffer when the name is shorter than a_Size. A name that does not fit
// removes the file again.
int OpenTempFile(char* a_pBuffer, int32_t a_Size) {
  if (a_pBuffer == nullptr || a_Size < 1) return -1;
  std::string t_Path;
  const int t_File = platform::CreateTempFile(platform::TempDirectory(), kTempPrefix, ".tmp", t_Path);
  if (t_File < 0) return -1;
  // The terminating null needs a place too: with a size of 2048 a name of 2047 characters fits and
  // one of 2048 does not.
  if (t_Path.size() >= static_cast<size_t>(a_Size)) {
    platform::CloseFile(t_File);
    platform::RemoveFile(t_Path.c_str());
    // Set after the clean-up calls, which could otherwise overwrite the error that Download puts
    // into its trace line.
    platform::SetLastSystemError(ENAMETOOLONG);
    return -1;
  }
  memcpy(a_pBuffer, t_Path.c_str(), t_Path.size() + 1);
  return t_File;
}

}  // namespace

// The functions taken from the library, each with libcurl's own type.
#define KELVU_CURL_FUNCTIONS(X) \
  X(curl_global_init)           \
  X(curl_global_cleanup)        \
  X(curl_easy_init)             \
  X(curl_easy_setopt)           \
  X(curl_easy_getinfo)          \
  X(curl_easy_cleanup)          \
  X(curl_easy_strerror)         \
  X(curl_multi_init)            \
  X(curl_multi_add_handle)      \
  X(curl_multi_remove_handle)   \
  X(curl_multi_perform)         \
  X(curl_multi_poll)            \
  X(curl_multi_info_read)       \
  X(curl_multi_cleanup)

// The slots stay null until Resolve fills them. Methods call through them only behind a check of a
// handle that exists solely after a full Resolve, so a new call needs such a check as well.
struct CUrlDownload::Functions {
#define KELVU_CURL_SLOT(name) decltype(&::name) name = nullptr;
  KELVU_CURL_FUNCTIONS(KELVU_CURL_SLOT)
#undef KELVU_CURL_SLOT
  bool m_GlobalInit = false;

  // Null when every function was found, else the name of the first missing one.
  const char* Resolve(platform::LibraryHandle a_hLibrary) {
// The slot has the name of the function, so one list serves for the declaration, the symbol lookup
// and the name reported as missing. Leaving at the first gap keeps the slots filled so far, which
// the constructor then resets.
#define KELVU_CURL_RESOLVE(name)                                                        \
  name = reinterpret_cast<decltype(&::name)>(platform::FindSymbol(a_hLibrary, #name)); \
  if (name == nullptr) return #name;
    KELVU_CURL_FUNCTIONS(KELVU_CURL_RESOLVE)
#undef KELVU_CURL_RESOLVE
    return nullptr;
  }

  // Tests the slot because WriteBody asks for a text even when the library could not be loaded.
  const char* Text(int32_t a_Code) const {
    const char* t_pText = curl_easy_strerror != nullptr ? curl_easy_strerror(static_cast<CURLcode>(a_Code)) : nullptr;
    return t_pText != nullptr ? t_pText : "";
  }
};

// One transfer's received bytes and state, filled by libcurl's callbacks.
// While a caller waits, curl_multi_perform runs only when nothing is
// buffered, so the buffer holds at most what one call of it receives.
struct CUrlDownload::Transfer {
  std::vector<char> m_Data;
  // The unread bytes are those from m_ReadPosition to the end of m_Data, so the position must
  // never pass the size, or Buffered would wrap.
  size_t m_ReadPosition = 0;
  bool m_Ended = false;
  int32_t m_Result = CURLE_OK;
  bool m_InHeaders = false;
  bool m_Redirect = false;
  bool m_Location = false;
  void* m_hUrl = nullptr;

  size_t Buffered() const { return m_Data.size() - m_ReadPosition; }

  void Reset(void* a_hUrl) {
    m_Data.clear();
    m_ReadPosition = 0;
    m_Ended = false;
    m_Result = CURLE_OK;
    m_InHeaders = false;
    m_Redirect = false;
    m_Location = false;
    m_hUrl = a_hUrl;
  }

  void Status(uint32_t a_Status) { StatusCallback(m_hUrl, kContext, a_Status, nullptr, 0); }

  // The first end counts; later calls change nothing, so the result is fixed and the completion
  // status is reported once per transfer. m_Result outlives ReleaseTransfer, which lets WriteBody
  // name the reason after OpenUrl has failed.
  void End(int32_t a_Result) {
    if (m_Ended) return;
    m_Ended = true;
    m_Result = a_Result;
    RequestResult t_Result{a_Result};
    StatusCallback(m_hUrl, kContext, kStatusRequestComplete, &t_Result, sizeof t_Result);
  }

  // libcurl's callbacks; nothing may be thrown into it.
  static size_t OnBody(char* a_pData, size_t a_Size, size_t a_Count, void* a_pTransfer) noexcept {
    const size_t t_Length = a_Size * a_Count;
    try {
      auto& t_Data = static_cast<Transfer*>(a_pTransfer)->m_Data;
      t_Data.insert(t_Data.end(), a_pData, a_pData + t_Length);
    } catch (...) {
      return 0;  // the transfer fails with a write error
    }
    return t_Length;
  }

  // A status line starts a response's headers, an empty line ends them; a
  // 3xx response with a Location header is followed as a redirect.
  static size_t OnHeader(char* a_pData, size_t a_Size, size_t a_Count, void* a_pTransfer) noexcept {
    const size_t t_Length = a_Size * a_Count;
    auto* t_pTransfer = static_cast<Transfer*>(a_pTransfer);
    const std::string_view t_Line(a_pData, t_Length);
    // In "HTTP/1.1 302 Found" the blank is at 8, so the code is "302" and marks a possible
    // redirect. Both flags are set anew for each response, so in a chain of redirects every
    // response is judged by its own headers.
    if (t_Line.substr(0, 5) == "HTTP/") {
      const size_t t_Blank = t_Line.find(' ');
      const std::string_view t_Code = t_Blank == std::string_view::npos ? "" : t_Line.substr(t_Blank + 1, 3);
      t_pTransfer->m_InHeaders = true;
      t_pTransfer->m_Redirect = t_Code.size() == 3 && t_Code[0] == '3';
      t_pTransfer->m_Location = false;
    } else if (t_pTransfer->m_InHeaders && (t_Line == "\r\n" || t_Line == "\n")) {
      t_pTransfer->m_InHeaders = false;
      t_pTransfer->Status(kStatusResponseReceived);
      // Decided only at the empty line, since the Location header may stand anywhere among the
      // headers.
      if (t_pTransfer->m_Redirect && t_pTransfer->m_Location) t_pTransfer->Status(kStatusRedirect);
    } else if (t_Line.size() > 9 && strncasecmp(a_pData, "Location:", 9) == 0) {
      // The header bytes have no terminating null; the length test before the comparison keeps it
      // within the line.
      t_pTransfer->m_Location = true;
    }
    return t_Length;
  }

  static int OnResolverStart(void*, void*, void* a_pTransfer) noexcept {
    static_cast<Transfer*>(a_pTransfer)->Status(kStatusResolvingName);
    return 0;
  }

  static int OnSocket(void* a_pTransfer, curl_socket_t, curlsocktype a_Purpose) noexcept {
    // Sockets that libcurl opens have this purpose; one it accepts, as in active FTP, is not
    // reported as connecting.
    if (a_Purpose == CURLSOCKTYPE_IPCXN) static_cast<Transfer*>(a_pTransfer)->Status(kStatusConnectingToServer);
    return CURL_SOCKOPT_OK;
  }

  static int OnRequest(void* a_pTransfer, char*, char*, int, int) noexcept {
    static_cast<Transfer*>(a_pTransfer)->Status(kStatusSendingRequest);
    return CURL_PREREQFUNC_OK;
  }
};

CUrlDownload::CUrlDownload(const char* a_pLibraryName)
    : m_pFunctions(std::make_unique<Functions>()), m_pTransfer(std::make_unique<Transfer>()) {
  const platform::LibraryHandle t_hLibrary = platform::OpenLibrary(a_pLibraryName);
  if (t_hLibrary == nullptr) {
    CError::SetError(kErrorNoLibrary, kSourceName, __LINE__, platform::LastLibraryError().c_str());
    return;
  }
  if (const char* t_pMissing = m_pFunctions->Resolve(t_hLibrary)) {
    CError::SetError(kErrorNoLibrary, kSourceName, __LINE__, t_pMissing);
    *m_pFunctions = Functions();
    // The slots were reset first, so none of them points into the library once it is unloaded.
    platform::CloseLibrary(t_hLibrary);
    return;
  }
  // Set only when every function was found; the destructor takes a non-null handle as proof that
  // the slots can be called.
  m_hLibrary = t_hLibrary;
  Functions& f = *m_pFunctions;
  f.m_GlobalInit = f.curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  // The agent name, the direct connection and the status callback are set
  // on each transfer that this root handle runs (OpenUrl).
  if (f.m_GlobalInit) m_hRoot = f.curl_multi_init();
}

// The order matters: transfer and root handle go first, then libcurl's global state, then the
// library, because each earlier step still runs code inside it. The global clean-up is called only
// to balance a global init that succeeded.
CUrlDownload::~CUrlDownload() {
  Close();
  if (m_hLibrary == nullptr) return;
  if (m_pFunctions->m_GlobalInit) m_pFunctions->curl_global_cleanup();
  platform::CloseLibrary(m_hLibrary);
}

void* CUrlDownload::OpenUrl(const char* a_pUrl) {
  ReleaseTransfer();
  Transfer& t = *m_pTransfer;
  t.Reset(nullptr);
  Functions& f = *m_pFunctions;
  CURLcode t_Code = CURLE_OK;
  CURL* t_hUrl = nullptr;
  // The root handle is tested first because without a library the curl_easy_init slot is null.
  if (m_hRoot == nullptr || a_pUrl == nullptr || (t_hUrl = f.curl_easy_init()) == nullptr) {
    t_Code = static_cast<CURLcode>(kNoHandle);
  }
  // The first refused option stops all later ones and makes the open fail, so a transfer never
  // runs with, say, the protocol limit missing. The value passes through variable arguments, so
  // its type must be exactly what libcurl reads: numbers are given as long (1L, not 1).
  auto set = [&](CURLoption a_Option, auto a_Value) {
    if (t_Code == CURLE_OK) t_Code = f.curl_easy_setopt(t_hUrl, a_Option, a_Value);
  };
  void* t_pTransfer = &t;
  set(CURLOPT_URL, a_pUrl);
  set(CURLOPT_USERAGENT, kAgentName);
  set(CURLOPT_NOPROXY, "*");
  set(CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
  set(CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects));
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  set(CURLOPT_LOW_SPEED_LIMIT, 1L);
  set(CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
  set(CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  set(CURLOPT_WRITEDATA, t_pTransfer);
  set(CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  set(CURLOPT_HEADERDATA, t_pTransfer);
  set(CURLOPT_RESOLVER_START_FUNCTION, &Transfer::OnResolverStart);
  set(CURLOPT_RESOLVER_START_DATA, t_pTransfer);
  set(CURLOPT_SOCKOPTFUNCTION, &Transfer::OnSocket);
  set(CURLOPT_SOCKOPTDATA, t_pTransfer);
  set(CURLOPT_PREREQFUNCTION, &Transfer::OnRequest);
  set(CURLOPT_PREREQDATA, t_pTransfer);
  // The multi interface has its own set of result codes, so its failure is mapped to a transfer
  // code that Text can explain.
  if (t_Code == CURLE_OK && f.curl_multi_add_handle(m_hRoot, t_hUrl) != CURLM_OK) t_Code = CURLE_OUT_OF_MEMORY;
  if (t_Code == CURLE_OK) {
    m_hUrl = t_hUrl;
    t.m_hUrl = t_hUrl;
    WaitForData();
    // Bytes that arrived before an early failure still count as an opened URL; the error shows
    // once they have been read.
    if (t.Buffered() == 0 && t.m_Result != CURLE_OK) t_Code = static_cast<CURLcode>(t.m_Result);
  } else if (t_hUrl != nullptr) {
    // This handle was never stored in m_hUrl, so ReleaseTransfer would not free it. A stored one
    // is freed there and must not be freed here.
    f.curl_easy_cleanup(t_hUrl);
  }
  if (t_Code != CURLE_OK) {
    ReleaseTransfer();
    // An error during set-up never passed through End, so the code is stored here for callers that
    // read m_Result.
    t.m_Result = t_Code;
    CError::Info("ZUBpInternetOpenUrl - Fehler: %d", static_cast<int>(t_Code));
    return nullptr;
  }
  return m_hUrl;
}

// Returns at once when bytes are buffered or the transfer has ended. Otherwise it alternates
// curl_multi_perform, which does not block and runs the callbacks, with a wait for socket
// activity. A failure of either call ends the transfer with a receive error; otherwise callers
// would see no data with a result of success.
void CUrlDownload::WaitForData() {
  Transfer& t = *m_pTransfer;
  Functions& f = *m_pFunctions;
  while (m_hUrl != nullptr && t.Buffered() == 0 && !t.m_Ended) {
    int t_Running = 0;
    if (f.curl_multi_perform(m_hRoot, &t_Running) != CURLM_OK) {
      t.End(CURLE_RECV_ERROR);
      break;
    }
    CollectEnd();
    // Tested again before the poll, which could otherwise wait up to a second although data or the
    // end is already here.
    if (t.Buffered() > 0 || t.m_Ended) break;
    if (f.curl_multi_poll(m_hRoot, nullptr, 0, kPollMilliseconds, nullptr) != CURLM_OK) {
      t.End(CURLE_RECV_ERROR);
      break;
    }
  }
}

// Moves the final result from libcurl's message queue into the Transfer. The callbacks deliver
// only data and progress, so without this step WaitForData would not notice the end.
void CUrlDownload::CollectEnd() {
  int t_Left = 0;
  while (CURLMsg* t_pMessage = m_pFunctions->curl_multi_info_read(m_hRoot, &t_Left)) {
    if (t_pMessage->msg == CURLMSG_DONE && t_pMessage->easy_handle == m_hUrl) m_pTransfer->End(t_pMessage->data.result);
  }
}

void CUrlDownload::ReleaseTransfer() {
  if (m_hUrl == nullptr) return;
  // libcurl requires an easy handle to leave its multi handle before it is cleaned up. The root
  // handle stays usable for another OpenUrl.
  m_pFunctions->curl_multi_remove_handle(m_hRoot, m_hUrl);
  m_pFunctions->curl_easy_cleanup(m_hUrl);
  m_hUrl = nullptr;
  m_pTransfer->m_hUrl = nullptr;
  m_pTransfer->m_Data.clear();
  m_pTransfer->m_ReadPosition = 0;
}

uint32_t CUrlDownload::QueryDataAvailable() {
  if (m_hUrl == nullptr) {
    CError::Info("ZUBpInternetQueryDataAvailable - Fehler: %d", static_cast<int>(kNoHandle));
    return 0;
  }
  WaitForData();
  const size_t t_Available = m_pTransfer->Buffered();
  if (t_Available == 0 && m_pTransfer->m_Result != CURLE_OK) {
    CError::Info("ZUBpInternetQueryDataAvailable - Fehler: %d", static_cast<int>(m_pTransfer->m_Result));
  }
  // Limited rather than cut off: exactly 4 GiB cast to 32 bits would give 0 and look like the end
  // of the data.
  return static_cast<uint32_t>(std::min<size_t>(t_Available, UINT32_MAX));
}

uint32_t CUrlDownload::ReadData(void* a_pBuffer, uint32_t a_Size) {
  if (m_hUrl == nullptr || (a_pBuffer == nullptr && a_Size > 0)) {
    CError::Info("ZUBpInternetReadFile - Fehler %d", static_cast<int>(kNoHandle));
    return 0;
  }
  // Answers before waiting. WriteBody relies on this at the end, when it passes on the 0 from
  // QueryDataAvailable.
  if (a_Size == 0) return 0;
  WaitForData();
  Transfer& t = *m_pTransfer;
  const size_t t_Count = std::min<size_t>(a_Size, t.Buffered());
  if (t_Count == 0) {
    if (t.m_Result != CURLE_OK) CError::Info("ZUBpInternetReadFile - Fehler %d", static_cast<int>(t.m_Result));
    return 0;
  }
  memcpy(a_pBuffer, t.m_Data.data() + t.m_ReadPosition, t_Count);
  t.m_ReadPosition += t_Count;
  // The buffer is emptied only when all of it was read. With 100 bytes buffered and a size of 60,
  // the first call gives 60 and moves the position to 60; the second gives 40 and clears both.
  if (t.m_ReadPosition == t.m_Data.size()) {
    t.m_Data.clear();
    t.m_ReadPosition = 0;
  }
  return static_cast<uint32_t>(t_Count);
}

int32_t CUrlDownload::Close() {
  // Noted before ReleaseTransfer clears the handle. The transfer must also be off the root handle
  // before curl_multi_cleanup; a second Close finds both null and gives 0.
  const bool t_UrlOpen = m_hUrl != nullptr;
  ReleaseTransfer();
  bool t_RootClosed = false;
  if (m_hRoot != nullptr) {
    t_RootClosed = m_pFunctions->curl_multi_cleanup(m_hRoot) == CURLM_OK;
    m_hRoot = nullptr;
  }
  return t_UrlOpen && t_RootClosed ? 1 : 0;
}

CEString CUrlDownload::TraceText(const char* a_pUrl) { return UrlForTrace(a_pUrl); }

int32_t CUrlDownload::IsUrl(const char* a_pText) {
  if (a_pText == nullptr) return 0;
  for (const char* t_pPrefix : {"http://", "ftp://", "gopher://", "https://"}) {
    if (strncmp(a_pText, t_pPrefix, strlen(t_pPrefix)) == 0) {
      CError::Info("HTML: Internet File %s", static_cast<const char*>(UrlForTrace(a_pText)));
      return 1;
    }
  }
  return 0;
}

void CUrlDownload::StatusCallback(void* /*a_hInternet*/, uintptr_t /*a_Context*/, uint32_t a_Status,
                                  void* a_pStatusInformation, uint32_t a_StatusInformationLength) {
  try {
    CError::Info("Quelmar - InternetStatus: %d", static_cast<int>(a_Status));
    if (a_Status == kStatusRequestComplete && a_pStatusInformation != nullptr &&
        a_StatusInformationLength >= sizeof(RequestResult)) {
      RequestResult t_Result;
      memcpy(&t_Result, a_pStatusInformation, sizeof t_Result);
      if (t_Result.m_Error != 0) CError::Info("REQUEST_COMPLETE: Fehler %d", static_cast<int>(t_Result.m_Error));
    }
  } catch (...) {
    // called from inside libcurl: nothing may leave
  }
}

int32_t CUrlDownload::CreateTempName(char* a_pBuffer, int32_t a_Size) {
  const int t_File = OpenTempFile(a_pBuffer, a_Size);
  if (t_File < 0) return 0;
  // Only the descriptor is closed; the empty file stays and keeps the name taken until the caller
  // uses or removes it.
  platform::CloseFile(t_File);
  return 1;
}

int32_t CUrlDownload::Download(const char* a_pUrl, CEString& a_TempName) {
  a_TempName = "";
  const CEString t_Url = UrlForTrace(a_pUrl);
  char t_Name[kTempNameSize];
  const int t_File = OpenTempFile(t_Name, sizeof t_Name);
  int32_t t_Result = 0;
  if (t_File < 0) {
    CError::Info("CUrlDownload::Download %s: no temporary file in %s: %s", static_cast<const char*>(t_Url),
                 platform::TempDirectory().c_str(), platform::SystemErrorText(platform::LastSystemError()).c_str());
  } else {
    t_Result = WriteBody(a_pUrl, t_File, t_Url);
    // The close stands first so that it happens after a failed body too. A write error may surface
    // only at closing, so a failed close turns success into failure and the file is removed.
    if (!platform::CloseFile(t_File) && t_Result) {
      CError::Info("CUrlDownload::Download %s: writing %s failed: %s", static_cast<const char*>(t_Url), t_Name,
                   platform::SystemErrorText(platform::LastSystemError()).c_str());
      t_Result = 0;
    }
    if (t_Result) {
      a_TempName = t_Name;
    } else {
      platform::RemoveFile(t_Name);
    }
  }
  Close();
  return t_Result;
}

// The body behind a_pUrl into the file; 1 when all of it arrived and was
// written. a_Url is the URL as traced.
int32_t CUrlDownload::WriteBody(const char* a_pUrl, int a_File, const CEString& a_Url) {
  const char* t_pUrl = a_Url;
  Functions& f = *m_pFunctions;
  Transfer& t = *m_pTransfer;
  if (OpenUrl(a_pUrl) == nullptr) {
    CError::Info("CUrlDownload::Download %s: the URL could not be opened (%d: %s)", t_pUrl,
                 static_cast<int>(t.m_Result), f.Text(t.m_Result));
    return 0;
  }
  // The answer of an http server is known once its first bytes are here.
  char* t_pScheme = nullptr;
  long t_Status = 0;
  // An http error page such as a 404 is a successful transfer for libcurl, so the status has to be
  // checked here, before anything is written. ftp reply codes have another meaning and are not
  // tested.
  if (f.curl_easy_getinfo(m_hUrl, CURLINFO_SCHEME, &t_pScheme) == CURLE_OK && IsHttpScheme(t_pScheme) &&
      f.curl_easy_getinfo(m_hUrl, CURLINFO_RESPONSE_CODE, &t_Status) == CURLE_OK &&
      (t_Status < 200 || t_Status > 299)) {
    CError::Info("CUrlDownload::Download %s: the server answered with status %ld", t_pUrl, t_Status);
    return 0;
  }
  std::vector<char> t_Block(kMaxBlockSize);
  uint64_t t_Written = 0;
  for (;;) {
    // With 150000 bytes buffered the blocks are 65536, 65536 and 18928 bytes. QueryDataAvailable
    // does the waiting and traces a failure; its 0 makes ReadData return 0, which ends the loop.
    const uint32_t t_Size = std::min(QueryDataAvailable(), kMaxBlockSize);
    const uint32_t t_Read = ReadData(t_Block.data(), t_Size);
    if (t_Read == 0) break;
    if (!platform::WriteAll(a_File, t_Block.data(), t_Read)) {
      CError::Info("CUrlDownload::Download %s: writing the file failed after %llu bytes: %s", t_pUrl,
                   static_cast<unsigned long long>(t_Written),
                   platform::SystemErrorText(platform::LastSystemError()).c_str());
      return 0;
    }
    t_Written += t_Read;
  }
  // A broken connection ends the loop just like a complete body, so only this test keeps a
  // truncated file from being reported as a success.
  if (t.m_Result != CURLE_OK) {
    CError::Info("CUrlDownload::Download %s: the transfer broke off after %llu bytes (%d: %s)", t_pUrl,
                 static_cast<unsigned long long>(t_Written), static_cast<int>(t.m_Result), f.Text(t.m_Result));
    return 0;
  }
  CError::Info("CUrlDownload::Download %s: %llu bytes", t_pUrl, static_cast<unsigned long long>(t_Written));
  return 1;
}
