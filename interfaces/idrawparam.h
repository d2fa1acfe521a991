// The per-draw parameters of one 3D draw, as the graphics engine's 3D draw
// set-up reads them: world matrix, bone lists, colours, textures and
// material values.  Read-only and not reference counted: the drawing code
// owns the object for the draw, and the textures and lists it points to are
// borrowed.
//
// Matrices are 16 floats row by row, used with row vectors (translation in
// the fourth row).  Colours are floats red, green, blue, alpha in 0..1.  The
// operations keep this order: the engine's constant tables name them by
// their place (D1 = GetWorldMatrix ... D56 = GetInstanceMatrix).
#pragma once

#include <cstdint>

#include "base/math3d.h"

class IMatrixList;
class IMatrixIndexList;
class ITexture;

class IDrawParam {
public:
  virtual const math3d::SMatrix* GetWorldMatrix() const = 0;  // D1
  virtual IMatrixList* GetMatrixList() const = 0;             // D2: bone matrices
  virtual IMatrixIndexList* GetMatrixIndexList() const = 0;   // D3: bone palette
  virtual uint8_t GetVertexOperation() const = 0;             // skinning switch
  virtual bool IsLighting() const = 0;
  virtual bool IsShadowReceive() const = 0;
  virtual float GetShadowFactor() const = 0;  // D7
  virtual bool IsZPass() const = 0;
  virtual float GetColorR() const = 0;  // D9
  virtual float GetColorG() const = 0;
  virtual float GetColorB() const = 0;
  virtual float GetColorA() const = 0;
  virtual float GetAddColorR() const = 0;  // D13
  virtual float GetAddColorG() const = 0;
  virtual float GetAddColorB() const = 0;
  virtual float GetAddColorA() const = 0;
  virtual float GetColorFactor() const = 0;  // D17
  virtual bool IsSkyDome() const = 0;
  virtual ITexture* GetTexture() const = 0;  // stage 0
  virtual ITexture* GetLayerTexture() const = 0;
  virtual ITexture* GetNormalTexture() const = 0;
  virtual ITexture* GetLayerTexture2() const = 0;
  virtual ITexture* GetSpareTexture() const = 0;
  virtual ITexture* GetSpareTexture2() const = 0;
  virtual ITexture* GetLightMapTexture() const = 0;
  virtual uint8_t GetTextureSampler() const = 0;
  virtual uint8_t GetLayerTextureSampler() const = 0;
  virtual uint8_t GetNormalTextureSampler() const = 0;
  virtual uint8_t GetLayerTexture2Sampler() const = 0;
  virtual uint8_t GetSpareTextureSampler() const = 0;
  virtual uint8_t GetSpareTexture2Sampler() const = 0;
  virtual uint8_t GetLightMapTextureSampler() const = 0;
  virtual bool HasTexture() const = 0;
  virtual bool IsBumpMapping() const = 0;
  virtual float GetParallaxScale() const = 0;  // D35
  virtual float GetReliefScale() const = 0;    // D36
  virtual bool IsEnvMapping() const = 0;
  virtual float GetObjectParam0() const = 0;  // D38
  virtual float GetObjectParam1() const = 0;
  virtual float GetTextureParam0() const = 0;  // D40
  virtual float GetTextureParam1() const = 0;
  virtual float GetTextureParam2() const = 0;
  virtual float GetTextureParam3() const = 0;
  virtual float GetSpecularColorR() const = 0;  // D44
  virtual float GetSpecularColorG() const = 0;
  virtual float GetSpecularColorB() const = 0;
  virtual float GetSpecularColorA() const = 0;
  virtual float GetSpecularPower() const = 0;  // D48
  virtual bool IsSoftFogEdge() const = 0;
  virtual bool IsEdge() const = 0;
  virtual bool IsZOffset() const = 0;
  virtual float GetGrayscale() const = 0;  // D52
  virtual bool IsGrayscale() const = 0;
  virtual bool IsOption() const = 0;        // D54
  virtual int GetInstanceCount() const = 0;  // D55
  // Instance matrix `index` (D56); callers keep index below GetInstanceCount.
  virtual const math3d::SMatrix* GetInstanceMatrix(int index) const = 0;
  virtual ~IDrawParam() = default;
};
