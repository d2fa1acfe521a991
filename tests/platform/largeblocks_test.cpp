// The large-block cache on a backend of its own: which kept block serves a
// request, how it is resized, and what goes back when (limits, age, the
// blocks kept with their pages given back).
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "platform/largeblocks.h"

namespace {

constexpr size_t kKiB = 1024;

// Blocks from the C allocator; the backend counts what it is asked.
struct SBackendLog {
  int resizes = 0;
  std::set<void*> released;
  std::vector<void*> givenBack;
};
SBackendLog g_log;

void* LoggedResize(void* block, size_t bytes) {
  ++g_log.resizes;
  return std::realloc(block, bytes);
}
void LoggedRelease(void* block) {
  g_log.released.insert(block);
  std::free(block);
}
size_t Usable(void* block) { return malloc_usable_size(block); }
void LoggedGiveBack(void* block, size_t) { g_log.givenBack.push_back(block); }

constexpr platform::SLargeBlockBackend kBackend = {LoggedResize, LoggedRelease, Usable, nullptr};
constexpr platform::SLargeBlockLimits kLimits = {128 * kKiB, 8 * 1024 * kKiB, 16 * 1024 * kKiB, 1000, 0};

class LargeBlockCache : public ::testing::Test {
protected:
  void SetUp() override { g_log = {}; }
  void TearDown() override { m_cache.ReleaseAll(); }

  // A block of exactly `bytes` usable bytes as the cache sees it, kept at
  // `now`; its first byte tells it apart.
  void* KeepNew(size_t bytes, uint64_t now, char mark = 'k') {
    void* block = std::malloc(bytes);
    static_cast<char*>(block)[0] = mark;
    EXPECT_TRUE(m_cache.Keep(block, bytes, now));
    return block;
  }

  platform::CLargeBlockCache m_cache{kBackend, kLimits};
};

TEST_F(LargeBlockCache, ARequestGetsTheSmallestKeptBlockThatHoldsItElseTheLargestFromHalfItUp) {
  struct SCase {
    const char* what;
    std::vector<size_t> kept;  // KiB
    size_t request;            // KiB
    int served;                // index into kept, -1 for none
    bool resized;              // cut or grown to the request
  };
  const SCase cases[] = {
      {"the same size", {256, 512, 1024}, 512, 1, false},
      {"the smallest above, cut", {256, 600, 1000}, 512, 1, true},
      {"above before below, however near", {500, 1000}, 512, 1, true},
      {"the largest below when none holds it", {256, 300, 480}, 512, 2, true},
      {"of equals the first freed", {512, 512}, 512, 0, false},
      {"none within half to twice", {200, 1100}, 512, -1, false},
      {"exactly half", {256}, 512, 0, true},
      {"exactly twice", {1024}, 512, 0, true},
      {"a request below the smallest kept size", {256}, 64, -1, false},
      {"nothing kept", {}, 512, -1, false},
  };
  for (const SCase& c : cases) {
    g_log = {};
    std::vector<void*> blocks;
    for (size_t i = 0; i < c.kept.size(); ++i)
      blocks.push_back(KeepNew(c.kept[i] * kKiB, 10, char('a' + i)));
    void* served = m_cache.Take(c.request * kKiB, 0, 20);
    if (c.served < 0) {
      EXPECT_EQ(served, nullptr) << c.what;
    } else {
      ASSERT_NE(served, nullptr) << c.what;
      // Resized blocks may move: the contents tell which one it was.
      EXPECT_EQ(static_cast<char*>(served)[0], char('a' + c.served)) << c.what;
      // The request and no more: a larger block's rest is not held for the
      // served block's life.
      EXPECT_GE(malloc_usable_size(served), c.request * kKiB) << c.what;
      EXPECT_LT(malloc_usable_size(served), c.request * kKiB + 4 * kKiB) << c.what;
      EXPECT_EQ(g_log.resizes, c.resized ? 1 : 0) << c.what;
      if (!c.resized)
        EXPECT_EQ(served, blocks[size_t(c.served)]) << c.what;
      std::free(served);
    }
    EXPECT_EQ(m_cache.KeptBlocks(), c.kept.size() - (c.served < 0 ? 0 : 1)) << c.what;
    m_cache.ReleaseAll();
  }
}

TEST_F(LargeBlockCache, AGrownBlockKeepsWhatItHeld) {
  void* smaller = KeepNew(400 * kKiB, 10);
  std::memset(smaller, 'x', 400 * kKiB);
  void* served = m_cache.Take(512 * kKiB, 0, 20);
  ASSERT_NE(served, nullptr);
  EXPECT_GE(malloc_usable_size(served), 512 * kKiB);
  EXPECT_EQ(static_cast<char*>(served)[400 * kKiB - 1], 'x');
  std::memset(served, 0, 512 * kKiB);
  std::free(served);
}

TEST(LargeBlockCacheAlignment, AnAlignedRequestTakesOnlyABlockOfItsAlignment) {
  // Blocks the cache never touches but through its backend, which does
  // nothing here: two places in one buffer, one 4096-aligned, one only 16.
  constexpr platform::SLargeBlockBackend kInert = {[](void* block, size_t) { return block; }, [](void*) {},
                                                   [](void*) { return size_t{0}; }, nullptr};
  platform::CLargeBlockCache cache(kInert, kLimits);
  alignas(8192) static char buffer[3 * 4096];
  char* const onPage = buffer + 4096;
  char* const off = buffer + 16;
  ASSERT_TRUE(cache.Keep(onPage, 256 * kKiB, 10));
  ASSERT_TRUE(cache.Keep(off, 256 * kKiB, 11));
  struct SCase {
    size_t alignment;
    void* served;
  };
  // Each request takes its block away.
  const SCase cases[] = {{8192, nullptr}, {4096, onPage}, {64, nullptr}, {16, off}, {16, nullptr}};
  for (const SCase& c : cases)
    EXPECT_EQ(cache.Take(256 * kKiB, c.alignment, 20), c.served) << c.alignment;
}

// A resize the system cannot make in place: the allocator moves the block
// to one of its own (its alignment 16, never a page's) or refuses.
struct SMovingBackend {
  enum EMove { kOffPage, kOnPage, kRefuse };
  static inline EMove move = kOffPage;
  // Moved blocks -> the allocations holding them.
  static inline std::map<void*, void*> bases;
  static inline std::vector<void*> released;

  static void* Make(size_t bytes, bool onPage) {
    char* base = static_cast<char*>(std::aligned_alloc(4096, bytes + 4096));
    void* block = onPage ? base : base + 16;
    bases[block] = base;
    return block;
  }
  static void* Resize(void* block, size_t bytes) {
    if (move == kRefuse)
      return nullptr;
    void* moved = Make(bytes, move == kOnPage);
    Release(block);
    released.pop_back();  // a resize's own, not the cache's
    return moved;
  }
  static void Release(void* block) {
    released.push_back(block);
    std::free(bases.at(block));
    bases.erase(block);
  }
};

TEST(LargeBlockCacheAlignment, AnAlignedRequestWhoseBlockMovedOffItsAlignmentIsRefusedAndTheBlockReleasedOnce) {
  constexpr platform::SLargeBlockBackend kMoving = {SMovingBackend::Resize, SMovingBackend::Release,
                                                    [](void*) { return size_t{0}; }, nullptr};
  struct SCase {
    const char* what;
    size_t request;  // KiB, from a page-aligned kept block of 256 KiB
    size_t alignment;
    SMovingBackend::EMove move;
    bool served;
  };
  const SCase cases[] = {
      {"grown off the page", 300, 4096, SMovingBackend::kOffPage, false},
      {"grown off the page, 16 asked", 300, 16, SMovingBackend::kOffPage, true},
      {"grown onto a page", 300, 4096, SMovingBackend::kOnPage, true},
      {"cut off the page", 200, 64, SMovingBackend::kOffPage, false},
      {"cut refused: served as it is", 200, 4096, SMovingBackend::kRefuse, true},
      {"growth refused", 300, 4096, SMovingBackend::kRefuse, false},
  };
  for (const SCase& c : cases) {
    platform::CLargeBlockCache cache(kMoving, kLimits);
    SMovingBackend::move = c.move;
    SMovingBackend::released.clear();
    void* kept = SMovingBackend::Make(256 * kKiB, true);
    ASSERT_TRUE(cache.Keep(kept, 256 * kKiB, 10));
    void* served = cache.Take(c.request * kKiB, c.alignment, 20);
    EXPECT_EQ(served != nullptr, c.served) << c.what;
    EXPECT_EQ(cache.KeptBlocks(), 0u) << c.what;
    if (served) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(served) % c.alignment, 0u) << c.what;
      EXPECT_TRUE(SMovingBackend::released.empty()) << c.what;
      SMovingBackend::Release(served);
    } else {
      // Whichever block held the pages last went back, once.
      EXPECT_EQ(SMovingBackend::released.size(), 1u) << c.what;
    }
    EXPECT_TRUE(SMovingBackend::bases.empty()) << c.what;
  }
}

TEST_F(LargeBlockCache, WhatPassesTheLimitsGoesBackOldestFirst) {
  struct SCase {
    const char* what;
    size_t bytes;
    bool kept;
  };
  const SCase outside[] = {
      {"below the smallest", 64 * kKiB, false},
      {"the smallest", 128 * kKiB, true},
      {"the largest", 8 * 1024 * kKiB, true},
      {"above the largest", 8 * 1024 * kKiB + 1, false},
  };
  for (const SCase& c : outside) {
    void* block = std::malloc(c.bytes);
    EXPECT_EQ(m_cache.Keep(block, c.bytes, 10), c.kept) << c.what;
    if (!c.kept)
      std::free(block);
  }
  m_cache.ReleaseAll();
  g_log = {};

  // 16 MiB in all: a fifth block of 4 MiB sends the oldest back.
  std::vector<void*> blocks;
  for (int i = 0; i < 5; ++i)
    blocks.push_back(KeepNew(4 * 1024 * kKiB, 10 + i));
  EXPECT_EQ(m_cache.KeptBytes(), 16 * 1024 * kKiB);
  EXPECT_EQ(m_cache.KeptBlocks(), 4u);
  EXPECT_EQ(g_log.released, std::set<void*>{blocks[0]});
  m_cache.ReleaseAll();
  g_log = {};

  // At most kMaxBlocks blocks, however much room is left.
  platform::CLargeBlockCache roomy(kBackend, {128 * kKiB, 8 * 1024 * kKiB, 1024 * 1024 * kKiB, 1000, 0});
  blocks.clear();
  for (size_t i = 0; i < platform::CLargeBlockCache::kMaxBlocks + 2; ++i) {
    blocks.push_back(std::malloc(128 * kKiB));
    ASSERT_TRUE(roomy.Keep(blocks.back(), 128 * kKiB, 10));
  }
  EXPECT_EQ(roomy.KeptBlocks(), platform::CLargeBlockCache::kMaxBlocks);
  EXPECT_EQ(g_log.released, (std::set<void*>{blocks[0], blocks[1]}));
  roomy.ReleaseAll();
}

TEST_F(LargeBlockCache, PastTheBoundBlocksAreKeptWithTheirPagesGivenBackWithinASecondBound) {
  // 4 MiB kept with their pages, 8 MiB more given back.
  constexpr platform::SLargeBlockBackend kGiving = {LoggedResize, LoggedRelease, Usable, LoggedGiveBack};
  platform::CLargeBlockCache cache(kGiving, {128 * kKiB, 8 * 1024 * kKiB, 4 * 1024 * kKiB, 1000, 8 * 1024 * kKiB});
  std::vector<void*> blocks;
  auto keep = [&](size_t bytes, uint64_t now) {
    blocks.push_back(std::malloc(bytes));
    static_cast<char*>(blocks.back())[0] = char('a' + blocks.size() - 1);
    EXPECT_TRUE(cache.Keep(blocks.back(), bytes, now));
  };
  const size_t kMiB = 1024 * kKiB;
  keep(2 * kMiB, 10);
  keep(2 * kMiB, 11);
  EXPECT_TRUE(g_log.givenBack.empty());
  // Past the first bound: given back, the kept ones stay.
  keep(3 * kMiB, 12);
  keep(3 * kMiB, 13);
  EXPECT_EQ(g_log.givenBack, (std::vector<void*>{blocks[2], blocks[3]}));
  EXPECT_EQ(cache.KeptBytes(), 4 * kMiB);
  EXPECT_EQ(cache.GivenBackBytes(), 6 * kMiB);
  EXPECT_TRUE(g_log.released.empty());
  // Past the second: the oldest given back goes.
  keep(3 * kMiB, 14);
  EXPECT_EQ(g_log.released, std::set<void*>{blocks[2]});
  EXPECT_EQ(cache.GivenBackBytes(), 6 * kMiB);
  EXPECT_EQ(cache.KeptBlocks(), 4u);
  // A block given back serves a request like any other.
  void* served = cache.Take(3 * kMiB, 0, 15);
  EXPECT_EQ(served, blocks[3]);
  EXPECT_EQ(cache.GivenBackBytes(), 3 * kMiB);
  std::free(served);
  // Its second counts as the others'.
  EXPECT_EQ(cache.NextAgedAt(), 1011u);
  cache.ReleaseAged(1015);
  EXPECT_EQ(cache.KeptBlocks(), 0u);
  EXPECT_EQ(cache.NextAgedAt(), 0u);
  EXPECT_EQ(cache.KeptBytes() + cache.GivenBackBytes(), 0u);
}

TEST_F(LargeBlockCache, ABlockNotTakenWithinItsTimeGoesBackAtTheNextCall) {
  EXPECT_EQ(m_cache.NextAgedAt(), 0u);
  void* old = KeepNew(256 * kKiB, 1000);
  void* recent = KeepNew(256 * kKiB, 1900);
  // When the process's timer wakes to send the oldest back.
  EXPECT_EQ(m_cache.NextAgedAt(), 2001u);
  // A second after the first was kept: both stay.
  m_cache.ReleaseAged(2000);
  EXPECT_EQ(m_cache.KeptBlocks(), 2u);
  // Past it: the first goes back, whichever call comes next.
  EXPECT_EQ(m_cache.Take(4 * 1024 * kKiB, 0, 2001), nullptr);
  EXPECT_EQ(g_log.released, std::set<void*>{old});
  EXPECT_EQ(m_cache.KeptBlocks(), 1u);
  // A clock read that lags behind the newest entry sends nothing back.
  m_cache.ReleaseAged(1800);
  EXPECT_EQ(m_cache.KeptBlocks(), 1u);
  m_cache.ReleaseAged(2901);
  EXPECT_EQ(g_log.released, (std::set<void*>{old, recent}));
  EXPECT_EQ(m_cache.KeptBytes(), 0u);
}

}  // namespace
