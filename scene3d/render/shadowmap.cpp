// The shadow map's caster binding.
#include "scene3d/render/shadowmap.h"

#include "interfaces/itexture.h"
#include "scene3d/render/drawparam.h"
#include "scene3d/render/renderparam.h"
#include "scene3d/render/shaderparam.h"

namespace sealengine {

CShadowMap::CShadowMap(IGraphEngine* engine) : m_engine(engine) {
  math3d::SetIdentity(lightView);
  math3d::SetIdentity(lightProjection);
}

bool CShadowMap::BindCasterShader(const math3d::SMatrix& world, uint8_t vertexOperation, bool instanced,
                                  IMatrixList* bones, IMatrixIndexList* palette, CDrawParam& draw) {
  IGraphEngine* engine = m_engine.Get();
  if (engine == nullptr)
    return false;
  CRenderParam light;
  light.viewMatrix = lightView;
  light.projectionMatrix = lightProjection;
  draw.vertexOperation = vertexOperation;
  if (!instanced)
    draw.worldMatrix = world;
  draw.matrixList = bones;
  draw.matrixIndexList = palette;
  CShaderParam switches;
  switches.SetupCaster(vertexOperation, instanced);
  ITexture* base = draw.GetTexture();
  if (base == nullptr) {
    engine->SetAlphaTest(false, 0);
  } else if (base->HasAlpha()) {
    // Cut-out casters keep their holes in the shadow.
    engine->SetAlphaTest(true, kCasterAlphaReference);
    if (!base->Bind(0, 0, 0, draw.GetTextureSampler() != 0))
      return false;
  }
  return engine->SetupDraw(&light, &draw, &switches);
}

bool CShadowMap::EndCasterDraw() {
  IGraphEngine* engine = m_engine.Get();
  if (engine == nullptr || !engine->EndShaderUse())
    return false;
  engine->SetAlphaTest(false, 0);
  return true;
}

}  // namespace sealengine
