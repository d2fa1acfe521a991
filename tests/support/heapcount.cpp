/*
 * Tracks live and peak heap bytes in process-wide atomics that the sanitizer's malloc and free
 * hooks feed. The hooks add to the counts only while g_counting is set. Constructing a CHeapCount
 * installs the hooks once, resets both figures and starts counting; destroying it stops counting.
 */
#include "tests/support/heapcount.h"

#include <atomic>
#include <cstddef>

#include "tests/support/sanitizers.h"

#if defined(TAZRE_TEST_ASAN)
#include <sanitizer/allocator_interface.h>
#endif

namespace testsupport {

namespace {

std::atomic<bool> g_counting{false};
std::atomic<int64_t> g_live{0};
std::atomic<int64_t> g_peak{0};

[[maybe_unused]] void Grow(int64_t bytes) {
  const int64_t live = g_live.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  int64_t peak = g_peak.load(std::memory_order_relaxed);
  // Raises the peak only while live exceeds it; a failed exchange reloads peak, so concurrent
  // growth keeps the largest value.
  while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {}
}

#if defined(TAZRE_TEST_ASAN)
void OnMalloc(const volatile void*, size_t size) {
  if (g_counting.load(std::memory_order_relaxed))
    Grow(int64_t(size));
}

// Called before the block is released, while its size is still known.
void OnFree(const volatile void* block) {
  if (g_counting.load(std::memory_order_relaxed) && block)
    g_live.fetch_sub(int64_t(__sanitizer_get_allocated_size(block)), std::memory_order_relaxed);
}

bool InstallHooks() {
  // Installed at most once per process; the static keeps whether it succeeded.
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  return installed;
}
#else
bool InstallHooks() { return false; }
#endif

}  // namespace

bool CanCountHeap() { return InstallHooks(); }

CHeapCount::CHeapCount() {
  InstallHooks();
  g_live = 0;
  g_peak = 0;
  g_counting = true;
}

CHeapCount::~CHeapCount() { g_counting = false; }

int64_t CHeapCount::LiveBytes() const { return g_live.load(); }

int64_t CHeapCount::PeakBytes() const { return g_peak.load(); }

}  // namespace testsupport
