/*
 * Puts probe wrappers in place of real ones, so that tests can watch what the dispatcher passes
 * on. The WrapperTest constructor installs the handle manager, library path and probe routes, and
 * RunJob then sends cells through CWrapper::Execute. A ProbeWrapper answers reads from its answers
 * map and records writes in sets. Destroyed probes and callbacks are collected in static lists,
 * which outlast a single test and are cleared by the next constructor.
 */
#include "wrappers/testing/WrappersTestSupport.h"

#include <cstdlib>
#include <cstring>

#include "wrappers/dispatch/ForwardCallback.h"

namespace wrapperstest {

namespace {

// The idents the probes serve; they win over the table's routes of the same
// ident ("rec").
const WrapperRoute kProbeRoutes[] = {
    {"probe", WrapperSlot::Ocr, NewWrapper<ProbeWrapper>},
    {"probe-merge", WrapperSlot::Merge, NewWrapper<SlotProbe<WrapperSlot::Merge>>},
    {"probe-gs", WrapperSlot::Gs, NewWrapper<SlotProbe<WrapperSlot::Gs>>},
    {"probe-tif", WrapperSlot::TifTrovixApi, NewWrapper<SlotProbe<WrapperSlot::TifTrovixApi>>},
    {"rec", WrapperSlot::Rec, NewWrapper<ProbeWrapper>},
    {nullptr, WrapperSlot::Ocr, nullptr},
};

}  // namespace

std::vector<int32_t>& DestroyedProbes() {
  static std::vector<int32_t> destroyed;
  return destroyed;
}

std::vector<RecordedCallback>& RecordedCallbacks() {
  static std::vector<RecordedCallback> callbacks;
  return callbacks;
}

// The label goes to a list outside the probe, so a test can check which probes died, and in what
// order, after they are gone.
ProbeWrapper::~ProbeWrapper() { DestroyedProbes().push_back(label); }

int32_t ProbeWrapper::Initialize(CWrapper* a_pWrapper, int32_t a_Reserved) {
  ++initializeCount;
  container = a_pWrapper;
  reserved = a_Reserved;
  return 1;
}

int32_t ProbeWrapper::GetProperty(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength, PropertyType) {
  lastReadName = a_pName != nullptr ? a_pName : "(null)";
  // The length is an in-out value: the caller's requested size is saved here before the answer's
  // length replaces it.
  lastReadSize = *a_pLength;
  *a_ppBuffer = nullptr;
  // Firing does not end the read: the lookup below still runs, so the result is 0 unless the test
  // has set an answer under this name as well.
  if (a_pName != nullptr && std::strcmp(a_pName, "FireCallback") == 0) {
    CArgument cells[4];
    cells[0].SetLong(container->GetHandle());
    cells[1].SetString("ProbeOnFire");
    cells[2].SetLong(0);
    cells[3].SetNull();
    ForwardCallback(4, cells);
  }
  auto answer = answers.find(lastReadName);
  // Without an answer the buffer is null and the length stays as the caller passed it.
  if (answer == answers.end()) return 0;
  const std::string& bytes = answer->second.bytes;
  // The extra zeroed byte terminates the text and gives even an empty answer a buffer. "Hallo"
  // takes 6 bytes and reports length 5, unless the answer carries a length of its own.
  void* buffer = std::calloc(bytes.size() + 1, 1);
  std::memcpy(buffer, bytes.data(), bytes.size());
  *a_ppBuffer = buffer;
  *a_pLength = answer->second.hasLengthLeft ? answer->second.lengthLeft : static_cast<int32_t>(bytes.size());
  return 1;
}

int32_t ProbeWrapper::SetProperty(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length) {
  SetCall call;
  call.name = a_pName != nullptr ? a_pName : "(null)";
  call.type = a_Type;
  call.hasValue = a_pValue != nullptr;
  call.length = a_Length;
  // Only the address is kept here; text, number and bytes hold copies that stay readable after the
  // call.
  call.pointer = a_pValue;
  if (a_pValue != nullptr) {
    switch (a_Type) {
      case PROPERTY_STRING:
        call.text = static_cast<const char*>(a_pValue);
        break;
      case PROPERTY_INT:
      case PROPERTY_LONG:
        std::memcpy(&call.number, a_pValue, sizeof(call.number));
        // As an engine reads it that takes the property for text.
        call.text = static_cast<const char*>(a_pValue);
        break;
      case PROPERTY_BYTEARRAY:
        if (a_Length > 0) call.bytes.assign(static_cast<const char*>(a_pValue), a_Length);
        break;
      default:
        break;
    }
  }
  sets.push_back(call);
  // The write is recorded before this, so a test that sets a failing result still finds the call
  // in sets.
  return setResult;
}

std::string ModuleFixtureDirectory() { return KELVU_MODULE_FIXTURE_DIR "/"; }

std::vector<CArgument> JobCells(int32_t argc, const char* a_pCode, int32_t a_Handle, const char* a_pIdent,
                                const char* a_pName) {
  // Cells beyond argc are skipped, so truncated jobs can be built, even an empty one. A null ident
  // becomes an explicit null cell, while a null name leaves cell 3 as constructed.
  std::vector<CArgument> cells(argc);
  if (argc > 0) cells[0].SetString(a_pCode);
  if (argc > 1) cells[1].SetLong(a_Handle);
  if (argc > 2) {
    if (a_pIdent != nullptr) {
      cells[2].SetString(a_pIdent);
    } else {
      cells[2].SetNull();
    }
  }
  if (argc > 3 && a_pName != nullptr) cells[3].SetString(a_pName);
  return cells;
}

int32_t RunJob(std::vector<CArgument>& a_Cells, void* a_pJvm, int32_t a_ThreadNumber) {
  return CWrapper::Execute(static_cast<int32_t>(a_Cells.size()), a_Cells.data(), a_pJvm, a_ThreadNumber);
}

WrapperTest::WrapperTest() {
  g_handleManager = &manager;
  manager.SetNativeLibPath(ModuleFixtureDirectory().c_str());
  SetTestWrapperRoutes(kProbeRoutes);
  DestroyedProbes().clear();
  RecordedCallbacks().clear();
}

WrapperTest::~WrapperTest() {
  // Routes and manager are globals, so they are withdrawn before the manager member is destroyed.
  SetTestWrapperRoutes(nullptr);
  g_handleManager = nullptr;
}

ProbeWrapper* WrapperTest::Probe(int32_t a_Handle, const char* a_pIdent) {
  CWrapper* container = manager.Lookup(a_Handle);
  // Gives nullptr both for an unknown handle and when the ident's wrapper is not a ProbeWrapper.
  return container != nullptr ? dynamic_cast<ProbeWrapper*>(container->GetWrapperForIdent(a_pIdent)) : nullptr;
}

}  // namespace wrapperstest

// The sink of this test binary: records the callback and leaves the cells.
void ForwardCallback(int32_t argc, CArgument* argv) {
  wrapperstest::RecordedCallbacks().push_back(
      {argc, argc > 0 ? argv[0].GetLong() : 0, argc > 1 && argv[1].data != nullptr ? argv[1].Text() : ""});
}
