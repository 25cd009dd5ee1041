// The dialog engine "zubdialg.dll": its exports in the order the dialog and
// rule dialog wrappers bind them, the control reference its form functions
// and callbacks pass, and the callbacks it calls.
//
// The list is the one description of the engine's interface: both wrappers
// make their function slots from it, the stand-in engine declares its
// definitions from it, so a mismatch fails to compile. Most browser exports
// answer 16 bits, which the wrappers widen with their sign.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dialog_engine {

// The control reference, as the engine lays it out on this platform: the
// name's pointer, a word the wrappers set to 0, the control's index.
struct DlgControlRef {
  const char* name;
  uint16_t reserved;
  uint16_t index;
};
static_assert(sizeof(DlgControlRef) == 16 && offsetof(DlgControlRef, reserved) == 8 &&
              offsetof(DlgControlRef, index) == 10);

// The stop callback of a modeless run: the dialog's return value, the
// control that ended it, the user pointer given to ZubDoModeless.
using StopCallback_t = void(int16_t a_ReturnValue, const char* a_pControl, void* a_pUser);

}  // namespace dialog_engine

// X(slot, export, result, parameters). The browser exports, which both
// wrappers bind; ZubDoModal is bound twice.
#define ZUB_DIALOG_BROWSER_EXPORTS(X)                                                                               \
  X(ZubNewBrowser, ZubNewBrowser, int32_t, ())                                                                      \
  X(ZubDoModal, ZubDoModal, int16_t, (int32_t a_Handle, char* a_pPressedButton, int32_t a_Size))                    \
  X(ZubLoadCSV, ZubLoadCSV, int16_t, (int32_t a_Handle, const char* a_pFile, int32_t a_Multi, const char* a_pCodePage)) \
  X(ZubSaveCSV, ZubSaveCSV, int16_t, (int32_t a_Handle, const char* a_pFile, const char* a_pCodePage))               \
  X(ZubSetDGOption, ZubSetDGOption, int16_t, (int32_t a_Handle, const char* a_pName, const char* a_pValue))         \
  X(ZubSetDGWorkSpace, ZubSetDGWorkSpace, int16_t, (int32_t a_Handle, const char* a_pWorkspace))                    \
  X(ZubLoadHtml, ZubLoadHtml, int16_t,                                                                              \
    (int32_t a_Handle, int32_t a_Parent, const char* a_pHtmlFile, const char* a_pRulFile, int32_t a_Reserved,       \
     int32_t a_Zero))                                                                                               \
  X(ZubRemoveBrowser, ZubRemoveBrowser, int16_t, (int32_t a_Handle))                                                \
  X(ZubRemoveData, ZubRemoveData, void, (int32_t a_Handle))                                                         \
  X(GetDialogVersion, GetDialogVersion, int32_t, ())                                                                \
  X(ZubGetLastError, ZubGetLastError, int32_t, (int32_t a_Handle))                                                  \
  X(ZubGetDGErrorString, ZubGetDGErrorString, int32_t,                                                              \
    (int32_t a_Handle, int32_t a_Code, char* a_pBuffer, int32_t a_Size))                                            \
  X(ZubGetDGOption, ZubGetDGOption, int16_t, (int32_t a_Handle, const char* a_pName, char* a_pBuffer, uint16_t a_Size)) \
  X(ZubDGSetProperty, ZubDGSetProperty, int32_t, (int32_t a_Handle, const char* a_pName, const void* a_pValue))     \
  X(ZubDGGetProperty, ZubDGGetProperty, int32_t, (int32_t a_Handle, const char* a_pName, void* a_pBuffer, int32_t a_Size)) \
  X(ZubExecuteAction, ZubExecuteAction, int16_t, (int32_t a_Handle, const char* a_pAction))                         \
  X(ZubPosHTMLWindow, ZubPosHTMLWindow, int16_t,                                                                    \
    (int32_t a_Handle, int32_t a_X, int32_t a_Y, int32_t a_Width, int32_t a_Height))                                \
  X(ZubDoModeless, ZubDoModeless, int16_t, (int32_t a_Handle, dialog_engine::StopCallback_t * a_pStop, void* a_pUser)) \
  X(ZubChangedValues, ZubChangedValues, int32_t, (int32_t a_Handle))                                                \
  X(ZubDoPlausiCheck, ZubDoPlausiCheck, int32_t, (int32_t a_Handle))                                                \
  X(ZubFlushEvents, ZubFlushEvents, int32_t, (int32_t a_Handle))                                                    \
  X(ZubSetBrowser, ZubSetBrowser, int32_t, (int32_t a_Handle))                                                      \
  X(ZubSetQuiet, ZubSetQuiet, int32_t, (int32_t a_Handle, int32_t a_Quiet))                                         \
  X(ZubDoModalAgain, ZubDoModal, int16_t, (int32_t a_Handle, char* a_pPressedButton, int32_t a_Size))               \
  X(ZubCloseHTML, ZubCloseHTML, int32_t, (int32_t a_Handle))                                                        \
  X(ZubReloadHTML, ZubReloadHTML, int32_t, (int32_t a_Handle))                                                      \
  X(ZubForceSubmit, ZubForceSubmit, int32_t, (int32_t a_Handle))                                                    \
  X(ZubPage, ZubPage, int32_t, (int32_t a_Handle, int32_t a_Page))

// The form exports, which the rule dialog binds after the browser exports.
#define ZUB_DIALOG_FORM_EXPORTS(X)                                                                                  \
  X(ZubDlgCreateDialog, ZubDlgCreateDialog, int32_t, (int32_t * a_pHandle))                                         \
  X(ZubDlgLoadForm, ZubDlgLoadForm, int32_t, (int32_t a_Handle))                                                    \
  X(ZubDlgLoadData, ZubDlgLoadData, int32_t, (int32_t a_Handle))                                                    \
  X(ZubDlgOnRightClick, ZubDlgOnRightClick, int32_t,                                                                \
    (int32_t a_Handle, int32_t a_X, int32_t a_Y, int32_t a_One, const dialog_engine::DlgControlRef* a_pControl))    \
  X(ZubDlgOnControlHelp, ZubDlgOnControlHelp, int32_t,                                                              \
    (int32_t a_Handle, int32_t a_X, int32_t a_Y, int32_t a_One, const dialog_engine::DlgControlRef* a_pControl,     \
     int32_t* a_pOut))                                                                                              \
  X(ZubDlgOnCopyControls, ZubDlgOnCopyControls, int32_t,                                                            \
    (int32_t a_Handle, const char* const* a_pNames, uint16_t a_Copy, int32_t a_Insert))                             \
  X(ZubDlgOnSetFocusControl, ZubDlgOnSetFocusControl, int32_t,                                                      \
    (int32_t a_Handle, const dialog_engine::DlgControlRef* a_pControl))                                             \
  X(ZubDlgOnKillFocusControl, ZubDlgOnKillFocusControl, int32_t,                                                    \
    (int32_t a_Handle, const dialog_engine::DlgControlRef* a_pLeft, const dialog_engine::DlgControlRef* a_pNext))   \
  X(ZubDlgOnControl, ZubDlgOnControl, int32_t, (int32_t a_Handle, const dialog_engine::DlgControlRef* a_pControl))   \
  X(ZubDlgOnDynamicTableRowCount, ZubDlgOnDynamicTableRowCount, int32_t,                                            \
    (int32_t a_Handle, const char* const* a_pNames, int32_t a_Index, int32_t* a_pCount))

#define ZUB_DIALOG_EXPORTS(X) ZUB_DIALOG_BROWSER_EXPORTS(X) ZUB_DIALOG_FORM_EXPORTS(X)

namespace dialog_engine {

#define ZUB_DIALOG_TYPE(slot, name, result, params) using slot##_t = result params;
ZUB_DIALOG_EXPORTS(ZUB_DIALOG_TYPE)
#undef ZUB_DIALOG_TYPE

// Index of each slot in the binding order; the browser exports come first in
// both wrappers' slots.
enum Export : int32_t {
#define ZUB_DIALOG_INDEX(slot, name, result, params) k##slot,
  ZUB_DIALOG_EXPORTS(ZUB_DIALOG_INDEX)
#undef ZUB_DIALOG_INDEX
  kExportCount
};
inline constexpr int32_t kBrowserExportCount = kZubDlgCreateDialog;

// The callbacks of the dialog wrapper: the user pointer first, then the
// engine's values. Name lists end at a none entry or an empty name.
using EnterCallback_t = int32_t(void* a_pUser, const char* a_pControl, int32_t a_Index, const char* a_pValue,
                                int32_t a_Direction);
using LeaveCallback_t = int32_t(void* a_pUser, const char* a_pControl, int32_t a_Index, const char* a_pValue,
                                const char* a_pNextControl, int32_t a_NextIndex);
using ValueCallback_t = int32_t(void* a_pUser, const char* a_pControl, int32_t a_Index, const char* a_pValue);
using TableCallback_t = int32_t(void* a_pUser, const char* const* a_pControlNames, int32_t a_Index, int32_t a_Insert);
using DefaultCallback_t = int32_t(void* a_pUser);
using InitCallback_t = int32_t(void* a_pUser, const char* a_pFirst, const char* a_pSecond, int32_t a_Number,
                               const char* a_pFourth);
// The answer's text stays valid until the next such callback.
using TextboxPopupCallback_t = int32_t(void* a_pUser, const char* a_pControl, const char** a_ppPopupEntries);
using TextboxEntryCallback_t = int32_t(void* a_pUser, const char* a_pControl, const char* a_pPopupEntry,
                                       const char** a_ppSelectedText);
using AttributeChangeCallback_t = int32_t(void* a_pUser, const char* a_pControl, int32_t a_Copy,
                                          const char* a_pValue, int32_t a_OldState, int32_t a_NewState);

// The callbacks of the rule dialog wrapper.
using TableChangeCallback_t = int32_t(void* a_pUser, const DlgControlRef* a_pControl, int32_t a_Quiet);
// `a_pResult` holds `a_BufferLength` bytes: a text for "Value", a 32-bit
// value for "ReadOnly", "Visible" and "Enable".
using GetControlPropCallback_t = int32_t(void* a_pUser, const DlgControlRef* a_pControl, const char* a_pPropName,
                                         void* a_pResult, int32_t a_BufferLength);
// `a_pValue` is a text for "Value", points to a 32-bit value for "Enable",
// "ReadOnly" and "Visible".
using SetControlPropCallback_t = int32_t(void* a_pUser, const DlgControlRef* a_pControl, const char* a_pPropName,
                                         const void* a_pValue);
using TooltipCallback_t = int32_t(void* a_pUser, int32_t a_X, int32_t a_Y, const DlgControlRef* a_pControl,
                                  const char* a_pText);
using MessageBoxCallback_t = int32_t(void* a_pUser, const char* a_pText, const char* a_pCaption, int32_t a_Type);

}  // namespace dialog_engine
