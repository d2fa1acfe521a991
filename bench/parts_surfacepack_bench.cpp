// Packing the character surfaces of a text into atlases against the least
// work that puts the same pixels into one surface: copying them side by side.
//
// 1,000 surfaces of 12 to 32 pixels a side (and, for comparison, the first
// 60 of them, which fit one row of a pack).  BM_SurfacePackList builds a
// pack list of size 2048 from them (sort, guillotine placement, atlas of the
// used extent, each surface copied in with its one-pixel border) and reports
// "of_side_by_side": the time of the reference, measured in the same run
// before its loop, over its own time.  The reference makes one surface as
// wide as all of them and copies each in with the pixel engine's rectangle
// copy.  The cut rule lays the 1,000 out along two edges of the square, so
// their atlas is 2047 x 2048 with about a seventh of it covered: clearing it
// would cost more than the whole reference.  Each pack list here is dropped
// at the end of its iteration with nobody else holding its atlas, so from
// the second iteration on the atlas is made on the memory the last one
// kept, and only the cells are written (as a text sprite laid out again
// finds the memory its last pages left).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "base/interfaceptr.h"
#include "media/surface/graph.h"
#include "media/surface/surface.h"
#include "parts/core/surfacepack.h"

namespace {

using SurfacePtr = common::CInterfacePtr<ISurface>;

surfacefactory::CSurfaceFactory& Factory() {
  static auto* factory = new surfacefactory::CSurfaceFactory;  // lives for the run
  return *factory;
}

graph::CGraphImplement& Graph() {
  static auto* graph = new graph::CGraphImplement;  // lives for the run
  return *graph;
}

const std::vector<SurfacePtr>& AllCharacters() {
  static const std::vector<SurfacePtr> surfaces = [] {
    std::mt19937 random(2024);
    std::uniform_int_distribution<int32_t> side(12, 32);
    std::vector<SurfacePtr> out;
    for (int i = 0; i < 1000; ++i) {
      SurfacePtr s = common::AdoptInterface(Factory().CreateSurface(side(random), side(random), 32));
      for (int32_t y = 0; y < s->GetHeight(); ++y) {
        uint8_t* row = s->GetPixelAddress(0, y);
        for (int32_t x = 0; x < s->GetWidth() * 4; ++x)
          row[x] = uint8_t(random());
      }
      out.push_back(std::move(s));
    }
    return out;
  }();
  return surfaces;
}

// The first `count` characters.
const std::vector<SurfacePtr>& Characters(size_t count) {
  static std::vector<SurfacePtr> part;
  if (part.size() != count)
    part.assign(AllCharacters().begin(), AllCharacters().begin() + std::ptrdiff_t(count));
  return part;
}

void SideBySide(size_t count) {
  const std::vector<SurfacePtr>& surfaces = Characters(count);
  int32_t width = 0;
  int32_t height = 0;
  for (const SurfacePtr& s : surfaces) {
    width += s->GetWidth();
    height = std::max(height, s->GetHeight());
  }
  SurfacePtr target = common::AdoptInterface(Factory().CreateSurface(width, height, 32));
  int32_t x = 0;
  for (const SurfacePtr& s : surfaces) {
    Graph().CopyPixels(target.Get(), x, 0, s.Get(), 0, 0, s->GetWidth(), s->GetHeight());
    x += s->GetWidth();
  }
  benchmark::DoNotOptimize(target.Get()->GetPixelAddress(0, 0));
}

void Pack(size_t count) {
  partsengine::CSurfacePackList list(2048);
  if (!list.Build(Characters(count), &Factory(), &Graph()))
    std::abort();
  benchmark::DoNotOptimize(list.GetPacks().front()->GetAtlas());
}

template <class F>
double MedianSeconds(F work, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    benchmark::ClobberMemory();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
  return times[size_t(runs / 2)];
}

void BM_SurfacePackList(benchmark::State& state) {
  const size_t count = size_t(state.range(0));
  const double reference = MedianSeconds([count] { SideBySide(count); }, 31);
  std::vector<double> times;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Pack(count);
    benchmark::ClobberMemory();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + std::ptrdiff_t(times.size() / 2), times.end());
  state.counters["of_side_by_side"] = reference / times[times.size() / 2];
}
BENCHMARK(BM_SurfacePackList)->Arg(1000)->Arg(60)->Unit(benchmark::kMicrosecond);

}  // namespace
