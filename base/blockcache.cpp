/*
 * Keeps freed blocks in thread-local lists, one per block size, so that AllocateCachedBlock can
 * return a block the same thread freed earlier before it falls back to ::operator new.
 * FreeCachedBlock offers each block to the thread's CBlockLists and deletes the block when Keep
 * refuses it. Take hands back the block kept last of that size. Cache() gives the lists only in
 * builds with the cache on, and only until the thread's holder is destroyed.
 */
#include "base/blockcache.h"


namespace memory {

// Kept blocks came from ::operator new, so each one goes back through ::operator delete before its
// list's pointer array is released.
CBlockLists::~CBlockLists() {
  for (SList& list : m_lists) {
    for (size_t i = 0; i < list.count; ++i)
      ::operator delete(list.blocks[i]);
    delete[] list.blocks;
  }
}

void* CBlockLists::Take(size_t size) {
  for (SList& list : m_lists) {
    if (list.size == size)
      return list.count > 0 ? list.blocks[--list.count] : nullptr;
  }
  return nullptr;
}

bool CBlockLists::Keep(void* block, size_t size) noexcept {
  for (SList& list : m_lists) {
    // Lists are claimed in order and never released, so a size that already holds a list is met
    // before the first unclaimed one, which a new size then takes.
    if (list.size == 0) {
      // A size's list is made once, whole, so keeping never allocates.
      list.blocks = new (std::nothrow) void*[kBlockCacheMaxBlocks];
      if (list.blocks == nullptr)
        return false;
      list.size = size;
    }
    if (list.size != size)
      continue;
    if (list.count >= kBlockCacheMaxBlocks)
      return false;
    list.blocks[list.count++] = block;
    return true;
  }
  return false;
}

size_t CBlockLists::Count(size_t size) const {
  for (const SList& list : m_lists)
    if (list.size == size)
      return list.count;
  return 0;
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCacheOn = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kCacheOn = false;
#else
constexpr bool kCacheOn = true;
#endif
#else
constexpr bool kCacheOn = true;
#endif

// Trivially destroyed, so it can still be read while (and after) the
// thread's lists go: blocks freed from then on go straight back.
thread_local bool t_cacheGone = false;

class CThreadBlockCache {
public:
  ~CThreadBlockCache() { t_cacheGone = true; }
  CBlockLists lists;
};

CBlockLists* Cache() {
  if (!kCacheOn || t_cacheGone)
    return nullptr;
  thread_local CThreadBlockCache cache;
  return t_cacheGone ? nullptr : &cache.lists;
}

}  // namespace

void* AllocateCachedBlock(size_t size) {
  if (CBlockLists* cache = Cache())
    if (void* block = cache->Take(size))
      return block;
  return ::operator new(size);
}

void FreeCachedBlock(void* block, size_t size) noexcept {
  if (block == nullptr)
    return;
  if (CBlockLists* cache = Cache())
    if (cache->Keep(block, size))
      return;
  ::operator delete(block);
}

size_t CachedBlockCount(size_t size) {
  const CBlockLists* cache = Cache();
  return cache != nullptr ? cache->Count(size) : 0;
}

bool IsBlockCacheOn() { return kCacheOn; }

}  // namespace memory
