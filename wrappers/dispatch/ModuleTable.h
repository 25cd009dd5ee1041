// The engine libraries by module ident, and the loading of a library and of
// its exports.
#pragma once

#include <atomic>

#include "platform/DynamicLibrary.h"

struct ModuleEntry {
  const char* ident;
  const char* fileName;
  // None until loaded, then kept for the life of the process.
  std::atomic<platform::LibraryHandle> module;
};

// 16 rows, then an end row whose ident is none.
extern ModuleEntry g_moduleTable[];

// The longest path a library is loaded from; a longer one fails the load.
inline constexpr size_t kMaxModulePath = 259;

// Loads `a_pFileName` from the handle manager's engine directory (the
// printer-driver library from its installed directory when the registry
// names one). False, with the module none, when it does not load.
bool LoadZubModule(const char* a_pFileName, platform::LibraryHandle* a_pModule);

// The export's address; false with none when there is no module or export.
bool LoadZubFunction(platform::LibraryHandle a_Module, const char* a_pExportName, void** a_ppFunction);

// The registry keys through which the printer-driver library is found.
inline constexpr const char kPrinterDriverLibrary[] = "ZUBpdfTrAPI.dll";
inline constexpr const char kPrinterDriverUpgradeCode[] = "5C21A0D4E9B3477F8A16C0D2E4F6A8B1";
inline constexpr const char kUpgradeCodesKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\UpgradeCodes\\";
inline constexpr const char kProductsKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Products\\";
inline constexpr const char kInstallPropertiesKey[] = "\\InstallProperties";
