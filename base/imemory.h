// IMemory: a reference-counted growable byte buffer that a callee creates and
// hands over with the caller's reference.
#pragma once

#include <cstdint>
#include <vector>

#include "base/interface.h"
#include "base/interfaceptr.h"

class IMemory : public IInterface {
public:
  // The buffer becomes exactly size zero bytes; false for a negative size.
  virtual bool Allocate(int32_t size) = 0;
  // Keeps the first bytes, zero-fills added ones; false for a negative size.
  virtual bool Resize(int32_t size) = 0;
  virtual void Clear() = 0;
  virtual int32_t GetSize() = 0;
  // Null when the size is 0; valid until the next Allocate, Resize or Clear.
  virtual uint8_t* GetData() = 0;
};

namespace common {

class CIMemory final : public SuicideRefCounter<IMemory> {
public:
  CIMemory() = default;
  CIMemory(const void* data, int32_t size);

  bool Allocate(int32_t size) override;
  bool Resize(int32_t size) override;
  void Clear() override { m_bytes.clear(); }
  int32_t GetSize() override { return static_cast<int32_t>(m_bytes.size()); }
  uint8_t* GetData() override { return m_bytes.empty() ? nullptr : m_bytes.data(); }

private:
  std::vector<uint8_t> m_bytes;
};

// Creating functions: the result carries the caller's one reference.
IMemory* CreateMemory();
IMemory* CreateMemory(const void* data, int32_t size);

}  // namespace common
