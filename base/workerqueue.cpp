#include "base/workerqueue.h"

#include <chrono>

namespace thread {
namespace {

// Cancel and WaitIdle poll on the real clock: a manual test clock must not
// turn their waits into busy loops that never yield.
void PollPause() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

}  // namespace

CWorkerQueue::~CWorkerQueue() {
  Stop();
  std::deque<common::CInterfacePtr<IWorkerThread>> dropped;
  {
    CCriticalLock lock(m_section);
    dropped.swap(m_pending);
  }
  // Released outside the section: a job's destructor may use the queue.
  dropped.clear();
  m_current.Release();
}

bool CWorkerQueue::Start() {
  Stop();
  if (!m_stopEvent.Create() || !m_wakeEvent.Create()) {
    m_stopEvent.Close();
    m_wakeEvent.Close();
    return false;
  }
  m_stopEvent.Reset();
  m_wakeEvent.Reset();
  m_workerRunning.store(true);
  if (!m_thread.Start([this] {
        Run();
        m_workerRunning.store(false);
      })) {
    m_workerRunning.store(false);
    m_stopEvent.Close();
    m_wakeEvent.Close();
    return false;
  }
  return true;
}

void CWorkerQueue::Stop() {
  if (m_thread.IsRunning())
    m_stopEvent.Set();
  m_thread.Join();
  m_stopEvent.Close();
  m_wakeEvent.Close();
}

bool CWorkerQueue::Push(IWorkerThread* job) {
  if (!job)
    return false;
  {
    CCriticalLock lock(m_section);
    m_pending.emplace_back(job, common::AdoptRef);
  }
  return m_wakeEvent.Set();
}

bool CWorkerQueue::PushAll(const std::vector<IWorkerThread*>& jobs) {
  {
    CCriticalLock lock(m_section);
    for (IWorkerThread* job : jobs)
      if (job)
        m_pending.emplace_back(job, common::AdoptRef);
  }
  return m_wakeEvent.Set();
}

void CWorkerQueue::Cancel(IWorkerThread* job) {
  if (!job)
    return;
  common::CInterfacePtr<IWorkerThread> removed;
  {
    CCriticalLock lock(m_section);
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
      if (it->Get() != job)
        continue;
      removed = std::move(*it);
      m_pending.erase(it);
      break;
    }
  }
  if (removed.IsNotNull())
    return;  // released here, outside the section
  for (;;) {
    bool running;
    {
      CCriticalLock lock(m_section);
      running = m_current.Get() == job;
    }
    if (!running)
      return;
    PollPause();
  }
}

void CWorkerQueue::WaitIdle() {
  for (;;) {
    {
      CCriticalLock lock(m_section);
      if (m_pending.empty() && !m_busy.load())
        return;
    }
    if (!m_workerRunning.load())
      return;
    PollPause();
  }
}

size_t CWorkerQueue::PendingCount() {
  CCriticalLock lock(m_section);
  return m_pending.size();
}

void CWorkerQueue::Run() {
  bool workPresent;
  {
    CCriticalLock lock(m_section);
    workPresent = !m_pending.empty() || m_busy.load();
  }
  for (;;) {
    if (!workPresent && CEvent::WaitAny(m_stopEvent, m_wakeEvent) != 1)
      return;  // stop signalled, or the events are gone
    if (!m_stopEvent.IsCreated() || m_stopEvent.TryWait())
      return;

    {
      CCriticalLock lock(m_section);
      if (m_pending.empty()) {
        workPresent = m_busy.load();
        continue;  // a wake with nothing to do
      }
      m_current = std::move(m_pending.front());
      m_pending.pop_front();
      // Set in the same hold that empties the list entry, so WaitIdle never
      // sees an empty list and a clear flag before this job has run.
      m_busy.exchange(true);
    }

    // Outside the queue's section: Push, Cancel and WaitIdle never wait for
    // a job to finish.
    if (IWorkerThread* job = m_current.Get())
      job->Execute();

    {
      CCriticalLock lock(m_section);
      m_current.Release();  // a last reference destroys the job here
      m_busy.exchange(false);
      // Whether more work is present, noted in the same hold.
      workPresent = !m_pending.empty();
    }
  }
}

}  // namespace thread
