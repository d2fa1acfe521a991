// Timing the engine against a reference in the same run: each iteration
// runs every side once, and the order turns from one iteration to the next,
// so a change in the machine's load falls on all sides alike.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

namespace benchturns {

// Seconds of the steady clock.
inline double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The calling thread's CPU seconds: a run of a tenth of a millisecond on a
// busy machine is often taken off its core, and the time it waits there is
// not the run's.
inline double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// CPU seconds of every thread of the process: for work the calling thread
// hands to others (a software GL driver's threads, say).
inline double ProcessSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

// a[i] / b[i] for each iteration.
inline std::vector<double> Ratios(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> ratios(std::min(a.size(), b.size()));
  for (size_t i = 0; i < ratios.size(); ++i)
    ratios[i] = a[i] / b[i];
  return ratios;
}

inline double Sum(const std::vector<double>& values) {
  double sum = 0.0;
  for (double value : values)
    sum += value;
  return sum;
}

struct STurns {
  // The side that runs first in the first iteration.
  size_t first = 0;
  double (*clock)() = Seconds;
  const char* failure = "a frame failed";
};

// Runs the sides once per iteration: in iteration i side (k + first + i)
// mod N runs k-th.  Side 0 is the one timed for the benchmark's own
// figure; every side's times are added to `times`, one per iteration.  A
// side that returns false stops the benchmark with `turns.failure`, and
// the answer is false.
template <size_t N>
bool RunInTurns(benchmark::State& state, const std::array<std::function<bool()>, N>& sides,
                std::array<std::vector<double>, N>& times, const STurns& turns = {}) {
  size_t round = turns.first;
  for (auto _ : state) {
    std::array<double, N> took{};
    bool ok = true;
    for (size_t k = 0; k < N; ++k) {
      const size_t which = (k + round) % N;
      const double start = turns.clock();
      ok = sides[which]() && ok;
      took[which] = turns.clock() - start;
    }
    ++round;
    if (!ok) {
      state.SkipWithError(turns.failure);
      return false;
    }
    state.SetIterationTime(took[0]);
    for (size_t k = 0; k < N; ++k)
      times[k].push_back(took[k]);
  }
  return true;
}

// Two sides, the timed one and its reference: the median of the timed
// side's time over the reference's (or the reference's over the timed
// side's, with `referenceOverTimed`) under `ratioName`, and each side's
// median time times `scale` under its name.
inline void ReportPairs(benchmark::State& state, const std::array<std::vector<double>, 2>& times,
                        const char* ratioName, bool referenceOverTimed, const char* timedName,
                        const char* referenceName, double scale) {
  const std::vector<double> ratios =
      referenceOverTimed ? Ratios(times[1], times[0]) : Ratios(times[0], times[1]);
  state.counters[ratioName] = Median(ratios);
  state.counters[timedName] = Median(times[0]) * scale;
  state.counters[referenceName] = Median(times[1]) * scale;
  state.counters["pairs"] = static_cast<double>(ratios.size());
}

}  // namespace benchturns
