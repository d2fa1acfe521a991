// What a parts benchmark runs on: the GL graphics engine of one view size,
// the main system serving it and a monotonic timer, SystemService (the parts
// read the view's size through it), the sprite engine and the parts'
// projection.  The caller makes the surface and CG components first.
#pragma once

#include <memory>
#include <string>

#include "base/interfaceptr.h"
#include "base/thread.h"
#include "graphics/engine/graphengine.h"
#include "graphics/sprites/spriteengine.h"
#include "interfaces/imainsystem.h"
#include "parts/core/projection.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/fakemainwindow.h"
#include "tests/support/partsscreen.h"

namespace partsbench {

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
