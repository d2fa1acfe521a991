// The sprite engine's frame rhythm: a frame counter measuring frames per
// second and a frame pacer holding each frame to 16.666666 ms.
//
// Times are milliseconds of the main system's timer (the monotonic clock
// when there is none); only differences are used, as unsigned 32-bit
// values, so the timer may start anywhere.  The pacer sleeps whole
// milliseconds and carries the fraction it could not sleep into the next
// frame's measured time (0 <= carry < 1).  A late frame is not made up: the
// carry is forgotten.  Frame skipping is in force while the skip request and
// the permission are set and the block is clear: then the pacer never waits.
// Sleeps go through one replaceable sleeper.  Main thread only.
#pragma once

#include <cstdint>
#include <functional>

class ITimer;
class IMainWindow;

namespace chipmunk {

inline constexpr float kFrameMilliseconds = 16.666666f;

using FSleeper = std::function<void(uint32_t milliseconds)>;

// Replaces the sleeper (empty: the clock's own sleep) and returns the old one.
FSleeper SetSleeper(FSleeper sleeper);
void Sleep(uint32_t milliseconds);

class CFPS {
public:
  virtual ~CFPS() = default;

  void Reset(ITimer* timer);
  uint32_t GetTime();
  // One frame; the rate is updated once 1000 ms have passed since the last
  // update.
  void Count();
  float GetRate() const { return m_rate; }

private:
  int32_t m_frames = 0;
  uint32_t m_lastUpdate = 0;
  float m_rate = 0.0f;
  ITimer* m_timer = nullptr;
};

class CFrameSkipper {
public:
  virtual ~CFrameSkipper() = default;

  void Reset(IMainWindow* mainWindow, ITimer* timer);
  // True when it slept to complete the frame time.
  bool WaitFrame();
  // The end of a drawn frame before it is presented: the sleep while the
  // main window reports the game window inactive (when enabled), the wait,
  // and a 1 ms sleep after a frame that needed no wait.
  void EndFrame();
  // One frame step under skipping: true when this step skips building.
  bool SkipStep();

  bool IsSkipping() const { return m_skipRequest && m_skipPermission && !m_skipBlock; }
  // Turning the wait on from off restarts the pacing clock.
  void SetWait(bool wait);
  bool GetWait() const { return m_wait; }
  void SetSleepWhenInactive(bool on) { m_sleepWhenInactive = on; }
  bool GetSleepWhenInactive() const { return m_sleepWhenInactive; }
  void SetSkipRequest(bool on) { m_skipRequest = on; }
  bool GetSkipRequest() const { return m_skipRequest; }
  void SetSkipPermission(bool on) { m_skipPermission = on; }
  bool GetSkipPermission() const { return m_skipPermission; }
  void SetSkipBlock(bool on) { m_skipBlock = on; }
  bool GetSkipBlock() const { return m_skipBlock; }
  float GetCarry() const { return m_carry; }
  int32_t GetSkipCounter() const { return m_skipCounter; }

private:
  uint32_t Now();
  void Restart();

  IMainWindow* m_mainWindow = nullptr;
  ITimer* m_timer = nullptr;
  uint32_t m_lastFrame = 0;
  float m_carry = 0.0f;
  bool m_sleepWhenInactive = false;
  bool m_wait = true;
  bool m_skipRequest = false;
  bool m_skipPermission = true;
  bool m_skipBlock = false;
  int32_t m_skipCounter = 0;
  int32_t m_skipPeriod = 10;
};

}  // namespace chipmunk
