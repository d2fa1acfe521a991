// The per-thread block lists: which sizes they keep, how many, in what
// order blocks come back, and blocks crossing threads.
#include "base/blockcache.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

using memory::CBlockLists;
using memory::kBlockCacheMaxBlocks;
using memory::kBlockCacheSizes;

TEST(BlockLists, KeepABoundedNumberOfBlocksOfTheFirstSizes) {
  CBlockLists lists;
  EXPECT_EQ(lists.Take(64), nullptr) << "nothing kept yet";
  // The first sizes given back take the lists; a further size is refused.
  std::vector<void*> firsts;
  for (size_t k = 0; k < kBlockCacheSizes; ++k) {
    firsts.push_back(::operator new(16 * (k + 1)));
    EXPECT_TRUE(lists.Keep(firsts.back(), 16 * (k + 1))) << k;
  }
  void* stranger = ::operator new(1000);
  EXPECT_FALSE(lists.Keep(stranger, 1000)) << "no list left for a fifth size";
  ::operator delete(stranger);
  EXPECT_EQ(lists.Take(1000), nullptr);

  // A list takes kBlockCacheMaxBlocks blocks, then refuses.
  std::vector<void*> more;
  for (size_t i = 1; i < kBlockCacheMaxBlocks; ++i) {
    more.push_back(::operator new(16));
    ASSERT_TRUE(lists.Keep(more.back(), 16)) << i;
  }
  void* extra = ::operator new(16);
  EXPECT_FALSE(lists.Keep(extra, 16)) << "the list is full";
  ::operator delete(extra);
  EXPECT_EQ(lists.Count(16), kBlockCacheMaxBlocks);

  // Blocks come back last kept first, each of its own size.
  EXPECT_EQ(lists.Take(16), more.back());
  EXPECT_EQ(lists.Count(16), kBlockCacheMaxBlocks - 1);
  EXPECT_EQ(lists.Take(32), firsts[1]);
  EXPECT_EQ(lists.Take(32), nullptr);
  ::operator delete(more.back());
  ::operator delete(firsts[1]);
  // The rest is freed with the lists (the leak checker would tell).
}

TEST(BlockCache, BlocksServeTheirSizeAndMayBeFreedOnAnotherThread) {
  struct SRecord {
    int values[40];
  };
  memory::CCachedBlockAllocator<SRecord> allocator;
  std::vector<SRecord*> records;
  for (int i = 0; i < 100; ++i) {
    records.push_back(allocator.allocate(1));
    records.back()->values[39] = i;
  }
  // Freed on another thread: its own lists take them and free them at its end.
  std::thread other([&] {
    for (SRecord* record : records)
      allocator.deallocate(record, 1);
    EXPECT_EQ(memory::CachedBlockCount(sizeof(SRecord)), memory::IsBlockCacheOn() ? 100u : 0u);
  });
  other.join();
  EXPECT_EQ(memory::CachedBlockCount(sizeof(SRecord)), 0u) << "this thread kept none";

  // Given back here, a block serves the next request of its size.
  SRecord* record = allocator.allocate(1);
  allocator.deallocate(record, 1);
  SRecord* again = allocator.allocate(1);
  if (memory::IsBlockCacheOn())
    EXPECT_EQ(again, record);
  allocator.deallocate(again, 1);

  // Shared records made through the allocator.
  auto shared = std::allocate_shared<SRecord>(allocator);
  shared->values[0] = 7;
  EXPECT_EQ(shared->values[0], 7);
}

}  // namespace
