// CHashTable: a chained hash table from NUL-terminated byte-string keys to
// pointer-sized values; the storage of every property set.
//
// Keys are compared byte for byte (case matters); a null key is the empty
// key. Nodes come from blocks and are recycled through a free list. With
// automatic growth on, the table rehashes to the next size of a fixed prime
// list when the entry count passes the fill percentage. The iteration order
// (buckets ascending, each chain newest first) is visible to callers: it is
// the order in which property sets hand out their properties.
#pragma once

#include <cstdint>

class CEStringArray;

class CHashTable {
 public:
  using Value = intptr_t;
  // An iteration position: kStartPosition, a node, or 0 after the last one.
  using Position = intptr_t;
  static constexpr Position kStartPosition = -1;

  static constexpr uint32_t kDefaultSize = 17;
  static constexpr int kSizeCount = 16;
  static const uint32_t s_Sizes[kSizeCount];

  explicit CHashTable(int32_t a_NodesPerBlock);
  ~CHashTable();
  CHashTable(const CHashTable&) = delete;
  CHashTable& operator=(const CHashTable&) = delete;

  // Sets the bucket count and, with a_Allocate, allocates the buckets. A
  // count of 0 is refused (false, nothing changes); a table that holds keys
  // keeps them, rehashed into the new count.
  bool InitHashTable(uint32_t a_Count, bool a_Allocate);
  // A percentage of 0 or less keeps the table from growing.
  void SetAutoGrow(bool a_Grow, int32_t a_Percentage);
  uint32_t GetHashTableSize() const { return m_BucketCount; }
  int32_t GetCount() const { return m_Count; }
  bool IsEmpty() const { return m_Count == 0; }

  // h = h * 33 + c over the key's bytes taken as signed, wrapping at 32 bits.
  static uint32_t HashKey(const char* a_pKey);

  // Stores the value, inserting the key when it is new; returns the value.
  Value SetAt(const char* a_pKey, Value a_Value);
  bool Lookup(const char* a_pKey, Value& a_Value) const;
  // The table's own copy of the key; valid until the key is removed.
  bool LookupKey(const char* a_pKey, const char*& a_pKey2) const;
  // 1 when the key was there. Removing the last key releases all memory.
  int RemoveKey(const char* a_pKey);
  void RemoveAll();

  Position GetStartPosition() const { return m_Count > 0 ? kStartPosition : 0; }
  // One iteration step; a_Position becomes 0 after the last entry.
  void GetNextAssoc(Position& a_Position, const char*& a_pKey, Value& a_Value) const;
  // Adds every key in iteration order.
  void GetKeys(CEStringArray& a_Keys) const;
  // SetAt of every entry of the other table, in its iteration order.
  void AddAll(const CHashTable& a_Other);

 private:
  struct Node {
    Node* m_pNext;
    uint32_t m_Bucket;
    char* m_pKey;
    Value m_Value;
  };
  struct Block {
    Block* m_pPrevious;
  };

  Node* Find(const char* a_pKey) const;
  Node* NewNode();
  void Rehash(uint32_t a_Count);
  void GrowIfFull();
  Node* FirstFrom(uint32_t a_Bucket) const;

  Node** m_ppBuckets;
  uint32_t m_BucketCount;
  int32_t m_Count;
  Node* m_pFree;
  Block* m_pBlocks;
  int32_t m_NodesPerBlock;
  int32_t m_GrowPercent;
  bool m_AutoGrow;
};
