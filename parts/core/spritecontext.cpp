/*
 * Fills the context's construction worker slot from the kind table's maker, or else from a plain
 * worker queue with no worker. It also makes low-level parts that carry the context's flat
 * services and that worker. Busy checks, waits and stops all go through the slot's queue.
 */
#include "parts/core/spritecontext.h"

#include "base/workerqueue.h"
#include "parts/core/component.h"
#include "parts/core/kindtable.h"
#include "parts/core/llparts.h"

namespace partsengine {

CConstructionWorkerSlot::CConstructionWorkerSlot() {
  if (ConstructionWorkerMaker make = PartsKinds().FindConstructionWorker()) {
    SConstructionWorkerMade made = make();
    m_queue = std::move(made.queue);
    m_worker = made.worker;
  }
  // A maker that returns no queue counts as no maker: the fallback queue keeps the queue calls
  // usable while Worker() stays null.
  if (!m_queue) {
    m_queue = std::make_unique<thread::CWorkerQueue>();
    m_worker = nullptr;
  }
}

CConstructionWorkerSlot::~CConstructionWorkerSlot() = default;

void CConstructionWorkerSlot::WaitIdle() { m_queue->WaitIdle(); }

void CConstructionWorkerSlot::Stop() { m_queue->Stop(); }

bool CConstructionWorkerSlot::HasPendingBuilds() { return m_queue->PendingCount() > 0 || m_queue->IsBusy(); }

common::CInterfacePtr<CLLParts> CreateLLParts(SSpriteContext& context, CGUIComponent& component) {
  // AdoptRef hands the new object's reference to the pointer without adding another.
  return common::CInterfacePtr<CLLParts>(new CLLParts(component.GetNumber(), &component, context.flatContext,
                                                      context.flatFileManager, context.constructionWorker.Worker()),
                                         common::AdoptRef);
}

bool IsConstructionBusy(SSpriteContext& context) { return context.constructionWorker.HasPendingBuilds(); }

}  // namespace partsengine
