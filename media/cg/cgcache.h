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
//
// Generation: one number for all caches of the process, changed whenever a
// listed pair leaves a list (evicted, or its cache deleted).  While it stays
// the same, every surface a cache answered for a name is still the one it
// answers: a caller that read the generation before a load may use the
// answer again, without asking, until the number moves on.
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

// The caches' generation (see above); safe from any thread.
uint64_t GetCacheGeneration();

class CCGCache {
public:
  explicit CCGCache(uint64_t budget = kCGCacheBudget) : m_budget(budget) {}
  // Moves the generation on.
  virtual ~CCGCache();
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
