// One triangle as a model hands it to the collision code: the points of its
// corners 0, 1 and 2, in model coordinates.
#pragma once

#include "base/math3d.h"

namespace sealengine {

struct SCollisionTriangle {
  math3d::S3D points[3];
};

}  // namespace sealengine
