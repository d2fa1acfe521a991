// The slim reader/writer lock: writers exclude everybody, readers share, a
// writer gets the lock while readers keep coming, and the try forms answer
// what the lock's state is.
#include "base/slimlock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

namespace {

TEST(SlimReaderWriterLock, TryFormsFollowTheState) {
  common::CSlimReaderWriterLock lock;
  ASSERT_TRUE(lock.try_lock_shared());
  ASSERT_TRUE(lock.try_lock_shared()) << "readers share";
  EXPECT_FALSE(lock.try_lock()) << "a writer waits for the readers";
  lock.unlock_shared();
  lock.unlock_shared();
  ASSERT_TRUE(lock.try_lock());
  EXPECT_FALSE(lock.try_lock());
  EXPECT_FALSE(lock.try_lock_shared());
  lock.unlock();
  EXPECT_TRUE(lock.try_lock_shared());
  lock.unlock_shared();
}

// Writers update two words that readers must always see equal; every
// writer's updates count.  Readers run without pause, so the writers only
// finish when a waiting writer keeps new readers out.
TEST(SlimReaderWriterLock, WritersExcludeAndAreNotStarvedByReaders) {
  common::CSlimReaderWriterLock lock;
  int64_t first = 0, second = 0;
  std::atomic<bool> writing{true};
  std::atomic<int> torn{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r) {
    readers.emplace_back([&] {
      while (writing.load(std::memory_order_relaxed)) {
        std::shared_lock shared(lock);
        if (first != second)
          torn.fetch_add(1);
      }
    });
  }
  constexpr int kWriters = 3, kUpdates = 20000;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&] {
      for (int i = 0; i < kUpdates; ++i) {
        std::unique_lock exclusive(lock);
        ++first;
        ++second;
      }
    });
  }
  for (auto& t : writers)
    t.join();
  writing = false;
  for (auto& t : readers)
    t.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(first, int64_t(kWriters) * kUpdates);
  EXPECT_EQ(second, first);
  EXPECT_TRUE(lock.try_lock()) << "everything was given back";
}

}  // namespace
