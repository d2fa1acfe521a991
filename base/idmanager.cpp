/*
 * Tracks which ids of a fixed range are taken in a vector kept sorted and free of duplicates.
 * Allocate finds the first gap in it, and MarkUsed and Free keep its order through binary search.
 * Save writes the used and reserved lists as counted runs of 32-bit values, and Load reads them
 * back in that order. Load then normalises the used list so later Allocate calls can rely on the
 * same invariants.
 */
#include "base/idmanager.h"

#include <algorithm>
#include <limits>

#include "base/fileimage.h"

namespace common {

namespace {

// Appends up to `count` 32-bit values; false when the record ends first.
// Reserves only what the remaining bytes can hold.
bool ReadIds(fileimage::CFileImageAnalyser& reader, int32_t count, std::vector<int32_t>& out) {
  if (count <= 0)
    return true;
  // The reservation is capped by the bytes left, four per value, so a large stored count reserves
  // no more than the record can supply.
  out.reserve(std::min<size_t>(static_cast<size_t>(count), reader.GetRemaining() / 4));
  for (int32_t i = 0; i < count; ++i) {
    int32_t value;
    if (!reader.ReadInt32(value))
      return false;
    out.push_back(value);
  }
  return true;
}

}  // namespace

CIDManager::CIDManager(int32_t first, int32_t count) : m_first(first) {
  // Summed in 64 bits so first plus count cannot overflow; first 2147483000 with count 1000 gives
  // 2147484000, which is clamped to INT32_MAX, leaving a count of 647.
  const int64_t end = static_cast<int64_t>(first) + std::max<int32_t>(count, 0);
  m_end = static_cast<int32_t>(std::min<int64_t>(end, std::numeric_limits<int32_t>::max()));
  m_count = static_cast<int32_t>(static_cast<int64_t>(m_end) - first);
}

int32_t CIDManager::Allocate() {
  // While the list is sorted and in range, index i holds first + i up to the first gap; with first
  // 10 and used {10, 11, 13}, i = 2 finds 12 and inserts it there, keeping the order.
  const size_t steps = std::min(m_used.size(), static_cast<size_t>(m_count));
  for (size_t i = 0; i < steps; ++i) {
    const int32_t candidate = m_first + static_cast<int32_t>(i);
    if (m_used[i] != candidate) {
      m_used.insert(m_used.begin() + static_cast<ptrdiff_t>(i), candidate);
      return candidate;
    }
  }
  // With no gap the used ids are exactly first to first + size - 1, so the next id is first + size
  // unless the range is full.
  if (m_used.size() >= static_cast<size_t>(m_count))
    return -1;
  const int32_t id = m_first + static_cast<int32_t>(m_used.size());
  m_used.push_back(id);
  return id;
}

void CIDManager::MarkUsed(int32_t id) {
  if (id < m_first || id >= m_end)
    return;
  const auto at = std::lower_bound(m_used.begin(), m_used.end(), id);
  // Inserting at the lower bound keeps the order, and an id already present is not added twice.
  if (at == m_used.end() || *at != id)
    m_used.insert(at, id);
}

void CIDManager::Free(int32_t id) {
  if (id < m_first || id >= m_end)
    return;
  const auto at = std::lower_bound(m_used.begin(), m_used.end(), id);
  // Freeing an id that is not in use changes nothing.
  if (at != m_used.end() && *at == id)
    m_used.erase(at);
}

void CIDManager::Save(fileimage::CFileImageMaker& writer) const {
  writer.WriteInt32(static_cast<int32_t>(m_used.size()));
  for (int32_t id : m_used)
    writer.WriteInt32(id);
  writer.WriteInt32(static_cast<int32_t>(m_reserved.size()));
  for (int32_t value : m_reserved)
    writer.WriteInt32(value);
}

bool CIDManager::Load(fileimage::CFileImageAnalyser& reader, int dataVersion) {
  if (dataVersion < 40)
    return true;
  m_used.clear();
  int32_t count;
  if (!reader.ReadInt32(count))
    return false;
  // Ids read before a truncation are kept and normalised even though false is then returned.
  const bool usedComplete = ReadIds(reader, count, m_used);
  // Stored ids are outside input: restore the list's invariant so Allocate
  // can never hand out an id that is already in use or outside the range.
  NormaliseUsed();
  if (!usedComplete)
    return false;
  m_reserved.clear();
  if (!reader.ReadInt32(count))
    return false;
  return ReadIds(reader, count, m_reserved);
}

void CIDManager::NormaliseUsed() {
  std::erase_if(m_used, [this](int32_t id) { return id < m_first || id >= m_end; });
  std::sort(m_used.begin(), m_used.end());
  m_used.erase(std::unique(m_used.begin(), m_used.end()), m_used.end());
}

}  // namespace common
