// A 10-digit numeral of display type 0 (one CG per glyph, "digit%d") given a
// new value every frame (SetValue rebuilds its ten glyphs, then the row is
// laid out), beside loading its ten glyph CGs from the CG manager alone,
// warm.  "vs_load" is the median of the pairs' numeral / load ratios (goal:
// at most 1.3).  Each iteration is one pair, the order alternating.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "base/imemory.h"
#include "base/interfaceptr.h"
#include "bench/benchturns.h"
#include "bench/partsbenchruntime.h"
#include "interfaces/iafafile.h"
#include "media/cg/cgmanager.h"
#include "media/codec/decodecgcomponent.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "parts/sprites/numeralsprite.h"
#include "parts/surface/drawstate.h"
#include "parts/surface/projection.h"
#include "tests/support/imagewriters.h"

namespace {

void BM_NumeralNewValue10(benchmark::State& state) {
  static const bool started = [] {
    graph::CreateComponent();
    surfacefactory::CreateComponent();
    decodecg::CreateComponent();
    cgmanager::CreateComponent();
    // "digit0" .. "digit11": 24 x 32 pictures.
    static common::CInterfacePtr<IAFAFile> archive = [] {
      auto* cgs = new partsbench::CCGArchive;
      for (int i = 0; i < 12; ++i)
        cgs->Put("digit" + std::to_string(i),
                 imagewriters::SPicture{24, 32, imagewriters::Bytes(24 * 32 * 4, static_cast<uint8_t>(i * 20))});
      return common::AdoptInterface<IAFAFile>(cgs);
    }();
    partsengine::CreateGlobalProjection(1280, 720);
    return cgmanager::GetCGManager()->Init(archive.Get(), false, nullptr);
  }();
  if (!started) {
    state.SkipWithError("no CG manager");
    return;
  }
  const partsengine::CProjection& projection = partsengine::GetGlobalProjection();
  partsengine::SPartsDrawState drawState;
  drawState.transform.halfScreenWidth = projection.halfWidth;
  drawState.transform.halfScreenHeight = projection.halfHeight;
  drawState.transform.Compose(100, 100, projection, 1, 1, 0, 0, 0, 0, 0, false, false);

  partsengine::CNumeralSprite numeral;
  numeral.SetCGName("digit%d");
  numeral.SetValue(1234567890);  // warms the CGs
  int32_t value = 1000000000;
  int64_t sink = 0;
  std::vector<double> ratios, numeralTimes, loadTimes;
  bool numeralFirst = true;
  for (auto _ : state) {
    double numeralTime = 0, loadTime = 0;
    for (int k = 0; k < 2; ++k) {
      const bool runNumeral = (k == 0) == numeralFirst;
      const double start = benchturns::Seconds();
      if (runNumeral) {
        value = value >= 2000000000 ? 1000000000 : value + 1234567;
        numeral.SetValue(value);
        partsengine::SPartsDrawState copy = drawState;
        numeral.ApplyDrawState(copy);
        sink += numeral.GetRowWidth();
      } else {
        // The ten glyphs' CGs, as the numeral asks for them.
        int32_t v = value;
        for (int i = 0; i < 10; ++i, v /= 10)
          sink += cgmanager::LoadCGSurface("digit" + std::to_string(v % 10))->GetWidth();
      }
      (runNumeral ? numeralTime : loadTime) = benchturns::Seconds() - start;
    }
    numeralFirst = !numeralFirst;
    state.SetIterationTime(numeralTime);
    numeralTimes.push_back(numeralTime);
    loadTimes.push_back(loadTime);
    ratios.push_back(numeralTime / loadTime);
  }
  benchmark::DoNotOptimize(sink);
  state.counters["vs_load"] = benchturns::Median(ratios);
  state.counters["numeral_us"] = benchturns::Median(numeralTimes) * 1e6;
  state.counters["load_us"] = benchturns::Median(loadTimes) * 1e6;
}
BENCHMARK(BM_NumeralNewValue10)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(2001);

}  // namespace
