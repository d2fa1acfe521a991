// The process's malloc, in front of glibc's: every request and free goes on
// to glibc's allocator, except that, once large-block reuse is on
// (platform::KeepFreedHeapForFrames), a freed block that glibc mapped by
// itself waits in the process's large-block cache (platform/largeblocks.h),
// and a large request is served from there when a kept block of about its
// size is there.  Every block stays one of glibc's, so realloc,
// malloc_usable_size and the rest work on them unchanged.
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

#include <malloc.h>

#include <cerrno>
#include <cstdint>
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

// glibc keeps a block's size just before it, the bit of value 2 set when
// the block is a mapping of its own: only those are kept (a block from the
// heap goes back to the heap, where the next request finds it).
bool IsMappedBlock(void* block) { return (static_cast<const size_t*>(block)[-1] & 2) != 0; }

void* TakeKept(size_t bytes, size_t alignment) {
  if (bytes < platform::kLargeBlockBytes || !platform::LargeBlockReuse())
    return nullptr;
  return platform::ProcessLargeBlocks().Take(bytes, alignment, platform::LargeBlockClock());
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
  if (void* block = TakeKept(bytes, 0))
    return block;
  return __libc_malloc(bytes);
}

void free(void* block) {
  if (!block)
    return;
  if (platform::LargeBlockReuse() && IsMappedBlock(block) &&
      platform::ProcessLargeBlocks().Keep(block, malloc_usable_size(block), platform::LargeBlockClock()))
    return;
  __libc_free(block);
}

void* calloc(size_t count, size_t size) {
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
  if (!block)
    return malloc(bytes);
  if (bytes == 0) {
    free(block);
    return nullptr;
  }
  // A heap block grown past the threshold moves into a kept block of its
  // new size when there is one; a mapped block is resized by the system.
  if (!IsMappedBlock(block)) {
    const size_t usable = malloc_usable_size(block);
    if (bytes > usable)
      if (void* moved = TakeKept(bytes, 0)) {
        std::memcpy(moved, block, usable);
        __libc_free(block);
        return moved;
      }
  }
  return __libc_realloc(block, bytes);
}

void* memalign(size_t alignment, size_t bytes) { return AlignedBlock(alignment, bytes); }

void* aligned_alloc(size_t alignment, size_t bytes) { return AlignedBlock(alignment, bytes); }

int posix_memalign(void** result, size_t alignment, size_t bytes) {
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
