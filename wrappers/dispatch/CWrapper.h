// The container behind one client handle, and the single entry point of the
// engine-wrapper library, CWrapper::Execute.
//
// A container holds one engine wrapper per engine (created on first use), the
// stack of call frames of functions called by name, and the context of the job
// that runs on it. Jobs of one container are not serialised: the hosts run one
// job per container at a time by convention of their clients.
#pragma once

#include <cstdint>
#include <set>

#include "platform/DynamicLibrary.h"
#include "platform/WindowSystem.h"
#include "wrappers/dispatch/CEngineWrapper.h"

class CArgument;
struct CallFrame;
using TableFunction = int32_t (*)(intptr_t, intptr_t, intptr_t, intptr_t);
struct WrapperRoute;

class COcrWrapper;
class CMergeWrapper;
class CPrintWrapper;
class CViewWrapper;
class CRecWrapper;
class CDialogWrapper;
class CRulWrapper;
class CCryptWrapper;
class CEpdfWrapper;
class CPdfWrapper;
class CGsWrapper;
class CPadWrapper;
class CDiffWrapper;
class CJobWrapper;
class CPdfTrovixApiWrapper;
class CTifTrovixApiWrapper;

// The containers' wrapper fields, in field order; a route names one.
enum class WrapperSlot : int32_t {
  Ocr, Merge, Print, View, Rec, Dialog, Rul, Crypt, Epdf, Pdf, Gs, Pad, Diff, Job, PdfTrovixApi, TifTrovixApi,
};
inline constexpr int32_t kWrapperSlotCount = 16;

class CWrapper {
 public:
  // `a_Handle` is the id the handle manager gave this container.
  explicit CWrapper(int32_t a_Handle);
  ~CWrapper();
  CWrapper(const CWrapper&) = delete;
  CWrapper& operator=(const CWrapper&) = delete;

  // Runs one job on the cells (changed in place); 1 or 0. Cells: 0 job code,
  // 1 handle (long cell), 2 job ident, 3 property name or result, 4 value or
  // result.
  static int32_t Execute(int32_t argc, CArgument* argv, void* jvm, int32_t threadNumber);

  // The container's handle: what its callbacks carry in cell 0 (also for the
  // default container, which is not 0 there).
  int32_t GetHandle() const { return handle; }
  void* GetJvm() const { return jvm; }
  int32_t GetThreadNumber() const { return threadNumber; }
  int32_t GetParentHandle() const { return parentHandle; }
  void SetParentHandle(int32_t a_ParentHandle) { parentHandle = a_ParentHandle; }

  // Property routing by job ident. GetProperty sets `*a_pLength` to
  // GetPropertyBufferSize first; an ident that no route names is an unknown job.
  int32_t GetProperty(const char* a_pName, void** a_ppBuffer, const char* a_pIdent, int32_t* a_pLength,
                      PropertyType a_Type);
  int32_t SetProperty(const char* a_pName, const void* a_pValue, const char* a_pIdent, PropertyType a_Type,
                      int32_t a_Length);
  int32_t GetPropertyBufferSize(const char* a_pName, PropertyType a_Type);
  // The property trace lines the wrappers write; a secret's (IsSecretProperty)
  // shows its length, never its value. Both return 1.
  int32_t TraceGetProperty(const char* a_pName, const void* a_pBuffer, PropertyType a_Type, int32_t a_Length,
                           int32_t a_Result);
  int32_t TraceSetProperty(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length);

  // The wrapper getters: create the wrapper on first use, call its Initialize
  // on every access, and return it (none when its job ident has no route or it
  // could not be created). Each is defined beside its route in WrapperRoutes.cpp
  // (a getter of a wrapper that is not built yet is declared only).
  COcrWrapper* GetOcrWrapper();
  CMergeWrapper* GetMergeWrapper();
  CPrintWrapper* GetPrintWrapper();
  CViewWrapper* GetViewWrapper();
  CRecWrapper* GetRecWrapper();
  CDialogWrapper* GetDialogWrapper();
  CRulWrapper* GetRulWrapper();
  CCryptWrapper* GetCryptWrapper();
  CEpdfWrapper* GetEpdfWrapper();
  CPdfWrapper* GetPdfWrapper();
  CGsWrapper* GetGsWrapper();
  CPadWrapper* GetPadWrapper();
  CDiffWrapper* GetDiffWrapper();
  CJobWrapper* GetJobWrapper();
  CPdfTrovixApiWrapper* GetPdfTrovixApiWrapper();
  CTifTrovixApiWrapper* GetTifTrovixApiWrapper();

  // The wrapper that serves `a_pIdent`, created and initialised as by the
  // getters; none for an unknown ident.
  CEngineWrapper* GetWrapperForIdent(const char* a_pIdent);
  // True when `a_pWrapper` is the one this container already has for the
  // ident; makes and initialises nothing.
  bool Serves(const char* a_pIdent, const CEngineWrapper* a_pWrapper);

  // Call frames of functions called by name ("CWRFunction"/"CWRExecute").
  // False (after a log line) when no frame could be made.
  bool PushCallFrame();
  void PopCallFrame();
  bool HasCallFrame() const { return callFrames != nullptr; }
  const CallFrame* TopCallFrame() const { return callFrames; }
  int32_t SelectFunction(const char* a_pName);
  // The selected frame runs `a_To` in place of `a_From`, where it would run
  // that; true when it was replaced.
  bool ReplaceSelectedFunction(TableFunction a_From, TableFunction a_To);
  // For values the system made itself (buffer addresses, lengths, handles).
  int32_t SetFunctionArgument(int32_t a_Index, intptr_t a_Value);
  // For a value a client sent: accepted only when it is 0 or a pointer this
  // container handed out (IsHandedOutPointer); otherwise 0 and one log line.
  int32_t SetClientPointerArgument(int32_t a_Index, intptr_t a_Value);
  int32_t ExecuteFunction();

  // Pointers this container handed to its client. A client may hand back only
  // these (or 0). Adopted buffers (malloc'd) are freed when forgotten or with
  // the container; recorded ones belong to whoever made them, who forgets
  // them before they end.
  void AdoptHandedOutPointer(void* a_pBuffer);
  void RecordHandedOutPointer(const void* a_pPointer);
  void ForgetHandedOutPointer(const void* a_pPointer);
  bool IsHandedOutPointer(intptr_t a_Value) const;
  // True for 0 and for handed-out pointers.
  bool AcceptsClientPointer(intptr_t a_Value) const { return a_Value == 0 || IsHandedOutPointer(a_Value); }

  // Engine libraries by module ident, loaded once and kept.
  static bool LoadModule(const char* a_pModuleIdent, platform::LibraryHandle* a_pModule);
  static bool LoadFunction(const char* a_pModuleIdent, const char* a_pExportName, void** a_ppFunction);
  // LoadFunction into a function pointer of the export's own type; false,
  // and the pointer unchanged, when the export is missing.
  template <typename Fn>
  static bool BindFunction(const char* a_pModuleIdent, const char* a_pExportName, Fn** a_ppFunction) {
    void* address = nullptr;
    if (!LoadFunction(a_pModuleIdent, a_pExportName, &address) || address == nullptr) return false;
    *a_ppFunction = reinterpret_cast<Fn*>(address);
    return true;
  }

  // The wrapper library's packed version 0x2050003; always 1.
  static int32_t GetVersion(int32_t* a_pVersion);

  // Window lookup over the window system; 0 when nothing is found.
  static platform::WindowHandle FindWindowByCaption(const char* a_pCaption);
  static platform::WindowHandle FindWindowByCoords(const char* a_pText);
  static platform::WindowHandle FindWindowByRect(platform::WindowHandle a_Parent, const char* a_pClassName,
                                                 int32_t a_Left, int32_t a_Top, int32_t a_Right, int32_t a_Bottom);

 private:
  // The wrapper in `a_Slot`, created by the route that names the slot, or in
  // the slot of `a_pRoute`, created by that route.
  CEngineWrapper* GetWrapper(WrapperSlot a_Slot);
  CEngineWrapper* GetWrapper(const WrapperRoute* a_pRoute);
  CEngineWrapper*& Field(WrapperSlot a_Slot);

  // Field order is part of the container's description; keep it.
  void* jvm = nullptr;
  int32_t threadNumber = 0;
  CallFrame* callFrames = nullptr;
  CEngineWrapper* ocr = nullptr;
  CEngineWrapper* merge = nullptr;
  CEngineWrapper* print = nullptr;
  CEngineWrapper* view = nullptr;
  CEngineWrapper* rec = nullptr;
  CEngineWrapper* dialog = nullptr;
  CEngineWrapper* rul = nullptr;
  CEngineWrapper* crypt = nullptr;
  CEngineWrapper* epdf = nullptr;
  CEngineWrapper* pdf = nullptr;
  CEngineWrapper* gs = nullptr;
  CEngineWrapper* pad = nullptr;
  CEngineWrapper* diff = nullptr;
  CEngineWrapper* job = nullptr;
  CEngineWrapper* pdfTrovixApi = nullptr;
  CEngineWrapper* tifTrovixApi = nullptr;
  int32_t parentHandle = 0;
  // Port additions.
  int32_t handle;
  std::set<intptr_t> handedOut;
  std::set<void*> adopted;
};
