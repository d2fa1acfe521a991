// The bytes of one loaded 3D data file: a memory when they came from the
// archive, a byte vector when they came from a loose file; at most one of
// the two is filled.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/imemory.h"
#include "base/interfaceptr.h"

namespace sealengine {

class CResourceFileImage {
public:
  // The manager's reading steps.  Each empties the image first and answers
  // what the step answered.  A loose file is read into the image's vector;
  // an archive read fills a fresh empty memory pointer, which the image
  // keeps only when the step answers true (an empty pointer stays "not
  // loaded").
  bool LoadBytes(const std::function<bool(std::vector<uint8_t>&)>& read);
  bool LoadMemory(const std::function<bool(common::CInterfacePtr<IMemory>&)>& read);

  // The first byte (null for no bytes) and the byte count.
  const uint8_t* GetData() const;
  size_t GetSize() const;
  // A memory is held (even one of size 0) or the vector is not empty.
  bool IsLoaded() const;
  void Clear();

private:
  common::CInterfacePtr<IMemory> m_memory;
  std::vector<uint8_t> m_bytes;
};

}  // namespace sealengine
