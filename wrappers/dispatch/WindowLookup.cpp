// Window lookup for the wrappers' window properties, over the window system.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/WindowSystem.h"
#include "wrappers/dispatch/CWrapper.h"

namespace {

// The longest coordinate field; a longer one makes the text unreadable.
constexpr size_t kMaxCoordinateField = 10;
constexpr int kCoordinateFields = 4;

// A field converted as the C library's atol reads it, within 32 bits.
int32_t FieldValue(const char* a_pField, size_t a_Length) {
  char field[kMaxCoordinateField + 1] = {};
  std::memcpy(field, a_pField, a_Length);
  const long value = std::strtol(field, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Children of `a_Parent` first (a descendant wins), then the window itself.
platform::WindowHandle FindByRect(platform::WindowHandle a_Parent, const char* a_pClassName,
                                  const platform::WindowRect& a_Rect) {
  for (const platform::WindowInfo& child : platform::ChildWindows(a_Parent)) {
    if (platform::WindowHandle inner = FindByRect(child.window, a_pClassName, a_Rect)) return inner;
    const bool classMatches = a_pClassName == nullptr || *a_pClassName == '\0' || child.className == a_pClassName;
    if (child.rect == a_Rect && classMatches) return child.window;
  }
  return 0;
}

}  // namespace

platform::WindowHandle CWrapper::FindWindowByCaption(const char* a_pCaption) {
  if (a_pCaption == nullptr) return 0;
  return platform::FindTopLevelWindow(a_pCaption);
}

platform::WindowHandle CWrapper::FindWindowByRect(platform::WindowHandle a_Parent, const char* a_pClassName,
                                                  int32_t a_Left, int32_t a_Top, int32_t a_Right, int32_t a_Bottom) {
  return FindByRect(a_Parent, a_pClassName, platform::WindowRect{a_Left, a_Top, a_Right, a_Bottom});
}

platform::WindowHandle CWrapper::FindWindowByCoords(const char* a_pText) {
  if (a_pText == nullptr || *a_pText == '\0') return 0;
  int32_t values[kCoordinateFields] = {};
  const char* field = a_pText;
  for (int i = 0; i < kCoordinateFields; ++i) {
    // The last field runs to the end of the text.
    const char* comma = i + 1 < kCoordinateFields ? std::strchr(field, ',') : nullptr;
    if (i + 1 < kCoordinateFields && comma == nullptr) return 0;
    const size_t length = comma != nullptr ? static_cast<size_t>(comma - field) : std::strlen(field);
    if (length > kMaxCoordinateField) return 0;
    values[i] = FieldValue(field, length);
    if (comma != nullptr) field = comma + 1;
  }
  return FindWindowByRect(0, nullptr, values[0], values[1], values[2], values[3]);
}
