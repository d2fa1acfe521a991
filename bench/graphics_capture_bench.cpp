// What a game's repeated frame work costs in memory, measured on the engine
// itself: tazrerun runs a console program, headless on llvmpipe, that steps
// frames (UpdateFrame, FrameStep, Wait 8), and the run's peak resident size
// is read when it ends (tests/support/memoryruns.h).
//
// BM_CaptureMemory: 200 frames with one capture in each (CaptureScreen,
// CaptureScreenReduced by 2, SaveScreenBitmap of the whole view), against the
// same 200 frames without one (the frames are not shown: a capture draws
// its own).  "over_loop_MiB" is the excess of the run's
// peak over the loop's; a capture keeps at most its target, the target's
// depth buffer, its read-back copy, the script's array and the surfaces of
// one call, so a run whose excess passes ten buffers of the render size (35
// MiB at 1280 x 720) fails: captures that cost memory which never comes back
// pass it within a few calls.
//
// BM_ScreenshotMemory: 100 and 500 frames, each with a SaveScreenBitmap of
// the whole view; "over_100_MiB" is the excess of the longer run's peak
// over the shorter one's, and more than one buffer of the render size fails
// (nothing of a call stays, and the pages of the last one's read-back are
// found again by the next).  With TAZRE_BENCH_TODAY naming the build folder of another
// commit, its tazrerun plays the same two runs, each after this build's,
// for "today_peak_MiB" and "today_over_100_MiB".
//
// BM_MovieMemory: a movie of 1280 x 720 (the render size) playing in a
// parts for 150 and for 600 frames, each shown; "over_short_MiB" is the
// excess of the long run's peak over the short one's, and more than four
// buffers of the render size fails (a playing movie reaches its largest size
// within a few frames).
//
// BM_MemoryRun: every path of the memory runs (the tests' loops) for 300 and
// for 1,200 frames, with the tests' margins.
//
// Each case is one iteration, the time is its runs'; a case past its margin
// reports an error and makes the benchmark program exit with status 1.
// Every program runs twice (BM_ScreenshotMemory's once, as played).  The
// counters "base_peak_MiB" and "peak_MiB" (the peak resident sizes of the
// run set against and of the run), the excess and the margin are what the
// engine itself holds: those runs have
// the allocator give freed pages back at once (MALLOC_CONF=dirty_decay_ms:0,
// as the tests run them).  "played_base_peak_MiB", "played_peak_MiB" and
// the excess with "_played" before its unit are the same runs as a player
// has them, and "kept_MiB" the difference at the run's peak: the pages the
// allocator kept for reuse, about a second of the frames' frees, so that
// it follows the machine's speed and when the allocator's thread runs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "bench/benchfailures.h"
#include "tests/support/buildpaths.h"
#include "tests/support/memoryruns.h"

namespace {

using memoryruns::ECapture;
using memoryruns::kMiB;
using memoryruns::SMeasured;

constexpr int kCaptureFrames = 200;
constexpr int kShortMovieFrames = 150;
constexpr int kLongMovieFrames = 600;
constexpr int kShortRunFrames = 300;
constexpr int kLongRunFrames = 1200;

// Reports the excess of `run`'s peak over `base`'s under `excessName`, and
// a failure past `buffers` buffers of the render size.
void ReportExcess(benchmark::State& state, const SMeasured& base, const SMeasured& run, const char* excessName,
                  int buffers, const std::string& what) {
  const memoryruns::SExcess excess = memoryruns::CompareRuns(base, run, buffers, what);
  if (!excess.ran) {
    benchfailures::Fail(state, excess.error);
    return;
  }
  state.counters["base_peak_MiB"] = double(base.peak) / kMiB;
  state.counters["peak_MiB"] = double(run.peak) / kMiB;
  state.counters[excessName] = double(excess.excess) / kMiB;
  state.counters["margin_MiB"] = double(excess.margin) / kMiB;
  if (!excess.withinMargin())
    benchfailures::Fail(state, excess.error);
}

// A program's run as a player has it, and the same with the allocator
// keeping nothing.
struct SKeptApart {
  SMeasured asPlayed;
  SMeasured held;
};

SKeptApart MeasureKeptApart(const std::string& stem, const memoryruns::SProgram& program) {
  return {memoryruns::Measure(TAZRE_TAZRERUN, stem, program),
          memoryruns::Measure(TAZRE_TAZRERUN, stem, program, memoryruns::kRunsAllocatorKeepsNothing)};
}

// ReportExcess on what the engine holds, then the same runs as played:
// "played_base_peak_MiB", "played_peak_MiB", the excess as played under
// `excessName` with "_played" before its unit, and "kept_MiB".
void ReportKeptApart(benchmark::State& state, const SKeptApart& base, const SKeptApart& run,
                     const std::string& excessName, int buffers, const std::string& what) {
  ReportExcess(state, base.held, run.held, excessName.c_str(), buffers, what);
  if (!base.asPlayed.ran || !run.asPlayed.ran) {
    benchfailures::Fail(state, base.asPlayed.ran ? run.asPlayed.error : base.asPlayed.error);
    return;
  }
  state.counters["played_base_peak_MiB"] = double(base.asPlayed.peak) / kMiB;
  state.counters["played_peak_MiB"] = double(run.asPlayed.peak) / kMiB;
  state.counters[excessName.substr(0, excessName.rfind("_MiB")) + "_played_MiB"] =
      double(run.asPlayed.peak - base.asPlayed.peak) / kMiB;
  state.counters["kept_MiB"] = double(run.asPlayed.peak - run.held.peak) / kMiB;
}

const SKeptApart& CaptureRun(ECapture kind) {
  static std::map<ECapture, SKeptApart> runs;
  auto found = runs.find(kind);
  if (found != runs.end())
    return found->second;
  return runs[kind] = MeasureKeptApart("capturememory", memoryruns::Captures(kind, kCaptureFrames));
}

void BM_CaptureMemory(benchmark::State& state) {
  static const char* const kNames[] = {"loop", "CaptureScreen", "CaptureScreenReduced", "SaveScreenBitmap"};
  const auto kind = ECapture(state.range(0));
  state.SetLabel(kNames[state.range(0)]);
  for (auto _ : state)
    ReportKeptApart(state, CaptureRun(ECapture::None), CaptureRun(kind), "over_loop_MiB", 10, "the captures cost");
}
BENCHMARK(BM_CaptureMemory)
    ->Arg(int(ECapture::None))
    ->Arg(int(ECapture::CaptureScreen))
    ->Arg(int(ECapture::CaptureReduced))
    ->Arg(int(ECapture::SaveBitmap))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_ScreenshotMemory(benchmark::State& state) {
  const char* today = std::getenv("TAZRE_BENCH_TODAY");
  const std::string other = today != nullptr && *today ? std::string(today) + "/system/tazrerun" : "";
  for (auto _ : state) {
    SMeasured runs[2][2];  // [this build, the other][100, 500]
    for (int longer = 0; longer < 2; ++longer) {
      const memoryruns::SProgram program = memoryruns::Captures(ECapture::SaveBitmap, longer ? 500 : 100);
      runs[0][longer] = memoryruns::Measure(TAZRE_TAZRERUN, "screenshotmemory", program);
      if (!other.empty())
        runs[1][longer] = memoryruns::Measure(other, "screenshotmemory", program);
    }
    ReportExcess(state, runs[0][0], runs[0][1], "over_100_MiB", 1, "500 screenshots cost");
    if (!other.empty() && runs[1][0].ran && runs[1][1].ran) {
      state.counters["today_peak_MiB"] = double(runs[1][1].peak) / kMiB;
      state.counters["today_over_100_MiB"] = double(runs[1][1].peak - runs[1][0].peak) / kMiB;
    }
  }
}
BENCHMARK(BM_ScreenshotMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MovieMemory(benchmark::State& state) {
  for (auto _ : state) {
    const SKeptApart shorter =
        MeasureKeptApart("moviememory", memoryruns::MovieInParts(kShortMovieFrames, 1, 1280, 720));
    const SKeptApart longer = MeasureKeptApart("moviememory", memoryruns::MovieInParts(kLongMovieFrames, 1, 1280, 720));
    ReportKeptApart(state, shorter, longer, "over_short_MiB", 4, "the movie's memory grew by");
  }
}
BENCHMARK(BM_MovieMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MemoryRun(benchmark::State& state) {
  const memoryruns::SPath& path = memoryruns::Paths()[size_t(state.range(0))];
  state.SetLabel(path.name);
  for (auto _ : state) {
    const SKeptApart shorter = MeasureKeptApart("memory-" + path.name, path.program(kShortRunFrames));
    const SKeptApart longer = MeasureKeptApart("memory-" + path.name, path.program(kLongRunFrames));
    ReportKeptApart(state, shorter, longer, "over_short_MiB", memoryruns::kMarginBuffers, path.name + " grew by");
  }
}
BENCHMARK(BM_MemoryRun)
    ->DenseRange(0, int(memoryruns::Paths().size()) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
