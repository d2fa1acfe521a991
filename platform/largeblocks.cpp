#include "platform/largeblocks.h"

#include <malloc.h>
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace platform {

void* CLargeBlockCache::Take(size_t bytes, size_t alignment, uint64_t nowMilliseconds) {
  if (bytes < m_limits.smallestBlock || bytes > m_limits.largestBlock)
    return nullptr;
  void* aged[kMaxBlocks];
  size_t agedCount = 0;
  void* block = nullptr;
  size_t usable = 0;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    agedCount = CollectLocked(nowMilliseconds, 0, false, aged);
    // The smallest that holds the request, up to twice its size: served as
    // it is, pages and all.  Failing that, the largest from half the
    // request up, grown to it.  Among equals the first freed: a call that
    // makes several blocks of one size and frees them in the order it made
    // them (a sound's file image and its samples) gets each back in the
    // same role.  Handed out crosswise, the newest first, the same blocks
    // made a 10 s WAV's load half as slow again as the heap's own reuse.
    size_t best = m_count;
    bool holds = false;
    for (size_t i = 0; i < m_count; ++i) {
      const SEntry& entry = m_entries[i];
      if (entry.usable < bytes / 2 || entry.usable / 2 > bytes)
        continue;
      if (alignment > 1 && reinterpret_cast<uintptr_t>(entry.block) % alignment != 0)
        continue;
      const bool entryHolds = entry.usable >= bytes;
      if (best == m_count || (entryHolds && !holds) ||
          (entryHolds == holds && (holds ? entry.usable < m_entries[best].usable
                                         : entry.usable > m_entries[best].usable))) {
        best = i;
        holds = entryHolds;
      }
    }
    if (best != m_count) {
      block = m_entries[best].block;
      usable = m_entries[best].usable;
      RemoveLocked(best);
      ++m_reused;
    }
  }
  ReleaseBlocks(aged, agedCount);
  if (!block || usable >= bytes)
    return block;
  // Grown to the request: the system moves the mapping's pages and adds
  // fresh ones after them; what the block held stays.  Alignment up to a
  // page survives the move.
  void* resized = m_backend.resize(block, bytes);
  if (!resized) {
    m_backend.release(block);
    return nullptr;
  }
  return resized;
}

bool CLargeBlockCache::Keep(void* block, size_t usable, uint64_t nowMilliseconds) {
  if (!block || usable < m_limits.smallestBlock || usable > m_limits.largestBlock || usable > m_limits.keptBytes)
    return false;
  void* released[kMaxBlocks];
  size_t releasedCount = 0;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    releasedCount = CollectLocked(nowMilliseconds, usable, true, released);
    m_entries[m_count++] = {block, usable, nowMilliseconds};
    m_keptBytes += usable;
    ++m_kept;
  }
  ReleaseBlocks(released, releasedCount);
  return true;
}

void CLargeBlockCache::ReleaseAged(uint64_t nowMilliseconds) {
  void* aged[kMaxBlocks];
  size_t count = 0;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    count = CollectLocked(nowMilliseconds, 0, false, aged);
  }
  ReleaseBlocks(aged, count);
}

void CLargeBlockCache::ReleaseAll() {
  void* all[kMaxBlocks];
  size_t count = 0;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    for (; count < m_count; ++count)
      all[count] = m_entries[count].block;
    m_count = 0;
    m_keptBytes = 0;
  }
  ReleaseBlocks(all, count);
}

size_t CLargeBlockCache::KeptBytes() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_keptBytes;
}

size_t CLargeBlockCache::KeptBlocks() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_count;
}

uint64_t CLargeBlockCache::Reused() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_reused;
}

uint64_t CLargeBlockCache::Kept() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_kept;
}

size_t CLargeBlockCache::CollectLocked(uint64_t nowMilliseconds, size_t incoming, bool makeRoom, void** out) {
  size_t collected = 0;
  // Oldest first: the aged ones lead the array.
  // A clock read on another thread may lag behind the newest entry's.
  while (m_count > 0 && nowMilliseconds > m_entries[0].keptAt &&
         nowMilliseconds - m_entries[0].keptAt > m_limits.keepMilliseconds) {
    out[collected++] = m_entries[0].block;
    RemoveLocked(0);
  }
  if (makeRoom) {
    while (m_count > 0 && (m_count == kMaxBlocks || m_keptBytes + incoming > m_limits.keptBytes)) {
      out[collected++] = m_entries[0].block;
      RemoveLocked(0);
    }
  }
  return collected;
}

void CLargeBlockCache::RemoveLocked(size_t index) {
  m_keptBytes -= m_entries[index].usable;
  std::memmove(&m_entries[index], &m_entries[index + 1], (m_count - index - 1) * sizeof(SEntry));
  --m_count;
}

void CLargeBlockCache::ReleaseBlocks(void** blocks, size_t count) {
  for (size_t i = 0; i < count; ++i)
    m_backend.release(blocks[i]);
}

}  // namespace platform

// ---- the process's cache ---------------------------------------------------

#if defined(__GLIBC__)
extern "C" {
void* __libc_realloc(void* block, size_t bytes);
void __libc_free(void* block);
}
#endif

namespace platform {

namespace {

void* ProcessResize(void* block, size_t bytes) {
#if defined(__GLIBC__)
  return __libc_realloc(block, bytes);
#else
  return std::realloc(block, bytes);
#endif
}

void ProcessRelease(void* block) {
#if defined(__GLIBC__)
  __libc_free(block);
#else
  std::free(block);
#endif
}

size_t ProcessUsable(void* block) { return malloc_usable_size(block); }

constinit std::atomic<bool> g_reuse{false};

constinit CLargeBlockCache g_processBlocks({ProcessResize, ProcessRelease, ProcessUsable}, kProcessLargeBlockLimits);

}  // namespace

CLargeBlockCache& ProcessLargeBlocks() { return g_processBlocks; }

void SetLargeBlockReuse(bool on) {
  static const bool kForkHandlers = [] {
    pthread_atfork([] { g_processBlocks.LockForFork(); }, [] { g_processBlocks.UnlockAfterFork(); },
                   [] { g_processBlocks.UnlockAfterFork(); });
    return true;
  }();
  (void)kForkHandlers;
  g_reuse.store(on, std::memory_order_relaxed);
  // Emptied once frees no longer come here.
  if (!on)
    ProcessLargeBlocks().ReleaseAll();
}

bool LargeBlockReuse() { return g_reuse.load(std::memory_order_relaxed); }

uint64_t LargeBlockClock() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
}

}  // namespace platform
