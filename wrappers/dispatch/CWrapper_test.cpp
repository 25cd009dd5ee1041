#include "wrappers/dispatch/CWrapper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "wrappers/testing/WrappersTestSupport.h"

namespace wrapperstest {
namespace {

constexpr const char kFailureTrace[] = "+CWrapper::Execute(): Anzahl Argumente falsch oder kein Wrapper gefunden";

class ExecuteTest : public WrapperTest {
 protected:
  int32_t NewHandle() {
    std::vector<CArgument> cells = JobCells(4, "getNewHandle", 0, "probe");
    EXPECT_EQ(RunJob(cells), 1);
    return cells[3].GetLong();
  }

  // A set job on the probe of the default container with `value` as cell 4.
  int32_t Set(const char* a_pCode, CArgument a_Value, const char* a_pName = "Prop") {
    std::vector<CArgument> cells = JobCells(5, a_pCode, 0, "probe", a_pName);
    cells[4] = std::move(a_Value);
    return RunJob(cells);
  }

  const SetCall& LastSet() {
    ProbeWrapper* probe = Probe(0);
    EXPECT_FALSE(probe->sets.empty());
    static const SetCall none;
    return probe->sets.empty() ? none : probe->sets.back();
  }

  static CArgument Bytes(const std::string& a_Bytes) {
    CArgument cell;
    cell.Set(a_Bytes.data(), static_cast<uint32_t>(a_Bytes.size()));
    return cell;
  }
  static CArgument Long(int32_t a_Value) {
    CArgument cell;
    cell.SetLong(a_Value);
    return cell;
  }
  static CArgument Null() {
    CArgument cell;
    cell.SetNull();
    return cell;
  }
};

TEST_F(ExecuteTest, NewHandleAnswersALiveIdInALongCell) {
  std::vector<CArgument> cells = JobCells(4, "getNewHandle", 0, "probe");
  ASSERT_EQ(RunJob(cells), 1);
  EXPECT_EQ(cells[3].length, 8u);
  const int32_t handle = cells[3].GetLong();
  EXPECT_NE(handle, 0);
  ASSERT_NE(manager.Lookup(handle), nullptr);
  EXPECT_EQ(manager.Lookup(handle)->GetHandle(), handle);
  EXPECT_EQ(manager.Lookup(handle)->GetParentHandle(), 0);

  std::vector<CArgument> withParent = JobCells(5, "getNewHandle", 0, "probe");
  withParent[4].SetLong(77);
  ASSERT_EQ(RunJob(withParent), 1);
  const int32_t child = withParent[3].GetLong();
  EXPECT_NE(child, handle);
  EXPECT_EQ(manager.Lookup(child)->GetParentHandle(), 77);
}

TEST_F(ExecuteTest, ReleaseEndsTheHandleOnlyWithThreeCells) {
  const int32_t handle = NewHandle();
  std::vector<CArgument> four = JobCells(4, "releaseHandle", handle, "probe", "x");
  EXPECT_EQ(RunJob(four), 0);
  EXPECT_NE(manager.Lookup(handle), nullptr);
  EXPECT_FALSE(log.Contains(kFailureTrace));

  std::vector<CArgument> three = JobCells(3, "releaseHandle", handle, "probe");
  EXPECT_EQ(RunJob(three), 1);
  EXPECT_EQ(manager.Lookup(handle), nullptr);

  // Released: every later job on it fails with the failure trace.
  log.Clear();
  EXPECT_EQ(RunJob(three), 0);
  std::vector<CArgument> set = JobCells(5, "setIntProperty", handle, "probe", "Prop");
  set[4].SetInt(1);
  EXPECT_EQ(RunJob(set), 0);
  EXPECT_TRUE(log.Contains(kFailureTrace));
}

TEST_F(ExecuteTest, BadJobsFailWithTheFailureTrace) {
  struct Case {
    const char* what;
    std::vector<CArgument> cells;
  };
  std::vector<Case> cases;
  cases.push_back({"new handle with 3 cells", JobCells(3, "getNewHandle", 0, "probe")});
  cases.push_back({"new handle with 6 cells", JobCells(6, "getNewHandle", 0, "probe")});
  cases.push_back({"set with 4 cells", JobCells(4, "setIntProperty", 0, "probe", "Prop")});
  cases.push_back({"set with 6 cells", JobCells(6, "setIntProperty", 0, "probe", "Prop")});
  cases.push_back({"job code in other case", JobCells(5, "SetIntProperty", 0, "probe", "Prop")});
  cases.push_back({"unknown job code", JobCells(5, "frobnicate", 0, "probe", "Prop")});
  cases.push_back({"handle never given", JobCells(5, "setIntProperty", 12345, "probe", "Prop")});
  cases.push_back({"negative handle", JobCells(5, "setIntProperty", -1, "probe", "Prop")});
  std::vector<CArgument> shortHandle = JobCells(5, "setIntProperty", 0, "probe", "Prop");
  shortHandle[1].SetInt(0);
  cases.push_back({"int cell as handle", std::move(shortHandle)});
  std::vector<CArgument> nullCode = JobCells(5, "x", 0, "probe", "Prop");
  nullCode[0].SetNull();
  cases.push_back({"null job code", std::move(nullCode)});

  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.Clear();
    EXPECT_EQ(RunJob(c.cells), 0);
    EXPECT_TRUE(log.Contains(kFailureTrace));
    EXPECT_TRUE(log.Contains("-CWrapper::Execute()"));
  }
  EXPECT_TRUE(Probe(0)->sets.empty());
}

TEST_F(ExecuteTest, FewerThanThreeCellsWriteOnlyTheEntryLine) {
  std::vector<CArgument> two = JobCells(2, "getNewHandle", 0, nullptr);
  EXPECT_EQ(RunJob(two), 0);
  EXPECT_EQ(CWrapper::Execute(-5, two.data(), nullptr, 0), 0);
  EXPECT_EQ(CWrapper::Execute(5, nullptr, nullptr, 0), 0);
  std::vector<std::string> messages = log.Messages();
  ASSERT_EQ(messages.size(), 3u);
  for (const std::string& message : messages) EXPECT_EQ(message, "+CWrapper::Execute()");
}

TEST_F(ExecuteTest, WithoutHandleManagerEveryJobFails) {
  g_handleManager = nullptr;
  std::vector<CArgument> cells = JobCells(4, "getNewHandle", 0, "probe");
  EXPECT_EQ(RunJob(cells), 0);
  EXPECT_TRUE(log.Contains(kFailureTrace));
}

TEST_F(ExecuteTest, JobTraceNamesCodeHandleIdentAndHost) {
  int host = 0;
  std::vector<CArgument> cells = JobCells(5, "setIntProperty", 0, "probe", "Prop");
  cells[4].SetInt(1);
  ASSERT_EQ(RunJob(cells, &host), 1);
  char expected[128];
  std::snprintf(expected, sizeof(expected), "Jobcode=setIntProperty, Handle=0, JobIdent=probe, JVM=%p",
                static_cast<void*>(&host));
  EXPECT_TRUE(log.Contains(expected));
  EXPECT_TRUE(log.Contains("+CWrapper::Execute()"));
  EXPECT_FALSE(log.Contains(kFailureTrace));
}

TEST_F(ExecuteTest, HostContextAndThreadNumberStayOnTheContainer) {
  int host = 0;
  std::vector<CArgument> other = JobCells(5, "setIntProperty", 0, "probe", "Prop");
  other[4].SetInt(1);
  RunJob(other, &host, 7);
  CWrapper* container = manager.Lookup(0);
  EXPECT_EQ(container->GetJvm(), &host);
  EXPECT_EQ(container->GetThreadNumber(), 0);

  std::vector<CArgument> execute = JobCells(5, "setIntProperty", 0, "probe", "CWRExecute");
  execute[4].SetInt(1);
  RunJob(execute, nullptr, 7);
  EXPECT_EQ(container->GetJvm(), nullptr);
  EXPECT_EQ(container->GetThreadNumber(), 7);
}

TEST_F(ExecuteTest, WholeNumberWritesDecodeTheirCell) {
  struct Case {
    const char* code;
    std::string bytes;
    int32_t expected;
    PropertyType type;
  };
  const Case cases[] = {
      {"setIntProperty", std::string("\0\0\0\x2a", 4), 42, PROPERTY_INT},
      {"setIntProperty", std::string("\0\0\0\0\0\0\0\x2a", 8), 42, PROPERTY_INT},
      {"setIntProperty", std::string("\xff\xff\xff\xff\xff\xff\xff\xfb", 8), -5, PROPERTY_INT},
      {"setIntProperty", std::string("\0\x2a", 2), 0, PROPERTY_INT},
      {"setIntProperty", std::string(), 0, PROPERTY_INT},
      {"setLongProperty", std::string("\0\0\0\0\0\0\0\x2a", 8), 42, PROPERTY_LONG},
      {"setLongProperty", std::string(), 0, PROPERTY_LONG},
      {"setCallbackProperty", std::string("\0\0\0\0\0\0\x01\x00", 8), 256, PROPERTY_LONG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " of " + std::to_string(c.bytes.size()) + " bytes");
    EXPECT_EQ(Set(c.code, Bytes(c.bytes)), 1);
    const SetCall& call = LastSet();
    EXPECT_EQ(call.name, "Prop");
    EXPECT_EQ(call.type, c.type);
    EXPECT_EQ(call.number, c.expected);
    EXPECT_EQ(call.length, -1);
  }
}

TEST_F(ExecuteTest, WholeNumberWritesEndInAZeroWordForEnginesThatReadText) {
  for (const char* code : {"setIntProperty", "setLongProperty"}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(Set(code, Bytes(std::string("\0\0\0\0AAAA", 8))), 1);
    EXPECT_EQ(LastSet().text, "AAAA");
  }
}

TEST_F(ExecuteTest, TextWritesPassNoneForANullCell) {
  EXPECT_EQ(Set("setStringProperty", Null()), 1);
  EXPECT_FALSE(LastSet().hasValue);
  EXPECT_EQ(Set("setStringProperty", Bytes("")), 1);
  EXPECT_TRUE(LastSet().hasValue);
  EXPECT_EQ(LastSet().text, "");
  CArgument text;
  text.SetString("Hallo");
  EXPECT_EQ(Set("setStringProperty", std::move(text)), 1);
  EXPECT_EQ(LastSet().text, "Hallo");
  EXPECT_EQ(LastSet().type, PROPERTY_STRING);
  EXPECT_EQ(LastSet().length, -1);
}

TEST_F(ExecuteTest, ByteArrayWritesCarryTheirLength) {
  EXPECT_EQ(Set("setByteArrayProperty", Bytes(std::string("a\0b", 3))), 1);
  EXPECT_EQ(LastSet().type, PROPERTY_BYTEARRAY);
  EXPECT_EQ(LastSet().length, 3);
  EXPECT_EQ(LastSet().bytes, std::string("a\0b", 3));
  EXPECT_EQ(Set("setByteArrayProperty", Null()), 1);
  EXPECT_FALSE(LastSet().hasValue);
}

TEST_F(ExecuteTest, AWrapperResultIsTheJobResult) {
  Probe(0)->setResult = 0;
  EXPECT_EQ(Set("setIntProperty", Long(3)), 0);
  EXPECT_FALSE(log.Contains(kFailureTrace));
}

TEST_F(ExecuteTest, PointerWritesAcceptOnlyPointersHandedOut) {
  ProbeWrapper* probe = Probe(0);
  probe->answers["Buffer"] = {"content", false, 0};
  std::vector<CArgument> get = JobCells(5, "getPointerProperty", 0, "probe", "Buffer");
  ASSERT_EQ(RunJob(get), 1);
  EXPECT_EQ(probe->lastReadSize, 4);
  // The answer is the buffer's address, and the buffer holds the content.
  ASSERT_EQ(get[4].length, 8u);
  const intptr_t address = get[4].GetPointer();
  ASSERT_NE(address, 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(address), "content");
  EXPECT_TRUE(manager.Lookup(0)->IsHandedOutPointer(address));

  CArgument handedOut;
  handedOut.SetPointer(address);
  EXPECT_EQ(Set("setPointerProperty", std::move(handedOut)), 1);
  EXPECT_EQ(LastSet().pointer, reinterpret_cast<const void*>(address));
  EXPECT_EQ(LastSet().type, PROPERTY_POINTER);

  EXPECT_EQ(Set("setPointerProperty", Long(0)), 1);
  EXPECT_EQ(LastSet().pointer, nullptr);

  const size_t before = probe->sets.size();
  CArgument forged;
  forged.SetPointer(address + 1);
  EXPECT_EQ(Set("setPointerProperty", std::move(forged)), 0);
  EXPECT_EQ(Set("setPointerProperty", Long(0x1234)), 0);
  EXPECT_EQ(probe->sets.size(), before);
  EXPECT_TRUE(log.Contains("was not handed out on handle"));

  // Handed out on one container is not handed out on another.
  const int32_t other = NewHandle();
  std::vector<CArgument> elsewhere = JobCells(5, "setPointerProperty", other, "probe", "Prop");
  elsewhere[4].SetPointer(address);
  EXPECT_EQ(RunJob(elsewhere), 0);
}

TEST_F(ExecuteTest, NumberReadsAnswerALongCell) {
  ProbeWrapper* probe = Probe(0);
  const int32_t fortyTwo = 42;
  probe->answers["Count"] = {std::string(reinterpret_cast<const char*>(&fortyTwo), 4), false, 0};
  probe->answers["Short"] = {std::string("\x01\x02", 2), false, 0};
  for (const char* code : {"getIntProperty", "getLongProperty", "getCallbackProperty"}) {
    SCOPED_TRACE(code);
    std::vector<CArgument> cells = JobCells(5, code, 0, "probe", "Count");
    ASSERT_EQ(RunJob(cells), 1);
    EXPECT_EQ(cells[4].length, 8u);
    EXPECT_EQ(cells[4].GetLong(), 42);
    EXPECT_EQ(probe->lastReadSize, 4);
  }
  std::vector<CArgument> missing = JobCells(5, "getIntProperty", 0, "probe", "Missing");
  missing[4].SetInt(9);
  EXPECT_EQ(RunJob(missing), 0);
  EXPECT_EQ(missing[4].GetInt(), 9);
  // A buffer too short for a number is refused, not read beyond.
  std::vector<CArgument> shortBuffer = JobCells(5, "getIntProperty", 0, "probe", "Short");
  EXPECT_EQ(RunJob(shortBuffer), 0);
}

TEST_F(ExecuteTest, TextReadsSucceedAlsoWhenTheWrapperFails) {
  ProbeWrapper* probe = Probe(0);
  probe->answers["Name"] = {std::string("abc\0def", 7), false, 0};
  std::vector<CArgument> cells = JobCells(5, "getStringProperty", 0, "probe", "Name");
  ASSERT_EQ(RunJob(cells), 1);
  EXPECT_EQ(probe->lastReadSize, 1024);
  EXPECT_EQ(cells[4].length, 3u);
  EXPECT_STREQ(cells[4].Text(), "abc");

  std::vector<CArgument> missing = JobCells(5, "getStringProperty", 0, "probe", "Missing");
  missing[4].SetString("sent");
  EXPECT_EQ(RunJob(missing), 1);
  EXPECT_STREQ(missing[4].Text(), "sent");

  probe->answers["CPRPrinterAvailable"] = {"yes", false, 0};
  std::vector<CArgument> printers = JobCells(5, "getStringProperty", 0, "probe", "CPRPrinterAvailable");
  RunJob(printers);
  EXPECT_EQ(probe->lastReadSize, 16384);
}

TEST_F(ExecuteTest, ByteArrayReadsTakeTheLengthTheWrapperLeft) {
  ProbeWrapper* probe = Probe(0);
  probe->answers["Data"] = {std::string("\x01\x00\x02\x03\x04", 5), true, 3};
  probe->answers["Negative"] = {"abc", true, -1};
  std::vector<CArgument> cells = JobCells(5, "getByteArrayProperty", 0, "probe", "Data");
  ASSERT_EQ(RunJob(cells), 1);
  EXPECT_EQ(probe->lastReadSize, 4096);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(cells[4].data), cells[4].length), std::string("\x01\x00\x02", 3));

  std::vector<CArgument> negative = JobCells(5, "getByteArrayProperty", 0, "probe", "Negative");
  negative[4].SetString("sent");
  EXPECT_EQ(RunJob(negative), 1);
  EXPECT_STREQ(negative[4].Text(), "sent");
}

TEST_F(ExecuteTest, UnknownIdentsAreUnknownJobs) {
  std::vector<CArgument> set = JobCells(5, "setIntProperty", 0, "nosuchident", "Prop");
  set[4].SetInt(1);
  EXPECT_EQ(RunJob(set), 0);
  const int32_t id = manager.Lookup(0)->GetHandle();
  EXPECT_TRUE(log.Contains("+CWrapper::SetProperty(Handle=" + std::to_string(id) +
                           ",Ident=nosuchident,Property=Prop): unknown job"));
  EXPECT_TRUE(log.Contains("-CWrapper::SetProperty()"));

  std::vector<CArgument> get = JobCells(5, "getIntProperty", 0, nullptr, nullptr);
  get[3].SetNull();
  EXPECT_EQ(RunJob(get), 0);
  EXPECT_TRUE(log.Contains("+CWrapper::GetProperty(Handle=" + std::to_string(id) +
                           ",Ident=(null),Property=(null)): unknown job"));
  EXPECT_TRUE(log.Contains("-CWrapper::GetProperty()"));
  // The ident is compared exactly.
  std::vector<CArgument> upper = JobCells(5, "setIntProperty", 0, "PROBE", "Prop");
  upper[4].SetInt(1);
  EXPECT_EQ(RunJob(upper), 0);
}

TEST_F(ExecuteTest, DefaultContainerHasAnIdOfItsOwnInCallbacks) {
  ProbeWrapper* probe = Probe(0);
  std::vector<CArgument> fire = JobCells(5, "getIntProperty", 0, "probe", "FireCallback");
  RunJob(fire);
  const int32_t id = manager.Lookup(0)->GetHandle();
  EXPECT_NE(id, 0);
  ASSERT_EQ(RecordedCallbacks().size(), 1u);
  EXPECT_EQ(RecordedCallbacks()[0].handle, id);
  EXPECT_EQ(RecordedCallbacks()[0].name, "ProbeOnFire");
  // The id names the same container as handle 0.
  EXPECT_EQ(Probe(id), probe);
  EXPECT_EQ(probe->container, manager.Lookup(0));
}

TEST_F(ExecuteTest, WrappersAreMadeOnceAndInitialisedOnEveryAccess) {
  const int32_t handle = NewHandle();
  std::vector<CArgument> cells = JobCells(5, "setIntProperty", handle, "probe", "Prop");
  cells[4].SetInt(1);
  RunJob(cells);
  RunJob(cells);
  ProbeWrapper* probe = Probe(handle);
  EXPECT_EQ(probe->initializeCount, 3);  // two jobs and this lookup
  EXPECT_EQ(probe->reserved, 0);
  EXPECT_EQ(probe->container, manager.Lookup(handle));
  EXPECT_EQ(probe->sets.size(), 2u);
  EXPECT_NE(Probe(0), probe);
}

TEST_F(ExecuteTest, ReleaseDeletesWrappersInFieldOrderOcrLast) {
  const int32_t handle = NewHandle();
  for (const char* ident : {"probe-tif", "probe", "probe-gs", "probe-merge"}) ASSERT_NE(Probe(handle, ident), nullptr);
  log.Clear();
  std::vector<CArgument> release = JobCells(3, "releaseHandle", handle, "probe");
  ASSERT_EQ(RunJob(release), 1);
  const std::vector<int32_t> expected = {static_cast<int32_t>(WrapperSlot::Merge), static_cast<int32_t>(WrapperSlot::Gs),
                                         static_cast<int32_t>(WrapperSlot::TifTrovixApi), -1};
  EXPECT_EQ(DestroyedProbes(), expected);
  EXPECT_TRUE(log.Contains("+CWrapper::~CWrapper()"));
  EXPECT_TRUE(log.Contains("-CWrapper::~CWrapper()"));
}

TEST_F(ExecuteTest, RecTextBufferFollowsTheEngineLength) {
  if (dynamic_cast<ProbeWrapper*>(manager.Lookup(0)->GetWrapperForIdent("rec")) == nullptr) {
    GTEST_SKIP() << "the rec ident is served by its wrapper";
  }
  ProbeWrapper* rec = Probe(0, "rec");
  CWrapper* container = manager.Lookup(0);
  struct Case {
    bool answers;
    int32_t engineLength;
    int32_t expected;
  };
  const Case cases[] = {
      {false, 0, 0x40001},          {true, 10, 0x40001},          {true, -7, 0x40001},
      {true, 0x50000, 0x50001},     {true, 0x7fffffff, 0x10000001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.engineLength);
    rec->answers.clear();
    if (c.answers) rec->answers["CRCTextLength"] = {std::string(reinterpret_cast<const char*>(&c.engineLength), 4), false, 0};
    EXPECT_EQ(container->GetPropertyBufferSize("CRCText", PROPERTY_STRING), c.expected);
  }
}

TEST_F(ExecuteTest, PropertyTraceLinesByType) {
  CWrapper* container = manager.Lookup(0);
  const std::string id = std::to_string(container->GetHandle());
  const int32_t number = -3;
  const char bytes[] = "xyz";
  char addressText[64];
  std::snprintf(addressText, sizeof(addressText), "%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(bytes)));

  container->TraceSetProperty("S", "text", PROPERTY_STRING, -1);
  container->TraceSetProperty("I", &number, PROPERTY_INT, -1);
  container->TraceSetProperty("B", bytes, PROPERTY_BYTEARRAY, 3);
  container->TraceSetProperty("P", bytes, PROPERTY_POINTER, -1);
  container->TraceSetProperty("N", nullptr, PROPERTY_STRING, -1);
  container->TraceGetProperty("S", "abc", PROPERTY_STRING, 1024, 1);
  container->TraceGetProperty("L", &number, PROPERTY_LONG, 4, 1);
  container->TraceGetProperty("B", bytes, PROPERTY_BYTEARRAY, 3, 1);
  container->TraceGetProperty("P", bytes, PROPERTY_POINTER, 4, 1);
  container->TraceGetProperty("N", nullptr, PROPERTY_STRING, 0, 0);
  // An unterminated buffer is read no further than its length.
  container->TraceGetProperty("U", bytes, PROPERTY_STRING, 2, 1);

  const std::string h = "(Handle=" + id + ",Property=";
  for (const std::string& line : {
           "SetProperty" + h + "S,Value=\"text\")",
           "SetProperty" + h + "I,Value=-3)",
           "SetProperty" + h + "B,Value=0x" + addressText + "[3 bytes])",
           "SetProperty" + h + "P,Value=0x" + addressText + ")",
           "SetProperty" + h + "N,Value=\"(null)\")",
           "GetProperty" + h + "S,Value=\"abc\")",
           "GetProperty" + h + "L,Value=-3)",
           "GetProperty" + h + "B,Value=0x" + addressText + "[3 bytes])",
           "GetProperty" + h + "P,Value=0x" + addressText + ")",
           "GetProperty" + h + "N,Value=\"(null)\")",
           "GetProperty" + h + "U,Value=\"xy\")",
       }) {
    EXPECT_TRUE(log.Contains(line)) << line;
  }
}

}  // namespace
}  // namespace wrapperstest
