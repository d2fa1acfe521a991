// Raw growable buffers for the virtual machine's hot path: its evaluation
// stack and its page memory.  They allocate with malloc/realloc directly,
// never initialise new storage and never shrink.
//
// Growth adds the requested amount to the current allocation instead of
// doubling: a buffer grown in small steps still grows roughly geometrically
// (each growth at least doubles a full buffer), while one large request gets
// what it asked for plus the old allocation.
#pragma once

#include <cstddef>
#include <cstdint>

namespace memory {

// ---------------------------------------------------------------------------
class CFastIntVector {
public:
  CFastIntVector() = default;
  virtual ~CFastIntVector();
  CFastIntVector(const CFastIntVector&) = delete;
  CFastIntVector& operator=(const CFastIntVector&) = delete;

  // Sets the element count; when the allocation is below count it grows by
  // count.  Added elements are not initialised.  False (nothing changed) when
  // memory cannot be had.
  bool Resize(size_t count);
  // Appends value; when the allocation is below count + 1 it grows by
  // count + 1.  False (nothing changed) when memory cannot be had.
  bool PushBack(int32_t value);

  int32_t* Data() { return m_data; }
  const int32_t* Data() const { return m_data; }
  size_t Size() const { return m_size; }
  size_t Allocated() const { return m_allocated; }
  int32_t& operator[](size_t index) { return m_data[index]; }
  int32_t operator[](size_t index) const { return m_data[index]; }

private:
  bool Grow(size_t extra);

  int32_t* m_data = nullptr;
  size_t m_size = 0;
  size_t m_allocated = 0;
};

// ---------------------------------------------------------------------------
// A byte block with a stream position that the buffer's own operations never
// touch; the machine's memory streams read and write through it.
class CFastMemory {
public:
  CFastMemory() = default;
  virtual ~CFastMemory();
  CFastMemory(const CFastMemory&) = delete;
  CFastMemory& operator=(const CFastMemory&) = delete;
  // Takes the source's block; the source keeps its stream position, the new
  // object starts at position 0.
  CFastMemory(CFastMemory&& other) noexcept;
  // Frees this block and takes the source's; the source is left empty.  Both
  // stream positions stay as they were.  Self-assignment does nothing.
  CFastMemory& operator=(CFastMemory&& other) noexcept;

  // Sets the size in use.  When size is not below the allocation, the
  // allocation grows by size (nothing is allocated while the total stays 0).
  // Contents up to the old size are kept; added bytes are not initialised.
  // False when memory cannot be had: block, size and allocation are then
  // unchanged.
  bool Resize(size_t size);

  uint8_t* Data() { return m_data; }
  const uint8_t* Data() const { return m_data; }
  size_t Size() const { return m_size; }
  size_t Allocated() const { return m_allocated; }

  uint32_t Position() const { return m_position; }
  void SetPosition(uint32_t position) { m_position = position; }

private:
  void Free();

  uint8_t* m_data = nullptr;
  size_t m_size = 0;
  size_t m_allocated = 0;
  uint32_t m_position = 0;
};

}  // namespace memory

namespace common {

// The working-set size of this process in mebibytes (rounded down); 0 when
// the system cannot report it.
uint32_t GetWorkingSetMB();

}  // namespace common
