// The 3D parameter sets the Rotate and PolyExplosion transitions draw
// through the engine's 3D draw set-up: a draw set carrying the screen
// texture, a render set carrying the projection, the near and far planes
// and the target size, and the shader switches derived from both.  Every
// other value is the default a 3D draw starts from (identity matrices, white
// colour, lighting asked for, no light record, no shadow map).
//
// These are the least sets the transitions need, held here until the 3D
// renderer's own parameter sets come; they follow the same defaults and the
// same switch derivation, so the transitions draw alike with either.
#pragma once

#include <array>

#include "base/math3d.h"
#include "interfaces/idrawparam.h"
#include "interfaces/irenderparam.h"
#include "interfaces/ishaderparam.h"

namespace viewtrans {

// A draw set in which only the screen texture can be set; every other getter returns a fixed
// value, so Setup on it gives lighting on, no bump, no specular, no layers and no instancing.
class CTransitionDrawParam final : public IDrawParam {
public:
  CTransitionDrawParam();

  // Returns the member's address, valid only while this object lives.
  const math3d::SMatrix* GetWorldMatrix() const override { return &m_world; }
  IMatrixList* GetMatrixList() const override { return nullptr; }
  IMatrixIndexList* GetMatrixIndexList() const override { return nullptr; }
  uint8_t GetVertexOperation() const override { return 0; }
  // Lighting is asked for; Setup keeps it on only when the render set's GetLighting is above 0 and
  // no sky dome, edge or Z pass rule clears it.
  bool IsLighting() const override { return true; }
  bool IsShadowReceive() const override { return false; }
  float GetShadowFactor() const override { return 1.0f; }
  bool IsZPass() const override { return false; }
  float GetColorR() const override { return 1.0f; }
  float GetColorG() const override { return 1.0f; }
  float GetColorB() const override { return 1.0f; }
  float GetColorA() const override { return 1.0f; }
  float GetAddColorR() const override { return 0.0f; }
  float GetAddColorG() const override { return 0.0f; }
  float GetAddColorB() const override { return 0.0f; }
  float GetAddColorA() const override { return 0.0f; }
  float GetColorFactor() const override { return 1.0f; }
  bool IsSkyDome() const override { return false; }
  // Hands out the borrowed texture; null until the caller sets it.
  ITexture* GetTexture() const override { return texture; }
  ITexture* GetLayerTexture() const override { return nullptr; }
  ITexture* GetNormalTexture() const override { return nullptr; }
  ITexture* GetLayerTexture2() const override { return nullptr; }
  ITexture* GetSpareTexture() const override { return nullptr; }
  ITexture* GetSpareTexture2() const override { return nullptr; }
  ITexture* GetLightMapTexture() const override { return nullptr; }
  uint8_t GetTextureSampler() const override { return 0; }
  uint8_t GetLayerTextureSampler() const override { return 0; }
  uint8_t GetNormalTextureSampler() const override { return 0; }
  uint8_t GetLayerTexture2Sampler() const override { return 0; }
  uint8_t GetSpareTextureSampler() const override { return 0; }
  uint8_t GetSpareTexture2Sampler() const override { return 0; }
  uint8_t GetLightMapTextureSampler() const override { return 0; }
  // Setup copies this into its texture switch; with no texture it also clears light map, env
  // mapping, layers and bump.
  bool HasTexture() const override { return texture != nullptr; }
  // Because this is false, Setup never reads settings[1] for this set and the bump mode stays 0.
  bool IsBumpMapping() const override { return false; }
  float GetParallaxScale() const override { return 0.1f; }
  float GetReliefScale() const override { return 0.1f; }
  bool IsEnvMapping() const override { return false; }
  float GetObjectParam0() const override { return 0.0f; }
  float GetObjectParam1() const override { return 0.0f; }
  float GetTextureParam0() const override { return 1.0f; }
  float GetTextureParam1() const override { return 1.0f; }
  float GetTextureParam2() const override { return 1.0f; }
  float GetTextureParam3() const override { return 1.0f; }
  float GetSpecularColorR() const override { return 1.0f; }
  float GetSpecularColorG() const override { return 1.0f; }
  float GetSpecularColorB() const override { return 1.0f; }
  float GetSpecularColorA() const override { return 1.0f; }
  // A power of 0 keeps Setup's specular switch off whatever the render set says.
  float GetSpecularPower() const override { return 0.0f; }
  bool IsSoftFogEdge() const override { return false; }
  bool IsEdge() const override { return false; }
  bool IsZOffset() const override { return false; }
  float GetGrayscale() const override { return 0.0f; }
  bool IsGrayscale() const override { return false; }
  bool IsOption() const override { return false; }
  // No instances: Setup's instancing switch stays off, and GetInstanceMatrix returns null for any
  // index.
  int GetInstanceCount() const override { return 0; }
  const math3d::SMatrix* GetInstanceMatrix(int) const override { return nullptr; }

  // Public so the caller sets it before Setup and the draw; this class never frees it.
  ITexture* texture = nullptr;  // borrowed

private:
  // Set to identity by the constructor and never changed.
  math3d::SMatrix m_world;
};

// A render set whose projection, near and far planes and target size are public fields the caller
// fills; fog, shadows, light map, specular, soft fog edge, edge pass and debug are fixed off,
// lighting on.
class CTransitionRenderParam final : public IRenderParam {
public:
  CTransitionRenderParam();

  float GetCameraPositionX() const override { return 0.0f; }
  float GetCameraPositionY() const override { return 0.0f; }
  float GetCameraPositionZ() const override { return 0.0f; }
  // Identity view, set in the constructor and never changed.
  const math3d::SMatrix* GetViewMatrix() const override { return &m_view; }
  // View params 0 and 1 carry the near and far planes; both are 0 until the caller sets them.
  float GetViewParam0() const override { return nearPlane; }
  float GetViewParam1() const override { return farPlane; }
  const math3d::SMatrix* GetProjectionMatrix() const override { return &projection; }
  int GetFilterLevel() const override { return 1; }
  const IRenderShadowParam* GetShadowParam() const override { return nullptr; }
  // Fog mode 0 keeps Setup's fog switch off.
  int GetFogMode() const override { return 0; }
  int GetZMapWidth() const override { return 1; }
  int GetZMapHeight() const override { return 1; }
  ITexture* GetZMapTexture() const override { return nullptr; }
  // Lighting 1 lets the draw set's lighting request through Setup.
  int GetLighting() const override { return 1; }
  int GetLightMap() const override { return 0; }
  int GetSpecular() const override { return 0; }
  int GetSoftFogEdge() const override { return 0; }
  // Both soft fog edge getters give 0, and either alone keeps that switch off in Setup.
  float GetSoftFogEdgeRange() const override { return 0.0f; }
  bool IsEdgePass() const override { return false; }
  float GetSceneValue0() const override { return 0.02f; }
  float GetSceneValue1() const override { return 0.0f; }
  float GetEdgeColorR() const override { return 0.0f; }
  float GetEdgeColorG() const override { return 0.0f; }
  float GetEdgeColorB() const override { return 0.0f; }
  // Viewport size comes straight from the public width and height, 0 by default.
  int GetViewportWidth() const override { return width; }
  int GetViewportHeight() const override { return height; }
  float GetLightParam(int) const override { return 0.0f; }  // no light record
  bool IsShadowMap() const override { return false; }
  float GetShadowDensity() const override { return 0.5f; }
  // Debug mode 0 keeps Setup away from its debug pruning rules.
  int GetDebugMode() const override { return 0; }

  // Identity from the constructor until the caller assigns a real projection such as
  // TransitionProjection's.
  math3d::SMatrix projection;
  float nearPlane = 0.0f;
  float farPlane = 0.0f;
  int width = 0;
  int height = 0;

private:
  math3d::SMatrix m_view;
};

// The shader switches of one 3D draw.  Setup derives them from a draw and a
// render set with the render settings (render level, bump mode) as the 3D
// renderer does; false for a render level other than 2 or 3.
class CTransitionShaderParam final : public IShaderParam {
public:
  // settings[0] is the render level and settings[1] the bump mode; higherProfile allows profile 30
  // only when bump, specular or soft fog edge survive the pruning.
  bool Setup(const IDrawParam& draw, const IRenderParam& render, const std::array<int, 2>& settings,
             bool higherProfile);

  // 0 before Setup or after it returned false, otherwise 20 or 30.
  int GetShaderLevel() const override { return m_profile; }
  int GetKind() const override { return 0; }
  bool IsShadowCaster() const override { return false; }
  bool IsShadeOff() const override { return false; }
  bool IsDepthOfField() const override { return false; }
  bool IsSsao() const override { return false; }
  bool IsBicubic() const override { return false; }
  bool GetShadowMode() const override { return m_shadow; }
  // 0 when bump mapping is off or pruned, else settings[1] as given, or 1 after the normal texture
  // fallback.
  int GetBumpMode() const override { return m_bump; }
  bool GetFog() const override { return m_fog; }
  bool GetLightMap() const override { return m_lightMap; }
  bool GetZ() const override { return m_z; }
  bool GetLighting() const override { return m_lighting; }
  bool GetSoftFogEdge() const override { return m_softFogEdge; }
  // 0 to 3, as Setup encodes the two layer textures.
  int GetTextureLapping() const override { return m_lapping; }
  bool GetTexture() const override { return m_texture; }
  int GetDebug() const override { return m_debug; }
  bool GetVertexOperation() const override { return m_vertexOperation; }
  bool GetEnvMapping() const override { return m_envMapping; }
  bool GetSpecularMode() const override { return m_specular; }
  bool GetSkyDome() const override { return m_skyDome; }
  bool GetZOffset() const override { return m_zOffset; }
  bool GetGrayscale() const override { return m_grayscale; }
  bool GetEdge() const override { return m_edge; }
  bool GetDrawInstancing() const override { return m_instancing; }
  bool IsShadeOffG() const override { return false; }
  bool IsShadeOffW() const override { return false; }
  int GetShadeOffTaps() const override { return 0; }

private:
  // Fields keep these in-class defaults until Setup runs; Setup resets them to the same values
  // before deriving.
  int m_profile = 0;
  bool m_shadow = false;
  int m_bump = 0;
  bool m_fog = false, m_lightMap = false, m_z = false, m_lighting = false, m_softFogEdge = false;
  int m_lapping = 0;
  bool m_texture = false;
  int m_debug = 0;
  bool m_vertexOperation = false, m_envMapping = false, m_specular = false, m_skyDome = false, m_zOffset = false,
       m_grayscale = false, m_edge = false, m_instancing = false;
};

}  // namespace viewtrans
