// The mixer against a plain scalar loop: 32 voices of 16-bit stereo at
// 44100 Hz, each at its own volume, mixed in blocks of 1024 frames.  The
// reference sums the same samples with the same gains frame by frame and
// clips to 16 bits.  Reports "vs_scalar": the loop's time divided by the
// mixer's (1.0 means as fast as the loop; the goal is 1.0 or more).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio.h"

namespace {

using platform::audio::CAudioBuffer;

constexpr int kVoices = 32;
constexpr uint32_t kBlock = 1024;
constexpr uint32_t kVoiceFrames = 44100;
constexpr int kBlocksPerRun = 64;

struct SVoices {
  std::vector<std::vector<int16_t>> samples;  // interleaved stereo
  std::vector<int32_t> volumes;               // hundredths of a decibel
  std::vector<float> gains;
};

const SVoices& Voices() {
  static const SVoices* voices = [] {
    auto* v = new SVoices;
    uint32_t noise = 1;
    for (int i = 0; i < kVoices; ++i) {
      std::vector<int16_t> samples(kVoiceFrames * 2);
      for (auto& s : samples) {
        noise = noise * 1103515245u + 12345u;
        s = static_cast<int16_t>(static_cast<int32_t>(noise >> 16) - 32768);
      }
      v->samples.push_back(std::move(samples));
      v->volumes.push_back(-200 * (i % 10) - 1000);
      v->gains.push_back(platform::audio::GainOfVolume(v->volumes.back()));
    }
    return v;
  }();
  return *voices;
}

double Seconds(const std::function<void()>& f) {
  f();
  std::vector<double> times;
  for (int i = 0; i < 15; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + 7, times.end());
  return times[7];
}

// The reference: every frame sums every voice's sample times its gain.
void ScalarMix(uint32_t& position, std::vector<int16_t>& out) {
  const SVoices& voices = Voices();
  for (int block = 0; block < kBlocksPerRun; ++block) {
    for (uint32_t i = 0; i < kBlock; ++i) {
      const uint32_t frame = (position + i) % kVoiceFrames;
      for (int c = 0; c < 2; ++c) {
        float sum = 0.0f;
        for (int v = 0; v < kVoices; ++v)
          sum += static_cast<float>(voices.samples[v][frame * 2 + c]) * voices.gains[v];
        out[i * 2 + c] = static_cast<int16_t>(std::lrintf(std::clamp(sum, -32768.0f, 32767.0f)));
      }
    }
    position = (position + kBlock) % kVoiceFrames;
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_SoundMixer32Voices(benchmark::State& state) {
  const SVoices& voices = Voices();
  auto mixer = platform::audio::CAudioMixer::Create();
  std::vector<std::unique_ptr<CAudioBuffer>> buffers;
  for (int v = 0; v < kVoices; ++v) {
    auto buffer = mixer->CreateBuffer({2, 44100, 16}, kVoiceFrames * 4);
    CAudioBuffer::SRegion region;
    buffer->Lock(0, 0, CAudioBuffer::kLockEntireBuffer, region);
    std::memcpy(region.first, voices.samples[v].data(), region.firstBytes);
    buffer->Unlock(region);
    buffer->SetVolume(voices.volumes[v]);
    buffer->Play(true);
    buffers.push_back(std::move(buffer));
  }
  std::vector<int16_t> out(kBlock * 2);
  auto mix = [&] {
    for (int block = 0; block < kBlocksPerRun; ++block) {
      mixer->Mix(out.data(), kBlock);
      benchmark::DoNotOptimize(out.data());
    }
  };
  uint32_t position = 0;
  const double reference = Seconds([&] { ScalarMix(position, out); });
  const double ours = Seconds(mix);
  for (auto _ : state)
    mix();
  state.counters["vs_scalar"] = reference / ours;
  state.SetItemsProcessed(state.iterations() * kBlocksPerRun * kBlock);
}
BENCHMARK(BM_SoundMixer32Voices)->Unit(benchmark::kMillisecond);

}  // namespace
