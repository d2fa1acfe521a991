// A screen transition as the sprite engine's view drives it: two render
// targets (the new screen in the first, the old one in the second) and an
// effect that draws them onto the frame at a progress from 0.0 to 1.0.
//
// The view asks IsRunning each build and draw; while it answers true the
// view draws both of its lists into the targets and lets the transition
// draw the effect, otherwise it draws its current list straight onto the
// frame.  Main thread only.
#pragma once

#include "base/interface.h"

class IGraphEngine;

class IViewTransition : public IInterface {
public:
  // True at once when targets of this size and option exist.
  virtual bool CreateTargets(IGraphEngine* engine, int width, int height, int option) = 0;
  // Starts the effect of a type code 1-60; false while one runs.
  virtual bool SelectEffect(int typeCode) = 0;
  // False when nothing runs.
  virtual bool EndEffect() = 0;
  // Each begin clears its target to transparent black; false unless running.
  virtual bool BeginFirstTarget(IGraphEngine* engine) = 0;
  virtual bool EndFirstTarget() = 0;
  virtual bool BeginSecondTarget(IGraphEngine* engine) = 0;
  virtual bool EndSecondTarget() = 0;
  virtual bool DrawEffect(IGraphEngine* engine) = 0;
  virtual bool IsRunning() = 0;
  // Held to 0..1; NaN counts as 0.
  virtual void SetProgress(float progress) = 0;

protected:
  ~IViewTransition() = default;
};

namespace viewtrans {

// A new transition object with no effect running (one reference), or null.
IViewTransition* CreateViewTransition();

}  // namespace viewtrans
