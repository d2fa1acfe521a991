/*
 * Ambient occlusion: Create makes a screen quad, a colour target and a blur buffer of one size.
 * Draw turns a Z map into raw occlusion in that target through the engine's occlusion set-up and
 * then blurs it. Composite blends the blurred result over the current render target at a given
 * corner, reusing the same quad.
 */
#include "scene3d/render/occlusion.h"

#include "interfaces/igraphengine.h"
#include "interfaces/itexture.h"
#include "interfaces/iviewport.h"
#include "scene3d/common/projection.h"
#include "scene3d/render/fullscreenpass.h"

namespace sealengine {

bool COcclusionBuffer::Create(int width, int height, IGraphEngine* engine) {
  // Dropping the old parts first lets a second Create start from nothing. The size is kept only
  // once all three parts are made.
  Release();
  if (!m_quad.Create(0.0f, 0.0f, engine, static_cast<float>(width), static_cast<float>(height)) ||
      !m_target.Create(width, height, kTargetFormatColor, 0, false, engine) ||
      !m_blur.Create(kTargetFormatColor, width, height, kKernel, engine, false, true))
    return false;
  m_width = width;
  m_height = height;
  return true;
}

void COcclusionBuffer::Release() {
  m_blur.Release();
  m_quad.Release();
  m_target.Release();
  m_width = m_height = 0;
}

bool COcclusionBuffer::RestoreQuads() { return m_quad.Restore() && m_blur.RestoreQuad(); }

ITexture* COcclusionBuffer::GetResult() const { return m_blur.GetResult(); }

bool COcclusionBuffer::Draw(IGraphEngine* engine, ITexture* zMap, int zWidth, int zHeight,
                            const SProjection& projection, std::span<const float> settings) {
  if (engine == nullptr || zMap == nullptr)
    return false;
  if (!BeginFullScreenPass(engine, kShaderPassState))
    return false;
  float p[kParameterCount] = {};
  // A settings span of 5 floats fills p[0] and p[1] from floats 3 and 4, and the other four stay
  // 0.
  for (size_t i = 0; i < kParameterCount; ++i)
    if (kFirstParameter + i < settings.size())
      p[i] = settings[kFirstParameter + i];
  // The engine's set-up takes the six parameters before near and far.
  if (!engine->SetupSsao(projection.width, projection.height, projection.fieldOfView, p[0], p[1], p[2], p[3], p[4],
                         p[5], projection.nearZ, projection.farZ, zWidth, zHeight))
    return false;
  if (!DrawFullScreenInto(engine, m_target, zMap, kTargetFilterPoint, m_quad))
    return false;
  // The blur is given the Z map's size, not the size given to Create.
  return m_blur.Apply(engine, m_target.GetTexture(), zWidth, zHeight);
}

bool COcclusionBuffer::Composite(IGraphEngine* engine, int x, int y, uint32_t color, bool debug) {
  ITexture* occlusion = GetResult();
  if (engine == nullptr || occlusion == nullptr)
    return false;
  // The occlusion's own alpha goes through to the blend modes below.
  const SFullScreenSprite sprite{debug ? 0xFFFFFFFFu : (0xFF000000u | (color & 0x00FFFFFFu)), true};
  if (!BeginFullScreenSprite(engine, occlusion, sprite))
    return false;
  common::CInterfacePtr<IViewport> viewport(engine->CreateViewport(), common::AdoptRef);
  if (viewport.IsNull())
    return false;
  viewport->Set(x, y, engine->GetViewWidth(), engine->GetViewHeight(), 0.0f, 1.0f);
  if (!viewport->Apply())
    return false;
  // Keeping the result first means the viewport is restored even when the blend or the draw fails.
  const bool drawn = engine->SetBlendMode(debug ? kDebugCompositeBlend : kCompositeBlend) && m_quad.Draw();
  return viewport->Restore() && drawn;
}

}  // namespace sealengine
