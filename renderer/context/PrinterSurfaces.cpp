#include "renderer/context/PrinterSurfaces.h"

#include <map>
#include <mutex>

#include "base/CError.h"
#include "renderer/include/ZubRendererPrinter.h"

namespace {

// Callers register from any thread; the renderer's thread looks up.
struct Registry {
  std::mutex lock;
  std::map<uint32_t, cairo_surface_t*> surfaces;
  uint32_t lastId = 0;
};

Registry& TheRegistry() {
  // Never destroyed: a surface still registered at exit stays the caller's
  // to finish, and no exit handler may run into a destroyed map.
  static Registry* const s_pRegistry = new Registry;
  return *s_pRegistry;
}

}  // namespace

uint32_t ZubRendererRegisterPrinterSurface(cairo_surface_t* a_pSurface) {
  // cairo's error objects have no reference count and draw nothing.
  if (a_pSurface == nullptr || cairo_surface_get_reference_count(a_pSurface) == 0 ||
      cairo_surface_status(a_pSurface) != CAIRO_STATUS_SUCCESS) {
    CError::Error("ZubRendererRegisterPrinterSurface: refused %s", a_pSurface == nullptr ? "a null surface"
                                                                   : "a surface in error status");
    return 0;
  }
  Registry& t_Registry = TheRegistry();
  std::lock_guard<std::mutex> t_Guard(t_Registry.lock);
  if (t_Registry.lastId == UINT32_MAX) {
    CError::Error("ZubRendererRegisterPrinterSurface: no id left");
    return 0;
  }
  const uint32_t t_Id = ++t_Registry.lastId;
  t_Registry.surfaces.emplace(t_Id, cairo_surface_reference(a_pSurface));
  return t_Id;
}

int32_t ZubRendererUnregisterPrinterSurface(uint32_t a_Id) {
  cairo_surface_t* t_pSurface = nullptr;
  {
    Registry& t_Registry = TheRegistry();
    std::lock_guard<std::mutex> t_Guard(t_Registry.lock);
    const auto t_Entry = t_Registry.surfaces.find(a_Id);
    if (t_Entry == t_Registry.surfaces.end()) {
      return 0;
    }
    t_pSurface = t_Entry->second;
    t_Registry.surfaces.erase(t_Entry);
  }
  // Outside the lock: the last reference finishes the surface, which may
  // write to the caller's stream.
  cairo_surface_destroy(t_pSurface);
  return 1;
}

cairo_surface_t* AcquirePrinterSurface(uint32_t a_Id) {
  Registry& t_Registry = TheRegistry();
  std::lock_guard<std::mutex> t_Guard(t_Registry.lock);
  const auto t_Entry = t_Registry.surfaces.find(a_Id);
  return t_Entry == t_Registry.surfaces.end() ? nullptr : cairo_surface_reference(t_Entry->second);
}
