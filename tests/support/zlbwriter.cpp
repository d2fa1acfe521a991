#include "tests/support/zlbwriter.h"

#include <algorithm>
#include <cstring>

#include "base/fileimage.h"
#include "base/nutria.h"
#include "scene3d/resources/zlbformat.h"

namespace zlbwriter {

namespace {

Bytes Deflate(const Bytes& data) {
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

}  // namespace zlbwriter
