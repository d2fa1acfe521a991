// LoadPartsData of a scene holding four movie parts, each movie with a
// 10-minute sound track, as a game loads a save whose scene plays several
// movies with long music: every load reads each movie's whole track (16-bit
// mono at 22,050 Hz, about 26 MB) and loads it into a channel, and the
// movies it replaces, playing until then, let go of theirs, so one load
// drops and makes again more than 200 MB in blocks of a few tens of MB.  It
// is a row of BM_HeapPath (bench/heap_bench.cpp), run as a child under each
// heap set-up.
//
// The pictures are 640 x 360, 4 s of them (eight copies of the movie
// benchmarks' panning group, bench/panninggroup.h); each movie is saved
// playing at 1 s.  The live scene holds the same four movies, playing, as a
// game's scene does when the player loads a save: each load replaces the
// movies of the load before (or the saved scene's), and its time includes
// what letting go of them costs.  Between loads the loaded movies' decoders
// fill their queues, untimed.  The sound engine runs on the null output.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchturns.h"
#include "bench/moviesettle.h"
#include "bench/panninggroup.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "movie/apegplayer.h"
#include "parts/core/component.h"
#include "parts/core/engine.h"
#include "parts/core/partsview.h"
#include "parts/sprites/moviesprite.h"
#include "tests/sound/soundfixture.h"
#include "tests/support/apegwriter.h"

namespace {

constexpr uint16_t kWidth = 640;
constexpr uint16_t kHeight = 360;
constexpr int32_t kGroups = 8;
constexpr int32_t kStep = 33;
constexpr int32_t kLength = kGroups * benchmovie::kGroupPictures * kStep;
constexpr uint32_t kTrackSeconds = 600;
constexpr uint32_t kTrackRate = 22050;
constexpr int32_t kMovies = 4;
constexpr int32_t kFirstParts = 100;
constexpr int32_t kFirstChannel = 3;

apegwriter::Bytes WriteMovie() {
  const std::vector<std::pair<char, apegwriter::Bytes>> group =
      benchmovie::EncodePanningGroup(kWidth, kHeight, uint32_t(kStep));
  apegwriter::CApegFileWriter writer(kWidth, kHeight);
  for (int32_t g = 0; g < kGroups; ++g)
    for (size_t i = 0; i < group.size(); ++i) {
      // A picture's payload starts with its time, little-endian.
      apegwriter::Bytes payload = group[i].second;
      uint32_t time = 0;
      for (int b = 0; b < 4; ++b)
        time |= uint32_t(payload[size_t(b)]) << (8 * b);
      time += uint32_t(g * benchmovie::kGroupPictures * kStep);
      for (int b = 0; b < 4; ++b)
        payload[size_t(b)] = uint8_t(time >> (8 * b));
      writer.Picture(group[i].first, std::move(payload), i == 0);
    }
  writer.Length(uint32_t(kLength)).Sound(soundtest::RampWave(kTrackSeconds * kTrackRate, 1, kTrackRate));
  return writer.Build();
}

class CFourMoviesBench {
public:
  CFourMoviesBench() {
    surfacefactory::CreateComponent();
    graph::CreateComponent();
    if (!m_sound.Start()) {
      m_error = "the sound engine did not start";
      return;
    }
    const apegwriter::Bytes movie = WriteMovie();
    m_engine = std::make_unique<partsengine::CGUIEngine>();
    for (int32_t i = 0; i < kMovies; ++i) {
      const std::string name = "movie" + std::to_string(i) + ".apg";
      m_sound.game.WriteFile(name, std::string(movie.begin(), movie.end()));
      partsengine::CGUIPartsView* view = m_engine->GetComponent(kFirstParts + i)->GetPartsView();
      if (!view->CreateMovie(m_sound.game.HostPath() + "/" + name, kFirstChannel + i, 1, 0, 0, 0, 1) ||
          !view->PlayMovie(1000, 1)) {
        m_error = "the scene could not be made";
        return;
      }
    }
    if (!m_engine->SaveAll(m_saved, true) || !Settle()) {
      m_error = "the scene could not be saved";
      return;
    }
  }
  ~CFourMoviesBench() {
    m_engine.reset();
    graph::DestroyComponent();
    surfacefactory::DestroyComponent();
  }

  const std::string& Error() const { return m_error; }
  const std::vector<int32_t>& Saved() const { return m_saved; }
  partsengine::CGUIEngine& Engine() { return *m_engine; }

  // Waits until each loaded movie's decoding thread has filled its queue
  // or ended (a bound on a hang, not on speed).
  bool Settle() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int32_t i = 0; i < kMovies; ++i) {
      partsengine::CMovieSprite* movie = Movie(i);
      if (!movie || !movie->Player() || !benchmovie::WaitUntilSettled(*movie->Player(), deadline))
        return false;
    }
    return true;
  }

private:
  partsengine::CMovieSprite* Movie(int32_t i) {
    std::shared_ptr<partsengine::CGUIComponent> parts = m_engine->FindComponent(kFirstParts + i);
    return parts && parts->GetPartsView() ? parts->GetPartsView()->GetMovieSprite(1) : nullptr;
  }

  soundtest::CSoundEngineFixture m_sound;
  std::string m_error;
  std::unique_ptr<partsengine::CGUIEngine> m_engine;
  std::vector<int32_t> m_saved;
};

void BM_PartsDataLoadFourMovies10MinSound(benchmark::State& state) {
  static CFourMoviesBench fixture;
  if (!fixture.Error().empty()) {
    state.SkipWithError(fixture.Error().c_str());
    return;
  }
  std::vector<double> loads;
  for (auto _ : state) {
    const double start = benchturns::Seconds();
    const bool loaded = fixture.Engine().LoadAll(fixture.Saved());
    const double load = benchturns::Seconds() - start;
    if (!loaded) {
      state.SkipWithError("the load answered false");
      return;
    }
    state.SetIterationTime(load);
    loads.push_back(load);
    // The loaded movies fill their queues, untimed, and play on until the
    // next load replaces them.
    if (!fixture.Settle()) {
      state.SkipWithError("the loaded movies did not settle");
      return;
    }
  }
  state.counters["load_ms"] = benchturns::Median(loads) * 1000.0;
}
BENCHMARK(BM_PartsDataLoadFourMovies10MinSound)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

}  // namespace
