// How the main view makes its graphics engine: from what the view knows of
// the window and its sizes.  Tests replace what is made.
#pragma once

#include <cstdint>
#include <functional>

#include "interfaces/igraphengine.h"
#include "interfaces/iwindowservices.h"

namespace mainwindow {

// What the main view hands to a new engine.
struct SGraphEngineCreate {
  uintptr_t window = 0;
  int renderWidth = 0;
  int renderHeight = 0;
  int clientWidth = 0;
  int clientHeight = 0;
  IDXOption* dxOption = nullptr;  // read when the device is created
  bool debugMode = false;
};

// A new engine with one reference.
IGraphEngine* CreateGraphEngine(const SGraphEngineCreate& create);

// Replaces what CreateGraphEngine makes (tests); an empty function restores
// NewDefaultGraphEngine.
void SetGraphEngineFactory(std::function<IGraphEngine*(const SGraphEngineCreate&)> factory);

// The engine CreateGraphEngine makes unless a test installed a factory, with
// one reference: defined by the graphics engine (a stand-in until it lands).
IGraphEngine* NewDefaultGraphEngine(const SGraphEngineCreate& create);

}  // namespace mainwindow
