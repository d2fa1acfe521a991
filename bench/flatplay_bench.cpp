// Flat playback frames against the same number of sprite records placed
// once beforehand and only pushed, each followed by the sprite engine's
// frame step, the graphics engine's frame and a read-back, in a 1280 x 720
// view:
//   BM_FlatTick300Layers: one tick of a flat of 300 image layers (every
//     layer's key applied, every image placed and pushed);
//   BM_FlatEmitter2000: one drawn frame of an emitter with 2,000 live
//     particles (every particle recomputed, placed and pushed).
// Each iteration is one pair (which goes first alternates); "vs_placed" is
// the median of the pairs' flat / placed time ratios (1.0: the flat costs
// nothing over pushing; the goal is 1.5 or less).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "base/thread.h"
#include "bench/benchturns.h"
#include "bench/partsbenchruntime.h"
#include "graphics/engine/graphengine.h"
#include "graphics/sprites/spriteengine.h"
#include "interfaces/imainsystem.h"
#include "media/codec/decodecgcomponent.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "parts/flat/flatemitter.h"
#include "parts/flat/flatformat.h"
#include "parts/flat/flatimagedrawer.h"
#include "parts/flat/flatlayer.h"
#include "parts/flat/flatnamepairs.h"
#include "parts/flat/flatplayer.h"
#include "parts/surface/drawstate.h"
#include "parts/surface/projection.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/fakemainwindow.h"
#include "tests/support/flatwriter.h"
#include "tests/support/imagewriters.h"
#include "tests/support/spriteplacement.h"

namespace {

namespace ps = partsengine;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kSide = 32;
constexpr int kFrameRate = 60;

imagewriters::Bytes Picture() {
  imagewriters::SPicture picture{kSide, kSide, imagewriters::Bytes(kSide * kSide * 4)};
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      uint8_t* p = picture.At(x, y);
      p[0] = static_cast<uint8_t>(x * 8), p[1] = static_cast<uint8_t>(y * 8), p[2] = 200, p[3] = 255;
    }
  return imagewriters::WriteQNT(picture, true, true);
}

void Scatter(int i, float& x, float& y) {
  const uint32_t h = static_cast<uint32_t>(i) * 2654435761u;
  x = static_cast<float>(h % static_cast<uint32_t>(kWidth - kSide));
  y = static_cast<float>((h >> 11) % static_cast<uint32_t>(kHeight - kSide));
}

flatwriter::SHeader Header() {
  flatwriter::SHeader header;
  header.frameRate = kFrameRate;
  header.viewWidth = kWidth;
  header.viewHeight = kHeight;
  header.viewWidthInMetres = 12.8f;
  header.cameraDistance = 10.0f;
  return header;
}

// 300 layers of one image, each moving a little every frame.
imagewriters::Bytes LayerFlat(int layers, int frames) {
  flatwriter::CFlatWriter w;
  w.Header(Header());
  w.Library({w.Image("img", Picture())});
  flatwriter::STimeLine root;
  for (int i = 0; i < layers; ++i) {
    flatwriter::SLayer layer;
    layer.name = "layer_" + std::to_string(i);
    layer.sourceName = "img";
    layer.type = ps::kFlatLayerGraphic;
    layer.frameCount = frames;
    float x = 0, y = 0;
    Scatter(i, x, y);
    for (int f = 0; f < frames; ++f) {
      flatwriter::SGraphicKey key;
      key.x = x + static_cast<float>(f % 8);
      key.y = y;
      layer.keys.push_back({key});
    }
    root.layers.push_back(std::move(layer));
  }
  w.TimeLine(root);
  return w.Build();
}

// An emitter of 50 particles a frame living 40 frames: 2,000 at once.
imagewriters::Bytes EmitterFlat(int frames) {
  flatwriter::CFlatWriter w;
  w.Header(Header());
  flatwriter::SEmitter emitter;
  emitter.imageName = "img";
  emitter.anchor = 5;
  emitter.lifetime = 40;
  emitter.particleCount = 50 * (frames - emitter.lifetime + 1);
  for (int i : {0, 2, 4, 6, 8, 10})
    emitter.scale[i] = 0.5f;
  emitter.emitShape = 2;
  emitter.shapeSizeA = 1.0f;
  emitter.directionMode = 0;
  emitter.speed = 4.0f;
  emitter.fadeOutFrames = 10;
  emitter.rotation[9] = 90.0f;
  emitter.randomSeed = 7;
  w.Library({w.Image("img", Picture()), w.Emitter("sparks", emitter)});
  flatwriter::STimeLine root;
  flatwriter::SLayer layer;
  layer.name = "emitter";
  layer.sourceName = "sparks";
  layer.type = ps::kFlatLayerGraphic;
  layer.frameCount = frames;
  for (int f = 0; f < frames; ++f) {
    flatwriter::SGraphicKey key;
    key.x = 640;
    key.y = 360;
    layer.keys.push_back({key});
  }
  root.layers.push_back(std::move(layer));
  w.TimeLine(root);
  return w.Build();
}

struct SFixture : partsbench::SPartsBenchRuntime {
  std::vector<std::shared_ptr<chipmunk::CSprite>> placed;
  partsbench::SBackBufferReader backBuffer;
  std::string error;

  bool Make();
  // Records of the image at scattered places.
  void Place(int count, ISurface* surface);
};

bool SFixture::Make() {
  graph::CreateComponent();
  surfacefactory::CreateComponent();
  decodecg::CreateComponent();
  if (!Start(kWidth, kHeight, error))
    return false;
  return backBuffer.Start(*graphics.Get(), error);
}

void SFixture::Place(int count, ISurface* surface) {
  placed.clear();
  for (int i = 0; i < count; ++i) {
    auto record = std::make_shared<chipmunk::CSprite>();
    record->SetSurface(surface);
    float x = 0, y = 0;
    Scatter(i, x, y);
    testsupport::PlaceSprite(*record, x, y, kSide, kSide, kWidth, kHeight, 0, 0, kSide, kSide);
    placed.push_back(std::move(record));
  }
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

// The rest of a frame after the pushes, and the back buffer read back.
bool FinishFrame(SFixture& f) {
  uint32_t pixel = 0;
  return partsbench::EndFrame(*f.graphics.Get()) && f.backBuffer.Pixel(*f.graphics.Get(), 0, 0, pixel);
}

bool PlacedFrame(SFixture& f) {
  chipmunk::ClearDrawSprites();
  for (const auto& record : f.placed)
    chipmunk::PushDrawSprite(record);
  return FinishFrame(f);
}

// A playback of the flat with its first frame shown; the state of a parts
// at the top left.
struct SFlatRun {
  ps::CFlatNamePairs pairs;
  ps::CFlatPlayback playback{&pairs};
  ps::SPartsDrawState state;

  bool Start(const imagewriters::Bytes& file) {
    auto data = std::make_shared<ps::CFlatData>();
    if (!data->Load(file.data(), static_cast<int64_t>(file.size())))
      return false;
    playback.SetData(data);
    const ps::CProjection& projection = ps::GetGlobalProjection();
    state.transform.halfScreenWidth = projection.halfWidth;
    state.transform.halfScreenHeight = projection.halfHeight;
    return Frame(0);
  }
  // One parts-engine frame of the flat: time, state, tick, draw.
  bool Frame(int32_t milliseconds) {
    chipmunk::ClearDrawSprites();
    playback.Advance(milliseconds);
    playback.ApplyDrawState(state);
    playback.Tick();
    playback.Draw();
    return true;
  }
};

void RunPairs(benchmark::State& state, SFixture& f, SFlatRun& run, size_t expectedPushes) {
  // A first frame of each makes the textures and shows that both push alike.
  if (!PlacedFrame(f) || !run.Frame(1000 / kFrameRate)) {
    state.SkipWithError("a frame failed");
    return;
  }
  const size_t pushed = chipmunk::GetSpriteEngine()->View()->current.Sprites().size();
  if (pushed != expectedPushes || !FinishFrame(f)) {
    state.SkipWithError(("the flat pushed " + std::to_string(pushed) + " sprites").c_str());
    return;
  }
  std::array<std::vector<double>, 2> times;
  if (!benchturns::RunInTurns<2>(
          state, {[&] { return run.Frame(1000 / kFrameRate) && FinishFrame(f); }, [&] { return PlacedFrame(f); }},
          times, {.first = 1}))
    return;
  benchturns::ReportPairs(state, times, "vs_placed", false, "flat_ms", "placed_ms", 1000.0);
}

void BM_FlatTick300Layers(benchmark::State& state) {
  SFixture& f = Fixture();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  SFlatRun run;
  if (!run.Start(LayerFlat(300, 4000))) {
    state.SkipWithError("the flat did not load");
    return;
  }
  ps::CFlatLayer& first = *run.playback.GetRootPlayer()->GetLayers()[0];
  f.Place(300, first.GetDrawer()->GetImage(0).GetTexture().Get());
  RunPairs(state, f, run, 300);
}
BENCHMARK(BM_FlatTick300Layers)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);

void BM_FlatEmitter2000(benchmark::State& state) {
  SFixture& f = Fixture();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  SFlatRun run;
  if (!run.Start(EmitterFlat(4000)))
    return state.SkipWithError("the flat did not load");
  // Up to the frame from which 2,000 particles live.
  for (int i = 0; i < 40; ++i)
    run.Frame(1000 / kFrameRate);
  ps::CFlatEmitter* emitter = run.playback.GetRootPlayer()->GetLayers()[0]->GetEmitter();
  if (emitter == nullptr || emitter->GetDrawerCount() == 0)
    return state.SkipWithError("no particles");
  f.Place(2000, emitter->GetDrawer(0).GetImage(0).GetTexture().Get());
  RunPairs(state, f, run, 2000);
}
BENCHMARK(BM_FlatEmitter2000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);

}  // namespace
