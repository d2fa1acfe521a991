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

#include "bench/partsbenchruntime.h"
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
#include "parts/core/component.h"
#include "parts/core/engine.h"
#include "parts/core/partsview.h"
#include "parts/core/projection.h"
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
  common::CInterfacePtr<platform::gfx::CRenderTargetView> target;  // the back buffer
  common::CInterfacePtr<platform::gfx::CTexture2D> staging;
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
  archive = common::AdoptInterface<IAFAFile>(new CArchive);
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
  if (!graphics->Holder().SetBackBufferTargets())
    return error = "no back buffer", false;
  target.Reset(graphics->Holder().GetCurrentTarget());
  platform::gfx::STexture2DDesc desc = target->Texture()->Desc();
  desc.usage = platform::gfx::EUsage::kStaging;
  desc.bindFlags = 0;
  desc.cpuAccess = platform::gfx::kCpuRead;
  desc.sampleCount = 1;
  staging = common::AdoptInterface(graphics->Holder().GetDevice()->CreateTexture2D(desc, nullptr));
  if (!staging)
    return error = "no staging texture", false;
  return true;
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
  platform::gfx::CContext* context = graphics->Holder().GetContext();
  context->CopyResource(staging.Get(), target->Texture());
  platform::gfx::SMapped mapped;
  if (!context->Map(staging.Get(), mapped))
    return false;
  float x = 0, y = 0;
  PartsPosition(kParts - 1, side, x, y);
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
  IGraphEngine* engine = f.graphics.Get();
  if (!engine->PrepareFrame())
    return false;
  engine->ResetRenderStates();
  if (!engine->BeginFrame() || !engine->DrawPlugins() || !engine->EndFrame())
    return false;
  return f.ReadBack(pixel, side);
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
