// Fakes of the 3D parameter objects the graphics engine's 3D draw set-up
// reads: every answer is a public member, set by the test.  Defaults are a
// plain draw: identity matrices, white colour, lighting on, no textures, no
// light record (every light value 0), no shadow map.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/math3d.h"
#include "interfaces/idrawparam.h"
#include "interfaces/imatrixlist.h"
#include "interfaces/irenderparam.h"
#include "interfaces/ishaderparam.h"

namespace testsupport {

// The identity matrix; it is the default of every matrix member in the fakes below.
math3d::SMatrix IdentityMatrix();
// A row-vector matrix from 16 floats row by row.
math3d::SMatrix MatrixOf(const std::array<float, 16>& values);
// Translation, uniform scale and the left-handed perspective projection
// (horizontal field of view in degrees, depth 0 at near to 1 at far).
math3d::SMatrix Translation(float x, float y, float z);
// Scales x, y and z alike by s and leaves the w diagonal at 1.
math3d::SMatrix Scaling(float s);
math3d::SMatrix Perspective(float fovDegrees, float aspect, float nearPlane, float farPlane);

// The light record's defaults (41 values).
std::array<float, 41> DefaultLightParams();

// Shadow answers, reached only through CFakeRenderParam::GetShadowParam. The matrix getter returns
// a pointer into this object, so that pointer lives as long as the fake. The default light
// direction points straight down (0, −1, 0).
class CFakeShadowParam final : public IRenderShadowParam {
public:
  const math3d::SMatrix* GetShadowMatrix() const override { return &matrix; }
  float GetShadowBias() const override { return bias; }
  float GetLightDirectionX() const override { return direction[0]; }
  float GetLightDirectionY() const override { return direction[1]; }
  float GetLightDirectionZ() const override { return direction[2]; }
  float GetShadowSplit() const override { return split; }

  math3d::SMatrix matrix = IdentityMatrix();
  float bias = 0.0f;
  float direction[3] = {0.0f, -1.0f, 0.0f};
  float split = 0.0f;
};

// Scene-wide answers. Each getter returns its member as it stands, and the matrix getters hand out
// pointers into the fake itself. Defaults worth knowing are filter level 1, lighting 1, a 1×1 z
// map with no texture, and a 0×0 viewport.
class CFakeRenderParam final : public IRenderParam {
public:
  float GetCameraPositionX() const override { return camera[0]; }
  float GetCameraPositionY() const override { return camera[1]; }
  float GetCameraPositionZ() const override { return camera[2]; }
  const math3d::SMatrix* GetViewMatrix() const override { return &view; }
  float GetViewParam0() const override { return viewParam0; }
  float GetViewParam1() const override { return viewParam1; }
  const math3d::SMatrix* GetProjectionMatrix() const override { return &projection; }
  int GetFilterLevel() const override { return filterLevel; }
  // Null unless hasShadow is set. A test can fill `shadow` ahead of time and switch the shadow
  // path on or off with the flag alone; the returned pointer lives as long as this fake.
  const IRenderShadowParam* GetShadowParam() const override { return hasShadow ? &shadow : nullptr; }
  int GetFogMode() const override { return fogMode; }
  int GetZMapWidth() const override { return zMapWidth; }
  int GetZMapHeight() const override { return zMapHeight; }
  // zMapTexture is a borrowed pointer that the fake neither owns nor releases.
  ITexture* GetZMapTexture() const override { return zMapTexture; }
  int GetLighting() const override { return lighting; }
  int GetLightMap() const override { return lightMap; }
  int GetSpecular() const override { return specular; }
  int GetSoftFogEdge() const override { return softFogEdge; }
  float GetSoftFogEdgeRange() const override { return softFogEdgeRange; }
  bool IsEdgePass() const override { return edgePass; }
  float GetSceneValue0() const override { return sceneValue0; }
  float GetSceneValue1() const override { return sceneValue1; }
  float GetEdgeColorR() const override { return edgeColor[0]; }
  float GetEdgeColorG() const override { return edgeColor[1]; }
  float GetEdgeColorB() const override { return edgeColor[2]; }
  int GetViewportWidth() const override { return viewportWidth; }
  int GetViewportHeight() const override { return viewportHeight; }
  // An index outside 0..40, or no light record, answers 0 rather than failing. With light set to
  // DefaultLightParams(), index 2 gives 0.22 and index 41 gives 0.
  float GetLightParam(int index) const override {
    return light && index >= 0 && index <= 40 ? (*light)[static_cast<size_t>(index)] : 0.0f;
  }
  bool IsShadowMap() const override { return shadowMap; }
  float GetShadowDensity() const override { return shadowDensity; }
  int GetDebugMode() const override { return debugMode; }

  float camera[3] = {0.0f, 0.0f, 0.0f};
  math3d::SMatrix view = IdentityMatrix();
  float viewParam0 = 0.0f;
  float viewParam1 = 0.0f;
  math3d::SMatrix projection = IdentityMatrix();
  int filterLevel = 1;
  bool hasShadow = false;
  CFakeShadowParam shadow;
  int fogMode = 0;
  int zMapWidth = 1;
  int zMapHeight = 1;
  ITexture* zMapTexture = nullptr;
  int lighting = 1, lightMap = 0, specular = 0, softFogEdge = 0;
  float softFogEdgeRange = 0.0f;
  bool edgePass = false;
  float sceneValue0 = 0.02f;
  float sceneValue1 = 0.0f;
  float edgeColor[3] = {0.0f, 0.0f, 0.0f};
  int viewportWidth = 0, viewportHeight = 0;
  std::optional<std::array<float, 41>> light;  // no record: every value 0
  bool shadowMap = false;
  float shadowDensity = 0.5f;
  int debugMode = 0;
};

// Bone matrices. Get answers null outside 0..Count()−1, and its pointers into `matrices` stay
// valid only until that vector is resized.
class CFakeMatrixList final : public IMatrixList {
public:
  int32_t Count() const override { return static_cast<int32_t>(matrices.size()); }
  const math3d::SMatrix* Get(int32_t i) const override {
    return i >= 0 && i < Count() ? &matrices[static_cast<size_t>(i)] : nullptr;
  }
  std::vector<math3d::SMatrix> matrices;
};

class CFakeMatrixIndexList final : public IMatrixIndexList {
public:
  int32_t Count() const override { return static_cast<int32_t>(indices.size()); }
  // An out-of-range index answers 0, which is also a real index, so a miss cannot be told from an
  // entry of 0 by the value alone.
  int32_t Get(int32_t i) const override { return i >= 0 && i < Count() ? indices[static_cast<size_t>(i)] : 0; }
  std::vector<int32_t> indices;
};

// Per-draw answers. bones and palette are borrowed pointers the fake neither owns nor frees, so
// the objects they point to must outlive the draw. Every texture slot but the main one is always
// null and every sampler is 0, so HasTexture depends only on `texture`.
class CFakeDrawParam final : public IDrawParam {
public:
  const math3d::SMatrix* GetWorldMatrix() const override { return &world; }
  IMatrixList* GetMatrixList() const override { return bones; }
  IMatrixIndexList* GetMatrixIndexList() const override { return palette; }
  uint8_t GetVertexOperation() const override { return vertexOperation; }
  bool IsLighting() const override { return lighting; }
  bool IsShadowReceive() const override { return shadowReceive; }
  float GetShadowFactor() const override { return shadowFactor; }
  bool IsZPass() const override { return zPass; }
  float GetColorR() const override { return color[0]; }
  float GetColorG() const override { return color[1]; }
  float GetColorB() const override { return color[2]; }
  float GetColorA() const override { return color[3]; }
  float GetAddColorR() const override { return addColor[0]; }
  float GetAddColorG() const override { return addColor[1]; }
  float GetAddColorB() const override { return addColor[2]; }
  float GetAddColorA() const override { return addColor[3]; }
  float GetColorFactor() const override { return colorFactor; }
  bool IsSkyDome() const override { return skyDome; }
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
  bool HasTexture() const override { return texture != nullptr; }
  bool IsBumpMapping() const override { return false; }
  float GetParallaxScale() const override { return parallaxScale; }
  float GetReliefScale() const override { return reliefScale; }
  bool IsEnvMapping() const override { return false; }
  float GetObjectParam0() const override { return objectParams[0]; }
  float GetObjectParam1() const override { return objectParams[1]; }
  float GetTextureParam0() const override { return textureParams[0]; }
  float GetTextureParam1() const override { return textureParams[1]; }
  float GetTextureParam2() const override { return textureParams[2]; }
  float GetTextureParam3() const override { return textureParams[3]; }
  float GetSpecularColorR() const override { return specularColor[0]; }
  float GetSpecularColorG() const override { return specularColor[1]; }
  float GetSpecularColorB() const override { return specularColor[2]; }
  float GetSpecularColorA() const override { return specularColor[3]; }
  float GetSpecularPower() const override { return specularPower; }
  bool IsSoftFogEdge() const override { return false; }
  bool IsEdge() const override { return false; }
  bool IsZOffset() const override { return false; }
  float GetGrayscale() const override { return grayscale; }
  // Grayscale counts as on only when its amount is above 0, so setting `grayscale` alone switches
  // it; 0 or a negative amount counts as off.
  bool IsGrayscale() const override { return grayscale > 0.0f; }
  bool IsOption() const override { return option; }
  int GetInstanceCount() const override { return static_cast<int>(instances.size()); }
  // `index` must lie in 0..GetInstanceCount()−1; it is not range-checked here, unlike the matrix
  // and index lists.
  const math3d::SMatrix* GetInstanceMatrix(int index) const override {
    return &instances[static_cast<size_t>(index)];
  }

  math3d::SMatrix world = IdentityMatrix();
  IMatrixList* bones = nullptr;
  IMatrixIndexList* palette = nullptr;
  uint8_t vertexOperation = 0;
  bool lighting = true;
  bool shadowReceive = false;
  float shadowFactor = 1.0f;
  bool zPass = false;
  float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float addColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float colorFactor = 1.0f;
  bool skyDome = false;
  ITexture* texture = nullptr;
  float parallaxScale = 0.1f, reliefScale = 0.1f;
  float objectParams[2] = {0.0f, 0.0f};
  float textureParams[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float specularColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float specularPower = 0.0f;
  float grayscale = 0.0f;
  bool option = false;
  std::vector<math3d::SMatrix> instances;
};

// Shader switches with every answer settable.
class CFakeShaderParam final : public IShaderParam {
public:
  // `kind` selects at most one special pass: 1 shadow caster, 2 shade-off, 3 depth of field, 4
  // SSAO, 5 bicubic. Any other value, including the default 0, answers false to all five.
  int GetShaderLevel() const override { return level; }
  int GetKind() const override { return kind; }
  bool IsShadowCaster() const override { return kind == 1; }
  bool IsShadeOff() const override { return kind == 2; }
  bool IsDepthOfField() const override { return kind == 3; }
  bool IsSsao() const override { return kind == 4; }
  bool IsBicubic() const override { return kind == 5; }
  bool GetShadowMode() const override { return shadow; }
  int GetBumpMode() const override { return bump; }
  bool GetFog() const override { return fog; }
  bool GetLightMap() const override { return lightMap; }
  bool GetZ() const override { return z; }
  bool GetLighting() const override { return lighting; }
  bool GetSoftFogEdge() const override { return softFog; }
  int GetTextureLapping() const override { return lapping; }
  bool GetTexture() const override { return texture; }
  int GetDebug() const override { return debug; }
  bool GetVertexOperation() const override { return vertexOp; }
  bool GetEnvMapping() const override { return envMap; }
  bool GetSpecularMode() const override { return specular; }
  bool GetSkyDome() const override { return skyDome; }
  bool GetZOffset() const override { return zOffset; }
  bool GetGrayscale() const override { return grayscale; }
  bool GetEdge() const override { return edge; }
  bool GetDrawInstancing() const override { return instancing; }
  // g, w and taps are read independently of `kind`, so they answer as set even when IsShadeOff is
  // false.
  bool IsShadeOffG() const override { return g; }
  bool IsShadeOffW() const override { return w; }
  int GetShadeOffTaps() const override { return taps; }

  // The defaults are shader level 20 with every switch off and every mode and count at 0.
  int level = 20, kind = 0, bump = 0, lapping = 0, debug = 0, taps = 0;
  bool shadow = false, fog = false, lightMap = false, z = false, lighting = false, softFog = false, texture = false,
       vertexOp = false, envMap = false, specular = false, skyDome = false, zOffset = false, grayscale = false,
       edge = false, instancing = false, g = false, w = false;
};

}  // namespace testsupport
