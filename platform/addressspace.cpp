/*
 * Reserves and releases anonymous, inaccessible address-space blocks with mmap, without reserving
 * swap, and turns an mmap failure into null.
 */
#include "platform/addressspace.h"

#include <sys/mman.h>

namespace platform {

void* ReserveAddressSpace(size_t bytes) {
  void* block = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

void ReleaseAddressSpace(void* block, size_t bytes) {
  if (block)
    munmap(block, bytes);
}

}  // namespace platform
