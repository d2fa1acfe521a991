// The sprite surface's pixel operations over a 1024 x 1024 texture against
// the pixel engine's own calls on the same surface, in alternating pairs of
// one run:
//   BM_HolderGrayscale, BM_HolderMultiplyAlpha: the holder's own loops
//     against the engine's alpha fill of the same rectangle ("of_fill_alpha":
//     holder / fill time, the median of the pairs; target at most 3);
//   BM_HolderFillRect, BM_HolderBlendSurface: the holder's path (clip,
//     clamp, writable texture) around the engine's colour fill and blend
//     against the bare engine call ("vs_bare": bare / holder; target at
//     least 0.95).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "base/interfaceptr.h"
#include "bench/benchturns.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "parts/surface/spritesurface.h"

namespace {

constexpr int kSide = 1024;

// The components first: the holders take them when they are made.
struct SComponents {
  SComponents() {
    graph::CreateComponent();
    surfacefactory::CreateComponent();
  }
};

struct SFixture : SComponents {
  SFixture() {
    graph::AssignGlobalGraph(graph);
    holder.CreateSurface(kSide, kSide, 40, 80, 120, 200);
    source.CreateSurface(kSide, kSide, 200, 100, 50, 128);
    // Borrowed: the holder keeps the only reference, so it draws in place.
    texture = holder.GetTexture().Get();
    sourceSurface = source.GetTexture().Get();
  }
  common::CInterfacePtr<IGraph> graph;
  partsengine::CSpriteSurface holder;
  partsengine::CSpriteSurface source;
  ISurface* texture = nullptr;
  ISurface* sourceSurface = nullptr;
};

SFixture& Fixture() {
  static auto* fixture = new SFixture();  // lives for the run
  return *fixture;
}

double Time(const std::function<void()>& work) {
  const double start = benchturns::Seconds();
  work();
  return benchturns::Seconds() - start;
}

// Pairs of (reference, holder); reports the holder's time and the median
// ratio under `counter`, reference / holder unless `holderOverReference`.
void RunPairs(benchmark::State& state, const std::function<void()>& reference, const std::function<void()>& holder,
              const char* counter, bool holderOverReference) {
  if (Fixture().texture == nullptr) {
    state.SkipWithError("no surface");
    return;
  }
  std::vector<double> ratios, holderTimes, referenceTimes;
  bool referenceFirst = true;
  for (auto _ : state) {
    double r = 0, h = 0;
    if (referenceFirst) {
      r = Time(reference);
      h = Time(holder);
    } else {
      h = Time(holder);
      r = Time(reference);
    }
    referenceFirst = !referenceFirst;
    state.SetIterationTime(h);
    holderTimes.push_back(h);
    referenceTimes.push_back(r);
    ratios.push_back(holderOverReference ? h / r : r / h);
  }
  state.counters[counter] = benchturns::Median(ratios);
  state.counters["holder_ms"] = benchturns::Median(holderTimes) * 1000.0;
  state.counters["reference_ms"] = benchturns::Median(referenceTimes) * 1000.0;
}

void BM_HolderGrayscale(benchmark::State& state) {
  SFixture& f = Fixture();
  RunPairs(
      state, [&f] { f.graph->FillAlpha(f.texture, 0, 0, kSide, kSide, 200); },
      [&f] { f.holder.Grayscale(0, 0, kSide, kSide); }, "of_fill_alpha", true);
}
BENCHMARK(BM_HolderGrayscale)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(41);

void BM_HolderMultiplyAlpha(benchmark::State& state) {
  SFixture& f = Fixture();
  RunPairs(
      state, [&f] { f.graph->FillAlpha(f.texture, 0, 0, kSide, kSide, 200); },
      [&f] { f.holder.MultiplyAlpha(0, 0, kSide, kSide, 255); }, "of_fill_alpha", true);
}
BENCHMARK(BM_HolderMultiplyAlpha)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(41);

void BM_HolderFillRect(benchmark::State& state) {
  SFixture& f = Fixture();
  RunPairs(
      state, [&f] { f.graph->FillColour(f.texture, 0, 0, kSide, kSide, 10, 20, 30); },
      [&f] { f.holder.FillRect(0, 0, kSide, kSide, 10, 20, 30); }, "vs_bare", false);
}
BENCHMARK(BM_HolderFillRect)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(41);

void BM_HolderBlendSurface(benchmark::State& state) {
  SFixture& f = Fixture();
  RunPairs(
      state, [&f] { f.graph->AlphaBlend(f.texture, 0, 0, f.sourceSurface, 0, 0, kSide, kSide); },
      [&f] { f.holder.BlendSurface(0, 0, f.sourceSurface, 0, 0, kSide, kSide); }, "vs_bare", false);
}
BENCHMARK(BM_HolderBlendSurface)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(41);

}  // namespace
