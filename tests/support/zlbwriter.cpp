/*
 * Builds ZLB files from an SZlbFile. The layout is a fixed-width magic, then the version, unpacked
 * size and packed size as int32, then the stream and any trailing bytes. Each header field unset
 * by the test falls back to a value taken from the data or the stream, and Pack uses every
 * default. WriteUnpackClaim makes the shortest stream that the reader's expansion limit would
 * accept for a claimed size.
 */
#include "tests/support/zlbwriter.h"

#include <algorithm>
#include <cstring>

#include "base/fileimage.h"
#include "base/nutria.h"
#include "scene3d/resources/zlbformat.h"

namespace zlbwriter {

namespace {

Bytes Deflate(const Bytes& data) {
  // Compression failure yields a null result, and the caller then gets an empty stream.
  const common::CInterfacePtr<ICompressor> compressor = nutria::CreateZlibCompressor(0);
  common::CInterfacePtr<IMemory> packed(
      compressor->Compress(data.data(), static_cast<int32_t>(data.size())), common::AdoptRef);
  if (packed.IsNull())
    return {};
  const uint8_t* bytes = packed->GetData();
  return Bytes(bytes, bytes + packed->GetSize());
}

}  // namespace

Bytes Write(const SZlbFile& file) {
  const Bytes stream = file.stream ? *file.stream : Deflate(file.data);
  char magic[sizeof sealengine::zlb::kMagic] = {};
  // Copies no more than the field's width and leaves the rest zero, so "ZLB" gains one zero byte
  // and a longer magic is cut.
  std::memcpy(magic, file.magic.data(), std::min(file.magic.size(), sizeof magic));
  fileimage::CFileImageMaker maker;
  maker.WriteBytes(magic, sizeof magic);
  maker.WriteInt32(static_cast<int32_t>(file.version));
  maker.WriteInt32(static_cast<int32_t>(file.unpackedSize.value_or(static_cast<uint32_t>(file.data.size()))));
  maker.WriteInt32(file.packedSize.value_or(static_cast<int32_t>(stream.size())));
  maker.WriteBytes(stream.data(), static_cast<int>(stream.size()));
  maker.WriteBytes(file.trailing.data(), static_cast<int>(file.trailing.size()));
  return maker.GetBytes();
}

Bytes Pack(const Bytes& data) { return Write(SZlbFile{data}); }

Bytes Pack(const std::string& data) { return Pack(Bytes(data.begin(), data.end())); }

Bytes WriteUnpackClaim(uint32_t unpackedSize) {
  const uint64_t expansion = sealengine::zlb::kMaxExpansion;
  // This is division rounded up, so a claim one byte over a multiple of kMaxExpansion needs one
  // more stream byte. A claim of 0 gives an empty stream.
  Bytes stream(static_cast<size_t>((unpackedSize + expansion - 1) / expansion));
  uint32_t noise = 0x9E3779B9u;
  for (uint8_t& byte : stream) {
    noise = noise * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(noise >> 24);
  }
  // A stream shorter than two bytes has no room for the zlib header and stays noise alone.
  if (stream.size() >= 2) {
    stream[0] = 0x78;  // a deflate stream with a 32 KB window
    stream[1] = 0x9C;
  }
  SZlbFile file;
  file.unpackedSize = unpackedSize;
  file.stream = std::move(stream);
  return Write(file);
}

}  // namespace zlbwriter
