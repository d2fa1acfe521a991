// The heap's bytes in use, for measurements of a long session's memory.
//
// A leak of a few hundred bytes a frame never shows in the resident size
// (the allocator's kept pages hide it for hours), but it shows in what the
// allocator counts as handed out.  With TAZRE_HEAP_REPORT naming a file when
// the process starts, every presented frame appends one line to it: the
// count of frames presented so far and HeapBytesInUse() then, as
// "<presents> <bytes>\n".  Nothing is written without it.
#pragma once

#include <cstdint>

namespace platform {

// The bytes the process's allocator holds for live blocks, from its own
// statistics: jemalloc's count of allocated bytes (tazrerun's allocator,
// platform/heap/allocatoroptions.cpp) less what its per-thread caches hold
// for reuse; under glibc's allocator (tazrerun-glibc), the chunks in use in
// every arena and the blocks mapped by themselves.  0 where neither serves
// the process's malloc (a sanitizer's allocator, or another preloaded in
// their place).
uint64_t HeapBytesInUse();

// A presented frame: appends its line when TAZRE_HEAP_REPORT names a file
// (read at the first call).
void ReportHeapAtPresent();

// While one lives on a thread, the allocator gives back none of the pages
// freed in that thread's arena: a load that drops large blocks (the sound
// tracks of the movies it replaces) and makes them again a moment later
// finds their pages where they were.  Without it the allocator's thread
// may give back a block freed a millisecond before, by its own schedule,
// and the load faults the whole block in afresh (26 MB: 80 to 250 ms).
// Once it ends, what the load left unused goes back as freed memory does
// (about a second on).  Nested holds end with the outermost; a thread of
// another arena is not held.  Does nothing where jemalloc does not serve
// malloc.
class CHeapHold {
public:
  CHeapHold();
  ~CHeapHold();
  CHeapHold(const CHeapHold&) = delete;
  CHeapHold& operator=(const CHeapHold&) = delete;

private:
  [[maybe_unused]] unsigned m_arena = 0;
  [[maybe_unused]] long m_decay = 0;  // the arena's decay time before the hold, ms
  bool m_held = false;
};

}  // namespace platform
