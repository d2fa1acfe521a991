// Which allocator serves the process's malloc, found by name at the first
// call, so that the same code runs linked with jemalloc (tazrerun, the
// benchmarks, the memory tests), on glibc's heap (their twins) or under
// another allocator preloaded in front of them (a heap profiler's).
#pragma once

#include <cstddef>

namespace platform {

enum class EHeapAllocator {
  kOther,     // a sanitizer's, a profiler's or another preloaded allocator
  kJemalloc,  // jemalloc, whose mallctl is at hand
  kGlibc,     // glibc's own
};

using FMallctl = int (*)(const char*, void*, size_t*, void*, size_t);

struct SHeapAllocator {
  EHeapAllocator kind = EHeapAllocator::kOther;
  FMallctl mallctl = nullptr;  // jemalloc's; null for the others
};

const SHeapAllocator& HeapAllocator();

}  // namespace platform
