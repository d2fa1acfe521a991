// Matrix and geometry routines of the renderer, the shadow maps, motion
// sampling and the collision code.  Row vectors, translation in the fourth
// row (base/math3d.h).
#pragma once

#include "base/math3d.h"

namespace sealengine {

// A left-handed look-at view matrix: z toward the target, x = up x z,
// y = z x x (a zero vector stays zero when normalised).
math3d::SMatrix MakeLookAtMatrix(const math3d::S3D& eye, const math3d::S3D& target, const math3d::S3D& up);
// The quaternion's rotation with the translation in the fourth row.
math3d::SMatrix MakeRotationTranslationMatrix(const math3d::SQuaternion& rotation, const math3d::S3D& translation);
// a x b for the first three columns; the fourth column is a's (b is taken
// as affine).
math3d::SMatrix MultiplyAffine(const math3d::SMatrix& a, const math3d::SMatrix& b);
// The inverse of an affine matrix: the upper 3 x 3 by cofactors over its
// determinant (not tested for 0), the inverted translation, the fourth
// column (0, 0, 0, 1).
math3d::SMatrix InverseAffine(const math3d::SMatrix& m);
// (p1 - p0)(k2 - k0) - (p2 - p0)(k1 - k0), normalised; exactly (0, 0, 0)
// gives (1, 0, 0).  k are the corners' second texture coordinates.
math3d::S3D ComputeTriangleTangent(const math3d::S3D& p0, const math3d::S3D& p1, const math3d::S3D& p2, float k0,
                                   float k1, float k2);
// With A, B, C the corners minus the point: (A x B).n, (B x C).n and
// (C x A).n all at least 0 (a point on an edge is inside).
bool IsPointInTriangle(const math3d::S3D& q0, const math3d::S3D& q1, const math3d::S3D& q2, const math3d::S3D& normal,
                       const math3d::S3D& point);

}  // namespace sealengine
