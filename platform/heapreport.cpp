#include "platform/heapreport.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/heapallocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

namespace {

uint64_t JemallocBytesInUse(FMallctl mallctl) {
  // The statistics are a snapshot, taken anew at each new epoch.
  uint64_t epoch = 1;
  size_t epochSize = sizeof epoch;
  if (mallctl("epoch", &epoch, &epochSize, &epoch, epochSize) != 0)
    return 0;
  size_t allocated = 0;
  size_t size = sizeof allocated;
  if (mallctl("stats.allocated", &allocated, &size, nullptr, 0) != 0)
    return 0;
  // Blocks the threads' caches hold for their next requests count as
  // allocated there; they are free for the program.
  size_t cached = 0;
  size = sizeof cached;
  if (mallctl("stats.arenas.4096.tcache_bytes", &cached, &size, nullptr, 0) != 0)
    cached = 0;
  return allocated > cached ? allocated - cached : 0;
}

}  // namespace

uint64_t HeapBytesInUse() {
  const SHeapAllocator& allocator = HeapAllocator();
  switch (allocator.kind) {
    case EHeapAllocator::kJemalloc:
      return JemallocBytesInUse(allocator.mallctl);
    case EHeapAllocator::kGlibc: {
#if defined(__GLIBC__)
      // mallinfo2 adds up every arena: uordblks is what their chunks hand
      // out, hblkhd what blocks mapped by themselves hold.
      const struct mallinfo2 info = mallinfo2();
      return uint64_t(info.uordblks) + uint64_t(info.hblkhd);
#else
      break;
#endif
    }
    case EHeapAllocator::kOther:
      break;
  }
  return 0;
}

namespace {

// A block kept by the planted leak, the one kept before it at its start.
struct SPlanted {
  SPlanted* previous;
};

struct SHeapReport {
  std::FILE* file = nullptr;
  uint64_t presents = 0;
  size_t plantedBytes = 0;
  SPlanted* planted = nullptr;
};

SHeapReport& Report() {
  static SHeapReport report = [] {
    SHeapReport opened;
    if (const char* path = std::getenv("TAZRE_HEAP_REPORT"); path && *path)
      opened.file = std::fopen(path, "w");
    if (const char* bytes = std::getenv("TAZRE_HEAP_PLANTED_LEAK"); bytes && *bytes)
      opened.plantedBytes = size_t(std::clamp(std::atoll(bytes), 0LL, 1LL << 20));
    return opened;
  }();
  return report;
}

// Keeps `bytes` more, written, in a chain no one frees.
void Plant(SHeapReport& report, size_t bytes) {
  auto* block = static_cast<SPlanted*>(std::malloc(std::max(bytes, sizeof(SPlanted))));
  if (!block)
    return;
  std::memset(static_cast<void*>(block), 0x5a, bytes);
  block->previous = report.planted;
  report.planted = block;
}

}  // namespace

void ReportHeapAtPresent() {
  SHeapReport& report = Report();
  if (!report.file)
    return;
  if (report.plantedBytes > 0)
    Plant(report, report.plantedBytes);
  ++report.presents;
  // Written through at once: a run that ends by a kill keeps its lines.
  std::fprintf(report.file, "%llu %llu\n", static_cast<unsigned long long>(report.presents),
               static_cast<unsigned long long>(HeapBytesInUse()));
  std::fflush(report.file);
}

}  // namespace platform
