// Client handles to containers and back.
//
// A handle is a 32-bit id into a table of live containers: ids start at 1, are
// never 0 and are never reused while the process runs. Handle 0 names the
// default container, made on first use, which also has an id of its own (the
// one its callbacks carry). A number that names no live container finds none;
// nothing is ever taken from a client's number but a table key.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class CWrapper;

class CHandleManager {
 public:
  // Both hosts pass 0; the argument is kept and not read.
  explicit CHandleManager(int32_t a_Argument);
  // Ends the default container; the containers that clients still hold stay
  // until the process ends. Neither host ends its manager.
  ~CHandleManager();
  CHandleManager(const CHandleManager&) = delete;
  CHandleManager& operator=(const CHandleManager&) = delete;

  // The live container of `a_Handle`, kept alive for as long as the caller
  // holds it (a job may release its own container); none when not live.
  std::shared_ptr<CWrapper> Acquire(int32_t a_Handle);
  // As Acquire, for callers that run inside a job that holds the container.
  CWrapper* Lookup(int32_t a_Handle);
  // A new container's handle; 0 when none could be made.
  int32_t NewHandle();
  // Ends the container of `a_Handle`; 1. Handle 0 and the default container's
  // id end nothing; a handle that is not live gives 0.
  int32_t ReleaseHandle(int32_t a_Handle);
  void CreateDefaultWrapper();

  // The directory prefix of every engine library file name (ending with '/'),
  // or none.
  const char* GetNativeLibPath() const;
  // A copy of `a_pPath` (a missing trailing '/' is added); none or empty
  // clears it.
  void SetNativeLibPath(const char* a_pPath);

  // Handed to the Initialize of the wrappers; always 0.
  int32_t GetReserved() const { return m_Reserved; }

 private:
  std::shared_ptr<CWrapper> MakeContainer();
  void CreateDefaultWrapperLocked();

  int32_t m_Reserved = 0;
  int32_t m_Argument;
  std::shared_ptr<CWrapper> m_pDefaultWrapper;
  std::string m_NativeLibPath;
  bool m_HasNativeLibPath = false;
  int32_t m_Initialized = 0;

  mutable std::mutex m_Mutex;
  std::map<int32_t, std::shared_ptr<CWrapper>> m_Live;
  int32_t m_NextHandle = 1;
};

// The process's manager: made by the host at start-up, kept to the end.
extern CHandleManager* g_handleManager;

// Through g_handleManager; none when there is no manager.
CWrapper* LookupWrapper(int32_t a_Handle);
const char* GetNativeLibPath();
