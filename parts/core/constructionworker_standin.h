// STAND-IN until the construction worker lands in parts/construction: the
// engine's one construction worker as far as the parts core needs it, a task
// queue with one worker thread that nothing queues to yet.  Its owner
// replaces this file with the real worker of the same name and keeps
// HasWork's meaning.
#pragma once

#include "base/workerqueue.h"

namespace partsengine {

class CConstructionWorker {
public:
  CConstructionWorker() = default;
  CConstructionWorker(const CConstructionWorker&) = delete;
  CConstructionWorker& operator=(const CConstructionWorker&) = delete;
  virtual ~CConstructionWorker() = default;

  thread::CWorkerQueue& Queue() { return m_queue; }

  // A task is queued or running.  The queue count is read before the
  // running flag: the worker sets the flag in the same hold of the queue's
  // section that takes the task off, so a task on its way from the queue
  // to the worker is seen by one of the two reads.
  bool HasWork() {
    if (m_queue.PendingCount() > 0)
      return true;
    return m_queue.IsBusy();
  }

private:
  thread::CWorkerQueue m_queue;
};

}  // namespace partsengine
