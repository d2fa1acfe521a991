#include "platform/heapreport.h"

#include <cstdio>
#include <cstdlib>

#include "platform/largeblocks.h"

// A sanitizer's allocator takes glibc's place and keeps no such counts.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define TAZRE_HEAP_COUNTED 1
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#undef TAZRE_HEAP_COUNTED
#endif
#endif
#endif

#if defined(TAZRE_HEAP_COUNTED)
#include <malloc.h>
#endif

namespace platform {

uint64_t HeapBytesInUse() {
#if defined(TAZRE_HEAP_COUNTED)
  // mallinfo2 adds up every arena: uordblks is what their chunks hand out,
  // hblkhd what blocks mapped by themselves hold, kept ones included.
  const struct mallinfo2 info = mallinfo2();
  const uint64_t held = uint64_t(info.uordblks) + uint64_t(info.hblkhd);
  const CLargeBlockCache& cache = ProcessLargeBlocks();
  const uint64_t kept = uint64_t(cache.KeptBytes()) + uint64_t(cache.GivenBackBytes());
  return held > kept ? held - kept : 0;
#else
  return 0;
#endif
}

namespace {

struct SHeapReport {
  std::FILE* file = nullptr;
  uint64_t presents = 0;
};

SHeapReport& Report() {
  static SHeapReport report = [] {
    SHeapReport opened;
    if (const char* path = std::getenv("TAZRE_HEAP_REPORT"); path && *path)
      opened.file = std::fopen(path, "w");
    return opened;
  }();
  return report;
}

}  // namespace

void ReportHeapAtPresent() {
  SHeapReport& report = Report();
  if (!report.file)
    return;
  ++report.presents;
  // Written through at once: a run that ends by a kill keeps its lines.
  std::fprintf(report.file, "%llu %llu\n", static_cast<unsigned long long>(report.presents),
               static_cast<unsigned long long>(HeapBytesInUse()));
  std::fflush(report.file);
}

}  // namespace platform
