// A frame while models load: a worker thread loads the textures of models
// through the game-texture cache without pause (eight 512 x 512 PNG files
// decoded again and again, the caches purged after each round), while the
// main thread runs frames.  A frame sets the cache's reduction level, as the
// renderer does every frame, and then does a fixed amount of its own work.
// The reference in the same run is that work alone, under the same
// background load.  "vs_work_alone" is the frame's time over the
// reference's, over the whole run (1.0: setting a level that does not
// change costs nothing; frames that waited for a decode add their
// milliseconds here), and "longest_frame_us" the longest frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/globals/globals.h"
#include "base/interfaceptr.h"
#include "bench/benchturns.h"
#include "media/codec/decodecg.h"
#include "media/surface/graph.h"
#include "media/surface/surface.h"
#include "scene3d/resources/gametexture.h"
#include "scene3d/resources/resourcemanager.h"
#include "tests/support/imagewriters.h"
#include "tests/support/tempfolder.h"

namespace {

constexpr int kLoadBenchImages = 8;
constexpr int kLoadBenchSide = 512;

std::string LoadBenchImage(int i) { return "tex\\t" + std::to_string(i) + ".png"; }

struct SLoadBenchWorld {
  testsupport::CTempFolder folder{"benchgametexture"};
  common::CInterfacePtr<ISurfaceFactory> factory{
      common::AdoptInterface(static_cast<ISurfaceFactory*>(new surfacefactory::CSurfaceFactory))};
  common::CInterfacePtr<IGraph> graph{common::AdoptInterface(static_cast<IGraph*>(new graph::CGraphImplement))};
  common::CInterfacePtr<IDecodeCG> decoder{
      common::AdoptInterface(static_cast<IDecodeCG*>(new decodecg::CDecodeCG(factory)))};
  std::unique_ptr<sealengine::CResourceManager> manager;
  std::unique_ptr<sealengine::CGameTextureCache> textures;
  std::atomic<bool> stop{false};
  std::atomic<int64_t> decoded{0};
  std::thread worker;

  SLoadBenchWorld() {
    for (int i = 0; i < kLoadBenchImages; ++i)
      folder.Put("data/tex/t" + std::to_string(i) + ".png",
                 imagewriters::WritePNG(imagewriters::Pattern(kLoadBenchSide, kLoadBenchSide, static_cast<uint32_t>(i + 1)),
                                        6, 8));
    globals::GameFolder() = folder.EnginePath();
    manager = std::make_unique<sealengine::CResourceManager>(nullptr, factory.Get(), graph.Get(), decoder.Get(), true);
    manager->Init(folder.EngineAt("data"));
    textures = std::make_unique<sealengine::CGameTextureCache>(*manager);
  }
  ~SLoadBenchWorld() { Stop(); }

  // The loading worker: every image decoded afresh each round.
  bool Start() {
    if (!textures->Get(LoadBenchImage(0), ""))
      return false;
    stop = false;
    worker = std::thread([this] {
      while (!stop.load()) {
        for (int i = 0; i < kLoadBenchImages && !stop.load(); ++i)
          if (textures->Get(LoadBenchImage(i), ""))
            ++decoded;
        textures->PurgeUnused();
        manager->GetSurfaceCache().PurgeUnused();
      }
    });
    return true;
  }
  void Stop() {
    stop = true;
    if (worker.joinable())
      worker.join();
  }
};

// The frame's own work: about a tenth of a millisecond of arithmetic.
bool LoadBenchFrameWork(std::vector<uint32_t>& cells) {
  uint32_t sum = 0;
  for (int round = 0; round < 64; ++round)
    for (uint32_t& cell : cells) {
      cell = cell * 1664525u + 1013904223u;
      sum += cell >> 16;
    }
  benchmark::DoNotOptimize(sum);
  return true;
}

void BM_FrameWhileTexturesLoad(benchmark::State& state) {
  SLoadBenchWorld world;
  if (!world.Start()) {
    state.SkipWithError("the images do not load");
    return;
  }
  std::vector<uint32_t> frameCells(4096, 1u), aloneCells(4096, 1u);
  const std::array<std::function<bool()>, 2> sides = {
      [&] { return world.textures->SetReductionLevel(0) && LoadBenchFrameWork(frameCells); },
      [&] { return LoadBenchFrameWork(aloneCells); },
  };
  std::array<std::vector<double>, 2> times;
  const bool ran = benchturns::RunInTurns(state, sides, times);
  world.Stop();
  if (!ran)
    return;
  // Frames that wait are few and long: the totals show them where a median
  // would not.
  state.counters["vs_work_alone"] = benchturns::Sum(times[0]) / benchturns::Sum(times[1]);
  state.counters["frame_us"] = benchturns::Sum(times[0]) / static_cast<double>(times[0].size()) * 1e6;
  state.counters["work_us"] = benchturns::Sum(times[1]) / static_cast<double>(times[1].size()) * 1e6;
  state.counters["longest_frame_us"] = *std::max_element(times[0].begin(), times[0].end()) * 1e6;
  state.counters["decodes"] = static_cast<double>(world.decoded.load());
}
BENCHMARK(BM_FrameWhileTexturesLoad)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
