// Frame counter and frame pacer.
#include "graphics/sprites/framepacing.h"

#include <utility>

#include "base/thread.h"
#include "interfaces/imainsystem.h"
#include "interfaces/imainwindow.h"

namespace chipmunk {

namespace {

// The sleeper is a function-local static, built on first use and empty until SetSleeper fills it.
FSleeper& Sleeper() {
  static FSleeper sleeper;
  return sleeper;
}

// The timer's time is cut to 32 bits; only unsigned differences of these values are taken, so a
// wrap does no harm.
uint32_t TimeOf(ITimer* timer) {
  return timer != nullptr ? static_cast<uint32_t>(timer->GetTime()) : thread::GetMonotonicTime();
}

}  // namespace

// Returns the sleeper in force before, so a caller can put it back later.
FSleeper SetSleeper(FSleeper sleeper) { return std::exchange(Sleeper(), std::move(sleeper)); }

void Sleep(uint32_t milliseconds) {
  if (Sleeper())
    Sleeper()(milliseconds);
  else
    thread::Sleep(milliseconds);
}

// ---------------------------------------------------------------------------
// CFPS

void CFPS::Reset(ITimer* timer) {
  m_timer = timer;
  m_frames = 0;
  m_rate = 0.0f;
  m_lastUpdate = GetTime();
}

uint32_t CFPS::GetTime() { return TimeOf(m_timer); }

void CFPS::Count() {
  ++m_frames;
  const uint32_t now = GetTime();
  // Unsigned subtraction gives the true elapsed time even when the 32-bit clock has wrapped
  // between updates.
  const uint32_t elapsed = now - m_lastUpdate;
  if (elapsed < 1000)
    return;
  // The 64-bit product cannot overflow; for example, 61 frames over 1017 ms give 61000 / 1017,
  // about 59.98.
  m_rate = static_cast<float>(static_cast<int64_t>(m_frames) * 1000) / static_cast<float>(elapsed);
  m_frames = 0;
  m_lastUpdate = now;
}

// ---------------------------------------------------------------------------
// CFrameSkipper

void CFrameSkipper::Reset(IMainWindow* mainWindow, ITimer* timer) {
  m_mainWindow = mainWindow;
  m_timer = timer;
  Restart();
}

uint32_t CFrameSkipper::Now() { return TimeOf(m_timer); }

void CFrameSkipper::Restart() {
  m_lastFrame = Now();
  m_carry = 0.0f;
}

void CFrameSkipper::SetWait(bool wait) {
  if (wait && !m_wait)
    Restart();
  m_wait = wait;
}

bool CFrameSkipper::WaitFrame() {
  if (!m_wait || IsSkipping())
    return false;
  // Worked numbers: 10 ms measured plus a carry of 0.4 gives 10.4, so it sleeps 6 ms and keeps
  // 16.666666 - 16.4 = 0.266666 for the next frame.
  const float x = static_cast<float>(Now() - m_lastFrame) + m_carry;
  m_carry = x;
  if (x < kFrameMilliseconds) {
    const auto milliseconds = static_cast<uint32_t>(kFrameMilliseconds - x);
    Sleep(milliseconds);
    m_carry = kFrameMilliseconds - (static_cast<float>(milliseconds) + x);
    m_lastFrame = Now();
    return true;
  }
  // A frame that already took the full time restarts the clock with no carry.
  Restart();
  return false;
}

void CFrameSkipper::EndFrame() {
  if (m_sleepWhenInactive && m_mainWindow != nullptr && !m_mainWindow->IsActive())
    Sleep(50);
  if (!WaitFrame())
    Sleep(1);
}

bool CFrameSkipper::SkipStep() {
  if (!IsSkipping())
    return false;
  // With the default period of 10, steps 1 to 9 skip and restart the pacing clock; the tenth
  // resets the counter and builds.
  if (++m_skipCounter < m_skipPeriod) {
    Restart();
    return true;
  }
  m_skipCounter = 0;
  return false;
}

}  // namespace chipmunk
