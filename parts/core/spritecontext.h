// The sprite context: the record of the engine's sprite services (the flat
// context, the flat file manager, the construction worker) that the engine
// builds once and hands, through every scene's registry, to each component,
// view and low-level parts.  It is never replaced while the engine lives.
//
// The services belong to kind folders (parts/flat/, parts/construction/);
// core holds them through the slots below, which the folders' makers in the
// kind table (kindtable.h) fill, and passes the typed pointers on without
// looking inside.
#pragma once

#include <cstdint>
#include <memory>

#include "base/interfaceptr.h"

class IMainSystem;
namespace thread {
class CWorkerQueue;
}

namespace partsengine {

class CConstructionWorker;
class CFlatFileManager;
class CGUIComponent;
class CLLParts;

// The flat file manager as the engine starts and watches it
// (parts/flat/flatfilemanager.h).
class IFlatFileService {
public:
  virtual ~IFlatFileService() = default;
  virtual bool Init(IMainSystem* mainSystem) = 0;
  // A flat is being loaded on the loader thread.
  virtual bool IsLoading() = 0;
  virtual CFlatFileManager& Manager() = 0;
};

// The construction worker of a context: made by the construction folder's
// maker in the kind table when the context is made.  Without a maker an idle
// queue stands in and there is no worker to build on.
class CConstructionWorkerSlot {
public:
  CConstructionWorkerSlot();
  ~CConstructionWorkerSlot();
  CConstructionWorkerSlot(const CConstructionWorkerSlot&) = delete;
  CConstructionWorkerSlot& operator=(const CConstructionWorkerSlot&) = delete;

  // The worker the construction sprites build on; null without one.
  CConstructionWorker* Worker() const { return m_worker; }
  thread::CWorkerQueue& Queue() const { return *m_queue; }
  operator thread::CWorkerQueue&() const { return *m_queue; }
  void WaitIdle();
  void Stop();
  // Builds queued or running.  The queue count is read before the running
  // flag (see CConstructionWorker::HasPendingBuilds).
  bool HasPendingBuilds();

private:
  std::unique_ptr<thread::CWorkerQueue> m_queue;
  CConstructionWorker* m_worker = nullptr;
};

struct SSpriteContext {
  // An engine reference flat sprites carry; the core only passes it on.
  void* flatContext = nullptr;
  CFlatFileManager* flatFileManager = nullptr;
  CConstructionWorkerSlot constructionWorker;
};

// A new low-level parts of the component, holding the context's services;
// the pointer holds its only reference.  Every call makes a new one.
common::CInterfacePtr<CLLParts> CreateLLParts(SSpriteContext& context, CGUIComponent& component);
// The construction worker has a task queued or running.
bool IsConstructionBusy(SSpriteContext& context);

}  // namespace partsengine
