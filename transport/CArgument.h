// One argument of a job, reply or callback: an owned byte string, its length
// and a null mark.
//
// Encodings shared by every side of the system:
//   int           4 bytes, big-endian
//   long          8 bytes, big-endian, sign-extended from a 32-bit value
//   pointer       8 bytes, big-endian, the whole 64-bit value
//   text          the characters; the buffer holds one 0 byte more
//   string pairs  key 0 value 0 ... (every terminator counted, none added)
#pragma once

#include <cstdint>

class CArgument {
 public:
  CArgument() = default;
  ~CArgument();
  CArgument(const CArgument&) = delete;
  CArgument& operator=(const CArgument&) = delete;
  CArgument(CArgument&& other) noexcept;
  CArgument& operator=(CArgument&& other) noexcept;

  void Set(const void* a_pBytes, uint32_t a_Length);
  // Room for a_Length bytes and the terminator, for the caller to fill at
  // once: the bytes are not zeroed first, since a big cell would be written
  // twice. Returns data.
  unsigned char* SetForFilling(uint32_t a_Length);
  void SetNull();
  uint32_t IsNull() const { return isNull; }
  void SetString(const char* a_pText);
  void SetLong(int32_t a_Value);
  void SetInt(int32_t a_Value);
  void SetPointer(intptr_t a_Value);
  // A cell shorter than the encoding is read as the big-endian number of the
  // bytes it has; nothing beyond `length` is read.
  int32_t GetLong() const;
  int32_t GetInt() const;
  intptr_t GetPointer() const;
  // Only on a newly constructed cell: neither frees a previous buffer nor
  // touches `isNull`.
  void SetStringPairs(const char* const* a_pPairs, int32_t a_Count);

  // Hands the buffer over to the caller (who frees it with delete[]).
  unsigned char* Release();
  const char* Text() const { return reinterpret_cast<const char*>(data); }

  unsigned char* data = nullptr;
  uint32_t length = 0;
  uint32_t isNull = 0;
};
