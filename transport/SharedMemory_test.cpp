/*
 * Checks the named mapping from its creator's side and its opener's side, within one process and
 * between two. The creator fixes the size, fills the bytes and owns the name, so the tests follow
 * what an opener finds, what its close leaves alone and what remains when the creator is gone.
 * Names are looked up under /dev/shm to see whether they still exist. Bounds and refused names are
 * tested in one process.
 */
#include "transport/SharedMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/logging/LogCapture.h"
#include "transport/TestProcess.h"

namespace {

// Differs from the 4096 the child asks for, so a size taken from the opener's request would show.
constexpr size_t kSize = 100;
// An array, not a pointer, so sizeof gives 23 bytes with the closing null, which the child's
// strcmp needs.
const char kGreeting[] = "written by the creator";

// Opens the parent's mapping (asking for another size), checks what the
// creator left there and writes behind it.
KELVU_CHILD_ROLE(OpenMapping) {
  SharedMemory memory;
  // Starts as true so that the false checked below must come from create.
  bool created = true;
  CHILD_EXPECT(memory.create(args.at(0).c_str(), 4096, created));
  CHILD_EXPECT(!created);
  CHILD_EXPECT(memory.getSize() == kSize);
  char text[sizeof kGreeting];
  CHILD_EXPECT(memory.read(0, text, sizeof text) && std::strcmp(text, kGreeting) == 0);
  // The 100 - 23 = 77 bytes behind the greeting must still hold the creator's fill.
  std::vector<unsigned char> rest(kSize - sizeof text);
  CHILD_EXPECT(memory.read(sizeof text, rest.data(), rest.size()));
  for (unsigned char byte : rest) CHILD_EXPECT(byte == 0xCD);
  // The opener keeps the creator's bounds.
  CHILD_EXPECT(!memory.write(kSize - 1, "ab", 2));
  // Bytes 98 and 99 are the last that fit; the parent looks for "ok" there.
  CHILD_EXPECT(memory.write(kSize - 2, "ok", 2));
  return memory.close() ? 0 : 1;
}

// Creates the mapping and ends without closing it, as a killed process does.
KELVU_CHILD_ROLE(CreateAndDie) {
  SharedMemory memory;
  bool created = false;
  CHILD_EXPECT(memory.create(args.at(0).c_str(), kSize, created) && created);
  // _Exit runs no destructor, so close never unlinks the name, while the system still closes the
  // descriptor and drops the creator's lock.
  std::_Exit(0);
}

class SharedMemoryTest : public SharedObjectTest {};

TEST_F(SharedMemoryTest, MappingIsSharedWithAnotherProcess) {
  const std::string name = UniqueObjectName("mapping");
  SharedMemory memory;
  bool created = false;
  ASSERT_TRUE(memory.create(name.c_str(), kSize, created));
  EXPECT_TRUE(created);
  EXPECT_EQ(memory.getSize(), kSize);
  // Points straight into the view, so the child's bytes show up here without a read. It must not
  // be used after close.
  const auto* bytes = static_cast<const unsigned char*>(memory.getAddress());
  for (size_t i = 0; i < kSize; ++i) ASSERT_EQ(bytes[i], 0xCD) << i;
  ASSERT_TRUE(memory.write(0, kGreeting, sizeof kGreeting));

  ASSERT_EQ(RunChild("OpenMapping", {name}), 0);
  EXPECT_EQ(std::memcmp(bytes + kSize - 2, "ok", 2), 0);
  // The opener's close left the creator's name in place.
  EXPECT_TRUE(std::filesystem::exists("/dev/shm/" + name));
  EXPECT_TRUE(memory.close());
  EXPECT_FALSE(std::filesystem::exists("/dev/shm/" + name));
}

TEST_F(SharedMemoryTest, OpenerTellsWhetherItsCreatorStillHasTheMapping) {
  const std::string name = UniqueObjectName("creator");
  SharedMemory creator;
  SharedMemory opener;
  bool created = false;
  ASSERT_TRUE(creator.create(name.c_str(), kSize, created) && created);
  ASSERT_TRUE(opener.create(name.c_str(), kSize, created) && !created);
  EXPECT_TRUE(creator.isCreatorAlive());
  // Both objects are in one process, yet the lock is seen, because it belongs to the open file
  // description and not to the process.
  EXPECT_TRUE(opener.isCreatorAlive());
  ASSERT_TRUE(creator.close());
  // The opener's own descriptor and view outlive the removed name, so it can still query the lock.
  EXPECT_FALSE(opener.isCreatorAlive());
  EXPECT_TRUE(opener.close());
}

TEST_F(SharedMemoryTest, ACreatorThatDiedLeavesItsNameForTheOpenerToRemove) {
  const std::string name = UniqueObjectName("orphan");
  ASSERT_EQ(RunChild("CreateAndDie", {name}), 0);
  ASSERT_TRUE(std::filesystem::exists("/dev/shm/" + name));
  SharedMemory opener;
  bool created = true;
  // The name left behind makes the exclusive create fail with EEXIST, so the orphan is opened
  // instead.
  ASSERT_TRUE(opener.create(name.c_str(), kSize, created) && !created);
  EXPECT_FALSE(opener.isCreatorAlive());
  // The opener's own close would not remove the name, since only a creator keeps it in posixName.
  EXPECT_TRUE(SharedMemory::remove(name.c_str()));
  EXPECT_FALSE(std::filesystem::exists("/dev/shm/" + name));
  // Still mapped, and a name already gone is no failure.
  EXPECT_TRUE(opener.write(0, "x", 1));
  EXPECT_TRUE(SharedMemory::remove(name.c_str()));
  EXPECT_FALSE(SharedMemory::remove("a/b"));
  EXPECT_TRUE(opener.close());
}

struct BoundsCase {
  size_t offset;
  size_t length;
  bool fits;
};

// 96 + 8 = 104 passes the end of the 100 bytes, while 92 + 8 just reaches it. An empty range may
// start at 100 but not at 101. SIZE_MAX + 2 wraps round to 1 and would pass a check of the sum, so
// the length is compared with what is left after the offset.
const BoundsCase kBounds[] = {
    {96, 8, false}, {92, 8, true}, {0, kSize, true}, {0, kSize + 1, false},
    {kSize, 0, true}, {kSize + 1, 0, false}, {SIZE_MAX, 2, false}, {2, SIZE_MAX, false},
};

TEST_F(SharedMemoryTest, ReadAndWriteStayInsideTheMapping) {
  SharedMemory memory;
  bool created = false;
  ASSERT_TRUE(memory.create(UniqueObjectName("bounds").c_str(), kSize, created));
  std::vector<unsigned char> buffer(kSize + 1, 0x11);
  testlog::LogCapture log;
  for (const auto& bounds : kBounds) {
    // Lengths that cannot fit never reach the copy, so the buffer may be short.
    EXPECT_EQ(memory.write(bounds.offset, buffer.data(), bounds.length), bounds.fits) << bounds.offset;
    EXPECT_EQ(memory.read(bounds.offset, buffer.data(), bounds.length), bounds.fits) << bounds.offset;
  }
  EXPECT_TRUE(log.Contains("SharedMemory::read(): memory size exceeded"));
  EXPECT_TRUE(log.Contains("SharedMemory::write(): memory size exceeded"));
}

TEST_F(SharedMemoryTest, RefusesWhatCannotBeAMapping) {
  // One character more than the 255 Linux allows in a file name.
  const std::string tooLong(256, 'x');
  const char* names[] = {nullptr, "", "a/b", "/lead", ".", "..", tooLong.c_str()};
  testlog::LogCapture log;
  for (const char* name : names) {
    SharedMemory memory;
    bool created = false;
    EXPECT_FALSE(memory.create(name, kSize, created)) << (name ? name : "(null)");
    EXPECT_EQ(memory.getAddress(), nullptr);
  }
  EXPECT_TRUE(log.Contains("SharedMemory::create(): \"a/b\" cannot name a shared object"));
  SharedMemory empty;
  bool created = false;
  EXPECT_FALSE(empty.create(UniqueObjectName("empty").c_str(), 0, created));
  EXPECT_TRUE(empty.close());
  // Fails even for length 0, because the bounds check, which needs a mapping, comes before the
  // shortcut for empty reads.
  EXPECT_FALSE(empty.read(0, nullptr, 0));
}

}  // namespace
