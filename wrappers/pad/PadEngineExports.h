// The signature-pad engine "zubpad32.dll": its exports in the order the pad
// wrapper binds them, and the signature record its sign-data and
// add-signature functions take. Every operation comes twice: handle-less
// (ZubPad...) and on an engine job (ZubPadJob..., the job first).
//
// The list serves the wrapper's function slots and thunks and the stand-in
// engine's definitions alike, so a mismatch fails to compile.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pad_engine {

// The signature record: eleven words in this order, the texts pointers to
// zero-terminated texts (8 bytes on this platform, so H is followed by four
// bytes of padding that nobody reads).
struct PadSignData {
  const char* PadId;
  const char* TempPath;
  const char* FileName;
  int32_t PageNr;
  int32_t X;
  int32_t Y;
  int32_t W;
  int32_t H;
  const char* BioData;
  const char* Reason;
  const char* Name;
};
static_assert(offsetof(PadSignData, PadId) == 0 && offsetof(PadSignData, TempPath) == 8 &&
              offsetof(PadSignData, FileName) == 16 && offsetof(PadSignData, PageNr) == 24 &&
              offsetof(PadSignData, X) == 28 && offsetof(PadSignData, Y) == 32 && offsetof(PadSignData, W) == 36 &&
              offsetof(PadSignData, H) == 40 && offsetof(PadSignData, BioData) == 48 &&
              offsetof(PadSignData, Reason) == 56 && offsetof(PadSignData, Name) == 64 && sizeof(PadSignData) == 72);

}  // namespace pad_engine

#define ZUB_PAD_WINDOW_PARAMS int32_t a_Window, int32_t a_X, int32_t a_Y, int32_t a_Width, int32_t a_Height
#define ZUB_PAD_DRAW_PARAMS                                                                                      \
  int32_t a_Window, const char *a_pFile, int32_t a_SignNr, int32_t a_Realtime, int32_t a_X, int32_t a_Y,       \
      int32_t a_Width, int32_t a_Height
#define ZUB_PAD_SIGN_DATA_PARAMS \
  const char *a_pFile, pad_engine::PadSignData *a_pData, int32_t *a_pSignNr, int32_t *a_pCount

// X(export, result, parameters)
#define ZUB_PAD_EXPORTS(X)                                                                                    \
  X(ZubPadInit, int32_t, (const char* a_pProvider))                                                           \
  X(ZubPadDeInit, int32_t, ())                                                                                \
  X(ZubPadIsPadAvailable, int32_t, ())                                                                        \
  X(ZubPadStartSignature, int32_t, (ZUB_PAD_WINDOW_PARAMS))                                                   \
  X(ZubPadRegisterWindowMT, int32_t, (ZUB_PAD_WINDOW_PARAMS))                                                 \
  X(ZubPadUnRegisterWindowMT, int32_t, (int32_t a_Window))                                                    \
  X(ZubPadSaveTiffToFile, int32_t, (const char* a_pFile))                                                     \
  X(ZubPadSaveDibToFile, int32_t, (const char* a_pFile))                                                      \
  X(ZubPadGetBioData, int32_t, (char* a_pBuffer, int32_t* a_pLength))                                         \
  X(ZubPadStopSignature, int32_t, (int32_t a_Window))                                                         \
  X(ZubPadAddSignature, int32_t, (const pad_engine::PadSignData* a_pData))                                    \
  X(ZubPadGetSignData, int32_t, (ZUB_PAD_SIGN_DATA_PARAMS))                                                   \
  X(ZubPadDrawSignature, int32_t, (ZUB_PAD_DRAW_PARAMS))                                                      \
  X(ZubPadHasDocumentChanged, int32_t, (const char* a_pFile, int32_t* a_pChange))                             \
  X(ZubPadSetSignImage, int32_t, (const char* a_pFile))                                                       \
  X(ZubPadSetSignText, int32_t, (const char* a_pText))                                                        \
  X(ZubPadSetProperty, int32_t, (const char* a_pName, const void* a_pValue))                                  \
  X(ZubPadGetProperty, int32_t, (const char* a_pName, void* a_pBuffer, int32_t a_Size))                       \
  X(ZubPadGetPadType, int32_t, (int32_t * a_pOut))                                                            \
  X(ZubPadGetVersion, int32_t, (int32_t * a_pOut))                                                            \
  X(ZubPadGetVersionText, int32_t, (char* a_pBuffer, int32_t a_Size))                                         \
  X(ZubPadGetLastError, int32_t, (int32_t * a_pOut))                                                          \
  X(ZubPadGetLastErrorText, int32_t, (char* a_pBuffer, int32_t a_Size))                                       \
  X(ZubPadGetErrorText, int32_t, (int32_t a_Error, char* a_pBuffer, int32_t a_Size))                          \
  X(ZubPadJobCreate, int32_t, (int32_t * a_pJob, int32_t a_Zero))                                             \
  X(ZubPadJobFree, int32_t, (int32_t * a_pJob))                                                               \
  X(ZubPadJobInit, int32_t, (int32_t a_Job, const char* a_pProvider))                                         \
  X(ZubPadJobDeInit, int32_t, (int32_t a_Job))                                                                \
  X(ZubPadJobIsPadAvailable, int32_t, (int32_t a_Job))                                                        \
  X(ZubPadJobStartSignature, int32_t, (int32_t a_Job, ZUB_PAD_WINDOW_PARAMS))                                 \
  X(ZubPadJobRegisterWindow, int32_t, (int32_t a_Job, ZUB_PAD_WINDOW_PARAMS))                                 \
  X(ZubPadJobUnRegisterWindow, int32_t, (int32_t a_Job, int32_t a_Window))                                    \
  X(ZubPadJobSaveTiffToFile, int32_t, (int32_t a_Job, const char* a_pFile))                                   \
  X(ZubPadJobSaveDibToFile, int32_t, (int32_t a_Job, const char* a_pFile))                                    \
  X(ZubPadJobGetBioData, int32_t, (int32_t a_Job, char* a_pBuffer, int32_t* a_pLength))                       \
  X(ZubPadJobStopSignature, int32_t, (int32_t a_Job, int32_t a_Window))                                       \
  X(ZubPadJobAddSignature, int32_t, (int32_t a_Job, const pad_engine::PadSignData* a_pData))                  \
  X(ZubPadJobGetSignData, int32_t, (int32_t a_Job, ZUB_PAD_SIGN_DATA_PARAMS))                                 \
  X(ZubPadJobDrawSignature, int32_t, (int32_t a_Job, ZUB_PAD_DRAW_PARAMS))                                    \
  X(ZubPadJobHasDocumentChanged, int32_t, (int32_t a_Job, const char* a_pFile, int32_t* a_pChange))           \
  X(ZubPadJobSetProperty, int32_t, (int32_t a_Job, const char* a_pName, const void* a_pValue))                \
  X(ZubPadJobGetProperty, int32_t, (int32_t a_Job, const char* a_pName, void* a_pBuffer, int32_t a_Size))     \
  X(ZubPadJobGetError, int32_t, (int32_t a_Job, int32_t * a_pOut))                                            \
  X(ZubPadJobGetErrorText, int32_t, (int32_t a_Job, char* a_pBuffer, int32_t a_Size))

namespace pad_engine {

#define ZUB_PAD_TYPE(name, result, params) using name##_t = result params;
ZUB_PAD_EXPORTS(ZUB_PAD_TYPE)
#undef ZUB_PAD_TYPE

enum Export : int32_t {
#define ZUB_PAD_INDEX(name, result, params) k##name,
  ZUB_PAD_EXPORTS(ZUB_PAD_INDEX)
#undef ZUB_PAD_INDEX
  kExportCount
};

}  // namespace pad_engine
