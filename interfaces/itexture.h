// A texture of the graphics engine: made from a 32-bit surface (optionally
// with mipmaps), or a render target's picture.  Made through the engine and
// registered there; the engine drops it at the frame purge after its last
// outside reference goes.
#pragma once

#include "base/interface.h"

class ISurface;

class ITexture : public IInterface {
public:
  // Uploads the surface's pixels unchanged (byte 0 is red, byte 3 alpha).
  virtual bool CreateFromSurface(ISurface* surface, bool mipmaps) = 0;
  virtual void ReleaseTexture() = 0;
  virtual bool IsCreated() = 0;
  virtual bool HasColor() = 0;
  virtual bool HasAlpha() = 0;
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  virtual int GetSourceWidth() = 0;
  virtual int GetSourceHeight() = 0;
  // Binds the texture to a pixel stage (0-7) with a sampler of filter kind
  // 0-4 (point, linear, anisotropic 4, 8, 16), clamped or wrapping.
  virtual bool Bind(int stage, int filter, int unused, bool clamp) = 0;

protected:
  ~ITexture() = default;
};
