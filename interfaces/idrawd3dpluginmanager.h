// What the 3D engine attaches its draw plug-ins through: the parts engine's
// manager, which hands a plug-in to the sprite of a 3D layer parts.  The
// component supplier answers the parts engine's identifier with it, one
// reference added for the caller.
#pragma once

#include <cstdint>

#include "interfaces/idrawd3dplugin.h"

class IDrawD3DPluginManager : public IInterface {
public:
  // False without a parts of that number; true without effect when its
  // normal state is no 3D layer.
  virtual bool AttachPlugin(int32_t partsNumber, IDrawD3DPlugin* plugin) = 0;
  // Takes the plug-in out of the 3D layer of that number only while the
  // layer draws that very plug-in: a layer since made anew under the number,
  // drawing another, keeps its own.  Answers as AttachPlugin.
  virtual bool DetachPlugin(int32_t partsNumber, IDrawD3DPlugin* plugin) = 0;
  // Takes the plug-in out of the first 3D layer parts that draws it.
  virtual bool ReleasePluginFromParts(IDrawD3DPlugin* plugin) = 0;

protected:
  ~IDrawD3DPluginManager() = default;
};
