// Freed memory blocks kept per thread for the next allocation of the same
// size.  Objects made and dropped by the hundred at once (a text's glyph
// holders and their sprite records) then skip the general allocator's slow
// paths: past a handful of blocks of one size, its per-thread cache is full
// and every allocation and free goes through its bins.
//
// Each thread keeps blocks of a few sizes (the first sizes freed on it), at
// most kMaxBlocks of each; a block may be freed on another thread than the
// one that allocated it.  A thread's blocks are freed when it ends.  In
// builds with the address sanitizer every block goes straight to the
// general allocator, so that a use after free is still caught.
#pragma once

#include <cstddef>
#include <new>

namespace memory {

inline constexpr size_t kBlockCacheSizes = 4;
inline constexpr size_t kBlockCacheMaxBlocks = 1024;

// A block of `size` bytes, aligned for any type of that size.
void* AllocateCachedBlock(size_t size);
// Gives back a block of AllocateCachedBlock(size).
void FreeCachedBlock(void* block, size_t size) noexcept;
// How many blocks of `size` the calling thread keeps.
size_t CachedBlockCount(size_t size);
// Whether freed blocks are kept at all in this build.
bool IsBlockCacheOn();

// The blocks one thread keeps: a list for each of the first
// kBlockCacheSizes sizes given back, each at most kBlockCacheMaxBlocks
// long.  Its blocks are freed with it.
class CBlockLists {
public:
  CBlockLists() = default;
  CBlockLists(const CBlockLists&) = delete;
  CBlockLists& operator=(const CBlockLists&) = delete;
  ~CBlockLists();

  // The block given back last of this size; null when none is kept.
  void* Take(size_t size);
  // Keeps the block; false (the caller frees it) when its size has no list
  // and no list is left for it, or its list is full.
  bool Keep(void* block, size_t size) noexcept;
  size_t Count(size_t size) const;

private:
  struct SList {
    size_t size = 0;  // 0: not taken yet
    void** blocks = nullptr;  // room for kBlockCacheMaxBlocks
    size_t count = 0;
  };
  SList m_lists[kBlockCacheSizes];
};

// An allocator over the cache, for std::allocate_shared and containers.
template <class T>
class CCachedBlockAllocator {
public:
  using value_type = T;

  CCachedBlockAllocator() = default;
  template <class U>
  CCachedBlockAllocator(const CCachedBlockAllocator<U>&) noexcept {}

  T* allocate(size_t count) {
    if (count > static_cast<size_t>(-1) / sizeof(T))
      throw std::bad_array_new_length();
    return static_cast<T*>(AllocateCachedBlock(count * sizeof(T)));
  }
  void deallocate(T* block, size_t count) noexcept { FreeCachedBlock(block, count * sizeof(T)); }

  template <class U>
  bool operator==(const CCachedBlockAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace memory
