// Unpacking "ZLB" files (format in zlbformat.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/imemory.h"
#include "base/interfaceptr.h"

class IDecompressor;

namespace sealengine {

// Unpacks a whole "ZLB" file into a new memory of exactly the unpacked size
// (size 0 for a packed size of 0 or less).  False, leaving `out` alone, for
// a short header, another magic or version, a stream running past the end,
// an unpacked size that the stream cannot produce, above maxBytes (what the
// data file's kind can need) or that a memory cannot hold (refused before
// anything is allocated), or a stream that does not inflate.  A stream that
// ends early leaves the rest of the memory zero.
bool ReadZlbFile(const uint8_t* data, size_t size, IDecompressor* decompressor, common::CInterfacePtr<IMemory>& out,
                 uint32_t maxBytes);

}  // namespace sealengine
