// zlib compression and decompression of whole memory blocks.
//
// Every stream is a complete zlib stream (two-byte header, deflate data,
// Adler-32 trailer).  The objects keep no zlib state between calls: each call
// sets up and ends its own stream, so one object serves any number of calls,
// also from several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

// Inflates the zlib stream at the front of the input into exactly `size`
// bytes, for a size that outside data claims.  The output starts at a few
// times the input's length and grows only as the stream fills it, never
// past `size`: a claim costs memory only as far as the stream backs it.
// True only when the stream reached its end (trailer checked) having
// yielded exactly `size` bytes; `consumed` is then the stream's length, so
// the caller can judge what follows it.  On false `output` is empty.
bool InflateClaimedSize(const void* input, size_t inputSize, size_t size, std::vector<uint8_t>& output,
                        size_t& consumed);

// The zlib implementations behind the creating functions.
class CZlibCompressor : public common::SuicideRefCounter<ICompressor> {
public:
  explicit CZlibCompressor(int32_t level) : m_level(level) {}

  // The output buffer is sized once (twice the input plus 1024 bytes, always
  // enough for deflate) and shrunk to the stream's length.  Null for a
  // negative size, a null input with a non-zero size, or an input too large
  // for that bound to fit in 32 bits.
  IMemory* Compress(const void* input, int32_t inputSize) override;

  int32_t GetLevel() const { return m_level; }

private:
  const int32_t m_level;
};

class CZlibDecompressor : public common::SuicideRefCounter<IDecompressor> {
public:
  // True only when the stream reached its end (trailer checked) inside the
  // output.  A stream that needs more room, is cut short or is damaged gives
  // false.  Bytes of the output that a shorter stream left unwritten are set
  // to zero, so a caller never reads stale memory.
  bool Decompress(void* output, int32_t outputSize, const void* input, int32_t inputSize) override;
};

}  // namespace nutria
