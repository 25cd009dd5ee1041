#include "wrappers/dispatch/ModuleTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/testing/WrappersTestSupport.h"

namespace wrapperstest {
namespace {

using VariantFunction = const char* (*)();

std::string Variant(platform::LibraryHandle a_Module) {
  auto variant = reinterpret_cast<VariantFunction>(platform::FindSymbol(a_Module, "FixtureVariant"));
  return variant != nullptr ? variant() : "";
}

TEST(ModuleTableTest, NamesSixteenEngineLibraries) {
  int rows = 0;
  while (g_moduleTable[rows].ident != nullptr) ++rows;
  EXPECT_EQ(rows, 16);
  struct Row {
    int index;
    const char* ident;
    const char* fileName;
  };
  for (const Row& row : {Row{0, "ocr", "zubocr32.dll"}, Row{5, "dlg", "zubdialg.dll"}, Row{10, "job", "ZubJob32.dll"},
                         Row{11, "jawt", "libjawt.so"}, Row{14, "trovixApi", "ZUBpdfTrAPI.dll"},
                         Row{15, "tiftrovixApi", "ZUBtifTrAPI.dll"}}) {
    EXPECT_STREQ(g_moduleTable[row.index].ident, row.ident);
    EXPECT_STREQ(g_moduleTable[row.index].fileName, row.fileName);
  }
}

class LoaderTest : public WrapperTest {};

TEST_F(LoaderTest, AModuleIsLoadedOnceAndKept) {
  platform::LibraryHandle first = nullptr;
  ASSERT_TRUE(CWrapper::LoadModule("ocr", &first));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Variant(first), "engine-directory");
  log.Clear();
  platform::LibraryHandle second = nullptr;
  ASSERT_TRUE(CWrapper::LoadModule("ocr", &second));
  EXPECT_EQ(second, first);
  EXPECT_FALSE(log.Contains("LoadZubModule("));
}

TEST_F(LoaderTest, UnknownIdentsLoadNothing) {
  platform::LibraryHandle module = &module;
  EXPECT_TRUE(CWrapper::LoadModule("nosuchmodule", &module));
  EXPECT_EQ(module, nullptr);
  EXPECT_TRUE(CWrapper::LoadModule(nullptr, &module));
  void* function = &function;
  EXPECT_FALSE(CWrapper::LoadFunction("nosuchmodule", "FixtureSum", &function));
  EXPECT_EQ(function, nullptr);
}

TEST_F(LoaderTest, AMissingLibraryFailsAndIsTriedAgain) {
  platform::LibraryHandle module = nullptr;
  EXPECT_FALSE(CWrapper::LoadModule("merge", &module));
  EXPECT_EQ(module, nullptr);
  const std::string line = "LoadZubModule(path=\"" + ModuleFixtureDirectory() + "zubmrg32.dll\",a_hMod=0x0)";
  EXPECT_TRUE(log.Contains(line)) << line;
  // The loader's own reason, at a level that a log of failures shows.
  const std::string reason =
      "ERROR LoadZubModule: " + ModuleFixtureDirectory() + "zubmrg32.dll: cannot open shared object file";
  const std::vector<std::string> lines = log.Lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [&](const std::string& l) { return l.find(reason) != std::string::npos; }))
      << testing::PrintToString(lines);
  log.Clear();
  EXPECT_FALSE(CWrapper::LoadModule("merge", &module));
  EXPECT_TRUE(log.Contains(line));
}

TEST_F(LoaderTest, ExportsAreFoundByName) {
  void* function = nullptr;
  ASSERT_TRUE(CWrapper::LoadFunction("ocr", "FixtureSum", &function));
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(reinterpret_cast<int32_t (*)(intptr_t, intptr_t, intptr_t, intptr_t)>(function)(1, 2, 3, 4), 10);

  EXPECT_FALSE(CWrapper::LoadFunction("ocr", "NoSuchExport", &function));
  EXPECT_EQ(function, nullptr);
  EXPECT_TRUE(log.Contains("a_pName=\"NoSuchExport\", a_pFunc=0x0)"));
  EXPECT_FALSE(LoadZubFunction(nullptr, "FixtureSum", &function));
  EXPECT_EQ(function, nullptr);
}

// The printer-driver library is looked for where the registry says the
// product is installed, and in the engine directory otherwise.
class RegistryBranchTest : public WrapperTest {
 protected:
  RegistryBranchTest() { previous = platform::InstallRegistry(&registry); }
  ~RegistryBranchTest() override { platform::InstallRegistry(previous); }

  static std::string UpgradeKey() { return std::string(kUpgradeCodesKey) + kPrinterDriverUpgradeCode; }
  static std::string PropertiesKey(const std::string& a_Product) {
    return std::string(kProductsKey) + a_Product + kInstallPropertiesKey;
  }
  std::string LoadedVariant(const char* a_pFileName = kPrinterDriverLibrary) {
    platform::LibraryHandle module = nullptr;
    if (!LoadZubModule(a_pFileName, &module)) return "not loaded";
    std::string variant = Variant(module);
    platform::CloseLibrary(module);
    return variant;
  }

  platform::MemoryRegistry registry;
  const platform::Registry* previous = nullptr;
};

TEST_F(RegistryBranchTest, InstalledLocationWins) {
  const std::string installed = ModuleFixtureDirectory() + "installed";
  registry.SetValue(UpgradeKey(), "PRODUCT1", "");
  registry.SetValue(PropertiesKey("PRODUCT1"), "InstallLocation", installed);
  EXPECT_EQ(LoadedVariant(), "installed");
  EXPECT_TRUE(log.Contains("LoadZubModule(path=\"" + installed + "/ZUBpdfTrAPI.dll\""));
  // Only that exact file name asks the registry.
  EXPECT_EQ(LoadedVariant("zubpdftrapi.dll"), "not loaded");
  EXPECT_TRUE(log.Contains("LoadZubModule(path=\"" + ModuleFixtureDirectory() + "zubpdftrapi.dll\""));
}

TEST_F(RegistryBranchTest, AnythingElseFallsBackToTheEngineDirectory) {
  struct Case {
    const char* what;
    void (*fill)(platform::MemoryRegistry&);
  };
  static const std::string installed = ModuleFixtureDirectory() + "installed";
  const Case cases[] = {
      {"no key", [](platform::MemoryRegistry&) {}},
      {"two products",
       [](platform::MemoryRegistry& r) {
         r.SetValue(UpgradeKey(), "PRODUCT1", "");
         r.SetValue(UpgradeKey(), "PRODUCT2", "");
         r.SetValue(PropertiesKey("PRODUCT1"), "InstallLocation", installed);
       }},
      {"no install properties", [](platform::MemoryRegistry& r) { r.SetValue(UpgradeKey(), "PRODUCT1", ""); }},
      {"no install location",
       [](platform::MemoryRegistry& r) {
         r.SetValue(UpgradeKey(), "PRODUCT1", "");
         r.SetValue(PropertiesKey("PRODUCT1"), "Other", installed);
       }},
      {"install location longer than the registry read",
       [](platform::MemoryRegistry& r) {
         r.SetValue(UpgradeKey(), "PRODUCT1", "");
         r.SetValue(PropertiesKey("PRODUCT1"), "InstallLocation", std::string(3000, 'x'));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::MemoryRegistry fresh;
    c.fill(fresh);
    platform::InstallRegistry(&fresh);
    EXPECT_EQ(LoadedVariant(), "engine-directory");
    platform::InstallRegistry(&registry);
  }
}

// A registry that fails on the way leaves the path empty, as a missing key does.
TEST_F(RegistryBranchTest, AnExceptionInTheRegistryStepFallsBackToTheEngineDirectory) {
  struct ThrowingRegistry : platform::Registry {
    bool GetValueNames(const std::string&, std::vector<std::string>*) const override {
      throw std::runtime_error("registry");
    }
    bool GetStringValue(const std::string&, const std::string&, std::string*) const override {
      throw std::runtime_error("registry");
    }
  } throwing;
  platform::InstallRegistry(&throwing);
  EXPECT_EQ(LoadedVariant(), "engine-directory");
  platform::InstallRegistry(&registry);
}

TEST_F(RegistryBranchTest, WithoutEngineDirectoryTheBareNameIsLoaded) {
  manager.SetNativeLibPath(nullptr);
  platform::LibraryHandle module = nullptr;
  LoadZubModule(kPrinterDriverLibrary, &module);
  if (module != nullptr) platform::CloseLibrary(module);
  EXPECT_TRUE(log.Contains("LoadZubModule(path=\"ZUBpdfTrAPI.dll\""));
}

TEST_F(LoaderTest, PathsLongerThanTheBufferFailWithoutLoading) {
  // A directory that makes the path exactly as long as allowed is tried; one
  // character more is refused before the loader sees it.
  const std::string name = "zubocr32.dll";
  const std::string fits = "/" + std::string(kMaxModulePath - name.size() - 2, 'd') + "/";
  ASSERT_EQ(fits.size() + name.size(), kMaxModulePath);
  platform::LibraryHandle module = nullptr;
  manager.SetNativeLibPath(fits.c_str());
  EXPECT_FALSE(LoadZubModule(name.c_str(), &module));
  EXPECT_TRUE(log.Contains("LoadZubModule(path=\"" + fits + name + "\""));

  log.Clear();
  const std::string tooLong = "/" + std::string(kMaxModulePath - name.size() - 1, 'd') + "/";
  manager.SetNativeLibPath(tooLong.c_str());
  EXPECT_FALSE(LoadZubModule(name.c_str(), &module));
  EXPECT_EQ(module, nullptr);
  EXPECT_FALSE(log.Contains("LoadZubModule(path="));
  EXPECT_TRUE(log.Contains("is longer than 259"));

  manager.SetNativeLibPath(std::string(100000, 'x').c_str());
  EXPECT_FALSE(LoadZubModule(name.c_str(), &module));
  EXPECT_FALSE(LoadZubModule(nullptr, &module));
}

}  // namespace
}  // namespace wrapperstest
