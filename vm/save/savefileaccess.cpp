/*
 * Converts between a script body and the ".asd" container, and moves containers through the
 * save-data store. Pack writes the eight-byte head ("G", "D", the two version bytes, the body
 * length) and then the compressed stream. Unpack checks that head, bounds the stored length and
 * inflates into a fresh stream. ReadBody is store read then Unpack; WriteBody is Pack then store
 * write. The constructor makes the store and both codecs; after ReleaseCodecs, Pack and Unpack
 * return false, so every read and write fails.
 */
#include "vm/save/savefileaccess.h"

#include <cstring>
#include <vector>

#include "vm/save/memorystream.h"

namespace qeb43vm {

CSaveFileAccess::CSaveFileAccess()
    : m_compressor(nutria::CreateZlibCompressor(1)), m_decompressor(nutria::CreateZlibDecompressor()) {
  // m_store stays null if creation fails, and ReadBody and WriteBody then return false.
  savedata::CreateSaveData(m_store);
}

void CSaveFileAccess::ReleaseCodecs() {
  m_compressor.Release();
  m_decompressor.Release();
}

bool CSaveFileAccess::Pack(const void* bytes, int32_t length, std::vector<uint8_t>& file) {
  // A null pointer is accepted only with a zero length, which packs an empty body.
  if (m_compressor.IsNull() || length < 0 || (length > 0 && !bytes))
    return false;
  common::CInterfacePtr<IMemory> packed = common::AdoptInterface(m_compressor->Compress(bytes, length));
  if (packed.IsNull())
    return false;
  const int32_t packedSize = packed->GetSize();
  file.resize(size_t(kHeadSize) + size_t(packedSize));
  file[0] = 'G';
  file[1] = 'D';
  file[2] = m_version[0];
  file[3] = m_version[1];
  // Little-endian: a length of 300 (0x12C) is stored as bytes 2C 01 00 00 at offsets 4 to 7.
  const uint32_t n = uint32_t(length);
  for (int i = 0; i < 4; ++i)
    file[4 + i] = uint8_t(n >> (8 * i));
  if (packedSize > 0)
    std::memcpy(file.data() + kHeadSize, packed->GetData(), size_t(packedSize));
  return true;
}

bool CSaveFileAccess::Unpack(const std::vector<uint8_t>& file, memory::CMemoryStream& body) {
  if (m_decompressor.IsNull() || file.size() < size_t(kHeadSize) || file.size() > size_t(INT32_MAX))
    return false;
  if (file[0] != 'G' || file[1] != 'D' || file[2] != m_version[0] || file[3] != m_version[1])
    return false;
  // A top byte of 0x80 or more makes the length negative, and the check below refuses it.
  const int32_t length =
      int32_t(uint32_t(file[4]) | uint32_t(file[5]) << 8 | uint32_t(file[6]) << 16 | uint32_t(file[7]) << 24);
  const int64_t packedSize = int64_t(file.size()) - kHeadSize;
  // For a 100-byte file the stream is 92 bytes, so at most 92 * 1032 + 64 = 95008 body bytes are
  // accepted, before anything is allocated.
  if (length < 0 || length > kMaxBodyBytes || int64_t(length) > packedSize * kMaxInflateRatio + 64)
    return false;
  if (length == 0) {
    // The stream must still be a whole, valid one.
    uint8_t scratch = 0;
    // A zero-size target still makes the decompressor walk the stream, so a damaged file is
    // refused even when its body is empty.
    if (!m_decompressor->Decompress(&scratch, 0, file.data() + kHeadSize, int32_t(packedSize)))
      return false;
    body.Assign(nullptr, 0);
    return true;
  }
  memory::CMemoryStream unpacked;
  if (!unpacked.Resize(size_t(length)))
    return false;
  if (!m_decompressor->Decompress(unpacked.Data(), length, file.data() + kHeadSize, int32_t(packedSize)))
    return false;
  // The position is set again after the move, so the caller's stream always starts at 0 whatever
  // the move carries over.
  unpacked.SetPosition(0);
  body = std::move(unpacked);
  body.SetPosition(0);
  return true;
}

bool CSaveFileAccess::ReadBody(const std::string& fileName, memory::CMemoryStream& body) {
  std::vector<uint8_t> file;
  if (m_decompressor.IsNull() || m_store.IsNull() || !m_store->Read(fileName, file))
    return false;
  return Unpack(file, body);
}

bool CSaveFileAccess::WriteBody(const std::string& fileName, const void* bytes, int32_t length) {
  std::vector<uint8_t> file;
  return m_store.IsNotNull() && Pack(bytes, length, file) && m_store->Write(fileName, file);
}

}  // namespace qeb43vm
