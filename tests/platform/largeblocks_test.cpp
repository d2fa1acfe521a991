// The large-block cache on a backend of its own: which kept block serves a
// request, how it is resized, and what goes back when (limits, age, the
// blocks kept with their pages given back).
#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/largeblocks.h"

namespace {

constexpr size_t kKiB = 1024;

// Blocks from the C allocator; the backend counts what it is asked.
struct SBackendLog {
  int resizes = 0;
  std::set<void*> released;
  std::vector<void*> givenBack;
  std::vector<std::pair<uintptr_t, size_t>> dropped;  // start, bytes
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
void LoggedGiveBack(void* block, size_t) { g_log.givenBack.push_back(block); }
void LoggedDrop(void* start, size_t bytes) { g_log.dropped.emplace_back(reinterpret_cast<uintptr_t>(start), bytes); }

// No page dropping: a block served with room to spare is cut at once.
constexpr platform::SLargeBlockBackend kBackend = {LoggedResize, LoggedRelease, nullptr, nullptr};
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

TEST_F(LargeBlockCache, ABlockServedWithRoomToSpareGivesTheSparePagesBackOnceInUseForItsTime) {
  // Dropping pages: served as it is, noted, and the whole pages past the
  // request go back once it has been in use past the keeping time; a block
  // freed or resized by its owner before that keeps them.
  constexpr platform::SLargeBlockBackend kDropping = {LoggedResize, LoggedRelease, nullptr, LoggedDrop};
  platform::CLargeBlockCache cache(kDropping, kLimits);
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  struct SCase {
    const char* what;
    size_t kept;     // KiB
    size_t request;  // bytes
    int end;         // 0: held past its time, 1: freed, 2: resized by its owner
    bool dropped;
  };
  const SCase cases[] = {
      {"held past its time", 1000, 600 * kKiB + 5, 0, true},
      {"freed within its time", 1000, 600 * kKiB, 1, false},
      {"resized by its owner", 1000, 600 * kKiB, 2, false},
      {"less than a page to spare", 600, 600 * kKiB - 100, 0, false},
  };
  for (const SCase& c : cases) {
    g_log = {};
    void* block = std::malloc(c.kept * kKiB);
    ASSERT_TRUE(cache.Keep(block, c.kept * kKiB, 10)) << c.what;
    bool noted = false;
    void* served = cache.Take(c.request, 0, 20, &noted);
    ASSERT_EQ(served, block) << c.what;
    EXPECT_EQ(g_log.resizes, 0) << c.what;
    EXPECT_EQ(noted, c.dropped || c.end != 0) << c.what;
    EXPECT_EQ(cache.NotedBlocks(), noted ? 1u : 0u) << c.what;
    if (noted)
      EXPECT_EQ(cache.NextAgedAt(), 1021u) << c.what;
    // While noted, its owner is told it holds the bytes up to the first
    // page that will go; its whole size again once nothing of it will.
    const auto start = reinterpret_cast<uintptr_t>(served);
    const uintptr_t firstSpare = (start + c.request + page - 1) & ~(page - 1);
    EXPECT_EQ(cache.UsableBytes(served, c.kept * kKiB),
              noted ? std::min(c.kept * kKiB, size_t(firstSpare - start)) : c.kept * kKiB)
        << c.what;
    if (c.end == 1) {
      ASSERT_TRUE(cache.Keep(served, c.kept * kKiB, 500)) << c.what;
    } else if (c.end == 2) {
      cache.Forget(served);
    }
    EXPECT_EQ(cache.NotedBlocks(), c.dropped ? 1u : 0u) << c.what;
    // Within its time nothing goes; past it, the pages from the one after
    // the request's end to the block's last whole one.
    cache.ReleaseAged(1020);
    EXPECT_TRUE(g_log.dropped.empty()) << c.what;
    cache.ReleaseAged(1021);
    EXPECT_EQ(cache.NotedBlocks(), 0u) << c.what;
    EXPECT_EQ(cache.UsableBytes(served, c.kept * kKiB), c.kept * kKiB) << c.what;
    if (c.dropped) {
      const uintptr_t end = (start + c.kept * kKiB) & ~(page - 1);
      EXPECT_EQ(g_log.dropped, (std::vector<std::pair<uintptr_t, size_t>>{{firstSpare, size_t(end - firstSpare)}}))
          << c.what;
    } else {
      EXPECT_TRUE(g_log.dropped.empty()) << c.what;
    }
    cache.ReleaseAll();
    if (c.end != 1)
      std::free(served);
  }

  // The spare pages count against the bound with the kept blocks, and the
  // notes are kMaxServed at most: past either, a block served with room to
  // spare is cut at once instead.
  struct SFull {
    const char* what;
    platform::SLargeBlockLimits limits;
    size_t noted;
  };
  const SFull full[] = {
      {"the bound", kLimits, kLimits.keptBytes / (112 * kKiB)},
      {"the notes", {128 * kKiB, 8 * 1024 * kKiB, 1024 * 1024 * kKiB, 1000, 0}, platform::CLargeBlockCache::kMaxServed},
  };
  for (const SFull& c : full) {
    g_log = {};
    platform::CLargeBlockCache limited(kDropping, c.limits);
    std::vector<void*> served;
    for (size_t i = 0; i < c.noted + 3; ++i) {
      // On a page: the 112 KiB past the request are 28 whole pages.
      ASSERT_TRUE(limited.Keep(std::aligned_alloc(4096, 512 * kKiB), 512 * kKiB, 30)) << c.what << i;
      served.push_back(limited.Take(400 * kKiB, 0, 30));
    }
    EXPECT_EQ(limited.NotedBlocks(), c.noted) << c.what;
    EXPECT_EQ(limited.NotedSlackBytes(), c.noted * 112 * kKiB) << c.what;
    EXPECT_EQ(g_log.resizes, 3) << c.what;
    EXPECT_LT(malloc_usable_size(served.back()), 400 * kKiB + 4 * kKiB) << c.what;
    limited.ReleaseAll();
    for (void* block : served)
      std::free(block);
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
  constexpr platform::SLargeBlockBackend kInert = {[](void* block, size_t) { return block; }, [](void*) {}, nullptr,
                                                   nullptr};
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
  constexpr platform::SLargeBlockBackend kMoving = {SMovingBackend::Resize, SMovingBackend::Release, nullptr, nullptr};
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
  constexpr platform::SLargeBlockBackend kGiving = {LoggedResize, LoggedRelease, LoggedGiveBack, nullptr};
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
