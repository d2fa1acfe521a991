/*
 * Implements the open-addressing index. Insert appends the record, growing the slot array first
 * when needed, and Place stores its hash and position + 1 in the first free slot of the probe run.
 * Find walks that same run.
 */
#include "media/archive/entryindex.h"

#include <cstdint>
#include <functional>

namespace afafactory {

namespace {

constexpr size_t kFirstSlotCount = 64;

}  // namespace

uint32_t CEntryIndex::Hash(std::string_view key) {
  const size_t hash = std::hash<std::string_view>()(key);
  // Folds the high half of the hash into the low half, so both halves reach the masked slot index.
  return static_cast<uint32_t>(hash ^ (hash >> 32));
}

void CEntryIndex::Place(uint32_t hash, uint32_t item) {
  const size_t mask = m_slots.size() - 1;
  size_t at = hash & mask;
  while (m_slots[at].item != 0)
    at = (at + 1) & mask;
  m_slots[at] = {hash, item};
}

void CEntryIndex::Grow() {
  std::vector<SSlot> old;
  old.swap(m_slots);
  m_slots.resize(old.empty() ? kFirstSlotCount : old.size() * 2);
  for (const SSlot& slot : old)
    if (slot.item != 0)
      Place(slot.hash, slot.item);
}

bool CEntryIndex::Insert(std::string key, const SEntryRecord& record) {
  // The cap keeps position + 1 within 32 bits and never 0.
  if (Find(key) || m_items.size() >= UINT32_MAX - 1)
    return false;
  // Keeps the slots at most half full: the 33rd insert into 64 slots gives 66 > 64 and doubles
  // them to 128.
  if ((m_items.size() + 1) * 2 > m_slots.size())
    Grow();
  m_items.push_back({std::move(key), record});
  Place(Hash(m_items.back().key), static_cast<uint32_t>(m_items.size()));
  return true;
}

const CEntryIndex::SItem* CEntryIndex::Find(std::string_view key) const {
  if (m_slots.empty())
    return nullptr;
  const uint32_t hash = Hash(key);
  const size_t mask = m_slots.size() - 1;
  for (size_t at = hash & mask; m_slots[at].item != 0; at = (at + 1) & mask) {
    const SSlot& slot = m_slots[at];
    if (slot.hash == hash && m_items[slot.item - 1].key == key)
      return &m_items[slot.item - 1];
  }
  return nullptr;
}

}  // namespace afafactory
