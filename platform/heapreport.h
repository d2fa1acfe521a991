// The heap's bytes in use, for measurements of a long session's memory.
//
// A leak of a few hundred bytes a frame never shows in the resident size
// (the heap's free pages and the large blocks kept for reuse hide it for
// hours), but it shows in what the allocator counts as handed out.  With
// TAZRE_HEAP_REPORT naming a file when the process starts, every presented
// frame appends one line to it: the count of frames presented so far and
// HeapBytesInUse() then, as "<presents> <bytes>\n".  Nothing is written
// without it.
#pragma once

#include <cstdint>

namespace platform {

// The bytes the process's allocator holds for live blocks: the chunks in
// use in every arena and the blocks mapped by themselves, less the freed
// large blocks the large-block cache keeps, with their pages or without
// (platform/largeblocks.h).  0 where the allocator keeps no such count (not
// glibc, or a sanitizer's allocator in its place).
uint64_t HeapBytesInUse();

// A presented frame: appends its line when TAZRE_HEAP_REPORT names a file
// (read at the first call).
void ReportHeapAtPresent();

}  // namespace platform
