// cgmanager::CCGCache: the loaded CGs by exact name, most recently used
// first, within a budget of pixel memory.
//
// Invariants, under the cache's critical section:
//   - each name is listed once; the index maps every listed name to its pair;
//   - the total is the sum of the listed surfaces' sizes, a surface counting
//     (pitch + auxiliary pitch) * height bytes;
//   - after an addition the total is within the budget, or only the newest
//     pair is listed (one surface above the budget stays until the next
//     addition pushes it out).
// The section is held for one lookup or one addition, never while a caller
// decodes: two threads loading one name both decode it, and the first to
// add wins for both.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

#include "base/interfaceptr.h"
#include "base/thread.h"
#include "interfaces/isurface.h"

namespace cgmanager {

// 64 MiB of pixels.
inline constexpr uint64_t kCGCacheBudget = 67108864;

class CCGCache {
public:
  explicit CCGCache(uint64_t budget = kCGCacheBudget) : m_budget(budget) {}
  virtual ~CCGCache() = default;
  CCGCache(const CCGCache&) = delete;
  CCGCache& operator=(const CCGCache&) = delete;

  // The listed surface, moved to the front; empty when the name is not listed.
  common::CInterfacePtr<ISurface> Get(const std::string& name);
  // Lists the surface under the name unless the name is listed already, and
  // answers the listed surface (the one given, or the one that was there).
  common::CInterfacePtr<ISurface> Add(const std::string& name, const common::CInterfacePtr<ISurface>& surface);

  uint64_t GetTotalSize();
  size_t GetCount();

  static uint64_t SizeOf(ISurface& surface);

private:
  using Entry = std::pair<std::string, common::CInterfacePtr<ISurface>>;
  struct SListed {
    std::list<Entry>::iterator position;
    uint64_t size;
  };

  thread::CCriticalSection m_section;
  std::list<Entry> m_entries;  // most recently used first
  std::unordered_map<std::string, SListed> m_index;
  uint64_t m_total = 0;
  const uint64_t m_budget;
};

}  // namespace cgmanager
