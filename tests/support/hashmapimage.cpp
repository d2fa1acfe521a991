/*
 * Serializes an SImage through CFileImageMaker as int32 and C-string fields, then wraps the bytes
 * as int-array words behind a header word. Counts can be set apart from what is written, so
 * readers can be given inconsistent images.
 */
#include "tests/support/hashmapimage.h"

#include "base/fileimage.h"
#include "base/nutria.h"
#include "scriptlibs/builtin/hashmapstore.h"

namespace hashmapimage {

SImage::SImage() : version(hashmap::kImageVersion) {}

std::vector<uint8_t> WriteImage(const SImage& image) {
  fileimage::CFileImageMaker w;
  w.WriteInt32(image.version);
  // kRealCount writes the true count; any other value is written as is, for example 5 with two
  // slots written.
  w.WriteInt32(image.claimedSlots == kRealCount ? int32_t(image.slots.size()) : image.claimedSlots);
  for (const SSlot& slot : image.slots) {
    if (slot.empty) {
      // An empty slot writes only the marker; its entries and count are ignored.
      w.WriteInt32(hashmap::kEmptySlot);
      continue;
    }
    w.WriteInt32(slot.claimedEntries == kRealCount ? int32_t(slot.entries.size()) : slot.claimedEntries);
    for (const auto& [key, value] : slot.entries) {
      w.WriteCString(key);
      w.WriteInt32(value);
    }
  }
  return w.GetBytes();
}

std::vector<int32_t> CompressedWords(const std::vector<uint8_t>& image) {
  common::CInterfacePtr<ICompressor> compressor = nutria::CreateZlibCompressor(0);
  common::CInterfacePtr<IMemory> packed(compressor->Compress(image.data(), int32_t(image.size())), common::AdoptRef);
  std::vector<uint8_t> bytes(packed->GetData(), packed->GetData() + packed->GetSize());
  std::vector<int32_t> words = hashmap::BytesToWords(bytes);
  // The header word is the uncompressed length; PlainWords puts 0 there instead.
  words.insert(words.begin(), int32_t(image.size()));
  return words;
}

std::vector<int32_t> PlainWords(const std::vector<uint8_t>& image) {
  std::vector<int32_t> words = hashmap::BytesToWords(image);
  words.insert(words.begin(), 0);
  return words;
}

}  // namespace hashmapimage
