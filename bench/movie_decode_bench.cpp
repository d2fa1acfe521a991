// APEG picture decoding at 1280 x 720: a 15-picture group (one I picture,
// five P and nine B pictures, in decoding order I P B B P B B ...) of a
// textured picture panning 2 pixels right and 1 down per frame, coded with
// the matching vectors at a quantiser that gives a bit rate of a few Mbit/s
// at 30 pictures a second (reported as "mbit_per_s").
//
// The goal is absolute: at least 8 pictures decoded per 33.3 ms frame
// period on one core ("pictures_per_period", from one wall-clock run of the
// group after the timed ones; "pictures_per_period_cpu" from the median
// processor time of the timed runs, which a loaded machine does not
// inflate).  Beside it, "vs_idct" relates
// the decoder to a reference timed in the same run, so a slow machine shows
// as such and not as a slow decoder: the integer inverse transform alone run
// over every 8 x 8 block of one picture (21600 blocks), the one kernel every
// coded block of an intra picture must go through.  It is the reference
// time divided by the time per decoded picture (above 1: a picture costs
// less than transforming all of its blocks).  BM_MovieDecodeAndPack adds
// the packing of each picture into a 1280 x 720 surface, as the player does
// once per shown picture.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <ctime>
#include <vector>

#include "bench/benchturns.h"
#include "bench/panninggroup.h"
#include "movie/apegcodes.h"
#include "movie/apegheader.h"
#include "movie/framebuffer.h"
#include "movie/idct.h"
#include "movie/macroblockdecoder.h"
#include "movie/picturedecoder.h"
#include "tests/support/apegencoder.h"

namespace {

constexpr uint32_t kWidth = 1280;
constexpr uint32_t kHeight = 720;
constexpr double kFramePeriod = 1.0 / 30;

struct SSequence {
  apeg::CApegHeader header;
  std::vector<std::pair<char, apegwriter::Bytes>> pictures;  // decoding order
  size_t bytes = 0;
};

const SSequence& Sequence() {
  static const SSequence* sequence = [] {
    auto* s = new SSequence;
    s->header.width = kWidth;
    s->header.height = kHeight;
    s->header.intraMatrix = apegwriter::DefaultIntraMatrix();
    s->header.nonIntraMatrix = apegwriter::DefaultNonIntraMatrix();
    s->pictures = benchmovie::EncodePanningGroup(kWidth, kHeight, 33);
    for (const auto& picture : s->pictures)
      s->bytes += picture.second.size();
    return s;
  }();
  return *sequence;
}

// Seconds per call of f: the median of 9 calls after one warm-up.
double Seconds(const std::function<void()>& f) {
  f();
  std::vector<double> times;
  for (int i = 0; i < 9; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + 4, times.end());
  return times[4];
}

// The reference: the inverse transform of every block of one picture, on
// blocks of realistic coefficients.
double TransformAllBlocks() {
  constexpr size_t kBlocks = size_t(kWidth) * kHeight * 3 / 2 / 64;
  static const std::vector<std::array<int32_t, 64>> blocks = [] {
    std::vector<std::array<int32_t, 64>> out(kBlocks);
    std::mt19937 random(3);
    std::uniform_int_distribution<int> level(-40, 40);
    for (auto& block : out) {
      block.fill(0);
      block[0] = 1025 * 32;
      for (int k = 1; k < 12; ++k) {
        const uint8_t p = apeg::codes::kScan[size_t(k)];
        block[p] = apeg::LimitCoefficient(level(random)) * apeg::codes::kPremultiplier[p];
      }
    }
    return out;
  }();
  static std::vector<std::array<int16_t, 64>> samples(kBlocks);
  return Seconds([&] {
    for (size_t i = 0; i < kBlocks; ++i)
      apeg::InverseDCT(blocks[i].data(), samples[i].data());
    benchmark::DoNotOptimize(samples.data());
  });
}

// Decodes the whole group once; false when a picture fails.
class CGroupDecoder {
public:
  explicit CGroupDecoder(const SSequence& sequence) : m_sequence(sequence), m_decoder(&sequence.header) {
    for (auto& frame : m_frames)
      frame.Reset(kWidth, kHeight);
  }

  // `after` runs on each decoded frame.
  bool Run(const std::function<void(const apeg::CFrameBuffer&)>& after = {}) {
    m_decoder.Reset();
    for (const auto& [kind, payload] : m_sequence.pictures) {
      apeg::CFrameBuffer* frame = nullptr;
      for (auto& candidate : m_frames)
        if (!candidate.IsReference())
          frame = &candidate;
      uint32_t time = 0;
      bool ok;
      if (kind == 'I')
        ok = m_decoder.DecodeIntraPicture(*frame, time, payload.data(), payload.size());
      else if (kind == 'P')
        ok = m_decoder.DecodePredictedPicture(*frame, time, payload.data(), payload.size());
      else
        ok = m_decoder.DecodeBidirectionalPicture(*frame, time, payload.data(), payload.size());
      if (!ok)
        return false;
      if (after)
        after(*frame);
    }
    return true;
  }

private:
  const SSequence& m_sequence;
  apeg::CPictureDecoder m_decoder;
  std::array<apeg::CFrameBuffer, 3> m_frames;
};

void Report(benchmark::State& state, double reference, double secondsPerPicture) {
  const SSequence& sequence = Sequence();
  state.counters["pictures_per_period"] = kFramePeriod / secondsPerPicture;
  state.counters["ms_per_picture"] = secondsPerPicture * 1000;
  state.counters["vs_idct"] = reference / secondsPerPicture;
  state.counters["mbit_per_s"] = double(sequence.bytes) * 8 / double(sequence.pictures.size()) * 30 / 1e6;
}

void BM_MovieDecode(benchmark::State& state) {
  const SSequence& sequence = Sequence();
  const double reference = TransformAllBlocks();
  CGroupDecoder group(sequence);
  const double pictures = double(sequence.pictures.size());
  std::vector<double> processor;
  for (auto _ : state) {
    // The thread's processor time: on a loaded machine the wall clock also
    // counts the time the thread waited for a core.
    const double start = benchturns::ThreadSeconds();
    if (!group.Run()) {
      state.SkipWithError("a picture failed");
      return;
    }
    processor.push_back(benchturns::ThreadSeconds() - start);
  }
  Report(state, reference, Seconds([&] { group.Run(); }) / pictures);
  state.counters["pictures_per_period_cpu"] = kFramePeriod / (benchturns::Median(processor) / pictures);
}
BENCHMARK(BM_MovieDecode)->Unit(benchmark::kMillisecond);

// The same with every decoded picture packed into a 1280 x 720 surface, as
// the player hands a picture to the movie sprite.
void BM_MovieDecodeAndPack(benchmark::State& state) {
  const SSequence& sequence = Sequence();
  const double reference = TransformAllBlocks();
  CGroupDecoder group(sequence);
  std::vector<uint8_t> surface(size_t(kWidth) * kHeight * 4);
  auto pack = [&](const apeg::CFrameBuffer& frame) {
    frame.PackToSurface(surface.data(), int32_t(kWidth) * 4, int32_t(kWidth), int32_t(kHeight));
    benchmark::DoNotOptimize(surface.data());
  };
  const double pictures = double(sequence.pictures.size());
  std::vector<double> processor;
  for (auto _ : state) {
    const double start = benchturns::ThreadSeconds();
    if (!group.Run(pack)) {
      state.SkipWithError("a picture failed");
      return;
    }
    processor.push_back(benchturns::ThreadSeconds() - start);
  }
  Report(state, reference, Seconds([&] { group.Run(pack); }) / pictures);
  state.counters["pictures_per_period_cpu"] = kFramePeriod / (benchturns::Median(processor) / pictures);
}
BENCHMARK(BM_MovieDecodeAndPack)->Unit(benchmark::kMillisecond);

}  // namespace
