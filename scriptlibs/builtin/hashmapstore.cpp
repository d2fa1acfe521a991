/*
 * Keeps the process's list of maps in slots and turns it into a byte image and packed words, and
 * back again. Create reuses the first empty slot, and Delete empties a slot without removing it.
 * WriteImage writes the layout from the header; SaveWords compresses that image with zlib, packs
 * it four bytes to a word and puts the image length in front. LoadWords undoes the packing, checks
 * the claimed length against kMaxInflateRatio, inflates, and hands the image to ReadImage. Both
 * readers call Reset first, so after a failure the store holds only what was read before it.
 */
#include "scriptlibs/builtin/hashmapstore.h"

#include "base/fileimage.h"
#include "base/nutria.h"

namespace hashmap {

int32_t CHashMapStore::Create() {
  // Scans for the first empty slot; with slots [map, empty, map] the new map gets handle 1.
  for (size_t i = 0; i < m_slots.size(); ++i) {
    if (!m_slots[i]) {
      m_slots[i] = std::make_unique<Map>();
      return int32_t(i);
    }
  }
  // Handles are int32, so the list stops growing at INT32_MAX slots and Create answers -1.
  if (m_slots.size() >= size_t(INT32_MAX))
    return -1;
  m_slots.push_back(std::make_unique<Map>());
  return int32_t(m_slots.size() - 1);
}

void CHashMapStore::Delete(int32_t handle) {
  // Find checks both the range and that the slot holds a map, so deleting a dead or out-of-range
  // handle does nothing; the slot stays in the list.
  if (Find(handle))
    m_slots[size_t(handle)].reset();
}

CHashMapStore::Map* CHashMapStore::Find(int32_t handle) {
  // The sign is tested before the cast because a negative handle cast to size_t would be a huge
  // index.
  if (handle < 0 || size_t(handle) >= m_slots.size())
    return nullptr;
  return m_slots[size_t(handle)].get();
}

std::vector<uint8_t> CHashMapStore::WriteImage() const {
  fileimage::CFileImageMaker image;
  image.WriteInt32(kImageVersion);
  image.WriteInt32(int32_t(m_slots.size()));
  for (const std::unique_ptr<Map>& map : m_slots) {
    if (!map) {
      // Empty slots are written too, so every handle keeps its index after a load.
      image.WriteInt32(kEmptySlot);
      continue;
    }
    image.WriteInt32(int32_t(map->size()));
    for (const auto& [key, value] : *map) {
      image.WriteCString(key);
      image.WriteInt32(value);
    }
  }
  return image.GetBytes();
}

bool CHashMapStore::ReadImage(const uint8_t* data, size_t size) {
  Reset();
  fileimage::CFileImageAnalyser reader(data, size);
  int32_t version = 0;
  int32_t slots = 0;
  if (!reader.ReadInt32(version) || version != kImageVersion || !reader.ReadInt32(slots))
    return false;
  // Every slot and entry takes bytes of the image, so the counts are bounded
  // by the reads themselves; nothing is reserved from them.
  for (int32_t s = 0; s < slots; ++s) {
    int32_t entries = 0;
    // The count doubles as the empty-slot marker: kEmptySlot here restores an empty slot in the
    // same position.
    if (!reader.ReadInt32(entries))
      return false;
    if (entries == kEmptySlot) {
      m_slots.emplace_back();
      continue;
    }
    m_slots.push_back(std::make_unique<Map>());
    Map& map = *m_slots.back();
    for (int32_t e = 0; e < entries; ++e) {
      std::string key;
      int32_t value = 0;
      if (!reader.ReadCString(key) || !reader.ReadInt32(value))
        return false;
      // A key repeated in the image keeps its last value.
      map[key] = value;
    }
  }
  return true;
}

bool CHashMapStore::SaveWords(std::vector<int32_t>& words) const {
  const std::vector<uint8_t> image = WriteImage();
  // Word 0 and the compressor's length argument are both int32, so a larger image cannot be saved.
  if (image.size() > size_t(INT32_MAX))
    return false;
  common::CInterfacePtr<ICompressor> compressor = nutria::CreateZlibCompressor(0);
  if (!compressor)
    return false;
  common::CInterfacePtr<IMemory> packed(compressor->Compress(image.data(), int32_t(image.size())), common::AdoptRef);
  if (!packed || packed->GetSize() <= 0)
    return false;
  std::vector<uint8_t> bytes(packed->GetData(), packed->GetData() + packed->GetSize());
  words = BytesToWords(bytes);
  // The uncompressed length goes in front as word 0, ahead of the packed bytes.
  words.insert(words.begin(), int32_t(image.size()));
  return true;
}

bool CHashMapStore::LoadWords(const int32_t* words, size_t count) {
  Reset();
  // At most INT32_MAX / 4 packed words keeps the byte count, four per word, within the int32 the
  // decompressor takes.
  if (!words || count < 2 || count - 1 > size_t(INT32_MAX / 4))
    return false;
  const std::vector<uint8_t> bytes = WordsToBytes(words + 1, count - 1);
  const int32_t length = words[0];
  // Word 0 = 0 means the bytes are the image itself; the up to three zero padding bytes at the end
  // are never reached, because ReadImage stops after its last slot.
  if (length == 0)
    return ReadImage(bytes.data(), bytes.size());
  // The claimed length is checked before anything is sized from it; for example, 10 packed words
  // give 40 bytes, so no length above 41280 is accepted.
  if (length < 0 || length > int64_t(bytes.size()) * kMaxInflateRatio)
    return false;
  std::vector<uint8_t> image(size_t(length), 0);
  common::CInterfacePtr<IDecompressor> decompressor = nutria::CreateZlibDecompressor();
  // The decompressor writes into exactly `length` bytes, the size that SaveWords recorded.
  if (!decompressor || !decompressor->Decompress(image.data(), length, bytes.data(), int32_t(bytes.size())))
    return false;
  return ReadImage(image.data(), image.size());
}

std::vector<uint8_t> WordsToBytes(const int32_t* words, size_t count) {
  std::vector<uint8_t> bytes(count * 4);
  for (size_t i = 0; i < count; ++i) {
    // The word is cast to unsigned before shifting; 0x04030201 gives the bytes 01 02 03 04.
    const uint32_t word = uint32_t(words[i]);
    for (size_t b = 0; b < 4; ++b)
      bytes[i * 4 + b] = uint8_t(word >> (8 * b));
  }
  return bytes;
}

std::vector<int32_t> BytesToWords(const std::vector<uint8_t>& bytes) {
  // The word count is rounded up: 5 bytes make 2 words, the second holding one byte and three zero
  // bytes.
  std::vector<int32_t> words((bytes.size() + 3) / 4, 0);
  for (size_t i = 0; i < bytes.size(); ++i)
    words[i / 4] = int32_t(uint32_t(words[i / 4]) | uint32_t(bytes[i]) << (8 * (i % 4)));
  return words;
}

}  // namespace hashmap
