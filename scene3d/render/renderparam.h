// The per-frame parameters of 3D drawing: what is the same for every draw
// of a frame (camera, view and projection, scene switches, the light
// parameter values, the Z-map texture) with the embedded shadow-map
// parameters.  The renderer refills it at the start of each frame; the
// shader set-up reads its switches and the graphics engine its matrices and
// values.
//
// The light values are shared with the scene: the render parameter holds a
// share of their owner, so a scene that replaces its light list keeps the
// old values alive until the next refill.
//
// Header-only, over base/ and interfaces/: the screen transitions of the
// graphics engine draw with these parameter sets too.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "base/math3d.h"
#include "interfaces/irenderparam.h"

namespace sealengine {

class CRenderShadowParam : public IRenderShadowParam {
public:
  CRenderShadowParam() { math3d::SetIdentity(shadowMatrix); }
  CRenderShadowParam(float bias, const math3d::SMatrix& matrix, const math3d::S3D& direction, float split)
      : shadowMatrix(matrix),
        shadowBias(bias),
        lightDirection{direction.x, direction.y, direction.z},
        shadowSplit(split) {}
  CRenderShadowParam(const CRenderShadowParam&) = default;
  CRenderShadowParam& operator=(const CRenderShadowParam&) = default;
  ~CRenderShadowParam() override = default;

  const math3d::SMatrix* GetShadowMatrix() const override { return &shadowMatrix; }
  float GetShadowBias() const override { return shadowBias; }
  float GetLightDirectionX() const override { return lightDirection[0]; }
  float GetLightDirectionY() const override { return lightDirection[1]; }
  float GetLightDirectionZ() const override { return lightDirection[2]; }
  float GetShadowSplit() const override { return shadowSplit; }

  math3d::SMatrix shadowMatrix;  // light view x light projection x texture bias
  float shadowBias = 0.0f;
  float lightDirection[3] = {0.0f, 0.0f, 0.0f};
  float shadowSplit = 0.0f;
};

class CRenderParam : public IRenderParam {
public:
  static constexpr int kLightParamCount = 41;

  CRenderParam() {
    math3d::SetIdentity(viewMatrix);
    math3d::SetIdentity(projectionMatrix);
  }
  CRenderParam(const CRenderParam&) = default;
  CRenderParam& operator=(const CRenderParam&) = default;
  ~CRenderParam() override = default;

  // Points at the frame's light values (kLightParamCount floats) and holds a
  // share of their owner; the previous owner's share is released.  Null
  // values hold none: every light value then reads 0.
  void SetLightParams(const float* values, std::shared_ptr<const void> owner) {
    m_lightOwner = std::move(owner);
    m_lightValues = values;
  }
  void SetShadowParam(const CRenderShadowParam& shadow) { shadowParam = shadow; }
  // The scene's debug view mode: 5 shows the plain picture (0); a negative
  // mode leaves the one the parameter had.
  void SetDebugMode(int sceneMode) {
    if (sceneMode == 5)
      debugMode = 0;
    else if (sceneMode >= 0)
      debugMode = sceneMode;
  }

  float GetCameraPositionX() const override { return cameraPosition[0]; }
  float GetCameraPositionY() const override { return cameraPosition[1]; }
  float GetCameraPositionZ() const override { return cameraPosition[2]; }
  const math3d::SMatrix* GetViewMatrix() const override { return &viewMatrix; }
  float GetViewParam0() const override { return viewParam[0]; }
  float GetViewParam1() const override { return viewParam[1]; }
  const math3d::SMatrix* GetProjectionMatrix() const override { return &projectionMatrix; }
  int GetFilterLevel() const override { return filterLevel; }
  const IRenderShadowParam* GetShadowParam() const override { return &shadowParam; }
  int GetFogMode() const override { return fogMode; }
  int GetZMapWidth() const override { return zMapWidth; }
  int GetZMapHeight() const override { return zMapHeight; }
  ITexture* GetZMapTexture() const override { return zMapTexture; }
  int GetLighting() const override { return lighting; }
  int GetLightMap() const override { return lightMap; }
  int GetSpecular() const override { return specular; }
  int GetSoftFogEdge() const override { return softFogEdge; }
  float GetSoftFogEdgeRange() const override { return softFogEdgeRange; }
  bool IsEdgePass() const override { return edgePass != 0; }
  float GetSceneValue0() const override { return sceneValue[0]; }
  float GetSceneValue1() const override { return sceneValue[1]; }
  float GetEdgeColorR() const override { return edgeColor[0]; }
  float GetEdgeColorG() const override { return edgeColor[1]; }
  float GetEdgeColorB() const override { return edgeColor[2]; }
  int GetViewportWidth() const override { return viewportWidth; }
  int GetViewportHeight() const override { return viewportHeight; }
  float GetLightParam(int index) const override {
    // One unsigned test keeps negative indices out as well.
    if (m_lightValues == nullptr || static_cast<unsigned>(index) >= static_cast<unsigned>(kLightParamCount))
      return 0.0f;
    return m_lightValues[index];
  }
  bool IsShadowMap() const override { return shadowMap != 0; }
  float GetShadowDensity() const override { return shadowDensity; }
  int GetDebugMode() const override { return debugMode; }

  const float* GetLightValues() const { return m_lightValues; }

  float cameraPosition[3] = {0.0f, 0.0f, 0.0f};
  math3d::SMatrix viewMatrix;
  float viewParam[2] = {0.0f, 0.0f};
  math3d::SMatrix projectionMatrix;
  int filterLevel = 1;
  CRenderShadowParam shadowParam;
  int fogMode = 0;
  ITexture* zMapTexture = nullptr;  // borrowed
  int zMapWidth = 1;
  int zMapHeight = 1;
  int lighting = 1;
  int lightMap = 0;
  int specular = 0;
  int softFogEdge = 0;
  float softFogEdgeRange = 0.0f;
  uint8_t edgePass = 0;
  float sceneValue[2] = {0.02f, 0.0f};
  float edgeColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // the fourth is not handed on
  int viewportWidth = 0;
  int viewportHeight = 0;
  uint8_t shadowMap = 0;
  float shadowDensity = 0.5f;
  int debugMode = 0;

private:
  const float* m_lightValues = nullptr;
  std::shared_ptr<const void> m_lightOwner;
};

}  // namespace sealengine
