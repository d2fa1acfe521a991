/*
 * Turns a camera pose into the matrices the scene uses: a view matrix, the rotation that undoes
 * it, and an orientation quaternion paired with the position. All of these come from yaw and pitch
 * in degrees. CEulerRotation keeps three angles read from a file image together with the matrix
 * built from them.
 */
#include "scene3d/common/camera.h"

#include <cmath>

#include "base/fileimage.h"

namespace sealengine {

namespace {

struct SAngles {
  float cb, sb, ca, sa;
};

SAngles Angles(const SCameraPose& pose, float factor) {
  const float b = pose.yaw * factor;
  const float a = pose.pitch * factor;
  return {std::cos(b), std::sin(b), std::cos(a), std::sin(a)};
}

}  // namespace

math3d::SMatrix MakeViewMatrix(const SCameraPose& pose) {
  // Rows act on row vectors, so the last row is the negated position rotated into view space, with
  // u shared by two of its terms. With yaw and pitch both 0, the rotation is the identity and the
  // last row is -x, -y, -z.
  const auto [cb, sb, ca, sa] = Angles(pose, math3d::kDegreesToRadians);
  const float x = pose.position.x;
  const float y = pose.position.y;
  const float z = pose.position.z;
  const float u = x * sb - z * cb;
  math3d::SMatrix v;
  v.m[0][0] = cb;
  v.m[0][1] = sa * sb;
  v.m[0][2] = -ca * sb;
  v.m[1][1] = ca;
  v.m[1][2] = sa;
  v.m[2][0] = sb;
  v.m[2][1] = -sa * cb;
  v.m[2][2] = ca * cb;
  v.m[3][0] = -x * cb - z * sb;
  v.m[3][1] = -sa * u - y * ca;
  v.m[3][2] = ca * u - y * sa;
  v.m[3][3] = 1.0f;
  return v;
}

math3d::SMatrix MakeCameraRotation(const SCameraPose& pose) {
  // With both angles negated, this is the transpose of the view matrix's rotation, which is its
  // inverse. It has no translation.
  const auto [cb, sb, ca, sa] = Angles(pose, -math3d::kDegreesToRadians);
  math3d::SMatrix r;
  r.m[0][0] = cb;
  r.m[0][2] = -sb;
  r.m[1][0] = sa * sb;
  r.m[1][1] = ca;
  r.m[1][2] = sa * cb;
  r.m[2][0] = ca * sb;
  r.m[2][1] = -sa;
  r.m[2][2] = ca * cb;
  r.m[3][3] = 1.0f;
  return r;
}

SCameraOrientation MakeCameraOrientation(const SCameraPose& pose) {
  const auto [cb, sb, ca, sa] = Angles(pose, math3d::kDegreesToRadians);
  math3d::SMatrix ry, rx, r;
  math3d::SetRotationYCosSin(ry, cb, sb);
  math3d::SetRotationXCosSin(rx, ca, sa);
  math3d::MultiplyMatrix(r, ry, rx);
  return {math3d::MatrixToQuaternion2(r), pose.position};
}

CEulerRotation::CEulerRotation() { math3d::SetIdentity(matrix); }

void CEulerRotation::UpdateMatrix() { matrix = math3d::MakeRotationYXZ(angle0, angle1, angle2); }

// Three floats need 12 bytes; with fewer, nothing is read and the angles and matrix stay as they
// were.
bool CEulerRotation::Read(fileimage::CFileImageAnalyser& reader) {
  if (reader.GetRemaining() < 12)
    return false;
  reader.ReadFloat(angle0);
  reader.ReadFloat(angle1);
  reader.ReadFloat(angle2);
  // The matrix is rebuilt from the new angles so that the two always agree.
  UpdateMatrix();
  return true;
}

}  // namespace sealengine
