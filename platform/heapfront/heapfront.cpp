// The process's malloc, in front of glibc's: every request and free goes on
// to glibc's allocator, except that, once large-block reuse is on
// (platform::KeepFreedHeapForFrames), a freed block that glibc mapped by
// itself waits in the process's large-block cache (platform/largeblocks.h),
// and a large request is served from there when a kept block of about its
// size is there.  Every block stays one of glibc's, so realloc and the
// rest work on them unchanged; malloc_usable_size tells a block served with
// room to spare only the bytes that stay its owner's while the cache may
// still give the pages past its request back (platform/largeblocks.h).
//
// With TAZRE_HEAP=glibc the front steps out of the way: every call goes on
// to the malloc the dynamic linker finds after this program's, a heap
// profiler's that was preloaded (heaptrack and the like), or else glibc's,
// so that such a tool sees every allocation of the process.  Until the
// environment can be read (the dynamic linker's and the C library's own
// start-up) calls go to glibc's directly; a block made then may be freed
// by the next malloc's free, which passes it on to glibc's.
//
// Linked into tazrerun and the benchmarks only, never beside a sanitizer
// (whose allocator replaces glibc's): a program links this file, and the
// definitions below take the place of glibc's for the whole process,
// the libraries it loads (the GL driver among them) included.
#include <cstddef>  // for __GLIBC__

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TAZRE_HEAPFRONT_OFF 1
#endif
#endif
#else
#define TAZRE_HEAPFRONT_OFF 1
#endif

#if !defined(TAZRE_HEAPFRONT_OFF)

#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/largeblocks.h"

extern "C" {
void* __libc_malloc(size_t bytes);
void __libc_free(void* block);
void* __libc_calloc(size_t count, size_t size);
void* __libc_memalign(size_t alignment, size_t bytes);
void* __libc_realloc(void* block, size_t bytes);
}

namespace {

// ---- stepping out of the way -----------------------------------------------

struct SNextMalloc {
  void* (*malloc)(size_t);
  void (*free)(void*);
  void* (*calloc)(size_t, size_t);
  void* (*realloc)(void*, size_t);
  void* (*memalign)(size_t, size_t);
  void* (*aligned_alloc)(size_t, size_t);
  int (*posix_memalign)(void**, size_t, size_t);
  size_t (*malloc_usable_size)(void*);
};

enum EMode : int { kUndecided, kDeciding, kFront, kForward };
constinit std::atomic<int> g_mode{kUndecided};
constinit SNextMalloc g_next = {};

template <typename F>
bool Next(F& function, const char* name) {
  function = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
  return function != nullptr;
}

// Reads TAZRE_HEAP once the environment is there; a call made while the
// choice is being made (dlsym may allocate) is the front's, with reuse off
// as it is until start-up turns it on.
int Decide() {
  if (environ == nullptr)
    return kFront;
  int mode = kUndecided;
  if (!g_mode.compare_exchange_strong(mode, kDeciding))
    return mode == kDeciding ? kFront : mode;
  const char* heap = std::getenv("TAZRE_HEAP");
  SNextMalloc next{};
  const bool forward = heap && std::strcmp(heap, "glibc") == 0 && Next(next.malloc, "malloc") &&
                       Next(next.free, "free") && Next(next.calloc, "calloc") && Next(next.realloc, "realloc") &&
                       Next(next.memalign, "memalign") && Next(next.aligned_alloc, "aligned_alloc") &&
                       Next(next.posix_memalign, "posix_memalign") &&
                       Next(next.malloc_usable_size, "malloc_usable_size");
  if (forward)
    g_next = next;
  g_mode.store(forward ? kForward : kFront, std::memory_order_release);
  return forward ? kForward : kFront;
}

bool Forwarded() {
  const int mode = g_mode.load(std::memory_order_acquire);
  if (mode == kUndecided)
    return Decide() == kForward;
  return mode == kForward;
}

// ---- the front -------------------------------------------------------------

// glibc keeps a block's size just before it, the bit of value 2 set when
// the block is a mapping of its own: only those are kept (a block from the
// heap goes back to the heap, where the next request finds it).
bool IsMappedBlock(void* block) { return (static_cast<const size_t*>(block)[-1] & 2) != 0; }

// What glibc's malloc_usable_size gives for a mapped block: its mapping
// less the two words before the block.
size_t MappedUsable(void* block) { return (static_cast<const size_t*>(block)[-1] & ~size_t{7}) - 2 * sizeof(size_t); }

// glibc's own malloc_usable_size, for heap blocks (this program's takes its
// name).
size_t GlibcUsable(void* block) {
  using FUsable = size_t (*)(void*);
  static constinit std::atomic<FUsable> glibcs{nullptr};
  FUsable usable = glibcs.load(std::memory_order_acquire);
  if (!usable) {
    usable = reinterpret_cast<FUsable>(dlsym(RTLD_NEXT, "malloc_usable_size"));
    if (!usable)
      return 0;
    glibcs.store(usable, std::memory_order_release);
  }
  return usable(block);
}

void* TakeKept(size_t bytes, size_t alignment) {
  if (bytes < platform::kLargeBlockBytes || !platform::LargeBlockReuse())
    return nullptr;
  return platform::TakeKeptLargeBlock(bytes, alignment);
}

void* AlignedBlock(size_t alignment, size_t bytes) {
  // A page or less survives the move of a mapping; larger alignments are
  // left to glibc.
  if (alignment <= 4096)
    if (void* block = TakeKept(bytes, alignment))
      return block;
  return __libc_memalign(alignment, bytes);
}

}  // namespace

extern "C" {

void* malloc(size_t bytes) {
  if (Forwarded())
    return g_next.malloc(bytes);
  if (void* block = TakeKept(bytes, 0))
    return block;
  return __libc_malloc(bytes);
}

void free(void* block) {
  if (Forwarded()) {
    g_next.free(block);
    return;
  }
  if (!block)
    return;
  if (IsMappedBlock(block)) {
    if (platform::LargeBlockReuse() && platform::KeepFreedLargeBlock(block, MappedUsable(block)))
      return;
    // A block served while reuse was on may still be noted for the return
    // of its spare pages (KeepFreedLargeBlock drops the note itself).
    platform::ForgetServedLargeBlock(block);
  }
  __libc_free(block);
}

void* calloc(size_t count, size_t size) {
  if (Forwarded())
    return g_next.calloc(count, size);
  if (size != 0 && count > SIZE_MAX / size) {
    errno = ENOMEM;
    return nullptr;
  }
  const size_t bytes = count * size;
  if (void* block = TakeKept(bytes, 0)) {
    std::memset(block, 0, bytes);
    return block;
  }
  return __libc_calloc(count, size);
}

void* realloc(void* block, size_t bytes) {
  if (Forwarded())
    return g_next.realloc(block, bytes);
  if (!block)
    return malloc(bytes);
  if (bytes == 0) {
    free(block);
    return nullptr;
  }
  // A heap block grown past the threshold moves into a kept block of its
  // new size when there is one; a mapped block is resized by the system,
  // its note as a served block dropped first (its spare pages are then its
  // owner's to grow into).
  if (!IsMappedBlock(block)) {
    const size_t usable = GlibcUsable(block);
    if (bytes > usable)
      if (void* moved = TakeKept(bytes, 0)) {
        std::memcpy(moved, block, usable);
        __libc_free(block);
        return moved;
      }
  } else {
    platform::ForgetServedLargeBlock(block);
  }
  return __libc_realloc(block, bytes);
}

size_t malloc_usable_size(void* block) {
  if (Forwarded())
    return g_next.malloc_usable_size(block);
  if (!block)
    return 0;
  if (!IsMappedBlock(block))
    return GlibcUsable(block);
  return platform::ServedLargeBlockUsable(block, MappedUsable(block));
}

void* memalign(size_t alignment, size_t bytes) {
  if (Forwarded())
    return g_next.memalign(alignment, bytes);
  return AlignedBlock(alignment, bytes);
}

void* aligned_alloc(size_t alignment, size_t bytes) {
  if (Forwarded())
    return g_next.aligned_alloc(alignment, bytes);
  return AlignedBlock(alignment, bytes);
}

int posix_memalign(void** result, size_t alignment, size_t bytes) {
  if (Forwarded())
    return g_next.posix_memalign(result, alignment, bytes);
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0 || alignment == 0)
    return EINVAL;
  void* block = AlignedBlock(alignment, bytes);
  if (!block)
    return ENOMEM;
  *result = block;
  return 0;
}

}  // extern "C"

#endif  // !TAZRE_HEAPFRONT_OFF
