// The surface factory component.  The classes live in surface.cpp, so that
// code which only makes surfaces does not pull in the global.
#include "media/surface/surfacefactory.h"

#include "media/surface/surface.h"

namespace surfacefactory {
namespace {

common::CInterfacePtr<ISurfaceFactory>& Global() {
  static common::CInterfacePtr<ISurfaceFactory> global;
  return global;
}

}  // namespace

bool CreateComponent() {
  Global().Release();
  // Made outside the lock; Attach releases anything installed meanwhile.
  Global().Attach(new CSurfaceFactory);
  return true;
}

void DestroyComponent() { Global().Release(); }

common::CInterfacePtr<ISurfaceFactory> GetSurfaceFactory() { return Global(); }

}  // namespace surfacefactory
