// One frame of 5,000 sprites of one texture through the sprite engine (the
// parts' pushes, the frame step with its build and snapshot, the graphics
// engine's frame with the sprite plug-in's draw), beside a minimal loop
// drawing the same quads straight through the device (one vertex write, one
// set of states, one draw).  Both draw into the same 1280 x 720 back buffer
// and end by reading it back, so the GPU work is inside the time.
//
// Each iteration is one pair (which goes first alternates); the reported
// time is the sprite engine's and "vs_bare" is the median of the pairs'
// bare / engine ratios (1.0: as fast as the bare loop).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "base/thread.h"
#include "bench/benchturns.h"
#include "graphics/engine/graphengine.h"
#include "graphics/sprites/spriteengine.h"
#include "interfaces/imainsystem.h"
#include "interfaces/isurface.h"
#include "interfaces/isurfacefactory.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "platform/gfx/device.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/fakemainwindow.h"
#include "tests/support/spriteplacement.h"

namespace {

namespace gfx = platform::gfx;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kSprites = 5000;
constexpr int kTextureSide = 64;  // the one texture's size

class CTimer final : public ITimer {
public:
  int GetTime() override { return static_cast<int>(thread::GetMonotonicTime()); }
};

// Each sprite's size in pixels (the benchmark's argument).
int g_side = 16;

// Where sprite i stands: a fixed scatter over the view.
void SpritePosition(int i, float& x, float& y) {
  const uint32_t h = static_cast<uint32_t>(i) * 2654435761u;
  x = static_cast<float>(h % static_cast<uint32_t>(kWidth - g_side));
  y = static_cast<float>((h >> 11) % static_cast<uint32_t>(kHeight - g_side));
}

constexpr char kBareVertexShader[] = R"(
layout(location = 1) in vec3 position;
layout(location = 6) in vec2 texcoord;
out vec2 vTexcoord;
void main() {
  vTexcoord = texcoord;
  gl_Position = TazreClip(vec4(position, 1.0));
}
)";

constexpr char kBarePixelShader[] = R"(
uniform sampler2D Texture0;
in vec2 vTexcoord;
layout(location = 0) out vec4 result;
void main() { result = texture(Texture0, vTexcoord); }
)";

struct SBareVertex {
  float x, y, z, u, v;
};

struct SFixture {
  common::CInterfacePtr<graphengined3d11::CGraphEngine> engine;
  common::CInterfacePtr<ISurface> surface;
  testsupport::CFakeMainWindow window;
  CTimer timer;
  testsupport::CFakeMainSystem system;
  std::vector<std::shared_ptr<chipmunk::CSprite>> sprites;

  // The bare loop's objects.
  common::CInterfacePtr<gfx::CRenderTargetView> target;
  common::CInterfacePtr<gfx::CTexture2D> staging;
  common::CInterfacePtr<gfx::CVertexShader> vertexShader;
  common::CInterfacePtr<gfx::CPixelShader> pixelShader;
  common::CInterfacePtr<gfx::CInputLayout> layout;
  common::CInterfacePtr<gfx::CBuffer> buffer;
  common::CInterfacePtr<gfx::CTexture2D> texture;
  common::CInterfacePtr<gfx::CShaderResourceView> view;
  common::CInterfacePtr<gfx::CSamplerState> sampler;
  common::CInterfacePtr<gfx::CBlendState> blend;
  common::CInterfacePtr<gfx::CDepthStencilState> depth;
  common::CInterfacePtr<gfx::CRasterizerState> raster;
  std::string error;

  bool Make();
  bool MakeBare();
  // Places every sprite at its position with the current size.
  void PlaceSprites();
  // Reads the back buffer back; false when it cannot.  `pixel` receives the
  // first sprite's centre.
  bool ReadBack(uint32_t& pixel);
};

bool SFixture::Make() {
  graph::CreateComponent();
  surfacefactory::CreateComponent();
  graphengined3d11::SGraphEngineCreate create;
  create.viewWidth = create.backBufferWidth = kWidth;
  create.viewHeight = create.backBufferHeight = kHeight;
  create.window = 1;
  engine.Attach(new graphengined3d11::CGraphEngine(create));
  if (!engine->Initialize())
    return error = "no GL context", false;
  surface.Attach(surfacefactory::GetSurfaceFactory()->CreateSurface(kTextureSide, kTextureSide, 32));
  for (int y = 0; y < kTextureSide; ++y)
    for (int x = 0; x < kTextureSide; ++x) {
      uint8_t* p = surface->GetPixelAddress(x, y);
      p[0] = static_cast<uint8_t>(x * 4), p[1] = static_cast<uint8_t>(y * 4), p[2] = 200, p[3] = 255;
    }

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
  for (int i = 0; i < kSprites; ++i) {
    auto sprite = std::make_shared<chipmunk::CSprite>();
    sprite->SetSurface(surface.Get());
    sprites.push_back(std::move(sprite));
  }
  PlaceSprites();
  return MakeBare();
}

void SFixture::PlaceSprites() {
  const float side = static_cast<float>(g_side);
  for (int i = 0; i < kSprites; ++i) {
    float left = 0, top = 0;
    SpritePosition(i, left, top);
    testsupport::PlaceSprite(*sprites[i], left, top, side, side, kWidth, kHeight, 0, 0, kTextureSide, kTextureSide);
  }
}

bool SFixture::MakeBare() {
  gfx::CDevice* device = engine->Holder().GetDevice();
  if (!engine->Holder().SetBackBufferTargets())
    return error = "no back buffer", false;
  target.Reset(engine->Holder().GetCurrentTarget());
  gfx::STexture2DDesc stagingDesc = target->Texture()->Desc();
  stagingDesc.usage = gfx::EUsage::kStaging;
  stagingDesc.bindFlags = 0;
  stagingDesc.cpuAccess = gfx::kCpuRead;
  stagingDesc.sampleCount = 1;
  staging = common::AdoptInterface(device->CreateTexture2D(stagingDesc, nullptr));
  vertexShader = common::AdoptInterface(device->CreateVertexShader(kBareVertexShader, sizeof(kBareVertexShader) - 1));
  pixelShader = common::AdoptInterface(device->CreatePixelShader(kBarePixelShader, sizeof(kBarePixelShader) - 1));
  const gfx::SInputElement elements[] = {{1, gfx::EFormat::kR32G32B32Float, 0}, {6, gfx::EFormat::kR32G32Float, 12}};
  layout =
      common::AdoptInterface(device->CreateInputLayout(elements, 2, kBareVertexShader, sizeof(kBareVertexShader) - 1));
  gfx::SBufferDesc bufferDesc;
  bufferDesc.byteWidth = sizeof(SBareVertex) * 6 * kSprites;
  bufferDesc.usage = gfx::EUsage::kDynamic;
  bufferDesc.bindFlags = gfx::kBindVertexBuffer;
  bufferDesc.cpuAccess = gfx::kCpuWrite;
  buffer = common::AdoptInterface(device->CreateBuffer(bufferDesc, nullptr));
  gfx::STexture2DDesc textureDesc;
  textureDesc.width = textureDesc.height = kTextureSide;
  textureDesc.format = gfx::EFormat::kR8G8B8A8Unorm;
  textureDesc.usage = gfx::EUsage::kImmutable;
  textureDesc.bindFlags = gfx::kBindShaderResource;
  const gfx::SSubresourceData data{surface->GetPixelAddress(0, 0), static_cast<uint32_t>(surface->GetPitch())};
  texture = common::AdoptInterface(device->CreateTexture2D(textureDesc, &data));
  if (texture)
    view = common::AdoptInterface(device->CreateShaderResourceView(texture.Get()));
  sampler = common::AdoptInterface(device->CreateSamplerState(gfx::SSamplerDesc{}));
  gfx::SBlendDesc blendDesc;
  blendDesc.enable = true;
  blendDesc.src = gfx::EBlend::kSrcAlpha;
  blendDesc.dest = gfx::EBlend::kInvSrcAlpha;
  blend = common::AdoptInterface(device->CreateBlendState(blendDesc));
  gfx::SDepthStencilDesc depthDesc;
  depthDesc.depthEnable = false;
  depthDesc.depthWrite = false;
  depth = common::AdoptInterface(device->CreateDepthStencilState(depthDesc));
  gfx::SRasterizerDesc rasterDesc;
  rasterDesc.cull = gfx::ECull::kNone;
  raster = common::AdoptInterface(device->CreateRasterizerState(rasterDesc));
  if (!staging || !vertexShader || !pixelShader || !layout || !buffer || !view || !sampler || !blend || !depth ||
      !raster)
    return error = "bare objects not made", false;
  return true;
}

bool SFixture::ReadBack(uint32_t& pixel) {
  gfx::CContext* context = engine->Holder().GetContext();
  context->CopyResource(staging.Get(), target->Texture());
  gfx::SMapped mapped;
  if (!context->Map(staging.Get(), mapped))
    return false;
  float x = 0, y = 0;
  SpritePosition(0, x, y);
  const auto* row = static_cast<const uint8_t*>(mapped.data) + (static_cast<size_t>(y) + g_side / 2) * mapped.rowPitch;
  std::memcpy(&pixel, row + (static_cast<size_t>(x) + g_side / 2) * 4, 4);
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

// The sprite engine's frame: the parts' pushes, the frame step, the graphics
// engine's frame as the main view runs it (without presenting), read back.
bool EngineFrame(SFixture& f, uint32_t& pixel) {
  chipmunk::ClearDrawSprites();
  for (const auto& sprite : f.sprites)
    chipmunk::PushDrawSprite(sprite);
  if (!chipmunk::FrameStep())
    return false;
  IGraphEngine* engine = f.engine.Get();
  if (!engine->PrepareFrame())
    return false;
  engine->ResetRenderStates();
  if (!engine->BeginFrame() || !engine->DrawPlugins() || !engine->EndFrame())
    return false;
  return f.ReadBack(pixel);
}

// The same quads written and drawn straight through the device.
bool BareFrame(SFixture& f, uint32_t& pixel) {
  gfx::CContext* context = f.engine->Holder().GetContext();
  context->OMSetRenderTargets(f.target.Get(), nullptr);
  context->RSSetViewports(gfx::SViewport{0, 0, kWidth, kHeight, 0, 1});
  const float clear[4] = {0, 0, 0, 0};
  context->ClearRenderTargetView(f.target.Get(), clear);
  gfx::SMapped mapped;
  if (!context->Map(f.buffer.Get(), mapped))
    return false;
  auto* out = static_cast<SBareVertex*>(mapped.data);
  for (int i = 0; i < kSprites; ++i) {
    float x = 0, y = 0;
    SpritePosition(i, x, y);
    const float left = 2.0f * x / kWidth - 1.0f;
    const float right = 2.0f * (x + g_side) / kWidth - 1.0f;
    const float top = 1.0f - 2.0f * y / kHeight;
    const float bottom = 1.0f - 2.0f * (y + g_side) / kHeight;
    const SBareVertex c[4] = {
        {left, top, 0, 0, 0}, {right, top, 0, 1, 0}, {left, bottom, 0, 0, 1}, {right, bottom, 0, 1, 1}};
    *out++ = c[0], *out++ = c[1], *out++ = c[2], *out++ = c[2], *out++ = c[1], *out++ = c[3];
  }
  context->Unmap(f.buffer.Get());
  context->IASetInputLayout(f.layout.Get());
  context->IASetVertexBuffers(f.buffer.Get(), sizeof(SBareVertex), 0);
  context->IASetPrimitiveTopology(gfx::ETopology::kTriangleList);
  context->VSSetShader(f.vertexShader.Get());
  context->PSSetShader(f.pixelShader.Get());
  context->PSSetShaderResources(0, f.view.Get());
  context->PSSetSamplers(0, f.sampler.Get());
  context->OMSetBlendState(f.blend.Get());
  context->OMSetDepthStencilState(f.depth.Get());
  context->RSSetState(f.raster.Get());
  context->Draw(6 * kSprites, 0);
  return f.ReadBack(pixel);
}

void BM_SpriteEngineFrame5000(benchmark::State& state) {
  SFixture& f = Fixture();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  g_side = static_cast<int>(state.range(0));
  f.PlaceSprites();
  // A first frame of each makes textures, buffers and programs, and shows
  // that both draw the sprites.
  uint32_t enginePixel = 0, barePixel = 0;
  if (!EngineFrame(f, enginePixel) || !BareFrame(f, barePixel) || enginePixel == 0 || barePixel == 0) {
    state.SkipWithError("a frame failed or drew nothing");
    return;
  }
  uint32_t pixel = 0;
  std::array<std::vector<double>, 2> times;
  if (!benchturns::RunInTurns<2>(state, {[&] { return EngineFrame(f, pixel); }, [&] { return BareFrame(f, pixel); }},
                                 times, {.first = 1}))
    return;
  benchturns::ReportPairs(state, times, "vs_bare", true, "engine_ms", "bare_ms", 1000.0);
}
// Sprites of 16 and 32 pixels a side: the first leaves the GPU little to
// do, so the engine's own work weighs most.
BENCHMARK(BM_SpriteEngineFrame5000)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);

}  // namespace
