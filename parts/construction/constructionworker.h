// The construction worker: runs drawing programs (step lists) and keeps the
// surfaces they painted.
//
// Run is the executor: on the calling thread it runs the steps, in list
// order, on a fresh drawing target (a sprite surface holder of its own) and
// hands back the surface they painted.  Commands outside 0..127 are skipped;
// after the first failing step nothing more runs, and the surface painted so
// far is returned with failed set.  StartBuild hands out at once a thread
// surface (empty: every call answers 0) and runs the program on the
// worker's one thread; the surface fills in when the program is done.
//
// The cache lets equal programs share one surface: every surface Run paints
// is kept with a copy of its list, and Run first looks for an equal list.
// An entry keeps whether its program failed, so a later Run of an equal
// list reports the same.  Every insertion first sweeps out the entries whose
// surface nobody but the cache holds.  The cache has its own lock; no step
// runs under it.
//
// One worker per parts engine.  Run may be called from the script thread
// while the worker thread runs a job: each run has its own target.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/interfaceptr.h"
#include "base/thread.h"
#include "base/workerqueue.h"
#include "interfaces/isurface.h"
#include "media/cg/threadsurface.h"
#include "parts/construction/constructionprocess.h"

namespace partsengine {

class CSpriteSurface;

// One step kind: paints on the target, false on failure (after its own
// message where the kind has one).
using ConstructionKindFunction = bool (*)(CSpriteSurface& target, const CConstructionProcess& step);

// The step function of a kind 0..127.
ConstructionKindFunction FindConstructionKind(int32_t kind);

class CConstructionWorker;

// The surface of an asynchronous build: empty until the worker has run its
// own copy of the program, then the painted surface for good.
class CConstructionThreadSurface final : public cgmanager::CPendingSurface {
public:
  CConstructionThreadSurface(CConstructionWorker* worker, const CConstructionProcessList& list)
      : m_worker(worker), m_list(list) {}

  // The job: runs the program and stores the surface; false (and empty for
  // good) when none came back.
  bool Build();

private:
  CConstructionWorker* const m_worker;
  const CConstructionProcessList m_list;
};

class CConstructionWorker : public thread::CWorkerQueue {
public:
  CConstructionWorker() = default;
  // Stops the thread (a running job ends first), drops the queued jobs and
  // the cache.
  ~CConstructionWorker() override;

  common::CInterfacePtr<ISurface> Run(const CConstructionProcessList& list, bool& failed);
  // Empty when the worker thread cannot be started.
  common::CInterfacePtr<ISurface> StartBuild(const CConstructionProcessList& list);

  // Builds queued or running.  The queue count is read before the running
  // flag: the worker sets the flag in the same hold of the queue's section
  // that takes a build off, so a build on its way from the queue to the
  // worker is seen by one of the two reads.
  bool HasPendingBuilds() { return PendingCount() > 0 || IsBusy(); }

  // A new reference to the surface of an equal list, with its failed flag.
  common::CInterfacePtr<ISurface> FindCached(const CConstructionProcessList& list, bool& failed);
  // Sweeps, then adds an entry unless the surface is empty or an equal list
  // is held already.
  void AddCached(ISurface* surface, const CConstructionProcessList& list, bool failed);
  // Drops the entries whose surface only the cache holds.
  void PruneCache();
  size_t CachedCount();

private:
  struct SEntry {
    std::unique_ptr<CConstructionProcessList> list;
    common::CInterfacePtr<ISurface> surface;
    bool failed = false;
  };

  thread::CCriticalSection m_cacheSection;
  std::vector<SEntry> m_cache;
  thread::CCriticalSection m_startSection;
  bool m_started = false;
};

}  // namespace partsengine
