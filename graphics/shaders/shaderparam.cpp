// Shader switch records.
#include "graphics/shaders/shaderparam.h"

#include <tuple>

namespace graphengine {

// Every field but alpha test is copied from the switches; alpha test comes from the caller.
CShaderParam::CShaderParam(const IShaderParam& switches, bool alphaTest)
    : m_shaderLevel(switches.GetShaderLevel()),
      m_kind(switches.GetKind()),
      m_shadowMode(switches.GetShadowMode()),
      m_bumpMode(switches.GetBumpMode()),
      m_fog(switches.GetFog()),
      m_lightMap(switches.GetLightMap()),
      m_z(switches.GetZ()),
      m_lighting(switches.GetLighting()),
      m_softFogEdge(switches.GetSoftFogEdge()),
      m_textureLapping(switches.GetTextureLapping()),
      m_texture(switches.GetTexture()),
      m_debug(switches.GetDebug()),
      m_vertexOperation(switches.GetVertexOperation()),
      m_envMapping(switches.GetEnvMapping()),
      m_specularMode(switches.GetSpecularMode()),
      m_skyDome(switches.GetSkyDome()),
      m_zOffset(switches.GetZOffset()),
      m_grayscale(switches.GetGrayscale()),
      m_edge(switches.GetEdge()),
      m_alphaTest(alphaTest),
      m_drawInstancing(switches.GetDrawInstancing()),
      m_shadeOffG(switches.IsShadeOffG()),
      m_shadeOffW(switches.IsShadeOffW()),
      m_shadeOffTaps(switches.GetShadeOffTaps()) {}

bool CShaderParam::Equals(const CShaderParam& other) const {
  auto fields = [](const CShaderParam& p) {
    // Every field, alpha test included, takes part. A field left out of this list would let two
    // differing switch sets compare equal, so the shader pair would not be rebound.
    return std::tie(p.m_shaderLevel, p.m_kind, p.m_shadowMode, p.m_bumpMode, p.m_fog, p.m_lightMap, p.m_z, p.m_lighting,
                    p.m_softFogEdge, p.m_textureLapping, p.m_texture, p.m_debug, p.m_vertexOperation, p.m_envMapping,
                    p.m_specularMode, p.m_skyDome, p.m_zOffset, p.m_grayscale, p.m_edge, p.m_alphaTest,
                    p.m_drawInstancing, p.m_shadeOffG, p.m_shadeOffW, p.m_shadeOffTaps);
  };
  return fields(*this) == fields(other);
}

// Assigning a default object returns every field to its initializer before level and kind are set,
// so nothing from an earlier draw survives.
void CShaderParam::Reset(int level, int kind) {
  *this = CShaderParam();
  m_shaderLevel = level;
  m_kind = kind;
}

void CShaderParam::SetShadeOff(bool g, bool w, int taps) {
  // The shade-off, depth-of-field and SSAO filters use level 20; bicubic uses 30.
  Reset(20, 2);
  m_shadeOffG = g;
  m_shadeOffW = w;
  m_shadeOffTaps = taps;
}

void CShaderParam::SetDepthOfField() { Reset(20, 3); }

void CShaderParam::SetSsao() { Reset(20, 4); }

void CShaderParam::SetBicubic() { Reset(30, 5); }

}  // namespace graphengine
