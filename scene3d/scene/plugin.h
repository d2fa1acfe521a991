// The 3D draw plug-in: what a 3D layer parts shows.  It carries one scene;
// the parts engine builds it during the layer sprite's update and draws it
// at the sprite's place among the 2D sprites.
//
// Reference counted: the application's plug-in table holds one reference,
// the parts engine one more while the plug-in is attached to a parts.  The
// last release destroys the scene.
#pragma once

#include <cstdint>

#include "base/interface.h"
#include "interfaces/idrawd3dplugin.h"
#include "scene3d/scene/scene.h"

namespace sealengine {

class CPlugin final : public common::SuicideRefCounter<IDrawD3DPlugin> {
public:
  // One reference (for the caller to adopt), bound to no parts; the scene
  // starts with its defaults over the application's shared objects.
  CPlugin(ITimer* timer, IGraphEngine* graphEngine, CGameTextureCache* textures, CResourceManager* manager,
          thread::CWorkerQueue* queue)
      : m_scene(timer, graphEngine, textures, manager, queue) {}

  // True while the draw mode is below 1; else the scene's view build.
  bool Build() override { return m_scene.GetDrawMode() < 1 || m_scene.BuildView(); }
  bool Draw() override { return m_scene.Draw(); }

  CScene& GetScene() { return m_scene; }
  const CScene& GetScene() const { return m_scene; }
  // The parts number the plug-in is bound to, -1 before the first binding.
  int32_t GetBoundPartsNumber() const { return m_boundPartsNumber; }
  void SetBoundPartsNumber(int32_t number) { m_boundPartsNumber = number; }

private:
  int32_t m_boundPartsNumber = -1;
  CScene m_scene;
};

}  // namespace sealengine
