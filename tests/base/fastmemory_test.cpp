/*
 * Checks the growth rules of CFastIntVector and CFastMemory: how much each one allocates on
 * PushBack or Resize, that growth keeps the old contents, and that a request too large to allocate
 * fails with the object unchanged. CFastMemory also has a position that growth and move assignment
 * leave alone. Move assignment hands the block to the target, empties the source and survives
 * moving an object onto itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "base/fastmemory.h"

namespace {

TEST(FastIntVector, PushBackGrowsByCountPlusOne) {
  memory::CFastIntVector vector;
  EXPECT_EQ(vector.Data(), nullptr);
  // Allocation after each push: 1, 3, 3, 7, 7, 7, 7, 15.
  const size_t expected[] = {1, 3, 3, 7, 7, 7, 7, 15};
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(vector.PushBack(i * 10));
    EXPECT_EQ(vector.Allocated(), expected[i]) << "after push " << i + 1;
  }
  ASSERT_EQ(vector.Size(), 8u);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(vector[i], i * 10) << "growth must keep the elements";
}

TEST(FastIntVector, ResizeGrowsByCountOnlyWhenShort) {
  struct Step {
    size_t count;
    size_t allocated;
  } steps[] = {
      {0, 0}, {4, 4}, {4, 4}, {2, 4}, {5, 9}, {9, 9}, {10, 19},
  };
  memory::CFastIntVector vector;
  for (const Step& step : steps) {
    ASSERT_TRUE(vector.Resize(step.count));
    EXPECT_EQ(vector.Size(), step.count);
    EXPECT_EQ(vector.Allocated(), step.allocated) << "resize to " << step.count;
  }
}

TEST(FastIntVector, AnImpossibleRequestFailsAndKeepsTheVector) {
  memory::CFastIntVector vector;
  ASSERT_TRUE(vector.PushBack(7));
  // SIZE_MAX / 2 elements cannot be allocated, so Resize fails, leaving the size, the allocation
  // and the element as before.
  EXPECT_FALSE(vector.Resize(SIZE_MAX / 2));
  EXPECT_EQ(vector.Size(), 1u);
  EXPECT_EQ(vector.Allocated(), 1u);
  EXPECT_EQ(vector[0], 7);
}

TEST(FastMemory, ResizeGrowsWhenNotBelowTheAllocation) {
  struct Step {
    size_t size;
    size_t allocated;
    const char* what;
  } steps[] = {
      {0, 0, "resize 0 on a fresh buffer allocates nothing"},
      {10, 10, "first growth gets the request"},
      {4, 10, "shrinking keeps the allocation"},
      {10, 20, "the exact allocation still grows"},
      {12, 20, "fits"},
      {100, 120, "a large request gets itself plus the old allocation"},
  };
  memory::CFastMemory buffer;
  for (const Step& step : steps) {
    ASSERT_TRUE(buffer.Resize(step.size)) << step.what;
    EXPECT_EQ(buffer.Size(), step.size) << step.what;
    EXPECT_EQ(buffer.Allocated(), step.allocated) << step.what;
    EXPECT_EQ(buffer.Data() == nullptr, step.allocated == 0) << step.what;
  }
}

TEST(FastMemory, GrowthKeepsContentsAndNeverTouchesThePosition) {
  memory::CFastMemory buffer;
  // The position is set before anything is allocated and must survive the growth that follows.
  buffer.SetPosition(3);
  ASSERT_TRUE(buffer.Resize(4));
  std::memcpy(buffer.Data(), "abcd", 4);
  ASSERT_TRUE(buffer.Resize(4000));
  EXPECT_EQ(std::memcmp(buffer.Data(), "abcd", 4), 0);
  EXPECT_EQ(buffer.Position(), 3u);
}

TEST(FastMemory, FailedGrowthKeepsTheBuffer) {
  memory::CFastMemory buffer;
  ASSERT_TRUE(buffer.Resize(4));
  std::memcpy(buffer.Data(), "abcd", 4);
  EXPECT_FALSE(buffer.Resize(SIZE_MAX - 2));
  EXPECT_EQ(buffer.Size(), 4u);
  EXPECT_EQ(buffer.Allocated(), 4u);
  EXPECT_EQ(std::memcmp(buffer.Data(), "abcd", 4), 0);
}

TEST(FastMemory, MoveHandsTheBlockOverAndKeepsPositions) {
  memory::CFastMemory source, target;
  ASSERT_TRUE(source.Resize(3));
  std::memcpy(source.Data(), "xyz", 3);
  source.SetPosition(2);
  ASSERT_TRUE(target.Resize(50));  // freed by the assignment (ASan would see a leak)
  target.SetPosition(9);

  target = std::move(source);
  EXPECT_EQ(target.Size(), 3u);
  EXPECT_EQ(target.Allocated(), 3u);
  EXPECT_EQ(std::memcmp(target.Data(), "xyz", 3), 0);
  // Each object keeps its own position through the move: the target stays at 9 and the source at
  // 2.
  EXPECT_EQ(target.Position(), 9u);
  EXPECT_EQ(source.Data(), nullptr);
  EXPECT_EQ(source.Size(), 0u);
  EXPECT_EQ(source.Allocated(), 0u);
  EXPECT_EQ(source.Position(), 2u);

  memory::CFastMemory& alias = target;
  // Moving an object onto itself must keep its block and contents.
  target = std::move(alias);
  EXPECT_EQ(target.Size(), 3u);
  EXPECT_EQ(std::memcmp(target.Data(), "xyz", 3), 0);
}

}  // namespace
