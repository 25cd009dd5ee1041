/*
 * Checks the byte forms that the setters produce, what the getters make of cells of other lengths,
 * and who owns the buffer after a move. Two tables drive the encoding and reading tests; the
 * remaining tests cover the null mark, whole pointers and arrays of cells.
 */
#include "transport/CArgument.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies only the counted bytes, so the terminator behind them is left out and has to be checked
// separately.
std::vector<unsigned char> Bytes(const CArgument& cell) { return {cell.data, cell.data + cell.length}; }

struct EncodingCase {
  const char* name;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  void (*set)(CArgument&);
  std::vector<unsigned char> bytes;
};

const EncodingCase kEncodings[] = {
    {"long -1", [](CArgument& c) { c.SetLong(-1); }, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {"long 0x12345678", [](CArgument& c) { c.SetLong(0x12345678); }, {0, 0, 0, 0, 0x12, 0x34, 0x56, 0x78}},
    {"long min", [](CArgument& c) { c.SetLong(INT32_MIN); }, {0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0}},
    {"int 256", [](CArgument& c) { c.SetInt(256); }, {0, 0, 1, 0}},
    {"int -2", [](CArgument& c) { c.SetInt(-2); }, {0xFF, 0xFF, 0xFF, 0xFE}},
    {"pointer", [](CArgument& c) { c.SetPointer(static_cast<intptr_t>(0x0102030405060708)); }, {1, 2, 3, 4, 5, 6, 7, 8}},
    {"text", [](CArgument& c) { c.SetString("abc"); }, {'a', 'b', 'c'}},
    {"empty text", [](CArgument& c) { c.SetString(""); }, {}},
    {"no text", [](CArgument& c) { c.SetString(nullptr); }, {}},
    {"string pairs",
     [](CArgument& c) {
       const char* pairs[] = {"a", "1", "bc", ""};
       c.SetStringPairs(pairs, 2);
     },
     {'a', 0, '1', 0, 'b', 'c', 0, 0}},
};

TEST(CArgumentTest, EncodingsGiveTheirBytes) {
  for (const auto& encoding : kEncodings) {
    CArgument cell;
    encoding.set(cell);
    EXPECT_EQ(Bytes(cell), encoding.bytes) << encoding.name;
    EXPECT_EQ(cell.isNull, 0u) << encoding.name;
    // A string pairs buffer has exactly length bytes, so looking at data[length] would read past
    // its end.
    if (std::string(encoding.name) != "string pairs") {
      EXPECT_EQ(cell.data[cell.length], 0) << encoding.name;
    }
  }
}

struct ReadCase {
  std::vector<unsigned char> bytes;
  int32_t asLong;
  int32_t asInt;
};

// Short cells read as the number of the bytes they have; long cells use only
// bytes 4 to 7 (the high word is not read).
const ReadCase kReads[] = {
    {{0, 0, 0, 0, 0x80, 0, 0, 0}, INT32_MIN, 0},
    {{0, 0, 0, 1, 0, 0, 0, 0}, 0, 1},
    {{0, 0, 0, 0x2A}, 42, 42},
    {{0x01, 0x02}, 0x0102, 0x0102},
    {{}, 0, 0},
    {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x77}, -2, -1},
};

TEST(CArgumentTest, ReadsStayInsideTheCell) {
  for (const auto& read : kReads) {
    CArgument cell;
    cell.Set(read.bytes.data(), static_cast<uint32_t>(read.bytes.size()));
    EXPECT_EQ(cell.GetLong(), read.asLong);
    EXPECT_EQ(cell.GetInt(), read.asInt);
  }
  // A cell that was never set has no buffer at all, unlike the empty case in the table, where Set
  // still allocates the terminator.
  CArgument unset;
  EXPECT_EQ(unset.GetLong(), 0);
  EXPECT_EQ(unset.GetInt(), 0);
  EXPECT_EQ(unset.GetPointer(), 0);
}

TEST(CArgumentTest, NullMarkFollowsTheLastSetter) {
  CArgument cell;
  cell.SetNull();
  EXPECT_EQ(cell.IsNull(), 1u);
  EXPECT_EQ(cell.length, 0u);
  // A null cell still owns a one-byte buffer, so Text() gives an empty string and not a null
  // pointer.
  ASSERT_NE(cell.data, nullptr);
  EXPECT_EQ(cell.data[0], 0);
  cell.SetString("a");
  EXPECT_EQ(cell.IsNull(), 0u);
  EXPECT_STREQ(cell.Text(), "a");
}

TEST(CArgumentTest, PointerKeepsAllSixtyFourBits) {
  int object = 0;
  CArgument cell;
  cell.SetPointer(reinterpret_cast<intptr_t>(&object));
  EXPECT_EQ(cell.GetPointer(), reinterpret_cast<intptr_t>(&object));
}

TEST(CArgumentTest, CellArraysOwnTheirBuffers) {
  auto* cells = new CArgument[3];
  cells[0].SetString("job");
  cells[1].SetLong(7);
  // The move takes the buffer out of the array cell. Deleting the array then frees only what
  // cells[1] holds, and moved frees "job" at the end of the scope.
  CArgument moved = std::move(cells[0]);
  EXPECT_EQ(cells[0].data, nullptr);
  EXPECT_STREQ(moved.Text(), "job");
  delete[] cells;
}

}  // namespace
