/*
 * Implements the row-vector math declared alongside: points are transformed as (x, y, z, 1) times
 * a matrix, rotations are built from cosine and sine pairs, and composite rotations come from
 * MultiplyMatrix, which buffers its product so an output may alias an input. Quaternion, Euler and
 * matrix conversions pass through QuaternionToMatrix and MatrixToQuaternion, so their sign
 * conventions must agree with the rotation builders. The geometry and colour helpers stand alone,
 * and no function keeps state between calls.
 */
#include "base/math3d.h"

#include <algorithm>
#include <cmath>

namespace math3d {

// ===========================================================================
// Vectors
// ===========================================================================

namespace {

// Keeps the w term of the product so each caller can decide how to divide by it.
struct SHomogeneous {
  float x, y, z, w;
};

// Multiplies the row (x, y, z, 1) by mat: each output is the dot product with one column plus row
// 3's entry, so an affine matrix gives w = 1.
SHomogeneous Transform(const S3D& p, const SMatrix& mat) {
  const auto& m = mat.m;
  return {
      p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0], p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
      p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2], p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3]};
}

}  // namespace

void TransformCoord(const S3D& p, const SMatrix& m, S3D& out) {
  const SHomogeneous h = Transform(p, m);
  out = {h.x, h.y, h.z};
  // A w of 0 cannot be divided by, so the undivided x, y, z are kept; a w of 1 skips a division
  // that would change nothing; w = 2 halves each coordinate.
  if (h.w != 0.0f && h.w != 1.0f) {
    const float inv = 1.0f / h.w;
    out = {h.x * inv, h.y * inv, h.z * inv};
  }
}

void TransformCoordInPlace(S3D& p, const SMatrix& m) {
  const SHomogeneous h = Transform(p, m);
  // Unlike TransformCoord, a w of 0 writes nothing, so p keeps the value it had before the call.
  if (h.w == 1.0f)
    p = {h.x, h.y, h.z};
  else if (h.w != 0.0f)
    p = {h.x / h.w, h.y / h.w, h.z / h.w};
}

void Normalize(const S3D& v, S3D& out) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // Only an exact zero length is caught; tiny nonzero lengths are still divided through.
  if (length == 0.0f) {
    out = v;
    return;
  }
  const float inv = 1.0f / length;
  out = {v.x * inv, v.y * inv, v.z * inv};
}

// ===========================================================================
// Matrices
// ===========================================================================

void SetIdentity(SMatrix& out) {
  // Value-initialising zeroes all sixteen elements before the diagonal is set to 1.
  out = SMatrix{};
  for (int i = 0; i < 4; ++i)
    out.m[i][i] = 1.0f;
}

void CopyMatrix(SMatrix& out, const SMatrix& in) { out = in; }

void SetTranslation(SMatrix& out, const S3D& v) { SetTranslationByValue(out, v.x, v.y, v.z); }

void SetTranslationByValue(SMatrix& out, float x, float y, float z) {
  // The offset goes in row 3, columns 0 to 2, where the row vector's implied 1 picks it up: (1, 2,
  // 3) moved by (5, 0, 0) becomes (6, 2, 3).
  SetIdentity(out);
  out.m[3][0] = x;
  out.m[3][1] = y;
  out.m[3][2] = z;
}

void SetScaling(SMatrix& out, const S3D& v) {
  out = SMatrix{};
  out.m[0][0] = v.x;
  out.m[1][1] = v.y;
  out.m[2][2] = v.z;
  out.m[3][3] = 1.0f;
}

void SetScalingByValue(SMatrix& out, float x, float y, float z) { SetScaling(out, {x, y, z}); }

// Each axis becomes a row, so a point (a, b, c) maps to a xAxis + b yAxis + c zAxis.
void SetAxes(SMatrix& out, const S3D& xAxis, const S3D& yAxis, const S3D& zAxis) {
  out = SMatrix{};
  const S3D* axes[3] = {&xAxis, &yAxis, &zAxis};
  for (int r = 0; r < 3; ++r) {
    out.m[r][0] = axes[r]->x;
    out.m[r][1] = axes[r]->y;
    out.m[r][2] = axes[r]->z;
  }
  out.m[3][3] = 1.0f;
}

// Under the row-vector rule y' = y c - z s and z' = y s + z c, so 90 degrees takes (0, 1, 0) to
// (0, 0, 1).
void SetRotationXCosSin(SMatrix& out, float c, float s) {
  out = SMatrix{};
  out.m[0][0] = 1.0f;
  out.m[1][1] = c;
  out.m[1][2] = s;
  out.m[2][1] = -s;
  out.m[2][2] = c;
  out.m[3][3] = 1.0f;
}

// x' = x c + z s and z' = z c - x s, so 90 degrees takes (1, 0, 0) to (0, 0, -1).
void SetRotationYCosSin(SMatrix& out, float c, float s) {
  out = SMatrix{};
  out.m[0][0] = c;
  out.m[0][2] = -s;
  out.m[1][1] = 1.0f;
  out.m[2][0] = s;
  out.m[2][2] = c;
  out.m[3][3] = 1.0f;
}

// x' = x c - y s and y' = x s + y c, so 90 degrees takes (1, 0, 0) to (0, 1, 0).
void SetRotationZCosSin(SMatrix& out, float c, float s) {
  out = SMatrix{};
  out.m[0][0] = c;
  out.m[0][1] = s;
  out.m[1][0] = -s;
  out.m[1][1] = c;
  out.m[2][2] = 1.0f;
  out.m[3][3] = 1.0f;
}

SMatrix MakeRotationYXZ(float yDegrees, float xDegrees, float zDegrees) {
  const float a = yDegrees * kDegreesToRadians;
  const float b = xDegrees * kDegreesToRadians;
  const float c = zDegrees * kDegreesToRadians;
  SMatrix ry, rx, rz, out;
  SetRotationYCosSin(ry, std::cos(a), std::sin(a));
  SetRotationXCosSin(rx, std::cos(b), std::sin(b));
  SetRotationZCosSin(rz, std::cos(c), std::sin(c));
  // The left factor is applied first, so Y acts, then X, then Z; the second product may reuse out
  // as an input because MultiplyMatrix buffers its result.
  MultiplyMatrix(out, ry, rx);
  MultiplyMatrix(out, out, rz);
  return out;
}

void SetRotationXDegrees(SMatrix& out, float degrees) {
  const float a = degrees * kDegreesToRadians;
  SetRotationXCosSin(out, std::cos(a), std::sin(a));
}

void SetRotationYDegrees(SMatrix& out, float degrees) {
  const float a = degrees * kDegreesToRadians;
  SetRotationYCosSin(out, std::cos(a), std::sin(a));
}

void SetRotationZHalfTurn(SMatrix& out) {
  // pi rounded to float is not exactly pi, so the sine is tiny but not zero and the cosine is
  // within rounding of -1.
  const float pi = 3.14159265f;
  SetRotationZCosSin(out, std::cos(pi), std::sin(pi));
}

void MultiplyMatrix(SMatrix& out, const SMatrix& a, const SMatrix& b) {
  // Accumulating into a local lets out alias a or b; writing straight into out would feed
  // half-updated elements into later sums.
  SMatrix result;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      result.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  out = result;
}

void TransposeMatrix(SMatrix& m) {
  // Only pairs above the diagonal are swapped; visiting every pair would swap each twice and
  // restore the original.
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j)
      std::swap(m.m[i][j], m.m[j][i]);
}

void InverseMatrix(SMatrix& mat) {
  // Reads the matrix as 16 consecutive row-major floats; every cofactor goes into inv before
  // anything is written back, because input and output share storage.
  const float* a = &mat.m[0][0];
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] -
           a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] +
           a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] -
           a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] +
            a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
            a[8] * a[2] * a[5];
  // Expanding along row 0 with its cofactors gives the determinant; inv already holds the
  // adjugate, so scaling it by 1 / det yields the inverse.
  const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  const float invDet = 1.0f / det;
  float* o = &mat.m[0][0];
  for (int i = 0; i < 16; ++i)
    o[i] = inv[i] * invDet;
}

// ===========================================================================
// Quaternions
// ===========================================================================

void QuaternionToMatrix(const SQuaternion& q, SMatrix& out) {
  // The result is a pure rotation only for a unit-length q; other lengths also scale. The identity
  // quaternion (0, 0, 0, 1) gives the identity matrix.
  out = SMatrix{};
  auto& m = out.m;
  m[0][0] = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
  m[0][1] = 2.0f * (q.x * q.y + q.w * q.z);
  m[0][2] = 2.0f * (q.x * q.z - q.w * q.y);
  m[1][0] = 2.0f * (q.x * q.y - q.w * q.z);
  m[1][1] = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
  m[1][2] = 2.0f * (q.y * q.z + q.w * q.x);
  m[2][0] = 2.0f * (q.x * q.z + q.w * q.y);
  m[2][1] = 2.0f * (q.y * q.z - q.w * q.x);
  m[2][2] = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
  m[3][3] = 1.0f;
}

void MatrixToQuaternion(const SMatrix& mat, SQuaternion& out) {
  const auto& m = mat.m;
  // The trace includes m33, so for an affine matrix the test means m00 + m11 + m22 >= 0. Identity:
  // trace 4, s 4, w 1, x, y, z 0.
  const float trace = m[0][0] + m[1][1] + m[2][2] + m[3][3];
  if (trace >= 1.0f) {
    const float s = 2.0f * std::sqrt(trace);
    out.w = s / 4.0f;
    out.x = (m[1][2] - m[2][1]) / s;
    out.y = (m[2][0] - m[0][2]) / s;
    out.z = (m[0][1] - m[1][0]) / s;
    return;
  }
  // Otherwise the largest diagonal element picks which of x, y, z comes from the square root,
  // keeping its argument large; m00 equal to m11 with m22 not above them leaves i at 1.
  int i = 1;
  if (m[2][2] > std::max(m[0][0], m[1][1]))
    i = 2;
  else if (m[0][0] > m[1][1])
    i = 0;
  // j and k are the other two axes in cyclic order: i = 2 gives j = 0, k = 1. A half turn about Z
  // (m00 = m11 = -1, m22 = m33 = 1) gives s = 4, z = 1, and x, y, w near 0.
  const int j = (i + 1) % 3;
  const int k = (j + 1) % 3;
  const float s = 2.0f * std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0f);
  float* parts[3] = {&out.x, &out.y, &out.z};
  *parts[i] = s / 4.0f;
  *parts[j] = (m[j][i] + m[i][j]) / s;
  *parts[k] = (m[k][i] + m[i][k]) / s;
  out.w = (m[j][k] - m[k][j]) / s;
}

SQuaternion MatrixToQuaternion2(const SMatrix& mat) {
  const auto& m = mat.m;
  SQuaternion q;
  // The constant 1 stands where MatrixToQuaternion reads m33, so row and column 3 never affect
  // this result.
  const float trace = m[0][0] + m[1][1] + m[2][2] + 1.0f;
  if (trace >= 1.0f) {
    const float s = 2.0f * std::sqrt(trace);
    const float inv = 1.0f / s;
    q.w = s * 0.25f;
    q.x = (m[1][2] - m[2][1]) * inv;
    q.y = (m[2][0] - m[0][2]) * inv;
    q.z = (m[0][1] - m[1][0]) * inv;
    return q;
  }
  // When m00 > m11 but m00 < m22, neither flag is set and the z branch is taken.
  const bool xLargest = m[0][0] > m[1][1] && m[0][0] >= m[2][2];
  const bool yLargest = !(m[0][0] > m[1][1]) && m[1][1] >= m[2][2];
  if (xLargest) {
    const float s = 2.0f * std::sqrt(m[0][0] - m[1][1] - m[2][2] + 1.0f);
    const float inv = 1.0f / s;
    q.x = s * 0.25f;
    q.y = (m[0][1] + m[1][0]) * inv;
    q.z = (m[2][0] + m[0][2]) * inv;
    q.w = (m[1][2] - m[2][1]) * inv;
    return q;
  }
  if (yLargest) {
    const float s = 2.0f * std::sqrt(m[1][1] - m[2][2] - m[0][0] + 1.0f);
    const float inv = 1.0f / s;
    q.y = s * 0.25f;
    q.x = (m[0][1] + m[1][0]) * inv;
    q.z = (m[2][1] + m[1][2]) * inv;
    q.w = (m[2][0] - m[0][2]) * inv;
    return q;
  }
  const float s = 2.0f * std::sqrt(m[2][2] - m[0][0] - m[1][1] + 1.0f);
  const float inv = 1.0f / s;
  q.z = s * 0.25f;
  q.x = (m[2][0] + m[0][2]) * inv;
  q.y = (m[2][1] + m[1][2]) * inv;
  q.w = (m[0][1] - m[1][0]) * inv;
  return q;
}

SQuaternion EulerDegreesToQuaternion(float x, float y, float z) {
  SMatrix rx, ry, rz, m;
  SetRotationXDegrees(rx, x);
  SetRotationYDegrees(ry, y);
  SetRotationZCosSin(rz, std::cos(z * kDegreesToRadians), std::sin(z * kDegreesToRadians));
  MultiplyMatrix(m, rx, ry);
  MultiplyMatrix(m, m, rz);
  SQuaternion q;
  MatrixToQuaternion(m, q);
  return q;
}

S3D QuaternionToEulerDegrees(const SQuaternion& q) {
  SMatrix mat;
  QuaternionToMatrix(q, mat);
  const auto& m = mat.m;
  // Rounding may push |m02| a little past 1, where asin has no value.
  const float y = std::asin(std::clamp(-m[0][2], -1.0f, 1.0f));
  // For Rx x Ry x Rz, m02 = -sin y, while m01 : m00 and m12 : m22 are sin z : cos z and sin x :
  // cos x, each scaled by cos y. asin answers in [-pi/2, pi/2], so c is never negative and
  // dividing both atan2 arguments by it keeps the angle; at c = 0 the 0.0001 floor keeps the
  // quotients finite.
  float c = std::cos(y);
  if (c == 0.0f)
    c = 0.0001f;
  const float x = std::atan2(m[1][2] / c, m[2][2] / c);
  const float z = std::atan2(m[0][1] / c, m[0][0] / c);
  return {x * kRadiansToDegrees, y * kRadiansToDegrees, z * kRadiansToDegrees};
}

void SlerpQuaternion(const SQuaternion& q0, float t, SQuaternion& out, const SQuaternion& q1In) {
  SQuaternion q1 = q1In;
  float d = q0.x * q1.x + q0.y * q1.y + q0.z * q1.z + q0.w * q1.w;
  // q and -q describe the same rotation; flipping q1 when the dot product is negative takes the
  // shorter arc and leaves d non-negative.
  if (d < 0.0f) {
    d = -d;
    q1 = {-q1.x, -q1.y, -q1.z, -q1.w};
  }
  // The linear blend is not renormalised, so its length can dip below 1. Only d below 0.95 reaches
  // acos, so theta stays above about 0.31 radians and the division by sin(theta) stays bounded.
  if (d >= 0.95f) {
    out = {q0.x + t * (q1.x - q0.x), q0.y + t * (q1.y - q0.y), q0.z + t * (q1.z - q0.z), q0.w + t * (q1.w - q0.w)};
    return;
  }
  const float theta = std::acos(d);
  const float s0 = std::sin((1.0f - t) * theta);
  const float s1 = std::sin(t * theta);
  const float inv = 1.0f / std::sin(theta);
  out = {(q0.x * s0 + q1.x * s1) * inv, (q0.y * s0 + q1.y * s1) * inv, (q0.z * s0 + q1.z * s1) * inv,
         (q0.w * s0 + q1.w * s1) * inv};
}

// ===========================================================================
// Geometry
// ===========================================================================

namespace {

// The point at fraction k along direction d from p.
S3D AddScaled(const S3D& p, const S3D& d, float k) { return {p.x + d.x * k, p.y + d.y * k, p.z + d.z * k}; }
float Clamp01(float v) {
  if (v < 0.0f)
    return 0.0f;
  return std::min(v, 1.0f);
}

}  // namespace

float ClosestPointsSegmentSegment(const S3D& p1, const S3D& q1, const S3D& p2, const S3D& q2, float& s, float& t,
                                  S3D& c1, S3D& c2) {
  // The float epsilon; squared lengths at or below it count as zero.
  constexpr float kEpsilon = 1.1920929e-7f;
  const S3D d1 = Sub(q1, p1);
  const S3D d2 = Sub(q2, p2);
  const S3D r = Sub(p1, p2);
  const float a = Dot(d1, d1);
  const float e = Dot(d2, d2);
  const float f = Dot(d2, r);
  // Both segments are points, so s and t are 0 and the answer is the squared distance from p1 to
  // p2.
  if (a <= kEpsilon && e <= kEpsilon) {
    s = t = 0.0f;
    c1 = p1;
    c2 = p2;
    const S3D gap = Sub(c1, c2);
    return Dot(gap, gap);
  }
  // Segment 1 is a point: t is p1 projected onto segment 2, f / e, clamped to [0, 1].
  if (a <= kEpsilon) {
    s = 0.0f;
    t = Clamp01(f / e);
  } else {
    const float c = Dot(d1, r);
    // Segment 2 is a point: s projects p2 onto segment 1 as -c / a, clamped.
    if (e <= kEpsilon) {
      t = 0.0f;
      s = Clamp01(-c / a);
    } else {
      const float b = Dot(d1, d2);
      // a e - b^2 is zero only for parallel directions, where any s fits and 0 is taken; otherwise
      // s is the clamped closest-line parameter and t follows from it.
      const float denominator = a * e - b * b;
      s = denominator != 0.0f ? Clamp01((b * f - c * e) / denominator) : 0.0f;
      t = (b * s + f) / e;
      // A t outside [0, 1] is clamped and s is recomputed against that end. Example: p1 (0,0,0),
      // q1 (2,0,0), p2 (1,1,0), q2 (1,3,0) gives s 0.5 and t -0.5; t becomes 0, s stays 0.5, and
      // the answer is 1.
      if (t < 0.0f) {
        t = 0.0f;
        s = Clamp01(-c / a);
      } else if (t > 1.0f) {
        t = 1.0f;
        s = Clamp01((b - c) / a);
      }
    }
  }
  c1 = AddScaled(p1, d1, s);
  c2 = AddScaled(p2, d2, t);
  const S3D gap = Sub(c1, c2);
  return Dot(gap, gap);
}

S3D TriangleNormal(const S3D& p0, const S3D& p1, const S3D& p2) {
  // Corners (0,0,0), (1,0,0), (1,1,0) give u (1,0,0), v (0,1,0) and normal (0,0,1).
  const S3D u = Sub(p1, p0);
  const S3D v = Sub(p2, p1);
  const S3D n = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  S3D out;
  Normalize(n, out);
  return out;
}

// ===========================================================================
// Colour
// ===========================================================================

namespace {

uint32_t PackChannel(float value) {
  const float scaled = value * 255.0f;
  // Limit before converting: an out-of-range float has no integer value.
  if (!(scaled > 0.0f))
    return 0;
  // Values of 255 and above, infinity included, are capped here; 0.5 scales to 127.5 and truncates
  // to 127.
  if (scaled >= 255.0f)
    return 255;
  return static_cast<uint32_t>(scaled);
}

}  // namespace

// The first differing channel decides; equal colours compare false both ways.
bool SColorF::Less(const SColorF& other) const {
  if (r != other.r)
    return r < other.r;
  if (g != other.g)
    return g < other.g;
  if (b != other.b)
    return b < other.b;
  return a < other.a;
}

uint32_t PackColorARGB(const SColorF& color) {
  // Example: r 1, g 0.5, b 0, a 1 packs to 0xFFFF7F00.
  return PackChannel(color.a) << 24 | PackChannel(color.r) << 16 | PackChannel(color.g) << 8 | PackChannel(color.b);
}

}  // namespace math3d
