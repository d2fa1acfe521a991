// A script's pause of a playing 1280 x 720 movie parts,
// ResetPartsMovieToTime(M, GetPartsMovieTime(M)), and its reset to another
// time of the movie, each with the frame that follows: the call, then the
// parts' update, the sprite engine's frame step and the view drawn and read
// back, the frame that shows the paused picture.  What a game's frame costs
// when its script pauses a movie (every pause menu over a movie does).
//
// Two movies of 8 s, silent (the clock is the main system's timer): eight
// copies of the panning group of the movie benchmarks
// (bench/panninggroup.h) twice over, pictures 33 ms apart, a seek point
// every 30th picture (every other group's I picture).  "Moderate" pictures
// have the groups' quantisers (3 for I, 4 for P and B pictures, a few
// Mbit/s); "heavier" ones are coded with quantiser 1 throughout, and take
// about one and a half times as long to decode.
//
// Each iteration plays the movie from a time drawn at random and runs frames
// until 0.4 s of movie time have passed, as a game shows a playing movie
// (its decoding thread some pictures ahead), then pauses it at the time on
// screen or resets it to a time drawn at random at least 1.2 s away from it
// (beyond the pictures decoded ahead).  "call_ms" is the median time of the
// call, "frame_ms" of the frame after it, "pause_ms" of the two together
// (the iteration's time), "pause_min_ms" and "pause_max_ms" the shortest
// and the longest of those.  "shown_late"
// counts iterations whose paused picture came only after that frame (the
// next frame showed another picture than it): 0 when each frame after the
// call shows the picture that stays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/benchturns.h"
#include "bench/panninggroup.h"
#include "bench/partsbenchruntime.h"
#include "interfaces/imainsystem.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "movie/apegplayer.h"
#include "parts/core/component.h"
#include "parts/core/engine.h"
#include "parts/core/partsview.h"
#include "parts/sprites/moviesprite.h"
#include "tests/support/apegwriter.h"
#include "tests/support/scratchfolder.h"

namespace {

constexpr uint16_t kWidth = 1280;
constexpr uint16_t kHeight = 720;
constexpr int32_t kGroups = 16;
using benchmovie::kGroupPictures;
constexpr int32_t kStep = 33;
constexpr int32_t kLength = kGroups * kGroupPictures * kStep;
constexpr int32_t kMovieParts = 100;
// Movie time played before each pause.
constexpr int32_t kPlayedBefore = 400;
// A reset elsewhere lands at least this far from the time on screen.
constexpr int32_t kResetAway = 1200;

// The groups' copies, each with its own times (a picture's payload starts
// with its time, little-endian); every other group's I picture a seek point.
apegwriter::Bytes WriteMovie(uint32_t intraQuantiser, uint32_t otherQuantiser) {
  const std::vector<std::pair<char, apegwriter::Bytes>> group =
      benchmovie::EncodePanningGroup(kWidth, kHeight, uint32_t(kStep), intraQuantiser, otherQuantiser);
  apegwriter::CApegFileWriter writer(kWidth, kHeight);
  benchmovie::AddPanningGroups(writer, group, kGroups, uint32_t(kStep), 2);
  writer.Length(uint32_t(kLength));
  return writer.Build();
}

struct SFixture : partsbench::SPartsBenchRuntime {
  scratch::CScratchFolder folder;
  std::unique_ptr<partsengine::CGUIEngine> parts;
  partsbench::SBackBufferReader backBuffer;
  std::string error;

  bool Make() {
    graph::CreateComponent();
    surfacefactory::CreateComponent();
    if (!Start(kWidth, kHeight, error))
      return false;
    for (bool heavier : {false, true}) {
      const apegwriter::Bytes movie = heavier ? WriteMovie(1, 1) : WriteMovie(3, 4);
      folder.Write(Name(heavier), std::string(movie.begin(), movie.end()));
    }
    parts = std::make_unique<partsengine::CGUIEngine>();
    return backBuffer.Start(*graphics.Get(), error);
  }
  static std::string Name(bool heavier) { return heavier ? "heavier.apg" : "moderate.apg"; }
  partsengine::CGUIPartsView* View() { return parts->GetComponent(kMovieParts)->GetPartsView(); }
  // One frame: the parts' update, the frame step, the view drawn and the
  // middle of the movie read back.
  bool Frame(uint32_t& pixel) {
    parts->Update(16, 16, true, 1.0f, 1.0f);
    return partsbench::EndFrame(*graphics.Get()) && backBuffer.Pixel(*graphics.Get(), kWidth / 2, kHeight / 2, pixel);
  }
};

SFixture& Fixture() {
  static SFixture* fixture = [] {
    auto* f = new SFixture();
    if (!f->Make() && f->error.empty())
      f->error = "set-up failed";
    return f;
  }();
  return *fixture;
}

void RunPause(benchmark::State& state, bool heavier, bool elsewhere) {
  SFixture& f = Fixture();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  // The player's clock, whichever benchmark set the main system last.
  mainsystem::SetMainSystem(&f.system);
  partsengine::CGUIPartsView* view = f.View();
  if (!view->ReleaseMovie(1) || !view->CreateMovie(f.folder.Path(SFixture::Name(heavier)), 0, 0, 0, 0, 0, 1)) {
    state.SkipWithError("the movie did not open");
    return;
  }
  std::mt19937 random(heavier ? 7 : 3);
  std::uniform_int_distribution<int32_t> startAt(0, kLength - kPlayedBefore - 200);
  std::uniform_int_distribution<int32_t> anyTime(0, kLength - 1);
  std::vector<double> calls, frames, pauses;
  int late = 0;
  uint32_t pixel = 0;
  for (auto _ : state) {
    const int32_t start = startAt(random);
    if (!view->PlayMovie(start, 1)) {
      state.SkipWithError("the movie did not play");
      return;
    }
    // Frames until the movie has played a while, as a game shows it.
    const double deadline = benchturns::Seconds() + 30;
    while (view->GetMovieTime(1) < start + kPlayedBefore) {
      if (!f.Frame(pixel) || benchturns::Seconds() > deadline) {
        state.SkipWithError("the movie did not play on");
        return;
      }
    }
    const int32_t now = view->GetMovieTime(1);
    int32_t time = now;
    while (elsewhere && std::abs(time - now) < kResetAway)
      time = anyTime(random);
    const double began = benchturns::Seconds();
    view->ResetMovieToTime(time, 1);
    const double called = benchturns::Seconds();
    if (!f.Frame(pixel)) {
      state.SkipWithError("a frame failed");
      return;
    }
    const double ended = benchturns::Seconds();
    state.SetIterationTime(ended - began);
    calls.push_back(called - began);
    frames.push_back(ended - called);
    pauses.push_back(ended - began);
    // The frames after it show the same picture.
    uint32_t next = 0;
    for (int i = 0; i < 3 && f.Frame(next); ++i) {
      if (next != pixel) {
        ++late;
        break;
      }
    }
  }
  state.counters["call_ms"] = benchturns::Median(calls) * 1000.0;
  state.counters["frame_ms"] = benchturns::Median(frames) * 1000.0;
  state.counters["pause_ms"] = benchturns::Median(pauses) * 1000.0;
  state.counters["pause_min_ms"] = pauses.empty() ? 0.0 : *std::min_element(pauses.begin(), pauses.end()) * 1000.0;
  state.counters["pause_max_ms"] = pauses.empty() ? 0.0 : *std::max_element(pauses.begin(), pauses.end()) * 1000.0;
  state.counters["shown_late"] = late;
  view->ReleaseMovie(1);
}

void BM_MoviePause720Moderate(benchmark::State& state) { RunPause(state, false, false); }
BENCHMARK(BM_MoviePause720Moderate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);

void BM_MoviePause720Heavier(benchmark::State& state) { RunPause(state, true, false); }
BENCHMARK(BM_MoviePause720Heavier)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);

void BM_MovieResetElsewhere720Moderate(benchmark::State& state) { RunPause(state, false, true); }
BENCHMARK(BM_MovieResetElsewhere720Moderate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);

void BM_MovieResetElsewhere720Heavier(benchmark::State& state) { RunPause(state, true, true); }
BENCHMARK(BM_MovieResetElsewhere720Heavier)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);

}  // namespace
