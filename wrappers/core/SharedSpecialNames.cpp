#include "wrappers/core/SharedSpecialNames.h"

#include <cstdio>
#include <cstring>

#include "transport/Log.h"
#include "wrappers/core/TraceText.h"

namespace {

constexpr char kDeviceDataValue[] = "DeviceDataValue";

}  // namespace

bool CDeviceDataNames::Name(char (&a_Name)[256]) const {
  if (m_Property[0] == '\0') return false;
  const int written = std::snprintf(a_Name, sizeof a_Name, "%s%s", kDeviceDataValue, m_Property);
  if (written < 0 || static_cast<size_t>(written) >= sizeof a_Name) {
    LogError("%s: the name %s%s is longer than 255 characters", m_pClassName, kDeviceDataValue, m_Property);
    a_Name[0] = '\0';
  }
  return true;
}

bool CDeviceDataNames::Get(CEngineWrapperCore& a_Wrapper, const char* a_pName, void** a_ppBuffer, int32_t* a_pLength,
                           PropertyType a_Type, int32_t* a_pResult) const {
  char name[256];
  if (!Is(a_pName, kDeviceDataValue) || !Name(name)) return false;
  *a_pResult = name[0] != '\0' ? a_Wrapper.GetProperty(name, a_ppBuffer, a_pLength, a_Type) : 0;
  return true;
}

bool CDeviceDataNames::Set(CEngineWrapperCore& a_Wrapper, const char* a_pName, const void* a_pValue,
                           PropertyType a_Type, int32_t* a_pResult) {
  if (Is(a_pName, "DeviceDataProperty")) {
    const char* text = TextValue(a_pValue, a_Type);
    if ((a_pValue != nullptr && text == nullptr) || (text != nullptr && std::strlen(text) >= sizeof m_Property)) {
      LogError("%s: DeviceDataProperty takes a text of at most 255 characters", m_pClassName);
      *a_pResult = 0;
      return true;
    }
    std::snprintf(m_Property, sizeof m_Property, "%s", text != nullptr ? text : "");
    *a_pResult = 1;
    return true;
  }
  char name[256];
  if (!Is(a_pName, kDeviceDataValue) || !Name(name)) return false;
  *a_pResult = name[0] != '\0' ? a_Wrapper.SetProperty(name, TextValue(a_pValue, a_Type), PROPERTY_STRING, -1) : 0;
  return true;
}

int32_t WriteParentWindow(CEngineWrapperCore& a_Wrapper, bool a_HasOwner, const char* a_pTrace,
                          platform::WindowHandle (*a_pFind)(const char*), const void* a_pValue, PropertyType a_Type) {
  if (!a_HasOwner) return 1;
  const char* text = TextValue(a_pValue, a_Type);
  // Window ids are 32-bit values on the wire, as the engines take them.
  const int32_t window = static_cast<int32_t>(a_pFind(text));
  const int32_t result = a_Wrapper.SetProperty("ParentHwnd", &window, PROPERTY_INT, -1);
  LogTrace("%s %s liefert %d", a_pTrace, OrNull(text), window);
  return result;
}
