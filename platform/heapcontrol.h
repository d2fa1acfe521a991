// When the allocator gives freed pages back.  tazrerun's allocator
// (platform/heap/allocatoroptions.cpp) gives the pages of freed memory back
// to the system about a second after they stopped being used, on its own
// thread's schedule.  Some work frees large blocks and makes them again a
// moment, or a little more than a second, later; these keep the pages for
// it.  Each acts on the arena (the allocator's share of the heap) of the
// thread that makes it, and they are counted per arena: an arena is held
// while any of them on it lives, whichever thread made it and in whatever
// order they end.  None does anything where jemalloc does not serve malloc
// (glibc's heap, a sanitizer's, or an allocator preloaded in front of it),
// nor on an arena whose time someone else set to 0 (pages back at every
// free: MALLOC_CONF=dirty_decay_ms:0) or off: a user's choice stands.
#pragma once

namespace platform {

// While one lives, the allocator gives back none of the pages freed in the
// arena: a load that drops large blocks (the sound tracks of the movies it
// replaces) and makes them again a moment later finds their pages where
// they were.  Without it the allocator's thread may give back a block
// freed a millisecond before, and the load faults the whole block in
// afresh (26 MB: 80 to 250 ms).  Once the last ends, what stayed unused
// goes back as freed memory does (about a second on).
class CHeapHold {
public:
  CHeapHold();
  ~CHeapHold();
  CHeapHold(const CHeapHold&) = delete;
  CHeapHold& operator=(const CHeapHold&) = delete;

private:
  unsigned m_arena = 0;
  bool m_active = false;
};

// How long an arena under a CHeapKeepLonger keeps freed pages, ms.
inline constexpr long kHeapKeepLongerMs = 3000;

// While one lives, pages freed in the arena go back over three seconds
// instead of one (an arena that keeps them longer than that already keeps
// its own time): a 3D view whose size changes every frame frees its
// targets and makes them at the next size, and a size comes round again a
// second or so later on a slow renderer.  The pages still go back if
// nothing ends it (a game that stops drawing the view).  A hold on the same
// arena takes precedence while it lives.
class CHeapKeepLonger {
public:
  CHeapKeepLonger();
  ~CHeapKeepLonger();
  CHeapKeepLonger(const CHeapKeepLonger&) = delete;
  CHeapKeepLonger& operator=(const CHeapKeepLonger&) = delete;

private:
  unsigned m_arena = 0;
  bool m_active = false;
};

// The time the calling thread's arena keeps freed pages now, ms: -1 while
// it keeps them all, -2 where jemalloc does not serve malloc.
long ThreadArenaDecayMs();

}  // namespace platform
