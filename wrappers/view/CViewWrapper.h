// The wrapper of the viewer engine "zubvw32.dll" (module "view") for the job
// ident "view": documents shown in a viewer window, which is positioned,
// maximised and closed; printing from it; one form callback to the client.
//
// Every engine property loses the first three characters of its name on the
// way to the engine. Names with the print prefixes go to the print wrapper of
// the same container, which the view wrapper switches to the handle-less
// interface when it initialises.
#pragma once

#include <cstdint>

#include "platform/WindowSystem.h"
#include "wrappers/core/CEngineWrapperCore.h"
#include "wrappers/core/EngineRows.h"
#include "wrappers/view/ViewEngineExports.h"

class CViewWrapper : public CEngineWrapperCore {
 public:
  CViewWrapper();
  ~CViewWrapper() override;

  static int32_t FormCallbackEntry(void* a_pUserdata);
  int32_t FormCallback();

  int32_t GetParentHwnd() const { return m_ParentHwnd; }
  int32_t GetOwnerHwnd() const { return m_OwnerHwnd; }
  int32_t GetArgumentHwnd() const { return m_ArgumentHwnd; }

 protected:
  bool GetSpecial(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength, PropertyType a_Type,
                  int32_t* a_pResult) override;
  bool SetSpecial(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length,
                  int32_t* a_pResult) override;
  bool BeforeBind() override;
  const char* EngineName(const char* a_pName) const override;

 private:
  // The signature-information name "<name>.<m_SignatureField>" in `a_Name`;
  // false (after a log line) when it would be longer than 255 characters.
  bool SignatureName(const char* a_pName, char (&a_Name)[256]) const;
  // Window names; true when the name was one (they all answer 1).
  bool SetWindowName(const char* a_pName, const void* a_pValue, PropertyType a_Type);
  // Runs the function-table row `a_pFunction` with `m_ArgumentHwnd` in argument 1.
  void CallWithArgumentWindow(const char* a_pFunction);

  int32_t m_ParentHwnd = 0;
  int32_t m_OwnerHwnd = 0;
  int32_t m_ArgumentHwnd = 0;
  char m_SignatureField[256] = {};
};

// The function-table rows of the view wrapper, one engine thunk each:
// X(row, export, output slot of the row, export writes a word there).
#define VIEW_FUNCTION_ROWS(X)                          \
  X(CWRViewClose, ZubVwClose, 1, false)                \
  X(CWRViewGetError, ZubVwGetLastError, 1, true)       \
  X(CWRViewGetErrorText, ZubVwGetLastErrorText, 1, false) \
  X(CWRViewGetProperty, ZubVwGetProperty, 1, false)    \
  X(CWRViewGetVersion, ZubVwGetVersion, 1, true)       \
  X(CWRViewMaximize, ZubVwMaximize, 1, false)          \
  X(CWRViewPosWindow, ZubVwPosWindow, 1, false)        \
  X(CWRViewSetProperty, ZubVwSetProperty, 1, false)    \
  X(CWRViewPdfPrint, ZubVwPrint, 1, false)             \
  X(CWRView, ZubVwView, 1, false)

namespace view_functions {
VIEW_FUNCTION_ROWS(KELVU_DECLARE_ENGINE_ROW)
}  // namespace view_functions
