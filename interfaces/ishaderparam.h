// The shader switches of one 3D draw, as the 3D renderer reports them: which
// permutation of the engine's 3D shaders the draw needs.  Not reference
// counted: the renderer owns the object for the draw.
#pragma once

class IShaderParam {
public:
  virtual int GetShaderLevel() const = 0;  // 20 or 30; carried along only
  // 0 3D model, 1 shadow-map caster, 2 shade-off, 3 depth of field, 4 SSAO,
  // 5 bicubic.
  virtual int GetKind() const = 0;
  virtual bool IsShadowCaster() const = 0;
  virtual bool IsShadeOff() const = 0;
  virtual bool IsDepthOfField() const = 0;
  virtual bool IsSsao() const = 0;
  virtual bool IsBicubic() const = 0;
  virtual bool GetShadowMode() const = 0;
  virtual int GetBumpMode() const = 0;  // 0-3
  virtual bool GetFog() const = 0;
  virtual bool GetLightMap() const = 0;
  virtual bool GetZ() const = 0;
  virtual bool GetLighting() const = 0;
  virtual bool GetSoftFogEdge() const = 0;
  virtual int GetTextureLapping() const = 0;  // 0-3
  virtual bool GetTexture() const = 0;
  virtual int GetDebug() const = 0;  // 0-7
  virtual bool GetVertexOperation() const = 0;
  virtual bool GetEnvMapping() const = 0;
  virtual bool GetSpecularMode() const = 0;
  virtual bool GetSkyDome() const = 0;
  virtual bool GetZOffset() const = 0;
  virtual bool GetGrayscale() const = 0;
  virtual bool GetEdge() const = 0;
  virtual bool GetDrawInstancing() const = 0;
  virtual bool IsShadeOffG() const = 0;
  virtual bool IsShadeOffW() const = 0;
  virtual int GetShadeOffTaps() const = 0;
  virtual ~IShaderParam() = default;
};
