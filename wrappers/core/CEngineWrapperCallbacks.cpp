// The callback names of the engine wrapper core: switching callbacks on and
// off in the engine, and the user data the engine hands back.
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "transport/Log.h"
#include "wrappers/core/CEngineWrapperCore.h"
#include "wrappers/core/TraceText.h"

namespace {

bool SameIgnoringCase(const char* a_pLeft, const char* a_pRight) {
  for (; *a_pLeft != '\0' && *a_pRight != '\0'; ++a_pLeft, ++a_pRight) {
    if (std::tolower(static_cast<unsigned char>(*a_pLeft)) != std::tolower(static_cast<unsigned char>(*a_pRight))) {
      return false;
    }
  }
  return *a_pLeft == *a_pRight;
}

}  // namespace

bool CEngineWrapperCore::CallbackName(const char* a_pName, const void* a_pValue, PropertyType a_Type,
                                      int32_t* a_pResult) {
  const CallbackRules& rules = m_Description.callbacks;
  if (rules.table != nullptr && (Is(a_pName, "ActivateCallback") || Is(a_pName, "DeactivateCallback"))) {
    *a_pResult = SwitchCallback(a_pValue, a_Type, Is(a_pName, "ActivateCallback"));
    return true;
  }
  if (rules.userdata != nullptr && Is(a_pName, "CallbackUserdata")) {
    *a_pResult = SetCallbackUserdata(a_pValue, a_Type);
    return true;
  }
  return false;
}

int32_t CEngineWrapperCore::WriteCallbackValue(const char* a_pProperty, const void* a_pPointer, bool a_Clear) {
  if (m_Description.callbacks.form == CallbackForm::Pointer) {
    return WriteInternal(a_pProperty, a_Clear ? nullptr : a_pPointer, PROPERTY_POINTER, -1);
  }
  // The whole 64-bit address, signed as the engine's texts are: up to 19
  // digits and a sign.
  char text[24] = "";
  if (!a_Clear) std::snprintf(text, sizeof text, "%" PRIdPTR, reinterpret_cast<intptr_t>(a_pPointer));
  return WriteInternal(a_pProperty, text, PROPERTY_STRING, -1);
}

int32_t CEngineWrapperCore::SwitchCallback(const void* a_pValue, PropertyType a_Type, bool a_On) {
  const CallbackRules& rules = m_Description.callbacks;
  const char* wanted = TextValue(a_pValue, a_Type);
  bool matched = false;
  int32_t result = 0;
  for (const CallbackEntry* row = rules.table; wanted != nullptr && row->propertyName != nullptr; ++row) {
    if (std::strcmp(row->propertyName, wanted) != 0) continue;
    matched = true;
    const void* userdata = a_On && m_CallbackUserdata != 0 ? Userdata() : nullptr;
    const int32_t entry = WriteCallbackValue(row->engineProperty, row->entry, !a_On);
    const int32_t data = entry != 0 ? WriteCallbackValue(row->engineUserdataProperty, userdata, !a_On) : 0;
    result = entry != 0 && data != 0 ? 1 : 0;
    if (rules.match == CallbackMatch::FirstRow) break;
  }
  // The engine learns of a name it has no callback for.
  if (!matched && rules.illegalCallback != nullptr) WriteInternal(rules.illegalCallback, nullptr, PROPERTY_POINTER, -1);
  return result;
}

int32_t CEngineWrapperCore::SetCallbackUserdata(const void* a_pValue, PropertyType a_Type) {
  int32_t number = 0;
  if (!NumberValue(a_pValue, a_Type, &number)) {
    LogError("%s::SetProperty(CallbackUserdata): no number given", m_Description.className);
    return 0;
  }
  m_CallbackUserdata = number;
  int32_t result = 1;
  for (const CallbackUserdataRow* row = m_Description.callbacks.userdata; row->engineUserdataProperty != nullptr;
       ++row) {
    // A callback that the engine cannot report is left alone.
    if (row->engineProperty != nullptr) {
      void* held = nullptr;
      int32_t length = sizeof(void*);
      const int32_t holds = GetProperty(row->engineProperty, &held, &length, PROPERTY_POINTER);
      std::free(held);
      if (holds == 0) continue;
    }
    result &= WriteCallbackValue(row->engineUserdataProperty, m_CallbackUserdata != 0 ? Userdata() : nullptr, false);
  }
  return result;
}

bool CEngineWrapperCore::RefusesClientWrite(const char* a_pName) const {
  if (m_InternalWrites != 0 || a_pName == nullptr) return false;
  const CallbackRules& rules = m_Description.callbacks;
  const char* name = EngineName(a_pName);
  // Case-blind: an engine that reads names so must not be reached either.
  auto names = [&](const char* a_pProperty) {
    return a_pProperty != nullptr && SameIgnoringCase(name, EngineName(a_pProperty));
  };
  bool refused = false;
  for (const CallbackEntry* row = rules.table; row != nullptr && row->propertyName != nullptr; ++row) {
    refused = refused || names(row->engineProperty) || names(row->engineUserdataProperty);
  }
  for (const CallbackUserdataRow* row = rules.userdata; row != nullptr && row->engineUserdataProperty != nullptr;
       ++row) {
    refused = refused || names(row->engineUserdataProperty);
  }
  if (refused) {
    LogError("%s::SetProperty(%s): callback addresses and user data are set by the wrapper only",
             m_Description.className, a_pName);
  }
  return refused;
}
