#include "wrappers/dispatch/ModuleTable.h"

#include <cinttypes>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "transport/Log.h"
#include "wrappers/dispatch/CHandleManager.h"
#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/core/TraceText.h"

ModuleEntry g_moduleTable[] = {
    {"ocr", "zubocr32.dll", {}},
    {"merge", "zubmrg32.dll", {}},
    {"print", "zubprt32.dll", {}},
    {"view", "zubvw32.dll", {}},
    {"rec", "zubrec32.dll", {}},
    {"dlg", "zubdialg.dll", {}},
    {"crypt", "zubcry32.dll", {}},
    {"epdf", "zubepdf32.dll", {}},
    {"pdf", "zubpdf32.dll", {}},
    {"gs", "zubgs32.dll", {}},
    {"job", "ZubJob32.dll", {}},
    {"jawt", "libjawt.so", {}},  // the JDK's own AWT library keeps its platform name
    {"pad", "zubpad32.dll", {}},
    {"diff", "zubdiff32.dll", {}},
    {"trovixApi", "ZUBpdfTrAPI.dll", {}},
    {"tiftrovixApi", "ZUBtifTrAPI.dll", {}},
    {nullptr, nullptr, {}},
};

namespace {

// The limits of the installer's registry reads.
constexpr size_t kMaxValueName = 16383;
constexpr size_t kMaxInstallLocation = 2047;

// The printer-driver product's install directory, ending with a separator;
// empty when the installer's keys do not name exactly one product.
std::string ReadPrinterDriverDirectory() {
  const platform::Registry& registry = platform::CurrentRegistry();
  std::vector<std::string> products;
  if (!registry.GetValueNames(std::string(kUpgradeCodesKey) + kPrinterDriverUpgradeCode, &products)) return {};
  if (products.size() != 1 || products[0].size() > kMaxValueName) return {};
  std::string location;
  if (!registry.GetStringValue(std::string(kProductsKey) + products[0] + kInstallPropertiesKey, "InstallLocation",
                               &location) ||
      location.size() > kMaxInstallLocation) {
    return {};
  }
  return location + "/";
}

// As above; any failure on the way, an exception included, leaves it empty.
std::string InstalledPrinterDriverDirectory() {
  try {
    return ReadPrinterDriverDirectory();
  } catch (...) {
    return {};
  }
}

uintptr_t Address(const void* a_pPointer) { return reinterpret_cast<uintptr_t>(a_pPointer); }

}  // namespace

bool LoadZubModule(const char* a_pFileName, platform::LibraryHandle* a_pModule) {
  *a_pModule = nullptr;
  if (a_pFileName == nullptr) return false;
  try {
    std::string path;
    if (std::strcmp(a_pFileName, kPrinterDriverLibrary) == 0) path = InstalledPrinterDriverDirectory();
    if (path.empty()) {
      const char* directory = GetNativeLibPath();
      if (directory != nullptr) path = directory;
    }
    path += a_pFileName;
    if (path.size() > kMaxModulePath) {
      LogError("LoadZubModule: path of %zu characters is longer than %zu: %.*s...", path.size(), kMaxModulePath,
               static_cast<int>(kMaxModulePath), path.c_str());
      return false;
    }
    platform::LibraryHandle module = platform::OpenLibrary(path.c_str());
    if (module == nullptr) LogError("LoadZubModule: %s", platform::LastLibraryError().c_str());
    *a_pModule = module;
    LogTrace("LoadZubModule(path=\"%s\",a_hMod=0x%" PRIxPTR ")", path.c_str(), Address(module));
    return module != nullptr;
  } catch (...) {
    return false;
  }
}

bool LoadZubFunction(platform::LibraryHandle a_Module, const char* a_pExportName, void** a_ppFunction) {
  void* function = nullptr;
  if (a_Module != nullptr && a_pExportName != nullptr) function = platform::FindSymbol(a_Module, a_pExportName);
  *a_ppFunction = function;
  // One "0x" before each address: %p would write one of its own.
  LogTrace("LoadZubFunction(hMod=0x%" PRIxPTR ",a_pName=\"%s\", a_pFunc=0x%" PRIxPTR ")", Address(a_Module),
           OrNull(a_pExportName), Address(function));
  return function != nullptr;
}

bool CWrapper::LoadModule(const char* a_pModuleIdent, platform::LibraryHandle* a_pModule) {
  *a_pModule = nullptr;
  if (a_pModuleIdent == nullptr) return true;
  bool result = true;
  // Every row is visited: the table could name an ident twice.
  for (ModuleEntry* row = g_moduleTable; row->ident != nullptr; ++row) {
    if (std::strcmp(row->ident, a_pModuleIdent) != 0) continue;
    platform::LibraryHandle module = row->module.load();
    if (module == nullptr) {
      if (!LoadZubModule(row->fileName, &module)) {
        result = false;
        continue;
      }
      row->module.store(module);
    }
    *a_pModule = module;
  }
  return result;
}

bool CWrapper::LoadFunction(const char* a_pModuleIdent, const char* a_pExportName, void** a_ppFunction) {
  *a_ppFunction = nullptr;
  platform::LibraryHandle module = nullptr;
  if (!LoadModule(a_pModuleIdent, &module)) return false;
  return LoadZubFunction(module, a_pExportName, a_ppFunction);
}
