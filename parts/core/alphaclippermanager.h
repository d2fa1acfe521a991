// The alpha-clipper registry of a parts list table: for every parts number,
// how many parts currently use that parts as their alpha clipper.  Entries
// are made on the first use and never removed while the registry lives; a
// count may fall to 0 or below and the entry stays (and is saved).
//
// Save block: the entry count (int32), then per entry the parts number and
// the use count (int32 each), in number order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace partsengine {

class CAlphaClipperManager {
public:
  CAlphaClipperManager() = default;
  virtual ~CAlphaClipperManager() = default;

  // For a number of 1 or more: the entry is made with count 0 when missing,
  // then raised by 1.  Other numbers are ignored.
  void AddClipper(int32_t number);
  // For a number of 1 or more that has an entry: its count is lowered by 1.
  // Other numbers are ignored and get no entry.
  void ReleaseClipper(int32_t number);
  // Whether the number has an entry (whatever its count).
  bool HasEntry(int32_t number) const { return m_counts.count(number) != 0; }
  // The number's use count; 0 without entry.
  int32_t GetUseCount(int32_t number) const;
  size_t GetEntryCount() const { return m_counts.size(); }

  // True.
  bool Save(fileimage::CFileImageMaker& writer) const;
  // Empties the registry, then reads a block.  A count of 0 or below reads
  // as an empty registry; a number met twice keeps its first pair; a short
  // block answers false keeping the pairs read so far.
  bool Load(fileimage::CFileImageAnalyser& reader);

private:
  std::unordered_map<int32_t, int32_t> m_counts;
};

}  // namespace partsengine
