// The shader binder and the render context's shader binding.
#include "scene3d/render/shaderbinder.h"

#include <utility>

#include "interfaces/idrawparam.h"
#include "interfaces/irenderparam.h"
#include "interfaces/itexture.h"

namespace sealengine {

// The higher-profile answer is asked for once and cached, so every Bind uses the same value.
CShaderBinder::CShaderBinder(IGraphEngine* engine) : m_engine(engine) {
  if (m_engine) {
    // The second capability query: render level 3, the higher profile.
    m_higherProfile = m_engine->QueryCapability2();
    m_engine->EndShaderUse();
  }
}

bool CShaderBinder::Bind(IDrawParam& draw, IRenderParam& render, const SShaderSettings& settings) {
  IGraphEngine* engine = m_engine.Get();
  if (engine == nullptr)
    return false;
  // The switches are rebuilt for each draw; Setup fails for any render level other than 2 or 3.
  CShaderParam switches;
  if (!switches.Setup(draw, render, settings, m_higherProfile))
    return false;
  // Each step runs only if the previous one succeeded.
  if (!engine->SetupDraw(&render, &draw, &switches))
    return false;
  if (!BindTextures(draw, render))
    return false;
  // The final switches are tested, and Setup clears soft fog edge at the lower profile, so the Z
  // map is bound only when the shader reads it.
  if (switches.GetSoftFogEdge()) {
    ITexture* zMap = render.GetZMapTexture();
    if (zMap == nullptr || !zMap->Bind(kZMapStage, 0, 0, true))
      return false;
  }
  return true;
}

int CShaderBinder::GetFilterLevel(const IRenderParam& render) {
  int level = render.GetFilterLevel();
  IGraphEngine* engine = m_engine.Get();
  // Levels below 2, or any level without an engine, are returned unchanged.
  if (engine == nullptr || level < 2)
    return level;
  if (!engine->IsAnisotropicFilterSupported())
    return 1;
  const int maximum = engine->GetMaxAnisotropy();
  // For example, level 4 with a maximum of 8 drops to 3 and returns 3; with a maximum of 2 it
  // returns 1.
  if (level == 4) {
    if (maximum >= 16)
      return 4;
    level = 3;
  }
  if (level == 3)
    return maximum >= 8 ? 3 : maximum >= 4 ? 2 : 1;
  if (level == 2)
    return maximum >= 4 ? 2 : 1;
  // Levels above 4 are returned as they are.
  return level;
}

bool CShaderBinder::BindTextures(const IDrawParam& draw, const IRenderParam& render) {
  const int filter = GetFilterLevel(render);
  const struct {
    ITexture* texture;
    int stage;
    uint8_t sampler;
  } stages[] = {
      {draw.GetTexture(), kBaseStage, draw.GetTextureSampler()},
      {draw.GetLightMapTexture(), kLightMapStage, draw.GetLightMapTextureSampler()},
      {draw.GetNormalTexture(), kNormalStage, draw.GetNormalTextureSampler()},
      {draw.GetLayerTexture(), kLayerStage, draw.GetLayerTextureSampler()},
      {draw.GetLayerTexture2(), kLayer2Stage, draw.GetLayerTexture2Sampler()},
  };
  for (const auto& stage : stages) {
    // The sampler family is the clamp flag: 0 wraps, any other value clamps.
    if (stage.texture != nullptr && !stage.texture->Bind(stage.stage, filter, 0, stage.sampler != 0))
      return false;
  }
  return true;
}

void CShaderBinder::Release() {
  if (IGraphEngine* engine = m_engine.Get())
    engine->EndShaderUse();
  // After this the engine pointer is null, so a second call skips EndShaderUse.
  m_engine.Release();
}

// The binder's Release runs before the context's members go.
CRenderContext::~CRenderContext() { SetShaderBinder(nullptr); }

bool CRenderContext::BindShader(IDrawParam& draw) {
  return m_binder != nullptr && m_binder->Bind(draw, *this, shaderSettings);
}

void CRenderContext::SetShaderBinder(std::unique_ptr<CShaderBinder> binder) {
  // The old binder ends its shader use before the new one takes over.
  if (m_binder)
    m_binder->Release();
  m_binder = std::move(binder);
}

}  // namespace sealengine
