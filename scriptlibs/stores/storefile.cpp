/*
 * Provides the shared storefile pieces: the failed-read and failed-save notices, and packing and
 * unpacking of the compressed container. UnpackContainer reads the header, checks the tag, version
 * and both sizes against the bytes left and the inflate ratio, and only then sizes the body and
 * inflates it. PackContainer compresses the body and writes the header the reader expects ahead of
 * the stream.
 */
#include "scriptlibs/stores/storefile.h"

#include "base/fileimage.h"
#include "base/format/format.h"
#include "base/nutria.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"

namespace storefile {

bool ReportReadFailure(const std::string& fileName) {
  return usernotice::Error(
      common::FormatString(SJIS("セーブファイル【 %s 】\nの読み込みに失敗しました"), fileName.c_str()));
}

bool ReportSaveFailure(const std::string& fileName) {
  return usernotice::Error(
      common::FormatString(SJIS("セーブファイル【 %s 】\nの保存に失敗しました"), fileName.c_str()));
}

EUnpack UnpackContainer(std::string_view tag, int32_t version, const uint8_t* data, size_t size,
                        std::vector<uint8_t>& body) {
  body.clear();
  fileimage::CFileImageAnalyser reader(data, size);
  std::string readTag;
  int32_t readVersion = 0;
  uint32_t bodySize = 0;
  uint32_t packedSize = 0;
  if (!reader.ReadCString(readTag) || readTag != tag || !reader.ReadInt32(readVersion) || readVersion != version ||
      !reader.ReadUInt32(bodySize) || !reader.ReadUInt32(packedSize))
    return EUnpack::kDamaged;
  // Checked before the bounds, so a header with either size zero is kNoBody even when no stream
  // follows.
  if (bodySize == 0 || packedSize == 0)
    return EUnpack::kNoBody;
  // The stream lies inside the file, and the body is no larger than the
  // stream can inflate to.
  const size_t remaining = reader.GetRemaining();
  // Worked bound: a 10-byte stream allows a body of at most 10 × 1032 = 10320 bytes, so a header
  // claiming more is damaged and nothing is allocated.
  if (remaining == 0 || packedSize > remaining || packedSize > uint32_t(INT32_MAX) || bodySize > uint32_t(INT32_MAX) ||
      uint64_t(bodySize) > uint64_t(packedSize) * kMaxInflateRatio)
    return EUnpack::kDamaged;
  common::CInterfacePtr<IDecompressor> decompressor = nutria::CreateZlibDecompressor();
  // Allocated only after every size check passed.
  body.resize(bodySize);
  if (!decompressor ||
      !decompressor->Decompress(body.data(), int32_t(bodySize), reader.GetCursor(), int32_t(packedSize))) {
    // Cleared so a damaged container never hands back a partly filled body.
    body.clear();
    return EUnpack::kDamaged;
  }
  return EUnpack::kBody;
}

bool PackContainer(std::string_view tag, int32_t version, const std::vector<uint8_t>& body,
                   std::vector<uint8_t>& file) {
  // The sizes go into int32 parameters and fields, so larger bodies are refused.
  if (body.size() > size_t(INT32_MAX))
    return false;
  common::CInterfacePtr<ICompressor> compressor = nutria::CreateZlibCompressor(2);
  if (!compressor)
    return false;
  common::CInterfacePtr<IMemory> packed(compressor->Compress(body.data(), int32_t(body.size())), common::AdoptRef);
  // An empty or missing compressed result gives false, and `file` is left as it was.
  if (!packed || packed->GetSize() <= 0)
    return false;
  fileimage::CFileImageMaker maker;
  maker.WriteCString(tag);
  maker.WriteInt32(version);
  maker.WriteInt32(int32_t(body.size()));
  maker.WriteInt32(packed->GetSize());
  maker.WriteBytes(packed->GetData(), packed->GetSize());
  // `file` changes only on success.
  file = maker.GetBytes();
  return true;
}

}  // namespace storefile
