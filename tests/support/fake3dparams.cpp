// Fakes of the 3D parameter objects.
#include "tests/support/fake3dparams.h"

#include <cmath>
#include <cstring>

namespace testsupport {

// Starts from SetIdentity, so every element of the returned matrix is defined.
math3d::SMatrix IdentityMatrix() {
  math3d::SMatrix m;
  math3d::SetIdentity(m);
  return m;
}

// Copies the 16 floats in row order straight over m.m, so values[4] lands in m.m[1][0].
math3d::SMatrix MatrixOf(const std::array<float, 16>& values) {
  math3d::SMatrix m;
  std::memcpy(m.m, values.data(), sizeof(m.m));
  return m;
}

math3d::SMatrix Translation(float x, float y, float z) {
  math3d::SMatrix m = IdentityMatrix();
  math3d::SetTranslationByValue(m, x, y, z);
  return m;
}

// Only the three diagonal scale terms change; the fourth diagonal stays 1 from the identity, and
// translation stays 0.
math3d::SMatrix Scaling(float s) {
  math3d::SMatrix m = IdentityMatrix();
  m.m[0][0] = m.m[1][1] = m.m[2][2] = s;
  return m;
}

// Degrees become radians through 0.017453292. For example, fov 90 gives tan 45° = 1, so xScale is
// 1, and aspect 2 then gives yScale 2. With w taking view z and depth z·q − q·near, depth is 0 at
// z = near and q·(far − near)/far = 1 at z = far.
math3d::SMatrix Perspective(float fovDegrees, float aspect, float nearPlane, float farPlane) {
  const float xScale = 1.0f / std::tan(fovDegrees * 0.5f * 0.017453292f);
  const float yScale = xScale * aspect;
  const float q = farPlane / (farPlane - nearPlane);
  return MatrixOf({xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, q, 1, 0, 0, -q * nearPlane, 0});
}

std::array<float, 41> DefaultLightParams() {
  return {1.0f,  1.0f,  0.22f, 0.3f, 0.1f, 0.2f, 0.01f, 0.3f, -1.0f, -1.0f, 1.0f, 1.2f, 1.2f, 1.2f,
          0.5f,  0.5f,  0.5f,  0.3f, 0.3f, 0.3f, 0.25f, 1.25f, 0.05f, 140.0f, -1.0f, -1.0f, 1.0f, 1.0f,
          1.0f,  1.0f,  0.5f,  0.5f, 0.5f, 0.0f, 0.0f,  0.0f, 0.0f,  0.0f,  0.0f,  0.0f,  0.0f};
}

}  // namespace testsupport
