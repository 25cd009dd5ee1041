// The wrapper of the record-control engine "zubrec32.dll" (module "rec") for
// the job ident "rec": the engine shows a form control as a child window of a
// client's window. The wrapper keeps the control's rectangle and its parent,
// creates, moves and focuses the control, and hands the engine properties of
// that window; colours go to the engine with red and blue swapped. Engine
// writes run through the function table, as a client's named call does.
#pragma once

#include <cstdint>

#include "wrappers/core/CEngineWrapperCore.h"
#include "wrappers/rec/RecEngineExports.h"

class CRecWrapper : public CEngineWrapperCore {
 public:
  CRecWrapper();
  // The control window is left to the engine.
  ~CRecWrapper() override;

  int32_t Initialize(CWrapper* a_pWrapper, int32_t a_Reserved) override;

  // 1 when the engine made a control window; `*a_pWindow` is the control
  // window then, and the earlier one otherwise.
  int32_t Create(int32_t* a_pWindow);
  int32_t Destroy();
  int32_t SetFocus();
  int32_t KillFocus();
  // Always 0; they call nothing.
  int32_t Save(int32_t a_Unused);
  int32_t Load(int32_t a_Unused);
  // Moves the control window to the stored rectangle, less the frame.
  void PositionWindow();

  int32_t GetControlWindow() const { return m_ControlHwnd; }

 protected:
  bool GetSpecial(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength, PropertyType a_Type,
                  int32_t* a_pResult) override;
  bool SetSpecial(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length,
                  int32_t* a_pResult) override;
  bool BeforeBind() override;
  int32_t PlainEngineHandle() const override { return m_ControlHwnd; }
  int32_t AfterSelect(const char* a_pFunction) override;

 private:
  // The engine write: "CWRRecSetProperty" selected through the dispatcher and
  // run with the control window, the name and the value.
  int32_t WriteThroughTable(const char* a_pName, const void* a_pValue);
  int32_t ControlCall(int32_t a_Export);

  int32_t m_Reserved = 0;
  int32_t m_X = 0;
  int32_t m_Y = 0;
  int32_t m_Width = 0;
  int32_t m_Height = 0;
  int32_t m_ControlHwnd = 0;
  int32_t m_ParentHwnd = 0;
};

// The function-table rows of the rec wrapper.
namespace rec_functions {
#define REC_FUNCTION_DECLARE(row) int32_t row(intptr_t, intptr_t, intptr_t, intptr_t);
#define REC_FUNCTION_ROWS(X)                                                                                      \
  X(CWRRecCreate) X(CWRRecDestroy) X(CWRRecSetFocus) X(CWRRecKillFocus) X(CWRRecSave) X(CWRRecLoad)              \
  X(CWRRecGetProperty) X(CWRRecSetProperty) X(CWRRecGetError) X(CWRRecGetErrorText) X(CWRRecGetVersion)
REC_FUNCTION_ROWS(REC_FUNCTION_DECLARE)
#undef REC_FUNCTION_DECLARE
}  // namespace rec_functions
