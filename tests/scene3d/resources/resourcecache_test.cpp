/*
 * Tests a reference-counted cache that hands out one shared object per exact key, using a resource
 * type that logs its own destruction. The counts show the cache keeping one reference of its own,
 * with each Pointer adding one. An object left with only the cache's reference stays cached until
 * PurgeUnused, which destroys such objects in key order unless they were taken again first. Failed
 * loads, two threads loading one key, Clear with objects still held, and releases racing a purge
 * are covered as well.
 */
#include "scene3d/resources/resourcecache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "scene3d/resources/resourcesurface.h"
#include "tests/support/testsurface.h"

namespace {

using sealengine::CResourceCache;
using sealengine::CResourceCacheObject;

// Destruction is noted in a log shared by the test.
struct SLog {
  // Guards destroyed, since objects may be destroyed on worker threads.
  std::mutex lock;
  std::vector<std::string> destroyed;
  // Counts loader runs, so a test can tell a cache hit from a fresh load.
  std::atomic<int> loads{0};
};

class CResource final : public CResourceCacheObject<CResource> {
public:
  CResource(std::string key, sealengine::CResourceCacheBase* cache, SLog& log)
      : CResourceCacheObject(key, cache), m_log(log) {}
  // Records the key under the log's lock; tests read the list to see which objects died and in
  // what order.
  ~CResource() override {
    std::lock_guard lock(m_log.lock);
    m_log.destroyed.push_back(GetKey());
  }

private:
  SLog& m_log;
};

using CCache = CResourceCache<CResource>;
using Pointer = CCache::Pointer;

class ResourceCache : public ::testing::Test {
protected:
  CCache::Loader Loader(const std::string& key) {
    // Captures the key by value so the loader outlives the caller's string; each call counts one
    // load and returns a new object tied to the current cache.
    return [this, key] {
      ++m_log.loads;
      return Pointer(new CResource(key, m_cache.get(), m_log), common::AdoptRef);
    };
  }
  Pointer Get(const std::string& key) { return m_cache->GetOrLoad(key, Loader(key)); }
  std::vector<std::string> Destroyed() {
    std::lock_guard lock(m_log.lock);
    return m_log.destroyed;
  }

  SLog m_log;
  std::unique_ptr<CCache> m_cache = std::make_unique<CCache>();
};

TEST_F(ResourceCache, HoldersShareOneObjectCountedWithTheCache) {
  Pointer first = Get("chara\\hero");
  Pointer second = Get("chara\\hero");
  EXPECT_EQ(first.Get(), second.Get());
  EXPECT_EQ(m_log.loads, 1);
  // Two holders plus the cache's own reference.
  EXPECT_EQ(first->GetRefCount(), 3);
  // Keys are exact: another letter case is another object.
  EXPECT_NE(Get("Chara\\Hero").Get(), first.Get());
  // Find returns the cached object without running any loader; an unknown key gives a null
  // pointer.
  EXPECT_EQ(m_cache->Find("chara\\hero").Get(), first.Get());
  EXPECT_TRUE(m_cache->Find("nobody").IsNull());
}

TEST_F(ResourceCache, IdleObjectsStayUntilThePurge) {
  // The returned pointer is a temporary, so the object is left with only the cache's reference.
  Get("a");
  EXPECT_TRUE(Destroyed().empty());
  Pointer again = Get("a");  // before the purge: the same object, not read again
  EXPECT_EQ(m_log.loads, 1);
  // Brings the count back to 1, leaving "a" idle for the purge.
  again.Release();
  m_cache->PurgeUnused();
  EXPECT_EQ(Destroyed(), std::vector<std::string>{"a"});
  Get("a");
  // The purge removed the entry, so this request runs the loader again.
  EXPECT_EQ(m_log.loads, 2);
}

TEST_F(ResourceCache, PurgeGoesInNameOrderAndSparesObjectsHeldAgain) {
  // Inserted as c, a, b, d, yet purged as a then c: the purge goes by key, not by insertion.
  Get("c");
  Get("a");
  Pointer held = Get("b");
  held->AddRef();
  held->Release();  // 3 -> 2: not a candidate
  Get("d");
  Pointer regained = Get("d");  // "d" was a candidate and is held again
  m_cache->PurgeUnused();
  EXPECT_EQ(Destroyed(), (std::vector<std::string>{"a", "c"}));
  // Only "b" and "d" remain, both held.
  EXPECT_EQ(m_cache->GetEntryCount(), 2u);
  // A forgotten candidate comes back when its count falls to 1 again.
  regained.Release();
  m_cache->PurgeUnused();
  EXPECT_EQ(Destroyed().back(), "d");
}

TEST_F(ResourceCache, FailuresAreNeverCached) {
  int calls = 0;
  // Returns a null pointer, as a loader does when the resource cannot be read.
  const CCache::Loader failing = [&calls] {
    ++calls;
    return Pointer();
  };
  EXPECT_TRUE(m_cache->GetOrLoad("missing", failing).IsNull());
  EXPECT_TRUE(m_cache->GetOrLoad("missing", failing).IsNull());
  // Each request ran the loader again, because a null result leaves no entry behind.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(m_cache->GetEntryCount(), 0u);
}

TEST_F(ResourceCache, TwoThreadsLoadingOneKeyGetTheFirstInsertedObject) {
  // Both loaders run before either inserts: each reads the file.
  std::atomic<int> arrived{0};
  // A barrier: each loader waits until both threads have entered one, so neither insert happens
  // before both loads.
  auto loader = [&] {
    ++arrived;
    while (arrived < 2)
      std::this_thread::yield();
    return Loader("model")();
  };
  Pointer results[2];
  std::thread first([&] { results[0] = m_cache->GetOrLoad("model", loader); });
  std::thread second([&] { results[1] = m_cache->GetOrLoad("model", loader); });
  first.join();
  second.join();
  // Both loads ran, yet both callers got the object that was inserted first.
  EXPECT_EQ(m_log.loads, 2);
  ASSERT_TRUE(results[0].IsNotNull());
  EXPECT_EQ(results[0].Get(), results[1].Get());
  EXPECT_EQ(Destroyed(), std::vector<std::string>{"model"});  // the loser, released unseen
  // The two results plus the cache.
  EXPECT_EQ(results[0]->GetRefCount(), 3);
}

TEST_F(ResourceCache, ClearDetachesHeldObjectsWhichOutliveTheCache) {
  Pointer held = Get("kept");
  Get("idle");
  // Clear destroys the idle object at once and lets go of the held one.
  m_cache->Clear();
  EXPECT_EQ(Destroyed(), std::vector<std::string>{"idle"});
  EXPECT_FALSE(held->IsCached());
  // Only the holder's reference remains after Clear.
  EXPECT_EQ(held->GetRefCount(), 1);
  // A new request loads a second copy.
  EXPECT_NE(Get("kept").Get(), held.Get());
  // The holder's release touches no cache, also once the cache is gone.
  m_cache.reset();
  held.Release();
  EXPECT_EQ(Destroyed().back(), "kept");
}

TEST_F(ResourceCache, ReleasesRacingAPurgeNeverTouchAPurgedObject) {
  // Workers take and drop references while the main thread purges: an
  // object falling to 1 may be purged at once, which the sanitizer watches.
  std::atomic<int> finished{0};
  std::vector<std::thread> workers;
  // Three workers make 2000 requests each over key0 to key3; (i + w) % 4 puts different workers on
  // the same key at once.
  for (int w = 0; w < 3; ++w)
    workers.emplace_back([&, w] {
      for (int i = 0; i < 2000; ++i) {
        Pointer p = Get("key" + std::to_string((i + w) % 4));
        // The copy adds a second reference, so each pass releases twice, and the last release
        // drops the count to 1 while a purge may be running.
        Pointer copy = p;
      }
      ++finished;
    });
  while (finished < 3)
    m_cache->PurgeUnused();
  for (auto& worker : workers)
    worker.join();
  // Every worker is done and no pointer is left, so this purge empties the cache.
  m_cache->PurgeUnused();
  EXPECT_EQ(m_cache->GetEntryCount(), 0u);
}

// ---------------------------------------------------------------------------
// Surfaces
// ---------------------------------------------------------------------------

TEST(ResourceSurface, ForwardsToItsSurfaceAndCachesByKey) {
  sealengine::CSurfaceCache cache;
  // A 3 by 2 test surface, adopted so the pointer holds its only reference.
  const common::CInterfacePtr<ISurface> inner(new testsupport::CTestSurface(3, 2), common::AdoptRef);
  // Wraps the same inner surface under whatever key is given; the cache decides whether a wrapper
  // gets created.
  auto load = [&](const std::string& key) {
    return cache.GetOrLoad(key, [&] {
      return common::AdoptInterface(new sealengine::CResourceSurface(inner.Get(), key, &cache));
    });
  };
  const auto plain = load("tex.png");
  const auto inverted = load("tex.png:A");
  // Different keys give different wrappers over one inner surface.
  EXPECT_NE(plain.Get(), inverted.Get());
  EXPECT_EQ(load("tex.png").Get(), plain.Get());
  // Size, pitch, pixel addresses and alpha all come from the inner surface.
  EXPECT_EQ(plain->GetWidth(), 3);
  EXPECT_EQ(plain->GetHeight(), 2);
  EXPECT_EQ(plain->GetPitch(), inner->GetPitch());
  EXPECT_EQ(plain->GetPixelAddress(1, 1), inner->GetPixelAddress(1, 1));
  EXPECT_EQ(plain->HasAlpha(), inner->HasAlpha());
}

}  // namespace
