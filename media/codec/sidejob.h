// CSideJob: a piece of a decode that runs beside the calling thread, on the
// decoders' one shared worker thread, while the caller does the rest.
//
// The job is handed to the worker when it is made.  Wait returns once it has
// run: when the worker has not taken it yet (busy with another decode's job,
// or not started), the caller takes it back and runs it itself, so a wait
// never depends on other decodes and nothing can deadlock.  The destructor
// waits too, so the job never outlives what it refers to.  The worker starts
// on first use and lives as long as the process.
#pragma once

#include <cstdint>
#include <functional>

namespace decodecg {

// Work below this many bytes of output is done in line: handing it over
// costs more than it saves.
inline constexpr int64_t kSideJobMinBytes = int64_t{1} << 16;

class CSideJob {
public:
  explicit CSideJob(std::function<void()> body);
  ~CSideJob() { Wait(); }
  CSideJob(const CSideJob&) = delete;
  CSideJob& operator=(const CSideJob&) = delete;

  void Wait();
  // True when the job had not started: it will not run at all (Wait returns
  // at once), and its work is the caller's.  False when it has started.
  [[nodiscard]] bool TakeBack();

private:
  friend class CSideWorker;
  enum class EState { kQueued, kRunning, kDone };

  std::function<void()> m_body;
  EState m_state = EState::kQueued;  // under the worker's lock
};

}  // namespace decodecg
