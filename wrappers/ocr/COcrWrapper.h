// The wrapper of the text-recognition engine "zubocr32.dll" (module "ocr")
// for the job ident "ocr". Property writes go to an engine job made on
// demand, under the name without its first three characters; "CWROcr" runs
// the job and frees it, so the next write starts a new one. The wrapper reads
// no engine properties and keeps its engine's addresses in the object.
#pragma once

#include <cstdint>

#include "wrappers/dispatch/CEngineWrapper.h"
#include "wrappers/ocr/OcrEngineExports.h"

class COcrWrapper : public CEngineWrapper {
 public:
  COcrWrapper() = default;
  // Frees a job that was made and never run.
  ~COcrWrapper() override;

  int32_t Initialize(CWrapper* a_pWrapper, int32_t a_Reserved) override;
  int32_t GetProperty(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength, PropertyType a_Type) override;
  int32_t SetProperty(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length) override;

  // Starts the job (made first when there is none) and frees it; a start
  // that fails keeps the job and its properties for the next run.
  int32_t Execute();
  int32_t GetVersion(int32_t* a_pVersion);
  int32_t GetVersionText(char* a_pBuffer, int32_t a_Length);

  int32_t GetJobHandle() const { return m_JobHandle; }

 private:
  void TraceSet(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length) const;

  int32_t m_Initialized = 0;
  CWrapper* m_pWrapper = nullptr;
  int32_t m_JobHandle = 0;
  ocr_engine::ZubOcrJobCreate_t* m_pfnJobCreate = nullptr;
  ocr_engine::ZubOcrJobStart_t* m_pfnJobStart = nullptr;
  ocr_engine::ZubOcrJobFree_t* m_pfnJobFree = nullptr;
  ocr_engine::ZubOcrJobSetProperty_t* m_pfnJobSetProperty = nullptr;
  ocr_engine::ZubOcrGetVersion_t* m_pfnGetVersion = nullptr;
  ocr_engine::ZubOcrGetVersionText_t* m_pfnGetVersionText = nullptr;
};

// The function-table rows of the OCR wrapper's members.
namespace ocr_functions {
int32_t CWROcr(intptr_t, intptr_t, intptr_t, intptr_t);
int32_t CWROcrGetVersion(intptr_t, intptr_t, intptr_t, intptr_t);
int32_t CWROcrGetVersionText(intptr_t, intptr_t, intptr_t, intptr_t);
}  // namespace ocr_functions
