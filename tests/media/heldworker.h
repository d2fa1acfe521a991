// Holds the decoders' shared worker with a job of its own for as long as the
// object lives, so that the side jobs posted meanwhile stay queued.
#pragma once

#include <condition_variable>
#include <mutex>

#include "media/codec/sidejob.h"

namespace heldworker {

class CHeldWorker {
public:
  // Returns once the worker runs the holding job.
  CHeldWorker() {
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait(guard, [this] { return m_holding; });
  }
  ~CHeldWorker() {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_released = true;
    }
    m_changed.notify_all();
    m_job.Wait();
  }
  CHeldWorker(const CHeldWorker&) = delete;
  CHeldWorker& operator=(const CHeldWorker&) = delete;

  decodecg::CSideJob& Job() { return m_job; }

private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_holding = false;   // under m_lock
  bool m_released = false;  // under m_lock
  decodecg::CSideJob m_job{[this] {
    std::unique_lock<std::mutex> guard(m_lock);
    m_holding = true;
    m_changed.notify_all();
    m_changed.wait(guard, [this] { return m_released; });
  }};
};

}  // namespace heldworker
