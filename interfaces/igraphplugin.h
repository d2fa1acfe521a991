// A draw plug-in of the graphics engine: something that draws every frame
// (the sprite engine, the 3D engine).  The engine calls each registered
// plug-in in registration order: Prepare before the frame, Draw inside it.
// The engine holds plain pointers: a plug-in removes itself before it goes.
#pragma once

#include "base/interface.h"

class IGraphPlugin : public IInterface {
public:
  // Before the frame; false ends the frame's preparation.
  virtual bool Prepare() = 0;
  // Inside the frame, with the frame's target bound; false ends the drawing.
  virtual bool Draw() = 0;
  // Releases everything the plug-in holds of the engine.
  virtual void Detach() = 0;
  // The plug-in has something to draw.
  virtual bool IsActive() = 0;

protected:
  ~IGraphPlugin() = default;
};
