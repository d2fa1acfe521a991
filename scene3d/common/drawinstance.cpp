/*
 * Hands out one shared zero sphere, made on the first call.
 */
#include "scene3d/common/drawinstance.h"

namespace sealengine {

const CSphereVolume& EmptySphereVolume() {
  static const CSphereVolume empty;
  return empty;
}

}  // namespace sealengine
