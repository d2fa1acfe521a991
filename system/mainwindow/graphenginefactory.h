// How the main view makes its graphics engine: the real engine unless a test
// has put another maker in place.
#pragma once

#include <functional>

#include "graphics/engine/graphenginefactory.h"

class IGraphEngine;

namespace mainwindow {

using graphengined3d11::SGraphEngineCreate;

// A new engine with one reference.
IGraphEngine* CreateGraphEngine(const SGraphEngineCreate& create);

// Replaces what CreateGraphEngine makes (tests); an empty function restores
// the real engine.
void SetGraphEngineFactory(std::function<IGraphEngine*(const SGraphEngineCreate&)> factory);

}  // namespace mainwindow
