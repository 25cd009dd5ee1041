/*
 * Keeps one argument as an owned byte buffer and converts it to and from the big-endian forms
 * listed in the header. Setters other than SetStringPairs go through SetForFilling, which frees
 * the old buffer, clears the null mark and allocates the length plus one terminator. The getters
 * decode in place and stay within length. A move or Release hands the buffer on and leaves the
 * cell without data.
 */
#include "transport/CArgument.h"

#include <cstring>
#include <utility>

namespace {

// The big-endian number of the first `count` bytes (count <= 8).
uint64_t ReadBigEndian(const unsigned char* bytes, uint32_t count) {
  uint64_t value = 0;
  for (uint32_t i = 0; i < count; ++i) value = (value << 8) | bytes[i];
  return value;
}

// The low `count` bytes of `value` (count <= 8), most significant first.
void WriteBigEndian(unsigned char* bytes, uint64_t value, uint32_t count) {
  // Runs from the last byte to the first because the cast takes the lowest byte of value: 256 in 4
  // bytes is stored as 0, 1, 0, 0 from the end, giving 00 00 01 00.
  for (uint32_t i = count; i > 0; --i) {
    bytes[i - 1] = static_cast<unsigned char>(value);
    value >>= 8;
  }
}

}  // namespace

CArgument::~CArgument() { delete[] data; }

CArgument::CArgument(CArgument&& other) noexcept
    : data(std::exchange(other.data, nullptr)),
      length(std::exchange(other.length, 0)),
      isNull(std::exchange(other.isNull, 0)) {}

CArgument& CArgument::operator=(CArgument&& other) noexcept {
  if (this != &other) {
    delete[] data;
    data = std::exchange(other.data, nullptr);
    length = std::exchange(other.length, 0);
    isNull = std::exchange(other.isNull, 0);
  }
  return *this;
}

unsigned char* CArgument::SetForFilling(uint32_t a_Length) {
  isNull = 0;
  delete[] data;
  // Cleared before the allocation, so that if new throws, the destructor does not free the old
  // buffer again.
  data = nullptr;
  length = 0;
  // The size is computed in 64 bits, so length + 1 cannot wrap.
  data = new unsigned char[static_cast<uint64_t>(a_Length) + 1];
  data[a_Length] = 0;
  length = a_Length;
  return data;
}

void CArgument::Set(const void* a_pBytes, uint32_t a_Length) {
  SetForFilling(a_Length);
  if (a_Length > 0 && a_pBytes != nullptr) {
    std::memcpy(data, a_pBytes, a_Length);
  } else {
    std::memset(data, 0, a_Length);  // placeholder bytes, all 0
  }
}

void CArgument::SetNull() {
  Set(nullptr, 0);
  // Set last, because Set clears the mark on its way through SetForFilling.
  isNull = 1;
}

void CArgument::SetString(const char* a_pText) {
  if (a_pText == nullptr) {
    Set(nullptr, 0);
    return;
  }
  Set(a_pText, static_cast<uint32_t>(std::strlen(a_pText)));
}

// Sign-extended to 64 bits: the high word is FF FF FF FF for a negative value.
void CArgument::SetLong(int32_t a_Value) {
  WriteBigEndian(SetForFilling(8), static_cast<uint64_t>(int64_t{a_Value}), 8);
}

void CArgument::SetInt(int32_t a_Value) { WriteBigEndian(SetForFilling(4), static_cast<uint32_t>(a_Value), 4); }

void CArgument::SetPointer(intptr_t a_Value) { WriteBigEndian(SetForFilling(8), static_cast<uint64_t>(a_Value), 8); }

int32_t CArgument::GetLong() const {
  if (data == nullptr) return 0;
  // Skips the high word, so 00 00 00 01 00 00 00 00 reads as 0.
  if (length >= 8) return static_cast<int32_t>(ReadBigEndian(data + 4, 4));
  return static_cast<int32_t>(ReadBigEndian(data, length));
}

int32_t CArgument::GetInt() const {
  if (data == nullptr) return 0;
  // Takes the leading bytes, so a cell filled by SetLong(42) reads as 0 here: its first four bytes
  // are the sign word.
  return static_cast<int32_t>(ReadBigEndian(data, length < 4 ? length : 4));
}

intptr_t CArgument::GetPointer() const {
  if (data == nullptr) return 0;
  return static_cast<intptr_t>(ReadBigEndian(data, length < 8 ? length : 8));
}

void CArgument::SetStringPairs(const char* const* a_pPairs, int32_t a_Count) {
  if (a_pPairs == nullptr || a_Count <= 0) {
    Set(nullptr, 0);
    return;
  }
  uint64_t total = 0;
  // A null text counts as an empty one and takes one byte: "a", "1", "bc" and "" need 2 + 2 + 3 +
  // 1 = 8.
  for (int32_t i = 0; i < 2 * a_Count; ++i) total += std::strlen(a_pPairs[i] != nullptr ? a_pPairs[i] : "") + 1;
  // Every byte is written below: the texts with their terminators fill it.
  data = new unsigned char[total];
  length = static_cast<uint32_t>(total);
  unsigned char* out = data;
  for (int32_t i = 0; i < 2 * a_Count; ++i) {
    const char* text = a_pPairs[i] != nullptr ? a_pPairs[i] : "";
    const size_t size = std::strlen(text) + 1;
    std::memcpy(out, text, size);
    out += size;
  }
}

unsigned char* CArgument::Release() {
  length = 0;
  return std::exchange(data, nullptr);
}
