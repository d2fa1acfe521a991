// Seeds of fuzz_hashmapimage: saved stores in both forms, written by the
// tests' image writer, as the little-endian bytes of their words.
#include "tests/support/hashmapimage.h"
#include "fuzz/seeds/registry.h"

namespace {

fuzzseeds::Bytes AsBytes(const std::vector<int32_t>& words) {
  fuzzseeds::Bytes bytes;
  for (int32_t word : words)
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(uint8_t(uint32_t(word) >> shift));
  return bytes;
}

}  // namespace

TAZRE_FUZZ_SEEDS(hashmapimage) {
  hashmapimage::SImage image;
  image.slots = {hashmapimage::SSlot{false, {{"flag", 1}, {"\x82\xa0", -7}}}, hashmapimage::SSlot{true, {}},
                 hashmapimage::SSlot{false, {}}};
  const std::vector<uint8_t> bytes = hashmapimage::WriteImage(image);
  Add("compressed", AsBytes(hashmapimage::CompressedWords(bytes)));
  Add("plain", AsBytes(hashmapimage::PlainWords(bytes)));
  hashmapimage::SImage overclaimed = image;
  overclaimed.claimedSlots = 1000;
  overclaimed.slots[0].claimedEntries = 100000;
  Add("overclaimed", AsBytes(hashmapimage::PlainWords(hashmapimage::WriteImage(overclaimed))));
}
