// The engine's viewport.
#include "graphics/engine/viewport.h"

#include "graphics/engine/graphengine.h"

namespace graphengined3d11 {

// Each viewport registers with the engine's viewports kind.
CResourceKind<CViewport>& CViewport::KindOf(CGraphEngine& engine) { return engine.Registry().viewports; }

// A viewport destroyed while applied puts back the viewport it replaced, so the context is not
// left with this one's rectangle.
CViewport::~CViewport() {
  if (m_applied)
    Restore();
}

bool CViewport::Apply() {
  platform::gfx::CContext* context = ContextOf(m_engine);
  if (m_applied || context == nullptr)
    return false;
  // A second Apply before Restore is refused, so the saved viewport is never overwritten by this
  // one's own. When the current viewport cannot be read, a default one is saved, and Restore puts
  // that back.
  if (!context->RSGetViewports(m_saved))
    m_saved = platform::gfx::SViewport{};
  context->RSSetViewports(m_viewport);
  m_applied = true;
  return true;
}

bool CViewport::Restore() {
  if (!m_applied)
    return true;
  if (platform::gfx::CContext* context = ContextOf(m_engine))
    context->RSSetViewports(m_saved);
  // Without a context the flag still clears, so a later Apply works again.
  m_applied = false;
  return true;
}

// Only stored: an applied viewport changes on the context at its next Apply.
void CViewport::Set(int left, int top, int width, int height, float minDepth, float maxDepth) {
  m_viewport.left = static_cast<float>(left);
  m_viewport.top = static_cast<float>(top);
  m_viewport.width = static_cast<float>(width);
  m_viewport.height = static_cast<float>(height);
  m_viewport.minDepth = minDepth;
  m_viewport.maxDepth = maxDepth;
}

}  // namespace graphengined3d11
