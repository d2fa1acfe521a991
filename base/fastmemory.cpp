/*
 * Implements the raw growable buffers, where each growth goes through realloc. Contents up to the
 * old allocation survive, and a failed growth leaves the old block and counters as they were.
 * CFastIntVector funnels its growth through Grow and CFastMemory through Resize. GetWorkingSetMB
 * converts the platform's byte count.
 */
#include "base/fastmemory.h"

#include <cstdlib>
#include <limits>
#include <utility>

#include "platform/process.h"

namespace memory {
namespace {

// realloc of a total of elements of elementSize bytes; null on overflow or
// exhaustion, leaving the old block untouched.
void* Reallocate(void* block, size_t elements, size_t elementSize) {
  // Checked before multiplying so that the byte total cannot wrap; elementSize is sizeof(int32_t)
  // for every caller here.
  if (elements > std::numeric_limits<size_t>::max() / elementSize)
    return nullptr;
  return std::realloc(block, elements * elementSize);
}

}  // namespace

// ===========================================================================
// CFastIntVector
CFastIntVector::~CFastIntVector() { std::free(m_data); }

bool CFastIntVector::Grow(size_t extra) {
  if (extra > std::numeric_limits<size_t>::max() - m_allocated)
    return false;
  // Grow adds to the allocation rather than setting it: with 4 allocated, Resize(6) calls Grow(6)
  // and the allocation becomes 10.
  const size_t total = m_allocated + extra;
  void* block = Reallocate(m_data, total, sizeof(int32_t));
  if (!block)
    return false;
  m_data = static_cast<int32_t*>(block);
  m_allocated = total;
  return true;
}

bool CFastIntVector::Resize(size_t count) {
  if (m_allocated < count && !Grow(count))
    return false;
  m_size = count;
  return true;
}

bool CFastIntVector::PushBack(int32_t value) {
  const size_t needed = m_size + 1;
  if (m_allocated < needed && !Grow(needed))
    return false;
  m_data[m_size++] = value;
  return true;
}

// ===========================================================================
// CFastMemory
CFastMemory::~CFastMemory() { Free(); }

CFastMemory::CFastMemory(CFastMemory&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_allocated(std::exchange(other.m_allocated, 0)) {}

CFastMemory& CFastMemory::operator=(CFastMemory&& other) noexcept {
  if (&other == this)
    return *this;
  Free();
  m_data = std::exchange(other.m_data, nullptr);
  m_size = std::exchange(other.m_size, 0);
  m_allocated = std::exchange(other.m_allocated, 0);
  return *this;
}

void CFastMemory::Free() {
  std::free(m_data);
  m_data = nullptr;
  m_size = 0;
  m_allocated = 0;
}

bool CFastMemory::Resize(size_t size) {
  // This branch is also taken when size equals the allocation: with 16 allocated, Resize(16)
  // reallocates to 32.
  if (size >= m_allocated) {
    if (size > std::numeric_limits<size_t>::max() - m_allocated)
      return false;
    const size_t total = m_allocated + size;
    // With nothing allocated, Resize(0) skips realloc, since a zero-byte realloc may return null
    // and would read as a failure.
    if (total != 0) {
      void* block = std::realloc(m_data, total);
      if (!block)
        return false;
      m_data = static_cast<uint8_t*>(block);
      m_allocated = total;
    }
  }
  m_size = size;
  return true;
}

}  // namespace memory

namespace common {

uint32_t GetWorkingSetMB() {
  const uint64_t megabytes = platform::WorkingSetBytes() >> 20;
  // Shifting the byte count right by 20 gives whole mebibytes, and the result is clamped to the
  // uint32_t maximum rather than wrapping.
  return megabytes > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                          : static_cast<uint32_t>(megabytes);
}

}  // namespace common
