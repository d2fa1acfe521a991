// Character surfaces: 2,000 distinct full-width characters at size 24,
// drawn cold (every one rendered) and warm (every one a cache hit), in
// characters per second ("items_per_second").
//
// The reference, measured in the same run, is FreeType's own drawing of the
// same characters at the supersampled em (96 pixels) into a cleared raster:
// "of_glyph_raster" is the reference time divided by the benchmark's time,
// i.e. the share of a character's cost that the glyph itself takes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "graphics/text/textsurfacemanager.h"
#include "media/surface/graph.h"
#include "media/surface/surface.h"
#include "platform/fonts.h"
#include "tests/support/fontenv.h"

namespace {

constexpr int kCharacters = 2000;
constexpr int32_t kSize = 24;

// Shift-JIS kanji from 0x889F on, in code order.
const std::vector<std::string>& Characters() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> out;
    for (int lead = 0x88; out.size() < size_t(kCharacters); ++lead)
      for (int trail = 0x40; trail <= 0xFC && out.size() < size_t(kCharacters); ++trail)
        if (trail != 0x7F && (lead != 0x88 || trail >= 0x9F))
          out.push_back({char(lead), char(trail)});
    return out;
  }();
  return texts;
}

textsurface::CTextSurfaceProperty Look() {
  textsurface::CTextSurfaceProperty look;
  look.Construct(0, kSize, 255, 255, 255, 0.0f, 0.0f, 0, 0, 0);
  return look;
}

std::unique_ptr<textsurface::CTextSurfaceManager> NewManager() {
  auto manager = std::make_unique<textsurface::CTextSurfaceManager>();
  manager->SetSurfaceFactory(common::AdoptInterface<ISurfaceFactory>(new surfacefactory::CSurfaceFactory));
  manager->SetGraph(common::AdoptInterface<IGraph>(new graph::CGraphImplement));
  return manager;
}

// Seconds to draw all the characters with FreeType alone: the best of 5.
double GlyphRasterSeconds() {
  static const double seconds = [] {
    fontenv::UseSystemFontConfig();
    platform::CFontRasterizer raster;
    raster.SelectFont("ＭＳ ゴシック", kSize * 4);
    std::vector<std::string> utf8(Characters().size());
    for (size_t i = 0; i < utf8.size(); ++i)
      common::SJISToUTF8(utf8[i], Characters()[i]);
    std::vector<uint8_t> pixels(size_t(kSize) * 4 * kSize * 4);
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
      const auto start = std::chrono::steady_clock::now();
      for (const std::string& text : utf8) {
        std::fill(pixels.begin(), pixels.end(), 0);
        raster.DrawText({pixels.data(), kSize * 4, kSize * 4, kSize * 4}, text);
      }
      benchmark::DoNotOptimize(pixels.data());
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
  }();
  return seconds;
}

void Report(benchmark::State& state, double seconds) {
  state.SetItemsProcessed(int64_t(state.iterations()) * kCharacters);
  state.counters["of_glyph_raster"] = GlyphRasterSeconds() / (seconds / double(state.iterations()));
}

void BM_TextSurfacesCold(benchmark::State& state) {
  fontenv::UseSystemFontConfig();
  const textsurface::CTextSurfaceProperty look = Look();
  double seconds = 0;
  for (auto _ : state) {
    auto manager = NewManager();
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& text : Characters())
      benchmark::DoNotOptimize(manager->MakeTextSurface(look, text).Get());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  Report(state, seconds);
}
BENCHMARK(BM_TextSurfacesCold)->Unit(benchmark::kMillisecond);

void BM_TextSurfacesWarm(benchmark::State& state) {
  fontenv::UseSystemFontConfig();
  const textsurface::CTextSurfaceProperty look = Look();
  auto manager = NewManager();
  for (const std::string& text : Characters())
    manager->MakeTextSurface(look, text);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& text : Characters())
      benchmark::DoNotOptimize(manager->MakeTextSurface(look, text).Get());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  Report(state, seconds);
}
BENCHMARK(BM_TextSurfacesWarm)->Unit(benchmark::kMicrosecond);

}  // namespace
