// The caches of shared 3D resources: one object per key, handed out by
// reference, kept while only the cache holds it until the next purge.
//
// A cached object counts its references itself.  When its count falls to 1
// (only the cache holds it) it notes its key as a release candidate in its
// cache; PurgeUnused drops the candidates still at 1.  Loaders run outside
// the cache's lock, so two threads may load one key at once: the first
// insertion wins and the other object is released unseen.  Failures are
// never cached.
//
// Lifetime: a purge or clear may destroy an object at count 1 at any moment,
// from any thread.  An object therefore reads what its candidate note needs
// before its count can reach 1, and never touches itself afterwards.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/interface.h"
#include "base/interfaceptr.h"
#include "base/thread.h"

namespace sealengine {

// What a cached object knows of its cache.
class CResourceCacheBase {
public:
  // Records a key whose object only the cache still holds.
  void AddReleaseCandidate(const std::string& key) {
    thread::CCriticalLock lock(m_lock);
    m_candidates.insert(key);
  }

protected:
  CResourceCacheBase() = default;
  ~CResourceCacheBase() = default;

  thread::CCriticalSection m_lock;
  std::set<std::string> m_candidates;  // name order
};

// The base of a cached resource of type T behind interface I (IInterface
// for plain resources).  The count starts at 1, the creator's reference.
template <class T, class I = IInterface>
class CResourceCacheObject : public I {
public:
  CResourceCacheObject(std::string key, CResourceCacheBase* cache) : m_key(std::move(key)), m_cache(cache) {}
  CResourceCacheObject(const CResourceCacheObject&) = delete;
  CResourceCacheObject& operator=(const CResourceCacheObject&) = delete;
  virtual ~CResourceCacheObject() = default;

  int32_t AddRef() override { return m_count.fetch_add(1, std::memory_order_relaxed) + 1; }

  int32_t Release() override {
    int32_t count = m_count.load(std::memory_order_relaxed);
    for (;;) {
      if (count == 2) {
        // Falling to 1: once there, a purge may destroy the object, so the
        // key and the cache are taken first.
        CResourceCacheBase* cache = m_cache.load(std::memory_order_acquire);
        std::string key = cache ? m_key : std::string();
        if (m_count.compare_exchange_weak(count, 1, std::memory_order_acq_rel)) {
          if (cache)
            cache->AddReleaseCandidate(key);
          return 1;
        }
        continue;
      }
      if (m_count.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel)) {
        if (count == 1)
          delete this;
        return count - 1;
      }
    }
  }

  const std::string& GetKey() const { return m_key; }
  int32_t GetRefCount() const { return m_count.load(std::memory_order_acquire); }
  // Cuts the link to the cache: the object never touches a cache again.
  void DetachFromCache() { m_cache.store(nullptr, std::memory_order_release); }
  bool IsCached() const { return m_cache.load(std::memory_order_acquire) != nullptr; }

private:
  std::atomic<int32_t> m_count{1};
  const std::string m_key;
  std::atomic<CResourceCacheBase*> m_cache;
};

// One cache per resource kind.  T derives from CResourceCacheObject<T, ...>.
template <class T>
class CResourceCache : public CResourceCacheBase {
public:
  using Pointer = common::CInterfacePtr<T>;
  using Loader = std::function<Pointer()>;

  CResourceCache() = default;
  ~CResourceCache() { Clear(); }
  CResourceCache(const CResourceCache&) = delete;
  CResourceCache& operator=(const CResourceCache&) = delete;

  // The cached object of the key, or the loader's new one; empty when the
  // loader fails (nothing is cached then).  The loader runs unlocked.
  Pointer GetOrLoad(const std::string& key, const Loader& loader) {
    if (Pointer found = Find(key))
      return found;
    Pointer loaded = loader();
    if (loaded.IsNull())
      return loaded;
    thread::CCriticalLock lock(m_lock);
    const auto [it, inserted] = m_entries.try_emplace(key, loaded);
    (void)inserted;
    return it->second;
  }

  // Never loads.
  Pointer Find(const std::string& key) {
    thread::CCriticalLock lock(m_lock);
    const auto it = m_entries.find(key);
    return it == m_entries.end() ? Pointer() : it->second;
  }

  // Drops, in key order, the candidates only the cache still holds; the
  // others are forgotten until their count falls to 1 again.
  void PurgeUnused() {
    thread::CCriticalLock lock(m_lock);
    const std::set<std::string> candidates = std::exchange(m_candidates, {});
    for (const std::string& key : candidates) {
      const auto it = m_entries.find(key);
      if (it != m_entries.end() && it->second->GetRefCount() == 1)
        m_entries.erase(it);
    }
  }

  // Drops every entry; objects held elsewhere live on without a cache.
  void Clear() {
    thread::CCriticalLock lock(m_lock);
    for (auto& entry : m_entries)
      entry.second->DetachFromCache();
    m_entries = {};
  }

  size_t GetEntryCount() {
    thread::CCriticalLock lock(m_lock);
    return m_entries.size();
  }

private:
  std::unordered_map<std::string, Pointer> m_entries;
};

}  // namespace sealengine
