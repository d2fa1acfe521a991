// An off-screen render target of the graphics engine: drawn into between
// Begin and End, sampled like a texture, read back into a surface.  Format
// kinds: 1 R8G8B8A8, 2 R16G16B16A16 float, 3 R16G16 float, 4 R32 float.
// Anti-alias levels 1-4 ask for 2, 4, 8 or 16 samples (reduced to what the
// device offers); End resolves a multisampled target.
#pragma once

#include "interfaces/itexture.h"

class IRenderTexture : public ITexture {
public:
  virtual bool Create(int width, int height, int reserved, int formatKind, int antiAliasLevel, bool reservedFlag) = 0;
  virtual bool Begin() = 0;
  virtual bool End() = 0;
  virtual bool Unbind(int stage) = 0;
  // Copies the pixels into a surface of the same size, row 0 at the top.
  virtual bool ReadBack(ISurface* surface) = 0;

protected:
  ~IRenderTexture() = default;
};
