// Sound filter chains against references measured in the same run.
//
// BM_SoundFilterChain: a low-pass, a gain and a limit over 60 s of 16-bit
// stereo noise as floats, against a bare Direct Form I biquad loop over the
// same floats (left, then right).  Both start each pass by copying the
// samples into their work vectors, as the filtered source does for every
// block.  Reports "vs_biquad": the loop's time divided by the chain's (the
// goal is 0.7 or more).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "exdata/exreader.h"
#include "sound/filtereddata.h"
#include "sound/filters/biquad.h"
#include "sound/filters/filterfactory.h"
#include "sound/sounddata.h"
#include "tests/support/filtertext.h"

namespace {

using filtertext::Kind;
namespace kind = kiwi::filterkind;

constexpr uint32_t kRate = 44100;
constexpr uint32_t kFrames = 60 * kRate;

double Seconds(const std::function<void()>& f, int runs = 9) {
  f();
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
  return times[static_cast<size_t>(runs / 2)];
}

std::vector<float> Noise(uint32_t seed) {
  std::vector<float> out(kFrames);
  uint32_t noise = seed;
  for (float& s : out) {
    noise = noise * 1103515245u + 12345u;
    s = static_cast<float>(static_cast<int32_t>(noise >> 16) - 32768);
  }
  return out;
}

common::CInterfacePtr<kiwi::CWaveFormat> Stereo16() {
  auto format = kiwi::NewWaveFormat();
  format->formatTag = 1;
  format->channels = 2;
  format->samplesPerSec = kRate;
  format->bitsPerSample = 16;
  format->blockAlign = 4;
  format->avgBytesPerSec = kRate * 4;
  return format;
}

struct SChainOf {
  common::CInterfacePtr<IEXReader> reader;
  kiwi::FilterChain chain;
};

SChainOf BuildChain(const std::vector<filtertext::Filter>& filters, kiwi::IWaveFormat* format) {
  SChainOf out;
  out.reader = filtertext::Read(filtertext::Write({{"bench", filters}}));
  out.chain = kiwi::BuildFilterChain(out.reader->GetNode((kiwi::FilterDefinitionPrefix() + "bench").c_str()), format);
  return out;
}

void BareBiquad(const kiwi::SBiquadCoefficients& c, std::vector<float>& v) {
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (float& s : v) {
    const float x = s;
    const float y = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    s = y;
  }
}

void BM_SoundFilterChain(benchmark::State& state) {
  const std::vector<float> left = Noise(1);
  const std::vector<float> right = Noise(2);
  auto format = Stereo16();
  SChainOf built = BuildChain({{Kind(kind::kLowPass), "freq = 4000.0", "qFactor = 0.7071"},
                               {Kind(kind::kGain), "ratio = 1.8"},
                               {Kind(kind::kLimit), "ratio = 0.95", "returnTime = 50"}},
                              format.Get());
  if (built.chain.size() != 3) {
    state.SkipWithError("the chain did not build");
    return;
  }
  const kiwi::SBiquadCoefficients c = kiwi::LowPassCoefficients(4000.0f, 0.7071f, kRate);
  std::vector<float> l(kFrames);
  std::vector<float> r(kFrames);
  auto reference = [&] {
    std::copy(left.begin(), left.end(), l.begin());
    std::copy(right.begin(), right.end(), r.begin());
    BareBiquad(c, l);
    BareBiquad(c, r);
    benchmark::DoNotOptimize(l.data());
    benchmark::DoNotOptimize(r.data());
  };
  auto chain = [&] {
    std::copy(left.begin(), left.end(), l.begin());
    std::copy(right.begin(), right.end(), r.begin());
    kiwi::RunChainStereo(built.chain, l, r, kFrames);
    benchmark::DoNotOptimize(l.data());
    benchmark::DoNotOptimize(r.data());
  };
  const double bare = Seconds(reference);
  const double ours = Seconds(chain);
  for (auto _ : state)
    chain();
  state.counters["vs_biquad"] = bare / ours;
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_SoundFilterChain)->Unit(benchmark::kMillisecond);

}  // namespace
