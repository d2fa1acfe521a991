// 3D math: vectors, 4x4 matrices, quaternions and a float colour.
//
// Convention: row vectors.  A point is the row (x, y, z, 1) multiplied on the
// left of a matrix, the translation lies in the fourth row, and A x B applies
// A first.  Degrees are converted with the single-precision factors
// kDegreesToRadians and kRadiansToDegrees.
#pragma once

#include <cstdint>

namespace math3d {

inline constexpr float kDegreesToRadians = 0.017453292f;
inline constexpr float kRadiansToDegrees = 57.295776f;

struct S3D {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// m[R][C] is row R, column C.
struct SMatrix {
  float m[4][4] = {};
};

struct SQuaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;
};

// Channels nominally 0..1.
struct SColorF {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  // Lexicographic by R, G, B, A.
  bool Less(const SColorF& other) const;
  bool Greater(const SColorF& other) const { return other.Less(*this); }
};

// --- Vectors ---------------------------------------------------------------

inline S3D Add(const S3D& a, const S3D& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline S3D Sub(const S3D& a, const S3D& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline S3D Scale(const S3D& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(const S3D& a, const S3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline S3D Cross(const S3D& a, const S3D& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// out = p x m; divided by w when w is neither 0 nor 1.
void TransformCoord(const S3D& p, const SMatrix& m, S3D& out);
// p = p x m; divided by w when w is not 1; left unchanged when w is 0.
void TransformCoordInPlace(S3D& p, const SMatrix& m);
// A zero-length vector is copied unchanged.
void Normalize(const S3D& v, S3D& out);

// --- Matrices --------------------------------------------------------------

void SetIdentity(SMatrix& out);
void CopyMatrix(SMatrix& out, const SMatrix& in);
void SetTranslation(SMatrix& out, const S3D& v);
void SetTranslationByValue(SMatrix& out, float x, float y, float z);
void SetScaling(SMatrix& out, const S3D& v);
void SetScalingByValue(SMatrix& out, float x, float y, float z);
// Rows 0..2 are the axes (fourth element 0); row 3 is (0, 0, 0, 1).
void SetAxes(SMatrix& out, const S3D& xAxis, const S3D& yAxis, const S3D& zAxis);
void SetRotationXDegrees(SMatrix& out, float degrees);
void SetRotationYDegrees(SMatrix& out, float degrees);
// About Z by pi, with the single-precision cosine and sine of pi.
void SetRotationZHalfTurn(SMatrix& out);
void SetRotationXCosSin(SMatrix& out, float c, float s);
void SetRotationYCosSin(SMatrix& out, float c, float s);
void SetRotationZCosSin(SMatrix& out, float c, float s);
// RotY(y) x RotX(x) x RotZ(z), angles in degrees: the rotation of a scene
// instance's three angles (about Y first, then X, then Z).
SMatrix MakeRotationYXZ(float yDegrees, float xDegrees, float zDegrees);
// out = a x b; out may be a or b.
void MultiplyMatrix(SMatrix& out, const SMatrix& a, const SMatrix& b);
void TransposeMatrix(SMatrix& m);
// By cofactors over the determinant; a singular matrix gives non-finite
// elements (the determinant is not tested).
void InverseMatrix(SMatrix& m);

// --- Quaternions -----------------------------------------------------------

void QuaternionToMatrix(const SQuaternion& q, SMatrix& out);
void MatrixToQuaternion(const SMatrix& m, SQuaternion& out);
// The same conversion in the camera's form: the trace branch when
// m00 + m11 + m22 + 1 >= 1, else x when m00 > m11 and m00 >= m22, y when
// m00 <= m11 and m11 >= m22, otherwise z; every division is a
// multiplication by 1 / s.
SQuaternion MatrixToQuaternion2(const SMatrix& m);
// The quaternion of Rx x Ry x Rz (X first, then Y, then Z).
SQuaternion EulerDegreesToQuaternion(float x, float y, float z);
// The inverse of EulerDegreesToQuaternion for angles within its range.
S3D QuaternionToEulerDegrees(const SQuaternion& q);
// Spherical interpolation from q0 (t = 0) to q1 (t = 1) along the shorter
// arc; nearly parallel quaternions are interpolated linearly.
void SlerpQuaternion(const SQuaternion& q0, float t, SQuaternion& out, const SQuaternion& q1);

// --- Geometry --------------------------------------------------------------

// The closest points c1 = p1 + s (q1 - p1) and c2 = p2 + t (q2 - p2) of two
// segments, s and t in [0, 1]; answers |c1 - c2|^2.  A segment whose squared
// length is at most the float epsilon counts as a point.
float ClosestPointsSegmentSegment(const S3D& p1, const S3D& q1, const S3D& p2, const S3D& q2, float& s, float& t,
                                  S3D& c1, S3D& c2);
// The unit normal (p1 - p0) x (p2 - p1); a zero-length cross product (three
// collinear corners) is answered as it is.
S3D TriangleNormal(const S3D& p0, const S3D& p1, const S3D& p2);

// --- Colour ----------------------------------------------------------------

// A << 24 | R << 16 | G << 8 | B, each channel x 255 truncated and limited
// to 0..255 (NaN gives 0).
uint32_t PackColorARGB(const SColorF& color);

}  // namespace math3d
