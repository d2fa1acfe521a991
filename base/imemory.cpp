/*
 * Backs IMemory with a byte vector; each creating function returns a new object whose initial
 * count of one is the caller's reference.
 */
#include "base/imemory.h"

#include <cstring>

namespace common {

CIMemory::CIMemory(const void* data, int32_t size) {
  // A null pointer or a size of zero or less gives an empty buffer.
  if (data && size > 0)
    m_bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
}

bool CIMemory::Allocate(int32_t size) {
  if (size < 0)
    return false;
  m_bytes.assign(static_cast<size_t>(size), 0);
  return true;
}

bool CIMemory::Resize(int32_t size) {
  if (size < 0)
    return false;
  m_bytes.resize(static_cast<size_t>(size), 0);
  return true;
}

IMemory* CreateMemory() { return new CIMemory(); }

IMemory* CreateMemory(const void* data, int32_t size) { return new CIMemory(data, size); }

}  // namespace common
