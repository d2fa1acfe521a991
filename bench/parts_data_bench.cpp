// The compressed save of a main scene of 5,000 parts (the record written,
// deflated and packed into words) beside deflating the same record bytes
// alone, in the same run.  Each iteration is one pair (which goes first
// alternates); the reported time is the save's and "vs_deflate" is the
// median of the pairs' deflate / save ratios (1.0: writing and packing the
// record cost nothing beside its compression).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "base/nutria.h"
#include "bench/benchturns.h"
#include "exdata/mainexfile.h"
#include "media/archive/afacomponent.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "parts/core/component.h"
#include "parts/core/engine.h"
#include "parts/core/llparts.h"
#include "parts/core/partsview.h"
#include "parts/core/sprite.h"

namespace {

constexpr int kPartsDataBenchParts = 5000;

struct SPartsDataBench {
  SPartsDataBench() {
    graph::CreateComponent();
    surfacefactory::CreateComponent();
    afafactory::CreateComponent();
    mainexfile::CreateComponent();
    engine = std::make_unique<partsengine::CGUIEngine>();
    for (int i = 0; i < kPartsDataBenchParts; ++i) {
      std::shared_ptr<partsengine::CGUIComponent> parts = engine->GetComponent(1000 + i);
      parts->Model().x = float(i % 1280);
      parts->Model().y = float(i / 1280 * 16);
      parts->Model().firstTag = i;
      parts->GetPartsView()->GetLLParts()->SetSpriteType(partsengine::kPartsTypeCG + i % 3, 1);
    }
  }
  std::unique_ptr<partsengine::CGUIEngine> engine;
};

void BM_PartsDataSaveAllCompressed5000(benchmark::State& state) {
  static SPartsDataBench fixture;
  fileimage::CFileImageMaker record;
  if (!fixture.engine->SaveAllForTool(record)) {
    state.SkipWithError("the record could not be written");
    return;
  }
  const common::CInterfacePtr<ICompressor> compressor = nutria::CreateZlibCompressor(0);
  std::vector<double> saveTimes, deflateTimes, ratios;
  bool saveFirst = true;
  size_t packedWords = 0;
  for (auto _ : state) {
    double deflateTime = 0;
    auto deflate = [&] {
      const double start = benchturns::Seconds();
      common::CInterfacePtr<IMemory> packed(compressor->Compress(record.GetData(), int32_t(record.GetSize())),
                                            common::AdoptRef);
      benchmark::DoNotOptimize(packed.Get());
      deflateTime = benchturns::Seconds() - start;
    };
    if (saveFirst)
      deflate();
    std::vector<int32_t> words;
    const double start = benchturns::Seconds();
    const bool saved = fixture.engine->SaveAll(words, true);
    const double saveTime = benchturns::Seconds() - start;
    if (!saveFirst)
      deflate();
    saveFirst = !saveFirst;
    if (!saved) {
      state.SkipWithError("the save failed");
      return;
    }
    packedWords = words.size();
    state.SetIterationTime(saveTime);
    saveTimes.push_back(saveTime);
    deflateTimes.push_back(deflateTime);
    ratios.push_back(deflateTime / saveTime);
  }
  state.counters["vs_deflate"] = benchturns::Median(ratios);
  state.counters["save_ms"] = benchturns::Median(saveTimes) * 1000.0;
  state.counters["deflate_ms"] = benchturns::Median(deflateTimes) * 1000.0;
  state.counters["record_bytes"] = double(record.GetSize());
  state.counters["packed_words"] = double(packedWords);
}
BENCHMARK(BM_PartsDataSaveAllCompressed5000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);

}  // namespace
