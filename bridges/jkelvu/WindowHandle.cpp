// "getWin32WindowHandle": the window of an AWT component through the JDK's
// AWT native interface. On X11 the handle is the component's drawable.
#include <jawt.h>

#include <atomic>
#include <cstring>
#include <string>

#include "bridges/common/JavaBridgeClasses.h"
#include "bridges/common/JavaCells.h"
#include "bridges/jkelvu/JKelvu.h"
#include "platform/DynamicLibrary.h"
#include "transport/CArgument.h"
#include "wrappers/dispatch/CWrapper.h"

namespace {

using GetAwtFunction = jboolean(JNICALL*)(JNIEnv*, JAWT*);

constexpr char GET_AWT_EXPORT[] = "JAWT_GetAWT";
constexpr char AWT_LIBRARY[] = "libjawt.so";
// Room for JAWT's own references (it looks classes up on every call) and ours.
constexpr jint LOCAL_REFERENCES = 16;

std::atomic<GetAwtFunction> g_getAwt{nullptr};

// The directory of the VM's own native libraries, which holds its AWT library.
std::string VmLibraryDirectory(JNIEnv* a_pEnv) {
  std::string t_Directory;
  if (a_pEnv->PushLocalFrame(LOCAL_REFERENCES) != JNI_OK) {
    javacells::ClearPendingException(a_pEnv);
    return t_Directory;
  }
  jclass t_System = a_pEnv->FindClass("java/lang/System");
  jmethodID t_GetProperty =
      t_System != nullptr
          ? a_pEnv->GetStaticMethodID(t_System, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;")
          : nullptr;
  jstring t_Name = t_GetProperty != nullptr ? a_pEnv->NewStringUTF("sun.boot.library.path") : nullptr;
  auto t_Value =
      t_Name != nullptr ? static_cast<jstring>(a_pEnv->CallStaticObjectMethod(t_System, t_GetProperty, t_Name)) : nullptr;
  if (a_pEnv->ExceptionCheck() != JNI_TRUE) {
    javacells::ReadString(a_pEnv, t_Value, &t_Directory);
  }
  javacells::ClearPendingException(a_pEnv);
  a_pEnv->PopLocalFrame(nullptr);
  // The property may list several directories; the VM's own comes first.
  return t_Directory.substr(0, t_Directory.find(':'));
}

// JAWT_GetAWT from the module table's "jawt" library beside this one, else
// from the VM's own copy. Found once; not found is asked again next time (the
// AWT library loads only once the VM's toolkit has started).
GetAwtFunction FindGetAwt(JNIEnv* a_pEnv) {
  GetAwtFunction t_GetAwt = g_getAwt.load(std::memory_order_acquire);
  if (t_GetAwt != nullptr) {
    return t_GetAwt;
  }
  void* t_pFunction = nullptr;
  if (!CWrapper::LoadFunction("jawt", GET_AWT_EXPORT, &t_pFunction)) {
    const std::string t_Directory = VmLibraryDirectory(a_pEnv);
    if (!t_Directory.empty()) {
      const std::string t_Path = t_Directory + "/" + AWT_LIBRARY;
      // Kept loaded for the life of the process, as the module table keeps its libraries.
      t_pFunction = platform::FindSymbol(platform::OpenLibrary(t_Path.c_str()), GET_AWT_EXPORT);
    }
  }
  t_GetAwt = reinterpret_cast<GetAwtFunction>(t_pFunction);
  if (t_GetAwt != nullptr) {
    g_getAwt.store(t_GetAwt, std::memory_order_release);
  }
  return t_GetAwt;
}

// False, with nothing pending, when JAWT raised an exception.
bool Succeeded(JNIEnv* a_pEnv) { return !javacells::ClearPendingException(a_pEnv); }

// The drawable of a component that has a drawing surface with a window now.
bool FindDrawable(JNIEnv* a_pEnv, const JAWT& a_Awt, jobject a_Component, uintptr_t* a_pDrawable) {
  JAWT_DrawingSurface* t_pSurface = a_Awt.GetDrawingSurface(a_pEnv, a_Component);
  if (!Succeeded(a_pEnv) || t_pSurface == nullptr) {
    return false;
  }
  bool t_Found = false;
  const jint t_Lock = t_pSurface->Lock(t_pSurface);
  if (Succeeded(a_pEnv) && (t_Lock & JAWT_LOCK_ERROR) == 0) {
    JAWT_DrawingSurfaceInfo* t_pInfo = t_pSurface->GetDrawingSurfaceInfo(t_pSurface);
    if (Succeeded(a_pEnv) && t_pInfo != nullptr) {
      // The drawable is the first word of the X11 part of the information.
      if (t_pInfo->platformInfo != nullptr) {
        std::memcpy(a_pDrawable, t_pInfo->platformInfo, sizeof *a_pDrawable);
        t_Found = true;
      }
      t_pSurface->FreeDrawingSurfaceInfo(t_pInfo);
    }
    t_pSurface->Unlock(t_pSurface);
  }
  a_Awt.FreeDrawingSurface(t_pSurface);
  return Succeeded(a_pEnv) && t_Found;
}

}  // namespace

int32_t GetWin32WindowHandle(JNIEnv* a_pEnv, jobject a_Component, CArgument* a_pCells, int32_t a_Count) {
  if (a_Count < 4) {
    return 0;  // no place for the handle
  }
  GetAwtFunction t_GetAwt = FindGetAwt(a_pEnv);
  if (t_GetAwt == nullptr) {
    return 0;
  }
  JAWT t_Awt{};
  t_Awt.version = JAWT_VERSION_1_3;
  if (t_GetAwt(a_pEnv, &t_Awt) == JNI_FALSE || !Succeeded(a_pEnv)) {
    return 0;
  }
  uintptr_t t_Drawable = 0;
  bool t_Found = false;
  // JAWT takes a null component for a component; it has no surface.
  if (a_Component != nullptr && a_pEnv->PushLocalFrame(LOCAL_REFERENCES) == JNI_OK) {
    t_Found = FindDrawable(a_pEnv, t_Awt, a_Component, &t_Drawable);
    a_pEnv->PopLocalFrame(nullptr);
  }
  Succeeded(a_pEnv);
  // X resource ids have 29 bits.
  a_pCells[3].SetLong(t_Found ? static_cast<int32_t>(static_cast<uint32_t>(t_Drawable)) : 0);
  return t_Found ? 1 : 0;
}
