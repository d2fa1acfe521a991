// The per-view parameters of 3D drawing, as the graphics engine's 3D draw
// set-up reads them: camera, view and projection, scene switches, the light
// parameter values and the shadow map.  Read-only and not reference counted.
//
// Matrices are 16 floats row by row, used with row vectors.  The operations
// keep this order: the engine's constant tables name them by their place
// (R1 = GetCameraPositionX ... R30 = GetDebugMode).
#pragma once

#include "base/math3d.h"

class ITexture;

// The shadow map of a view: the matrix from world space to the shadow map's
// texture space, its bias and the light's direction.
class IRenderShadowParam {
public:
  virtual const math3d::SMatrix* GetShadowMatrix() const = 0;
  virtual float GetShadowBias() const = 0;
  virtual float GetLightDirectionX() const = 0;
  virtual float GetLightDirectionY() const = 0;
  virtual float GetLightDirectionZ() const = 0;
  virtual float GetShadowSplit() const = 0;
  virtual ~IRenderShadowParam() = default;
};

class IRenderParam {
public:
  virtual float GetCameraPositionX() const = 0;  // R1
  virtual float GetCameraPositionY() const = 0;
  virtual float GetCameraPositionZ() const = 0;
  virtual const math3d::SMatrix* GetViewMatrix() const = 0;  // R4
  virtual float GetViewParam0() const = 0;
  virtual float GetViewParam1() const = 0;                         // R6
  virtual const math3d::SMatrix* GetProjectionMatrix() const = 0;  // R7
  virtual int GetFilterLevel() const = 0;
  // R9: null when the view has no shadow map.
  virtual const IRenderShadowParam* GetShadowParam() const = 0;
  virtual int GetFogMode() const = 0;
  virtual int GetZMapWidth() const = 0;   // R11
  virtual int GetZMapHeight() const = 0;  // R12
  virtual ITexture* GetZMapTexture() const = 0;
  virtual int GetLighting() const = 0;
  virtual int GetLightMap() const = 0;
  virtual int GetSpecular() const = 0;
  virtual int GetSoftFogEdge() const = 0;
  virtual float GetSoftFogEdgeRange() const = 0;  // R18
  virtual bool IsEdgePass() const = 0;
  virtual float GetSceneValue0() const = 0;  // R20
  virtual float GetSceneValue1() const = 0;  // R21
  virtual float GetEdgeColorR() const = 0;   // R22
  virtual float GetEdgeColorG() const = 0;
  virtual float GetEdgeColorB() const = 0;
  virtual int GetViewportWidth() const = 0;
  virtual int GetViewportHeight() const = 0;
  // R27: value `index` (0-40) of the light parameter record; 0.0 for any
  // other index and when the view holds no record.
  virtual float GetLightParam(int index) const = 0;
  virtual bool IsShadowMap() const = 0;
  virtual float GetShadowDensity() const = 0;  // R29
  virtual int GetDebugMode() const = 0;
  virtual ~IRenderParam() = default;
};
