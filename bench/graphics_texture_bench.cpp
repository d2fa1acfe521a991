// Uploading a 1280 x 720 surface as a texture, with and without the CPU mip
// chain, beside the bare upload of the same bytes through the device (one
// texture creation: glTexImage2D of level 0) in the same run.
#include <benchmark/benchmark.h>

#include "base/interfaceptr.h"
#include "graphics/engine/graphengine.h"
#include "graphics/engine/texture.h"
#include "interfaces/isurface.h"
#include "interfaces/isurfacefactory.h"
#include "interfaces/itexture.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct SFixture {
  common::CInterfacePtr<graphengined3d11::CGraphEngine> engine;
  common::CInterfacePtr<ISurface> surface;
  bool ready = false;
};

// One engine on the surfaceless context and one filled surface for every
// benchmark of the run.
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
    f->surface.Attach(surfacefactory::GetSurfaceFactory()->CreateSurface(kWidth, kHeight, 32));
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth * 4; ++x)
        f->surface->GetPixelAddress(0, y)[x] = static_cast<uint8_t>(x ^ y);
    f->ready = f->engine->Initialize();
    return f;
  }();
  return *fixture;
}

void UploadSurface(benchmark::State& state, bool mipmaps) {
  SFixture& f = Fixture();
  if (!f.ready) {
    state.SkipWithError("no GL context");
    return;
  }
  common::CInterfacePtr<ITexture> texture(f.engine->CreateTexture(), common::AdoptRef);
  for (auto _ : state) {
    if (!texture->CreateFromSurface(f.surface.Get(), mipmaps)) {
      state.SkipWithError("upload failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

void BM_TextureFromSurface(benchmark::State& state) { UploadSurface(state, false); }
BENCHMARK(BM_TextureFromSurface)->Unit(benchmark::kMillisecond);

void BM_TextureFromSurfaceWithMipmaps(benchmark::State& state) { UploadSurface(state, true); }
BENCHMARK(BM_TextureFromSurfaceWithMipmaps)->Unit(benchmark::kMillisecond);

// The reference: the device's texture creation from the same bytes.
void BM_BareTextureUpload(benchmark::State& state) {
  SFixture& f = Fixture();
  if (!f.ready) {
    state.SkipWithError("no GL context");
    return;
  }
  platform::gfx::CDevice* device = f.engine->Holder().GetDevice();
  platform::gfx::STexture2DDesc desc;
  desc.width = kWidth;
  desc.height = kHeight;
  desc.format = platform::gfx::EFormat::kR8G8B8A8Unorm;
  desc.usage = platform::gfx::EUsage::kImmutable;
  desc.bindFlags = platform::gfx::kBindShaderResource;
  const platform::gfx::SSubresourceData data{f.surface->GetPixelAddress(0, 0),
                                             static_cast<uint32_t>(f.surface->GetPitch())};
  for (auto _ : state) {
    platform::gfx::CTexture2D* texture = device->CreateTexture2D(desc, &data);
    if (texture == nullptr) {
      state.SkipWithError("upload failed");
      return;
    }
    texture->Release();
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_BareTextureUpload)->Unit(benchmark::kMillisecond);

}  // namespace
