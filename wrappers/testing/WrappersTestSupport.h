// What the wrapper library's tests share: a handle manager per test, a probe
// wrapper routed under test idents, and a recording callback sink.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/logging/LogCapture.h"
#include "transport/CArgument.h"
#include "wrappers/dispatch/CEngineWrapper.h"
#include "wrappers/dispatch/CHandleManager.h"
#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/dispatch/WrapperRoutes.h"

namespace wrapperstest {

// What a probe was last handed by SetProperty, decoded by type.
struct SetCall {
  std::string name;
  PropertyType type = PROPERTY_STRING;
  bool hasValue = false;
  std::string text;
  int32_t number = 0;
  const void* pointer = nullptr;
  std::string bytes;
  int32_t length = 0;
};

// A wrapper that records what the container hands it and answers reads from
// its canned values.
class ProbeWrapper : public CEngineWrapper {
 public:
  explicit ProbeWrapper(int32_t a_Label = -1) : label(a_Label) {}
  ~ProbeWrapper() override;

  int32_t Initialize(CWrapper* a_pWrapper, int32_t a_Reserved) override;
  int32_t GetProperty(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength, PropertyType a_Type) override;
  int32_t SetProperty(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length) override;

  // A read of `name` answers these bytes (and leaves `length` as the length,
  // or as `lengthLeft` when that is set); a name without answer fails.
  struct Answer {
    std::string bytes;
    bool hasLengthLeft = false;
    int32_t lengthLeft = 0;
  };
  std::map<std::string, Answer> answers;
  int32_t setResult = 1;

  int32_t label;
  int32_t initializeCount = 0;
  CWrapper* container = nullptr;
  int32_t reserved = -1;
  std::vector<SetCall> sets;
  // The buffer size the dispatcher chose for the last read.
  int32_t lastReadSize = -1;
  std::string lastReadName;
};

// Probes for the route of a slot; each records its slot when destroyed.
template <WrapperSlot S>
class SlotProbe : public ProbeWrapper {
 public:
  SlotProbe() : ProbeWrapper(static_cast<int32_t>(S)) {}
};

// The slots of probes destroyed so far, in order.
std::vector<int32_t>& DestroyedProbes();

struct RecordedCallback {
  int32_t argc;
  int32_t handle;
  std::string name;
};
// The callbacks the sink received, in order; the sink leaves the cells as
// they are.
std::vector<RecordedCallback>& RecordedCallbacks();

// The directory of the loader's fixture libraries, ending with '/'.
std::string ModuleFixtureDirectory();

// Cells of a job: code, handle (long cell), ident, then `name` and an empty
// value cell as far as `argc` reaches.
std::vector<CArgument> JobCells(int32_t argc, const char* a_pCode, int32_t a_Handle, const char* a_pIdent,
                                const char* a_pName = nullptr);

int32_t RunJob(std::vector<CArgument>& a_Cells, void* a_pJvm = nullptr, int32_t a_ThreadNumber = 0);

// A process-wide handle manager and logging into a file, for one test.
class WrapperTest : public testing::Test {
 protected:
  WrapperTest();
  ~WrapperTest() override;

  // The probe that serves `ident` in the container of `handle`.
  ProbeWrapper* Probe(int32_t a_Handle, const char* a_pIdent = "probe");

  testlog::LogCapture log;
  CHandleManager manager{0};
};

}  // namespace wrapperstest
