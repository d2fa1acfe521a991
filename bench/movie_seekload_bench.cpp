// LoadPartsData of scenes whose 1280 x 720 movies were saved while they
// played, at a distance from their seek points, with the first frame after
// the load: what stands between a script's load and the first picture a
// player sees, wherever the save falls in a movie of a game's build.
//
// The movies: four seek groups of 60 pictures (8 s at 33 ms a picture),
// each made of four copies of the panning group of the movie benchmarks
// (bench/panninggroup.h: I P B B P B B ..., an I picture every 15th), an
// index entry at every 60th picture only, and a 8 s stereo sound track (the
// movie's clock), loaded through the sound engine on its null output.
// "Moderate" pictures have the groups' quantisers (3 for I, 4 for P and B),
// "heavier" ones quantiser 1 throughout.
//
// Movies "of I and P pictures" have the same four seek groups, each one
// group of an I picture and 59 P pictures of the same panning picture (an
// I picture every 60th, each seek point's): a picture far into a group
// needs every P picture before it.
//
// Cases (each saved in the second seek group, n pictures past its seek
// point, 10 ms after that picture's time):
//   BM_MovieLoadPastSeekPoint/<n>/<heavier>: one movie, n = 2, 22, 46;
//   BM_MovieLoadFourMovies: four moderate movies, 2, 22, 46 and 38 past;
//   BM_MovieLoadBesideHidden: a shown movie 2 past its seek point and a
//     hidden one 38 past its own;
//   BM_MovieLoadIntraPredicted/<heavier>: one movie of I and P pictures,
//     55 past.
// Each iteration loads the scene over a live scene of the same parts
// without movies, runs the first frame (the parts' update, the sprite
// engine's frame step, the view drawn and read back), lets the loaded
// movies settle and releases them, untimed.
//
// Counters: "load_ms" (LoadAll), "first_frame_ms" (the frame after it),
// "load_and_frame_ms" (both), "frame_ms" (a frame of the same scene once
// its movies have settled, timed in the same iteration), "picture_ms" (one
// picture decoded and packed on this thread from a seek point, timed in the
// same iteration), "extra_pictures" (the median of (first frame - frame) /
// picture: how many pictures' decoding the first frame waits for), and
// "first_picture" (the share of first frames whose movie rectangles all show
// a picture, not the background colour), "bound" (first frames that took
// 900 ms or more: a wait that ran to its bound).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "bench/benchturns.h"
#include "bench/moviesettle.h"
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
#include "tests/support/testsurface.h"

namespace {

constexpr uint16_t kWidth = 1280;
constexpr uint16_t kHeight = 720;
constexpr int32_t kSeekGroups = 4;
constexpr int32_t kSeekEvery = 4 * benchmovie::kGroupPictures;  // 60
constexpr int32_t kStep = 33;
constexpr int32_t kLength = kSeekGroups * kSeekEvery * kStep;
// Scaled to the view: four movies at a quarter each, side by side.
constexpr int32_t kFirstParts = 100;
constexpr int32_t kChannel = 3;
constexpr int32_t kBackground[3] = {255, 0, 255};

// The panning group copied kSeekGroups * 4 times with its own times; the
// I picture of every fourth copy a seek point.  Of I and P pictures: a
// group of 60 copied kSeekGroups times, every I picture a seek point.
apegwriter::Bytes WriteMovie(bool heavier, bool intraPredicted) {
  const uint32_t intraQuantiser = heavier ? 1 : 3, otherQuantiser = heavier ? 1 : 4;
  const std::vector<std::pair<char, apegwriter::Bytes>> group =
      intraPredicted ? benchmovie::EncodePanningIntraPredictedGroup(kWidth, kHeight, uint32_t(kStep), kSeekEvery,
                                                                    intraQuantiser, otherQuantiser)
                     : benchmovie::EncodePanningGroup(kWidth, kHeight, uint32_t(kStep), intraQuantiser, otherQuantiser);
  apegwriter::CApegFileWriter writer(kWidth, kHeight);
  const int32_t copies = kSeekEvery / int32_t(group.size());
  benchmovie::AddPanningGroups(writer, group, kSeekGroups * copies, uint32_t(kStep), copies);
  writer.Length(uint32_t(kLength)).Sound(soundtest::RampWave(uint32_t(44100 * kLength / 1000)));
  return writer.Build();
}

// A movie of a scene: which file, how far past its seek point it was saved,
// and whether its parts is shown.
struct SSceneMovie {
  bool heavier;
  int32_t pastSeekPoint;
  bool shown = true;
  bool intraPredicted = false;
};

// The four files: moderate and heavier, of the panning group and of I and
// P pictures.
int32_t FileOf(bool heavier, bool intraPredicted) { return int32_t(heavier) + 2 * int32_t(intraPredicted); }
int32_t FileOf(const SSceneMovie& movie) { return FileOf(movie.heavier, movie.intraPredicted); }

int32_t SavedTime(int32_t pastSeekPoint) { return (kSeekEvery + pastSeekPoint) * kStep + 10; }

class CSeekLoadBench {
public:
  CSeekLoadBench() {
    surfacefactory::CreateComponent();
    graph::CreateComponent();
    if (!m_sound.Start()) {
      m_error = "the sound engine did not start";
      return;
    }
    if (!m_runtime.Start(kWidth, kHeight, m_error) || !m_backBuffer.Start(*m_runtime.graphics.Get(), m_error))
      return;
    for (int32_t file = 0; file < kFiles; ++file) {
      const apegwriter::Bytes movie = WriteMovie(file % 2 != 0, file >= 2);
      m_sound.game.WriteFile(Name(file), std::string(movie.begin(), movie.end()));
    }
    m_engine = std::make_unique<partsengine::CGUIEngine>();
    for (int32_t file = 0; file < kFiles; ++file) {
      if (!m_reference[file].Open(Path(file), 60 + file, 0)) {
        m_error = "the reference player did not open";
        return;
      }
    }
    m_referenceSurface = common::AdoptInterface(new testsupport::CTestSurface(kWidth, kHeight));
  }
  ~CSeekLoadBench() {
    for (apeg::CApegPlayer& player : m_reference)
      player.Close();
    m_engine.reset();
    graph::DestroyComponent();
    surfacefactory::DestroyComponent();
  }
  const std::string& Error() const { return m_error; }
  partsengine::CGUIEngine& Engine() { return *m_engine; }

  // Saves a scene of the movies, each in its own parts (the first at the
  // view's top left, at a quarter of its size when there are several), and
  // leaves the live scene with the same parts, without movies.
  bool Save(const std::vector<SSceneMovie>& movies, std::vector<int32_t>& words) {
    m_movies = movies;
    for (size_t i = 0; i < movies.size(); ++i) {
      const int32_t number = kFirstParts + int32_t(i);
      const std::shared_ptr<partsengine::CGUIComponent> parts = m_engine->GetComponent(number);
      partsengine::CGUIPartsView* view = parts->GetPartsView();
      if (!view->ReleaseMovie(1) ||
          !view->CreateMovie(Path(FileOf(movies[i])), kChannel + int32_t(i), 1, kBackground[0], kBackground[1],
                             kBackground[2], 1) ||
          !view->PlayMovie(SavedTime(movies[i].pastSeekPoint), 1))
        return false;
      parts->Model().shown = movies[i].shown;
      if (movies.size() > 1) {
        parts->Model().x = float(int32_t(i % 2) * kWidth / 2);
        parts->Model().y = float(int32_t(i / 2) * kHeight / 2);
        parts->Model().scaleX = parts->Model().scaleY = 0.5f;
      }
    }
    // Saved at once: each movie's clock has hardly moved from its time.
    return m_engine->SaveAll(words, true) && ReleaseLiveMovies();
  }
  bool ReleaseLiveMovies() {
    for (size_t i = 0; i < m_movies.size(); ++i) {
      partsengine::CMovieSprite* movie = Movie(int32_t(i));
      if (!movie || !movie->ReleaseMovie())
        return false;
    }
    return true;
  }
  // Runs frames until every loaded movie's decoding thread has filled its
  // frame buffers or ended (a bound on a hang, not on speed).
  bool Settle() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (size_t i = 0; i < m_movies.size(); ++i) {
      partsengine::CMovieSprite* movie = Movie(int32_t(i));
      if (!movie || !movie->Player())
        return false;
      while (!benchmovie::WaitUntilSettled(*movie->Player(), std::chrono::steady_clock::now() +
                                                                 std::chrono::milliseconds(16))) {
        bool shown = false;
        if (std::chrono::steady_clock::now() > deadline || !Frame(shown))
          return false;
      }
    }
    return true;
  }
  // One frame as a game runs it; whether every shown movie's rectangle
  // shows a picture, read back near its top left corner.
  bool Frame(bool& pictures) {
    m_engine->Update(16, 16, true, 1.0f, 1.0f);
    if (!partsbench::EndFrame(*m_runtime.graphics.Get()))
      return false;
    pictures = true;
    for (size_t i = 0; i < m_movies.size(); ++i) {
      if (!m_movies[i].shown)
        continue;
      const size_t scale = m_movies.size() > 1 ? 2 : 1;
      const size_t x = size_t(i % 2) * kWidth / 2 + 40 / scale, y = size_t(i / 2) * kHeight / 2 + 40 / scale;
      uint32_t pixel = 0;
      if (!m_backBuffer.Pixel(*m_runtime.graphics.Get(), m_movies.size() > 1 ? x : 40, m_movies.size() > 1 ? y : 40,
                              pixel))
        return false;
      int distance = 0;
      for (int channel = 0; channel < 3; ++channel)
        distance += std::abs(int((pixel >> (8 * channel)) & 0xFF) - kBackground[channel]);
      pictures = pictures && distance > 24;
    }
    return true;
  }
  // One picture decoded and packed on this thread: a reset of a reference
  // player to a seek point (its I picture alone), two seek points in turn
  // (a reset to where the player stands keeps its picture).
  bool DecodeOnePicture(const SSceneMovie& movie) {
    m_referenceSeek = m_referenceSeek == 1 ? 2 : 1;
    m_reference[FileOf(movie)].ResetToTime(m_referenceSeek * kSeekEvery * kStep);
    return m_reference[FileOf(movie)].GetFrame(m_referenceSurface.Get());
  }

private:
  static constexpr int32_t kFiles = 4;
  static std::string Name(int32_t file) {
    return std::string(file >= 2 ? "ip-" : "") + (file % 2 != 0 ? "heavier.apg" : "moderate.apg");
  }
  std::string Path(int32_t file) { return m_sound.game.HostPath() + "/" + Name(file); }
  partsengine::CMovieSprite* Movie(int32_t index) {
    std::shared_ptr<partsengine::CGUIComponent> parts = m_engine->FindComponent(kFirstParts + index);
    return parts && parts->GetPartsView() ? parts->GetPartsView()->GetMovieSprite(1) : nullptr;
  }

  soundtest::CSoundEngineFixture m_sound;
  partsbench::SPartsBenchRuntime m_runtime;
  partsbench::SBackBufferReader m_backBuffer;
  std::string m_error;
  std::unique_ptr<partsengine::CGUIEngine> m_engine;
  std::vector<SSceneMovie> m_movies;
  apeg::CApegPlayer m_reference[kFiles];
  int32_t m_referenceSeek = 1;
  common::CInterfacePtr<testsupport::CTestSurface> m_referenceSurface;
};

CSeekLoadBench& Fixture() {
  static CSeekLoadBench fixture;
  return fixture;
}

void RunSeekLoad(benchmark::State& state, const std::vector<SSceneMovie>& movies) {
  CSeekLoadBench& fixture = Fixture();
  if (!fixture.Error().empty()) {
    state.SkipWithError(fixture.Error().c_str());
    return;
  }
  std::vector<int32_t> words;
  if (!fixture.Save(movies, words)) {
    state.SkipWithError("the scene could not be made or saved");
    return;
  }
  std::vector<double> loads, firstFrames, loadsAndFrames, frames, pictures, extras;
  int firstPictures = 0, bound = 0;
  for (auto _ : state) {
    double picture = benchturns::Seconds();
    if (!fixture.DecodeOnePicture(movies.front())) {
      state.SkipWithError("the reference picture did not decode");
      return;
    }
    picture = benchturns::Seconds() - picture;
    const double start = benchturns::Seconds();
    const bool loaded = fixture.Engine().LoadAll(words);
    const double load = benchturns::Seconds() - start;
    bool shown = false;
    const bool framed = loaded && fixture.Frame(shown);
    const double loadAndFrame = benchturns::Seconds() - start;
    bool settledShown = false;
    if (!framed) {
      state.SkipWithError(loaded ? "the first frame went wrong" : "the load went wrong");
      return;
    }
    if (!fixture.Settle()) {
      state.SkipWithError("the loaded movies did not settle");
      return;
    }
    double frame = benchturns::Seconds();
    if (!fixture.Frame(settledShown)) {
      state.SkipWithError("a frame went wrong");
      return;
    }
    frame = benchturns::Seconds() - frame;
    state.SetIterationTime(loadAndFrame);
    loads.push_back(load);
    firstFrames.push_back(loadAndFrame - load);
    loadsAndFrames.push_back(loadAndFrame);
    frames.push_back(frame);
    pictures.push_back(picture);
    extras.push_back((loadAndFrame - load - frame) / picture);
    firstPictures += shown ? 1 : 0;
    bound += loadAndFrame - load >= 0.9 ? 1 : 0;
    if (!fixture.ReleaseLiveMovies()) {
      state.SkipWithError("the loaded movies were not released");
      return;
    }
  }
  state.counters["load_ms"] = benchturns::Median(loads) * 1000.0;
  state.counters["first_frame_ms"] = benchturns::Median(firstFrames) * 1000.0;
  state.counters["first_frame_max_ms"] =
      firstFrames.empty() ? 0.0 : *std::max_element(firstFrames.begin(), firstFrames.end()) * 1000.0;
  state.counters["load_and_frame_ms"] = benchturns::Median(loadsAndFrames) * 1000.0;
  state.counters["frame_ms"] = benchturns::Median(frames) * 1000.0;
  state.counters["picture_ms"] = benchturns::Median(pictures) * 1000.0;
  state.counters["extra_pictures"] = benchturns::Median(extras);
  state.counters["first_picture"] = loads.empty() ? 0.0 : double(firstPictures) / double(loads.size());
  state.counters["bound"] = bound;
}

void BM_MovieLoadPastSeekPoint(benchmark::State& state) {
  RunSeekLoad(state, {{state.range(1) != 0, int32_t(state.range(0))}});
}
BENCHMARK(BM_MovieLoadPastSeekPoint)
    ->ArgsProduct({{2, 22, 46}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(15);

void BM_MovieLoadFourMovies(benchmark::State& state) {
  RunSeekLoad(state, {{false, 2}, {false, 22}, {false, 46}, {false, 38}});
}
BENCHMARK(BM_MovieLoadFourMovies)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

void BM_MovieLoadBesideHidden(benchmark::State& state) { RunSeekLoad(state, {{false, 2}, {false, 38, false}}); }
BENCHMARK(BM_MovieLoadBesideHidden)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

void BM_MovieLoadIntraPredicted(benchmark::State& state) {
  RunSeekLoad(state, {{state.range(0) != 0, 55, true, true}});
}
BENCHMARK(BM_MovieLoadIntraPredicted)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(15);

}  // namespace
