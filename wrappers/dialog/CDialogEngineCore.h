// What the two wrappers of the dialog engine "zubdialg.dll" (module "dlg")
// share: the dialog wrapper (job ident "dialog") and the rule dialog wrapper
// (job ident "rul") bind the same browser exports, each into slots of its
// own, and share their fields, the engine dialog made on first use, the
// property names and their rules, the own error codes 101 and 102, the
// colours and the relay of the callbacks on a DialogCallbackEntry table.
//
// Unlike the engine wrapper core there is no engine job and no error-47
// retry, and every ordinary property write answers 1: a client learns of a
// refused one through the error code and text.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include "wrappers/dispatch/CEngineWrapper.h"
#include "wrappers/core/CallbackRelay.h"
#include "wrappers/dispatch/CallFrame.h"
#include "wrappers/core/EngineExport.h"
#include "wrappers/dialog/DialogEngineExports.h"

class CArgument;
class CWrapper;

// A property name and the engine option behind it.
struct DialogOptionName {
  const char* name;
  const char* engineOption;
};

// A row of the function table and what a frame selected by this wrapper runs
// in its place; ended by a row without `row`.
struct DialogOwnRow {
  TableFunction row;
  TableFunction own;
};

struct DialogEngineDescription {
  const char* className = nullptr;  // "CDialogWrapper", in every trace line
  EngineSlot* slots = nullptr;      // the browser exports first, in binding order
  int32_t slotCount = 0;
  const DialogCallbackEntry* callbacks = nullptr;
  // The engine properties "CallbackUserdata" gives the wrapper's address, in order; ended by none.
  const char* const* userdataProperties = nullptr;
  // "UseDuplicationButtons" is one of the wrapper's option names.
  bool duplicationButtonsOption = true;
  // Rows of the other wrapper of the engine that answer from this one (none: all rows as they are).
  const DialogOwnRow* ownRows = nullptr;
};

// The own error codes and their texts (Windows 1252).
inline constexpr int32_t kDialogNoOption = 101;
inline constexpr int32_t kDialogInvalidProperty = 102;
inline constexpr char kDialogNoOptionText[] = "ZubSetDGOption nicht verf\xFCgbar";
inline constexpr char kDialogInvalidPropertyText[] = "Ung\xFCltige Property f\xFCr ZUB dialog gesetzt";

// Colours travel to the client as 0xRRGGBB and to the engine as "RRR,GGG,BBB".
int32_t ParseDialogColor(const char* a_pText);

class CDialogEngineCore : public CEngineWrapper {
 public:
  ~CDialogEngineCore() override;

  int32_t Initialize(CWrapper* a_pWrapper, int32_t a_Reserved) override;
  int32_t GetProperty(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength, PropertyType a_Type) override;
  int32_t SetProperty(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length) override;

  // The function-table members of the error state and version; 1 or 0.
  int32_t GetLastError(int32_t* a_pError);
  int32_t GetLastErrorText(char* a_pBuffer, int32_t a_Length);
  int32_t GetDialogVersion(int32_t* a_pVersion);

  bool IsInitialized() const { return m_Initialized != 0; }
  int32_t GetBrowserHandle() const { return m_BrowserHandle; }

  // Fixed-size fields: a text and its terminating zero.
  static constexpr int32_t kTextSize = 256;
  static constexpr int32_t kErrorTextSize = 1024;

 protected:
  explicit CDialogEngineCore(const DialogEngineDescription& a_Description);

  // Makes the engine dialog (m_BrowserHandle).
  virtual void CreateDialog() = 0;
  // Rows of the wrapper's own, tried before the shared ones; true when the
  // name was one (with the result or outcome set).
  virtual bool GetOwn(const char* a_pName, void* a_pBuffer, int32_t a_Length, int32_t* a_pResult);
  virtual bool SetOwn(const char* a_pName, const void* a_pValue, PropertyType a_Type, bool* a_pOutcome);

  // The export in slot `Index`, called through its own type: 0 when it is not
  // bound, a 16-bit result widened with its sign, 1 after an export without one.
  template <int32_t Index, typename... A>
  int32_t Call(A... a_Args) const;
  bool Bound(int32_t a_Index) const;

  // Creates the dialog when there is none; false when there still is none.
  bool EnsureDialog();
  // The engine's error code and text into m_LastError and m_LastErrorText.
  void FetchEngineError();
  void SetOwnError(int32_t a_Code, const char* a_pText);
  // "ActivateCallback"/"DeactivateCallback" on the description's table.
  bool SwitchCallback(const char* a_pText, bool a_On);

  // A text into a fixed-size field, cut to fit (after a log line).
  void StoreText(char* a_pField, int32_t a_Size, const char* a_pName, const char* a_pText) const;

  int32_t HandleForTrace() const;
  // The pointer the engine is given as user data.
  void* Userdata() { return static_cast<CDialogEngineCore*>(this); }

  // A member's relay after its entry line: own cells from 4, the client's
  // answer cells read back, the exit line. Quietly: without the exit line.
  template <typename Fill, typename CopyBack>
  int32_t Relay(const char* a_pMember, const char* a_pCallbackName, int32_t a_Count, Fill a_Fill,
                CopyBack a_CopyBack) const {
    return RelayCallback(HandleForTrace(), m_CallbackUserdata, a_pMember, a_pCallbackName, a_Count, a_Fill,
                         a_CopyBack);
  }
  template <typename Fill>
  int32_t RelayQuietly(const char* a_pCallbackName, int32_t a_Count, Fill a_Fill) const {
    std::unique_ptr<CArgument[]> cells = CallbackCells(HandleForTrace(), a_pCallbackName, m_CallbackUserdata, a_Count);
    a_Fill(cells.get());
    return ForwardToClient(cells.get(), a_Count);
  }

  // A static entry's part: the member runs only for a live wrapper of type W.
  template <typename W, typename Call>
  static int32_t RelayEntry(void* a_pUserdata, Call a_Call) noexcept {
    return ::RelayEntry<CDialogEngineCore, W>(a_pUserdata, a_Call);
  }

  const DialogEngineDescription& m_Description;
  CWrapper* m_pWrapper = nullptr;
  int32_t m_Xpos = 0;
  int32_t m_Ypos = 0;
  int32_t m_Width = 0;
  int32_t m_Height = 0;
  int32_t m_BrowserHandle = -1;
  int32_t m_ActionResult = 0;
  int32_t m_Hwnd = 0;
  int32_t m_LastError = 0;
  char m_LastErrorText[kErrorTextSize] = {};
  char m_HtmlFile[kTextSize] = {};
  char m_RulFile[kTextSize] = {};
  char m_DataFile[kTextSize] = {};
  char m_Workspace[kTextSize] = {};
  char m_CodePage[kTextSize] = {};
  char m_PressedButton[kTextSize] = {};
  int32_t m_MultiCsv = 0;
  int32_t m_SaveCsv = 0;
  int32_t m_Modeless = 0;
  int32_t m_StopCallbackActive = 0;
  int32_t m_Reserved = 0;
  int32_t m_CallbackUserdata = 0;
  int32_t m_Initialized = 0;

 private:
  int32_t GetOrdinary(const char* a_pName, void* a_pBuffer, int32_t a_Length);
  // The rows every wrapper of this engine has; true when the name was one.
  bool SetShared(const char* a_pName, const void* a_pValue, PropertyType a_Type, bool* a_pOutcome);
  bool SetCallbackUserdata(const void* a_pValue, PropertyType a_Type);
  int32_t SelectByName(const void* a_pValue, PropertyType a_Type);
  const DialogOptionName* FindOption(const char* a_pName) const;
};

// --- Export calls ------------------------------------------------------------

namespace dialog_engine {

template <int32_t Index>
struct SlotType;
#define ZUB_DIALOG_SLOT_TYPE(slot, name, result, params) \
  template <>                                            \
  struct SlotType<k##slot> {                             \
    using type = slot##_t;                               \
  };
ZUB_DIALOG_EXPORTS(ZUB_DIALOG_SLOT_TYPE)
#undef ZUB_DIALOG_SLOT_TYPE

template <typename Fn>
struct Result;
template <typename R, typename... P>
struct Result<R(P...)> {
  using type = R;
};

}  // namespace dialog_engine

template <int32_t Index, typename... A>
int32_t CDialogEngineCore::Call(A... a_Args) const {
  using Fn = typename dialog_engine::SlotType<Index>::type;
  using R = typename dialog_engine::Result<Fn>::type;
  if (Index >= m_Description.slotCount) return 0;
  Fn* function = SlotFunction<Fn>(m_Description.slots[Index]);
  if (function == nullptr) return 0;
  if constexpr (std::is_void_v<R>) {
    function(a_Args...);
    return 1;
  } else {
    return static_cast<int32_t>(function(a_Args...));
  }
}
