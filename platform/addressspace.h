// Address space taken without pages behind it: a block nobody reads or
// writes, which only counts against the process's address-space limit while
// it is held.  Kept out of the heap, so no allocator or leak checker walks it.
#pragma once

#include <cstddef>

namespace platform {

// A block of `bytes` (null when the system refuses it).
void* ReserveAddressSpace(size_t bytes);
// Gives back a block ReserveAddressSpace made of that size.
void ReleaseAddressSpace(void* block, size_t bytes);

}  // namespace platform
