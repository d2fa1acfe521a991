#include "media/cg/cgcache.h"

#include <atomic>

namespace cgmanager {

namespace {

std::atomic<uint64_t>& CacheGeneration() {
  static std::atomic<uint64_t> generation{0};
  return generation;
}

}  // namespace

uint64_t GetCacheGeneration() { return CacheGeneration().load(std::memory_order_acquire); }

CCGCache::~CCGCache() { CacheGeneration().fetch_add(1, std::memory_order_acq_rel); }

uint64_t CCGCache::SizeOf(ISurface& surface) {
  const int64_t size = (int64_t{surface.GetPitch()} + surface.GetAuxPitch()) * surface.GetHeight();
  return size > 0 ? uint64_t(size) : 0;
}

common::CInterfacePtr<ISurface> CCGCache::Get(const std::string& name) {
  thread::CCriticalLock lock(m_section);
  const auto found = m_index.find(name);
  if (found == m_index.end())
    return {};
  m_entries.splice(m_entries.begin(), m_entries, found->second.position);
  return found->second.position->second;
}

common::CInterfacePtr<ISurface> CCGCache::Add(const std::string& name, const common::CInterfacePtr<ISurface>& surface) {
  if (surface.IsNull())
    return {};
  // Evicted surfaces are released after the section is left: a last release
  // frees a whole picture and need not hold up other threads.
  std::list<Entry> evicted;
  common::CInterfacePtr<ISurface> result;
  {
    thread::CCriticalLock lock(m_section);
    const auto found = m_index.find(name);
    if (found != m_index.end())
      return found->second.position->second;
    m_entries.emplace_front(name, surface);
    const uint64_t size = SizeOf(*surface.Get());
    m_index.emplace(name, SListed{m_entries.begin(), size});
    m_total += size;
    while (m_total > m_budget && m_entries.size() > 1) {
      const auto last = std::prev(m_entries.end());
      const auto listed = m_index.find(last->first);
      m_total -= listed->second.size;
      m_index.erase(listed);
      evicted.splice(evicted.end(), m_entries, last);
    }
    // Within the section: a lookup that no longer finds an evicted name
    // sees the new generation.
    if (!evicted.empty())
      CacheGeneration().fetch_add(1, std::memory_order_acq_rel);
    result = surface;
  }
  return result;
}

uint64_t CCGCache::GetTotalSize() {
  thread::CCriticalLock lock(m_section);
  return m_total;
}

size_t CCGCache::GetCount() {
  thread::CCriticalLock lock(m_section);
  return m_entries.size();
}

}  // namespace cgmanager
