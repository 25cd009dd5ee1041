// Special names that several engine wrappers answer alike: the device-data
// names of the print and job wrappers, and the window that "ParentCaption" and
// "ParentCoords" find, written to the engine as the whole number "ParentHwnd".
#pragma once

#include <cstdint>

#include "platform/WindowSystem.h"
#include "wrappers/core/CEngineWrapperCore.h"

// "DeviceDataProperty" keeps a text of at most 255 characters; "DeviceDataValue"
// then reads or writes the engine property "DeviceDataValue<text>" (without a
// text, "DeviceDataValue" itself).
class CDeviceDataNames {
 public:
  explicit CDeviceDataNames(const char* a_pClassName) : m_pClassName(a_pClassName) {}
  void Clear() { m_Property[0] = '\0'; }
  // True when the name was one of them, with the result set.
  bool Get(CEngineWrapperCore& a_Wrapper, const char* a_pName, void** a_ppBuffer, int32_t* a_pLength,
           PropertyType a_Type, int32_t* a_pResult) const;
  bool Set(CEngineWrapperCore& a_Wrapper, const char* a_pName, const void* a_pValue, PropertyType a_Type,
           int32_t* a_pResult);

 private:
  // "DeviceDataValue" and the text in `a_Name`; false without a text. A name
  // that would not fit is left empty.
  bool Name(char (&a_Name)[256]) const;
  const char* m_pClassName;
  char m_Property[256] = {};
};

// With an owner: the window found for the text value goes to the engine as
// "ParentHwnd" (type 1) and "<a_pTrace> <text> liefert <window>" is traced;
// the write's result. Without an owner: 1.
int32_t WriteParentWindow(CEngineWrapperCore& a_Wrapper, bool a_HasOwner, const char* a_pTrace,
                          platform::WindowHandle (*a_pFind)(const char*), const void* a_pValue, PropertyType a_Type);
