// A slim reader/writer lock: one pointer-sized word, initially unlocked,
// not recursive.  Meets the standard SharedMutex requirements, so
// std::shared_lock and std::unique_lock take it.
//
// The word holds the readers in units of 4, bit 0 while a writer holds the
// lock and bit 1 while a writer waits for it.  A waiting writer keeps new
// readers out, so a steady stream of readers cannot starve it.  Waiters spin
// briefly and then yield: the lock is meant for short sections (reading or
// swapping a pointer), where it costs one atomic operation to take and one
// to give back when nobody else wants it.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace common {

class CSlimReaderWriterLock {
public:
  CSlimReaderWriterLock() = default;
  CSlimReaderWriterLock(const CSlimReaderWriterLock&) = delete;
  CSlimReaderWriterLock& operator=(const CSlimReaderWriterLock&) = delete;

  void lock() {
    uintptr_t state = 0;
    if (m_state.compare_exchange_strong(state, kWriter, std::memory_order_acquire))
      return;
    for (int spins = 0;; ++spins) {
      state = m_state.load(std::memory_order_relaxed);
      if ((state & ~kWaiting) == 0) {
        // Free (perhaps with our own or another writer's waiting mark).
        if (m_state.compare_exchange_weak(state, kWriter, std::memory_order_acquire))
          return;
        continue;
      }
      if (!(state & kWaiting))
        m_state.fetch_or(kWaiting, std::memory_order_relaxed);
      Pause(spins);
    }
  }
  bool try_lock() {
    uintptr_t state = m_state.load(std::memory_order_relaxed);
    return (state & ~kWaiting) == 0 && m_state.compare_exchange_strong(state, kWriter, std::memory_order_acquire);
  }
  // Keeps the waiting mark another writer may have set meanwhile.
  void unlock() { m_state.fetch_and(~kWriter, std::memory_order_release); }

  void lock_shared() {
    for (int spins = 0;; ++spins) {
      uintptr_t state = m_state.load(std::memory_order_relaxed);
      if (!(state & (kWriter | kWaiting)) &&
          m_state.compare_exchange_weak(state, state + kReader, std::memory_order_acquire))
        return;
      Pause(spins);
    }
  }
  bool try_lock_shared() {
    uintptr_t state = m_state.load(std::memory_order_relaxed);
    return !(state & (kWriter | kWaiting)) &&
           m_state.compare_exchange_strong(state, state + kReader, std::memory_order_acquire);
  }
  void unlock_shared() { m_state.fetch_sub(kReader, std::memory_order_release); }

private:
  static constexpr uintptr_t kWriter = 1;
  static constexpr uintptr_t kWaiting = 2;
  static constexpr uintptr_t kReader = 4;

  static void Pause(int spins) {
    if (spins >= 64)
      std::this_thread::yield();
  }

  std::atomic<uintptr_t> m_state{0};
};

static_assert(sizeof(CSlimReaderWriterLock) == sizeof(void*));

}  // namespace common
