// The HashMap store: the process's one list of maps from text keys to ints,
// addressed by handles (slot indices), and its saved image.
//
// A handle is live while it lies inside the slot list and its slot holds a
// map; a deleted map leaves an empty slot, and the list never shrinks, so a
// handle is never reused while its map lives.  Within an unchanged map the
// keys, the values and the image all follow the one iteration order of the
// hash container.
//
// Saved image (integers 32-bit little-endian):
//   version (kImageVersion), slot count, then per slot either kEmptySlot or
//   an entry count E followed by E entries: key bytes, a zero byte, value.
// Saved words (an int array): word 0 the image's length in bytes, then the
// image compressed with zlib, four bytes per word, low byte first, the last
// word padded with zero bytes.  Word 0 = 0 means the words hold the image
// itself, uncompressed.
//
// Saved words come from the script's own save data: the reader checks every
// count against the bytes there, sizes nothing from a count it has not
// checked, and a failure keeps what was read before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace hashmap {

inline constexpr int32_t kImageVersion = 1;
inline constexpr int32_t kEmptySlot = -1;
// No zlib stream inflates more than this many bytes per byte read, so a
// longer image length claimed for the words at hand is false.
inline constexpr int64_t kMaxInflateRatio = 1032;

class CHashMapStore {
public:
  using Map = std::unordered_map<std::string, int32_t>;

  // A new empty map in the first empty slot, or in a new last slot.
  int32_t Create();
  void Delete(int32_t handle);
  // The live map of a handle; null when the handle is not live.
  Map* Find(int32_t handle);
  void Reset() { m_slots.clear(); }
  int32_t GetSlotCount() const { return int32_t(m_slots.size()); }

  std::vector<uint8_t> WriteImage() const;
  // Replaces the store with the image's maps; false (keeping the slots read
  // so far) on a wrong version or an image that ends too early.
  bool ReadImage(const uint8_t* data, size_t size);

  // The saved words of the store; false when compression fails.
  bool SaveWords(std::vector<int32_t>& words) const;
  // Empties the store, then reads the saved words; false on fewer than two
  // words, a damaged stream or a damaged image.
  bool LoadWords(const int32_t* words, size_t count);

private:
  std::vector<std::unique_ptr<Map>> m_slots;
};

// The four bytes of each word, low byte first, and back.
std::vector<uint8_t> WordsToBytes(const int32_t* words, size_t count);
std::vector<int32_t> BytesToWords(const std::vector<uint8_t>& bytes);

}  // namespace hashmap
