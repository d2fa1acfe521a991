// How the main view makes its graphics engine: from what the view knows of
// the window and its sizes.  Tests replace what is made.
#pragma once

#include <functional>

#include "graphics/engine/graphenginefactory.h"
#include "interfaces/igraphengine.h"

namespace mainwindow {

// What the main view hands to a new engine: view and back-buffer sizes, the
// window, the display options and the debug mode.
using graphengined3d11::SGraphEngineCreate;

// A new engine with one reference.
IGraphEngine* CreateGraphEngine(const SGraphEngineCreate& create);

// Replaces what CreateGraphEngine makes (tests); an empty function restores
// NewDefaultGraphEngine.
void SetGraphEngineFactory(std::function<IGraphEngine*(const SGraphEngineCreate&)> factory);

// The engine CreateGraphEngine makes unless a test installed a factory, with
// one reference: the graphics engine.
IGraphEngine* NewDefaultGraphEngine(const SGraphEngineCreate& create);

}  // namespace mainwindow
