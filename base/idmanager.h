// Hands out free integer ids from a fixed range (parts numbers, text-file
// handles, reader numbers).  Invariant: the used list is sorted ascending,
// holds no id twice and only ids within [first, end) -- Load restores it
// from stored data that may break any of these.
#pragma once

#include <cstdint>
#include <vector>

namespace fileimage {
class CFileImageMaker;
class CFileImageAnalyser;
}  // namespace fileimage

namespace common {

class CIDManager {
public:
  // The range [first, first + count); a negative count is an empty range and
  // a range that would pass INT32_MAX ends there.
  CIDManager(int32_t first, int32_t count);
  virtual ~CIDManager() = default;

  // The lowest free id, marked used; -1 when every id of the range is used.
  int32_t Allocate();
  // Ids outside the range are ignored.
  void MarkUsed(int32_t id);
  void Free(int32_t id);

  void Save(fileimage::CFileImageMaker& writer) const;
  // Data of a version below 40 holds no id state: nothing is read, true.
  // False when the record ends early; the lists then keep what was read.
  bool Load(fileimage::CFileImageAnalyser& reader, int dataVersion);

  int32_t GetFirst() const { return m_first; }
  int32_t GetEnd() const { return m_end; }
  int32_t GetCount() const { return m_count; }
  const std::vector<int32_t>& GetUsed() const { return m_used; }

private:
  void NormaliseUsed();

  int32_t m_first;
  int32_t m_end;
  int32_t m_count;
  std::vector<int32_t> m_used;
  // Stored and restored with the state, never consulted.
  std::vector<int32_t> m_reserved;
};

}  // namespace common
