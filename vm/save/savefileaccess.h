// The outer form of every ".asd" file the machine writes: the bytes "G", "D",
// 1, 1, the body's length before compression (32-bit little-endian) and the
// body as one zlib stream at the fastest level.  Group saves and resume
// states on disk share it.
//
// The machine owns one access object for its life; it reads and writes
// through the save-data store, so every write replaces the file atomically.
#pragma once

#include <cstdint>
#include <string>

#include "base/interfaceptr.h"
#include "base/nutria.h"
#include "vm/save/savedata.h"

namespace memory {
class CMemoryStream;
}

namespace qeb43vm {

class CSaveFileAccess {
public:
  static constexpr int32_t kHeadSize = 8;
  // Deflate cannot expand data by more than this factor; a stored length
  // beyond it cannot be the truth and is refused before any allocation.
  static constexpr int64_t kMaxInflateRatio = 1032;
  // No body is longer; a file that declares more is refused before any
  // allocation (the file itself is read with the store's cap).
  static constexpr int32_t kMaxBodyBytes = 1 << 30;

  // Makes the store, the compressor (fastest) and the decompressor.
  CSaveFileAccess();
  // Without compressor or decompressor every write or read fails.
  void ReleaseCodecs();

  // The body of the file: exactly the stored length, position 0.  False when
  // the file cannot be read, is shorter than the head, has another head,
  // claims a length beyond kMaxBodyBytes or one no stream of its size can
  // inflate to, or holds a stream
  // that is damaged or longer than the stored length (a shorter one leaves
  // zero bytes at the end).  Shows nothing.
  bool ReadBody(const std::string& fileName, memory::CMemoryStream& body);
  // Compresses the bytes and writes head and stream under the name.  Shows
  // nothing.
  bool WriteBody(const std::string& fileName, const void* bytes, int32_t length);

  // The container around a body, and the body of a container, in memory.
  bool Pack(const void* bytes, int32_t length, std::vector<uint8_t>& file);
  bool Unpack(const std::vector<uint8_t>& file, memory::CMemoryStream& body);

  ISaveData* GetStore() { return m_store.Get(); }

private:
  common::CInterfacePtr<ISaveData> m_store;
  common::CInterfacePtr<ICompressor> m_compressor;
  common::CInterfacePtr<IDecompressor> m_decompressor;
  uint8_t m_version[2] = {1, 1};
};

}  // namespace qeb43vm
