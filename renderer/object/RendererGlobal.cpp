/*
 * Fills a thread's renderer globals at construction, tracing system, locale, process and user
 * facts in that order, and fetches them through the thread variable.
 */
#include "renderer/object/RendererGlobal.h"

#include "platform/DynamicLibrary.h"

constinit CThreadVar<CRendererGlobal> g_RendererGlobalThreadVar;

CRendererGlobal::CRendererGlobal(const void* a_pModule) : m_pModule(a_pModule) {
  m_ModuleDirectory = platform::RealDirectoryOfAddress(m_pModule).c_str();
  m_OsVersionInfo.Trace();
  m_LocaleInfo.Trace();
  CProcessInfo().Trace();
  m_UserInfo.Trace();
}

CRendererGlobal* CRendererGlobal::Get() { return g_RendererGlobalThreadVar.Get(); }
