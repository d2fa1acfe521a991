// One frame of 5,000 visible CG parts in one layer of the parts engine (the
// engine's frame update: sort keys, sort, focus, the tree's drawing states,
// the sprites' placement and pushes; then the sprite engine's frame step,
// the graphics engine's frame and a read-back), beside the same frame of the
// same sprite records pushed straight to the sprite engine, as they stand
// after the parts placed them.  Both show one 64 x 64 CG at the same 5,000
// places of a 1280 x 720 view.
//
// Each iteration is one pair (which goes first alternates); the reported
// time is the parts engine's and "vs_pushed" is the median of the pairs'
// pushed / parts ratios (1.0: the parts tree costs nothing).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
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
#include "parts/core/component.h"
#include "parts/core/engine.h"
#include "parts/core/partsview.h"
#include "parts/surface/projection.h"
#include "platform/gfx/device.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/fakemainwindow.h"
#include "tests/support/imagewriters.h"
#include "tests/support/partsscreen.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kParts = 5000;
constexpr int kSide = 64;  // the CG's size
constexpr int32_t kFirstNumber = 1000;

// Where parts i stands: a fixed scatter over the view.
void PartsPosition(int i, int side, float& x, float& y) {
  const uint32_t h = static_cast<uint32_t>(i) * 2654435761u;
  x = static_cast<float>(h % static_cast<uint32_t>(kWidth - side));
  y = static_cast<float>((h >> 11) % static_cast<uint32_t>(kHeight - side));
}

struct SFixture : partsbench::SPartsBenchRuntime {
  common::CInterfacePtr<IAFAFile> archive;
  std::unique_ptr<partsengine::CGUIEngine> parts;
  std::vector<std::shared_ptr<chipmunk::CSprite>> records;  // the parts' records, in drawing order
  partsbench::SBackBufferReader backBuffer;
  std::string error;

  bool Make();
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
  parts = std::make_unique<partsengine::CGUIEngine>();
  for (int i = 0; i < kParts; ++i) {
    std::shared_ptr<partsengine::CGUIComponent> component = parts->GetComponent(kFirstNumber + i);
    if (!component->GetPartsView()->SetCGName("cg", 1))
      return error = "SetCG failed", false;
  }
  return backBuffer.Start(*graphics.Get(), error);
}

// Every parts at its place and scale; the records as one update leaves them.
void SFixture::Place(int side) {
  const float scale = static_cast<float>(side) / kSide;
  for (int i = 0; i < kParts; ++i) {
    float x = 0, y = 0;
    PartsPosition(i, side, x, y);
    partsengine::CGUIModel& model = parts->GetComponent(kFirstNumber + i)->Model();
    model.x = x;
    model.y = y;
    model.scaleX = model.scaleY = scale;
  }
  // Twice: a layer sorts by where its parts stood at the last update.
  parts->Update(16, 16, true, 1.0f, 1.0f);
  parts->Update(16, 16, true, 1.0f, 1.0f);
  records = chipmunk::GetSpriteEngine()->View()->current.Sprites();
}

bool SFixture::ReadBack(uint32_t& pixel, int side) {
  float x = 0, y = 0;
  PartsPosition(kParts - 1, side, x, y);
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

bool PushedFrame(SFixture& f, uint32_t& pixel, int side) {
  chipmunk::ClearDrawSprites();
  for (const auto& record : f.records)
    chipmunk::PushDrawSprite(record);
  return FinishFrame(f, pixel, side);
}

bool PartsFrame(SFixture& f, uint32_t& pixel, int side) {
  f.parts->Update(16, 16, true, 1.0f, 1.0f);
  return FinishFrame(f, pixel, side);
}

void BM_PartsEngineFrame5000(benchmark::State& state) {
  SFixture& f = Fixture();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  const int side = static_cast<int>(state.range(0));
  f.Place(side);
  // A first frame of each makes textures, buffers and programs, and shows
  // that both draw every parts, with the same pixel on top.
  uint32_t pushedPixel = 0, partsPixel = 0;
  if (f.records.size() != size_t(kParts) || !PushedFrame(f, pushedPixel, side) ||
      !PartsFrame(f, partsPixel, side) || pushedPixel == 0 || pushedPixel != partsPixel) {
    state.SkipWithError("a frame failed, a parts was not drawn or the two frames differ");
    return;
  }
  uint32_t pixel = 0;
  std::array<std::vector<double>, 2> times;
  if (!benchturns::RunInTurns<2>(
          state,
          {[&] { return PartsFrame(f, pixel, side); }, [&] { return PushedFrame(f, pixel, side); }},
          times, {.first = 1}))
    return;
  benchturns::ReportPairs(state, times, "vs_pushed", true, "parts_ms", "pushed_ms", 1000.0);
}
BENCHMARK(BM_PartsEngineFrame5000)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);

}  // namespace
