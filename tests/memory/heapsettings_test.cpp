// The heap as tazrerun has it: its allocator (platform/heap/), linked into
// this test program as into tazrerun, with the same options.  A block of a
// picture's size freed and asked for again soon comes back with its pages,
// freed memory goes back to the system within a few seconds with nothing
// else happening, the engine's count of the bytes in use follows what the
// program holds, and a malloc preloaded into the process (as a heap
// profiler preloads its own) sees every call.
// Not in the sanitizer build (tests/CMakeLists.txt): its allocator takes
// the place of every other.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/heapallocator.h"
#include "platform/heapcontrol.h"
#include "platform/heapreport.h"
#include "platform/process.h"
#include "tests/support/buildpaths.h"
#include "tests/support/programrun.h"
#include "tests/support/tempfolder.h"

#include <dlfcn.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Bytes of the whole pages within [start, start + bytes) that are resident.
size_t ResidentBytes(const void* start, size_t bytes) {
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

constexpr size_t kPicture = size_t{1280} * 720 * 4;

TEST(HeapSettings, APictureSizeBlockFreedAndAskedForAgainComesBackWithItsPages) {
  // A capture a frame, a voice line's samples, a 3D layer's target: the
  // next call of the same kind gets the pages the last one freed instead of
  // faulting in fresh ones.
  for (const size_t bytes : {kPicture, size_t{320} * 180 * 4, size_t{10} * 44100 * 4, size_t{26} << 20}) {
    char* block = static_cast<char*>(g_malloc(bytes));
    ASSERT_NE(block, nullptr) << bytes;
    std::memset(block, 1, bytes);
    g_free(block);
    char* again = static_cast<char*>(g_malloc(bytes));
    ASSERT_NE(again, nullptr) << bytes;
    EXPECT_GE(ResidentBytes(again, bytes), bytes - bytes / 16) << bytes << " bytes: fresh pages";
    g_free(again);
  }
}

TEST(HeapSettings, ABlockKeptLongGivesBackThePagesPastItsRequest) {
  // A 16 s sound's samples in memory a 30 s one's left: the block's size
  // class passes the request by more than a page, every page of it written.
  const size_t bytes = size_t{16} * 44100 * 4;
  for (const size_t written : {bytes, size_t{0}}) {
    char* block = static_cast<char*>(g_malloc(bytes));
    ASSERT_NE(block, nullptr);
    const size_t usable = malloc_usable_size(block);
    ASSERT_GE(usable, bytes + 2 * size_t(sysconf(_SC_PAGESIZE))) << "no spare page to give back";
    std::memset(block, 7, written ? usable : bytes);
    platform::GiveBackSparePages(block, bytes);
    // Whole pages: the block need not start on one.
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    EXPECT_EQ(ResidentBytes(block + bytes, usable - bytes), 0u);
    EXPECT_GE(ResidentBytes(block, bytes), bytes - 2 * page);
    EXPECT_EQ(block[0], 7);
    EXPECT_EQ(block[bytes - 1], 7);
    g_free(block);
  }
  platform::GiveBackSparePages(nullptr, bytes);
}

TEST(HeapSettings, FreedMemoryGoesBackToTheSystemWithNothingElseHappening) {
  // 64 MiB in blocks of a picture's size, written and freed, then no call
  // of the allocator at all from this thread: its own thread gives the
  // pages back about a second later.  The wait's bound is a hang's, not
  // the allocator's time.
  std::vector<char*> blocks;
  for (size_t made = 0; made < (size_t{64} << 20); made += kPicture) {
    blocks.push_back(static_cast<char*>(g_malloc(kPicture)));
    ASSERT_NE(blocks.back(), nullptr);
    std::memset(blocks.back(), 5, kPicture);
  }
  for (char* block : blocks)
    g_free(block);
  auto resident = [&] {
    size_t bytes = 0;
    for (const char* block : blocks)
      bytes += ResidentBytes(block, kPicture);
    return bytes;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (resident() > kPicture && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_LE(resident(), kPicture) << "of " << blocks.size() * kPicture << " bytes freed";
}

TEST(HeapSettings, AHoldKeepsThePagesFreedUnderItUntilItEnds) {
  // A load's frees under a hold: past the allocator's second they are
  // still resident, and the blocks made again get those pages; once the
  // hold ends, what stayed unused goes back as freed memory does.
  std::vector<char*> blocks;
  for (size_t made = 0; made < (size_t{64} << 20); made += kPicture) {
    blocks.push_back(static_cast<char*>(g_malloc(kPicture)));
    ASSERT_NE(blocks.back(), nullptr);
    std::memset(blocks.back(), 5, kPicture);
  }
  auto resident = [&](const std::vector<char*>& of) {
    size_t bytes = 0;
    for (const char* block : of)
      bytes += ResidentBytes(block, kPicture);
    return bytes;
  };
  const size_t freed = blocks.size() * kPicture;
  {
    platform::CHeapHold hold;
    {
      platform::CHeapHold nested;
    }
    for (char* block : blocks)
      g_free(block);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_GE(resident(blocks), freed - kPicture) << "given back under the hold";
    std::vector<char*> again;
    for (size_t i = 0; i < blocks.size() / 2; ++i) {
      again.push_back(static_cast<char*>(g_malloc(kPicture)));
      ASSERT_NE(again.back(), nullptr);
    }
    EXPECT_GE(resident(again), again.size() * kPicture - kPicture) << "made again on fresh pages";
    for (char* block : again)
      g_free(block);
  }
  // The wait's bound is a hang's, not the allocator's time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (resident(blocks) > kPicture && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_LE(resident(blocks), kPicture) << "of " << freed << " bytes freed";
}

TEST(HeapSettings, HoldsAndLongerKeepsAreCountedPerArenaWhicheverThreadEndsThem) {
  // The time the arena keeps freed pages, as each step leaves it: holds
  // keep them all, longer keeps three seconds, and the usual time comes
  // back when the last of either ends, in any order and on any thread.
  const long usual = platform::ThreadArenaDecayMs();
  ASSERT_GT(usual, 0);
  ASSERT_LT(usual, platform::kHeapKeepLongerMs);
  const platform::FMallctl mallctl = platform::HeapAllocator().mallctl;
  ASSERT_NE(mallctl, nullptr);
  unsigned arena = 0;
  size_t size = sizeof arena;
  ASSERT_EQ(mallctl("thread.arena", &arena, &size, nullptr, 0), 0);
  // Another thread on the same arena.
  auto onArena = [arena, mallctl](auto work) {
    std::thread([arena, mallctl, work] {
      unsigned same = arena;
      ASSERT_EQ(mallctl("thread.arena", nullptr, nullptr, &same, sizeof same), 0);
      work();
    }).join();
  };
  {
    auto hold = std::make_unique<platform::CHeapHold>();
    EXPECT_EQ(platform::ThreadArenaDecayMs(), -1);
    auto keep = std::make_unique<platform::CHeapKeepLonger>();
    EXPECT_EQ(platform::ThreadArenaDecayMs(), -1) << "a hold takes precedence";
    std::unique_ptr<platform::CHeapHold> other;
    onArena([&] { other = std::make_unique<platform::CHeapHold>(); });
    hold.reset();
    EXPECT_EQ(platform::ThreadArenaDecayMs(), -1) << "another thread's hold on the arena still lives";
    onArena([&] { other.reset(); });
    EXPECT_EQ(platform::ThreadArenaDecayMs(), platform::kHeapKeepLongerMs);
    {
      platform::CHeapKeepLonger nested;
    }
    EXPECT_EQ(platform::ThreadArenaDecayMs(), platform::kHeapKeepLongerMs);
    keep.reset();
    EXPECT_EQ(platform::ThreadArenaDecayMs(), usual);
  }
  // A keep ended on another thread than its own.
  auto keep = std::make_unique<platform::CHeapKeepLonger>();
  EXPECT_EQ(platform::ThreadArenaDecayMs(), platform::kHeapKeepLongerMs);
  std::thread([&] { keep.reset(); }).join();
  EXPECT_EQ(platform::ThreadArenaDecayMs(), usual);
}

// The calling thread's arena's own time, set as a user's MALLOC_CONF or
// another part of the program would set it; the time it had comes back
// when this ends.
class CArenaDecay {
public:
  explicit CArenaDecay(ssize_t decay) {
    const platform::FMallctl mallctl = platform::HeapAllocator().mallctl;
    unsigned arena = 0;
    size_t size = sizeof arena;
    if (!mallctl || mallctl("thread.arena", &arena, &size, nullptr, 0) != 0)
      return;
    m_name = "arena." + std::to_string(arena) + ".dirty_decay_ms";
    size = sizeof m_was;
    m_set = mallctl(m_name.c_str(), &m_was, &size, &decay, sizeof decay) == 0;
  }
  ~CArenaDecay() {
    if (m_set)
      platform::HeapAllocator().mallctl(m_name.c_str(), nullptr, nullptr, &m_was, sizeof m_was);
  }
  bool Set() const { return m_set; }

private:
  std::string m_name;
  ssize_t m_was = 0;
  bool m_set = false;
};

TEST(HeapSettings, ALongerKeepOnlyLengthensATimeBetweenZeroAndItsOwn) {
  // A time of 0 gives pages back at every free and stays so (neither a keep
  // nor a hold turns it into a keep); a time shorter than the keep's is
  // lengthened to it; a longer one stays.
  struct SCase {
    ssize_t own;
    long underKeep;
    long underHold;
  };
  const SCase cases[] = {
      {0, 0, 0},
      {1, platform::kHeapKeepLongerMs, -1},
      {750, platform::kHeapKeepLongerMs, -1},
      {platform::kHeapKeepLongerMs + 2000, platform::kHeapKeepLongerMs + 2000, -1},
  };
  for (const SCase& c : cases) {
    const CArenaDecay own(c.own);
    ASSERT_TRUE(own.Set());
    ASSERT_EQ(platform::ThreadArenaDecayMs(), c.own);
    {
      platform::CHeapKeepLonger keep;
      EXPECT_EQ(platform::ThreadArenaDecayMs(), c.underKeep) << "own time " << c.own << " under a keep";
      platform::CHeapHold hold;
      EXPECT_EQ(platform::ThreadArenaDecayMs(), c.underHold) << "own time " << c.own << " under a hold";
    }
    EXPECT_EQ(platform::ThreadArenaDecayMs(), c.own) << "own time " << c.own << " after the keep";
  }
}

TEST(HeapSettings, PagesKeptLongerStillGoBackWhileTheKeepLives) {
  // A game that stops drawing a view in the middle of a change of size
  // never ends its keep: what it freed goes back all the same.
  std::vector<char*> blocks;
  for (size_t made = 0; made < (size_t{64} << 20); made += kPicture) {
    blocks.push_back(static_cast<char*>(g_malloc(kPicture)));
    ASSERT_NE(blocks.back(), nullptr);
    std::memset(blocks.back(), 5, kPicture);
  }
  size_t resident = 0;
  platform::CHeapKeepLonger keep;
  for (char* block : blocks)
    g_free(block);
  // The wait's bound is a hang's, not the allocator's time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    resident = 0;
    for (const char* block : blocks)
      resident += ResidentBytes(block, kPicture);
  } while (resident > kPicture && std::chrono::steady_clock::now() < deadline);
  EXPECT_LE(resident, kPicture) << "of " << blocks.size() * kPicture << " bytes freed";
}

TEST(HeapSettings, TheBytesInUseFollowWhatTheProgramHolds) {
  // Held on this thread and on another (whose cache of freed blocks the
  // count leaves out), small and large.
  struct SCase {
    const char* what;
    size_t bytes;
    size_t count;
  };
  const SCase cases[] = {
      {"small blocks", 100, 10000},
      {"blocks of a page", 4096, 500},
      {"pictures", kPicture, 4},
  };
  for (const SCase& c : cases)
    for (const bool otherThread : {false, true}) {
      std::vector<void*> blocks(c.count);
      const int64_t before = int64_t(platform::HeapBytesInUse());
      auto make = [&] {
        for (void*& block : blocks)
          block = g_malloc(c.bytes);
      };
      if (otherThread)
        std::thread(make).join();
      else
        make();
      const int64_t held = int64_t(platform::HeapBytesInUse()) - before;
      const int64_t asked = int64_t(c.bytes * c.count);
      // The allocator rounds each request up to its size class (at most a
      // quarter more); the rest of the program moves the count by a little.
      EXPECT_GE(held, asked - (64 << 10)) << c.what << (otherThread ? " on another thread" : "");
      EXPECT_LE(held, asked + asked / 4 + (64 << 10)) << c.what << (otherThread ? " on another thread" : "");
      for (void* block : blocks)
        g_free(block);
      const int64_t left = int64_t(platform::HeapBytesInUse()) - before;
      EXPECT_LE(left, 64 << 10) << c.what << (otherThread ? " on another thread" : "");
    }
}

// Under a user's MALLOC_CONF (the options of the test below): run by it in
// a child of this program, since jemalloc reads its options at the
// process's first allocation.
constexpr size_t kUsersOversize = size_t{32} << 20;

TEST(HeapSettingsUsersOptions, TheUsersOptionsHoldOnEveryArena) {
  if (!std::getenv("TAZRE_HEAP_USERS_OPTIONS"))
    GTEST_SKIP() << "run as a child by HeapSettings.AUsersMallocConfIsLeftAsGiven";
  const platform::FMallctl mallctl = platform::HeapAllocator().mallctl;
  ASSERT_NE(mallctl, nullptr);
  auto read = [mallctl](const std::string& name) {
    size_t value = 0;
    size_t size = sizeof value;
    EXPECT_EQ(mallctl(name.c_str(), &value, &size, nullptr, 0), 0) << name;
    return value;
  };
  ASSERT_EQ(read("opt.oversize_threshold"), kUsersOversize);
  // The first arena (the main thread's, made before the options were read)
  // and one made later on another thread.
  EXPECT_EQ(read("arena.0.oversize_threshold"), kUsersOversize);
  std::thread([&] {
    g_free(g_malloc(100));
    unsigned arena = 0;
    size_t size = sizeof arena;
    ASSERT_EQ(mallctl("thread.arena", &arena, &size, nullptr, 0), 0);
    EXPECT_EQ(read("arena." + std::to_string(arena) + ".oversize_threshold"), kUsersOversize);
  }).join();
  // dirty_decay_ms:0 stays 0 under the engine's keeps and holds.
  ASSERT_EQ(platform::ThreadArenaDecayMs(), 0);
  platform::CHeapKeepLonger keep;
  EXPECT_EQ(platform::ThreadArenaDecayMs(), 0);
  platform::CHeapHold hold;
  EXPECT_EQ(platform::ThreadArenaDecayMs(), 0);
}

TEST(HeapSettings, AUsersMallocConfIsLeftAsGiven) {
  // Without one, no block is oversize on the first arena either.
  size_t own = 0;
  size_t size = sizeof own;
  ASSERT_NE(platform::HeapAllocator().mallctl, nullptr);
  ASSERT_EQ(platform::HeapAllocator().mallctl("arena.0.oversize_threshold", &own, &size, nullptr, 0), 0);
  EXPECT_GE(own, size_t{1} << 40);
  testsupport::CTempFolder folder("tazre-heap-options");
  testsupport::SProgramStart start;
  ASSERT_TRUE(platform::ExecutablePath(start.program));
  start.arguments = {"--gtest_filter=HeapSettingsUsersOptions.*"};
  start.folder = folder.HostPath();
  start.unset = {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS"};
  start.set = {{"TAZRE_HEAP_USERS_OPTIONS", "1"},
               {"MALLOC_CONF", "oversize_threshold:" + std::to_string(kUsersOversize) + ",dirty_decay_ms:0"}};
  const testsupport::SProgramRun run = testsupport::RunProgram(start);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
}

// Under a preloaded malloc (tests/plugins/preloadcount.cpp, as a heap
// profiler preloads its own): run by the test below in a child of this
// program.
TEST(HeapSettingsPreloaded, EveryCallReachesThePreloadedMalloc) {
  if (!std::getenv("TAZRE_HEAP_PRELOADED"))
    GTEST_SKIP() << "run as a child by HeapSettings.AProfilerPreloadingItsMallocSeesEveryCall";
  auto* calls = static_cast<unsigned long*>(dlsym(RTLD_DEFAULT, "tazre_preloaded_calls"));
  ASSERT_NE(calls, nullptr);
  const unsigned long before = __atomic_load_n(calls, __ATOMIC_RELAXED);
  // malloc, free, calloc, realloc, posix_memalign, aligned_alloc, memalign,
  // small and large, and their frees: 22 calls; new and delete of both
  // sizes, through malloc and free (the allocator's own operator new must
  // not take them): 4 more.
  for (size_t bytes : {size_t{100}, size_t{1} << 20}) {
    g_free(g_malloc(bytes));
    g_free(std::calloc(1, bytes));
    g_free(std::realloc(g_malloc(bytes), 2 * bytes));
    void* aligned = nullptr;
    ASSERT_EQ(posix_memalign(&aligned, 64, bytes), 0);
    g_free(aligned);
    auto made = std::make_unique<std::vector<char>>(bytes);
    EXPECT_EQ(made->size(), bytes);
  }
  g_free(aligned_alloc(64, 4096));
  g_free(memalign(64, 4096));
  EXPECT_GE(__atomic_load_n(calls, __ATOMIC_RELAXED) - before, 26u);
  // The engine's count is the allocator's, which a preloaded one replaces:
  // it says nothing rather than a wrong figure.
  EXPECT_EQ(platform::HeapBytesInUse(), 0u);
}

TEST(HeapSettings, AProfilerPreloadingItsMallocSeesEveryCall) {
  testsupport::CTempFolder folder("tazre-heap-preload");
  testsupport::SProgramStart start;
  ASSERT_TRUE(platform::ExecutablePath(start.program));
  start.arguments = {"--gtest_filter=HeapSettingsPreloaded.*"};
  start.folder = folder.HostPath();
  // The child runs its one test whichever shard this one runs in.
  start.unset = {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS"};
  start.set = {{"TAZRE_HEAP_PRELOADED", "1"}, {"LD_PRELOAD", std::string(TAZRE_PLUGIN_DIR) + "/preloadcount.so"}};
  const testsupport::SProgramRun run = testsupport::RunProgram(start);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
}

}  // namespace
