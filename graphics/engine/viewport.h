// A viewport of the engine: six floats that can be applied (the one in force
// is kept) and restored.  Independent of the device: it only reads and sets
// the context's viewport.
#pragma once

#include "graphics/engine/registry.h"
#include "graphics/engine/resource.h"
#include "interfaces/iviewport.h"
#include "platform/gfx/device.h"

namespace graphengined3d11 {

class CViewport final : public CRegisteredResource<IViewport, CViewport> {
public:
  explicit CViewport(CGraphEngine* engine) : CRegisteredResource(engine) {}
  ~CViewport() override;

  bool Apply() override;
  bool Restore() override;
  int GetLeft() override { return static_cast<int>(m_viewport.left); }
  int GetTop() override { return static_cast<int>(m_viewport.top); }
  int GetWidth() override { return static_cast<int>(m_viewport.width); }
  int GetHeight() override { return static_cast<int>(m_viewport.height); }
  float GetMinDepth() override { return m_viewport.minDepth; }
  float GetMaxDepth() override { return m_viewport.maxDepth; }
  void Set(int left, int top, int width, int height, float minDepth, float maxDepth) override;

  static CResourceKind<CViewport>& KindOf(CGraphEngine& engine);
  void ReleaseDeviceObjects() {}

private:
  platform::gfx::SViewport m_viewport;
  platform::gfx::SViewport m_saved;
  bool m_applied = false;
};

}  // namespace graphengined3d11
