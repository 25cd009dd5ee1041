// The wrapper of the signature-pad engine "zubpad32.dll" (module "pad") for
// the job ident "pad": a client stores an operation's parameters through
// properties named after it ("StartSignatureX", ...), calls the operation by
// name ("CWRFunction" "CWRPadStartSignature", then "CWRExecute") and reads
// its results through properties ("GetSignDataReason", ...). The engine's
// job form is used when the library has ZubPadJobCreate; a library may lack
// any export (its operation then answers 0).
#pragma once

#include <cstdint>

#include "wrappers/core/CEngineWrapperCore.h"
#include "wrappers/pad/PadEngineExports.h"

class CPadWrapper : public CEngineWrapperCore {
 public:
  // A text field of the wrapper: 254 characters and the terminator.
  static constexpr int32_t kTextField = 255;

  CPadWrapper();
  ~CPadWrapper() override;

  // The operations, each with its stored parameters, in the job form while
  // the job interface is on; each answers the engine's result.
  int32_t StartSignature();
  int32_t StopSignature();
  int32_t RegisterWindow();
  int32_t UnRegisterWindow();
  int32_t SaveTiffToFile();
  int32_t SaveDibToFile();
  int32_t GetBioData();
  int32_t GetSignData();
  int32_t GetSignsInDocCount();
  int32_t AddSignature();
  int32_t DrawSignature();
  int32_t HasDocumentChanged();
  int32_t PadInit();
  // Moves the pad window to the stored rectangle, less the frame.
  void PositionWindow();

 protected:
  bool GetSpecial(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength, PropertyType a_Type,
                  int32_t* a_pResult) override;
  bool SetSpecial(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length,
                  int32_t* a_pResult) override;
  bool BeforeBind() override;
  int32_t SelectByName(const void* a_pValue, PropertyType a_Type) override;

 private:
  struct NumberField {
    const char* name;
    int32_t* field;
  };
  struct TextField {
    const char* name;
    char* field;
  };
  struct OwnedText {
    const char* name;
    const char** field;
  };
  // The property fields by name; none for another name.
  int32_t* Number(const char* a_pName);
  char* FixedText(const char* a_pName);
  const char** Owned(const char* a_pName, bool a_EmptyIsNone);
  // Slot 1 after a selection of `a_pFunction` by name.
  int32_t FillFirstArgument(const char* a_pFunction);
  int32_t SetBioData(const void* a_pValue, PropertyType a_Type, int32_t a_Length);
  void ReleaseBioData();

  // Start, stop, register and unregister windows with their rectangles.
  int32_t m_StartHwnd = 0, m_StartX = 0, m_StartY = 0, m_StartW = 0, m_StartH = 0;
  int32_t m_StopHwnd = 0;
  int32_t m_RegisterHwnd = 0, m_RegisterX = 0, m_RegisterY = 0, m_RegisterW = 0, m_RegisterH = 0;
  int32_t m_UnRegisterHwnd = 0;
  // m_BioDataLength bytes and one more zero; m_BioDataSize is what was
  // allocated, so that a length written by the client never reads past it.
  char* m_BioData = nullptr;
  int32_t m_BioDataLength = 0;
  int32_t m_BioDataSize = 0;
  int32_t m_DrawHwnd = 0;
  char m_DrawFileName[kTextField] = {};
  int32_t m_DrawSigNr = 0, m_DrawRealtime = 0, m_DrawX = 0, m_DrawY = 0, m_DrawW = 0, m_DrawH = 0;
  const char* m_SignDataFileName = nullptr;
  pad_engine::PadSignData m_SignData = {};
  int32_t m_SignNr = 0;
  int32_t m_SignsInDocCount = 0;
  char m_DocumentFileName[kTextField] = {};
  int32_t m_ChangeValue = 0;
  char m_AddPadId[kTextField] = {}, m_AddTempPath[kTextField] = {}, m_AddFileName[kTextField] = {};
  int32_t m_AddPageNr = 0, m_AddX = 0, m_AddY = 0, m_AddW = 0, m_AddH = 0;
  const char* m_AddBioData = nullptr;
  char m_AddReason[kTextField] = {}, m_AddName[kTextField] = {};
  char m_TiffFileName[kTextField] = {};
  char m_DibFileName[kTextField] = {};
  int32_t m_Xpos = 0, m_Ypos = 0, m_Width = 0, m_Height = 0;
  int32_t m_Hwnd = 0;
  int32_t m_ParentHwnd = 0;
  char m_DeviceDataProperty[256] = {};
  char m_InitProvider[256] = {};
};

// The function-table rows of the pad wrapper: its members' stubs and its
// engine thunks.
namespace pad_functions {
#define PAD_STUB_ROWS(X)                                                                                       \
  X(CWRPadStartSignature, StartSignature) X(CWRPadStopSignature, StopSignature)                                \
  X(CWRPadRegisterWindow, RegisterWindow) X(CWRPadUnRegisterWindow, UnRegisterWindow)                          \
  X(CWRPadSaveTiffToFile, SaveTiffToFile) X(CWRPadSaveDibToFile, SaveDibToFile) X(CWRPadGetBioData, GetBioData) \
  X(CWRPadGetSignData, GetSignData) X(CWRPadGetSignsInDocCount, GetSignsInDocCount)                            \
  X(CWRPadAddSignature, AddSignature) X(CWRPadDrawSignature, DrawSignature)                                    \
  X(CWRPadHasDocumentChanged, HasDocumentChanged) X(CWRPadPadInit, PadInit)
// X(row, export, output slot, writes a word there)
#define PAD_THUNK_ROWS(X)                                                                                      \
  X(CWRPadIsPadAvailable, ZubPadIsPadAvailable, 0, false)                                                      \
  X(CWRPadPadDeInit, ZubPadDeInit, 0, false)                                                                   \
  X(CWRPadGetVersion, ZubPadGetVersion, 1, true)                                                               \
  X(CWRPadGetVersionText, ZubPadGetVersionText, 1, false)                                                      \
  X(CWRPadSetProperty, ZubPadSetProperty, 1, false)                                                            \
  X(CWRPadGetProperty, ZubPadGetProperty, 1, false)                                                            \
  X(CWRPadJobIsPadAvailable, ZubPadJobIsPadAvailable, 0, false)                                                \
  X(CWRPadJobPadDeInit, ZubPadJobDeInit, 0, false)                                                             \
  X(CWRPadJobSetProperty, ZubPadJobSetProperty, 3, false)                                                      \
  X(CWRPadJobGetProperty, ZubPadJobGetProperty, 3, false)                                                      \
  X(CWRPadJobCreate, ZubPadJobCreate, 1, true)                                                                 \
  X(CWRPadJobFree, ZubPadJobFree, 1, false)                                                                    \
  X(CWRPadJobGetError, ZubPadJobGetError, 2, true)                                                             \
  X(CWRPadJobGetErrorText, ZubPadJobGetErrorText, 2, false)
#define PAD_FUNCTION_DECLARE(row, ...) int32_t row(intptr_t, intptr_t, intptr_t, intptr_t);
PAD_STUB_ROWS(PAD_FUNCTION_DECLARE)
PAD_THUNK_ROWS(PAD_FUNCTION_DECLARE)
#undef PAD_FUNCTION_DECLARE
}  // namespace pad_functions
