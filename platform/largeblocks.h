// Large blocks kept for the next request of about their size.
//
// A game makes and drops blocks of a picture's or a sound's size call after
// call: a decoded CG, a screenshot's read-back, a voice line's samples, the
// script machine's long strings and arrays, the GL driver's storage for a
// render target.  The heap maps each such block by itself
// (platform::KeepFreedHeapForFrames), so that none leaves a hole in the heap for
// small allocations to settle in; but a fresh mapping is faulted in page by
// page and given back at its free, which makes every such call pay for its
// pages again.  The cache keeps the blocks freed in the last second, up to a
// bound, and hands one of about the right size to the next request: the
// smallest that holds it, up to twice its size, as it is; failing that, one
// from half its size up, grown in place of a copy (the system moves the
// mapping's pages and adds fresh ones after them).  The whole pages of a
// served block past its request count with the kept blocks against the
// bound, and go back to the system once the block has been in use for a
// second (MADV_DONTNEED, under the cache's lock, which its owner's free or
// realloc takes first): a block that comes back within its second, as a
// frame's do, keeps them for the next larger request of about its size,
// while one held for long (a sound channel's samples) holds no more than its
// request.
//
// Past the bound, a freed block is still kept, up to a second bound, but
// its pages are given to the system for reuse (MADV_FREE): they stay in the
// block until the system needs memory, and a request served from it then
// finds them there without faulting in fresh ones.  A call that frees and
// makes again more than the first bound (a scene of several movies with long
// sound tracks) costs what it cost when the heap kept such blocks, and the
// system can take the excess back at any moment.
//
// What keeps memory flat is therefore: large blocks live in mappings of their
// own, and freed ones wait here for about a second (a later large request or
// free, the next presented frame, or the process's timer when neither comes,
// sends older ones back) and within the cache's bounds; everything else goes
// back to the system.  glibc still
// serves a large request from the heap when its free top (kept up to 64 MiB)
// or a free chunk has room; such a block goes back to the top when freed,
// or, when smaller blocks were placed above it meanwhile, leaves a hole that
// the next large request of about its size fills first (glibc takes the best
// fit among free chunks), so the heap does not grow frame after frame
// either.  Beside the heap, the graphics device keeps a few released
// textures for the next of their shape, and a frame step purges what the
// new view no longer holds.
//
// The cache does not allocate: its entries are a fixed array, so it can
// serve the process's malloc itself (platform/heapfront/heapfront.cpp).  It
// is thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace platform {

// How the cache reaches the allocator whose blocks it keeps.
struct SLargeBlockBackend {
  // Changes a block's size, keeping its contents and, for a mapped block,
  // its pages (realloc); null on failure, the block left as it was.
  void* (*resize)(void* block, size_t bytes);
  // Frees a block for good (free).
  void (*release)(void* block);
  // Lets the system take a kept block's pages when it needs memory (the
  // block stays whole and usable, its contents undefined); null when the
  // cache keeps nothing past its first bound.
  void (*giveBackPages)(void* block, size_t usable);
  // Gives whole pages back to the system at once (they read as zeros when
  // touched again), for the part of a served block past its request; null
  // when a served block is cut to its request instead.
  void (*dropPages)(void* start, size_t bytes);
};

struct SLargeBlockLimits {
  size_t smallestBlock;       // smaller blocks are not kept
  size_t largestBlock;        // larger blocks are not kept
  size_t keptBytes;           // the usable bytes kept at most, all blocks together
  uint64_t keepMilliseconds;  // a block not taken again within this goes back
  // Beyond keptBytes, the usable bytes kept at most with their pages given
  // to the system (with a backend that gives pages back).
  size_t givenBackBytes;
};

class CLargeBlockCache {
public:
  // Enough for the frame buffers of a 1280 x 720 movie and the rest of a
  // scene's load, freed by one load and made again by the next.
  static constexpr size_t kMaxBlocks = 256;
  // Served blocks whose part past the request is still to go back.
  static constexpr size_t kMaxServed = 256;

  constexpr CLargeBlockCache(const SLargeBlockBackend& backend, const SLargeBlockLimits& limits)
      : m_backend(backend), m_limits(limits) {}
  CLargeBlockCache(const CLargeBlockCache&) = delete;
  CLargeBlockCache& operator=(const CLargeBlockCache&) = delete;

  // A kept block for a request of `bytes` aligned to `alignment` (0 or a
  // power of two): the kept one nearest in size among those from half to
  // twice the request.  One that holds the request is served as it is, and
  // the whole pages past the request go back to the system once the block
  // has been in use for the keeping time (a block that comes back sooner, as
  // most do, keeps them for its next request); with no room to note it, or
  // a backend that cannot drop pages, or no room for its spare pages
  // within the bound beside the kept blocks, it is cut to the request at
  // once.  A smaller one is grown to the request.  Null when none fits (the caller
  // allocates anew), and when a resize moved the block off the alignment
  // (the block is then released).  `noted` tells whether the block was
  // noted for the later return of its pages.
  void* Take(size_t bytes, size_t alignment, uint64_t nowMilliseconds, bool* noted = nullptr);
  // Keeps a freed block holding `usable` bytes.  False when it is not kept
  // (its size is outside the limits): the caller frees it.  Keeping it may
  // release older blocks to stay within the limits; past keptBytes its pages
  // are given back (the backend's call, outside the lock).  Either way a
  // note of the block as served is dropped first.
  bool Keep(void* block, size_t usable, uint64_t nowMilliseconds);
  // A served block about to be resized or freed elsewhere than through Keep
  // (its owner's realloc): its note is dropped, so that no page of it goes
  // back afterwards.
  void Forget(void* block);
  // The bytes a block's owner may use (`usable`, what the allocator says it
  // holds): while the block is noted, only those up to its first page that
  // will go back, so that an owner that writes all it is told it holds
  // loses nothing.
  size_t UsableBytes(void* block, size_t usable) const;
  // Releases the blocks kept longer than the limits allow, and gives back
  // the pages past their requests of the blocks served that long ago.
  void ReleaseAged(uint64_t nowMilliseconds);
  // When the oldest kept block, or the oldest noted served one, has
  // outlived its time (ReleaseAged deals with it then); 0 when none.
  uint64_t NextAgedAt() const;
  // Releases every kept block and drops every note of a served one.
  void ReleaseAll();

  // Held across a fork, so that the child's copy of the cache is whole and
  // unlocked.
  void LockForFork() { m_lock.lock(); }
  void UnlockAfterFork() { m_lock.unlock(); }

  // The bytes kept with their pages (within keptBytes), and those whose
  // pages were given back (within givenBackBytes).
  size_t KeptBytes() const;
  size_t GivenBackBytes() const;
  size_t KeptBlocks() const;
  // Served blocks noted for the return of the pages past their requests,
  // and the bytes of those pages (they count with KeptBytes against the
  // bound).
  size_t NotedBlocks() const;
  size_t NotedSlackBytes() const;
  // Requests served from kept blocks, and blocks kept, since construction.
  uint64_t Reused() const;
  uint64_t Kept() const;

private:
  struct SEntry {
    void* block;
    size_t usable;
    uint64_t keptAt;
    bool givenBack;  // its pages given to the system
  };
  struct SServed {
    void* block;
    size_t bytes;   // the request
    size_t usable;  // what the block holds
    size_t slack;   // its whole pages past the request, in bytes
    uint64_t servedAt;
  };
  enum class ERoom { kNone, kKept, kGivenBack };
  // Under the lock: gives back the pages past the request of the served
  // blocks noted longer ago than the keeping time, and drops their notes.
  void DropServedSlackLocked(uint64_t nowMilliseconds);
  void ForgetLocked(void* block);
  // Under the lock: moves the entries to go into `out` (at most kMaxBlocks),
  // the aged ones and, to make room for one more entry of `incoming` bytes
  // among the kept or given-back ones, the oldest there; returns how many.
  size_t CollectLocked(uint64_t nowMilliseconds, size_t incoming, ERoom room, void** out);
  void InsertLocked(void* block, size_t usable, uint64_t nowMilliseconds, bool givenBack);
  void RemoveLocked(size_t index);
  void ReleaseBlocks(void** blocks, size_t count);

  const SLargeBlockBackend m_backend;
  const SLargeBlockLimits m_limits;
  mutable std::mutex m_lock;
  // Oldest first.
  SEntry m_entries[kMaxBlocks] = {};
  size_t m_count = 0;
  size_t m_keptBytes = 0;
  size_t m_givenBackBytes = 0;
  uint64_t m_reused = 0;
  uint64_t m_kept = 0;
  // Oldest first.
  SServed m_served[kMaxServed] = {};
  size_t m_servedCount = 0;
  size_t m_notedSlackBytes = 0;
};

// ---- the process's cache ---------------------------------------------------

// The process's own cache, over glibc's allocator: with reuse on, the
// process's malloc sends its large requests and frees here
// (platform/heapfront/heapfront.cpp, linked into tazrerun and the benchmarks; without
// it nothing reaches the cache).  Reuse is off until
// platform::KeepFreedHeapForFrames turns it on.
CLargeBlockCache& ProcessLargeBlocks();
void SetLargeBlockReuse(bool on);
bool LargeBlockReuse();
// Keeps a freed block in the process's cache (the process's free); false
// when it is not kept.  The first reuse starts the process's timer: a thread
// that sleeps while nothing is kept and otherwise wakes when the oldest kept
// block has outlived its second, to send it back, so that a process that
// stops presenting and making large blocks (a long load, a menu that only
// waits) gives them back all the same.  The thread allocates nothing
// through the cache while holding its lock, takes no signals and does not
// hold the process's exit; a child forked without exec has no timer (its
// blocks go back at its later large requests and frees).
bool KeepFreedLargeBlock(void* block, size_t usable);
// A kept block for the process's malloc (CLargeBlockCache::Take), the
// timer woken for a block noted for the return of its spare pages.
void* TakeKeptLargeBlock(size_t bytes, size_t alignment);
// The process's realloc of a mapped block, before it resizes it.
void ForgetServedLargeBlock(void* block);
// The process's malloc_usable_size of a mapped block that holds `usable`
// bytes (CLargeBlockCache::UsableBytes).
size_t ServedLargeBlockUsable(void* block, size_t usable);
// The smallest block the heap maps by itself (platform::KeepFreedHeapForFrames).
inline constexpr size_t kLargeBlockBytes = size_t{128} << 10;
// The process's cache keeps the blocks freed in the last second, up to 128
// MiB in all with their pages: a second of a game's frames, and the set of
// blocks most of its calls free and make again (a 3D layer's targets of a
// 1280 x 720 view as it changes size, a movie's frame buffers, a long voice
// line's file and samples).  Past that, up to 384 MiB more with their pages
// given to the system: a scene change that drops and makes again several
// long sounds at once.  Blocks over 64 MiB go back at once.
inline constexpr SLargeBlockLimits kProcessLargeBlockLimits = {kLargeBlockBytes, size_t{64} << 20, size_t{128} << 20,
                                                               1000, size_t{384} << 20};
// A cheap millisecond clock for the cache's ages.
uint64_t LargeBlockClock();

}  // namespace platform
