// The GL graph engine and 3D render context the scene benchmarks draw with:
// the components they need, an engine with a back buffer of a size, and a
// context at render level 2 with its shader binder.
#pragma once

#include <memory>

#include "base/interfaceptr.h"
#include "graphics/engine/graphengine.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "scene3d/render/shaderbinder.h"

namespace benchscene {

// False when the engine cannot start.
inline bool MakeSceneEngine(int width, int height, common::CInterfacePtr<graphengined3d11::CGraphEngine>& engine,
                            sealengine::CRenderContext& context) {
  graph::CreateComponent();
  surfacefactory::CreateComponent();
  graphengined3d11::SGraphEngineCreate create;
  create.viewWidth = create.backBufferWidth = width;
  create.viewHeight = create.backBufferHeight = height;
  create.window = 1;
  engine.Attach(new graphengined3d11::CGraphEngine(create));
  if (!engine->Initialize())
    return false;
  context.SetShaderBinder(std::make_unique<sealengine::CShaderBinder>(engine.Get()));
  context.shaderSettings = {2, 0};
  return true;
}
inline bool MakeSceneEngine(int side, common::CInterfacePtr<graphengined3d11::CGraphEngine>& engine,
                            sealengine::CRenderContext& context) {
  return MakeSceneEngine(side, side, engine, context);
}

}  // namespace benchscene
