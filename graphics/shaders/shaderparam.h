// The engine's own copy of a draw's shader switches.  The shader system
// keeps the switches of the selected shader pair in one of these and
// compares the next draw's with them field by field: equal switches need no
// key, no lookup and no binding.  The filter passes fill one themselves.
//
// Alpha test is the one field that IShaderParam does not report: it is the
// engine's alpha-test state at the time of the draw.
#pragma once

#include <cstdint>

#include "interfaces/ishaderparam.h"

namespace graphengine {

class CShaderParam final : public IShaderParam {
public:
  CShaderParam() = default;
  CShaderParam(const IShaderParam& switches, bool alphaTest);

  int GetShaderLevel() const override { return m_shaderLevel; }
  int GetKind() const override { return m_kind; }
  bool IsShadowCaster() const override { return m_kind == 1; }
  bool IsShadeOff() const override { return m_kind == 2; }
  bool IsDepthOfField() const override { return m_kind == 3; }
  bool IsSsao() const override { return m_kind == 4; }
  bool IsBicubic() const override { return m_kind == 5; }
  bool GetShadowMode() const override { return m_shadowMode; }
  int GetBumpMode() const override { return m_bumpMode; }
  bool GetFog() const override { return m_fog; }
  bool GetLightMap() const override { return m_lightMap; }
  bool GetZ() const override { return m_z; }
  bool GetLighting() const override { return m_lighting; }
  bool GetSoftFogEdge() const override { return m_softFogEdge; }
  int GetTextureLapping() const override { return m_textureLapping; }
  bool GetTexture() const override { return m_texture; }
  int GetDebug() const override { return m_debug; }
  bool GetVertexOperation() const override { return m_vertexOperation; }
  bool GetEnvMapping() const override { return m_envMapping; }
  bool GetSpecularMode() const override { return m_specularMode; }
  bool GetSkyDome() const override { return m_skyDome; }
  bool GetZOffset() const override { return m_zOffset; }
  bool GetGrayscale() const override { return m_grayscale; }
  bool GetEdge() const override { return m_edge; }
  bool GetDrawInstancing() const override { return m_drawInstancing; }
  bool IsShadeOffG() const override { return m_shadeOffG; }
  bool IsShadeOffW() const override { return m_shadeOffW; }
  int GetShadeOffTaps() const override { return m_shadeOffTaps; }
  bool GetAlphaTest() const { return m_alphaTest; }

  bool Equals(const CShaderParam& other) const;
  void CopyFrom(const CShaderParam& other) { *this = other; }

  // The switches of the filter passes: each first resets every field.
  void SetShadeOff(bool g, bool w, int taps);
  void SetDepthOfField();
  void SetSsao();
  void SetBicubic();

private:
  void Reset(int level, int kind);

  int32_t m_shaderLevel = 0;
  int32_t m_kind = 0;
  bool m_shadowMode = false;
  int32_t m_bumpMode = 0;
  bool m_fog = false;
  bool m_lightMap = false;
  bool m_z = false;
  bool m_lighting = false;
  bool m_softFogEdge = false;
  int32_t m_textureLapping = 0;
  bool m_texture = false;
  int32_t m_debug = 0;
  bool m_vertexOperation = false;
  bool m_envMapping = false;
  bool m_specularMode = false;
  bool m_skyDome = false;
  bool m_zOffset = false;
  bool m_grayscale = false;
  bool m_edge = false;
  bool m_alphaTest = false;
  bool m_drawInstancing = false;
  bool m_shadeOffG = false;
  bool m_shadeOffW = false;
  int32_t m_shadeOffTaps = 0;
};

}  // namespace graphengine
