// What the process holds after a game's large blocks change hands, as rows
// of BM_HeapHeld (bench/heap_bench.cpp), run as children under each heap
// set-up.  Each benchmark does its work once and reports "held_MB", the
// growth of the resident set from before the work to its end, in MB.  The
// fixture's own set-up makes and drops blocks too: the start is taken once
// whatever the heap keeps of them has had its time to go back, so that it
// counts in no figure.
//
// BM_HeldSounds16sAfter30s: ten channels load a 30 s WAV (stereo, 44.1 kHz),
// then the same ten load a 16 s one in their place: what is held 1.5 s
// later (past the second for which the allocator keeps freed pages) should
// be the shorter sounds' blocks, however the heap reused the longer ones'.
//
// BM_HeldWhileWaiting: the same ten 30 s sounds loaded and released, then
// nothing for 1.5 s (no large block made or freed, nothing presented), as a
// game that waits on a menu or a long load: what is held then is what the
// heap keeps of freed blocks past their second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/process.h"
#include "tests/sound/soundfixture.h"

namespace {

constexpr int32_t kChannels = 10;

class CSoundsFixture {
public:
  CSoundsFixture() {
    m_sound.WriteArchive(
        {{"long.wav", soundtest::RampWave(30 * 44100), 1}, {"short.wav", soundtest::RampWave(16 * 44100), 1}});
    if (!m_sound.Start())
      m_error = "the sound engine did not start";
  }

  const std::string& Error() const { return m_error; }
  bool LoadAll(const char* name) {
    for (int32_t channel = 1; channel <= kChannels; ++channel)
      if (!m_sound.Manager().LoadNamedToChannel(channel, name, "", false))
        return false;
    return true;
  }
  bool RemoveAll() {
    for (int32_t channel = 1; channel <= kChannels; ++channel)
      if (!m_sound.Manager().RemoveChannel(channel))
        return false;
    return true;
  }

private:
  soundtest::CSoundEngineFixture m_sound;
  std::string m_error;
};

double MegaBytes(uint64_t after, uint64_t before) { return (double(after) - double(before)) / 1e6; }

// The resident set once the set-up's freed blocks have had their second
// and a half.
uint64_t SettledWorkingSet() {
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  return platform::WorkingSetBytes();
}

void BM_HeldSounds16sAfter30s(benchmark::State& state) {
  CSoundsFixture fixture;
  if (!fixture.Error().empty()) {
    state.SkipWithError(fixture.Error().c_str());
    return;
  }
  const uint64_t before = SettledWorkingSet();
  for (auto _ : state) {
    if (!fixture.LoadAll("long") || !fixture.LoadAll("short")) {
      state.SkipWithError("a sound did not load");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  }
  state.counters["held_MB"] = MegaBytes(platform::WorkingSetBytes(), before);
}
BENCHMARK(BM_HeldSounds16sAfter30s)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HeldWhileWaiting(benchmark::State& state) {
  CSoundsFixture fixture;
  if (!fixture.Error().empty()) {
    state.SkipWithError(fixture.Error().c_str());
    return;
  }
  const uint64_t before = SettledWorkingSet();
  for (auto _ : state) {
    if (!fixture.LoadAll("long") || !fixture.RemoveAll()) {
      state.SkipWithError("a sound did not load");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  }
  state.counters["held_MB"] = MegaBytes(platform::WorkingSetBytes(), before);
}
BENCHMARK(BM_HeldWhileWaiting)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
