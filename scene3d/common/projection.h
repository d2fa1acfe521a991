// The scene's projection: its matrix and the five values it is made from.
// A positive field of view (degrees, horizontal) makes a perspective
// projection; zero or a negative one an orthographic projection whose zoom
// is the negated value.
#pragma once

#include <cstdint>

#include "base/math3d.h"

namespace sealengine {

struct SProjection {
  SProjection() { Set(1280, 720, 10.0f, 70.0f, 45.0f); }

  void Set(int32_t width, int32_t height, float nearZ, float farZ, float fieldOfView);
  bool IsOrthographic() const { return !(fieldOfView > 0.0f); }

  math3d::SMatrix matrix;
  int32_t width = 0;
  int32_t height = 0;
  float nearZ = 0.0f;
  float farZ = 0.0f;
  float fieldOfView = 0.0f;
};

}  // namespace sealengine
