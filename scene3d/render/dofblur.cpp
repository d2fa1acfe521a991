/*
 * Depth of field: Create makes a blur buffer and a mix quad at one size. Apply blurs the scene
 * colour, then draws the quad with the sharp colour, the blurred colour and the Z map bound, so
 * the engine's depth-of-field set-up mixes them into the current target.
 */
#include "scene3d/render/dofblur.h"

#include "interfaces/igraphengine.h"
#include "interfaces/itexture.h"
#include "scene3d/render/fullscreenpass.h"

namespace sealengine {

bool CDofBlur::Create(int width, int height, IGraphEngine* engine) {
  if (!m_blur.Create(kTargetFormatColor, width, height, kKernel, engine, false, true) ||
      !m_quad.Create(0.0f, 0.0f, engine, static_cast<float>(width), static_cast<float>(height)))
    return false;
  // The size is kept only once both parts are made, and Apply passes it to the shader.
  m_width = width;
  m_height = height;
  return true;
}

void CDofBlur::Release() {
  m_quad.Release();
  m_blur.Release();
  m_width = m_height = 0;
}

bool CDofBlur::RestoreQuads() { return m_blur.RestoreQuad() && m_quad.Restore(); }

bool CDofBlur::Apply(ITexture* color, ITexture* zMap, IGraphEngine* engine, float firstDepth, float focus,
                     float range, float strength) {
  if (color == nullptr || zMap == nullptr || engine == nullptr)
    return false;
  // The blur runs at the colour texture's own size, not the size given to Create.
  if (!m_blur.Apply(engine, color, color->GetWidth(), color->GetHeight()))
    return false;
  ITexture* blurred = m_blur.GetResult();
  if (blurred == nullptr || !BeginFullScreenPass(engine, kShaderPassState))
    return false;
  // Stages 0 to 2 hold the sharp colour point-sampled, the blurred colour linear and the Z map
  // point-sampled.
  if (!color->Bind(0, kTargetFilterPoint, 0, true) || !blurred->Bind(1, kTargetFilterLinear, 0, true) ||
      !zMap->Bind(2, kTargetFilterPoint, 0, true))
    return false;
  // A strength of 500 reaches the shader as 0.5.
  if (!engine->SetupDepthOfField(firstDepth, focus, range, strength * 0.001f, static_cast<float>(m_width),
                                 static_cast<float>(m_height)))
    return false;
  return m_quad.Draw() && engine->EndShaderUse();
}

}  // namespace sealengine
