// TEMPORARY STAND-IN for memory::CFastMemory (base/fastmemory.h), which is
// being written on another branch.  It has the same growth rule.  Remove this
// file and include "base/fastmemory.h" from vm/save/memorystream.h once that
// header has landed; only the accessor names used below may need adapting.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace memory {

class CFastMemory {
public:
  CFastMemory() = default;
  CFastMemory(const CFastMemory&) = delete;
  CFastMemory& operator=(const CFastMemory&) = delete;
  CFastMemory& operator=(CFastMemory&& other) noexcept {
    if (&other == this)
      return *this;
    std::free(m_data);
    m_data = other.m_data;
    m_size = other.m_size;
    m_capacity = other.m_capacity;
    other.m_data = nullptr;
    other.m_size = 0;
    other.m_capacity = 0;
    return *this;
  }
  virtual ~CFastMemory() { std::free(m_data); }

  // When size is not below the allocation, the allocation grows by size.
  bool Resize(int32_t size) {
    if (size < 0)
      return false;
    if (size >= m_capacity) {
      const int64_t total = int64_t(m_capacity) + size;
      if (total > INT32_MAX)
        return false;
      if (total != 0) {
        void* grown = std::realloc(m_data, static_cast<uint32_t>(total));
        if (!grown)
          return false;
        m_data = static_cast<uint8_t*>(grown);
        m_capacity = int32_t(total);
      }
    }
    m_size = size;
    return true;
  }

  uint8_t* GetData() const { return m_data; }
  int32_t GetSize() const { return m_size; }
  int32_t GetCapacity() const { return m_capacity; }

private:
  uint8_t* m_data = nullptr;
  int32_t m_size = 0;
  int32_t m_capacity = 0;
};

}  // namespace memory
