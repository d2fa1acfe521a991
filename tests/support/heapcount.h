// The growth of the live heap while a piece of work runs, for tests that
// bound what a load costs against what the same state costs otherwise.
// Counted through the sanitizer allocator's hooks: only builds with
// AddressSanitizer can count (CanCountHeap); elsewhere the counts stay 0.
#pragma once

#include <cstdint>

namespace testsupport {

bool CanCountHeap();

// Counts every allocation and free of every thread while it lives; one at
// a time.
class CHeapCount {
public:
  CHeapCount();
  ~CHeapCount();
  CHeapCount(const CHeapCount&) = delete;
  CHeapCount& operator=(const CHeapCount&) = delete;

  // Bytes allocated and not freed since it began (below 0 when more was
  // freed than allocated), and the largest that figure has been.
  int64_t LiveBytes() const;
  int64_t PeakBytes() const;
};

}  // namespace testsupport
