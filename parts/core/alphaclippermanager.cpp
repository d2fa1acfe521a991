#include "parts/core/alphaclippermanager.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/fileimage.h"

namespace partsengine {

namespace {

// Counts loaded from a save may sit at either end of the range: they wrap.
int32_t Step(int32_t value, int32_t delta) {
  return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(delta));
}

}  // namespace

void CAlphaClipperManager::AddClipper(int32_t number) {
  if (number >= 1)
    m_counts[number] = Step(m_counts[number], 1);
}

void CAlphaClipperManager::ReleaseClipper(int32_t number) {
  if (number < 1)
    return;
  const auto found = m_counts.find(number);
  if (found != m_counts.end())
    found->second = Step(found->second, -1);
}

int32_t CAlphaClipperManager::GetUseCount(int32_t number) const {
  const auto found = m_counts.find(number);
  return found != m_counts.end() ? found->second : 0;
}

bool CAlphaClipperManager::Save(fileimage::CFileImageMaker& writer) const {
  // In number order, so that the same registry always writes the same bytes.
  std::vector<std::pair<int32_t, int32_t>> entries(m_counts.begin(), m_counts.end());
  std::sort(entries.begin(), entries.end());
  writer.WriteInt32(static_cast<int32_t>(entries.size()));
  for (const auto& [number, count] : entries) {
    writer.WriteInt32(number);
    writer.WriteInt32(count);
  }
  return true;
}

bool CAlphaClipperManager::Load(fileimage::CFileImageAnalyser& reader) {
  m_counts.clear();
  int32_t entries = 0;
  if (!reader.ReadInt32(entries))
    return false;
  // Nothing is reserved by the count: each pair must be there to be read.
  for (int32_t i = 0; i < entries; ++i) {
    int32_t number = 0;
    int32_t count = 0;
    if (!reader.ReadInt32(number) || !reader.ReadInt32(count))
      return false;
    m_counts.emplace(number, count);
  }
  return true;
}

}  // namespace partsengine
