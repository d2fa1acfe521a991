// The heap's bytes in use, for measurements of a long session's memory.
//
// A leak of a few hundred bytes a frame never shows in the resident size
// (the allocator's kept pages hide it for hours), but it shows in what the
// allocator counts as handed out.  With TAZRE_HEAP_REPORT naming a file when
// the process starts, every presented frame appends one line to it: the
// count of frames presented so far and HeapBytesInUse() then, as
// "<presents> <bytes>\n".  Nothing is written without it.
//
// For the check's own tests, TAZRE_HEAP_PLANTED_LEAK=<bytes> (at most a
// MiB) beside it makes every presented frame keep that many bytes more
// before its line is written, never freed, as a leak on any of the paths
// the engine takes between presents would: the check must see it.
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

// A presented frame: appends its line when TAZRE_HEAP_REPORT names a file,
// keeping the planted leak's bytes first (both read at the first call).
void ReportHeapAtPresent();

}  // namespace platform
