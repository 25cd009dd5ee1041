/*
 * Maps C strings to values in a table of chained buckets that owns a copy of each key. Nodes are
 * carved out of larger blocks and recycled through a free list, and the blocks go back to the heap
 * together in RemoveAll. The bucket array is created when first needed, so code that reads the
 * table must cope with its absence. Each node remembers its bucket number, which iteration uses to
 * find the next chain; the number depends on the bucket count, so a filled table changes its size
 * through Rehash.
 */
#include "base/CHashTable.h"

#include <cstring>
#include <new>

#include "base/CEStringArray.h"

// Must stay in ascending order, because GrowIfFull takes the first size that is large enough.
const uint32_t CHashTable::s_Sizes[kSizeCount] = {17,    37,    79,    163,   331,    673,    1361,   2729,
                                                   5471,  10949, 21911, 43853, 87719, 175447, 350899, 701819};

namespace {

// Makes a null key and an empty key the same entry.
const char* KeyText(const char* a_pKey) { return a_pKey == nullptr ? "" : a_pKey; }

char* CopyKey(const char* a_pKey) {
  const size_t t_Length = strlen(a_pKey);
  char* t_pCopy = new char[t_Length + 1];
  memcpy(t_pCopy, a_pKey, t_Length + 1);
  return t_pCopy;
}

}  // namespace

CHashTable::CHashTable(int32_t a_NodesPerBlock)
    : m_ppBuckets(nullptr),
      m_BucketCount(kDefaultSize),
      m_Count(0),
      m_pFree(nullptr),
      m_pBlocks(nullptr),
      // A block without nodes would never fill the free list.
      m_NodesPerBlock(a_NodesPerBlock < 1 ? 1 : a_NodesPerBlock),
      m_GrowPercent(0),
      m_AutoGrow(false) {}

CHashTable::~CHashTable() { RemoveAll(); }

// A table with keys is rehashed to the new count whatever a_Allocate says. An empty one drops its
// buckets, and without a_Allocate it just notes the count for the first SetAt.
bool CHashTable::InitHashTable(uint32_t a_Count, bool a_Allocate) {
  if (a_Count == 0) return false;
  // Dropping the buckets of a table with keys would lose them.
  if (m_Count > 0) {
    Rehash(a_Count);
    return true;
  }
  delete[] m_ppBuckets;
  m_ppBuckets = nullptr;
  m_BucketCount = a_Count;
  if (a_Allocate) m_ppBuckets = new Node*[a_Count]();
  return true;
}

// A percentage of 0 or less keeps the table from growing even when a_Grow is true.
void CHashTable::SetAutoGrow(bool a_Grow, int32_t a_Percentage) {
  m_AutoGrow = a_Grow;
  m_GrowPercent = a_Percentage;
}

// Multiplies by 33 and adds the next character, wrapping at 32 bits. "ab" gives 97 * 33 + 98 =
// 3299, which is bucket 1 of 17. The cast to signed char makes bytes from 0x80 up count as
// negative whatever the sign of plain char, so a key hashes alike on each platform.
uint32_t CHashTable::HashKey(const char* a_pKey) {
  uint32_t t_Hash = 0;
  if (a_pKey == nullptr) return 0;
  for (const char* t_p = a_pKey; *t_p != '\0'; ++t_p) {
    t_Hash = t_Hash * 33 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*t_p)));
  }
  return t_Hash;
}

CHashTable::Node* CHashTable::Find(const char* a_pKey) const {
  if (m_ppBuckets == nullptr) return nullptr;
  const char* t_pKey = KeyText(a_pKey);
  for (Node* t_pNode = m_ppBuckets[HashKey(t_pKey) % m_BucketCount]; t_pNode != nullptr; t_pNode = t_pNode->m_pNext) {
    if (strcmp(t_pNode->m_pKey, t_pKey) == 0) return t_pNode;
  }
  return nullptr;
}

// Counts the node as an entry at once, so the caller must fill it and link it into a bucket
// without failing in between.
CHashTable::Node* CHashTable::NewNode() {
  // Entry counts are 32-bit signed.
  if (m_Count == INT32_MAX) throw std::bad_alloc();
  if (m_pFree == nullptr) {
    // One allocation holds the block header and, directly behind it, the nodes; freeing the block
    // frees them all.
    void* t_pMemory = ::operator new(sizeof(Block) + sizeof(Node) * static_cast<size_t>(m_NodesPerBlock));
    Block* t_pBlock = static_cast<Block*>(t_pMemory);
    t_pBlock->m_pPrevious = m_pBlocks;
    m_pBlocks = t_pBlock;
    Node* t_pNodes = reinterpret_cast<Node*>(t_pBlock + 1);
    // Linked from the last node back, so that the block's first node comes out first.
    for (int32_t i = m_NodesPerBlock; i > 0; --i) {
      Node* t_pNode = new (t_pNodes + i - 1) Node{m_pFree, 0, nullptr, 0};
      m_pFree = t_pNode;
    }
  }
  Node* t_pNode = m_pFree;
  m_pFree = t_pNode->m_pNext;
  ++m_Count;
  return t_pNode;
}

CHashTable::Value CHashTable::SetAt(const char* a_pKey, Value a_Value) {
  // A known key keeps its node and its stored copy; just the value changes, so the count and the
  // iteration order stay as they are.
  if (Node* t_pNode = Find(a_pKey)) {
    t_pNode->m_Value = a_Value;
    return a_Value;
  }
  // Also the way back after RemoveAll, which frees the buckets but keeps their count.
  if (m_ppBuckets == nullptr) m_ppBuckets = new Node*[m_BucketCount]();
  // The key is copied before a node is taken, so a failed copy leaves the table as it was.
  char* t_pKey = CopyKey(KeyText(a_pKey));
  Node* t_pNode;
  try {
    t_pNode = NewNode();
  } catch (...) {
    delete[] t_pKey;
    throw;
  }
  t_pNode->m_pKey = t_pKey;
  t_pNode->m_Bucket = HashKey(t_pKey) % m_BucketCount;
  t_pNode->m_Value = a_Value;
  // New entries go to the front of their chain, so iteration meets them before older ones of the
  // same bucket.
  t_pNode->m_pNext = m_ppBuckets[t_pNode->m_Bucket];
  m_ppBuckets[t_pNode->m_Bucket] = t_pNode;
  GrowIfFull();
  return a_Value;
}

// Sizes are computed in 64 bits. Growth only ever enlarges the table: at the
// end of the size list it stops instead of rehashing on every insertion.
void CHashTable::GrowIfFull() {
  if (!m_AutoGrow || m_GrowPercent <= 0) return;
  // With 17 buckets and 75 percent the limit is 12, so the 13th entry makes the table grow. The
  // wanted size is then 1300 / 75 + 1 = 18, and the first larger size in the list is 37.
  if (m_Count <= int64_t{m_BucketCount} * m_GrowPercent / 100) return;
  const int64_t t_Wanted = int64_t{m_Count} * 100 / m_GrowPercent + 1;
  uint32_t t_Size = s_Sizes[kSizeCount - 1];
  for (uint32_t t_Candidate : s_Sizes) {
    if (t_Candidate > t_Wanted) {
      t_Size = t_Candidate;
      break;
    }
  }
  if (t_Size > m_BucketCount) Rehash(t_Size);
}

void CHashTable::Rehash(uint32_t a_Count) {
  // Allocated before any chain is touched, so a failed allocation leaves the table unchanged.
  Node** t_ppBuckets = new Node*[a_Count]();
  // Each bucket's chain goes in front of those collected before it, so the
  // last bucket's chain comes first; the order is visible in iteration.
  Node* t_pCollected = nullptr;
  for (uint32_t i = 0; m_ppBuckets != nullptr && i < m_BucketCount; ++i) {
    Node* t_pHead = m_ppBuckets[i];
    if (t_pHead == nullptr) continue;
    Node* t_pTail = t_pHead;
    while (t_pTail->m_pNext != nullptr) t_pTail = t_pTail->m_pNext;
    t_pTail->m_pNext = t_pCollected;
    t_pCollected = t_pHead;
  }
  while (t_pCollected != nullptr) {
    Node* t_pNode = t_pCollected;
    t_pCollected = t_pNode->m_pNext;
    // The stored bucket number must follow the new count, or GetNextAssoc would go on from the
    // wrong bucket.
    t_pNode->m_Bucket = HashKey(t_pNode->m_pKey) % a_Count;
    t_pNode->m_pNext = t_ppBuckets[t_pNode->m_Bucket];
    t_ppBuckets[t_pNode->m_Bucket] = t_pNode;
  }
  delete[] m_ppBuckets;
  m_ppBuckets = t_ppBuckets;
  m_BucketCount = a_Count;
}

// When the key is missing, a_Value keeps what it held.
bool CHashTable::Lookup(const char* a_pKey, Value& a_Value) const {
  const Node* t_pNode = Find(a_pKey);
  if (t_pNode == nullptr) return false;
  a_Value = t_pNode->m_Value;
  return true;
}

bool CHashTable::LookupKey(const char* a_pKey, const char*& a_pKey2) const {
  const Node* t_pNode = Find(a_pKey);
  if (t_pNode == nullptr) return false;
  // Hands out the table's own copy of the key, valid until the entry is removed. Growing does not
  // move it, since Rehash relinks the nodes in place.
  a_pKey2 = t_pNode->m_pKey;
  return true;
}

int CHashTable::RemoveKey(const char* a_pKey) {
  if (m_ppBuckets == nullptr) return 0;
  const char* t_pKey = KeyText(a_pKey);
  // Walks the links rather than the nodes, so the first node of a chain is unlinked in the same
  // way as a later one.
  for (Node** t_ppLink = &m_ppBuckets[HashKey(t_pKey) % m_BucketCount]; *t_ppLink != nullptr;
       t_ppLink = &(*t_ppLink)->m_pNext) {
    Node* t_pNode = *t_ppLink;
    if (strcmp(t_pNode->m_pKey, t_pKey) != 0) continue;
    *t_ppLink = t_pNode->m_pNext;
    delete[] t_pNode->m_pKey;
    t_pNode->m_pKey = nullptr;
    // The node's memory stays in its block and waits on the free list for the next NewNode.
    t_pNode->m_pNext = m_pFree;
    m_pFree = t_pNode;
    // Removing the last entry gives back the blocks and buckets too, so the node must not be
    // touched after this.
    if (--m_Count == 0) RemoveAll();
    return 1;
  }
  return 0;
}

void CHashTable::RemoveAll() {
  for (uint32_t i = 0; m_ppBuckets != nullptr && i < m_BucketCount; ++i) {
    // Keys are separate allocations and must go before the blocks that hold the pointers to them.
    // Nodes on the free list own no key and need no visit.
    for (Node* t_pNode = m_ppBuckets[i]; t_pNode != nullptr; t_pNode = t_pNode->m_pNext) delete[] t_pNode->m_pKey;
  }
  delete[] m_ppBuckets;
  m_ppBuckets = nullptr;
  while (m_pBlocks != nullptr) {
    Block* t_pBlock = m_pBlocks;
    m_pBlocks = t_pBlock->m_pPrevious;
    ::operator delete(t_pBlock);
  }
  m_pFree = nullptr;
  m_Count = 0;
}

CHashTable::Node* CHashTable::FirstFrom(uint32_t a_Bucket) const {
  for (uint32_t i = a_Bucket; m_ppBuckets != nullptr && i < m_BucketCount; ++i) {
    if (m_ppBuckets[i] != nullptr) return m_ppBuckets[i];
  }
  return nullptr;
}

// A position is the address of the node to be answered next, or kStartPosition before the first.
// The entry it points to must therefore not be removed between two calls. In a table without
// entries the position becomes 0 and the key and value stay untouched.
void CHashTable::GetNextAssoc(Position& a_Position, const char*& a_pKey, Value& a_Value) const {
  const Node* t_pNode =
      a_Position == kStartPosition ? FirstFrom(0) : reinterpret_cast<const Node*>(a_Position);
  if (t_pNode == nullptr) {
    a_Position = 0;
    return;
  }
  // The successor is found before the entry is answered: the rest of the chain first, then the
  // first filled bucket after this one. After the last entry it is null, which makes the position
  // 0 and ends the caller's loop.
  const Node* t_pNext = t_pNode->m_pNext != nullptr ? t_pNode->m_pNext : FirstFrom(t_pNode->m_Bucket + 1);
  a_Position = reinterpret_cast<Position>(t_pNext);
  a_pKey = t_pNode->m_pKey;
  a_Value = t_pNode->m_Value;
}

void CHashTable::GetKeys(CEStringArray& a_Keys) const {
  Position t_Position = GetStartPosition();
  while (t_Position != 0) {
    const char* t_pKey;
    Value t_Value;
    GetNextAssoc(t_Position, t_pKey, t_Value);
    // Keys are added to whatever a_Keys already holds, in iteration order, which is not sorted.
    a_Keys.Add(t_pKey);
  }
}

void CHashTable::AddAll(const CHashTable& a_Other) {
  // Adding a table to itself changes no key, so its iteration stays valid.
  Position t_Position = a_Other.GetStartPosition();
  while (t_Position != 0) {
    const char* t_pKey;
    Value t_Value;
    a_Other.GetNextAssoc(t_Position, t_pKey, t_Value);
    // For a key that both tables have, the value from a_Other replaces the present one. SetAt
    // copies new keys, so the tables share no key memory.
    SetAt(t_pKey, t_Value);
  }
}
