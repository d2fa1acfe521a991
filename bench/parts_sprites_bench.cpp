// One frame of 5,000 CG sprites through the parts sprites' per-frame path
// (a copy of each parts' drawing state, ApplyDrawState and Draw, then the
// sprite engine's frame step, the graphics engine's frame and a read-back),
// beside the same frame of 5,000 sprite records placed once beforehand and
// only pushed (the reference of bench/graphics_sprites_bench.cpp).  Both
// show one 64 x 64 CG from the CG manager at the same 5,000 places of a
// 1280 x 720 view.
//
// Each iteration is one pair (which goes first alternates); the reported
// time is the CG sprites' and "vs_placed" is the median of the pairs'
// placed / CG-sprite ratios (1.0: the per-frame placement costs nothing).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/imemory.h"
#include "base/interfaceptr.h"
#include "base/thread.h"
#include "bench/benchturns.h"
#include "bench/partsbenchruntime.h"
#include "graphics/engine/graphengine.h"
#include "graphics/sprites/spriteengine.h"
#include "interfaces/iafafile.h"
#include "interfaces/imainsystem.h"
#include "media/cg/cgmanager.h"
#include "media/codec/decodecgcomponent.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "parts/sprites/cgsprite.h"
#include "parts/surface/drawstate.h"
#include "parts/surface/projection.h"
#include "platform/gfx/device.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/fakemainwindow.h"
#include "tests/support/imagewriters.h"
#include "tests/support/spriteplacement.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kSprites = 5000;
constexpr int kSide = 64;  // the CG's size

// Where sprite i stands: a fixed scatter over the view.
void SpritePosition(int i, int side, float& x, float& y) {
  const uint32_t h = static_cast<uint32_t>(i) * 2654435761u;
  x = static_cast<float>(h % static_cast<uint32_t>(kWidth - side));
  y = static_cast<float>((h >> 11) % static_cast<uint32_t>(kHeight - side));
}

struct SFixture : partsbench::SPartsBenchRuntime {
  common::CInterfacePtr<IAFAFile> archive;
  std::vector<std::shared_ptr<chipmunk::CSprite>> placed;
  std::vector<common::CInterfacePtr<partsengine::CCGSprite>> sprites;
  std::vector<partsengine::SPartsDrawState> states;
  partsbench::SBackBufferReader backBuffer;
  std::string error;

  bool Make();
  // The CG sprites' states and the placed records for sprites of a side.
  void Place(int side);
  bool ReadBack(uint32_t& pixel, int side);
};

bool SFixture::Make() {
  graph::CreateComponent();
  surfacefactory::CreateComponent();
  decodecg::CreateComponent();
  cgmanager::CreateComponent();
  archive = partsbench::GradientCGArchive(kSide, kSide, 4, 4);
  if (!cgmanager::GetCGManager()->Init(archive.Get(), false, nullptr))
    return error = "no CG manager", false;
  if (!Start(kWidth, kHeight, error))
    return false;

  common::CInterfacePtr<ISurface> cg = cgmanager::LoadCGSurface("cg");
  if (cg.IsNull())
    return error = "no CG", false;
  for (int i = 0; i < kSprites; ++i) {
    auto record = std::make_shared<chipmunk::CSprite>();
    record->SetSurface(cg.Get());
    placed.push_back(std::move(record));
    common::CInterfacePtr<partsengine::CCGSprite> sprite(new partsengine::CCGSprite(), common::AdoptRef);
    if (!sprite->SetCG("cg", 0))
      return error = "SetCG failed", false;
    sprites.push_back(std::move(sprite));
  }
  return backBuffer.Start(*graphics.Get(), error);
}

void SFixture::Place(int side) {
  const partsengine::CProjection& projection = partsengine::GetGlobalProjection();
  const float scale = static_cast<float>(side) / kSide;
  states.clear();
  for (int i = 0; i < kSprites; ++i) {
    float x = 0, y = 0;
    SpritePosition(i, side, x, y);
    testsupport::PlaceSprite(*placed[static_cast<size_t>(i)], x, y, static_cast<float>(side),
                             static_cast<float>(side), kWidth, kHeight, 0, 0, kSide, kSide);
    partsengine::SPartsDrawState state;
    state.transform.halfScreenWidth = projection.halfWidth;
    state.transform.halfScreenHeight = projection.halfHeight;
    state.transform.Compose(x, y, projection, scale, scale, 0, 0, 0, 0, 0, false, false);
    states.push_back(std::move(state));
  }
}

bool SFixture::ReadBack(uint32_t& pixel, int side) {
  float x = 0, y = 0;
  SpritePosition(0, side, x, y);
  return backBuffer.Pixel(*graphics.Get(), static_cast<size_t>(x) + side / 2, static_cast<size_t>(y) + side / 2, pixel);
}

SFixture& Fixture() {
  static SFixture* fixture = [] {
    auto* f = new SFixture();
    if (!f->Make() && f->error.empty())
      f->error = "set-up failed";
    return f;
  }();
  return *fixture;
}

// The rest of a frame after the pushes, read back.
bool FinishFrame(SFixture& f, uint32_t& pixel, int side) {
  return partsbench::EndFrame(*f.graphics.Get()) && f.ReadBack(pixel, side);
}

bool PlacedFrame(SFixture& f, uint32_t& pixel, int side) {
  chipmunk::ClearDrawSprites();
  for (const auto& record : f.placed)
    chipmunk::PushDrawSprite(record);
  return FinishFrame(f, pixel, side);
}

bool CGSpriteFrame(SFixture& f, uint32_t& pixel, int side) {
  chipmunk::ClearDrawSprites();
  for (size_t i = 0; i < f.sprites.size(); ++i) {
    partsengine::SPartsDrawState state = f.states[i];
    f.sprites[i]->ApplyDrawState(state);
    f.sprites[i]->Draw();
  }
  return FinishFrame(f, pixel, side);
}

void BM_CGSpriteFrame5000(benchmark::State& state) {
  SFixture& f = Fixture();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  const int side = static_cast<int>(state.range(0));
  f.Place(side);
  // A first frame of each makes textures, buffers and programs, and shows
  // that both draw the sprites, with the same pixel.
  uint32_t placedPixel = 0, spritePixel = 0;
  if (!PlacedFrame(f, placedPixel, side) || !CGSpriteFrame(f, spritePixel, side) || placedPixel == 0 ||
      placedPixel != spritePixel) {
    state.SkipWithError("a frame failed or the two frames differ");
    return;
  }
  uint32_t pixel = 0;
  std::array<std::vector<double>, 2> times;
  if (!benchturns::RunInTurns<2>(
          state,
          {[&] { return CGSpriteFrame(f, pixel, side); }, [&] { return PlacedFrame(f, pixel, side); }},
          times, {.first = 1}))
    return;
  benchturns::ReportPairs(state, times, "vs_placed", true, "sprites_ms", "placed_ms", 1000.0);
}
// Sprites of 16 and 32 pixels a side, as the reference benchmark draws.
BENCHMARK(BM_CGSpriteFrame5000)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);

}  // namespace
