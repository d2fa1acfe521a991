// LoadPartsData (the whole scene's load) of a scene holding one 1280 x 720
// movie parts with a sound track, as a game loads a save: the movie saved
// while it plays (at 1 s) and saved finished, followed by the frames a game
// runs after it (the parts' update and the drawing of a 1280 x 720 view).
// The sound engine runs on the null output, so the load reads, checks and
// loads the movie's sound as in a game.  The live scene holds the same parts
// without a movie, so what is timed is the loaded movie's own cost, not the
// closing of a live one.
//
// The movie lasts 4 s: eight copies of the panning group of the movie
// benchmarks (bench/panninggroup.h), pictures 33 ms apart, each group a seek
// point, and a 4 s stereo track (about 700 KB).  Its background colour is
// magenta, which none of its pictures shows.  After each load the loaded
// movie's decoding thread settles (its queue full, or its work done) before
// its player closes, untimed.
//
// "load_ms" is the median time of LoadAll.  "first_frame_ms" is the median
// time of the first frame after it (the parts' update, the sprite engine's
// frame step and the view drawn, read back), and "load_and_frame_ms" that of
// the two together: what stands between the script's load and the first
// picture a player sees.  "first_picture" is the share of loads whose first
// frame shows a picture of the movie, not its background colour (1: all of
// them).  "check_ms" is the median time of a load of the same scene saved
// uncompressed with one word more, which reads the record and checks its
// movie as a load does before the loaded scene replaces the live one, and is
// then refused at the record's end: the part of the load spent before the
// swap.  "shown_ms" is the median time from the load's start to the end of
// the first frame with a picture of the loaded movie (frames drawn as fast
// as they come): the picture of the saved time, or the last picture of a
// finished movie.  "vs_picture" relates the load to a reference timed in
// the same run: the median time of decoding and packing one picture of the
// movie on this thread, over the load's (above 1: the load costs less than
// one picture of the movie).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/interfaceptr.h"
#include "bench/benchturns.h"
#include "bench/panninggroup.h"
#include "bench/partsbenchruntime.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "movie/apegplayer.h"
#include "parts/core/component.h"
#include "parts/core/engine.h"
#include "parts/core/partsview.h"
#include "parts/sprites/moviesprite.h"
#include "tests/sound/soundfixture.h"
#include "tests/support/apegwriter.h"
#include "tests/support/notices.h"
#include "tests/support/testsurface.h"

namespace {

constexpr uint16_t kMovieWidth = 1280;
constexpr uint16_t kMovieHeight = 720;
constexpr int32_t kGroups = 8;
using benchmovie::kGroupPictures;
constexpr int32_t kStep = 33;
constexpr int32_t kMovieLength = kGroups * kGroupPictures * kStep;
constexpr int32_t kMovieParts = 100;
constexpr int32_t kChannel = 3;
// The movie's background colour, which none of its pictures shows.
constexpr int32_t kBackground[3] = {255, 0, 255};

// One group encoded once; each copy gets its own times (a picture's payload
// starts with its time, little-endian).
apegwriter::Bytes WriteMovie() {
  const std::vector<std::pair<char, apegwriter::Bytes>> group =
      benchmovie::EncodePanningGroup(kMovieWidth, kMovieHeight, uint32_t(kStep));
  apegwriter::CApegFileWriter writer(kMovieWidth, kMovieHeight);
  benchmovie::AddPanningGroups(writer, group, kGroups, uint32_t(kStep), 1);
  writer.Length(uint32_t(kMovieLength)).Sound(soundtest::RampWave(uint32_t(44100 * kMovieLength / 1000)));
  return writer.Build();
}

class CMovieLoadBench {
public:
  CMovieLoadBench() {
    surfacefactory::CreateComponent();
    graph::CreateComponent();
    if (!m_sound.Start()) {
      m_error = "the sound engine did not start";
      return;
    }
    if (!m_runtime.Start(kMovieWidth, kMovieHeight, m_error) || !m_backBuffer.Start(*m_runtime.graphics.Get(), m_error))
      return;
    const apegwriter::Bytes movie = WriteMovie();
    m_sound.game.WriteFile("movie.apg", std::string(movie.begin(), movie.end()));
    m_path = m_sound.game.HostPath() + "/movie.apg";
    m_engine = std::make_unique<partsengine::CGUIEngine>();
    // The saved scenes: the movie playing at 1 s, and the movie played to
    // its end (its sound stopped there).
    partsengine::CGUIPartsView* view = m_engine->GetComponent(kMovieParts)->GetPartsView();
    for (int32_t time : {1000, kMovieLength}) {
      const bool playing = time == 1000;
      std::vector<int32_t>& refused = playing ? m_playingRefused : m_finishedRefused;
      if (!view->ReleaseMovie(1) ||
          !view->CreateMovie(m_path, kChannel, 1, kBackground[0], kBackground[1], kBackground[2], 1) ||
          !view->PlayMovie(time, 1) || !m_engine->SaveAll(playing ? m_playing : m_finished, true) ||
          !m_engine->SaveAll(refused, false)) {
        m_error = "the scene could not be made or saved";
        return;
      }
      // Uncompressed, a word more reads whole and is refused at its end.
      refused.push_back(7);
    }
    if (!ReleaseLiveMovie()) {
      m_error = "the live movie could not be released";
      return;
    }
    // The reference: one picture decoded and packed, by a player of its own.
    if (!m_reference.Open(m_path, kChannel + 1, 0)) {
      m_error = "the reference player did not open";
      return;
    }
    m_referenceSurface = common::AdoptInterface(new testsupport::CTestSurface(kMovieWidth, kMovieHeight));
  }
  ~CMovieLoadBench() {
    m_reference.Close();
    m_engine.reset();
    graph::DestroyComponent();
    surfacefactory::DestroyComponent();
  }

  const std::string& Error() const { return m_error; }
  const std::vector<int32_t>& Words(bool finished) const { return finished ? m_finished : m_playing; }
  // The same scene uncompressed with a word more: read whole, then refused.
  const std::vector<int32_t>& RefusedWords(bool finished) const {
    return finished ? m_finishedRefused : m_playingRefused;
  }
  partsengine::CGUIEngine& Engine() { return *m_engine; }

  // The live scene's movie parts keeps no movie.
  bool ReleaseLiveMovie() {
    partsengine::CMovieSprite* movie = Movie();
    return movie && movie->ReleaseMovie();
  }
  // Waits until the live movie's decoding thread has filled its queue or
  // ended (a bound on a hang, not on speed).
  bool Settle() {
    partsengine::CMovieSprite* movie = Movie();
    if (!movie || !movie->Player())
      return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (movie->Player()->IsDecoding() && !movie->Player()->IsQueueFull()) {
      if (std::chrono::steady_clock::now() > deadline)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // One frame as a game runs it after a script's load: the parts' update
  // (the movie parts shows its player's picture), the sprite engine's frame
  // step and the view drawn; whether the movie's rectangle shows one of its
  // pictures, read back at its middle, not its background colour.
  bool Frame(bool& picture) {
    m_engine->Update(16, 16, true, 1.0f, 1.0f);
    uint32_t pixel = 0;
    if (!partsbench::EndFrame(*m_runtime.graphics.Get()) ||
        !m_backBuffer.Pixel(*m_runtime.graphics.Get(), kMovieWidth / 2, kMovieHeight / 2, pixel))
      return false;
    int distance = 0;
    for (int channel = 0; channel < 3; ++channel)
      distance += std::abs(int((pixel >> (8 * channel)) & 0xFF) - kBackground[channel]);
    picture = distance > 24;
    return true;
  }
  // Seconds from `start` until the end of the first frame whose movie
  // rectangle shows a picture, frames drawn as fast as they come.
  bool SecondsUntilShown(double start, double& seconds) {
    const double deadline = start + 60;
    for (bool picture = false; !picture;)
      if (!Frame(picture) || benchturns::Seconds() > deadline)
        return false;
    seconds = benchturns::Seconds() - start;
    return true;
  }
  // One picture decoded and packed by the reference player, from a reset
  // to a seek point's I picture (the reset decodes just that picture); the
  // second and third seek points in turn, since a reset to the time the
  // player stands paused at keeps the picture it has.
  bool DecodeOnePicture() {
    m_referenceGroup = m_referenceGroup == 1 ? 2 : 1;
    m_reference.ResetToTime(int32_t(m_referenceGroup * kGroupPictures * kStep));
    return m_reference.GetFrame(m_referenceSurface.Get());
  }

private:
  partsengine::CMovieSprite* Movie() {
    std::shared_ptr<partsengine::CGUIComponent> parts = m_engine->FindComponent(kMovieParts);
    return parts && parts->GetPartsView() ? parts->GetPartsView()->GetMovieSprite(1) : nullptr;
  }

  soundtest::CSoundEngineFixture m_sound;
  partsbench::SPartsBenchRuntime m_runtime;
  partsbench::SBackBufferReader m_backBuffer;
  std::string m_path;
  std::string m_error;
  std::unique_ptr<partsengine::CGUIEngine> m_engine;
  std::vector<int32_t> m_playing;
  std::vector<int32_t> m_finished;
  std::vector<int32_t> m_playingRefused;
  std::vector<int32_t> m_finishedRefused;
  apeg::CApegPlayer m_reference;
  int32_t m_referenceGroup = 1;
  common::CInterfacePtr<testsupport::CTestSurface> m_referenceSurface;
};

CMovieLoadBench& Fixture() {
  static CMovieLoadBench fixture;
  return fixture;
}

void RunMovieLoad(benchmark::State& state, bool finished) {
  CMovieLoadBench& fixture = Fixture();
  if (!fixture.Error().empty()) {
    state.SkipWithError(fixture.Error().c_str());
    return;
  }
  const std::vector<int32_t>& words = fixture.Words(finished);
  const std::vector<int32_t>& refused = fixture.RefusedWords(finished);
  std::vector<double> loads, frames, loadsAndFrames, checks, shown, pictures, ratios;
  int firstPictures = 0;
  for (auto _ : state) {
    double picture = benchturns::Seconds();
    if (!fixture.DecodeOnePicture()) {
      state.SkipWithError("the reference picture did not decode");
      return;
    }
    picture = benchturns::Seconds() - picture;
    double check = benchturns::Seconds();
    bool checked = false;
    {
      testsupport::CNoticeCapture discard;
      checked = !fixture.Engine().LoadAll(refused);
    }
    check = benchturns::Seconds() - check;
    const double start = benchturns::Seconds();
    const bool loaded = fixture.Engine().LoadAll(words);
    const double load = benchturns::Seconds() - start;
    bool firstPicture = false;
    const bool framed = loaded && fixture.Frame(firstPicture);
    const double loadAndFrame = benchturns::Seconds() - start;
    double untilShown = loadAndFrame;
    if (!checked || !framed || (!firstPicture && !fixture.SecondsUntilShown(start, untilShown))) {
      state.SkipWithError("a load went wrong or its movie showed nothing");
      return;
    }
    state.SetIterationTime(loadAndFrame);
    loads.push_back(load);
    frames.push_back(loadAndFrame - load);
    loadsAndFrames.push_back(loadAndFrame);
    firstPictures += firstPicture ? 1 : 0;
    checks.push_back(check);
    shown.push_back(untilShown);
    pictures.push_back(picture);
    ratios.push_back(picture / load);
    // The loaded movie's work ends before it closes, untimed.
    if (!fixture.Settle() || !fixture.ReleaseLiveMovie()) {
      state.SkipWithError("the loaded movie did not settle");
      return;
    }
  }
  state.counters["load_ms"] = benchturns::Median(loads) * 1000.0;
  state.counters["first_frame_ms"] = benchturns::Median(frames) * 1000.0;
  state.counters["load_and_frame_ms"] = benchturns::Median(loadsAndFrames) * 1000.0;
  state.counters["first_picture"] = loads.empty() ? 0.0 : double(firstPictures) / double(loads.size());
  state.counters["check_ms"] = benchturns::Median(checks) * 1000.0;
  state.counters["shown_ms"] = benchturns::Median(shown) * 1000.0;
  state.counters["picture_ms"] = benchturns::Median(pictures) * 1000.0;
  state.counters["vs_picture"] = benchturns::Median(ratios);
}

void BM_PartsDataLoadMovie720SavedPlaying(benchmark::State& state) { RunMovieLoad(state, false); }
BENCHMARK(BM_PartsDataLoadMovie720SavedPlaying)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(21);

void BM_PartsDataLoadMovie720SavedFinished(benchmark::State& state) { RunMovieLoad(state, true); }
BENCHMARK(BM_PartsDataLoadMovie720SavedFinished)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(21);

}  // namespace
