// The buffer an entry read hands out: an IMemory whose bytes come straight
// from the archive file.  Made by Create, it holds its bytes in the same
// allocation as itself (one allocation per read, no zero-fill of bytes about
// to be overwritten).  Afterwards it behaves as any IMemory: Allocate and
// Resize move the bytes to a buffer of their own and zero-fill what they add.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "base/imemory.h"

namespace afafactory {

class CEntryMemory final : public common::SuicideRefCounter<IMemory> {
public:
  // `size` bytes left for the caller to fill (the caller's one reference).
  static CEntryMemory* Create(uint32_t size);

  bool Allocate(int32_t size) override;
  bool Resize(int32_t size) override;
  void Clear() override;
  int32_t GetSize() override { return m_size; }
  uint8_t* GetData() override { return m_size > 0 ? m_data : nullptr; }

  // The object and its trailing bytes are one block.
  static void operator delete(void* block) { ::operator delete(block); }

private:
  explicit CEntryMemory(uint32_t size);
  static void* operator new(size_t size, size_t trailing) { return ::operator new(size + trailing); }
  static void operator delete(void* block, size_t) { ::operator delete(block); }

  uint8_t* m_data;                     // the trailing bytes or m_owned
  std::unique_ptr<uint8_t[]> m_owned;  // after Allocate or Resize
  int32_t m_size = 0;
};

}  // namespace afafactory
