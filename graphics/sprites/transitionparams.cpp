// The transitions' 3D parameter sets.
#include "graphics/sprites/transitionparams.h"

#include "interfaces/itexture.h"

namespace viewtrans {

// m_world is private and assigned only here, so GetWorldMatrix always hands out an identity
// matrix.
CTransitionDrawParam::CTransitionDrawParam() { math3d::SetIdentity(m_world); }

// Both start as identity; callers replace the public projection, while m_view, private and set
// only here, stays identity.
CTransitionRenderParam::CTransitionRenderParam() {
  math3d::SetIdentity(projection);
  math3d::SetIdentity(m_view);
}

// Assigning a fresh object first clears every switch, so an instance reused across draws carries
// nothing over; the pruning rules below then run in order, each seeing what earlier ones cleared.
bool CTransitionShaderParam::Setup(const IDrawParam& draw, const IRenderParam& render,
                                   const std::array<int, 2>& settings, bool higherProfile) {
  *this = CTransitionShaderParam();
  m_shadow = render.IsShadowMap() && draw.IsShadowReceive();
  if (draw.IsBumpMapping()) {
    m_bump = settings[1];
    ITexture* normal = draw.GetNormalTexture();
    // Bump modes 2 and 3 fall back to 1 unless there is a normal texture that has alpha.
    if ((m_bump == 2 || m_bump == 3) && (normal == nullptr || !normal->HasAlpha()))
      m_bump = 1;
  }
  m_fog = render.GetFogMode() > 0;
  m_lightMap = render.GetLightMap() > 0 && draw.GetLightMapTexture() != nullptr;
  m_z = draw.IsZPass();
  m_lighting = render.GetLighting() > 0 && draw.IsLighting();
  m_softFogEdge = render.GetSoftFogEdge() > 0 && render.GetSoftFogEdgeRange() != 0.0f && draw.IsSoftFogEdge();
  const bool layer = draw.GetLayerTexture() != nullptr, layer2 = draw.GetLayerTexture2() != nullptr;
  // Both layer textures give 2, only the first 1, only the second 3, none 0.
  m_lapping = layer && layer2 ? 2 : layer ? 1 : layer2 ? 3 : 0;
  m_texture = draw.HasTexture();
  m_debug = render.GetDebugMode();
  m_vertexOperation = draw.GetVertexOperation() != 0;
  m_envMapping = draw.IsEnvMapping();
  m_specular = render.GetSpecular() > 0 && draw.GetSpecularPower() > 0.0f;
  m_skyDome = draw.IsSkyDome();
  m_zOffset = draw.IsZOffset();
  m_grayscale = draw.IsGrayscale() && draw.GetGrayscale() > 0.0f;
  m_edge = render.IsEdgePass() && draw.IsEdge();
  m_instancing = draw.GetInstanceCount() > 0;
  // The switches made consistent, rule after rule.
  if (m_skyDome)
    m_lighting = m_texture = m_vertexOperation = m_envMapping = m_edge = false;
  if (m_softFogEdge)
    m_bump = 0;
  if (m_edge)
    m_lighting = m_texture = false;
  if (m_z) {
    m_lighting = m_texture = false;
    m_debug = 0;
  }
  if (m_debug == 2) {
    m_bump = 0;
    m_fog = m_texture = m_envMapping = m_specular = m_softFogEdge = m_edge = false;
  } else if (m_debug == 3 || m_debug == 4) {
    m_fog = m_lightMap = m_envMapping = m_specular = m_softFogEdge = m_edge = false;
  }
  if (!m_lighting) {
    m_fog = m_specular = false;
    m_bump = 0;
  }
  if (!m_texture) {
    m_lightMap = m_envMapping = false;
    m_lapping = 0;
    m_bump = 0;
  }
  // An unsupported render level returns false with m_profile still 0 from the reset.
  if (settings[0] != 2 && settings[0] != 3)
    return false;
  // Example: the transition sets leave bump, specular and soft fog edge off, so the profile is 20
  // even with higherProfile set.
  m_profile = higherProfile && (m_bump >= 1 || m_specular || m_softFogEdge) ? 30 : 20;
  if (m_profile == 20) {
    m_bump = 0;
    m_specular = m_softFogEdge = false;
  }
  return true;
}

}  // namespace viewtrans
