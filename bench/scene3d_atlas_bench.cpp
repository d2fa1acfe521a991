// Texture combining: 400 colour textures of 16 to 256 pixels a side placed
// into 2048 x 2048 atlas pages by halving quadrants, the pages finished and
// rendered.  The reference in the same run is a naive shelf packer that
// places the same surfaces row by row into pages of the same size and
// copies them there with the same pixel operations.  Each reports the pages
// it used.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/interfaceptr.h"
#include "media/surface/graph.h"
#include "media/surface/surface.h"
#include "scene3d/resources/textureatlas.h"

namespace {

constexpr int32_t kAtlasBenchPage = sealengine::CTextureAtlasSet::kPageSide;
constexpr int kAtlasBenchTextures = 400;

struct SAtlasBenchWorld {
  common::CInterfacePtr<ISurfaceFactory> factory{
      common::AdoptInterface(static_cast<ISurfaceFactory*>(new surfacefactory::CSurfaceFactory))};
  common::CInterfacePtr<IGraph> graph{common::AdoptInterface(static_cast<IGraph*>(new graph::CGraphImplement))};
  std::vector<common::CInterfacePtr<ISurface>> surfaces;

  SAtlasBenchWorld() {
    uint32_t seed = 12345;
    auto next = [&seed](int32_t low, int32_t high) {
      seed = seed * 1103515245u + 12345u;
      return low + static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(high - low + 1));
    };
    for (int i = 0; i < kAtlasBenchTextures; ++i) {
      const int32_t width = next(16, 256), height = next(16, 256);
      auto surface = common::AdoptInterface(factory->CreateSurface(width, height, 32));
      graph->FillPixels(surface.Get(), 0, 0, width, height, i & 255, (i * 7) & 255, (i * 13) & 255, 255);
      surfaces.push_back(surface);
    }
  }
};

SAtlasBenchWorld& AtlasBenchWorld() {
  static SAtlasBenchWorld* world = new SAtlasBenchWorld;  // lives for the run
  return *world;
}

void BM_TextureAtlasCombine(benchmark::State& state) {
  SAtlasBenchWorld& world = AtlasBenchWorld();
  size_t pages = 0;
  for (auto _ : state) {
    sealengine::CTextureAtlasSet set;
    for (const auto& surface : world.surfaces)
      if (!set.Add(surface.Get())) {
        state.SkipWithError("a surface found no page");
        return;
      }
    set.Finish();
    for (const auto& page : set.GetPages()) {
      const common::CInterfacePtr<ISurface> rendered = page->Render(world.factory.Get(), world.graph.Get());
      benchmark::DoNotOptimize(rendered.Get());
    }
    pages = set.GetPages().size();
  }
  state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_TextureAtlasCombine)->Unit(benchmark::kMillisecond);

// Rows left to right, a new row below when the row is full, a new page when
// the row does not fit; each page made, cleared and filled by copies.
void BM_Reference_ShelfPacker(benchmark::State& state) {
  SAtlasBenchWorld& world = AtlasBenchWorld();
  struct SShelfPlacement {
    size_t page;
    int32_t x, y;
  };
  size_t pages = 0;
  for (auto _ : state) {
    std::vector<SShelfPlacement> placements;
    size_t page = 0;
    int32_t x = 0, y = 0, rowHeight = 0;
    for (const auto& surface : world.surfaces) {
      const int32_t width = surface->GetWidth(), height = surface->GetHeight();
      if (x + width > kAtlasBenchPage) {
        x = 0;
        y += rowHeight;
        rowHeight = 0;
      }
      if (y + height > kAtlasBenchPage) {
        ++page;
        x = y = rowHeight = 0;
      }
      placements.push_back({page, x, y});
      x += width;
      rowHeight = std::max(rowHeight, height);
    }
    pages = page + 1;
    for (size_t p = 0; p < pages; ++p) {
      const auto made = common::AdoptInterface(world.factory->CreateSurface(kAtlasBenchPage, kAtlasBenchPage, 32));
      world.graph->FillPixels(made.Get(), 0, 0, kAtlasBenchPage, kAtlasBenchPage, 0, 0, 0, 0);
      for (size_t i = 0; i < placements.size(); ++i)
        if (placements[i].page == p) {
          ISurface* source = world.surfaces[i].Get();
          world.graph->CopyPixels(made.Get(), placements[i].x, placements[i].y, source, 0, 0, source->GetWidth(),
                                  source->GetHeight());
        }
      benchmark::DoNotOptimize(made.Get());
    }
  }
  state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_Reference_ShelfPacker)->Unit(benchmark::kMillisecond);

}  // namespace
