// Coloured line segments, as debug and guide drawings collect them and line
// lists draw them.
#pragma once

#include <cstdint>
#include <vector>

#include "base/math3d.h"

namespace sealengine {

struct SLinePoint {
  math3d::S3D position;
  uint32_t color = 0;  // A8R8G8B8
};

struct SLineSegment {
  SLinePoint start;
  SLinePoint end;
};

using CLineSegmentList = std::vector<SLineSegment>;

}  // namespace sealengine
