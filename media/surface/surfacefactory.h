// The surface factory component: one global ISurfaceFactory.
//
// The global is replaced at every start of the components and released when
// they are destroyed; surfaces made by an old factory stay valid, since a
// surface depends on nothing but itself.  The global pointer is read and
// replaced under its own reader/writer lock.
#pragma once

#include "base/interfaceptr.h"
#include "interfaces/isurfacefactory.h"

namespace surfacefactory {

// Releases the current global factory and installs a new one.  True.
bool CreateComponent();
// Releases the global factory.
void DestroyComponent();
// The global factory with a new reference; empty when there is none.
common::CInterfacePtr<ISurfaceFactory> GetSurfaceFactory();

}  // namespace surfacefactory
