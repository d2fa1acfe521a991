// A malloc to preload (LD_PRELOAD), as heap profilers do: it counts the
// calls that reach it and passes each on to glibc's allocator.  The heap
// tests start a child under it to see which of the process's calls reach a
// preloaded malloc (tests/memory/heapsettings_test.cpp).
#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t bytes);
void __libc_free(void* block);
void* __libc_calloc(size_t count, size_t size);
void* __libc_memalign(size_t alignment, size_t bytes);
void* __libc_realloc(void* block, size_t bytes);

__attribute__((visibility("default"))) unsigned long tazre_preloaded_calls = 0;

#define TAZRE_COUNTED __attribute__((visibility("default")))

TAZRE_COUNTED void* malloc(size_t bytes) {
  __atomic_add_fetch(&tazre_preloaded_calls, 1, __ATOMIC_RELAXED);
  return __libc_malloc(bytes);
}
TAZRE_COUNTED void free(void* block) {
  __atomic_add_fetch(&tazre_preloaded_calls, 1, __ATOMIC_RELAXED);
  __libc_free(block);
}
TAZRE_COUNTED void* calloc(size_t count, size_t size) {
  __atomic_add_fetch(&tazre_preloaded_calls, 1, __ATOMIC_RELAXED);
  return __libc_calloc(count, size);
}
TAZRE_COUNTED void* realloc(void* block, size_t bytes) {
  __atomic_add_fetch(&tazre_preloaded_calls, 1, __ATOMIC_RELAXED);
  return __libc_realloc(block, bytes);
}
TAZRE_COUNTED void* memalign(size_t alignment, size_t bytes) {
  __atomic_add_fetch(&tazre_preloaded_calls, 1, __ATOMIC_RELAXED);
  return __libc_memalign(alignment, bytes);
}
TAZRE_COUNTED void* aligned_alloc(size_t alignment, size_t bytes) {
  __atomic_add_fetch(&tazre_preloaded_calls, 1, __ATOMIC_RELAXED);
  return __libc_memalign(alignment, bytes);
}
TAZRE_COUNTED int posix_memalign(void** result, size_t alignment, size_t bytes) {
  __atomic_add_fetch(&tazre_preloaded_calls, 1, __ATOMIC_RELAXED);
  if (alignment == 0 || alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
    return EINVAL;
  void* block = __libc_memalign(alignment, bytes);
  if (!block)
    return ENOMEM;
  *result = block;
  return 0;
}
}
