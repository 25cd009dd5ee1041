// CUrlDownload: copies the data behind a URL into a new temporary file.
//
// libcurl ("libcurl.so.4") is loaded when the object is constructed; nothing
// links against it. The root handle is a curl multi handle, the URL handle one
// transfer on it. Reads are pulled through the multi interface: the transfer
// runs only while a caller waits for data, so QueryDataAvailable blocks until
// bytes have arrived (0 at the end) and ReadData hands them out. The numbers
// in the failure lines ("Fehler: %d") are libcurl's result codes.
//
// A transfer goes direct (no proxy, whatever the environment says), allows
// http, https and ftp only (redirects too, at most kMaxRedirects of them) and
// verifies TLS certificates and host names. URLs in trace lines are written
// without their user name and password.
#pragma once

#include <cstdint>
#include <memory>

#include "base/CEString.h"
#include "platform/DynamicLibrary.h"

class CUrlDownload {
 public:
  static constexpr const char* kLibraryName = "libcurl.so.4";
  // Raised when the library or one of its functions is missing.
  static constexpr int32_t kErrorNoLibrary = 117;
  // The largest block Download asks for, whatever the server announces.
  static constexpr uint32_t kMaxBlockSize = 64 * 1024;
  static constexpr int32_t kMaxRedirects = 10;

  // Status numbers given to StatusCallback.
  static constexpr uint32_t kStatusResolvingName = 10;
  static constexpr uint32_t kStatusConnectingToServer = 20;
  static constexpr uint32_t kStatusSendingRequest = 30;
  static constexpr uint32_t kStatusResponseReceived = 41;
  static constexpr uint32_t kStatusRequestComplete = 100;
  static constexpr uint32_t kStatusRedirect = 110;

  // The status information of kStatusRequestComplete: libcurl's result code
  // of the transfer, 0 when it succeeded.
  struct RequestResult {
    int32_t m_Error;
  };

  // Loads the library (a bare name is searched as the system loader does);
  // without it or one of its functions, error 117 is raised on the thread's
  // error state and the object has no root handle.
  explicit CUrlDownload(const char* a_pLibraryName = kLibraryName);
  // Closes what is still open and releases the library.
  ~CUrlDownload();
  CUrlDownload(const CUrlDownload&) = delete;
  CUrlDownload& operator=(const CUrlDownload&) = delete;

  // Copies the data behind the URL into a new temporary file and gives its
  // name back. 1 when the whole body was written and, for http and https,
  // the server answered 2xx; 0 otherwise, with no file left behind, an empty
  // name and a line that says why. Ends with Close, so the object downloads
  // once.
  int32_t Download(const char* a_pUrl, CEString& a_TempName);
  // Starts a transfer on the root handle and waits until its first bytes or
  // its end have arrived. The URL handle, or null after a failure line.
  void* OpenUrl(const char* a_pUrl);
  // Waits for data: the number of bytes that can be read now, 0 at the end
  // of the data or after a failure line.
  uint32_t QueryDataAvailable();
  // Up to a_Size bytes (waiting for them when none are there); 0 at the end
  // of the data or after a failure line.
  uint32_t ReadData(void* a_pBuffer, uint32_t a_Size);
  // Closes the URL handle and the root handle; 1 when both were open.
  int32_t Close();

  // 1 when the text begins with "http://", "ftp://", "gopher://" or
  // "https://" (case-sensitive), after a trace line that names it.
  static int32_t IsUrl(const char* a_pText);
  // The URL as trace lines show it: user name and password hidden.
  static CEString TraceText(const char* a_pUrl);
  // The status callback of the root handle's transfers: one trace line per
  // status, and for kStatusRequestComplete with an error a second one.
  static void StatusCallback(void* a_hInternet, uintptr_t a_Context, uint32_t a_Status, void* a_pStatusInformation,
                             uint32_t a_StatusInformationLength);
  // Creates an empty file "~zubXXXXXX.tmp" (mode 0600) in the system's
  // temporary directory and copies its name into the buffer. 0 when the
  // buffer is null, a_Size is below 1, no file could be made or the name does
  // not fit (the file is then removed again).
  static int32_t CreateTempName(char* a_pBuffer, int32_t a_Size);

 private:
  struct Functions;
  struct Transfer;

  // Runs the transfer until bytes are buffered or it has ended.
  void WaitForData();
  void CollectEnd();
  void ReleaseTransfer();
  int32_t WriteBody(const char* a_pUrl, int a_File, const CEString& a_Url);

  platform::LibraryHandle m_hLibrary = nullptr;
  void* m_hRoot = nullptr;
  void* m_hUrl = nullptr;
  std::unique_ptr<Functions> m_pFunctions;
  std::unique_ptr<Transfer> m_pTransfer;
};
