// The heap as tazrerun sets it up at start-up (platform::KeepFreedHeapForFrames):
// a block of a picture's size, or of the smallest size the settings map, is
// mapped by itself and goes back to the system when freed; a smaller one
// comes from the heap.  glibc only; the sanitizer's allocator keeps no such
// accounts.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/process.h"
#include "tests/support/sanitizers.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

#if defined(__GLIBC__) && !defined(TAZRE_TEST_ASAN)
// Bytes the allocator holds in blocks mapped by themselves.
size_t MappedBytes() { return mallinfo2().hblkhd; }
#endif

TEST(HeapSettings, PictureSizeBlocksAreMappedByThemselvesAndGoBackWhenFreed) {
#if !defined(__GLIBC__) || defined(TAZRE_TEST_ASAN)
  GTEST_SKIP() << "glibc's own allocator only";
#else
  platform::KeepFreedHeapForFrames();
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
    const size_t before = MappedBytes();
    void* block = std::malloc(c.bytes);
    ASSERT_NE(block, nullptr) << c.what;
    const size_t held = MappedBytes();
    std::free(block);
    const size_t after = MappedBytes();
    if (c.mapped) {
      EXPECT_GE(held, before + c.bytes) << c.what;
      EXPECT_EQ(after, before) << c.what;
    } else {
      EXPECT_EQ(held, before) << c.what;
    }
  }
#endif
}

}  // namespace
