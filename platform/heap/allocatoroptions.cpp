// The allocator of tazrerun, the benchmarks and the memory tests: jemalloc,
// linked as a shared library (platform/CMakeLists.txt, target tazre_heap),
// so that a heap profiler or another allocator preloaded into the process
// takes its place for every call.  Nothing here defines malloc: this file
// gives jemalloc its options, which it reads once, at its first
// allocation, before the program's own start-up runs.
//
// What a game's frames need of it:
// - Freed memory is kept for reuse and its pages go back to the system
//   about a second after it stopped being used (dirty_decay_ms 750: the
//   allocator gives back on a curve and its thread wakes when a batch is
//   due, so pages freed at once stay 0.9 to 1.2 s, a last few MiB of an
//   arena up to 2 s), straight from kept to given back (muzzy_decay_ms 0:
//   no second stage in which pages handed to the system for reuse still
//   count as resident), so a picture, sound or movie frame freed and made
//   again within that time finds its pages where they were.
// - A thread of the allocator's own gives them back when the time comes
//   (background_thread), so a game that stops presenting and allocating (a
//   long load, a menu that only waits) lets go all the same.
// - Blocks of 8 MiB and more (a long sound track's samples, a scene's file
//   images) stay in the arenas of the rest instead of an arena of their own
//   that gives pages back at every free (oversize_threshold 0), so a load
//   that drops and makes such blocks again reuses their pages.
// - A freed run of memory is split for requests up to 1,024 times smaller
//   than it (lg_extent_max_active_fit 10; 64 times by default): freed
//   blocks next to each other merge into runs of several MiB (a frame's
//   targets, a scene's buffers), and the graphics driver asks for blocks of
//   64 to 160 KiB by the thousand a frame.  With the default bound those
//   requests passed over the merged runs for fresh pages, faulting them in
//   (seven times the page faults of glibc's heap in a skinned 3D frame)
//   while the runs waited to be given back.
//
// MALLOC_CONF in the environment adds to these and takes precedence.
#include <jemalloc/jemalloc.h>

#include <cstddef>

// Read by jemalloc by name (declared in its header).
__attribute__((used, visibility("default"))) const char* malloc_conf =
    "background_thread:true,dirty_decay_ms:750,muzzy_decay_ms:0,oversize_threshold:0,lg_extent_max_active_fit:10";

namespace {

// The first arena (the main thread's) is made before jemalloc reads the
// options and keeps the default bound past which a freed block's pages go
// back at once (8 MiB), whatever the options say; the arenas made later
// take theirs from the options.  It gets the bound they get, before the
// program's start-up allocates much: none that a block reaches with the
// options above (oversize_threshold 0), the user's where MALLOC_CONF gives
// another (which jemalloc reads after these and lets win).
[[maybe_unused]] const bool kFirstArenaAsTheOthers = [] {
  size_t option = 0;
  size_t size = sizeof option;
  if (mallctl("opt.oversize_threshold", &option, &size, nullptr, 0) != 0)
    return false;
  // jemalloc reads a threshold outside its large size classes as 0: no
  // block counts as oversize.
  size_t bound = option != 0 ? option : size_t{1} << 40;
  return mallctl("arena.0.oversize_threshold", nullptr, nullptr, &bound, sizeof bound) == 0;
}();

}  // namespace
