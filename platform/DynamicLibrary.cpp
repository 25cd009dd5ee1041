/*
 * Wraps dlopen, dlsym, dlclose and dladdr. A loader failure is copied at once from dlerror into a
 * string of the calling thread, because reading dlerror clears it; a later success leaves that
 * copy in place.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>
#include <stdlib.h>

namespace platform {

namespace {

thread_local std::string t_lastError;

void RememberLoaderError() {
  const char* text = dlerror();
  t_lastError = text != nullptr ? text : "";
}

}  // namespace

LibraryHandle OpenLibrary(const char* path) {
  if (path == nullptr || *path == '\0') {
    t_lastError = "no library path";
    return nullptr;
  }
  // RTLD_NOW makes an unresolved function fail here and not at its first call; RTLD_LOCAL keeps
  // the library's symbols out of the lookups of libraries loaded later.
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) RememberLoaderError();
  return library;
}

void* FindSymbol(LibraryHandle library, const char* name) {
  if (library == nullptr || name == nullptr) return nullptr;
  // Discards an older pending error, so that the text read after a failed dlsym belongs to this
  // lookup.
  dlerror();
  void* symbol = dlsym(library, name);
  if (symbol == nullptr) RememberLoaderError();
  return symbol;
}

bool CloseLibrary(LibraryHandle library) {
  if (library == nullptr) return true;
  if (dlclose(library) == 0) return true;
  RememberLoaderError();
  return false;
}

std::string LastLibraryError() { return t_lastError; }

std::string DirectoryOfAddress(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  std::string path = info.dli_fname;
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
}

std::string RealDirectoryOfAddress(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  char* resolved = realpath(info.dli_fname, nullptr);
  if (resolved == nullptr) return {};
  std::string path = resolved;
  // Given a null buffer, realpath allocates its result, which the caller must free.
  free(resolved);
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
}

}  // namespace platform
