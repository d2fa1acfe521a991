// zlib compression and decompression of whole memory blocks.
#pragma once

#include <cstdint>

#include "base/imemory.h"
#include "base/interface.h"
#include "base/interfaceptr.h"

class ICompressor : public IInterface {
public:
  // The compressed zlib stream in a new buffer (caller's reference), or null.
  virtual IMemory* Compress(const void* input, int32_t inputSize) = 0;
};

class IDecompressor : public IInterface {
public:
  // True when the whole stream decoded and fitted into the output.
  virtual bool Decompress(void* output, int32_t outputSize, const void* input, int32_t inputSize) = 0;
};

namespace nutria {

// type 0: zlib default level, 1: fastest, 2: best, 3: stored; other types: empty.
common::CInterfacePtr<ICompressor> CreateZlibCompressor(int type);
common::CInterfacePtr<IDecompressor> CreateZlibDecompressor();

}  // namespace nutria
