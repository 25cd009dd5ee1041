// The renderer object's caches of the resources that its callback fills:
// at most a capacity of entries, keyed by the caller's handles, the least
// recently used one evicted first.
//
// Entries are shared: what get hands out stays alive while it is used (a
// text state's font, a panel being replayed), even when the cache evicts it
// meanwhile. A creator may re-enter the renderer, and through it this
// cache; the cache is consistent whenever the creator runs, and a key whose
// creation is under way is not created a second time (that would recurse
// without end): it is none until its creation is done.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <utility>

class ZubRendererImpl;
class ZubRendererResourceCallback;

template <typename T>
class LruResourceCache {
 public:
  using Creator = std::function<std::shared_ptr<T>(uintptr_t, ZubRendererResourceCallback*, ZubRendererImpl*)>;

  LruResourceCache(Creator a_Creator, int32_t a_Capacity) : m_Creator(std::move(a_Creator)), m_Capacity(a_Capacity) {}
  LruResourceCache(const LruResourceCache&) = delete;
  LruResourceCache& operator=(const LruResourceCache&) = delete;
  ~LruResourceCache() {
    while (removeOldest()) {
    }
  }

  void setCallback(ZubRendererResourceCallback* a_pCallback) { m_pCallback = a_pCallback; }
  void setOwner(ZubRendererImpl* a_pOwner) { m_pOwner = a_pOwner; }
  ZubRendererResourceCallback* callback() const { return m_pCallback; }

  // The held resource, which may be none, made most recent; on a miss the
  // creator's result, none included, which is kept. A capacity below 2
  // keeps nothing.
  std::shared_ptr<T> get(uintptr_t a_Key) {
    if (m_Capacity < 2) {
      return m_Creator(a_Key, m_pCallback, m_pOwner);
    }
    auto t_Found = m_Entries.find(a_Key);
    if (t_Found != m_Entries.end()) {
      m_Use.splice(m_Use.end(), m_Use, t_Found->second.use);
      return t_Found->second.resource;
    }
    if (!m_Creating.insert(a_Key).second) {
      return nullptr;
    }
    std::shared_ptr<T> t_Resource = m_Creator(a_Key, m_pCallback, m_pOwner);
    m_Creating.erase(a_Key);
    insert(a_Key, t_Resource);
    return t_Resource;
  }

  // Makes room first when the cache is full; a key already held (inserted
  // while its creator ran) gets the new resource.
  void insert(uintptr_t a_Key, std::shared_ptr<T> a_Resource) {
    auto t_Found = m_Entries.find(a_Key);
    if (t_Found != m_Entries.end()) {
      std::shared_ptr<T> t_Old = std::exchange(t_Found->second.resource, std::move(a_Resource));
      m_Use.splice(m_Use.end(), m_Use, t_Found->second.use);
      return;
    }
    if (static_cast<int64_t>(m_Entries.size()) >= m_Capacity) {
      removeOldest();
    }
    m_Use.push_back(a_Key);
    m_Entries.emplace(a_Key, Entry{std::move(a_Resource), std::prev(m_Use.end())});
  }

  // The cache lets go of its least recently used entry; false when empty.
  bool removeOldest() {
    if (m_Use.empty()) {
      return false;
    }
    auto t_Found = m_Entries.find(m_Use.front());
    // Out of the cache before it goes: its destruction may reach the cache.
    std::shared_ptr<T> t_Resource = std::move(t_Found->second.resource);
    m_Entries.erase(t_Found);
    m_Use.pop_front();
    t_Resource.reset();
    return true;
  }

  size_t size() const { return m_Entries.size(); }
  bool contains(uintptr_t a_Key) const { return m_Entries.count(a_Key) != 0; }
  // Keys from the least recently used to the most recent.
  const std::list<uintptr_t>& useOrder() const { return m_Use; }

 private:
  struct Entry {
    std::shared_ptr<T> resource;
    std::list<uintptr_t>::iterator use;
  };

  Creator m_Creator;
  int32_t m_Capacity;
  std::list<uintptr_t> m_Use;
  std::map<uintptr_t, Entry> m_Entries;
  std::set<uintptr_t> m_Creating;
  ZubRendererResourceCallback* m_pCallback = nullptr;
  ZubRendererImpl* m_pOwner = nullptr;
};
