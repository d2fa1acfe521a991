// Sound filter chains against references measured in the same run.
//
// BM_SoundFilterChain: a low-pass, a gain and a limit over 60 s of stereo
// noise with a swelling level, as floats, against a bare Direct Form I biquad loop over the
// same floats (left, then right).  Both start each pass by copying the
// samples into their work vectors, as the filtered source does for every
// block.  Reports "vs_biquad": the loop's time divided by the chain's (the
// goal is 0.7 or more).
//
// BM_SoundFilterReverbLoad: a whole-sound load of a 60 s stereo Ogg (the
// data opened from memory and read at once, as a whole-sound buffer reads
// it) through a typical reverb (early reflections from a multi-tap delay,
// four combs a channel and two all-passes), against the same load without a
// filter.  Reports "vs_unfiltered": the plain load's time divided by the
// filtered one's (the goal is 0.67 or more: the filter adds at most half).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <functional>
#include <vector>

#include "exdata/exreader.h"
#include "sound/filtereddata.h"
#include "sound/filters/biquad.h"
#include "sound/filters/filterfactory.h"
#include "sound/sounddata.h"
#include "tests/support/filtertext.h"
#include "tests/support/oggwriter.h"
#include "tests/support/wavwriter.h"

namespace {

using filtertext::Kind;
using filtertext::Nested;
namespace kind = kiwi::filterkind;

constexpr uint32_t kRate = 44100;
constexpr uint32_t kFrames = 60 * kRate;

// The median of `runs` timings of f in CPU seconds of this thread (page
// faults included), so that a busy machine's scheduling does not count.
double Seconds(const std::function<void()>& f, int runs = 9) {
  const auto now = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  };
  f();
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const double start = now();
    f();
    times.push_back(now() - start);
  }
  std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
  return times[static_cast<size_t>(runs / 2)];
}

// Noise under a slow envelope (a 3 s swell up to ±20000), so that the
// limit acts on the loud passages only, as it does on music.
std::vector<float> Noise(uint32_t seed) {
  std::vector<float> out(kFrames);
  uint32_t noise = seed;
  for (uint32_t i = 0; i < kFrames; ++i) {
    noise = noise * 1103515245u + 12345u;
    const float envelope = 0.5f + 0.5f * std::sin(6.2831853f * static_cast<float>(i) / (3.0f * kRate));
    out[i] = envelope * 20000.0f * (static_cast<float>(static_cast<int32_t>(noise >> 16) - 32768) / 32768.0f);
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

const std::vector<uint8_t>& MinuteOfOgg() {
  static const std::vector<uint8_t> ogg = [] {
    std::vector<int16_t> pcm = wavwriter::Sine(kFrames, kRate, 330.0, 8000.0, 2);
    uint32_t noise = 7;
    for (int16_t& s : pcm) {
      noise = noise * 1103515245u + 12345u;
      s = static_cast<int16_t>(s + static_cast<int16_t>((noise >> 16) % 4000) - 2000);
    }
    return oggwriter::Encode(pcm, 2, kRate);
  }();
  return ogg;
}

std::string ReverbDefinition() {
  std::vector<std::string> reverb{Kind(kind::kReverb), "preDelay = 10", "reverbSignalRatio = 0.3"};
  for (const auto& line : Nested("earlyReflection", {{Kind(kind::kMultiTapDelay), "tapL = [7, 13, 19]",
                                                      "tapR = [11, 17, 23]", "delaySignalRatio = 0.4"}}))
    reverb.push_back(line);
  for (const auto& line :
       Nested("reverb", {{Kind(kind::kMultiComb), "tapL = [29, 31, 37, 41]", "tapR = [30, 33, 39, 43]",
                          "inputRatio = 0.25", "feedbackRatio = 0.75"},
                         {Kind(kind::kAllPass), "delayTime = 5", "a = 0.7"},
                         {Kind(kind::kAllPass), "delayTime = 2", "a = 0.7"}}))
    reverb.push_back(line);
  return filtertext::Write({{"hall", {reverb, {Kind(kind::kLimit), "ratio = 1.0", "returnTime = 20"}}}});
}

// Opens the Ogg, wraps it in the filter (none for an empty name) and reads
// the whole sound into a new buffer, as a whole-sound buffer does; the
// bytes delivered.
uint32_t LoadWhole(IEXReader* definitions, const std::string& filter) {
  const std::vector<uint8_t>& ogg = MinuteOfOgg();
  auto format = kiwi::NewWaveFormat();
  auto data = kiwi::CreateSoundDataFromMemory(ogg.data(), static_cast<uint32_t>(ogg.size()), format.Get());
  if (data.IsNull())
    return 0;
  data = kiwi::CreateFilteredSoundData(data.Get(), format.Get(), filter, definitions);
  const uint32_t size = data->GetSize();
  std::vector<uint8_t> pcm(size);
  uint32_t got = 0;
  while (got < size) {
    uint32_t delivered = 0;
    if (!data->Read(pcm.data() + got, size - got, &delivered) || delivered == 0)
      break;
    got += delivered;
  }
  benchmark::DoNotOptimize(pcm.data());
  return got;
}

void BM_SoundFilterReverbLoad(benchmark::State& state) {
  auto definitions = filtertext::Read(ReverbDefinition());
  const uint32_t plainBytes = LoadWhole(definitions.Get(), "");
  const uint32_t filteredBytes = LoadWhole(definitions.Get(), "hall");
  if (plainBytes < kFrames * 4 || filteredBytes <= plainBytes) {
    state.SkipWithError("the loads did not deliver the sound and its tail");
    return;
  }
  const double plain = Seconds([&] { LoadWhole(definitions.Get(), ""); }, 5);
  const double filtered = Seconds([&] { LoadWhole(definitions.Get(), "hall"); }, 5);
  for (auto _ : state)
    LoadWhole(definitions.Get(), "hall");
  state.counters["vs_unfiltered"] = plain / filtered;
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_SoundFilterReverbLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
