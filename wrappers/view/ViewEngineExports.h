// The viewer engine "zubvw32.dll": its exports in the order the view wrapper
// binds them, and its one callback.
//
// The wrapper makes its function slots and thunks from this list and the
// stand-in engine declares its definitions from it, so a mismatch fails to
// compile.
#pragma once

#include <cstdint>

// X(export, result, parameters)
#define ZUB_VIEW_EXPORTS(X)                                                              \
  X(ZubVwSetProperty, int32_t, (const char* a_pName, const void* a_pValue))              \
  X(ZubVwGetProperty, int32_t, (const char* a_pName, void* a_pBuffer, int32_t a_Length)) \
  X(ZubVwGetVersion, int32_t, (int32_t * a_pOut))                                        \
  X(ZubVwGetLastError, int32_t, (int32_t * a_pOut))                                      \
  X(ZubVwGetLastErrorText, int32_t, (char* a_pBuffer, int32_t a_Length))                 \
  X(ZubVwGetErrorText, int32_t, (int32_t a_Error, char* a_pBuffer, int32_t a_Length))    \
  X(ZubVwClose, int32_t, (int32_t a_Window))                                             \
  X(ZubVwMaximize, int32_t, (int32_t a_Window))                                          \
  X(ZubVwPosWindow, int32_t, (int32_t a_Window))                                         \
  X(ZubVwPrint, int32_t, ())                                                             \
  X(ZubVwView, int32_t, ())

// X(entry property, user-data property) as the engine knows them.
#define ZUB_VIEW_CALLBACK_PROPERTIES(X) X("CVWFormCallback", "CVWFormCallbackPointer")

namespace view_engine {

#define ZUB_VIEW_TYPE(name, result, params) using name##_t = result params;
ZUB_VIEW_EXPORTS(ZUB_VIEW_TYPE)
#undef ZUB_VIEW_TYPE

enum Export : int32_t {
#define ZUB_VIEW_INDEX(name, result, params) k##name,
  ZUB_VIEW_EXPORTS(ZUB_VIEW_INDEX)
#undef ZUB_VIEW_INDEX
  kExportCount
};

// The form callback; answers 0 or 1.
using FormCallback_t = int32_t(void* a_pUserdata);

}  // namespace view_engine
