// The clock every timed thing in the engine reads: the millisecond timer,
// frame pacing, fades, cursor hiding and sound positions.  One process-wide
// clock object is current; tests install a manual clock and step time.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

class IClock {
public:
  virtual ~IClock() = default;
  // Milliseconds on a 64-bit monotonic scale (never wraps, never goes back).
  virtual uint64_t Milliseconds() = 0;
  // A high-resolution counter in nanoseconds on the same kind of scale.
  virtual uint64_t Nanoseconds() = 0;
  // Sleeps (or, for a manual clock, advances) the given milliseconds.
  virtual void Sleep(uint32_t milliseconds) = 0;
};

// The operating system's monotonic clock.
class CSystemClock final : public IClock {
public:
  uint64_t Milliseconds() override;
  uint64_t Nanoseconds() override;
  void Sleep(uint32_t milliseconds) override;
};

// A clock that only moves when told to; Sleep advances it.
class CManualClock final : public IClock {
public:
  explicit CManualClock(uint64_t startMilliseconds = 0) : m_nanoseconds(startMilliseconds * 1000000ull) {}
  uint64_t Milliseconds() override { return m_nanoseconds.load() / 1000000ull; }
  uint64_t Nanoseconds() override { return m_nanoseconds.load(); }
  void Sleep(uint32_t milliseconds) override { Advance(milliseconds); }
  void Advance(uint64_t milliseconds) { m_nanoseconds += milliseconds * 1000000ull; }
  void AdvanceNanoseconds(uint64_t nanoseconds) { m_nanoseconds += nanoseconds; }
  void Set(uint64_t milliseconds) { m_nanoseconds = milliseconds * 1000000ull; }

private:
  std::atomic<uint64_t> m_nanoseconds;
};

// The current clock (the system clock unless one was installed).
IClock& Clock();

// Installs a clock for the process (null restores the system clock) and
// returns the previous one.  The caller keeps ownership.
IClock* SetClock(IClock* clock);

// Installs a clock for one scope.
class CScopedClock {
public:
  explicit CScopedClock(IClock& clock) : m_previous(SetClock(&clock)) {}
  ~CScopedClock() { SetClock(m_previous); }
  CScopedClock(const CScopedClock&) = delete;
  CScopedClock& operator=(const CScopedClock&) = delete;

private:
  IClock* m_previous;
};

}  // namespace platform
