// The shader switches of one 3D draw: which permutation of the engine's 3D
// shaders it needs.  Setup decides every switch from the draw parameter, the
// render parameter and the renderer's shader settings; SetupCaster gives the
// switches of a shadow-caster draw.  Equal inputs give equal switches (the
// engine changes shaders only when the switches change), and the reserved
// switches stay 0.
//
// Header-only, over interfaces/: the screen transitions of the graphics
// engine draw with these parameter sets too.
#pragma once

#include <cstdint>

#include "interfaces/idrawparam.h"
#include "interfaces/irenderparam.h"
#include "interfaces/ishaderparam.h"
#include "interfaces/itexture.h"

namespace sealengine {

// The renderer's shader settings: the render level (1, 2 or 3; nothing is
// drawn at 1) and the bump mode the render options ask for (0 to 3).
struct SShaderSettings {
  int renderLevel = 0;
  int bumpMode = 0;
};

class CShaderParam : public IShaderParam {
public:
  static constexpr int kProfileLow = 20;
  static constexpr int kProfileHigh = 30;
  static constexpr int kPassNormal = 0;
  static constexpr int kPassShadowCaster = 1;

  CShaderParam() = default;
  CShaderParam(const CShaderParam&) = default;
  CShaderParam& operator=(const CShaderParam&) = default;
  ~CShaderParam() override = default;

  // The switches of a normal draw; false when the render level is neither 2
  // nor 3.  `higherProfile`: the engine supports the higher shader profile.
  inline bool Setup(const IDrawParam& draw, const IRenderParam& render, const SShaderSettings& settings,
                    bool higherProfile);
  // A shadow-caster draw: everything off but skinning and instancing, the
  // lower profile.
  bool SetupCaster(uint8_t vertexOperationSwitch, bool instanced) {
    *this = CShaderParam();
    vertexOperation = vertexOperationSwitch;
    drawInstancing = instanced ? 1 : 0;
    profile = kProfileLow;
    passKind = kPassShadowCaster;
    return true;
  }

  int GetShaderLevel() const override { return profile; }
  int GetKind() const override { return passKind; }
  bool IsShadowCaster() const override { return passKind == 1; }
  bool IsShadeOff() const override { return passKind == 2; }
  bool IsDepthOfField() const override { return passKind == 3; }
  bool IsSsao() const override { return passKind == 4; }
  bool IsBicubic() const override { return passKind == 5; }
  bool GetShadowMode() const override { return shadowMode != 0; }
  int GetBumpMode() const override { return bumpMode; }
  bool GetFog() const override { return fog != 0; }
  bool GetLightMap() const override { return lightMap != 0; }
  bool GetZ() const override { return z != 0; }
  bool GetLighting() const override { return lighting != 0; }
  bool GetSoftFogEdge() const override { return softFogEdge != 0; }
  int GetTextureLapping() const override { return textureLapping; }
  bool GetTexture() const override { return texture != 0; }
  int GetDebug() const override { return debug; }
  bool GetVertexOperation() const override { return vertexOperation != 0; }
  bool GetEnvMapping() const override { return envMapping != 0; }
  bool GetSpecularMode() const override { return specular != 0; }
  bool GetSkyDome() const override { return skyDome != 0; }
  bool GetZOffset() const override { return zOffset != 0; }
  bool GetGrayscale() const override { return grayscale != 0; }
  bool GetEdge() const override { return edge != 0; }
  bool GetDrawInstancing() const override { return drawInstancing != 0; }
  bool IsShadeOffG() const override { return reservedSwitch1 != 0; }
  bool IsShadeOffW() const override { return reservedSwitch2 != 0; }
  int GetShadeOffTaps() const override { return reservedValue; }

  int profile = 0;
  int passKind = 0;
  int shadowMode = 0;
  int bumpMode = 0;  // 0 none, 1 normal map, 2 and 3 the height-based modes
  uint8_t fog = 0;
  uint8_t lightMap = 0;
  uint8_t z = 0;
  uint8_t lighting = 0;
  int softFogEdge = 0;
  int textureLapping = 0;  // 0 none, 1 second layer, 2 both layers, 3 third layer
  int texture = 0;
  int debug = 0;
  uint8_t vertexOperation = 0;
  uint8_t envMapping = 0;
  uint8_t specular = 0;
  uint8_t skyDome = 0;
  uint8_t zOffset = 0;
  uint8_t grayscale = 0;
  uint8_t edge = 0;
  uint8_t drawInstancing = 0;
  uint8_t reservedSwitch1 = 0;
  uint8_t reservedSwitch2 = 0;
  int reservedValue = 0;
};

inline bool CShaderParam::Setup(const IDrawParam& draw, const IRenderParam& render, const SShaderSettings& settings,
                                bool higherProfile) {
  *this = CShaderParam();
  passKind = kPassNormal;
  // What the draw and the frame ask for.
  shadowMode = render.IsShadowMap() && draw.IsShadowReceive();
  if (draw.IsBumpMapping()) {
    bumpMode = settings.bumpMode;
    ITexture* normal = draw.GetNormalTexture();
    // The height-based modes read the height from the normal map's alpha.
    if ((bumpMode == 2 || bumpMode == 3) && (normal == nullptr || !normal->HasAlpha()))
      bumpMode = 1;
  }
  fog = render.GetFogMode() > 0;
  lightMap = render.GetLightMap() > 0 && draw.GetLightMapTexture() != nullptr;
  z = draw.IsZPass();
  lighting = render.GetLighting() > 0 && draw.IsLighting();
  softFogEdge = render.GetSoftFogEdge() > 0 && render.GetSoftFogEdgeRange() != 0.0f && draw.IsSoftFogEdge();
  const bool layer = draw.GetLayerTexture() != nullptr;
  const bool layer2 = draw.GetLayerTexture2() != nullptr;
  textureLapping = layer && layer2 ? 2 : layer ? 1 : layer2 ? 3 : 0;
  texture = draw.HasTexture();
  debug = render.GetDebugMode();
  vertexOperation = draw.GetVertexOperation();
  envMapping = draw.IsEnvMapping();
  specular = render.GetSpecular() > 0 && draw.GetSpecularPower() > 0.0f;
  skyDome = draw.IsSkyDome();
  zOffset = draw.IsZOffset();
  grayscale = draw.IsGrayscale() && draw.GetGrayscale() > 0.0f;
  edge = render.IsEdgePass() && draw.IsEdge();
  drawInstancing = draw.GetInstanceCount() > 0;

  // Made consistent, rule after rule.
  if (skyDome != 0)
    lighting = texture = vertexOperation = envMapping = edge = 0;
  if (softFogEdge != 0)
    bumpMode = 0;
  if (edge != 0)
    lighting = texture = 0;
  if (z != 0) {
    lighting = texture = 0;
    debug = 0;
  }
  if (debug == 2) {
    bumpMode = 0;
    fog = texture = envMapping = specular = softFogEdge = edge = 0;
  } else if (debug == 3 || debug == 4) {
    fog = lightMap = envMapping = specular = softFogEdge = edge = 0;
  }
  if (lighting == 0) {
    fog = specular = 0;
    bumpMode = 0;
  }
  if (texture == 0) {
    lightMap = envMapping = 0;
    textureLapping = 0;
    bumpMode = 0;
  }

  if (settings.renderLevel != 2 && settings.renderLevel != 3)
    return false;
  profile = higherProfile && (bumpMode >= 1 || specular != 0 || softFogEdge != 0) ? kProfileHigh : kProfileLow;
  if (profile == kProfileLow) {
    bumpMode = 0;
    specular = 0;
    softFogEdge = 0;
  }
  return true;
}

}  // namespace sealengine
