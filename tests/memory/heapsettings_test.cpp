// The heap as tazrerun sets it up at start-up (platform::KeepFreedHeapForFrames,
// with the process's malloc front linked in, as in tazrerun): a block of a
// picture's size is mapped by itself, a freed one waits in the large-block
// cache for the next request of about its size and goes back to the system
// when none comes within a second, whatever the process does meanwhile; a
// smaller one comes from the heap.
// glibc only; the sanitizer's allocator keeps no such accounts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/largeblocks.h"
#include "platform/process.h"
#include "tests/support/buildpaths.h"
#include "tests/support/programrun.h"
#include "tests/support/sanitizers.h"
#include "tests/support/tempfolder.h"

#if defined(__GLIBC__)
#include <dlfcn.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

#if defined(__GLIBC__) && !defined(TAZRE_TEST_ASAN)
// Bytes the allocator holds in blocks mapped by themselves, kept ones
// included.
size_t MappedBytes() { return mallinfo2().hblkhd; }

// Bytes of the whole pages within [start, start + bytes) that are resident.
size_t ResidentBytes(const char* start, size_t bytes) {
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t first = (reinterpret_cast<uintptr_t>(start) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(page - 1);
  if (first >= end)
    return 0;
  std::vector<unsigned char> pages((end - first) / page);
  if (mincore(reinterpret_cast<void*>(first), end - first, pages.data()) != 0)
    return 0;
  size_t resident = 0;
  for (unsigned char state : pages)
    resident += (state & 1) ? page : 0;
  return resident;
}

// Calls the allocator through a volatile pointer, so that the compiler
// cannot pair a malloc with its free and leave both out.
void* (*volatile g_malloc)(size_t) = std::malloc;
void (*volatile g_free)(void*) = std::free;
#endif

class HeapSettings : public ::testing::Test {
protected:
  void SetUp() override {
#if !defined(__GLIBC__) || defined(TAZRE_TEST_ASAN)
    GTEST_SKIP() << "glibc's own allocator only";
#else
    platform::KeepFreedHeapForFrames();
    platform::ProcessLargeBlocks().ReleaseAll();
#endif
  }
  void TearDown() override { platform::ProcessLargeBlocks().ReleaseAll(); }
};

#if defined(__GLIBC__) && !defined(TAZRE_TEST_ASAN)

TEST_F(HeapSettings, PictureSizeBlocksAreMappedByThemselvesAndWaitForTheNextRequestWhenFreed) {
  struct SCase {
    const char* what;
    size_t bytes;
    bool mapped;
  };
  const SCase cases[] = {
      {"a 1280 x 720 picture", size_t{1280} * 720 * 4, true},
      {"a 320 x 180 picture", size_t{320} * 180 * 4, true},
      {"the smallest mapped block", platform::kLargeBlockBytes, true},
      {"a block below it", platform::kLargeBlockBytes / 2, false},
  };
  for (const SCase& c : cases) {
    platform::ProcessLargeBlocks().ReleaseAll();
    const size_t before = MappedBytes();
    void* block = g_malloc(c.bytes);
    ASSERT_NE(block, nullptr) << c.what;
    std::memset(block, 1, c.bytes);
    const size_t held = MappedBytes();
    g_free(block);
    if (!c.mapped) {
      EXPECT_EQ(held, before) << c.what;
      EXPECT_EQ(platform::ProcessLargeBlocks().KeptBlocks(), 0u) << c.what;
      continue;
    }
    EXPECT_GE(held, before + c.bytes) << c.what;
    // Kept: a request of the same size gets the same pages back.
    EXPECT_EQ(platform::ProcessLargeBlocks().KeptBlocks(), 1u) << c.what;
    void* again = g_malloc(c.bytes);
    EXPECT_EQ(again, block) << c.what;
    EXPECT_EQ(MappedBytes(), held) << c.what;
    g_free(again);
    // Released: the mapping goes back to the system.
    platform::ProcessLargeBlocks().ReleaseAll();
    EXPECT_EQ(MappedBytes(), before) << c.what;
  }
}

TEST_F(HeapSettings, AKeptBlockServesRequestsOfOtherSizesFromHalfToTwiceIt) {
  const size_t bytes = size_t{1280} * 720 * 4;
  char* block = static_cast<char*>(g_malloc(bytes));
  std::memset(block, 7, bytes);
  g_free(block);
  const uint64_t reused = platform::ProcessLargeBlocks().Reused();
  // A little larger, zeroed: the kept pages, and fresh ones after them.
  char* larger = static_cast<char*>(std::calloc(bytes + 100000, 1));
  ASSERT_NE(larger, nullptr);
  EXPECT_EQ(platform::ProcessLargeBlocks().Reused(), reused + 1);
  EXPECT_GE(malloc_usable_size(larger), bytes + 100000);
  bool zero = true;
  for (size_t i = 0; i < bytes + 100000; i += 4093)
    zero = zero && larger[i] == 0;
  EXPECT_TRUE(zero);
  g_free(larger);
  // Smaller: the same block as it is, pages and all; held in use past a
  // second, its pages past the request go back to the system (the
  // process's timer gives them back), the request's stay.
  const size_t request = bytes * 2 / 3;
  char* smaller = static_cast<char*>(g_malloc(request));
  EXPECT_EQ(smaller, larger);
  EXPECT_EQ(platform::ProcessLargeBlocks().Reused(), reused + 2);
  // Its owner is told it holds the request, to the end of its last page,
  // and what it writes up to there stays when the rest goes.
  const size_t told = malloc_usable_size(smaller);
  EXPECT_GE(told, request);
  EXPECT_LT(told, request + size_t(sysconf(_SC_PAGESIZE)));
  std::memset(smaller, 3, told);
  const size_t spare = bytes + 100000 - request;
  EXPECT_GE(ResidentBytes(smaller + request, spare), spare - 8192);
  const uint64_t deadline = platform::LargeBlockClock() + platform::kProcessLargeBlockLimits.keepMilliseconds + 2000;
  while (platform::ProcessLargeBlocks().NotedBlocks() != 0 && platform::LargeBlockClock() < deadline)
    usleep(20000);
  EXPECT_LE(ResidentBytes(smaller + request, spare), size_t{8192});
  EXPECT_GE(ResidentBytes(smaller, request), request - 8192);
  EXPECT_EQ(smaller[told - 1], 3);
  EXPECT_GE(malloc_usable_size(smaller), bytes + 100000);
  g_free(smaller);
  // Much smaller: not from a block more than twice its size.
  void* small = g_malloc(bytes / 3);
  EXPECT_EQ(platform::ProcessLargeBlocks().Reused(), reused + 2);
  g_free(small);
}

TEST_F(HeapSettings, MallocUsableSizeIsGlibcsForEveryBlockNotServedFromTheCache) {
  using FUsable = size_t (*)(void*);
  const auto glibcs = reinterpret_cast<FUsable>(dlsym(RTLD_NEXT, "malloc_usable_size"));
  ASSERT_NE(glibcs, nullptr);
  EXPECT_EQ(malloc_usable_size(nullptr), 0u);
  struct SCase {
    const char* what;
    size_t bytes;
    size_t alignment;  // 0: malloc
  };
  const SCase cases[] = {
      {"a small heap block", 24, 0},
      {"a heap block", 5000, 0},
      {"a mapped block", 200 * 1024 + 3, 0},
      {"a picture", size_t{1280} * 720 * 4, 0},
      {"a mapped block on a page", 300 * 1024, 4096},
      {"a mapped block on 64", 300 * 1024 + 8, 64},
  };
  for (const SCase& c : cases) {
    void* block = c.alignment ? memalign(c.alignment, c.bytes) : g_malloc(c.bytes);
    ASSERT_NE(block, nullptr) << c.what;
    EXPECT_EQ(malloc_usable_size(block), glibcs(block)) << c.what;
    EXPECT_GE(malloc_usable_size(block), c.bytes) << c.what;
    // Freed and served again at the same size: the request at least, and
    // no more than glibc's count (less while a whole page past the request
    // may still go back).
    g_free(block);
    void* again = c.alignment ? memalign(c.alignment, c.bytes) : g_malloc(c.bytes);
    EXPECT_GE(malloc_usable_size(again), c.bytes) << c.what;
    EXPECT_LE(malloc_usable_size(again), glibcs(again)) << c.what;
    g_free(again);
  }
}

TEST_F(HeapSettings, ReallocServesAGrowingBlockFromAKeptOneAndKeepsItsBytes) {
  const size_t bytes = size_t{1} << 20;
  void* kept = g_malloc(bytes);
  g_free(kept);
  const uint64_t reused = platform::ProcessLargeBlocks().Reused();
  // From nothing, as malloc.
  char* grown = static_cast<char*>(std::realloc(nullptr, bytes));
  EXPECT_EQ(grown, kept);
  EXPECT_EQ(platform::ProcessLargeBlocks().Reused(), reused + 1);
  g_free(grown);
  // From a heap block: its bytes move into the kept block.
  char* small = static_cast<char*>(g_malloc(1000));
  std::memset(small, 'q', 1000);
  grown = static_cast<char*>(std::realloc(small, bytes));
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(platform::ProcessLargeBlocks().Reused(), reused + 2);
  EXPECT_EQ(grown[0], 'q');
  EXPECT_EQ(grown[999], 'q');
  // To nothing: freed, and kept.
  EXPECT_EQ(std::realloc(grown, 0), nullptr);
  EXPECT_EQ(platform::ProcessLargeBlocks().KeptBlocks(), 1u);
}

TEST_F(HeapSettings, KeptBlocksStayWithinTheBoundsAndGoBackAfterASecondWithNothingElseHappening) {
  const platform::SLargeBlockLimits& limits = platform::kProcessLargeBlockLimits;
  platform::CLargeBlockCache& cache = platform::ProcessLargeBlocks();
  const size_t before = MappedBytes();
  // Twice the first bound in blocks of 8 MiB, all freed at once: the second
  // half is kept with its pages given back.
  const size_t bytes = size_t{8} << 20;
  std::vector<void*> blocks;
  for (size_t made = 0; made < 2 * limits.keptBytes; made += bytes) {
    blocks.push_back(g_malloc(bytes));
    std::memset(blocks.back(), 3, bytes);
  }
  for (void* block : blocks)
    g_free(block);
  EXPECT_LE(cache.KeptBytes(), limits.keptBytes);
  EXPECT_GE(cache.GivenBackBytes(), limits.keptBytes - bytes);
  EXPECT_LE(cache.GivenBackBytes(), limits.givenBackBytes);
  EXPECT_LE(MappedBytes(), before + limits.keptBytes + limits.givenBackBytes + bytes);
  // Requests of their size are served from them, those given back
  // included (the allocator's record of each block stays whole).
  const size_t kept = cache.KeptBlocks();
  const uint64_t reused = cache.Reused();
  for (void*& block : blocks) {
    block = g_malloc(bytes);
    std::memset(block, 4, bytes);
    EXPECT_GE(malloc_usable_size(block), bytes);
  }
  EXPECT_EQ(cache.Reused(), reused + kept);
  for (void* block : blocks)
    g_free(block);
  // Past the keeping time every block goes back with no large request, no
  // free and no present to send it: the process's timer does (it unmaps
  // them just after it takes them out of the cache).
  const uint64_t deadline = platform::LargeBlockClock() + limits.keepMilliseconds + 2000;
  while ((cache.KeptBlocks() != 0 || MappedBytes() != before) && platform::LargeBlockClock() < deadline)
    usleep(20000);
  EXPECT_EQ(cache.KeptBlocks(), 0u);
  EXPECT_EQ(MappedBytes(), before);
}

TEST_F(HeapSettings, AlignedRequestsOfTheGLDriverAreServedFromKeptBlocksOfTheirAlignment) {
  const size_t bytes = size_t{1024} * 1024 * 4;
  void* block = nullptr;
  ASSERT_EQ(posix_memalign(&block, 64, bytes), 0);
  g_free(block);
  const uint64_t reused = platform::ProcessLargeBlocks().Reused();
  void* again = nullptr;
  ASSERT_EQ(posix_memalign(&again, 64, bytes), 0);
  EXPECT_EQ(platform::ProcessLargeBlocks().Reused(), reused + 1);
  EXPECT_EQ(again, block);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(again) % 64, 0u);
  g_free(again);
  EXPECT_EQ(posix_memalign(&again, 3, bytes), EINVAL);
}

// Under a preloaded malloc (tests/plugins/preloadcount.cpp, as a heap
// profiler preloads its own): run by the test below in a child of this
// program, with TAZRE_HEAP_PRELOADED telling whether the calls must reach it.
TEST(HeapSettingsPreloaded, CallsReachThePreloadedMallocExactlyWhenTazreHeapIsGlibc) {
  const char* expected = std::getenv("TAZRE_HEAP_PRELOADED");
  if (!expected)
    GTEST_SKIP() << "run as a child by HeapSettings.AProfilerPreloadingItsMallocSeesEveryCallUnderTazreHeapGlibc";
  auto* calls = static_cast<unsigned long*>(dlsym(RTLD_DEFAULT, "tazre_preloaded_calls"));
  ASSERT_NE(calls, nullptr);
  platform::KeepFreedHeapForFrames();
  const unsigned long before = __atomic_load_n(calls, __ATOMIC_RELAXED);
  // malloc, free, calloc, realloc, posix_memalign, aligned_alloc, memalign,
  // small and large, and their frees: 22 calls.
  for (size_t bytes : {size_t{100}, size_t{1} << 20}) {
    g_free(g_malloc(bytes));
    g_free(std::calloc(1, bytes));
    g_free(std::realloc(g_malloc(bytes), 2 * bytes));
    void* aligned = nullptr;
    ASSERT_EQ(posix_memalign(&aligned, 64, bytes), 0);
    g_free(aligned);
  }
  g_free(aligned_alloc(64, 4096));
  g_free(memalign(64, 4096));
  const unsigned long reached = __atomic_load_n(calls, __ATOMIC_RELAXED) - before;
  if (std::strcmp(expected, "1") == 0)
    EXPECT_GE(reached, 22u);
  else
    EXPECT_EQ(reached, 0u);
}

TEST_F(HeapSettings, AProfilerPreloadingItsMallocSeesEveryCallUnderTazreHeapGlibc) {
  struct SCase {
    const char* heap;
    const char* preloaded;
  };
  for (const SCase& c : {SCase{"glibc", "1"}, SCase{"", "0"}, SCase{"earlier", "0"}}) {
    testsupport::CTempFolder folder("tazre-heap-preload");
    testsupport::SProgramStart start;
    ASSERT_TRUE(platform::ExecutablePath(start.program));
    start.arguments = {"--gtest_filter=HeapSettingsPreloaded.*"};
    start.folder = folder.HostPath();
    // The child runs its one test whichever shard this one runs in.
    start.unset = {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS"};
    start.set = {{"TAZRE_HEAP", c.heap},
                 {"TAZRE_HEAP_PRELOADED", c.preloaded},
                 {"LD_PRELOAD", std::string(TAZRE_PLUGIN_DIR) + "/preloadcount.so"}};
    const testsupport::SProgramRun run = testsupport::RunProgram(start);
    EXPECT_EQ(run.status, 0) << c.heap << ": " << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << c.heap << ": " << run.output;
  }
}

#endif

}  // namespace
