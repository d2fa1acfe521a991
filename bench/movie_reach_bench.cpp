// A playing 1280 x 720 movie brought to another time, on the player alone
// (no parts, no drawing): what a script's pause or play costs on movies of
// the shapes a file may have besides groups of 15 with B pictures.
//
//   BM_MoviePauseFarFromSoleSeekPoint/<n>: a movie of 70,000 pictures in
//     groups of 60 of I and P pictures, indexed only at its start (the
//     sparse movie of the tests, tests/support/apegwriter.h: each P picture
//     codes one macroblock and skips the rest, so the file stays small).
//     Each iteration plays it n pictures past the seek point (n = 10,000,
//     30,000, 69,000, and a few pictures more each time), runs frames
//     until one shows its picture, plays 0.4 s of frames with the decoding
//     thread keeping up,
//     then pauses at the time on screen: "pause_ms" is the median time of
//     ResetToTime (the pause), "pause_max_ms" the longest, "frame_ms" of the
//     GetFrame after it; "load_ms" the median of the play up to the frame
//     that shows its picture.
//   BM_MoviePlayAhead/<shape>: the panning pictures of the movie benchmarks
//     (bench/panninggroup.h), 0: groups of 15 with B pictures and a seek
//     point every 300 pictures, 1: groups of 120 of I and P pictures, each
//     a seek point.  Each iteration plays from a time early in a seek group,
//     lets the decoding thread fill its queue, then plays 40 pictures ahead
//     of the time on screen (the next P picture from there, with B
//     pictures), inside the group the decoder has reached, and
//     asks for frames until the picture of that time shows, with the clock
//     standing: "shown_ms" is the median time to it, "shown_max_ms" the
//     longest, "frames" the median number of 60 Hz frames that pass before
//     it shows (1: the next frame), "decoded" the median number of pictures
//     decoded meanwhile.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/interfaceptr.h"
#include "bench/benchturns.h"
#include "bench/moviesettle.h"
#include "bench/panninggroup.h"
#include "interfaces/imainsystem.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "movie/apegplayer.h"
#include "platform/clock.h"
#include "tests/support/apegwriter.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/scratchfolder.h"
#include "tests/support/testsurface.h"

namespace {

constexpr uint16_t kWidth = 1280;
constexpr uint16_t kHeight = 720;
constexpr uint32_t kStep = 33;

class CClockTimer final : public ITimer {
public:
  int GetTime() override { return int(platform::Clock().Milliseconds()); }
};

// A main system with the manual clock's timer, the surface factory and the
// graph, as the players of a game have them; the movie files in a folder.
class CReachBench {
public:
  CReachBench() : m_scopedClock(m_clock) {
    m_system.Serve<ITimer>(&m_timer);
    mainsystem::SetMainSystem(&m_system);
    surfacefactory::CreateComponent();
    graph::CreateComponent();
    m_surface = common::AdoptInterface(new testsupport::CTestSurface(kWidth, kHeight));
  }
  ~CReachBench() {
    graph::DestroyComponent();
    surfacefactory::DestroyComponent();
    mainsystem::SetMainSystem(nullptr);
  }

  std::string Put(const apegwriter::Bytes& file, const std::string& name) {
    m_folder.Write(name, std::string(file.begin(), file.end()));
    return m_folder.Path(name);
  }
  void At(uint64_t milliseconds) { m_clock.Set(kStart + milliseconds); }
  uint64_t Now() { return m_clock.Milliseconds() - kStart; }
  testsupport::CTestSurface& Surface() { return *m_surface.Get(); }
  bool Frame(apeg::CApegPlayer& player) { return player.GetFrame(m_surface.Get()); }
  // Frames with the clock standing, as a game runs them, until one shows
  // the luma at its top left; false past a minute.
  bool FramesUntilFirstLuma(apeg::CApegPlayer& player, int luma) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(Frame(player) && m_surface->GetPixelAddress(0, 0)[0] == luma)) {
      if (std::chrono::steady_clock::now() > deadline)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Frames of `milliseconds` of movie time, 16 ms apart, each after the
  // decoding thread has caught up (a game whose decoding keeps up).
  bool PlayFrames(apeg::CApegPlayer& player, uint64_t milliseconds) {
    const uint64_t from = Now();
    for (uint64_t t = 0; t <= milliseconds; t += 16) {
      At(from + t);
      Frame(player);
      if (!benchmovie::WaitUntilSettled(player, std::chrono::steady_clock::now() + std::chrono::seconds(60)))
        return false;
    }
    return true;
  }

private:
  static constexpr uint64_t kStart = 10000;
  platform::CManualClock m_clock{kStart};
  platform::CScopedClock m_scopedClock;
  CClockTimer m_timer;
  testsupport::CFakeMainSystem m_system;
  scratch::CScratchFolder m_folder;
  common::CInterfacePtr<testsupport::CTestSurface> m_surface;
};

CReachBench& Fixture() {
  static CReachBench fixture;
  return fixture;
}

double Max(const std::vector<double>& values) {
  return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

// ---- a pause far from the only seek point ------------------------------------------------

const apegwriter::SSparseMovieShape& SoleSeekPointShape() {
  static const apegwriter::SSparseMovieShape shape = [] {
    apegwriter::SSparseMovieShape s;
    s.count = 70000;
    s.group = 60;
    s.step = kStep;
    s.seekPoint = [](uint32_t group) { return group == 0; };
    return s;
  }();
  return shape;
}

int SoleSeekPointLuma(int32_t picture) { return apegwriter::SparseLuma(SoleSeekPointShape(), uint32_t(picture)); }

const std::string& SoleSeekPointMovie() {
  static const std::string path = Fixture().Put(apegwriter::WriteSparseMovie(SoleSeekPointShape()).file, "sole.apg");
  return path;
}

void BM_MoviePauseFarFromSoleSeekPoint(benchmark::State& state) {
  CReachBench& fixture = Fixture();
  const std::string& path = SoleSeekPointMovie();
  apeg::CApegPlayer player;
  if (!player.Open(path, 1, 0)) {
    state.SkipWithError("the movie did not open");
    return;
  }
  std::vector<double> pauses, frames, loads;
  int32_t iteration = 0;
  for (auto _ : state) {
    const int32_t picture = int32_t(state.range(0)) + 7 * (iteration++ % 40);
    fixture.At(0);
    double load = benchturns::Seconds();
    if (!player.Play(picture * int32_t(kStep) + 5) || !fixture.FramesUntilFirstLuma(player, SoleSeekPointLuma(picture))) {
      state.SkipWithError("the play showed no picture");
      return;
    }
    load = benchturns::Seconds() - load;
    if (!fixture.PlayFrames(player, 400)) {
      state.SkipWithError("the decoding thread did not settle");
      return;
    }
    const double start = benchturns::Seconds();
    player.ResetToTime(player.GetTime());
    const double paused = benchturns::Seconds();
    fixture.Frame(player);
    const double framed = benchturns::Seconds();
    state.SetIterationTime(paused - start);
    pauses.push_back(paused - start);
    frames.push_back(framed - paused);
    loads.push_back(load);
  }
  state.counters["pause_ms"] = benchturns::Median(pauses) * 1000.0;
  state.counters["pause_max_ms"] = Max(pauses) * 1000.0;
  state.counters["frame_ms"] = benchturns::Median(frames) * 1000.0;
  state.counters["load_ms"] = benchturns::Median(loads) * 1000.0;
}
BENCHMARK(BM_MoviePauseFarFromSoleSeekPoint)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(69000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// ---- a play ahead inside the group reached -----------------------------------------------

constexpr int32_t kAheadGroups = 4;

// Shape 0: the panning group of 15 copied 80 times, a seek point every 20th
// copy (300 pictures); shape 1: a group of 120 of I and P pictures copied 4
// times, every I picture a seek point.  The seek groups' lengths in
// pictures.
int32_t SeekGroupPictures(int32_t shape) { return shape == 0 ? 300 : 120; }

const std::string& AheadMovie(int32_t shape) {
  static std::string paths[2];
  if (paths[shape].empty()) {
    const auto group =
        shape == 0 ? benchmovie::EncodePanningGroup(kWidth, kHeight, kStep)
                   : benchmovie::EncodePanningIntraPredictedGroup(kWidth, kHeight, kStep, SeekGroupPictures(shape));
    const int32_t perSeekPoint = SeekGroupPictures(shape) / int32_t(group.size());
    apegwriter::CApegFileWriter writer(kWidth, kHeight);
    benchmovie::AddPanningGroups(writer, group, kAheadGroups * perSeekPoint, kStep, perSeekPoint);
    writer.Length(uint32_t(kAheadGroups * SeekGroupPictures(shape)) * kStep);
    paths[shape] = Fixture().Put(writer.Build(), "ahead" + std::to_string(shape) + ".apg");
  }
  return paths[shape];
}

// A few pixels of what the surface shows.
std::vector<uint32_t> Sample(testsupport::CTestSurface& surface) {
  std::vector<uint32_t> pixels;
  for (int32_t y = 40; y < kHeight; y += 160)
    for (int32_t x = 40; x < kWidth; x += 200)
      pixels.push_back(*reinterpret_cast<const uint32_t*>(surface.GetPixelAddress(x, y)));
  return pixels;
}

void BM_MoviePlayAhead(benchmark::State& state) {
  CReachBench& fixture = Fixture();
  const int32_t shape = int32_t(state.range(0));
  const std::string& path = AheadMovie(shape);
  std::atomic<int> decoded{0};
  apeg::CApegPlayer player, reference;
  player.SetBeforePictureHookForTest([&decoded](uint32_t) { ++decoded; });
  if (!player.Open(path, 1, 0) || !reference.Open(path, 2, 0)) {
    state.SkipWithError("the movie did not open");
    return;
  }
  std::vector<double> shown, frameCounts, decodedCounts;
  int32_t iteration = 0;
  for (auto _ : state) {
    // Early in the second or third seek group, a few pictures on each time.
    const int32_t group = 1 + iteration % 2;
    const int32_t from = group * SeekGroupPictures(shape) + 2 + (iteration++ % 8);
    fixture.At(0);
    if (!player.Play(from * int32_t(kStep) + 5) ||
        !player.WaitForPicture(std::chrono::steady_clock::now() + std::chrono::seconds(60)) ||
        !fixture.PlayFrames(player, 100)) {
      state.SkipWithError("the play showed no picture");
      return;
    }
    // The picture 40 ahead of the time on screen (a P picture of the group
    // there, so that a reset to its time shows it too), as a decode shows it.
    int32_t target = int32_t(player.GetTime()) / int32_t(kStep) + 40;
    while (shape == 0 && (target % benchmovie::kGroupPictures) % 3 != 0)
      ++target;
    reference.ResetToTime(target * int32_t(kStep));
    if (!reference.GetFrame(&fixture.Surface())) {
      state.SkipWithError("the reference showed no picture");
      return;
    }
    const std::vector<uint32_t> expected = Sample(fixture.Surface());
    const uint64_t clock = fixture.Now();
    decoded = 0;
    const double start = benchturns::Seconds();
    if (!player.Play(target * int32_t(kStep) + 5)) {
      state.SkipWithError("the play ahead failed");
      return;
    }
    fixture.At(clock);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(fixture.Frame(player) && Sample(fixture.Surface()) == expected)) {
      if (std::chrono::steady_clock::now() > deadline) {
        state.SkipWithError("the picture ahead never showed");
        return;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double took = benchturns::Seconds() - start;
    state.SetIterationTime(took);
    shown.push_back(took);
    frameCounts.push_back(std::floor(took * 60.0) + 1.0);
    decodedCounts.push_back(decoded.load());
  }
  state.counters["shown_ms"] = benchturns::Median(shown) * 1000.0;
  state.counters["shown_max_ms"] = Max(shown) * 1000.0;
  state.counters["frames"] = benchturns::Median(frameCounts);
  state.counters["decoded"] = benchturns::Median(decodedCounts);
}
BENCHMARK(BM_MoviePlayAhead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(16);

}  // namespace
