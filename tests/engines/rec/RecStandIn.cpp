// Stand-in for the record-control engine "zubrec32.dll": exactly the exports
// the rec wrapper binds, over the stand-in framework. ZubRecCreateMT makes a
// real child window (class "ZubRec", a border of kBorder pixels) of the parent
// on the X server named by DISPLAY, and keeps it until ZubRecDestroy or the
// end of the process; the other control exports accept only windows it made.
// Properties are one store for every control (the framework's job 0); the
// colours and "TextLength" are numbers, everything else text. Every call goes
// to the call log, numbers as the engine reads them.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "tests/engines/StandIn.h"
#include "tests/engines/StandInWindows.h"
#include "wrappers/rec/RecEngineExports.h"

using standin::Engine;

extern "C" {
// The list's declarations also let ZubRecGetLastErrorText call ZubRecGetErrorText, which is
// defined after it.
#define ZUB_REC_DECLARE(name, result, params) __attribute__((visibility("default"))) result name params;
ZUB_REC_EXPORTS(ZUB_REC_DECLARE)
#undef ZUB_REC_DECLARE
}

namespace {

constexpr int32_t kVersion = 0x0607;
constexpr uint16_t kBorder = 3;
constexpr int32_t kErrorNoWindow = 12;
// One table drives two things: Setup declares these names as integers, and ZubRecSetProperty reads
// and logs their values as numbers. An entry added here changes both.
constexpr const char* kNumbers[] = {"ColorBackground", "ColorFocus", "ColorReadOnly", "ColorDisabled", "TextLength"};

bool IsNumber(const char* a_pName) {
  return a_pName != nullptr && std::any_of(std::begin(kNumbers), std::end(kNumbers),
                                           [a_pName](const char* n) { return std::strcmp(n, a_pName) == 0; });
}

struct Setup {
  Setup() {
    Engine().Reset();
    for (const char* name : kNumbers) Engine().Declare(name, STANDIN_INT);
  }
} setup;

// Common body of the exports that take just a window. The call is logged first, so refused calls
// show up too; the window check then comes before the scripted failure, so a foreign window sets
// error 12 even when the export is set to fail. A scripted failure returns 0 without an error
// being set here.
int32_t Known(const char* a_pExport, int32_t a_Window) {
  auto lock = Engine().Enter();
  Engine().Log("%s(window=%d)", a_pExport, a_Window);
  if (!standin::IsChildWindow(static_cast<uint32_t>(a_Window))) {
    Engine().SetError(0, kErrorNoWindow);
    return 0;
  }
  return Engine().Failing(0, a_pExport) ? 0 : 1;
}

}  // namespace

extern "C" {

int32_t ZubRecCreateMT(int32_t a_Zero, int32_t a_Instance, int32_t a_Parent, int32_t a_X, int32_t a_Y,
                       int32_t a_Width, int32_t a_Height, const char* a_pText, int32_t a_Reserved) {
  auto lock = Engine().Enter();
  Engine().Log("ZubRecCreateMT(%d,%d,parent=%d,x=%d,y=%d,width=%d,height=%d,text=\"%s\",%d)", a_Zero, a_Instance,
               a_Parent, a_X, a_Y, a_Width, a_Height, a_pText != nullptr ? a_pText : "(null)", a_Reserved);
  if (Engine().Failing(0, "ZubRecCreateMT")) return 0;
  // Window ids travel as int32_t through the interface and as uint32_t in the framework. The casts
  // keep the bits, so an id with the top bit set appears negative in the log yet still names the
  // same window.
  const uint32_t window = standin::MakeChildWindow(static_cast<uint32_t>(a_Parent), a_X, a_Y, a_Width, a_Height,
                                                   kBorder, "ZubRec");
  if (window == 0) Engine().SetError(0, kErrorNoWindow);
  return static_cast<int32_t>(window);
}

int32_t ZubRecDestroy(int32_t a_Window) {
  // Known has to pass first: on a foreign window or a scripted failure the function returns here
  // and destroys nothing.
  if (Known("ZubRecDestroy", a_Window) == 0) return 0;
  return standin::DestroyChildWindow(static_cast<uint32_t>(a_Window)) ? 1 : 0;
}

int32_t ZubRecSetFocus(int32_t a_Window) { return Known("ZubRecSetFocus", a_Window); }
int32_t ZubRecKillFocus(int32_t a_Window) { return Known("ZubRecKillFocus", a_Window); }
int32_t ZubRecLoad(int32_t a_Window) { return Known("ZubRecLoad", a_Window); }
int32_t ZubRecSave(int32_t a_Window) { return Known("ZubRecSave", a_Window); }
int32_t ZubRecDoModal(int32_t a_Window) { return Known("ZubRecDoModal", a_Window); }

int32_t ZubRecGetVersion(int32_t* a_pOut) {
  auto lock = Engine().Enter();
  Engine().Log("ZubRecGetVersion()");
  if (a_pOut == nullptr) return 0;
  *a_pOut = kVersion;
  return 1;
}

int32_t ZubRecSetProperty(int32_t a_Window, const char* a_pName, const void* a_pValue) {
  auto lock = Engine().Enter();
  int32_t number = 0;
  // The value of a numeric property is four raw bytes, copied because the pointer may be
  // unaligned. A null value leaves 0 and is logged as 0x00000000; 255 is logged as 0x000000FF.
  if (IsNumber(a_pName) && a_pValue != nullptr) std::memcpy(&number, a_pValue, sizeof number);
  if (IsNumber(a_pName)) {
    Engine().Log("ZubRecSetProperty(window=%d,name=%s,value=0x%08X)", a_Window, a_pName, static_cast<unsigned>(number));
  } else {
    // Here a value that is not null must be a terminated string, because %s reads it up to its
    // NUL.
    Engine().Log("ZubRecSetProperty(window=%d,name=%s,value=%s)", a_Window, a_pName != nullptr ? a_pName : "(null)",
                 a_pValue != nullptr ? static_cast<const char*>(a_pValue) : "(null)");
  }
  if (!standin::IsChildWindow(static_cast<uint32_t>(a_Window))) {
    Engine().SetError(0, kErrorNoWindow);
    return 0;
  }
  return Engine().Failing(0, "ZubRecSetProperty") ? 0 : Engine().Set(0, a_pName, a_pValue, -1);
}

// The window is only logged; the lookup goes to job 0 whatever the id.
int32_t ZubRecGetProperty(int32_t a_Window, const char* a_pName, void* a_pBuffer, int32_t a_Length) {
  auto lock = Engine().Enter();
  Engine().Log("ZubRecGetProperty(window=%d,name=%s,length=%d)", a_Window, a_pName != nullptr ? a_pName : "(null)",
               a_Length);
  if (Engine().Failing(0, "ZubRecGetProperty")) return 0;
  return Engine().Get(0, a_pName, a_pBuffer, a_Length);
}

int32_t ZubRecGetLastError(int32_t* a_pOut) {
  auto lock = Engine().Enter();
  if (a_pOut == nullptr) return 0;
  *a_pOut = Engine().LastError(0);
  return 1;
}

int32_t ZubRecGetLastErrorText(char* a_pBuffer, int32_t a_Length) {
  return ZubRecGetErrorText(Engine().LastError(0), a_pBuffer, a_Length);
}

int32_t ZubRecGetErrorText(int32_t a_Error, char* a_pBuffer, int32_t a_Length) {
  auto lock = Engine().Enter();
  const std::string text = "Fehler " + std::to_string(a_Error);
  // The size test leaves room for the terminator, and a text that does not fit is refused, not
  // cut: error 12 gives "Fehler 12", nine characters, so a length of 9 returns 0 with the buffer
  // untouched and a length of 10 succeeds.
  if (a_pBuffer == nullptr || a_Length <= 0 || text.size() >= static_cast<size_t>(a_Length)) return 0;
  std::memcpy(a_pBuffer, text.c_str(), text.size() + 1);
  return 1;
}

}  // extern "C"
