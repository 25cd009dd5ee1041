// How a wrapper plugs in:
//   1. its own source pair, CFooWrapper.h/.cpp, a class derived from
//      CEngineWrapper;
//   2. its include below, one row per job ident in g_wrapperRoutes (in the
//      order in which idents are compared) with NewWrapper<CFooWrapper> (or
//      NewWrapperWithParent<...> for a wrapper made with the parent handle),
//      and its getter (one line, below);
//   3. its function-table rows in FunctionTable.cpp: replace the row's nullptr
//      with the row's entry symbol (an EngineThunk for an engine export, a
//      WrapperStub for a wrapper member).
// Until then its idents are unknown jobs and its rows carry no function.
#include "wrappers/dispatch/WrapperRoutes.h"

#include <atomic>
#include <cstring>

#include "wrappers/crypt/CCryptWrapper.h"
#include "wrappers/dialog/CDialogWrapper.h"
#include "wrappers/diff/CDiffWrapper.h"
#include "wrappers/epdf/CEpdfWrapper.h"
#include "wrappers/gs/CGsWrapper.h"
#include "wrappers/job/CJobWrapper.h"
#include "wrappers/merge/CMergeWrapper.h"
#include "wrappers/ocr/COcrWrapper.h"
#include "wrappers/pdf/CPdfWrapper.h"
#include "wrappers/pad/CPadWrapper.h"
#include "wrappers/print/CPrintWrapper.h"
#include "wrappers/rec/CRecWrapper.h"
#include "wrappers/dialog/CRulWrapper.h"
#include "wrappers/trovix/CTrovixApiWrapper.h"
#include "wrappers/view/CViewWrapper.h"

const WrapperRoute g_wrapperRoutes[] = {
    {"ocr", WrapperSlot::Ocr, NewWrapper<COcrWrapper>},
    {"merge", WrapperSlot::Merge, NewWrapper<CMergeWrapper>},
    {"format", WrapperSlot::Print, NewWrapper<CPrintWrapper>},
    {"mail", WrapperSlot::Print, NewWrapper<CPrintWrapper>},
    {"rec", WrapperSlot::Rec, NewWrapper<CRecWrapper>},
    {"pad", WrapperSlot::Pad, NewWrapper<CPadWrapper>},
    {"dialog", WrapperSlot::Dialog, NewWrapper<CDialogWrapper>},
    {"rul", WrapperSlot::Rul, NewWrapper<CRulWrapper>},
    {"view", WrapperSlot::View, NewWrapper<CViewWrapper>},
    {"pdf", WrapperSlot::Pdf, NewWrapper<CPdfWrapper>},
    {"job", WrapperSlot::Job, NewWrapper<CJobWrapper>},
    {"crypt", WrapperSlot::Crypt, NewWrapper<CCryptWrapper>},
    {"epdf", WrapperSlot::Epdf, NewWrapper<CEpdfWrapper>},
    {"gs", WrapperSlot::Gs, NewWrapper<CGsWrapper>},
    {"diff", WrapperSlot::Diff, NewWrapper<CDiffWrapper>},
    {"trovixApi", WrapperSlot::PdfTrovixApi, NewWrapperWithParent<CPdfTrovixApiWrapper>},
    {"tiftrovixApi", WrapperSlot::TifTrovixApi, NewWrapperWithParent<CTifTrovixApiWrapper>},
    {nullptr, WrapperSlot::Ocr, nullptr},
};

namespace {

std::atomic<const WrapperRoute*> g_testRoutes{nullptr};

template <typename Match>
const WrapperRoute* FindIn(const WrapperRoute* a_pRoutes, Match a_Match) {
  for (const WrapperRoute* route = a_pRoutes; route != nullptr && route->ident != nullptr; ++route) {
    if (a_Match(*route)) return route;
  }
  return nullptr;
}

template <typename Match>
const WrapperRoute* Find(Match a_Match, bool a_TestRoutesFirst) {
  const WrapperRoute* first = a_TestRoutesFirst ? g_testRoutes.load() : g_wrapperRoutes;
  const WrapperRoute* second = a_TestRoutesFirst ? g_wrapperRoutes : g_testRoutes.load();
  if (const WrapperRoute* route = FindIn(first, a_Match)) return route;
  return FindIn(second, a_Match);
}

}  // namespace

void SetTestWrapperRoutes(const WrapperRoute* a_pRoutes) { g_testRoutes.store(a_pRoutes); }

const WrapperRoute* FindWrapperRoute(const char* a_pIdent) {
  if (a_pIdent == nullptr) return nullptr;
  return Find([a_pIdent](const WrapperRoute& route) { return std::strcmp(route.ident, a_pIdent) == 0; }, true);
}

const WrapperRoute* FindWrapperRoute(WrapperSlot a_Slot) {
  return Find([a_Slot](const WrapperRoute& route) { return route.slot == a_Slot; }, false);
}

// The getters, one line each, as their wrappers are added:
CPrintWrapper* CWrapper::GetPrintWrapper() { return static_cast<CPrintWrapper*>(GetWrapper(WrapperSlot::Print)); }
CDialogWrapper* CWrapper::GetDialogWrapper() { return static_cast<CDialogWrapper*>(GetWrapper(WrapperSlot::Dialog)); }
CRulWrapper* CWrapper::GetRulWrapper() { return static_cast<CRulWrapper*>(GetWrapper(WrapperSlot::Rul)); }
CViewWrapper* CWrapper::GetViewWrapper() { return static_cast<CViewWrapper*>(GetWrapper(WrapperSlot::View)); }
CPdfWrapper* CWrapper::GetPdfWrapper() { return static_cast<CPdfWrapper*>(GetWrapper(WrapperSlot::Pdf)); }
CJobWrapper* CWrapper::GetJobWrapper() { return static_cast<CJobWrapper*>(GetWrapper(WrapperSlot::Job)); }
CCryptWrapper* CWrapper::GetCryptWrapper() { return static_cast<CCryptWrapper*>(GetWrapper(WrapperSlot::Crypt)); }
CEpdfWrapper* CWrapper::GetEpdfWrapper() { return static_cast<CEpdfWrapper*>(GetWrapper(WrapperSlot::Epdf)); }
CGsWrapper* CWrapper::GetGsWrapper() { return static_cast<CGsWrapper*>(GetWrapper(WrapperSlot::Gs)); }
CDiffWrapper* CWrapper::GetDiffWrapper() { return static_cast<CDiffWrapper*>(GetWrapper(WrapperSlot::Diff)); }
CPdfTrovixApiWrapper* CWrapper::GetPdfTrovixApiWrapper() {
  return static_cast<CPdfTrovixApiWrapper*>(GetWrapper(WrapperSlot::PdfTrovixApi));
}
CTifTrovixApiWrapper* CWrapper::GetTifTrovixApiWrapper() {
  return static_cast<CTifTrovixApiWrapper*>(GetWrapper(WrapperSlot::TifTrovixApi));
}
COcrWrapper* CWrapper::GetOcrWrapper() { return static_cast<COcrWrapper*>(GetWrapper(WrapperSlot::Ocr)); }
CMergeWrapper* CWrapper::GetMergeWrapper() { return static_cast<CMergeWrapper*>(GetWrapper(WrapperSlot::Merge)); }
CRecWrapper* CWrapper::GetRecWrapper() { return static_cast<CRecWrapper*>(GetWrapper(WrapperSlot::Rec)); }
CPadWrapper* CWrapper::GetPadWrapper() { return static_cast<CPadWrapper*>(GetWrapper(WrapperSlot::Pad)); }
