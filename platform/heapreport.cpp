#include "platform/heapreport.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/types.h>

// A sanitizer's allocator takes the place of every other and keeps no such
// counts.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define TAZRE_HEAP_COUNTED 1
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#undef TAZRE_HEAP_COUNTED
#endif
#endif
#endif

#if defined(TAZRE_HEAP_COUNTED)
#include <dlfcn.h>
#include <malloc.h>
#endif

namespace platform {

#if defined(TAZRE_HEAP_COUNTED)
namespace {

using FMallctl = int (*)(const char*, void*, size_t*, void*, size_t);

// Which allocator serves the process's malloc.  The count is looked up by
// name, so that the same code runs linked with jemalloc or without it.
enum class EAllocator { kOther, kJemalloc, kGlibc };

struct SAllocator {
  EAllocator kind = EAllocator::kOther;
  FMallctl mallctl = nullptr;
};

// The object that defines `symbol` as the dynamic linker finds it.
const void* ObjectOf(void* symbol) {
  Dl_info info{};
  return symbol && dladdr(symbol, &info) != 0 ? info.dli_fbase : nullptr;
}

SAllocator FindAllocator() {
  SAllocator found;
  void* malloc = dlsym(RTLD_DEFAULT, "malloc");
  const void* serving = ObjectOf(malloc);
  if (!serving)
    return found;
  // jemalloc's own entry point, in the object whose malloc is the process's
  // (a profiler preloaded in front of it hands its calls on to it, but then
  // the process's malloc is the profiler's: its count is left out).
  if (void* mallctl = dlsym(RTLD_DEFAULT, "mallctl"); mallctl && ObjectOf(mallctl) == serving) {
    found.kind = EAllocator::kJemalloc;
    found.mallctl = reinterpret_cast<FMallctl>(mallctl);
    return found;
  }
  if (ObjectOf(dlsym(RTLD_DEFAULT, "mallinfo2")) == serving)
    found.kind = EAllocator::kGlibc;
  return found;
}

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
#endif

#if defined(TAZRE_HEAP_COUNTED)
namespace {
const SAllocator& Allocator() {
  static const SAllocator allocator = FindAllocator();
  return allocator;
}
}  // namespace
#endif

uint64_t HeapBytesInUse() {
#if defined(TAZRE_HEAP_COUNTED)
  const SAllocator& allocator = Allocator();
  switch (allocator.kind) {
    case EAllocator::kJemalloc:
      return JemallocBytesInUse(allocator.mallctl);
    case EAllocator::kGlibc: {
      // mallinfo2 adds up every arena: uordblks is what their chunks hand
      // out, hblkhd what blocks mapped by themselves hold.
      const struct mallinfo2 info = mallinfo2();
      return uint64_t(info.uordblks) + uint64_t(info.hblkhd);
    }
    case EAllocator::kOther:
      break;
  }
#endif
  return 0;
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

namespace {
thread_local int t_holds = 0;
}  // namespace

CHeapHold::CHeapHold() {
  if (t_holds++ > 0)
    return;
#if defined(TAZRE_HEAP_COUNTED)
  const SAllocator& allocator = Allocator();
  if (allocator.kind != EAllocator::kJemalloc)
    return;
  size_t size = sizeof m_arena;
  if (allocator.mallctl("thread.arena", &m_arena, &size, nullptr, 0) != 0)
    return;
  const std::string name = "arena." + std::to_string(m_arena) + ".dirty_decay_ms";
  ssize_t was = 0;
  ssize_t never = -1;
  size = sizeof was;
  if (allocator.mallctl(name.c_str(), &was, &size, &never, sizeof never) != 0 || was < 0)
    return;
  m_decay = long(was);
  m_held = true;
#endif
}

CHeapHold::~CHeapHold() {
  if (--t_holds > 0 || !m_held)
    return;
#if defined(TAZRE_HEAP_COUNTED)
  // Setting the time again starts the arena's record of freed pages anew,
  // from now.
  const std::string name = "arena." + std::to_string(m_arena) + ".dirty_decay_ms";
  ssize_t decay = ssize_t(m_decay);
  Allocator().mallctl(name.c_str(), nullptr, nullptr, &decay, sizeof decay);
#endif
}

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
