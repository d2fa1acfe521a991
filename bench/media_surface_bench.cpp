// Pixel operations on 1280 x 720 frames against memcpy of the same frame.
//
// Each benchmark times memcpy of one destination frame (1280 * 720 * 4
// bytes) in the same run, before its own loop, and reports "of_memcpy": the
// memcpy time divided by the operation's time, i.e. the fraction of memory
// bandwidth the operation reaches on the frame it writes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "base/interfaceptr.h"
#include "media/surface/graph.h"
#include "media/surface/surface.h"

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;

common::CInterfacePtr<ISurface> Frame(int32_t w, int32_t h, bool alpha) {
  static surfacefactory::CSurfaceFactory* factory = new surfacefactory::CSurfaceFactory;  // lives for the run
  auto surface =
      common::AdoptInterface(alpha ? factory->CreateSurface(w, h, 32) : factory->CreateColourSurface(w, h, 32));
  std::mt19937 random(w * 7 + h);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = surface->GetPixelAddress(0, y);
    for (int32_t i = 0; i < w * 4; ++i)
      row[i] = uint8_t(random());
  }
  return surface;
}

// Seconds for one memcpy of a 1280 x 720 frame: the median of 31 runs.
double MemcpySeconds() {
  const size_t bytes = size_t(kWidth) * kHeight * 4;
  std::vector<uint8_t> from(bytes, 1), to(bytes, 2);
  std::vector<double> times;
  for (int i = 0; i < 31; ++i) {
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + 15, times.end());
  return times[15];
}

template <class F>
void Run(benchmark::State& state, F operation) {
  const double reference = MemcpySeconds();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    operation();
    benchmark::ClobberMemory();
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 4);
  state.counters["of_memcpy"] = reference * double(state.iterations()) / elapsed;
}

graph::CGraphImplement& Graph(bool fastPath) {
  static graph::CGraphImplement* graph = new graph::CGraphImplement;  // lives for the run
  graph->SetFastPath(fastPath);
  return *graph;
}

void BM_Memcpy(benchmark::State& state) {
  const size_t bytes = size_t(kWidth) * kHeight * 4;
  std::vector<uint8_t> from(bytes, 1), to(bytes, 2);
  Run(state, [&] {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
  });
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);

void BM_CopyPixels(benchmark::State& state) {
  auto dst = Frame(kWidth, kHeight, true), src = Frame(kWidth, kHeight, true);
  graph::CGraphImplement& graph = Graph(state.range(0) != 0);
  Run(state, [&] { graph.CopyPixels(dst.Get(), 0, 0, src.Get(), 0, 0, kWidth, kHeight); });
  state.SetLabel(graph.IsFastPath() ? "fast form" : "general form");
}
BENCHMARK(BM_CopyPixels)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_CopyColour(benchmark::State& state) {
  auto dst = Frame(kWidth, kHeight, state.range(0) == 0), src = Frame(kWidth, kHeight, true);
  graph::CGraphImplement& graph = Graph(true);
  Run(state, [&] { graph.CopyColour(dst.Get(), 0, 0, src.Get(), 0, 0, kWidth, kHeight); });
  state.SetLabel(state.range(0) == 0 || !graph.IsFastPath() ? "general form" : "fast form");
}
BENCHMARK(BM_CopyColour)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Arg 0: destination with alpha (general form); 1: without (fast form).
void BM_AlphaBlend(benchmark::State& state) {
  auto dst = Frame(kWidth, kHeight, state.range(0) == 0), src = Frame(kWidth, kHeight, true);
  graph::CGraphImplement& graph = Graph(true);
  Run(state, [&] { graph.AlphaBlend(dst.Get(), 0, 0, src.Get(), 0, 0, kWidth, kHeight); });
  state.SetLabel(state.range(0) == 0 || !graph.IsFastPath() ? "general form" : "fast form");
}
BENCHMARK(BM_AlphaBlend)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_BlendConstant(benchmark::State& state) {
  auto dst = Frame(kWidth, kHeight, true), src = Frame(kWidth, kHeight, true);
  graph::CGraphImplement& graph = Graph(true);
  Run(state, [&] { graph.BlendConstant(dst.Get(), 0, 0, src.Get(), 0, 0, kWidth, kHeight, 100); });
}
BENCHMARK(BM_BlendConstant)->Unit(benchmark::kMicrosecond);

// Arg 0: a 640 x 360 source enlarged by a fractional step (the general
// nearest-neighbour path); 1: the exact 2x enlargement.
void BM_StretchPixels(benchmark::State& state) {
  auto dst = Frame(kWidth, kHeight, true), src = Frame(kWidth / 2, kHeight / 2, true);
  graph::CGraphImplement& graph = Graph(true);
  const float sw = state.range(0) ? float(kWidth / 2) : float(kWidth / 2) - 0.5f;
  Run(state, [&] { graph.StretchPixels(dst.Get(), 0, 0, kWidth, kHeight, src.Get(), 0, 0, sw, kHeight / 2); });
}
BENCHMARK(BM_StretchPixels)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A 1920 x 1080 source box-filtered onto the 1280 x 720 frame.
void BM_ResampleAreaPixels(benchmark::State& state) {
  auto dst = Frame(kWidth, kHeight, true), src = Frame(1920, 1080, true);
  graph::CGraphImplement& graph = Graph(true);
  Run(state, [&] { graph.ResampleAreaPixels(dst.Get(), 0, 0, kWidth, kHeight, src.Get(), 0, 0, 1920, 1080); });
}
BENCHMARK(BM_ResampleAreaPixels)->Unit(benchmark::kMillisecond);

}  // namespace
