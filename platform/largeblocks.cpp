#include "platform/largeblocks.h"

#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// The whole pages of a served block past its request: [first, end).
struct SSlackPages {
  uintptr_t first = 0;
  uintptr_t end = 0;
  size_t Bytes() const { return end > first ? size_t(end - first) : 0; }
};

SSlackPages SlackPages(void* block, size_t bytes, size_t usable) {
  static const uintptr_t kPage = uintptr_t(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<uintptr_t>(block);
  return {(start + bytes + kPage - 1) & ~(kPage - 1), (start + usable) & ~(kPage - 1)};
}

}  // namespace

void* CLargeBlockCache::Take(size_t bytes, size_t alignment, uint64_t nowMilliseconds, bool* noted) {
  if (noted)
    *noted = false;
  if (bytes < m_limits.smallestBlock || bytes > m_limits.largestBlock)
    return nullptr;
  void* aged[kMaxBlocks];
  size_t agedCount = 0;
  void* block = nullptr;
  size_t usable = 0;
  bool served = false;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    agedCount = CollectLocked(nowMilliseconds, 0, ERoom::kNone, aged);
    DropServedSlackLocked(nowMilliseconds);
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
          (entryHolds == holds &&
           (holds ? entry.usable < m_entries[best].usable : entry.usable > m_entries[best].usable))) {
        best = i;
        holds = entryHolds;
      }
    }
    if (best != m_count) {
      block = m_entries[best].block;
      usable = m_entries[best].usable;
      RemoveLocked(best);
      ++m_reused;
      // Served as it is, its spare pages noted: blocks that come and go
      // frame after frame at sizes a little apart (a 3D layer's targets as
      // its viewport changes size) keep them for the next larger request,
      // where a cut would have that request fault them in afresh; one kept
      // in use past the keeping time gives them back then.
      // The spare pages count with the kept blocks against the bound until
      // they go; without room there the block is cut at once.
      const size_t slack = usable >= bytes ? SlackPages(block, bytes, usable).Bytes() : 0;
      if (usable >= bytes && m_backend.dropPages &&
          (slack == 0 ||
           (m_servedCount < kMaxServed && m_keptBytes + m_notedSlackBytes + slack <= m_limits.keptBytes))) {
        served = true;
        if (slack > 0) {
          m_served[m_servedCount++] = {block, bytes, usable, slack, nowMilliseconds};
          m_notedSlackBytes += slack;
          if (noted)
            *noted = true;
        }
      }
    }
  }
  ReleaseBlocks(aged, agedCount);
  if (!block || served || usable == bytes)
    return block;
  // Cut to the request, the system unmapping the pages past it in place (a
  // cut within the last page leaves the block as it is); or grown to it,
  // the system moving the mapping's pages and adding fresh ones after them.
  // What the block held up to the request stays.
  void* resized = m_backend.resize(block, bytes);
  if (!resized) {
    if (usable >= bytes)
      return block;
    m_backend.release(block);
    return nullptr;
  }
  // A mapping moves whole pages, so alignment up to a page survives; but
  // where the system refuses to move it, the allocator copies the block into
  // a fresh one of its own alignment (16).  The caller then allocates
  // aligned anew.
  if (alignment > 1 && reinterpret_cast<uintptr_t>(resized) % alignment != 0) {
    m_backend.release(resized);
    return nullptr;
  }
  return resized;
}

bool CLargeBlockCache::Keep(void* block, size_t usable, uint64_t nowMilliseconds) {
  if (!block)
    return false;
  const bool canGiveBack = m_backend.giveBackPages != nullptr && usable <= m_limits.givenBackBytes;
  if (usable < m_limits.smallestBlock || usable > m_limits.largestBlock ||
      (usable > m_limits.keptBytes && !canGiveBack)) {
    Forget(block);
    return false;
  }
  void* released[kMaxBlocks];
  size_t releasedCount = 0;
  bool giveBack = false;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    ForgetLocked(block);
    DropServedSlackLocked(nowMilliseconds);
    releasedCount = CollectLocked(nowMilliseconds, 0, ERoom::kNone, released);
    // Kept with its pages while they fit the first bound.  Past it, the
    // block goes among those whose pages the system may take, when there is
    // such a bound; else the oldest kept ones make room for it.
    giveBack = canGiveBack && m_keptBytes + m_notedSlackBytes + usable > m_limits.keptBytes;
    if (!giveBack) {
      releasedCount += CollectLocked(nowMilliseconds, usable, ERoom::kKept, released + releasedCount);
      InsertLocked(block, usable, nowMilliseconds, false);
    }
  }
  ReleaseBlocks(released, releasedCount);
  if (!giveBack)
    return true;
  // The block is no one's but this call's until it is in the array: its
  // pages are given back outside the lock, before it can be taken.
  m_backend.giveBackPages(block, usable);
  {
    std::lock_guard<std::mutex> lock(m_lock);
    releasedCount = CollectLocked(nowMilliseconds, usable, ERoom::kGivenBack, released);
    InsertLocked(block, usable, nowMilliseconds, true);
  }
  ReleaseBlocks(released, releasedCount);
  return true;
}

void CLargeBlockCache::InsertLocked(void* block, size_t usable, uint64_t nowMilliseconds, bool givenBack) {
  m_entries[m_count++] = {block, usable, nowMilliseconds, givenBack};
  (givenBack ? m_givenBackBytes : m_keptBytes) += usable;
  ++m_kept;
}

void CLargeBlockCache::Forget(void* block) {
  std::lock_guard<std::mutex> lock(m_lock);
  ForgetLocked(block);
}

size_t CLargeBlockCache::UsableBytes(void* block, size_t usable) const {
  std::lock_guard<std::mutex> lock(m_lock);
  for (size_t i = 0; i < m_servedCount; ++i) {
    if (m_served[i].block != block)
      continue;
    const SSlackPages slack = SlackPages(block, m_served[i].bytes, m_served[i].usable);
    return std::min(usable, size_t(slack.first - reinterpret_cast<uintptr_t>(block)));
  }
  return usable;
}

void CLargeBlockCache::ForgetLocked(void* block) {
  for (size_t i = 0; i < m_servedCount; ++i) {
    if (m_served[i].block != block)
      continue;
    m_notedSlackBytes -= m_served[i].slack;
    std::memmove(&m_served[i], &m_served[i + 1], (m_servedCount - i - 1) * sizeof(SServed));
    --m_servedCount;
    return;
  }
}

void CLargeBlockCache::DropServedSlackLocked(uint64_t nowMilliseconds) {
  // Under the lock, so that the owner's free or realloc of the block, which
  // drops its note under the same lock first, never meets it half done:
  // the owner uses only the request's bytes, and the pages past them read
  // as zeros when touched again.
  size_t dropped = 0;
  while (dropped < m_servedCount && nowMilliseconds >= m_served[dropped].servedAt &&
         nowMilliseconds - m_served[dropped].servedAt > m_limits.keepMilliseconds) {
    const SServed& served = m_served[dropped++];
    const SSlackPages slack = SlackPages(served.block, served.bytes, served.usable);
    if (slack.Bytes() > 0)
      m_backend.dropPages(reinterpret_cast<void*>(slack.first), slack.Bytes());
    m_notedSlackBytes -= served.slack;
  }
  if (dropped == 0)
    return;
  std::memmove(&m_served[0], &m_served[dropped], (m_servedCount - dropped) * sizeof(SServed));
  m_servedCount -= dropped;
}

void CLargeBlockCache::ReleaseAged(uint64_t nowMilliseconds) {
  void* aged[kMaxBlocks];
  size_t count = 0;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    count = CollectLocked(nowMilliseconds, 0, ERoom::kNone, aged);
    DropServedSlackLocked(nowMilliseconds);
  }
  ReleaseBlocks(aged, count);
}

uint64_t CLargeBlockCache::NextAgedAt() const {
  std::lock_guard<std::mutex> lock(m_lock);
  uint64_t oldest = UINT64_MAX;
  if (m_count > 0)
    oldest = m_entries[0].keptAt;
  if (m_servedCount > 0)
    oldest = std::min(oldest, m_served[0].servedAt);
  return oldest == UINT64_MAX ? 0 : oldest + m_limits.keepMilliseconds + 1;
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
    m_givenBackBytes = 0;
    m_servedCount = 0;
    m_notedSlackBytes = 0;
  }
  ReleaseBlocks(all, count);
}

size_t CLargeBlockCache::KeptBytes() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_keptBytes;
}

size_t CLargeBlockCache::GivenBackBytes() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_givenBackBytes;
}

size_t CLargeBlockCache::KeptBlocks() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_count;
}

size_t CLargeBlockCache::NotedBlocks() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_servedCount;
}

size_t CLargeBlockCache::NotedSlackBytes() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_notedSlackBytes;
}

uint64_t CLargeBlockCache::Reused() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_reused;
}

uint64_t CLargeBlockCache::Kept() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_kept;
}

size_t CLargeBlockCache::CollectLocked(uint64_t nowMilliseconds, size_t incoming, ERoom room, void** out) {
  size_t collected = 0;
  // Oldest first: the aged ones lead the array.
  // A clock read on another thread may lag behind the newest entry's.
  while (m_count > 0 && nowMilliseconds > m_entries[0].keptAt &&
         nowMilliseconds - m_entries[0].keptAt > m_limits.keepMilliseconds) {
    out[collected++] = m_entries[0].block;
    RemoveLocked(0);
  }
  if (room == ERoom::kNone)
    return collected;
  const bool givenBack = room == ERoom::kGivenBack;
  const size_t bound = givenBack ? m_limits.givenBackBytes : m_limits.keptBytes;
  while (m_count > 0) {
    // The oldest of the same kind makes room for bytes (the served blocks'
    // spare pages count with the kept ones), the oldest of all for an entry.
    const size_t bytes = givenBack ? m_givenBackBytes : m_keptBytes + m_notedSlackBytes;
    size_t oldest = 0;
    if (bytes + incoming > bound) {
      while (oldest < m_count && m_entries[oldest].givenBack != givenBack)
        ++oldest;
      if (oldest == m_count)
        break;
    } else if (m_count < kMaxBlocks) {
      break;
    }
    out[collected++] = m_entries[oldest].block;
    RemoveLocked(oldest);
  }
  return collected;
}

void CLargeBlockCache::RemoveLocked(size_t index) {
  (m_entries[index].givenBack ? m_givenBackBytes : m_keptBytes) -= m_entries[index].usable;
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

// The pages of a kept block past its first, which holds the allocator's
// record of the block (its size, whether it is mapped): the system may take
// them when it needs memory, and a later write keeps them.  Where the
// system has no such advice, the pages stay (still within the bound).
void ProcessGiveBackPages(void* block, size_t usable) {
#if defined(MADV_FREE)
  static const uintptr_t kPage = uintptr_t(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<uintptr_t>(block);
  const uintptr_t first = (start + kPage - 1) & ~(kPage - 1);
  const uintptr_t end = (start + usable) & ~(kPage - 1);
  if (first < end)
    madvise(reinterpret_cast<void*>(first), end - first, MADV_FREE);
#else
  (void)block;
  (void)usable;
#endif
}

constinit std::atomic<bool> g_reuse{false};

// Pages past a served block's request that it kept in use past the keeping
// time: back to the system at once.
void ProcessDropPages(void* start, size_t bytes) { madvise(start, bytes, MADV_DONTNEED); }

constinit CLargeBlockCache g_processBlocks({ProcessResize, ProcessRelease, ProcessGiveBackPages, ProcessDropPages},
                                           kProcessLargeBlockLimits);

// ---- the timer -------------------------------------------------------------
//
// The thread sleeps until the oldest kept block outlives its time, or, with
// nothing kept, until a free keeps one (it then sets g_timerIdle before it
// looks at the cache a last time, and the free that finds it set wakes it:
// a keep never goes unseen).

#if defined(__linux__)
constinit std::atomic<uint32_t> g_timerWakes{0};
constinit std::atomic<bool> g_timerIdle{false};

void SleepUnlessWoken(uint32_t seen, const timespec* timeout) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&g_timerWakes), FUTEX_WAIT_PRIVATE, seen, timeout, nullptr, 0);
}

void* AgeTimer(void*) {
  for (;;) {
    const uint64_t now = LargeBlockClock();
    g_processBlocks.ReleaseAged(now);
    const uint32_t seen = g_timerWakes.load();
    g_timerIdle.store(true);
    const uint64_t due = g_processBlocks.NextAgedAt();
    if (due == 0) {
      SleepUnlessWoken(seen, nullptr);
    } else {
      g_timerIdle.store(false);
      const uint64_t wait = due > now ? due - now : 1;
      const timespec timeout{time_t(wait / 1000), long(wait % 1000) * 1000000};
      SleepUnlessWoken(seen, &timeout);
    }
    g_timerIdle.store(false);
  }
  return nullptr;
}

void StartAgeTimer() {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0)
    return;
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attributes, size_t{64} << 10);
  // Signals go to the process's other threads.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  pthread_t thread;
  pthread_create(&thread, &attributes, AgeTimer, nullptr);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  pthread_attr_destroy(&attributes);
}

void WakeAgeTimer() {
  if (g_timerIdle.load() && g_timerIdle.exchange(false)) {
    g_timerWakes.fetch_add(1);
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&g_timerWakes), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
  }
}
#else
void StartAgeTimer() {}
void WakeAgeTimer() {}
#endif

}  // namespace

CLargeBlockCache& ProcessLargeBlocks() { return g_processBlocks; }

bool KeepFreedLargeBlock(void* block, size_t usable) {
  if (!g_processBlocks.Keep(block, usable, LargeBlockClock()))
    return false;
  WakeAgeTimer();
  return true;
}

void* TakeKeptLargeBlock(size_t bytes, size_t alignment) {
  bool noted = false;
  void* block = g_processBlocks.Take(bytes, alignment, LargeBlockClock(), &noted);
  if (noted)
    WakeAgeTimer();
  return block;
}

void ForgetServedLargeBlock(void* block) { g_processBlocks.Forget(block); }

size_t ServedLargeBlockUsable(void* block, size_t usable) { return g_processBlocks.UsableBytes(block, usable); }

void SetLargeBlockReuse(bool on) {
  static const bool kForkHandlers = [] {
    pthread_atfork([] { g_processBlocks.LockForFork(); }, [] { g_processBlocks.UnlockAfterFork(); },
                   [] { g_processBlocks.UnlockAfterFork(); });
    return true;
  }();
  (void)kForkHandlers;
  if (on) {
    static const bool kTimer = (StartAgeTimer(), true);
    (void)kTimer;
  }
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
