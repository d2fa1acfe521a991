/*
 * Free functions that build and combine 4 x 4 matrices in the row-vector layout with translation
 * in the fourth row, plus two triangle helpers: a tangent from one texture coordinate per corner,
 * and an inside test against a normal. The functions share no state and may be called in any
 * order, since each reads only its arguments and returns a new value. Normalized wraps
 * math3d::Normalize so that a unit vector can be used inline in an expression.
 */
#include "scene3d/math/rendermath.h"

namespace sealengine {

namespace {

math3d::S3D Normalized(const math3d::S3D& v) {
  math3d::S3D out;
  math3d::Normalize(v, out);
  return out;
}

}  // namespace

math3d::SMatrix MakeLookAtMatrix(const math3d::S3D& eye, const math3d::S3D& target, const math3d::S3D& up) {
  // Columns 0 to 2 hold the x, y and z axes, and the fourth row moves the eye to the origin.
  // Example: eye (0, 0, -5), target at the origin, up (0, 1, 0) gives z = (0, 0, 1), x = (1, 0,
  // 0), y = (0, 1, 0) and m[3][2] = 5, so the target lands at view z = 5.
  const math3d::S3D z = Normalized(Sub(target, eye));
  const math3d::S3D x = Normalized(Cross(up, z));
  // z and x are unit and perpendicular, so their cross product is already unit and needs no
  // normalising.
  const math3d::S3D y = Cross(z, x);
  math3d::SMatrix m;
  m.m[0][0] = x.x;
  m.m[0][1] = y.x;
  m.m[0][2] = z.x;
  m.m[1][0] = x.y;
  m.m[1][1] = y.y;
  m.m[1][2] = z.y;
  m.m[2][0] = x.z;
  m.m[2][1] = y.z;
  m.m[2][2] = z.z;
  m.m[3][0] = -Dot(x, eye);
  m.m[3][1] = -Dot(y, eye);
  m.m[3][2] = -Dot(z, eye);
  m.m[3][3] = 1.0f;
  return m;
}

math3d::SMatrix MakeRotationTranslationMatrix(const math3d::SQuaternion& rotation, const math3d::S3D& translation) {
  math3d::SMatrix m;
  math3d::QuaternionToMatrix(rotation, m);
  m.m[3][0] = translation.x;
  m.m[3][1] = translation.y;
  m.m[3][2] = translation.z;
  return m;
}

math3d::SMatrix MultiplyAffine(const math3d::SMatrix& a, const math3d::SMatrix& b) {
  math3d::SMatrix out;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j)
      out.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    out.m[i][3] = a.m[i][3];
  }
  return out;
}

math3d::SMatrix InverseAffine(const math3d::SMatrix& in) {
  const auto& m = in.m;
  math3d::SMatrix out;
  auto& r = out.m;
  // Cofactors of the upper 3 x 3 stored transposed, forming the adjugate, so dividing by the
  // determinant gives the inverse.
  r[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  r[0][1] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
  r[0][2] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
  r[1][0] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  r[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
  r[1][2] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
  r[2][0] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  r[2][1] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
  r[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  // The first row of m dotted with the adjugate's first column.
  const float determinant = m[0][0] * r[0][0] + m[0][1] * r[1][0] + m[0][2] * r[2][0];
  const float inverse = 1.0f / determinant;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r[i][j] *= inverse;
  for (int j = 0; j < 3; ++j)
    r[3][j] = -(m[3][0] * r[0][j] + m[3][1] * r[1][j] + m[3][2] * r[2][j]);
  r[3][3] = 1.0f;
  return out;
}

math3d::S3D ComputeTriangleTangent(const math3d::S3D& p0, const math3d::S3D& p1, const math3d::S3D& p2, float k0,
                                   float k1, float k2) {
  const math3d::S3D e1 = Sub(p1, p0);
  const math3d::S3D e2 = Sub(p2, p0);
  const float a = k2 - k0;
  const float b = k1 - k0;
  // Example: p0 at the origin, p1 (1, 0, 0), p2 (0, 1, 0), k = 0, 0, 1 gives a = 1, b = 0 and t =
  // e1 = (1, 0, 0).
  const math3d::S3D t = {e1.x * a - e2.x * b, e1.y * a - e2.y * b, e1.z * a - e2.z * b};
  // Equal k at every corner, or edges that cancel, leave nothing to normalise, so the x axis is
  // returned instead.
  if (t.x == 0.0f && t.y == 0.0f && t.z == 0.0f)
    return {1.0f, 0.0f, 0.0f};
  return Normalized(t);
}

bool IsPointInTriangle(const math3d::S3D& q0, const math3d::S3D& q1, const math3d::S3D& q2, const math3d::S3D& normal,
                       const math3d::S3D& point) {
  const math3d::S3D a = Sub(q0, point);
  const math3d::S3D b = Sub(q1, point);
  const math3d::S3D c = Sub(q2, point);
  // Each cross product points along the normal when the point lies on the inner side of that edge,
  // and is zero on the edge, hence >=. The point is not required to lie in the plane.
  return Dot(Cross(a, b), normal) >= 0.0f && Dot(Cross(b, c), normal) >= 0.0f && Dot(Cross(c, a), normal) >= 0.0f;
}

}  // namespace sealengine
