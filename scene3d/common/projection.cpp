/*
 * Rebuilds the matrix from the five stored values, perspective or orthographic as IsOrthographic
 * decides.
 */
#include "scene3d/common/projection.h"

#include <cmath>

namespace sealengine {

void SProjection::Set(int32_t newWidth, int32_t newHeight, float newNear, float newFar, float newFieldOfView) {
  width = newWidth;
  height = newHeight;
  nearZ = newNear;
  farZ = newFar;
  fieldOfView = newFieldOfView;
  matrix = math3d::SMatrix{};
  auto& m = matrix.m;
  // Equal near and far leave the depth terms unset, which avoids a division by zero.
  const bool depthRange = farZ != nearZ;
  if (!IsOrthographic()) {
    // At 45 degrees t is about 0.414, so m[0][0] is about 2.414 and, at 1280 x 720, m[1][1] is
    // about 4.29.
    const double t = std::tan(static_cast<double>(fieldOfView) * 0.5 * 3.14159265358979323846 / 180.0);
    if (t != 0.0) {
      m[0][0] = static_cast<float>(1.0 / t);
      m[1][1] = height != 0 ? static_cast<float>(width / (static_cast<double>(height) * t)) : 0.0f;
    }
    if (depthRange) {
      m[2][2] = farZ / (farZ - nearZ);
      m[3][2] = -farZ * nearZ / (farZ - nearZ);
    }
    // Copies view z into w for the perspective divide, so depth runs from 0 at nearZ to 1 at farZ.
    m[2][3] = 1.0f;
    return;
  }
  const float zoom = -fieldOfView;
  m[0][0] = zoom;
  m[1][1] = height != 0 ? static_cast<float>(width) * zoom / static_cast<float>(height) : 0.0f;
  if (depthRange) {
    m[2][2] = 1.0f / (farZ - nearZ);
    m[3][2] = -nearZ / (farZ - nearZ);
  }
  m[3][3] = 1.0f;
}

}  // namespace sealengine
