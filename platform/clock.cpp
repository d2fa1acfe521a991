/*
 * Reads the operating system's monotonic clock in nanoseconds and serves it as the default clock.
 * An atomic pointer lets another IClock replace it for the whole process, and Clock() falls back
 * to the system clock whenever that pointer is null.
 */
#include "platform/clock.h"

#include <time.h>

namespace platform {
namespace {

uint64_t ReadMonotonic() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

CSystemClock g_systemClock;
std::atomic<IClock*> g_clock{nullptr};

}  // namespace

uint64_t CSystemClock::Milliseconds() { return ReadMonotonic() / 1000000ull; }

uint64_t CSystemClock::Nanoseconds() { return ReadMonotonic(); }

void CSystemClock::Sleep(uint32_t milliseconds) {
  timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  // When a signal interrupts nanosleep, it writes the time still left into ts, so the loop resumes
  // with only the remainder.
  while (nanosleep(&ts, &ts) != 0) {}
}

IClock& Clock() {
  IClock* clock = g_clock.load(std::memory_order_acquire);
  return clock ? *clock : g_systemClock;
}

IClock* SetClock(IClock* clock) {
  IClock* previous = g_clock.exchange(clock, std::memory_order_acq_rel);
  return previous;
}

}  // namespace platform
