// The wrappers of the two printer drivers' programming interfaces:
// CPdfTrovixApiWrapper over "ZUBpdfTrAPI.dll" (job and module ident
// "trovixApi"; the loader finds the library in the driver product's install
// directory when the registry names one) and CTifTrovixApiWrapper over
// "ZUBtifTrAPI.dll" ("tiftrovixApi"). One design with two sets of names: an
// engine print job made with the container's parent handle, its properties,
// and members behind function-table stubs that start, print, wait for the job
// and initialise, show and save the printer's device settings, taking their
// inputs from and leaving their results in properties of the wrapper. The
// device-settings words are the driver's numbers and are never used as
// addresses here. No callbacks.
#pragma once

#include <cstdint>

#include "wrappers/core/CEngineWrapperCore.h"
#include "wrappers/core/EngineRows.h"
#include "wrappers/trovix/TrovixEngineExports.h"

class CTrovixApiWrapper : public CEngineWrapperCore {
 public:
  ~CTrovixApiWrapper() override;

  // The members of the stub rows: each calls its export with the engine job
  // (none tests whether the wrapper is initialised; an export that is not
  // bound answers 0) and answers the engine's result.
  int32_t Free();
  int32_t Print();
  int32_t Start();
  int32_t WaitFor();
  int32_t InitDevModeProperty();
  int32_t ShowDevModeProperty();
  int32_t SaveDevModeProperty();
  int32_t GetVersion();

 protected:
  // `a_pStubs` are the wrapper's stub rows: a selected stub gets the
  // container's handle in argument 1, a selected job row the engine job.
  CTrovixApiWrapper(const WrapperDescription& a_Description, EngineSlot* a_pSlots, const FunctionRow* a_pStubs,
                    int32_t a_StubCount, int32_t a_ParentHandle);

  int32_t JobCreateArgument() const override { return m_ParentHandle; }
  bool GetSpecial(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength, PropertyType a_Type,
                  int32_t* a_pResult) override;
  bool SetSpecial(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length,
                  int32_t* a_pResult) override;
  int32_t AfterSelect(const char* a_pFunction) override;

 private:
  template <int32_t Index, typename Fn>
  Fn* Export() const {
    return SlotFunction<Fn>(m_pSlots[Index]);
  }
  // The field of a name the wrapper answers itself; none for any other.
  int32_t* OutputField(const char* a_pName);
  int32_t* InputField(const char* a_pName);

  EngineSlot* m_pSlots;
  const FunctionRow* m_pStubs;
  int32_t m_StubCount;
  int32_t m_ParentHandle;
  int32_t m_InitDevModeWith = 0;
  int32_t m_InitDevModeFrom = 0;
  int32_t m_JobWaitForTimeout = 0;
  int32_t m_DevModeResult = 0;
  int32_t m_DevModeSaveAs = 0;
  int32_t m_Version = 0;
};

class CPdfTrovixApiWrapper : public CTrovixApiWrapper {
 public:
  explicit CPdfTrovixApiWrapper(int32_t a_ParentHandle);
};

class CTifTrovixApiWrapper : public CTrovixApiWrapper {
 public:
  explicit CTifTrovixApiWrapper(int32_t a_ParentHandle);
};

// The rows of both wrappers, by the part of the name after "CWRPdfTr" or
// "CWRTifTr". Engine rows: X(row, export index, output slot, out word).
#define TROVIX_ENGINE_ROWS(X)                        \
  X(JobCreate, JobCreate, 1, false)                  \
  X(JobGetError, JobGetError, 2, true)               \
  X(JobGetErrorText, JobGetErrorText, 2, false)      \
  X(JobGetProperty, JobGetPropertyA, 3, false)       \
  X(JobSetProperty, JobSetPropertyA, 3, false)       \
  X(APIGetVersionText, APIGetVersionText, 1, false)
// Stub rows: X(row, member); each passes only the handle (1/0/0).
#define TROVIX_STUB_ROWS(X)                              \
  X(JobFree, Free)                                       \
  X(JobPrint, Print)                                     \
  X(JobStart, Start)                                     \
  X(JobWaitFor, WaitFor)                                 \
  X(JobInitDevModeProperty, InitDevModeProperty)         \
  X(JobShowDevModeProperty, ShowDevModeProperty)         \
  X(JobSaveDevModeProperty, SaveDevModeProperty)         \
  X(APIGetVersion, GetVersion)

#define TROVIX_DECLARE_ENGINE_ROW(prefix, row) int32_t prefix##row(intptr_t, intptr_t, intptr_t, intptr_t);
namespace pdftrovix_functions {
#define PDFTR_DECLARE(row, ...) TROVIX_DECLARE_ENGINE_ROW(CWRPdfTr, row)
TROVIX_ENGINE_ROWS(PDFTR_DECLARE)
TROVIX_STUB_ROWS(PDFTR_DECLARE)
#undef PDFTR_DECLARE
extern const FunctionRow kRows[];
extern const int32_t kRowCount;
}  // namespace pdftrovix_functions
namespace tiftrovix_functions {
#define TIFTR_DECLARE(row, ...) TROVIX_DECLARE_ENGINE_ROW(CWRTifTr, row)
TROVIX_ENGINE_ROWS(TIFTR_DECLARE)
TROVIX_STUB_ROWS(TIFTR_DECLARE)
#undef TIFTR_DECLARE
extern const FunctionRow kRows[];
extern const int32_t kRowCount;
}  // namespace tiftrovix_functions
#undef TROVIX_DECLARE_ENGINE_ROW
