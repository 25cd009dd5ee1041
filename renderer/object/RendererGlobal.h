// CRendererGlobal: what a thread that uses the renderer keeps beside its
// error state: the library's directory, the user's locale (whose language
// chooses the error texts), user and system facts, and the thread's default
// renderer properties. The library's thread set-up creates it on a thread's
// first use and deletes it when the thread ends.
#pragma once

#include "base/CEString.h"
#include "base/CLocaleInfo.h"
#include "base/COsVersionInfo.h"
#include "base/CThreadVar.h"
#include "base/SystemInfo.h"
#include "renderer/object/RendererProperties.h"

class CRendererGlobal {
 public:
  // a_pModule is an address inside the library, whose file names the module
  // directory. Writes the system, locale, process and user facts into the
  // thread's trace.
  explicit CRendererGlobal(const void* a_pModule);
  CRendererGlobal(const CRendererGlobal&) = delete;
  CRendererGlobal& operator=(const CRendererGlobal&) = delete;

  // The calling thread's globals, or null on a thread not set up.
  static CRendererGlobal* Get();

  const CEString& GetModuleDirectory() const { return m_ModuleDirectory; }
  const CLocaleInfo& GetLocaleInfo() const { return m_LocaleInfo; }
  const CPropertySet& GetDefaultProperties() const { return m_DefaultProperties; }

 private:
  CEString m_ModuleDirectory;
  CLocaleInfo m_LocaleInfo;
  CUserInfo m_UserInfo;
  COsVersionInfo m_OsVersionInfo;
  const void* m_pModule;
  CRendererPropertySet m_DefaultProperties{true};
};

// The renderer globals thread variable; the library's set-up owns its slot.
extern constinit CThreadVar<CRendererGlobal> g_RendererGlobalThreadVar;
