// What screen captures and movies cost in memory, measured on the engine
// itself: tazrerun runs a console program, headless on llvmpipe, that steps
// frames (UpdateFrame, FrameStep, Wait 8), and the run's peak resident size
// is read when it ends.
//
// BM_CaptureMemory: 200 frames with one capture in each (CaptureScreen,
// CaptureScreenReduced by 2, SaveScreenBitmap of the whole view), against the
// same 200 frames without one (the frames are not shown: a capture draws
// its own).  "over_loop_MiB" is the excess of the run's
// peak over the loop's; a capture keeps at most its target, the target's
// depth buffer, its read-back copy, the script's array and the surfaces of
// one call, so a run whose excess passes ten buffers of the render size (35
// MiB at 1280 x 720) is reported as an error: captures that cost memory
// which never comes back pass it within a few calls.
//
// BM_MovieMemory: a movie of 1280 x 720 (the render size) playing in a
// parts for 150 and for 600 frames, each shown; "over_short_MiB" is the excess of the long run's peak over
// the short one's, and more than four buffers of the render size is an
// error (a playing movie reaches its largest size within a few frames).
//
// Each case is one run of the engine (one iteration); the counters are what
// it reports, the time is the run's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/apegwriter.h"
#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/gamefolder.h"

namespace {

using namespace testsupport::consoleprogram;

constexpr int kCaptureFrames = 200;
constexpr int kShortMovieFrames = 150;
constexpr int kLongMovieFrames = 600;
constexpr double kMiB = 1024.0 * 1024.0;

enum ECapture { kNoCapture, kCaptureScreen, kCaptureReduced, kSaveBitmap, kCaptureKinds };
const char* const kCaptureNames[kCaptureKinds] = {"loop", "CaptureScreen", "CaptureScreenReduced", "SaveScreenBitmap"};

// One frame of the parts and the sprite engine, shown in the window when
// `shown`, then a short wait.
std::string Frame(bool shown) {
  return std::string("  Push 16\n  Push 16\n  Push 1\n  Push 1.0\n  Push 1.0\n  CallHll PartsEngine UpdateFrame 0\n"
                     "  CallHll ChipmunkSpriteEngine FrameStep 0\n  Pop\n") +
         (shown ? "  CallHll SystemService UpdateScreen 0\n  Pop\n" : "") + "  Push 8\n  CallHll system Wait 0\n";
}

// `body` `count` times, counted in global int 1; the view's size is shown
// first.
std::string Loop(const std::string& body, int count) {
  return "  CallHll SystemService GetViewWidth 0\n" + ShowInt() + "  CallHll SystemService GetViewHeight 0\n" +
         ShowInt() + "Loop:\n" + body + RefGlobal(1) + "  VariableInc\n" + PushGlobal(1) + "  Push " +
         std::to_string(count) + "\n  IntLess\n  JumpIfNotZero Loop\n";
}

std::string Declarations() {
  return builtinlibsource::PartsEngineLibrary() + builtinlibsource::SystemServiceScreenshotLibrary() +
         "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n" +
         "global array<int> pixels\nglobal int count\n";
}

std::string MiB(int64_t bytes) { return std::to_string(int64_t(double(bytes) / kMiB + 0.5)); }

struct SMeasured {
  bool ran = false;
  std::string error;
  int64_t peak = 0;
  int64_t renderBytes = 0;  // one buffer of the render size
};

// Runs the program; the peak and the render size it showed.
SMeasured Measure(const testsupport::CConsoleGame& game, const std::string& body) {
  SMeasured measured;
  const testsupport::SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(Declarations(), body));
  if (run.status != 0 || run.shown.size() < 2) {
    measured.error = "the engine run failed: " + run.output.substr(0, 300);
    return measured;
  }
  measured.ran = true;
  measured.peak = run.peakResidentBytes;
  measured.renderBytes = int64_t(std::stoi(run.shown[0])) * std::stoi(run.shown[1]) * 4;
  return measured;
}

// Reports the excess of `run`'s peak over `base`'s under `excessName`, and
// an error past `buffers` buffers of the render size; false when either run
// failed or the excess is past the margin.
bool ReportExcess(benchmark::State& state, const SMeasured& base, const SMeasured& run, const char* excessName,
                  int buffers, const std::string& what) {
  if (!base.ran || !run.ran) {
    state.SkipWithError((base.ran ? run.error : base.error).c_str());
    return false;
  }
  const int64_t excess = run.peak - base.peak;
  const int64_t margin = buffers * run.renderBytes;
  state.counters["peak_MiB"] = double(run.peak) / kMiB;
  state.counters[excessName] = double(excess) / kMiB;
  state.counters["margin_MiB"] = double(margin) / kMiB;
  if (excess <= margin)
    return true;
  state.SkipWithError((what + " " + MiB(excess) + " MiB, more than " + std::to_string(buffers) +
                       " buffers of the render size")
                          .c_str());
  return false;
}

std::string CaptureCall(int kind) {
  switch (kind) {
    case kCaptureScreen:
      return PushGlobal(0) + "  CallHll SystemService CaptureScreen 0\n  Pop\n";
    case kCaptureReduced:
      return PushGlobal(0) + "  Push 2\n  CallHll SystemService CaptureScreenReduced 0\n  Pop\n";
    case kSaveBitmap:
      // The whole view: a rectangle past its edges is cut to the view.
      return "  NewString \"shot.bmp\"\n  Push 0\n  Push 0\n  Push 4096\n  Push 4096\n"
             "  CallHll SystemService SaveScreenBitmap 0\n  Pop\n";
    default:
      return "";
  }
}

const SMeasured& CaptureRun(int kind) {
  static std::map<int, SMeasured> runs;
  auto found = runs.find(kind);
  if (found != runs.end())
    return found->second;
  testsupport::CConsoleGame game("capturememory");
  return runs[kind] = Measure(game, Loop(Frame(false) + CaptureCall(kind), kCaptureFrames));
}

void BM_CaptureMemory(benchmark::State& state) {
  const int kind = int(state.range(0));
  state.SetLabel(kCaptureNames[kind]);
  for (auto _ : state) {
    if (!ReportExcess(state, CaptureRun(kNoCapture), CaptureRun(kind), "over_loop_MiB", 10, "the captures cost"))
      return;
  }
}
BENCHMARK(BM_CaptureMemory)
    ->Arg(kNoCapture)
    ->Arg(kCaptureScreen)
    ->Arg(kCaptureReduced)
    ->Arg(kSaveBitmap)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A movie of flat pictures at the view's size, one every 33 ms.
std::string MovieBytes() {
  std::vector<apegwriter::SFlatPicture> pictures;
  for (int i = 0; i < kLongMovieFrames; ++i)
    pictures.push_back({'I', uint32_t(i * 33), uint8_t(40 + (i * 7) % 180), true});
  const apegwriter::Bytes movie =
      apegwriter::WriteFlatMovie(1280, 720, pictures, uint32_t(kLongMovieFrames * 33)).file;
  return std::string(movie.begin(), movie.end());
}

SMeasured MovieRun(int frames) {
  testsupport::CConsoleGame game("moviememory");
  game.Folder().WriteFile("movie.apg", MovieBytes());
  const std::string start =
      "  Push 100\n  NewString \"movie.apg\"\n  Push 1\n  Push 0\n  Push 0\n  Push 0\n  Push 255\n  Push 1\n"
      "  CallHll PartsEngine CreatePartsMovie 0\n  Pop\n"
      "  Push 100\n  Push 0\n  Push 1\n  CallHll PartsEngine PlayPartsMovie 0\n  Pop\n";
  return Measure(game, start + Loop(Frame(true), frames));
}

void BM_MovieMemory(benchmark::State& state) {
  for (auto _ : state) {
    if (!ReportExcess(state, MovieRun(kShortMovieFrames), MovieRun(kLongMovieFrames), "over_short_MiB", 4,
                      "the movie's memory grew by"))
      return;
  }
}
BENCHMARK(BM_MovieMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
