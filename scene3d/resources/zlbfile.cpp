/*
 * Unpacks a ZLB file by reading its header fields in order (magic, version, unpacked size, packed
 * size), bounding the declared unpacked size, and then inflating the stream straight into one
 * newly allocated memory. The result is moved into out only on success.
 */
#include "scene3d/resources/zlbfile.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "base/fileimage.h"
#include "base/nutria.h"
#include "scene3d/resources/zlbformat.h"

namespace sealengine {

bool ReadZlbFile(const uint8_t* data, size_t size, IDecompressor* decompressor, common::CInterfacePtr<IMemory>& out,
                 uint32_t maxBytes) {
  if (data == nullptr || decompressor == nullptr || size < static_cast<size_t>(zlb::kHeaderSize))
    return false;
  fileimage::CFileImageAnalyser reader(data, size);
  std::string magic;
  uint32_t version = 0;
  uint32_t unpackedSize = 0;
  int32_t packedSize = 0;
  if (!reader.ReadCString(magic) || magic != zlb::kMagic || !reader.ReadUInt32(version) || version != zlb::kVersion ||
      !reader.ReadUInt32(unpackedSize) || !reader.ReadInt32(packedSize))
    return false;
  common::CInterfacePtr<IMemory> memory(common::CreateMemory(), common::AdoptRef);
  // A packed size of 0 or less gives the new, never-allocated memory, whatever unpacked size the
  // header claims.
  if (packedSize <= 0) {
    out = std::move(memory);
    return true;
  }
  // The sum is widened to 64 bits so it cannot wrap; a 100-byte file with a packed size of 90
  // fails because 16 + 90 > 100.
  if (static_cast<uint64_t>(zlb::kHeaderSize) + static_cast<uint64_t>(packedSize) > size)
    return false;
  // The header is outside input: refuse a size the stream cannot reach, the
  // file's kind cannot need or a memory cannot hold before reserving anything.
  if (unpackedSize > static_cast<uint64_t>(packedSize) * zlb::kMaxExpansion || unpackedSize > maxBytes ||
      unpackedSize > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
    return false;
  if (!memory->Allocate(static_cast<int32_t>(unpackedSize)))
    return false;
  // Only packedSize bytes after the header are passed, so any trailing bytes are ignored.
  if (!decompressor->Decompress(memory->GetData(), static_cast<int32_t>(unpackedSize), data + zlb::kHeaderSize,
                                packedSize))
    return false;
  out = std::move(memory);
  return true;
}

}  // namespace sealengine
