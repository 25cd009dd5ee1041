// The record-control engine "zubrec32.dll": its exports in the order the rec
// wrapper binds them. The engine shows a form control as a child window of a
// client's window; most exports take that control window first. Windows are
// 32-bit words (X11 window ids fit).
//
// The list serves the wrapper's function slots and thunks and the stand-in
// engine's definitions alike, so a mismatch fails to compile.
#pragma once

#include <cstdint>

// X(export, result, parameters)
#define ZUB_REC_EXPORTS(X)                                                                                   \
  X(ZubRecCreateMT, int32_t,                                                                                 \
    (int32_t a_Zero, int32_t a_Instance, int32_t a_Parent, int32_t a_X, int32_t a_Y, int32_t a_Width,        \
     int32_t a_Height, const char* a_pText, int32_t a_Reserved))                                             \
  X(ZubRecDestroy, int32_t, (int32_t a_Window))                                                              \
  X(ZubRecSetFocus, int32_t, (int32_t a_Window))                                                             \
  X(ZubRecKillFocus, int32_t, (int32_t a_Window))                                                            \
  X(ZubRecLoad, int32_t, (int32_t a_Window))                                                                 \
  X(ZubRecSave, int32_t, (int32_t a_Window))                                                                 \
  X(ZubRecDoModal, int32_t, (int32_t a_Window))                                                              \
  X(ZubRecGetVersion, int32_t, (int32_t * a_pOut))                                                           \
  X(ZubRecSetProperty, int32_t, (int32_t a_Window, const char* a_pName, const void* a_pValue))               \
  X(ZubRecGetProperty, int32_t, (int32_t a_Window, const char* a_pName, void* a_pBuffer, int32_t a_Length))  \
  X(ZubRecGetLastError, int32_t, (int32_t * a_pOut))                                                         \
  X(ZubRecGetLastErrorText, int32_t, (char* a_pBuffer, int32_t a_Length))                                    \
  X(ZubRecGetErrorText, int32_t, (int32_t a_Error, char* a_pBuffer, int32_t a_Length))

namespace rec_engine {

#define ZUB_REC_TYPE(name, result, params) using name##_t = result params;
ZUB_REC_EXPORTS(ZUB_REC_TYPE)
#undef ZUB_REC_TYPE

enum Export : int32_t {
#define ZUB_REC_INDEX(name, result, params) k##name,
  ZUB_REC_EXPORTS(ZUB_REC_INDEX)
#undef ZUB_REC_INDEX
  kExportCount
};

}  // namespace rec_engine
