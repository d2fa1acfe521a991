// The HashMap store's saved words, as a script hands them to Load: the
// input bytes are the words (four each, low byte first).  Loading must
// never crash or size memory from an unchecked count, and a store that
// loaded must save and load again to the same maps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "scriptlibs/builtin/hashmapstore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<int32_t> words(size / 4);
  for (size_t i = 0; i < words.size(); ++i)
    words[i] = int32_t(uint32_t(data[i * 4]) | uint32_t(data[i * 4 + 1]) << 8 | uint32_t(data[i * 4 + 2]) << 16 |
                       uint32_t(data[i * 4 + 3]) << 24);
  hashmap::CHashMapStore store;
  if (!store.LoadWords(words.data(), words.size()))
    return 0;
  std::vector<int32_t> saved;
  if (!store.SaveWords(saved))
    std::abort();
  hashmap::CHashMapStore again;
  if (!again.LoadWords(saved.data(), saved.size()) || again.GetSlotCount() != store.GetSlotCount())
    std::abort();
  for (int32_t handle = 0; handle < store.GetSlotCount(); ++handle) {
    const auto* before = store.Find(handle);
    const auto* after = again.Find(handle);
    if ((before == nullptr) != (after == nullptr) || (before && *before != *after))
      std::abort();
  }
  return 0;
}
