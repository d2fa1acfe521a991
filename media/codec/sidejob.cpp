// The shared worker behind CSideJob.
//
// Invariants, all under m_lock: a posted job is in m_queue exactly while its
// state is kQueued; only the worker moves a job from the queue to kRunning
// and from there to kDone; an owner that finds its job still queued removes
// it and runs it on its own thread (Wait) or marks it done unrun
// (TakeBack).  After kDone the worker touches the job no more, so its owner
// may destroy it at once.
#include "media/codec/sidejob.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace decodecg {

class CSideWorker {
public:
  // The process's worker, started on first use; never destroyed, so jobs of
  // decodes that run during exit still find it.
  static CSideWorker& Get() {
    static CSideWorker* worker = new CSideWorker;
    return *worker;
  }

  // False when the worker thread could not be started: the job stays with
  // its owner.
  bool Post(CSideJob* job) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_started)
      return false;
    m_queue.push_back(job);
    m_posted.notify_one();
    return true;
  }

  void Wait(CSideJob* job) {
    std::unique_lock<std::mutex> lock(m_lock);
    if (job->m_state == CSideJob::EState::kQueued) {
      const auto at = std::find(m_queue.begin(), m_queue.end(), job);
      if (at != m_queue.end())
        m_queue.erase(at);
      job->m_state = CSideJob::EState::kRunning;
      lock.unlock();
      job->m_body();
      lock.lock();
      job->m_state = CSideJob::EState::kDone;
      return;
    }
    m_finished.wait(lock, [job] { return job->m_state == CSideJob::EState::kDone; });
  }

  bool TakeBack(CSideJob* job) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (job->m_state != CSideJob::EState::kQueued)
      return false;
    const auto at = std::find(m_queue.begin(), m_queue.end(), job);
    if (at != m_queue.end())
      m_queue.erase(at);
    job->m_state = CSideJob::EState::kDone;
    return true;
  }

private:
  CSideWorker() {
    try {
      std::thread(&CSideWorker::Run, this).detach();
      m_started = true;
    } catch (const std::system_error&) {
      m_started = false;  // no thread: every job runs on its owner's thread
    }
  }

  void Run() {
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
      m_posted.wait(lock, [this] { return !m_queue.empty(); });
      CSideJob* job = m_queue.front();
      m_queue.pop_front();
      job->m_state = CSideJob::EState::kRunning;
      lock.unlock();
      job->m_body();
      lock.lock();
      job->m_state = CSideJob::EState::kDone;
      m_finished.notify_all();
    }
  }

  std::mutex m_lock;
  std::condition_variable m_posted;
  std::condition_variable m_finished;
  std::deque<CSideJob*> m_queue;
  bool m_started = false;
};

CSideJob::CSideJob(std::function<void()> body) : m_body(std::move(body)) { (void)CSideWorker::Get().Post(this); }

void CSideJob::Wait() { CSideWorker::Get().Wait(this); }

bool CSideJob::TakeBack() { return CSideWorker::Get().TakeBack(this); }

}  // namespace decodecg
