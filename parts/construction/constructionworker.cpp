/*
 * Builds a table of step functions for kinds 0..127 on first use, then runs step lists through it
 * on a fresh sprite surface. Run checks the cache before painting and stores what it painted.
 * StartBuild starts the worker thread once and queues a thread surface whose Build calls back into
 * Run. The cache keeps a copy of each list with a reference to its surface; pruning drops the
 * entries that only the cache keeps alive.
 */
#include "parts/construction/constructionworker.h"

#include <array>
#include <utility>

#include "parts/construction/cgpartsteps.h"
#include "parts/construction/shapesteps.h"
#include "parts/construction/surfacesteps.h"
#include "parts/construction/textsteps.h"
#include "parts/surface/spritesurface.h"

namespace partsengine {

namespace {

// The shape step is looked up once per kind, as a function-local static of each instantiation, and
// is handed the step converted by SShapeStep::From.
template <int Kind>
bool ShapeKind(CSpriteSurface& target, const CConstructionProcess& step) {
  static const ShapeStepFunction function = FindShapeStep(Kind);
  return function(target, SShapeStep::From(step));
}

// The order of lookups settles a kind that more than one table knows: surface steps win, then CG
// part, then text, then shape; nullptr when none has it.
template <int Kind>
ConstructionKindFunction WorkerKindRow() {
  if (ConstructionStepFunction f = FindSurfaceStep(Kind))
    return f;
  if (CGPartStepFunction f = FindCGPartStep(Kind))
    return f;
  if (TextStepFunction f = FindTextStep(Kind))
    return f;
  if (FindShapeStep(Kind) != nullptr)
    return &ShapeKind<Kind>;
  return nullptr;
}

template <int... Kinds>
std::array<ConstructionKindFunction, sizeof...(Kinds)> MakeKindTable(std::integer_sequence<int, Kinds...>) {
  return {{WorkerKindRow<Kinds>()...}};
}

}  // namespace

ConstructionKindFunction FindConstructionKind(int32_t kind) {
  // Built once, on the first call, as a function-local static; kinds outside the table, such as -1
  // or 128, get nullptr.
  static const std::array<ConstructionKindFunction, 128> table =
      MakeKindTable(std::make_integer_sequence<int, 128>());
  if (kind < 0 || kind >= 128)
    return nullptr;
  return table[static_cast<size_t>(kind)];
}

// ---- the thread surface --------------------------------------------------------------------

bool CConstructionThreadSurface::Build() {
  if (m_worker == nullptr)
    return false;
  bool failed = false;
  // Build does not pass on failed: it reports only whether a surface came back.
  common::CInterfacePtr<ISurface> built = m_worker->Run(m_list, failed);
  if (built.IsNull())
    return false;
  SetInner(std::move(built));
  return true;
}

// ---- the worker ------------------------------------------------------------------------------

CConstructionWorker::~CConstructionWorker() {
  // The thread stops first, so no job is inside Run while the cache goes. The entries are swapped
  // out under the lock, and their surfaces are released when dropped leaves scope, after the lock.
  Stop();
  std::vector<SEntry> dropped;
  {
    thread::CCriticalLock lock(m_cacheSection);
    dropped.swap(m_cache);
  }
}

common::CInterfacePtr<ISurface> CConstructionWorker::Run(const CConstructionProcessList& list, bool& failed) {
  failed = false;
  if (list.IsEmpty())
    return common::CInterfacePtr<ISurface>();
  // A hit returns the shared surface and sets failed from the entry, without running any step.
  common::CInterfacePtr<ISurface> cached = FindCached(list, failed);
  if (cached.IsNotNull())
    return cached;

  CSpriteSurface target;
  for (const CConstructionProcess& step : list.Steps()) {
    // Once failed is set, the remaining steps are skipped but the loop still finishes. A Command
    // outside 0..127 is skipped without setting failed.
    if (step.Command < 0 || step.Command > 127 || failed)
      continue;
    const ConstructionKindFunction function = FindConstructionKind(step.Command);
    if (function == nullptr || !function(target, step))
      failed = true;
  }
  common::CInterfacePtr<ISurface> surface = target.GetTexture();
  if (surface.IsNull()) {
    failed = true;
    return surface;
  }
  // A partly painted surface is cached with failed true, so a later equal list gets the same
  // surface and flag.
  AddCached(surface.Get(), list, failed);
  return surface;
}

common::CInterfacePtr<ISurface> CConstructionWorker::StartBuild(const CConstructionProcessList& list) {
  {
    thread::CCriticalLock lock(m_startSection);
    // m_started is set only on success, so the next StartBuild retries a failed Start.
    if (!m_started)
      m_started = Start();
    if (!m_started)
      return common::CInterfacePtr<ISurface>();
  }
  // The caller gets the thread surface at once; it stays empty until the queued Build stores the
  // painted surface.
  common::CInterfacePtr<CConstructionThreadSurface> surface =
      common::AdoptInterface(new CConstructionThreadSurface(this, list));
  Push(new thread::CLockedWorkerThread<CConstructionThreadSurface, bool>(surface.Get(),
                                                                          &CConstructionThreadSurface::Build));
  return common::CInterfacePtr<ISurface>(surface.Get());
}

// ---- the cache -------------------------------------------------------------------------------

common::CInterfacePtr<ISurface> CConstructionWorker::FindCached(const CConstructionProcessList& list, bool& failed) {
  thread::CCriticalLock lock(m_cacheSection);
  for (const SEntry& entry : m_cache) {
    // Lists are compared by value. At most one entry matches, since AddCached refuses an equal
    // list.
    if (*entry.list == list) {
      failed = entry.failed;
      return entry.surface;
    }
  }
  return common::CInterfacePtr<ISurface>();
}

void CConstructionWorker::AddCached(ISurface* surface, const CConstructionProcessList& list, bool failed) {
  // Pruning runs before the null check, so even a null surface sweeps the cache.
  PruneCache();
  if (surface == nullptr)
    return;
  thread::CCriticalLock lock(m_cacheSection);
  // Another thread's Run may have added an equal list between this Run's FindCached and now; the
  // entry already there is kept.
  for (const SEntry& entry : m_cache)
    if (*entry.list == list)
      return;
  SEntry entry;
  entry.list = std::make_unique<CConstructionProcessList>(list);
  entry.surface = common::CInterfacePtr<ISurface>(surface);
  entry.failed = failed;
  m_cache.push_back(std::move(entry));
}

void CConstructionWorker::PruneCache() {
  std::vector<SEntry> dropped;
  {
    thread::CCriticalLock lock(m_cacheSection);
    for (size_t i = 0; i < m_cache.size();) {
      ISurface* surface = m_cache[i].surface.Get();
      // One more reference and back: 2 means the cache's is the only other.
      const int32_t count = surface->AddRef();
      surface->Release();
      if (count == 2) {
        dropped.push_back(std::move(m_cache[i]));
        // i does not advance after an erase, because the next entry has moved into slot i.
        m_cache.erase(m_cache.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
  }
  // Surfaces are released outside the lock.
}

size_t CConstructionWorker::CachedCount() {
  thread::CCriticalLock lock(m_cacheSection);
  return m_cache.size();
}

}  // namespace partsengine
