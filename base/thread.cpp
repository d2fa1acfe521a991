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
// The state of one created event.  Waiters of WaitAny register a shared
// wake-up record with each event they wait on; Set bumps its generation so a
// signal between a waiter's check and its sleep is never lost.
namespace {

struct SMultiWaiter {
  std::mutex lock;
  std::condition_variable wake;
  uint64_t generation = 0;
};

}  // namespace

struct CEvent::SState {
  std::mutex lock;
  std::condition_variable wake;
  bool signalled = false;
  std::vector<SMultiWaiter*> multiWaiters;

  // Consumes the signal when present.
  bool TryConsume() {
    std::lock_guard guard(lock);
    return std::exchange(signalled, false);
  }
};

CEvent::~CEvent() { Close(); }

std::shared_ptr<CEvent::SState> CEvent::State() const {
  std::lock_guard guard(m_holderLock);
  return m_state;
}

bool CEvent::Create() {
  auto state = std::make_shared<SState>();
  std::lock_guard guard(m_holderLock);
  m_state = std::move(state);
  return true;
}

void CEvent::Close() {
  std::shared_ptr<SState> old;
  {
    std::lock_guard guard(m_holderLock);
    old = std::move(m_state);
  }
  if (!old)
    return;
  std::lock_guard guard(old->lock);
  old->signalled = false;
}

bool CEvent::IsCreated() const { return State() != nullptr; }

bool CEvent::Set() {
  auto state = State();
  if (!state)
    return false;
  std::lock_guard guard(state->lock);
  // Already signalled: whoever waits next consumes that signal, so there is
  // nobody to wake (this keeps a burst of Sets free of system calls).
  if (state->signalled)
    return true;
  state->signalled = true;
  state->wake.notify_one();
  for (SMultiWaiter* waiter : state->multiWaiters) {
    std::lock_guard waiterGuard(waiter->lock);
    ++waiter->generation;
    waiter->wake.notify_all();
  }
  return true;
}

bool CEvent::Reset() {
  auto state = State();
  if (!state)
    return false;
  std::lock_guard guard(state->lock);
  state->signalled = false;
  return true;
}

bool CEvent::Wait() {
  auto state = State();
  if (!state)
    return false;
  std::unique_lock guard(state->lock);
  state->wake.wait(guard, [&] { return state->signalled; });
  state->signalled = false;
  return true;
}

bool CEvent::Wait(uint32_t milliseconds) {
  if (milliseconds == kInfinite)
    return Wait();
  auto state = State();
  if (!state)
    return false;
  // A zero wait only tests: a timed condition wait would still sleep for the
  // timer slack.
  if (milliseconds == 0)
    return state->TryConsume();
  std::unique_lock guard(state->lock);
  if (!state->wake.wait_for(guard, std::chrono::milliseconds(milliseconds), [&] { return state->signalled; }))
    return false;
  state->signalled = false;
  return true;
}

int CEvent::WaitAny(CEvent& first, CEvent& second) {
  auto a = first.State();
  auto b = second.State();
  if (!a || !b)
    return -1;
  SMultiWaiter waiter;
  auto attach = [&](SState& state) {
    std::lock_guard guard(state.lock);
    state.multiWaiters.push_back(&waiter);
  };
  auto detach = [&](SState& state) {
    std::lock_guard guard(state.lock);
    std::erase(state.multiWaiters, &waiter);
  };
  attach(*a);
  attach(*b);
  int result = -1;
  for (;;) {
    uint64_t seen;
    {
      std::lock_guard guard(waiter.lock);
      seen = waiter.generation;
    }
    if (a->TryConsume()) {
      result = 0;
      break;
    }
    if (b->TryConsume()) {
      result = 1;
      break;
    }
    std::unique_lock guard(waiter.lock);
    waiter.wake.wait(guard, [&] { return waiter.generation != seen; });
  }
  detach(*a);
  detach(*b);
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
  try {
    m_thread = std::thread([running, body = std::move(body)] {
      body();
      running->store(false, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    return false;
  }
  m_running = std::move(running);
  return true;
}

void CThread::Join() {
  if (!m_thread.joinable())
    return;
  if (m_thread.get_id() == std::this_thread::get_id()) {
    m_thread.detach();
    return;
  }
  m_thread.join();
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
