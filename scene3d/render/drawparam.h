// The per-draw parameters of one 3D draw.  A draw instance fills one on its
// stack (world matrix, bone lists, colours, textures, material switches)
// and hands it, as IDrawParam, to the shader set-up and the graphics
// engine's 3D draw set-up.  The filling code writes the members directly.
//
// Nothing here is owned: textures and bone lists are borrowed for the draw.
// An instanced draw carries one world matrix per instance (at most
// kMaxInstances a draw; the engine's constants take no more).
//
// Header-only, over base/ and interfaces/: the screen transitions of the
// graphics engine draw with these parameter sets too.
#pragma once

#include <cstdint>
#include <vector>

#include "base/math3d.h"
#include "interfaces/idrawparam.h"

namespace sealengine {

class CDrawParam : public IDrawParam {
public:
  static constexpr int kMaxInstances = 64;

  CDrawParam() { math3d::SetIdentity(worldMatrix); }
  CDrawParam(const CDrawParam&) = default;
  CDrawParam& operator=(const CDrawParam&) = default;
  ~CDrawParam() override = default;

  void SetWorldMatrix(const math3d::SMatrix& matrix) { worldMatrix = matrix; }

  const math3d::SMatrix* GetWorldMatrix() const override { return &worldMatrix; }
  IMatrixList* GetMatrixList() const override { return matrixList; }
  IMatrixIndexList* GetMatrixIndexList() const override { return matrixIndexList; }
  uint8_t GetVertexOperation() const override { return vertexOperation; }
  bool IsLighting() const override { return lighting != 0; }
  bool IsShadowReceive() const override { return shadowReceive != 0; }
  float GetShadowFactor() const override { return shadowFactor; }
  bool IsZPass() const override { return zPass != 0; }
  float GetColorR() const override { return color[0]; }
  float GetColorG() const override { return color[1]; }
  float GetColorB() const override { return color[2]; }
  float GetColorA() const override { return color[3]; }
  float GetAddColorR() const override { return addColor[0]; }
  float GetAddColorG() const override { return addColor[1]; }
  float GetAddColorB() const override { return addColor[2]; }
  float GetAddColorA() const override { return addColor[3]; }
  float GetColorFactor() const override { return colorFactor; }
  bool IsSkyDome() const override { return skyDome != 0; }
  ITexture* GetTexture() const override { return texture; }
  ITexture* GetLayerTexture() const override { return layerTexture; }
  ITexture* GetNormalTexture() const override { return normalTexture; }
  ITexture* GetLayerTexture2() const override { return layerTexture2; }
  ITexture* GetSpareTexture() const override { return spareTexture; }
  ITexture* GetSpareTexture2() const override { return spareTexture2; }
  ITexture* GetLightMapTexture() const override { return lightMapTexture; }
  uint8_t GetTextureSampler() const override { return textureSampler; }
  uint8_t GetLayerTextureSampler() const override { return layerTextureSampler; }
  uint8_t GetNormalTextureSampler() const override { return normalTextureSampler; }
  uint8_t GetLayerTexture2Sampler() const override { return layerTexture2Sampler; }
  uint8_t GetSpareTextureSampler() const override { return spareTextureSampler; }
  uint8_t GetSpareTexture2Sampler() const override { return spareTexture2Sampler; }
  uint8_t GetLightMapTextureSampler() const override { return lightMapTextureSampler; }
  bool HasTexture() const override { return texture != nullptr; }
  bool IsBumpMapping() const override { return bumpMapping != 0; }
  float GetParallaxScale() const override { return parallaxScale; }
  float GetReliefScale() const override { return reliefScale; }
  bool IsEnvMapping() const override { return envMapping != 0; }
  float GetObjectParam0() const override { return objectParam[0]; }
  float GetObjectParam1() const override { return objectParam[1]; }
  float GetTextureParam0() const override { return textureParam[0]; }
  float GetTextureParam1() const override { return textureParam[1]; }
  float GetTextureParam2() const override { return textureParam[2]; }
  float GetTextureParam3() const override { return textureParam[3]; }
  float GetSpecularColorR() const override { return specularColor[0]; }
  float GetSpecularColorG() const override { return specularColor[1]; }
  float GetSpecularColorB() const override { return specularColor[2]; }
  float GetSpecularColorA() const override { return specularColor[3]; }
  float GetSpecularPower() const override { return specularPower; }
  bool IsSoftFogEdge() const override { return softFogEdge != 0; }
  bool IsEdge() const override { return edge != 0; }
  bool IsZOffset() const override { return zOffset != 0; }
  float GetGrayscale() const override { return grayscale; }
  // NaN is not above 0, so it draws in colour.
  bool IsGrayscale() const override { return grayscale > 0.0f; }
  bool IsOption() const override { return option != 0; }
  int GetInstanceCount() const override { return static_cast<int>(instanceMatrices.size()); }
  // Callers keep the index below GetInstanceCount.
  const math3d::SMatrix* GetInstanceMatrix(int index) const override {
    return &instanceMatrices[static_cast<size_t>(index)];
  }

  math3d::SMatrix worldMatrix;
  IMatrixList* matrixList = nullptr;            // bone matrices
  IMatrixIndexList* matrixIndexList = nullptr;  // bone palette
  uint8_t vertexOperation = 0;                  // skinning
  uint8_t lighting = 1;
  uint8_t shadowReceive = 0;
  float shadowFactor = 1.0f;
  uint8_t zPass = 0;
  float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float addColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float colorFactor = 1.0f;
  uint8_t skyDome = 0;
  ITexture* texture = nullptr;          // stage 0
  ITexture* layerTexture = nullptr;     // stage 3
  ITexture* normalTexture = nullptr;    // stage 2
  ITexture* layerTexture2 = nullptr;    // stage 4
  ITexture* spareTexture = nullptr;     // never bound
  ITexture* spareTexture2 = nullptr;    // never bound
  ITexture* lightMapTexture = nullptr;  // stage 1
  // Sampler family of each texture when it is bound: 0 the first, any other
  // value the second.
  uint8_t textureSampler = 0;
  uint8_t layerTextureSampler = 0;
  uint8_t normalTextureSampler = 0;
  uint8_t layerTexture2Sampler = 0;
  uint8_t spareTextureSampler = 0;
  uint8_t spareTexture2Sampler = 0;
  uint8_t lightMapTextureSampler = 0;
  uint8_t bumpMapping = 0;
  float parallaxScale = 0.1f;
  float reliefScale = 0.1f;
  uint8_t envMapping = 0;
  float objectParam[2] = {0.0f, 0.0f};
  float textureParam[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float specularColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float specularPower = 0.0f;
  uint8_t softFogEdge = 0;
  uint8_t edge = 0;
  uint8_t zOffset = 0;
  float grayscale = 0.0f;
  uint8_t option = 0;
  std::vector<math3d::SMatrix> instanceMatrices;
};

}  // namespace sealengine
