#include "wrappers/dispatch/CWrapper.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "transport/Log.h"
#include "wrappers/dispatch/CHandleManager.h"
#include "wrappers/core/CEngineWrapperCore.h"
#include "wrappers/dispatch/CallFrame.h"
#include "wrappers/core/RemoteCall.h"
#include "wrappers/core/TraceText.h"
#include "wrappers/dispatch/WrapperRoutes.h"

namespace {

// Property reads of the rec wrapper's text are sized by the engine's own
// length, between these bounds.
constexpr int32_t kMinRecTextSize = 0x40000;
constexpr int32_t kMaxRecTextSize = 0x10000000;

// The two trace lines of a property job whose ident names no wrapper.
void TraceUnknownJob(const char* a_pOperation, int32_t a_Handle, const char* a_pIdent, const char* a_pName) {
  LogTrace("+CWrapper::%s(Handle=%d,Ident=%s,Property=%s): unknown job", a_pOperation, a_Handle, OrNull(a_pIdent),
           OrNull(a_pName));
  LogTrace("-CWrapper::%s()", a_pOperation);
}

// The integer at the start of a property buffer, 0 when there is none.
int32_t LeadingInteger(const void* a_pBuffer) {
  int32_t value = 0;
  if (a_pBuffer != nullptr) std::memcpy(&value, a_pBuffer, sizeof(value));
  return value;
}

// The trace line of a property value that is not text; `a_pOperation` is
// "GetProperty" or "SetProperty". A number is read only when `a_HasNumber`.
void TraceValue(const char* a_pOperation, int32_t a_Handle, const char* a_pName, const void* a_pValue,
                PropertyType a_Type, int32_t a_Length, bool a_HasNumber) {
  const long id = a_Handle;
  switch (a_Type) {
    case PROPERTY_INT:
    case PROPERTY_LONG:
      LogTrace("%s(Handle=%ld,Property=%s,Value=%ld)", a_pOperation, id, OrNull(a_pName),
               static_cast<long>(a_HasNumber ? LeadingInteger(a_pValue) : 0));
      break;
    case PROPERTY_BYTEARRAY:
      // One "0x" before the address: %p would write one of its own.
      LogTrace("%s(Handle=%ld,Property=%s,Value=0x%" PRIxPTR "[%d bytes])", a_pOperation, id, OrNull(a_pName),
               reinterpret_cast<uintptr_t>(a_pValue), a_Length);
      break;
    default:
      LogTrace("%s(Handle=%ld,Property=%s,Value=0x%" PRIxPTR ")", a_pOperation, id, OrNull(a_pName),
               reinterpret_cast<uintptr_t>(a_pValue));
      break;
  }
}

// How long a value is, as a secret's trace line shows it: a text's
// characters (within a read's buffer), else the bytes it occupies.
int32_t ShownLength(const void* a_pValue, PropertyType a_Type, int32_t a_Length) {
  if (a_pValue == nullptr || a_Type != PROPERTY_STRING) return RealLength(a_pValue, a_Type, a_Length);
  const char* text = static_cast<const char*>(a_pValue);
  return static_cast<int32_t>(a_Length >= 0 ? strnlen(text, a_Length) : std::strlen(text));
}

}  // namespace

CWrapper::CWrapper(int32_t a_Handle) : handle(a_Handle) {
  LogTrace("+CWrapper::CWrapper()");
  LogTrace("-CWrapper::CWrapper()");
}

CWrapper::~CWrapper() {
  LogTrace("+CWrapper::~CWrapper()");
  // Fields 5 to 19 in order; the OCR wrapper last, after the exit line.
  for (int32_t slot = static_cast<int32_t>(WrapperSlot::Merge); slot < kWrapperSlotCount; ++slot) {
    CEngineWrapper*& field = Field(static_cast<WrapperSlot>(slot));
    delete field;
    field = nullptr;
  }
  LogTrace("-CWrapper::~CWrapper()");
  delete ocr;
  ocr = nullptr;
  // Frames left selected but never executed belong to no one else.
  while (callFrames != nullptr) PopCallFrame();
  for (void* buffer : adopted) std::free(buffer);
}

CEngineWrapper*& CWrapper::Field(WrapperSlot a_Slot) {
  static constexpr CEngineWrapper* CWrapper::*kFields[kWrapperSlotCount] = {
      &CWrapper::ocr,  &CWrapper::merge, &CWrapper::print, &CWrapper::view,         &CWrapper::rec,
      &CWrapper::dialog, &CWrapper::rul, &CWrapper::crypt, &CWrapper::epdf,         &CWrapper::pdf,
      &CWrapper::gs,   &CWrapper::pad,   &CWrapper::diff,  &CWrapper::job,          &CWrapper::pdfTrovixApi,
      &CWrapper::tifTrovixApi,
  };
  return this->*kFields[static_cast<int32_t>(a_Slot)];
}

CEngineWrapper* CWrapper::GetWrapper(WrapperSlot a_Slot) { return GetWrapper(FindWrapperRoute(a_Slot)); }

CEngineWrapper* CWrapper::GetWrapper(const WrapperRoute* a_pRoute) {
  if (a_pRoute == nullptr) return nullptr;
  CEngineWrapper*& field = Field(a_pRoute->slot);
  if (field == nullptr) field = a_pRoute->create(parentHandle);
  if (field == nullptr) {
    LogError("CWrapper: the wrapper of \"%s\" could not be made", a_pRoute->ident);
    return nullptr;
  }
  field->Initialize(this, g_handleManager != nullptr ? g_handleManager->GetReserved() : 0);
  return field;
}

CEngineWrapper* CWrapper::GetWrapperForIdent(const char* a_pIdent) {
  // The ident's own route makes the wrapper: a test route may share a slot
  // with a wrapper of the table.
  return GetWrapper(FindWrapperRoute(a_pIdent));
}

bool CWrapper::Serves(const char* a_pIdent, const CEngineWrapper* a_pWrapper) {
  const WrapperRoute* route = FindWrapperRoute(a_pIdent);
  return route != nullptr && a_pWrapper != nullptr && Field(route->slot) == a_pWrapper;
}

int32_t CWrapper::GetProperty(const char* a_pName, void** a_ppBuffer, const char* a_pIdent, int32_t* a_pLength,
                              PropertyType a_Type) {
  *a_ppBuffer = nullptr;
  *a_pLength = GetPropertyBufferSize(a_pName, a_Type);
  CEngineWrapper* wrapper = GetWrapperForIdent(a_pIdent);
  if (wrapper == nullptr) {
    TraceUnknownJob("GetProperty", handle, a_pIdent, a_pName);
    return 0;
  }
  return wrapper->GetProperty(a_pName, a_ppBuffer, a_pLength, a_Type);
}

int32_t CWrapper::SetProperty(const char* a_pName, const void* a_pValue, const char* a_pIdent, PropertyType a_Type,
                              int32_t a_Length) {
  CEngineWrapper* wrapper = GetWrapperForIdent(a_pIdent);
  if (wrapper == nullptr) {
    TraceUnknownJob("SetProperty", handle, a_pIdent, a_pName);
    return 0;
  }
  return wrapper->SetProperty(a_pName, a_pValue, a_Type, a_Length);
}

int32_t CWrapper::GetPropertyBufferSize(const char* a_pName, PropertyType a_Type) {
  if (a_pName != nullptr && std::strcmp(a_pName, "CRCText") == 0) {
    void* buffer = nullptr;
    int32_t length = 0;
    int32_t size = kMinRecTextSize;
    if (GetProperty("CRCTextLength", &buffer, "rec", &length, PROPERTY_INT) != 0 && buffer != nullptr &&
        length >= static_cast<int32_t>(sizeof(int32_t))) {
      // Capped, so that the size + 1 below cannot wrap.
      size = std::clamp(LeadingInteger(buffer), kMinRecTextSize, kMaxRecTextSize);
    }
    std::free(buffer);
    return size + 1;
  }
  if (a_pName != nullptr && std::strcmp(a_pName, "CPRPrinterAvailable") == 0) return 16384;
  switch (a_Type) {
    case PROPERTY_STRING:
      return 1024;
    case PROPERTY_BYTEARRAY:
      return 4096;
    default:
      return 4;
  }
}

int32_t CWrapper::TraceGetProperty(const char* a_pName, const void* a_pBuffer, PropertyType a_Type, int32_t a_Length,
                                   int32_t a_Result) {
  if (IsSecretProperty(a_pName)) {
    if (a_Result != 0) {
      LogTrace("GetProperty(Handle=%ld,Property=%s,Value=<secret, %d bytes>)", static_cast<long>(handle), a_pName,
               ShownLength(a_pBuffer, a_Type, a_Length));
    } else {
      LogTrace("GetProperty(Handle=%ld,Property=%s,Value=<secret, not read>)", static_cast<long>(handle), a_pName);
    }
  } else if (a_Type != PROPERTY_STRING) {
    TraceValue("GetProperty", handle, a_pName, a_pBuffer, a_Type, a_Length, a_Length >= 4);
  } else if (a_pBuffer == nullptr) {
    LogTrace("GetProperty(Handle=%ld,Property=%s,Value=\"(null)\")", static_cast<long>(handle), OrNull(a_pName));
  } else {
    // Bounded by the buffer: a failed read may leave it without terminator.
    const char* text = static_cast<const char*>(a_pBuffer);
    LogTrace("GetProperty(Handle=%ld,Property=%s,Value=\"%.*s\")", static_cast<long>(handle), OrNull(a_pName),
             static_cast<int>(strnlen(text, std::max(a_Length, 0))), text);
  }
  return 1;
}

int32_t CWrapper::TraceSetProperty(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length) {
  if (IsSecretProperty(a_pName)) {
    LogTrace("SetProperty(Handle=%ld,Property=%s,Value=<secret, %d bytes>)", static_cast<long>(handle), a_pName,
             ShownLength(a_pValue, a_Type, a_Type == PROPERTY_STRING ? -1 : a_Length));
  } else if (a_Type != PROPERTY_STRING) {
    TraceValue("SetProperty", handle, a_pName, a_pValue, a_Type, a_Length, true);
  } else {
    LogTrace("SetProperty(Handle=%ld,Property=%s,Value=\"%s\")", static_cast<long>(handle), OrNull(a_pName),
             OrNull(static_cast<const char*>(a_pValue)));
  }
  return 1;
}

void CWrapper::AdoptHandedOutPointer(void* a_pBuffer) {
  if (a_pBuffer == nullptr) return;
  adopted.insert(a_pBuffer);
  handedOut.insert(reinterpret_cast<intptr_t>(a_pBuffer));
}

void CWrapper::RecordHandedOutPointer(const void* a_pPointer) {
  if (a_pPointer != nullptr) handedOut.insert(reinterpret_cast<intptr_t>(a_pPointer));
}

void CWrapper::ForgetHandedOutPointer(const void* a_pPointer) {
  handedOut.erase(reinterpret_cast<intptr_t>(a_pPointer));
  auto owned = adopted.find(const_cast<void*>(a_pPointer));
  if (owned != adopted.end()) {
    std::free(*owned);
    adopted.erase(owned);
  }
}

bool CWrapper::IsHandedOutPointer(intptr_t a_Value) const { return a_Value != 0 && handedOut.count(a_Value) != 0; }
