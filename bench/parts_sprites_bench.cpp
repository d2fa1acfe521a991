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
#include "graphics/engine/graphengine.h"
#include "graphics/sprites/spriteengine.h"
#include "interfaces/iafafile.h"
#include "interfaces/imainsystem.h"
#include "media/cg/cgmanager.h"
#include "media/codec/decodecgcomponent.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "platform/gfx/device.h"
#include "parts/core/drawstate.h"
#include "parts/core/projection.h"
#include "parts/sprites/cgsprite.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/fakemainwindow.h"
#include "tests/support/imagewriters.h"
#include "tests/support/spriteplacement.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kSprites = 5000;
constexpr int kSide = 64;  // the CG's size

class CTimer final : public ITimer {
public:
  int GetTime() override { return static_cast<int>(thread::GetMonotonicTime()); }
};

// One CG, "cg", in memory.
class CArchive final : public common::SuicideRefCounter<IAFAFile> {
public:
  CArchive() {
    imagewriters::SPicture picture{kSide, kSide, imagewriters::Bytes(kSide * kSide * 4)};
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        uint8_t* p = picture.At(x, y);
        p[0] = static_cast<uint8_t>(x * 4), p[1] = static_cast<uint8_t>(y * 4), p[2] = 200, p[3] = 255;
      }
    m_cg = imagewriters::WriteQNT(picture, true, true);
  }
  IMemory* Read(const char* name, uint32_t maximum) override {
    if (std::string(name) != "cg")
      return nullptr;
    const size_t size = maximum == 0 ? m_cg.size() : std::min<size_t>(maximum, m_cg.size());
    return common::CreateMemory(m_cg.data(), static_cast<int32_t>(size));
  }
  IMemory* ReadAll(const char* name) override { return Read(name, 0); }
  bool Exists(const char* name) override { return std::string(name) == "cg"; }
  int32_t GetEntryCount() override { return 1; }
  void GetEntryName(IString*, int32_t) override {}
  int32_t FindContaining(const char*) override { return 0; }
  int32_t FindPrefix(const char*) override { return 0; }
  int32_t FindSuffix(const char*) override { return 0; }
  int32_t GetResultCount() override { return 0; }
  void GetResultName(IString*, int32_t) override {}

private:
  imagewriters::Bytes m_cg;
};

// Where sprite i stands: a fixed scatter over the view.
void SpritePosition(int i, int side, float& x, float& y) {
  const uint32_t h = static_cast<uint32_t>(i) * 2654435761u;
  x = static_cast<float>(h % static_cast<uint32_t>(kWidth - side));
  y = static_cast<float>((h >> 11) % static_cast<uint32_t>(kHeight - side));
}

struct SFixture {
  common::CInterfacePtr<graphengined3d11::CGraphEngine> engine;
  testsupport::CFakeMainWindow window;
  CTimer timer;
  testsupport::CFakeMainSystem system;
  common::CInterfacePtr<IAFAFile> archive;
  std::vector<std::shared_ptr<chipmunk::CSprite>> placed;
  std::vector<common::CInterfacePtr<partsengine::CCGSprite>> sprites;
  std::vector<partsengine::SPartsDrawState> states;
  common::CInterfacePtr<platform::gfx::CRenderTargetView> target;  // the back buffer
  common::CInterfacePtr<platform::gfx::CTexture2D> staging;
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
  archive = common::AdoptInterface<IAFAFile>(new CArchive);
  if (!cgmanager::GetCGManager()->Init(archive.Get(), false, nullptr))
    return error = "no CG manager", false;
  graphengined3d11::SGraphEngineCreate create;
  create.viewWidth = create.backBufferWidth = kWidth;
  create.viewHeight = create.backBufferHeight = kHeight;
  create.window = 1;
  engine.Attach(new graphengined3d11::CGraphEngine(create));
  if (!engine->Initialize())
    return error = "no GL context", false;
  window.renderWidth = kWidth;
  window.renderHeight = kHeight;
  system.Serve<IMainWindow>(&window);
  system.Serve<ITimer>(&timer);
  system.Serve(common::InterfaceIdOf<IGraphEngine>(), [this]() -> void* {
    engine->AddRef();
    return static_cast<IGraphEngine*>(engine.Get());
  });
  mainsystem::SetMainSystem(&system);
  if (!chipmunk::CreateComponent() || !chipmunk::InitSpriteEngine(&system) ||
      chipmunk::GetSpriteEngine()->View() == nullptr)
    return error = "no sprite engine", false;
  partsengine::CreateGlobalProjection(kWidth, kHeight);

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
  if (!engine->Holder().SetBackBufferTargets())
    return error = "no back buffer", false;
  target.Reset(engine->Holder().GetCurrentTarget());
  platform::gfx::STexture2DDesc desc = target->Texture()->Desc();
  desc.usage = platform::gfx::EUsage::kStaging;
  desc.bindFlags = 0;
  desc.cpuAccess = platform::gfx::kCpuRead;
  desc.sampleCount = 1;
  staging = common::AdoptInterface(engine->Holder().GetDevice()->CreateTexture2D(desc, nullptr));
  if (!staging)
    return error = "no staging texture", false;
  return true;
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
  platform::gfx::CContext* context = engine->Holder().GetContext();
  context->CopyResource(staging.Get(), target->Texture());
  platform::gfx::SMapped mapped;
  if (!context->Map(staging.Get(), mapped))
    return false;
  float x = 0, y = 0;
  SpritePosition(0, side, x, y);
  const auto* row = static_cast<const uint8_t*>(mapped.data) + (static_cast<size_t>(y) + side / 2) * mapped.rowPitch;
  std::memcpy(&pixel, row + (static_cast<size_t>(x) + side / 2) * 4, 4);
  context->Unmap(staging.Get());
  return true;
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

// The rest of a frame after the pushes: the frame step, the graphics
// engine's frame as the main view runs it (without presenting), read back.
bool FinishFrame(SFixture& f, uint32_t& pixel, int side) {
  if (!chipmunk::FrameStep())
    return false;
  IGraphEngine* engine = f.engine.Get();
  if (!engine->PrepareFrame())
    return false;
  engine->ResetRenderStates();
  if (!engine->BeginFrame() || !engine->DrawPlugins() || !engine->EndFrame())
    return false;
  return f.ReadBack(pixel, side);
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
