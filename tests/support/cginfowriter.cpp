/*
 * Builds DCF, PCF and CCR files as a row of tagged chunks, each a tag, a length and data. Small
 * byte builders (chunk, name, int list, join) are composed for this, and a zlib packer handles the
 * DCF flag data. Each writer joins its chunks in a fixed order under the reader's tag constants.
 * It writes the fields as given, so wrong values pass through unchanged.
 */
#include "tests/support/cginfowriter.h"

#include "base/fileimage.h"
#include "base/nutria.h"
#include "media/cg/cginfofile.h"

namespace cginfowriter {

namespace {

// Compresses at zlib level 2. A null or empty compressor result gives an empty vector, so the
// chunk then holds only the length prefix.
Bytes Pack(const Bytes& data) {
  common::CInterfacePtr<ICompressor> compressor = nutria::CreateZlibCompressor(2);
  common::CInterfacePtr<IMemory> packed =
      common::AdoptInterface(compressor->Compress(data.data(), static_cast<int32_t>(data.size())));
  if (packed.IsNull() || packed->GetSize() == 0)
    return {};
  return Bytes(packed->GetData(), packed->GetData() + packed->GetSize());
}

}  // namespace

Bytes Chunk(std::string_view tag, const Bytes& data) {
  fileimage::CFileImageMaker maker;
  // Only the first four characters of the tag are written. The length that follows is the data's
  // own size.
  maker.WriteString(tag.substr(0, 4));
  maker.WriteInt32(static_cast<int32_t>(data.size()));
  maker.WriteBytes(data.data(), static_cast<int>(data.size()));
  return maker.GetBytes();
}

Bytes Name(const std::string& name) {
  fileimage::CFileImageMaker maker;
  maker.WriteInt32(static_cast<int32_t>(name.size()));
  // The length prefix is the size of the name before rotation.
  maker.WriteRotatedString(name);
  return maker.GetBytes();
}

Bytes Ints(std::initializer_list<int32_t> values) {
  fileimage::CFileImageMaker maker;
  for (int32_t value : values)
    maker.WriteInt32(value);
  return maker.GetBytes();
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts)
    out.insert(out.end(), part.begin(), part.end());
  return out;
}

std::vector<uint8_t> BlockFlags(int32_t width, int32_t height, const std::function<bool(int32_t, int32_t)>& take) {
  std::vector<uint8_t> flags;
  const int32_t block = cgmanager::kDCFBlockSize;
  // Integer division drops partial blocks. With 16-pixel blocks, a 100 x 50 picture gives 6
  // columns by 3 rows, so 18 flags in row order.
  for (int32_t row = 0; row < height / block; ++row)
    for (int32_t column = 0; column < width / block; ++column)
      flags.push_back(take(column, row) ? 1 : 0);
  return flags;
}

Bytes DCFFlagsData(const SDCF& dcf) {
  // The unpacked payload is the flag count (or its override) followed by the flag bytes. The
  // length written ahead of the packed stream defaults to this payload's size: 18 flags give 4 +
  // 18 = 22.
  const Bytes unpacked =
      Join({Ints({dcf.flagCount.value_or(static_cast<int32_t>(dcf.flags.size()))}), Bytes(dcf.flags)});
  return Join({Ints({dcf.unpackedLength.value_or(static_cast<int32_t>(unpacked.size()))}), Pack(unpacked)});
}

Bytes WriteDCF(const SDCF& dcf) {
  return Join({Chunk(cgmanager::kDCFTag, Join({Ints({dcf.version, dcf.width, dcf.height, dcf.depth}), Name(dcf.base)})),
               Chunk(cgmanager::kDCFFlagsTag, DCFFlagsData(dcf)), Chunk(cgmanager::kDCFImageTag, dcf.image)});
}

Bytes WritePCF(const SPCF& pcf) {
  return Join({Chunk(cgmanager::kPCFTag, Join({Ints({pcf.version, pcf.width, pcf.height, pcf.depth}), Name(pcf.name)})),
               Chunk(cgmanager::kPCFMarginsTag, Ints({pcf.left, pcf.top, pcf.right, pcf.bottom})),
               Chunk(cgmanager::kPCFImageTag, pcf.image)});
}

Bytes WriteCCR(const SCCR& ccr) {
  return Join(
      {Chunk(cgmanager::kCCRTag, Ints({ccr.version})),
       Chunk(cgmanager::kCCRCutTag,
             Join({Ints({ccr.x, ccr.y, ccr.width, ccr.height, ccr.depth, ccr.scaleX, ccr.scaleY}), Name(ccr.base)}))});
}

}  // namespace cginfowriter
