// Threads, locks and time.
//
// The few primitives the engine's threads need: a recursive critical section
// with a scoped lock, an auto-reset event, a thread that is joined on
// destruction, and a value guarded by its own critical section.  Beside them:
// the millisecond counter that never runs backwards, the timer-period pair,
// and waiting for another process to end.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace thread {

// ---------------------------------------------------------------------------
// CCriticalSection: a lock that the owning thread may enter again.
class CCriticalSection {
public:
  CCriticalSection();
  virtual ~CCriticalSection();
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;

  void Enter();
  void Leave();
  bool TryEnter();

private:
  class CImpl;
  std::unique_ptr<CImpl> m_impl;
};

// ---------------------------------------------------------------------------
// CCriticalLock: holds a section from construction until Unlock or the end of
// its scope, whichever comes first; it leaves the section on every path out.
class CCriticalLock {
public:
  explicit CCriticalLock(CCriticalSection& section) : m_section(&section) {
    m_section->Enter();
    m_locked = true;
  }
  explicit CCriticalLock(CCriticalSection* section) : CCriticalLock(*section) {}
  virtual ~CCriticalLock() { Unlock(); }
  CCriticalLock(const CCriticalLock&) = delete;
  CCriticalLock& operator=(const CCriticalLock&) = delete;

  // Leaves the section early; later calls and the destructor do nothing.
  void Unlock() {
    if (!m_locked)
      return;
    m_locked = false;
    m_section->Leave();
  }

private:
  bool m_locked = false;
  CCriticalSection* m_section;
};

// ---------------------------------------------------------------------------
// CEvent: an auto-reset event.  A Set releases exactly one waiter (or the next
// wait, when nobody waits) and the event returns to unsignalled.  Several Sets
// before a waiter consumes the signal count as one, also when that waiter was
// already woken by the first of them: one signal releases one waiter.
//
// Operations on an event that is not created fail with false.  Create and
// Close end the event that was there: waits blocked on it return false.
class CEvent {
public:
  CEvent() = default;
  virtual ~CEvent();
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;

  // Replaces any held event by a new unsignalled one.
  bool Create();
  void Close();
  bool IsCreated() const { return m_created.load(std::memory_order_acquire); }

  bool Set();
  bool Reset();
  // Waits without limit; false when the event is not created or was ended.
  bool Wait();
  // Waits at most the given milliseconds (kInfinite: without limit); true
  // when signalled in time.
  static constexpr uint32_t kInfinite = 0xFFFFFFFFu;
  bool Wait(uint32_t milliseconds);
  // Tests and consumes the signal without waiting.
  bool TryWait();

  // Waits without limit for either event and consumes its signal.  Returns 0
  // or 1 for the event that was signalled (the first one when both are), -1
  // when either is not created or is ended meanwhile.  Both events must
  // outlive the call.
  static int WaitAny(CEvent& first, CEvent& second);

  struct SMultiWaiter;

private:
  // Wakes every waiter of this event; under m_lock.
  void WakeAllLocked();

  mutable std::mutex m_lock;
  std::condition_variable m_wake;
  std::atomic<bool> m_created{false};
  // Written under m_lock; read without it only to skip the lock when unset.
  std::atomic<bool> m_signalled{false};
  // Bumped by Create and Close: a wait that sees it change has lost its event.
  uint64_t m_generation = 0;
  std::vector<SMultiWaiter*> m_multiWaiters;
};

// ---------------------------------------------------------------------------
// CThread: one started thread at a time.  Destruction and the next Start join
// the previous thread first, so the object never outlives its thread.
class CThread {
public:
  using Routine = unsigned (*)(void* argument);

  CThread() = default;
  virtual ~CThread();
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  bool Start(Routine routine, void* argument);
  bool Start(std::function<void()> body);

  // Waits for the thread to end.  Several threads may join at once: each
  // returns once the thread has ended.  Called on the thread itself (a
  // routine that ends by destroying its own owner), it lets the thread go
  // instead of waiting for itself.
  void Join();
  // A thread was started and has not been joined.  Both questions may be
  // asked from any thread, also while another one starts or joins.
  bool IsStarted() const { return m_started.load(std::memory_order_acquire); }
  // The started thread has not yet returned from its routine.
  bool IsRunning() const;

private:
  std::thread m_thread;
  // The state the questions read: m_running and m_threadId only under
  // m_stateLock; m_thread itself only by Start and Join.
  mutable std::mutex m_stateLock;
  std::atomic<bool> m_started{false};
  std::thread::id m_threadId;
  // A join is under way (its joiner holds the thread outside m_thread); the
  // joins finished so far; under m_stateLock.  Other joiners wait on
  // m_joined for the count to move.
  bool m_joining = false;
  uint64_t m_joinsFinished = 0;
  std::condition_variable m_joined;
  std::shared_ptr<std::atomic<bool>> m_running = std::make_shared<std::atomic<bool>>(false);
};

// ---------------------------------------------------------------------------
// CCriticalObject<T>: a value that is only reached under its own section.
template <class T>
class CCriticalObject {
public:
  // The value, held locked for the life of this accessor.
  class CAccess {
  public:
    explicit CAccess(CCriticalObject& owner) : m_lock(owner.m_section), m_value(&owner.m_value) {}
    T& operator*() const { return *m_value; }
    T* operator->() const { return m_value; }

  private:
    CCriticalLock m_lock;
    T* m_value;
  };

  CCriticalObject() = default;
  explicit CCriticalObject(T value) : m_value(std::move(value)) {}
  virtual ~CCriticalObject() = default;
  CCriticalObject(const CCriticalObject&) = delete;
  CCriticalObject& operator=(const CCriticalObject&) = delete;

  CAccess Lock() { return CAccess(*this); }

  T Get() {
    CCriticalLock lock(m_section);
    return m_value;
  }
  void Set(T value) {
    CCriticalLock lock(m_section);
    m_value = std::move(value);
  }
  // Runs f(value) under the section and returns its result.
  template <class F>
  decltype(auto) With(F&& f) {
    CCriticalLock lock(m_section);
    return std::forward<F>(f)(m_value);
  }

private:
  T m_value{};
  CCriticalSection m_section;
};

// ---------------------------------------------------------------------------
// The engine's millisecond clock, read from the process clock
// (platform::Clock(), a 64-bit monotonic scale).
//
// GetMonotonicTime64 never returns less than it returned before for the same
// installed clock, whichever thread calls: a reading below the last result
// gives the last result again.  Installing another clock starts a new scale.
//
// GetMonotonicTime is the low 32 bits of GetMonotonicTime64.  It keeps moving
// for ever (it never freezes) and wraps to 0 every 2^32 ms (49.7 days), so
// callers compare two readings by their unsigned difference; callers that need
// ordering over longer spans use GetMonotonicTime64.
uint64_t GetMonotonicTime64();
uint32_t GetMonotonicTime();
// Forgets the last result, so the next reading starts the scale afresh (for
// a test that installs a clock at an address an earlier clock used).
void ResetMonotonicTime();

// Sleeps on the process clock.
void Sleep(uint32_t milliseconds);

}  // namespace thread

namespace common {

// The timer period.  Linux timers and sleeps already have millisecond (or
// better) resolution, so there is nothing to raise: these only keep the flag
// that tells whether a period was begun, so that begin and end pair up and
// beginning twice does not stack.
void BeginMinimumTimerPeriod();
void EndMinimumTimerPeriod();
bool IsMinimumTimerPeriodBegun();

// Waits until the process with the given id has ended.  True when it ended or
// does not exist (a pid of 0 or below names no single process and counts as
// ended); false when the system can no longer tell.  The optional pump runs
// between checks so that a caller's window keeps answering while it waits.
bool WaitForProcessExit(int processId, const std::function<void()>& pump = {});

}  // namespace common
