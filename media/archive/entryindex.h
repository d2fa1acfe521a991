// The entry records of an archive reader by key, in first-seen order.
//
// Open addressing over a power-of-two slot array kept at most half full.
// Each slot holds the key's hash and the record's position + 1 (0: empty),
// so a lookup reads one slot run and the one record whose hash matches: the
// table stays cheap when the data just read has pushed it out of the cache.
// Records are never removed; the first record of a key stays.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace afafactory {

struct SEntryRecord {
  uint64_t offset = 0;  // absolute, in its archive file
  uint32_t size = 0;
  uint32_t a = 0;  // kept with the entry; nothing uses them
  uint32_t b = 0;
  uint32_t source = 0;  // the reader's index of the archive file
};

class CEntryIndex {
public:
  struct SItem {
    std::string key;
    SEntryRecord record;
  };

  // False, changing nothing, when the key is present already.
  bool Insert(std::string key, const SEntryRecord& record);
  const SItem* Find(std::string_view key) const;

  size_t Size() const { return m_items.size(); }
  const std::vector<SItem>& Items() const { return m_items; }

private:
  struct SSlot {
    uint32_t hash = 0;
    uint32_t item = 0;  // position + 1; 0 when empty
  };

  static uint32_t Hash(std::string_view key);
  void Place(uint32_t hash, uint32_t item);
  void Grow();

  std::vector<SItem> m_items;
  std::vector<SSlot> m_slots;
};

}  // namespace afafactory
