// A 3D draw plug-in: the scene of a 3D layer, drawn in the place of the
// layer's sprite inside the sprite engine's view.  The 3D engine implements
// it; the parts engine attaches it to the layer's sprite.
#pragma once

#include "base/interface.h"

class IDrawD3DPlugin : public IInterface {
public:
  // Prepares the scene for this frame; true when there is nothing to build.
  virtual bool Build() = 0;
  // Draws the scene into the bound render target; false after reporting its
  // own error.
  virtual bool Draw() = 0;

protected:
  ~IDrawD3DPlugin() = default;
};
