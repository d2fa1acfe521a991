// The surface factory component.  The classes live in surface.cpp, so that
// code which only makes surfaces does not pull in the global.
#include "media/surface/surfacefactory.h"

#include "media/surface/surface.h"

namespace surfacefactory {
namespace {

common::CInterfacePtr<ISurfaceFactory>& SurfaceFactoryGlobal() {
  static common::CInterfacePtr<ISurfaceFactory> global;
  return global;
}

}  // namespace

bool CreateComponent() {
  SurfaceFactoryGlobal().Release();
  // Made outside the lock; Attach releases anything installed meanwhile.
  SurfaceFactoryGlobal().Attach(new CSurfaceFactory);
  return true;
}

void DestroyComponent() { SurfaceFactoryGlobal().Release(); }

common::CInterfacePtr<ISurfaceFactory> GetSurfaceFactory() { return SurfaceFactoryGlobal(); }

}  // namespace surfacefactory
