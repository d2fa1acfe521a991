// What a parts benchmark runs on: the GL graphics engine of one view size,
// the main system serving it and a monotonic timer, SystemService (the parts
// read the view's size through it), the sprite engine and the parts'
// projection.  The caller makes the surface and CG components first.  Also
// the CGs the benchmarks load, from memory, and the frame that shows what
// the sprite engine was given.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "base/imemory.h"
#include "base/interfaceptr.h"
#include "base/thread.h"
#include "graphics/engine/graphengine.h"
#include "graphics/sprites/spriteengine.h"
#include "interfaces/iafafile.h"
#include "interfaces/imainsystem.h"
#include "parts/scriptlib/partskinds.h"
#include "parts/surface/projection.h"
#include "platform/gfx/device.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/fakemainwindow.h"
#include "tests/support/imagewriters.h"
#include "tests/support/partsscreen.h"

namespace partsbench {

// The kind folders' rows reach core's kind table before any benchmark makes
// an engine or a parts, as the engine's start hands them in.
[[maybe_unused]] inline const bool kPartsKindsStarted = (partsengine::StartPartsKinds(), true);

// CGs by name, in memory.
class CCGArchive final : public common::SuicideRefCounter<IAFAFile> {
public:
  void Put(const std::string& name, const imagewriters::SPicture& picture) {
    m_cgs[name] = imagewriters::WriteQNT(picture, true, true);
  }
  IMemory* Read(const char* name, uint32_t maximum) override {
    const auto found = m_cgs.find(name);
    if (found == m_cgs.end())
      return nullptr;
    const size_t size = maximum == 0 ? found->second.size() : std::min<size_t>(maximum, found->second.size());
    return common::CreateMemory(found->second.data(), static_cast<int32_t>(size));
  }
  IMemory* ReadAll(const char* name) override { return Read(name, 0); }
  bool Exists(const char* name) override { return m_cgs.count(name) > 0; }
  int32_t GetEntryCount() override { return static_cast<int32_t>(m_cgs.size()); }
  void GetEntryName(IString*, int32_t) override {}
  int32_t FindContaining(const char*) override { return 0; }
  int32_t FindPrefix(const char*) override { return 0; }
  int32_t FindSuffix(const char*) override { return 0; }
  int32_t GetResultCount() override { return 0; }
  void GetResultName(IString*, int32_t) override {}

private:
  std::map<std::string, imagewriters::Bytes> m_cgs;
};

// An archive of one opaque CG, "cg", of the size: blue x * xStep, green
// y * yStep, red 200.
inline common::CInterfacePtr<IAFAFile> GradientCGArchive(int width, int height, int xStep, int yStep) {
  imagewriters::SPicture picture{width, height, imagewriters::Bytes(size_t(width) * size_t(height) * 4)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = picture.At(x, y);
      p[0] = static_cast<uint8_t>(x * xStep), p[1] = static_cast<uint8_t>(y * yStep), p[2] = 200, p[3] = 255;
    }
  auto* archive = new CCGArchive;
  archive->Put("cg", picture);
  return common::AdoptInterface<IAFAFile>(archive);
}

// The back buffer read back after a frame.
struct SBackBufferReader {
  common::CInterfacePtr<platform::gfx::CRenderTargetView> target;
  common::CInterfacePtr<platform::gfx::CTexture2D> staging;

  // False with the reason in `error`.
  bool Start(graphengined3d11::CGraphEngine& graphics, std::string& error) {
    if (!graphics.Holder().SetBackBufferTargets())
      return error = "no back buffer", false;
    target.Reset(graphics.Holder().GetCurrentTarget());
    platform::gfx::STexture2DDesc desc = target->Texture()->Desc();
    desc.usage = platform::gfx::EUsage::kStaging;
    desc.bindFlags = 0;
    desc.cpuAccess = platform::gfx::kCpuRead;
    desc.sampleCount = 1;
    staging = common::AdoptInterface(graphics.Holder().GetDevice()->CreateTexture2D(desc, nullptr));
    if (!staging)
      return error = "no staging texture", false;
    return true;
  }
  bool Pixel(graphengined3d11::CGraphEngine& graphics, size_t x, size_t y, uint32_t& pixel) {
    platform::gfx::CContext* context = graphics.Holder().GetContext();
    context->CopyResource(staging.Get(), target->Texture());
    platform::gfx::SMapped mapped;
    if (!context->Map(staging.Get(), mapped))
      return false;
    std::memcpy(&pixel, static_cast<const uint8_t*>(mapped.data) + y * mapped.rowPitch + x * 4, 4);
    context->Unmap(staging.Get());
    return true;
  }
};

// The rest of a frame after the pushes: the sprite engine's frame step and
// the graphics engine's frame as the main view runs it, without presenting.
inline bool EndFrame(IGraphEngine& graphics) {
  if (!chipmunk::FrameStep() || !graphics.PrepareFrame())
    return false;
  graphics.ResetRenderStates();
  return graphics.BeginFrame() && graphics.DrawPlugins() && graphics.EndFrame();
}

class CMonotonicTimer final : public ITimer {
public:
  int GetTime() override { return static_cast<int>(thread::GetMonotonicTime()); }
};

struct SPartsBenchRuntime {
  common::CInterfacePtr<graphengined3d11::CGraphEngine> graphics;
  testsupport::CFakeMainWindow window;
  CMonotonicTimer timer;
  testsupport::CFakeMainSystem system;
  std::unique_ptr<testsupport::CSystemServiceRun> services;

  // False with the reason in `error`.
  bool Start(int width, int height, std::string& error) {
    graphengined3d11::SGraphEngineCreate create;
    create.viewWidth = create.backBufferWidth = width;
    create.viewHeight = create.backBufferHeight = height;
    create.window = 1;
    graphics.Attach(new graphengined3d11::CGraphEngine(create));
    if (!graphics->Initialize())
      return error = "no GL context", false;
    window.renderWidth = width;
    window.renderHeight = height;
    system.Serve<ITimer>(&timer);
    system.Serve(common::InterfaceIdOf<IGraphEngine>(), [this]() -> void* {
      graphics->AddRef();
      return static_cast<IGraphEngine*>(graphics.Get());
    });
    services = std::make_unique<testsupport::CSystemServiceRun>(system, &window);
    if (!services->ready)
      return error = "no SystemService", false;
    if (!chipmunk::CreateComponent() || !chipmunk::InitSpriteEngine(&system) ||
        chipmunk::GetSpriteEngine()->View() == nullptr)
      return error = "no sprite engine", false;
    partsengine::CreateGlobalProjection(width, height);
    return true;
  }
};

}  // namespace partsbench
