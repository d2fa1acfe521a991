// The per-call paths that make and drop blocks of 128 KiB and more, timed
// under the engine's allocator and glibc's side by side: the same objects
// linked without the allocator (tazrerun-glibc, tazre_bench_glibc) and run
// with glibc's heap exactly as the engine set it up before it had an
// allocator of its own ("earlier"), against tazrerun and this program
// ("now").  That set-up was two calls at start-up, mallopt(M_MMAP_THRESHOLD,
// 32 MiB) and mallopt(M_TRIM_THRESHOLD, 64 MiB); GLIBC_TUNABLES sets the
// same two thresholds from the process's start, and fixes them as mallopt
// did (glibc moves neither after a large free): blocks below 32 MiB come
// from the heap, and once 64 MiB lie free at the heap's top glibc gives
// them back, to fault them in again when the heap grows.  The four-movie
// load meets that at every load (the earlier heap gives back some 130 MB
// at its top and takes it again), and that is the earlier set-up's own
// cost: with the trim threshold raised the reference would be another
// heap.  With TAZRE_BENCH_TODAY naming the build folder of another
// commit (its system/tazrerun and bench/tazre_bench), that build runs as a
// third set-up ("today"); with TAZRE_BENCH_PRELOAD naming a shared library,
// the glibc programs run once more with it preloaded ("preloaded": another
// allocator, to compare).
//
// Most paths are console programs on the release tazrerun, headless on
// llvmpipe at 1280 x 720: after a few warm-up calls the program repeats its
// call until it has made at least a few and its loop has lasted the loop
// time, timing the loop with "system" GetTime, and shows the milliseconds
// and the number of calls.  Their frames are not held to the frame period
// (SetWait off), so a frame's time is its work.  BM_DecodePNG/0,
// BM_PartsDataSaveAllCompressed5000 and BM_PartsDataLoadFourMovies10MinSound
// (a scene of four live movies replaced by a load of four others whose
// sound tracks come to more than 200 MB, bench/heap_movieload_bench.cpp) are
// benchmarks of this program itself, run as a child of it
// (--benchmark_filter) for their real time per iteration.
//
// Each iteration is a round: the path runs once under each set-up, the
// order turning from round to round, so a change in the machine's load falls
// on every set-up alike.  Counters: "earlier_ms", "now_ms" (and "today_ms",
// "preloaded_ms"), the medians of the per-call times; "ratio", the median of
// the rounds' now / earlier (the goal is at most 1.2; the label says when a
// path is past it), "today_ratio" and "preloaded_ratio" the same for the
// others.  The time column is the engine's.
//
// BM_HeapFrame runs a game's frame benchmarks the same way, as children:
// they make and drop large blocks seldom.
//
// BM_HeapHeld runs the benchmarks of bench/heap_held_bench.cpp the same way
// and reports what each left resident ("earlier_MB", "now_MB", ...: the
// medians of their "held_MB").
//
// TAZRE_BENCH_ROUNDS (default 5) sets the rounds, TAZRE_BENCH_LOOP_MS
// (default 300) the loop time of the console programs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchfailures.h"
#include "bench/benchturns.h"
#include "platform/files.h"
#include "tests/support/afawriter.h"
#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/gamefolder.h"
#include "tests/support/imagewriters.h"
#include "tests/support/memoryruns.h"
#include "tests/support/oggwriter.h"
#include "tests/support/programrun.h"
#include "tests/support/soundgame.h"
#include "tests/support/tempfolder.h"
#include "tests/support/wavwriter.h"

namespace {

using memoryruns::SProgram;
using namespace testsupport::consoleprogram;

int Setting(const char* name, int fallback, int low, int high) {
  const char* text = std::getenv(name);
  const int value = text && *text ? std::atoi(text) : fallback;
  return std::clamp(value, low, high);
}
const int kRounds = Setting("TAZRE_BENCH_ROUNDS", 5, 1, 99);
const int kLoopMilliseconds = Setting("TAZRE_BENCH_LOOP_MS", 300, 20, 60000);

// The set-ups: which programs run a path and what is added to their
// environment.
struct SHeap {
  std::string counter;  // followed by "_ms" or "_MB"
  std::string tazrerun;
  std::string bench;
  std::vector<std::pair<std::string, std::string>> environment;
};

// This program's folder, with a slash.
std::string BenchFolder() {
  std::string self;
  if (!platform::ExecutablePath(self))
    return "";
  return self.substr(0, self.rfind('/') + 1);
}

std::vector<SHeap> MakeHeaps() {
  const std::string tazrerun = TAZRE_TAZRERUN;
  const std::string folder = BenchFolder();
  // The engine's set-up before its allocator: a fixed mapping threshold of
  // 32 MiB (which also stops glibc from raising it after each large free)
  // and a trim threshold of 64 MiB, both as its start-up's mallopt calls
  // set them.
  const std::pair<std::string, std::string> earlier = {
      "GLIBC_TUNABLES", "glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=67108864"};
  std::vector<SHeap> heaps = {
      {"earlier", tazrerun + "-glibc", folder + "tazre_bench_glibc", {earlier}},
      {"now", tazrerun, folder + "tazre_bench", {}},
  };
  if (const char* today = std::getenv("TAZRE_BENCH_TODAY"); today && *today)
    heaps.push_back({"today", std::string(today) + "/system/tazrerun", std::string(today) + "/bench/tazre_bench", {}});
  if (const char* preload = std::getenv("TAZRE_BENCH_PRELOAD"); preload && *preload)
    heaps.push_back({"preloaded", tazrerun + "-glibc", folder + "tazre_bench_glibc", {{"LD_PRELOAD", preload}}});
  return heaps;
}
const std::vector<SHeap> kHeaps = MakeHeaps();
constexpr size_t kEarlier = 0, kNow = 1;

// ---- console programs -----------------------------------------------------

std::string Int(int value) { return "  Push " + std::to_string(value) + "\n"; }
std::string Local(int index) { return "  PushLocalPage\n" + Int(index); }
std::string PushLocal(int index) { return Local(index) + "  Ref 1\n"; }
std::string ElapsedMilliseconds() { return "  CallHll system GetTime 0\n" + PushLocal(0) + "  IntMinus\n"; }

// A path run by the engine: the program's set-up (`program.body`, whose
// own locals follow the timing's two), the call it times and a check after
// the loop that shows `checked`.
struct SConsolePath {
  SProgram program;
  std::string call;
  std::string check;
  std::vector<std::string> checked;
  int warmUps = 3;
  int leastCalls = 5;
};

// The timed program: set-up, warm-up calls, then the call repeated until
// it ran `leastCalls` times and the loop time passed.  It shows the view's
// size, the loop's milliseconds, the calls, then the check.  Global int 1
// counts every call, warm-ups included (a frame's work may read it).
SProgram TimedProgram(const SConsolePath& path) {
  SProgram timed = path.program;
  timed.body =
      "  local int started\n  local int calls\n" + path.program.body + memoryruns::Loop(path.call, path.warmUps) +
      Local(0) + "  CallHll system GetTime 0\n  Assign 1\n  Pop\n" + "Timed:\n" + path.call + Local(1) +
      "  VariableInc\n" + RefGlobal(1) + "  VariableInc\n" + PushLocal(1) + Int(path.leastCalls) +
      "  IntLess\n  JumpIfNotZero Timed\n" + ElapsedMilliseconds() + Int(kLoopMilliseconds) +
      "  IntLess\n  JumpIfNotZero Timed\n" + ElapsedMilliseconds() + ShowInt() + PushLocal(1) + ShowInt() + path.check;
  return timed;
}

std::string Sound(const std::string& function, const std::string& arguments) {
  return arguments + "  CallHll KiwiSoundEngine " + function + " 0\n";
}

// Interleaved stereo samples of a tone, `seconds` long at 44.1 kHz.
std::vector<int16_t> Tone(int seconds) { return wavwriter::Sine(uint32_t(seconds) * 44100, 44100, 440.0, 9000.0); }

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The whole sound loaded into channel 1 (not streamed), played and stopped.
SConsolePath SoundPath(const std::string& entry, const std::vector<uint8_t>& bytes) {
  const std::string name = entry.substr(0, entry.rfind('.'));
  const std::string load = Sound("LoadChannel", Int(1) + "  NewString \"" + name + "\"\n  NewString \"\"\n" + Int(0));
  SConsolePath path;
  path.program.libraries = builtinlibsource::KiwiSoundEngineLibrary();
  path.program.files["codeSound.afa"] = Text(soundgame::SoundArchive({{entry, bytes}}));
  path.call = load + "  Pop\n" + Sound("PlayChannel", Int(1)) + "  Pop\n" + Sound("StopChannel", Int(1)) + "  Pop\n";
  path.check = load + ShowBool();
  path.checked = {"true"};
  return path;
}

SConsolePath WavPath(int seconds) {
  wavwriter::SWave wave;
  wave.pcm = wavwriter::Pcm16(Tone(seconds));
  return SoundPath("sound" + std::to_string(seconds) + ".wav", wavwriter::Write(wave));
}

SConsolePath OggPath(int seconds) {
  return SoundPath("voice" + std::to_string(seconds) + ".ogg", oggwriter::Encode(Tone(seconds), 2, 44100));
}

// t = s + "x" on a string s of 256 KiB (locals 2 and 3), made by doubling
// "x" 18 times.
SConsolePath StringCopyPath() {
  SConsolePath path;
  path.program.body = "  local string s\n  local string t\n" + Local(2) + "  NewString \"x\"\n  Assign 1\n  Pop\n" +
                      Local(3) + "  NewString \"\"\n  Assign 1\n  Pop\n" + Local(1) + "  Push 0\n  Assign 1\n  Pop\n" +
                      "Double:\n" + Local(2) + PushLocal(2) + "  PageCopy\n  StringPlusAssign\n  PageDec\n" + Local(1) +
                      "  VariableInc\n" + PushLocal(1) + Int(18) + "  IntLess\n  JumpIfNotZero Double\n" + Local(1) +
                      "  Push 0\n  Assign 1\n  Pop\n";
  path.call = Local(3) + PushLocal(2) + "  PageCopy\n  NewString \"x\"\n  StringPlus\n  StringAssign\n  PageDec\n";
  // The last character of t.
  path.check = PushLocal(3) + Int(1 << 18) + "  CharRef\n" + ShowInt();
  path.checked = {"120"};
  return path;
}

// The int array a (local 2) allocated anew with `count` elements, each
// value-initialised (the old array is released by the same call).
SConsolePath ArrayAllocPath(int count) {
  SConsolePath path;
  path.program.body = "  local array<int> a\n";
  path.call = Local(2) + Int(count) + "  ArrayAlloc 1\n  Pop\n";
  path.check = PushLocal(2) + "  ArrayNumof\n" + ShowInt();
  path.checked = {std::to_string(count)};
  return path;
}

// The frames of these programs are not held to the frame period, so that
// a path's time is its own work, not rounded up to 16.7 ms.
const char* const kFramesUnpaced = "  Push 0\n  CallHll ChipmunkSpriteEngine SetWait 0\n";

// A frame shown, and the capture after it (the check makes one more and
// shows its answer).
SConsolePath FramePath(memoryruns::ECapture capture) {
  SConsolePath path;
  path.program.body = kFramesUnpaced;
  path.call = memoryruns::Frame(true, false) + memoryruns::CaptureCall(capture);
  if (capture != memoryruns::ECapture::None) {
    const std::string call = memoryruns::CaptureCall(capture);
    path.check = call.substr(0, call.rfind("  Pop\n")) + ShowBool();
    path.checked = {"true"};
  }
  return path;
}

// A parts CG set to the next of 20 CGs of 1280 x 720 in the CG archive,
// then a frame shown: the CG cache holds fewer of that size, so every set
// decodes its CG, as a scene change does.
SConsolePath CGPath() {
  constexpr int kCGs = 20;
  imagewriters::SPicture picture{1280, 720, imagewriters::Bytes(size_t(1280) * 720 * 4)};
  for (int32_t y = 0; y < picture.height; ++y)
    for (int32_t x = 0; x < picture.width; ++x) {
      uint8_t* pixel = picture.At(x, y);
      pixel[0] = uint8_t(x / 5);
      pixel[1] = uint8_t(y / 3 + ((x * 7 + y * 13) & 3));
      pixel[2] = uint8_t((x + y) / 8);
      pixel[3] = uint8_t(255 - ((x ^ y) & 15));
    }
  const imagewriters::Bytes png = imagewriters::WritePNG(picture, 6, 8);  // RGBA
  afawriter::CAFAWriter archive(2);
  for (int i = 0; i < kCGs; ++i)
    archive.Add("cg" + std::to_string(i) + ".png", png);
  const std::string set = Int(100) + "  NewString \"cg\"\n" + PushGlobal(1) + Int(kCGs) +
                          "  IntModulus\n  ToString 10\n  StringPlus\n" + Int(1) +
                          "  CallHll PartsEngine SetPartsCG 0\n";
  SConsolePath path;
  path.program.body = kFramesUnpaced;
  path.program.files["codeCG.afa"] = Text(archive.Build());
  path.call = set + "  Pop\n" + memoryruns::Frame(true, false);
  path.check = set + ShowBool();
  path.checked = {"true"};
  return path;
}

// The 3D layer at render level 2, depth of field and occlusion on, its
// viewport another size every frame, each frame shown.
SConsolePath SceneViewportPath() {
  const memoryruns::SScene scene = memoryruns::SceneTargetsPieces(0, memoryruns::EResize::EveryFrame);
  SConsolePath path;
  path.program.libraries = scene.libraries;
  path.program.body = kFramesUnpaced + scene.start;
  path.call = scene.frameWork + memoryruns::Frame(true, false);
  // One turn of the viewport's seven sizes at least.
  path.warmUps = 2;
  path.leastCalls = 7;
  return path;
}

// ---- one run --------------------------------------------------------------

// Milliseconds per call (or another measure) of one run under heap set-up
// `heap`; `error` is set when the run failed.
using RunOnce = std::function<double(size_t heap, std::string& error)>;

RunOnce ConsoleRun(const std::string& name, const std::function<SConsolePath()>& make) {
  // The path and its program are made at the first run (a sound's encoding
  // takes a while) and kept for the rounds after it.
  struct SMade {
    SConsolePath path;
    SProgram program;
    bool made = false;
  };
  auto made = std::make_shared<SMade>();
  return [name, make, made](size_t heap, std::string& error) {
    if (!made->made) {
      made->path = make();
      made->program = TimedProgram(made->path);
      made->made = true;
    }
    std::string environment;
    for (const auto& [variable, value] : kHeaps[heap].environment)
      environment += " " + variable + "='" + value + "'";
    const memoryruns::SMeasured run =
        memoryruns::Measure(kHeaps[heap].tazrerun, "heap-" + name, made->program, environment);
    if (!run.ran) {
      error = run.error;
      return -1.0;
    }
    const std::vector<std::string> checked(run.shown.begin() + std::min<size_t>(4, run.shown.size()), run.shown.end());
    if (run.shown.size() < 4 || checked != made->path.checked) {
      error = "the program showed other texts than its timing and check:";
      for (const std::string& text : run.shown)
        error += " [" + text.substr(0, 200) + "]";
      return -1.0;
    }
    const int calls = std::atoi(run.shown[3].c_str());
    if (calls <= 0)
      error = "the program made no call";
    return calls > 0 ? std::atof(run.shown[2].c_str()) / calls : -1.0;
  };
}

// Runs this program's benchmark `name` as a child with
// --benchmark_format=json; its output, or false with `error` set.
bool RunChild(const std::string& name, size_t heap, std::string& output, std::string& error) {
  testsupport::CTempFolder folder("tazre-heap-bench");
  testsupport::SProgramStart start;
  start.program = kHeaps[heap].bench;
  // A benchmark's name may go on with "/iterations:N" and the like.
  start.arguments = {"--benchmark_filter=^" + name + "(/|$)", "--benchmark_format=json"};
  start.folder = folder.HostPath();
  start.set = kHeaps[heap].environment;
  const testsupport::SProgramRun run = testsupport::RunProgram(start);
  output = run.output;
  const size_t at = output.find("\"name\": \"" + name);
  if (run.status != 0 || at == std::string::npos || output.find("\"error_occurred\"", at) != std::string::npos) {
    error = name + " failed: " + output.substr(0, 400);
    return false;
  }
  output.erase(0, at);
  return true;
}

// The real time per iteration of this program's benchmark `name`, run as a
// child.
RunOnce ChildRun(const std::string& name) {
  return [name](size_t heap, std::string& error) {
    std::string out;
    if (!RunChild(name, heap, out, error))
      return -1.0;
    const size_t time = out.find("\"real_time\": ");
    const size_t unit = time == std::string::npos ? time : out.find("\"time_unit\": \"", time);
    if (unit == std::string::npos) {
      error = name + " gave no time: " + out.substr(0, 400);
      return -1.0;
    }
    const double value = std::atof(out.c_str() + time + 13);
    const std::string units = out.substr(unit + 14, 2);
    const double scale = units == "ns" ? 1e-6 : units == "us" ? 1e-3 : units == "ms" ? 1.0 : 1e3;
    return value * scale;
  };
}

// The counter `counter` of this program's benchmark `name`, run as a child.
RunOnce ChildCounter(const std::string& name, const std::string& counter) {
  return [name, counter](size_t heap, std::string& error) {
    std::string out;
    if (!RunChild(name, heap, out, error))
      return 0.0;
    const size_t at = out.find("\"" + counter + "\": ");
    if (at == std::string::npos) {
      error = name + " gave no " + counter + ": " + out.substr(0, 400);
      return 0.0;
    }
    return std::atof(out.c_str() + at + counter.size() + 4);
  };
}

// ---- the benchmark --------------------------------------------------------

// `held`: the runs measure megabytes held, not milliseconds.
void RunRounds(benchmark::State& state, const RunOnce& run, bool held = false) {
  std::vector<std::vector<double>> times(kHeaps.size());
  size_t round = 0;
  for (auto _ : state) {
    std::vector<double> took(kHeaps.size());
    for (size_t k = 0; k < took.size(); ++k) {
      const size_t heap = (k + round) % took.size();
      std::string error;
      took[heap] = run(heap, error);
      if (!error.empty() || (!held && took[heap] <= 0)) {
        benchfailures::Fail(state, "under the set-up of " + kHeaps[heap].counter + ": " + error);
        return;
      }
    }
    ++round;
    state.SetIterationTime(held ? 0.001 : took[kNow] / 1000.0);
    for (size_t heap = 0; heap < took.size(); ++heap)
      times[heap].push_back(took[heap]);
  }
  for (size_t heap = 0; heap < times.size(); ++heap)
    state.counters[kHeaps[heap].counter + (held ? "_MB" : "_ms")] = benchturns::Median(times[heap]);
  if (held)
    return;
  const double ratio = benchturns::Median(benchturns::Ratios(times[kNow], times[kEarlier]));
  state.counters["ratio"] = ratio;
  for (size_t heap = kNow + 1; heap < times.size(); ++heap)
    state.counters[kHeaps[heap].counter + "_ratio"] =
        benchturns::Median(benchturns::Ratios(times[heap], times[kEarlier]));
  if (ratio > 1.2)
    state.SetLabel("now past 1.2x earlier");
}

struct SPath {
  const char* name;
  RunOnce run;
};

// A path the engine runs, named once.
SPath Console(const char* name, const std::function<SConsolePath()>& make) { return {name, ConsoleRun(name, make)}; }

const std::vector<SPath>& Paths() {
  using memoryruns::ECapture;
  static const std::vector<SPath> paths = {
      Console("sound_wav_2s", [] { return WavPath(2); }),
      Console("sound_wav_10s_voice", [] { return WavPath(10); }),
      Console("sound_ogg_10s_voice", [] { return OggPath(10); }),
      Console("string_copy_256KiB", StringCopyPath),
      Console("array_alloc_64Ki_ints", [] { return ArrayAllocPath(64 << 10); }),
      Console("array_alloc_1Mi_ints", [] { return ArrayAllocPath(1 << 20); }),
      Console("frame_shown", [] { return FramePath(ECapture::None); }),
      Console("frame_with_SaveScreenBitmap", [] { return FramePath(ECapture::SaveBitmap); }),
      Console("frame_with_SaveScreenThumbnail", [] { return FramePath(ECapture::Thumbnail); }),
      Console("cg_set_and_shown", CGPath),
      Console("scene3d_viewport_resized", SceneViewportPath),
      {"BM_DecodePNG/0", ChildRun("BM_DecodePNG/0")},
      {"BM_PartsDataSaveAllCompressed5000", ChildRun("BM_PartsDataSaveAllCompressed5000")},
      {"BM_PartsDataLoadFourMovies10MinSound", ChildRun("BM_PartsDataLoadFourMovies10MinSound")},
  };
  return paths;
}

// A game's frame paths, which make and drop large blocks seldom or never.
const char* const kFramePaths[] = {
    "BM_SpriteEngineFrame5000/32",  "BM_CGSpriteFrame5000/32", "BM_PartsEngineFrame5000/32",
    "BM_FlatTick300Layers",         "BM_TextFrame400",         "BM_MovieDecodeAndPack",
    "BM_TextureFromSurface",        "BM_BareTextureUpload",    "BM_TransitionCrossFadeFrame",
    "BM_FrameWhileTexturesLoad",    "BM_MeshCopiesBatched/12", "BM_ParticleEffectViewBillboards",
    "BM_SceneRendererSkinnedFrame",
};

// What a game's large blocks leave resident (bench/heap_held_bench.cpp).
const char* const kHeldPaths[] = {"BM_HeldSounds16sAfter30s", "BM_HeldWhileWaiting"};

[[maybe_unused]] const bool kRegistered = [] {
  for (const SPath& path : Paths())
    benchmark::RegisterBenchmark((std::string("BM_HeapPath/") + path.name).c_str(),
                                 [&path](benchmark::State& state) { RunRounds(state, path.run); })
        ->Iterations(kRounds)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  for (const char* name : kFramePaths)
    benchmark::RegisterBenchmark((std::string("BM_HeapFrame/") + name).c_str(),
                                 [run = ChildRun(name)](benchmark::State& state) { RunRounds(state, run); })
        ->Iterations(kRounds)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  for (const char* name : kHeldPaths)
    benchmark::RegisterBenchmark(
        (std::string("BM_HeapHeld/") + name).c_str(),
        [run = ChildCounter(name, "held_MB")](benchmark::State& state) { RunRounds(state, run, true); })
        ->Iterations(kRounds)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
