// A block of address space held back while a machine lives and given up the
// moment memory runs out, so that the error report, the window's last
// settings and the end of the run still find some.  The block is never
// touched: it costs address space, not pages.  Process-wide; the machine's
// thread only.
#pragma once

#include <cstddef>

namespace qeb43vm {

constexpr size_t kMemoryReserveBytes = size_t(32) << 20;

// Takes the block when it is not held (nothing when that fails).
void HoldMemoryReserve();
// Gives the block up; true when one was held.
bool ReleaseMemoryReserve();

}  // namespace qeb43vm
