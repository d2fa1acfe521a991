/*
 * Makes entry buffers whose bytes trail the object in one block, then moves them to separately
 * owned, zero-filled arrays on Allocate or Resize; m_data points at whichever holds them.
 */
#include "media/archive/entrymemory.h"

#include <algorithm>
#include <cstring>

namespace afafactory {

// The extra argument selects the class's operator new, which allocates the object plus size
// trailing bytes and leaves them unzeroed.
CEntryMemory* CEntryMemory::Create(uint32_t size) { return new (size_t(size)) CEntryMemory(size); }

// this + 1 is the first byte past the object, where the trailing bytes start.
CEntryMemory::CEntryMemory(uint32_t size)
    : m_data(reinterpret_cast<uint8_t*>(this + 1)), m_size(static_cast<int32_t>(size)) {}

bool CEntryMemory::Allocate(int32_t size) {
  if (size < 0)
    return false;
  m_owned.reset(size > 0 ? new uint8_t[static_cast<size_t>(size)]() : nullptr);
  m_data = m_owned.get();
  m_size = size;
  return true;
}

bool CEntryMemory::Resize(int32_t size) {
  if (size < 0)
    return false;
  std::unique_ptr<uint8_t[]> bytes(size > 0 ? new uint8_t[static_cast<size_t>(size)]() : nullptr);
  if (size > 0 && m_size > 0)
    std::memcpy(bytes.get(), m_data, static_cast<size_t>(std::min(size, m_size)));
  m_owned = std::move(bytes);
  m_data = m_owned.get();
  m_size = size;
  return true;
}

void CEntryMemory::Clear() {
  m_owned.reset();
  m_data = nullptr;
  m_size = 0;
}

}  // namespace afafactory
