#include "platform/heapallocator.h"

// A sanitizer's allocator takes the place of every other.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define TAZRE_HEAP_KNOWN 1
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#undef TAZRE_HEAP_KNOWN
#endif
#endif
#endif

#if defined(TAZRE_HEAP_KNOWN)
#include <dlfcn.h>
#endif

namespace platform {

namespace {

#if defined(TAZRE_HEAP_KNOWN)
// The object that defines `symbol` as the dynamic linker finds it.
const void* ObjectOf(void* symbol) {
  Dl_info info{};
  return symbol && dladdr(symbol, &info) != 0 ? info.dli_fbase : nullptr;
}
#endif

SHeapAllocator FindAllocator() {
  SHeapAllocator found;
#if defined(TAZRE_HEAP_KNOWN)
  void* malloc = dlsym(RTLD_DEFAULT, "malloc");
  const void* serving = ObjectOf(malloc);
  if (!serving)
    return found;
  // jemalloc's own entry point, in the object whose malloc is the process's
  // (a profiler preloaded in front of it hands its calls on to it, but then
  // the process's malloc is the profiler's, and jemalloc is left alone).
  if (void* mallctl = dlsym(RTLD_DEFAULT, "mallctl"); mallctl && ObjectOf(mallctl) == serving) {
    found.kind = EHeapAllocator::kJemalloc;
    found.mallctl = reinterpret_cast<FMallctl>(mallctl);
    return found;
  }
  if (ObjectOf(dlsym(RTLD_DEFAULT, "mallinfo2")) == serving)
    found.kind = EHeapAllocator::kGlibc;
#endif
  return found;
}

}  // namespace

const SHeapAllocator& HeapAllocator() {
  static const SHeapAllocator allocator = FindAllocator();
  return allocator;
}

}  // namespace platform
