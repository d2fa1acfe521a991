// The "PartsEngine" module: the parts engine's component.  Its start-up makes
// the engine of this start and the projection of parts without their own;
// its answer to the component supplier is the engine's draw plug-in manager.
#pragma once

#include "base/interfaceid.h"

namespace partsengine {

// Destroys the engine and the projection of the last start, sets the
// projection up for the main window's view size (0 x 0 without
// SystemService's services) at 30 degrees, and makes a new engine; true.
bool CreateComponent();
// The engine and the projection go.
void DestroyComponent();
bool ComponentExists();
// For the parts engine's identifier: the engine's draw plug-in manager with
// one reference for the caller; null for any other identifier or without
// an engine.
void* QueryDrawD3DPluginManager(const common::SInterfaceId* id);

}  // namespace partsengine
