// The text-recognition engine "zubocr32.dll": its exports in the order the
// OCR wrapper binds them. An engine job collects properties and runs once.
//
// The list serves the wrapper's bound addresses and the stand-in engine's
// definitions alike, so a mismatch fails to compile.
#pragma once

#include <cstdint>

// X(export, result, parameters)
#define ZUB_OCR_EXPORTS(X)                                                                      \
  X(ZubOcrJobCreate, int32_t, (int32_t * a_pJob))                                               \
  X(ZubOcrJobStart, int32_t, (int32_t a_Job))                                                   \
  X(ZubOcrJobFree, int32_t, (int32_t * a_pJob))                                                 \
  X(ZubOcrJobSetProperty, int32_t, (int32_t a_Job, const char* a_pName, const void* a_pValue))  \
  X(ZubOcrGetVersion, int32_t, (int32_t * a_pOut))                                              \
  X(ZubOcrGetVersionText, int32_t, (char* a_pBuffer, int32_t a_Length))

namespace ocr_engine {

#define ZUB_OCR_TYPE(name, result, params) using name##_t = result params;
ZUB_OCR_EXPORTS(ZUB_OCR_TYPE)
#undef ZUB_OCR_TYPE

}  // namespace ocr_engine
