#include "base/thread.h"

#include <system_error>
#include <vector>

#include "base/globals/globals.h"
#include "platform/clock.h"
#include "platform/process.h"

namespace thread {

// ===========================================================================
// CCriticalSection
class CCriticalSection::CImpl {
public:
  std::recursive_mutex mutex;
};

CCriticalSection::CCriticalSection() : m_impl(std::make_unique<CImpl>()) {}
CCriticalSection::~CCriticalSection() = default;
void CCriticalSection::Enter() { m_impl->mutex.lock(); }
void CCriticalSection::Leave() { m_impl->mutex.unlock(); }
bool CCriticalSection::TryEnter() { return m_impl->mutex.try_lock(); }

// ===========================================================================
// CEvent
//
// Waiters of WaitAny register a shared wake-up record with each event they
// wait on; Set, Create and Close bump its generation, so a change between a
// waiter's check and its sleep is never lost.
struct CEvent::SMultiWaiter {
  std::mutex lock;
  std::condition_variable wake;
  uint64_t generation = 0;
};

CEvent::~CEvent() { Close(); }

void CEvent::WakeAllLocked() {
  m_wake.notify_all();
  for (SMultiWaiter* waiter : m_multiWaiters) {
    std::lock_guard waiterGuard(waiter->lock);
    ++waiter->generation;
    waiter->wake.notify_all();
  }
}

bool CEvent::Create() {
  std::lock_guard guard(m_lock);
  ++m_generation;
  m_signalled.store(false, std::memory_order_relaxed);
  m_created.store(true, std::memory_order_release);
  WakeAllLocked();
  return true;
}

void CEvent::Close() {
  std::lock_guard guard(m_lock);
  if (!m_created.load(std::memory_order_relaxed))
    return;
  ++m_generation;
  m_signalled.store(false, std::memory_order_relaxed);
  m_created.store(false, std::memory_order_release);
  WakeAllLocked();
}

bool CEvent::Set() {
  std::lock_guard guard(m_lock);
  if (!m_created.load(std::memory_order_relaxed))
    return false;
  // Already signalled: whoever waits next consumes that signal, so there is
  // nobody to wake (this keeps a burst of Sets free of system calls).
  if (m_signalled.load(std::memory_order_relaxed))
    return true;
  m_signalled.store(true, std::memory_order_release);
  m_wake.notify_one();
  for (SMultiWaiter* waiter : m_multiWaiters) {
    std::lock_guard waiterGuard(waiter->lock);
    ++waiter->generation;
    waiter->wake.notify_all();
  }
  return true;
}

bool CEvent::Reset() {
  std::lock_guard guard(m_lock);
  if (!m_created.load(std::memory_order_relaxed))
    return false;
  m_signalled.store(false, std::memory_order_relaxed);
  return true;
}

bool CEvent::TryWait() {
  if (!m_created.load(std::memory_order_acquire) || !m_signalled.load(std::memory_order_acquire))
    return false;
  std::lock_guard guard(m_lock);
  if (!m_created.load(std::memory_order_relaxed))
    return false;
  return m_signalled.exchange(false, std::memory_order_acq_rel);
}

bool CEvent::Wait() { return Wait(kInfinite); }

bool CEvent::Wait(uint32_t milliseconds) {
  // A zero wait only tests: a timed condition wait would still sleep for the
  // timer slack.
  if (milliseconds == 0)
    return TryWait();
  std::unique_lock guard(m_lock);
  if (!m_created.load(std::memory_order_relaxed))
    return false;
  const uint64_t generation = m_generation;
  auto ready = [&] { return m_signalled.load(std::memory_order_relaxed) || m_generation != generation; };
  if (milliseconds == kInfinite)
    m_wake.wait(guard, ready);
  else if (!m_wake.wait_for(guard, std::chrono::milliseconds(milliseconds), ready))
    return false;
  if (m_generation != generation)
    return false;
  m_signalled.store(false, std::memory_order_relaxed);
  return true;
}

int CEvent::WaitAny(CEvent& first, CEvent& second) {
  CEvent* events[2] = {&first, &second};
  uint64_t generations[2] = {};
  SMultiWaiter waiter;
  int attached = 0;
  for (; attached < 2; ++attached) {
    CEvent& event = *events[attached];
    std::lock_guard guard(event.m_lock);
    if (!event.m_created.load(std::memory_order_relaxed))
      break;
    generations[attached] = event.m_generation;
    event.m_multiWaiters.push_back(&waiter);
  }

  int result = -1;
  while (attached == 2 && result == -1) {
    uint64_t seen;
    {
      std::lock_guard guard(waiter.lock);
      seen = waiter.generation;
    }
    bool lost = false;
    for (int i = 0; i < 2 && result == -1 && !lost; ++i) {
      CEvent& event = *events[i];
      std::lock_guard guard(event.m_lock);
      if (event.m_generation != generations[i])
        lost = true;
      else if (event.m_signalled.exchange(false, std::memory_order_acq_rel))
        result = i;
    }
    if (lost || result != -1)
      break;
    std::unique_lock guard(waiter.lock);
    waiter.wake.wait(guard, [&] { return waiter.generation != seen; });
  }

  for (int i = 0; i < attached; ++i) {
    CEvent& event = *events[i];
    std::lock_guard guard(event.m_lock);
    std::erase(event.m_multiWaiters, &waiter);
  }
  return result;
}

// ===========================================================================
// CThread
CThread::~CThread() { Join(); }

bool CThread::Start(Routine routine, void* argument) {
  if (!routine)
    return false;
  return Start([routine, argument] { routine(argument); });
}

bool CThread::Start(std::function<void()> body) {
  Join();
  if (!body)
    return false;
  // Each thread gets its own running flag: a thread let go by Join on itself
  // may still write its flag after a new thread was started.
  auto running = std::make_shared<std::atomic<bool>>(true);
  // The thread is made under the state lock, so a thread that joins itself
  // at once finds itself recorded.
  std::lock_guard<std::mutex> lock(m_stateLock);
  try {
    m_thread = std::thread([running, body = std::move(body)] {
      body();
      running->store(false, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    return false;
  }
  m_threadId = m_thread.get_id();
  m_running = std::move(running);
  m_started.store(true, std::memory_order_release);
  return true;
}

void CThread::Join() {
  std::thread joining;
  {
    std::unique_lock<std::mutex> lock(m_stateLock);
    if (!m_started.load(std::memory_order_relaxed))
      return;
    if (m_threadId == std::this_thread::get_id()) {
      // A routine that ends by stopping its own owner: let the thread go.
      // (When another thread is already joining it, that one waits for it.)
      if (m_thread.joinable())
        m_thread.detach();
      m_started.store(false, std::memory_order_release);
      return;
    }
    if (m_joining) {
      // Another thread is joining it: no joiner returns before the thread
      // has ended, so this one waits for that join to be over.
      const uint64_t joinsFinished = m_joinsFinished;
      m_joined.wait(lock, [&] { return m_joinsFinished != joinsFinished; });
      return;
    }
    joining = std::move(m_thread);
    m_joining = true;
  }
  joining.join();
  {
    std::lock_guard<std::mutex> lock(m_stateLock);
    m_joining = false;
    ++m_joinsFinished;
    // A thread started meanwhile (after the one joined let itself go) is
    // started still.
    if (!m_thread.joinable())
      m_started.store(false, std::memory_order_release);
    // Under the lock: a waiter that owns the object may destroy it as soon
    // as it returns.
    m_joined.notify_all();
  }
}

bool CThread::IsRunning() const {
  std::lock_guard<std::mutex> lock(m_stateLock);
  return m_started.load(std::memory_order_relaxed) && m_running->load(std::memory_order_acquire);
}

// ===========================================================================
// Time
namespace {

// Last result of GetMonotonicTime64 and the clock it came from; both only
// under the clock lock.
uint64_t g_lastTime = 0;
const platform::IClock* g_lastClock = nullptr;

}  // namespace

uint64_t GetMonotonicTime64() {
  platform::IClock& clock = platform::Clock();
  const uint64_t now = clock.Milliseconds();
  CCriticalLock lock(globals::ClockLock());
  if (g_lastClock != &clock) {
    g_lastClock = &clock;
    g_lastTime = now;
  } else if (now >= g_lastTime) {
    g_lastTime = now;
  }
  return g_lastTime;
}

void ResetMonotonicTime() {
  CCriticalLock lock(globals::ClockLock());
  g_lastClock = nullptr;
  g_lastTime = 0;
}

uint32_t GetMonotonicTime() { return static_cast<uint32_t>(GetMonotonicTime64()); }

void Sleep(uint32_t milliseconds) { platform::Clock().Sleep(milliseconds); }

}  // namespace thread

namespace common {
namespace {
std::atomic<bool> g_timerPeriodBegun{false};
}

void BeginMinimumTimerPeriod() {
  // Ending a begun period first keeps begin and end paired; beginning itself
  // cannot fail here.
  g_timerPeriodBegun.store(true);
}

void EndMinimumTimerPeriod() { g_timerPeriodBegun.store(false); }

bool IsMinimumTimerPeriodBegun() { return g_timerPeriodBegun.load(); }

bool WaitForProcessExit(int processId, const std::function<void()>& pump) {
  return platform::WaitForProcessExit(processId, pump);
}

}  // namespace common
