// A viewport of the graphics engine that can be applied and undone: Apply
// keeps the viewport in force and sets its own; Restore puts the kept one
// back.
#pragma once

#include "base/interface.h"

class IViewport : public IInterface {
public:
  // False when already applied.
  virtual bool Apply() = 0;
  virtual bool Restore() = 0;
  virtual int GetLeft() = 0;
  virtual int GetTop() = 0;
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  virtual float GetMinDepth() = 0;
  virtual float GetMaxDepth() = 0;
  virtual void Set(int left, int top, int width, int height, float minDepth, float maxDepth) = 0;

protected:
  ~IViewport() = default;
};
