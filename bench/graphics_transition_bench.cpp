// A cross-fade frame through the sprite engine (the old screen's list and
// the new screen's drawn into the transition's two targets, then the effect
// onto the frame) against two ordinary frames of the same lists, with 2,000
// sprites in each list, 1280 x 720, rendered off screen and read back.
//
// Each iteration times one pair; "vs_two_frames" is the median of the
// pairs' (two ordinary frames) / (one cross-fade frame) ratios (1.0: the
// cross-fade frame costs what two ordinary frames cost).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "base/interfaceptr.h"
#include "base/thread.h"
#include "graphics/engine/graphengine.h"
#include "graphics/sprites/spriteengine.h"
#include "interfaces/imainsystem.h"
#include "interfaces/isurface.h"
#include "interfaces/isurfacefactory.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/fakemainwindow.h"
#include "tests/support/spriteplacement.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kSprites = 2000;
constexpr int kSide = 32;

class CTimer final : public ITimer {
public:
  int GetTime() override { return static_cast<int>(thread::GetMonotonicTime()); }
};

struct SFixture {
  common::CInterfacePtr<graphengined3d11::CGraphEngine> engine;
  common::CInterfacePtr<ISurface> picture;
  common::CInterfacePtr<ISurface> frame;
  testsupport::CFakeMainWindow window;
  CTimer timer;
  testsupport::CFakeMainSystem system;
  std::vector<std::shared_ptr<chipmunk::CSprite>> sprites;
  bool ready = false;

  void Push() {
    chipmunk::ClearDrawSprites();
    for (const auto& sprite : sprites)
      chipmunk::PushDrawSprite(sprite);
  }
};

SFixture& Fixture() {
  static SFixture* fixture = [] {
    auto* f = new SFixture();
    graph::CreateComponent();
    surfacefactory::CreateComponent();
    graphengined3d11::SGraphEngineCreate create;
    create.viewWidth = create.backBufferWidth = kWidth;
    create.viewHeight = create.backBufferHeight = kHeight;
    create.window = 1;
    f->engine.Attach(new graphengined3d11::CGraphEngine(create));
    if (!f->engine->Initialize())
      return f;
    f->picture.Attach(surfacefactory::GetSurfaceFactory()->CreateSurface(64, 64, 32));
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        uint8_t* p = f->picture->GetPixelAddress(x, y);
        p[0] = static_cast<uint8_t>(x * 4), p[1] = static_cast<uint8_t>(y * 4), p[2] = 200, p[3] = 255;
      }
    f->frame.Attach(surfacefactory::GetSurfaceFactory()->CreateSurface(kWidth, kHeight, 32));
    f->window.renderWidth = kWidth;
    f->window.renderHeight = kHeight;
    f->system.Serve<IMainWindow>(&f->window);
    f->system.Serve<ITimer>(&f->timer);
    f->system.Serve(common::InterfaceIdOf<IGraphEngine>(), [f]() -> void* {
      f->engine->AddRef();
      return static_cast<IGraphEngine*>(f->engine.Get());
    });
    mainsystem::SetMainSystem(&f->system);
    if (!chipmunk::CreateComponent() || !chipmunk::InitSpriteEngine(&f->system))
      return f;
    for (int i = 0; i < kSprites; ++i) {
      auto sprite = std::make_shared<chipmunk::CSprite>();
      sprite->SetSurface(f->picture.Get());
      const uint32_t h = static_cast<uint32_t>(i) * 2654435761u;
      testsupport::PlaceSprite(*sprite, static_cast<float>(h % (kWidth - kSide)),
                               static_cast<float>((h >> 11) % (kHeight - kSide)), kSide, kSide, kWidth, kHeight, 0, 0,
                               64, 64);
      f->sprites.push_back(std::move(sprite));
    }
    f->ready = true;
    return f;
  }();
  return *fixture;
}

using Clock = std::chrono::steady_clock;

void BM_TransitionCrossFadeFrame(benchmark::State& state) {
  SFixture& f = Fixture();
  if (!f.ready) {
    state.SkipWithError("no GL context");
    return;
  }
  std::vector<double> ratios;
  double transitionSeconds = 0;
  for (auto _ : state) {
    // Two ordinary frames: the step builds the list and keeps its snapshot.
    const auto start = Clock::now();
    for (int frame = 0; frame < 2; ++frame) {
      f.Push();
      if (!chipmunk::FrameStep() || !chipmunk::DrawToSurface(f.frame.Get())) {
        state.SkipWithError("an ordinary frame failed");
        return;
      }
    }
    const auto middle = Clock::now();
    // One cross-fade frame of the snapshot and the same list.
    if (!chipmunk::StartTransition(1) || !chipmunk::StepTransition(0.5f) ||
        !chipmunk::DrawToSurface(f.frame.Get()) || !chipmunk::EndTransition()) {
      state.SkipWithError("the cross-fade frame failed");
      return;
    }
    const auto end = Clock::now();
    const double two = std::chrono::duration<double>(middle - start).count();
    const double one = std::chrono::duration<double>(end - middle).count();
    transitionSeconds += one;
    ratios.push_back(two / one);
    state.SetIterationTime(one);
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["vs_two_frames"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
  state.counters["crossfade_ms"] = transitionSeconds * 1000.0 / static_cast<double>(std::max<size_t>(ratios.size(), 1));
}
BENCHMARK(BM_TransitionCrossFadeFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

}  // namespace
