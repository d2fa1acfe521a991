// Worker queue: background jobs run one after another on one worker thread.
//
// A job is a reference-counted IWorkerThread.  The queue holds a reference to
// every pending job and to the running one; the running job's reference is
// dropped on the worker thread right after its Execute, so a job whose last
// reference the queue held is destroyed there.  Jobs never run two at a time
// and always in the order they were pushed.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

#include "base/interface.h"
#include "base/interfaceptr.h"
#include "base/thread.h"

class IWorkerThread : public IInterface {
public:
  // Runs the job on the calling thread.
  virtual void Execute() = 0;
};

namespace thread {

// ---------------------------------------------------------------------------
// A job that calls a callable (a lambda with its captured values).
template <class F>
class CWorkerThread final : public common::SuicideRefCounter<IWorkerThread> {
public:
  explicit CWorkerThread(F function) : m_function(std::move(function)) {}
  void Execute() override { m_function(); }

private:
  F m_function;
};

// Creates a job holding f, with the count 1 (for Push to adopt).
template <class F>
IWorkerThread* MakeWorkerThread(F f) {
  return new CWorkerThread<F>(std::move(f));
}

// ---------------------------------------------------------------------------
// A job that keeps its target alive and calls one of its member functions.
// The target pointer is read under the smart pointer's lock; the call itself
// is made without it, so the target must guard its own state.
template <class T, class R>
class CLockedWorkerThread final : public common::SuicideRefCounter<IWorkerThread> {
public:
  using Method = R (T::*)();

  // Adds a reference to target.
  CLockedWorkerThread(T* target, Method method) : m_target(target), m_method(method) {}

  void Execute() override { Run(); }

  // Calls the member function; a default R when there is no target.
  R Run() {
    T* target = m_target.Get();
    if (!target || !m_method)
      return R();
    return (target->*m_method)();
  }

private:
  common::CInterfacePtr<T> m_target;
  Method m_method;
};

// ---------------------------------------------------------------------------
class CWorkerQueue {
public:
  CWorkerQueue() = default;
  // Stops the worker (the running job finishes first) and drops every pending
  // job.
  virtual ~CWorkerQueue();
  CWorkerQueue(const CWorkerQueue&) = delete;
  CWorkerQueue& operator=(const CWorkerQueue&) = delete;

  // Starts the worker, stopping a running one first.  Jobs already pending
  // run.  False when the worker cannot be started.
  bool Start();
  // Lets the running job finish and ends the worker.  Pending jobs stay and
  // run after the next Start.
  void Stop();

  // Appends a job, adopting the caller's reference.  False when the queue is
  // not started (the job stays queued and runs after Start) or job is null
  // (nothing is queued).
  bool Push(IWorkerThread* job);
  // Appends every job in order (null entries are skipped), adopting each
  // reference, with one wake-up.
  bool PushAll(const std::vector<IWorkerThread*>& jobs);
  // Removes a pending job, or waits until it is no longer running.  On return
  // the job is neither pending nor running.  Must not be called from the job
  // itself.
  void Cancel(IWorkerThread* job);
  // Waits until nothing is pending and no job runs.  Returns at once when no
  // worker runs (a stopped queue would never become idle).  Must not be
  // called from a job.
  void WaitIdle();

  size_t PendingCount();
  bool IsBusy() const { return m_busy.load(); }

private:
  void Run();

  CCriticalSection m_section;
  std::deque<common::CInterfacePtr<IWorkerThread>> m_pending;
  common::CInterfacePtr<IWorkerThread> m_current;
  CEvent m_stopEvent;
  CEvent m_wakeEvent;
  CThread m_thread;
  std::atomic<bool> m_busy{false};
  // Set by Start, cleared when the worker routine ends.
  std::atomic<bool> m_workerRunning{false};
};

}  // namespace thread
