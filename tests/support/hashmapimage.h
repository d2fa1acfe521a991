// Writer of saved HashMap stores for tests and fuzz seeds: the image from a
// list of slots, with counts that may claim more than is written, and the
// int-array words that carry it (compressed, or plain with word 0 = 0).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace hashmapimage {

inline constexpr int32_t kRealCount = INT32_MIN;

struct SSlot {
  bool empty = false;
  std::vector<std::pair<std::string, int32_t>> entries;
  // The entry count written; kRealCount writes entries.size().
  int32_t claimedEntries = kRealCount;
};

struct SImage {
  int32_t version;  // the store's image version unless set otherwise
  std::vector<SSlot> slots;
  // The slot count written; kRealCount writes slots.size().
  int32_t claimedSlots = kRealCount;
  SImage();
};

std::vector<uint8_t> WriteImage(const SImage& image);
// Word 0 the image length, then the zlib stream of the image.
std::vector<int32_t> CompressedWords(const std::vector<uint8_t>& image);
// Word 0 = 0, then the image itself.
std::vector<int32_t> PlainWords(const std::vector<uint8_t>& image);

}  // namespace hashmapimage
