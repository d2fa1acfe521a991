/*
 * Tests the render math helpers and the camera frustum and projection built on them. It checks
 * look-at view matrices, rotation-translation matrices, and the affine product and inverse against
 * the general matrix multiply. It also checks triangle tangents and the point-in-triangle test,
 * the frustum planes built from a camera pose for perspective and orthographic projections, and
 * individual projection matrix entries. Random affine matrices come from a fixed seed, so every
 * run checks the same cases.
 */
#include "scene3d/math/rendermath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "scene3d/common/camera.h"
#include "scene3d/common/projection.h"
#include "scene3d/render/frustum.h"

namespace {

using math3d::S3D;
using math3d::SMatrix;

// Compares all sixteen entries, and each failure message names the entry as m followed by row and
// column, for example m32.
void ExpectMatrixNear(const SMatrix& a, const SMatrix& b, float tolerance = 1e-5f) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "m" << r << c;
}

// Builds the identity through SetIdentity, so expectations start from the library's own identity.
SMatrix RenderIdentity() {
  SMatrix m;
  math3d::SetIdentity(m);
  return m;
}

// A rotation, a scale and a translation.
SMatrix Affine(std::mt19937& random) {
  // The scale is bounded away from zero, so each random matrix stays invertible for InverseAffine.
  std::uniform_real_distribution<float> angle(-180, 180), scale(0.5f, 2.0f), move(-10, 10);
  SMatrix s, r, t, m;
  math3d::SetScalingByValue(s, scale(random), scale(random), scale(random));
  r = math3d::MakeRotationYXZ(angle(random), angle(random), angle(random));
  math3d::SetTranslationByValue(t, move(random), move(random), move(random));
  // Translation sits in row 3 (see the look-at check below), so s * r * t scales, then rotates,
  // then moves.
  math3d::MultiplyMatrix(m, s, r);
  math3d::MultiplyMatrix(m, m, t);
  return m;
}

TEST(RenderMath, LookAtPutsTheTargetStraightAhead) {
  // With the eye at (0, 0, -5) looking at the origin, the axes are kept and everything moves 5
  // along z, so only row 3 gains (0, 0, 5).
  const SMatrix view = sealengine::MakeLookAtMatrix({0, 0, -5}, {0, 0, 0}, {0, 1, 0});
  SMatrix expected = RenderIdentity();
  expected.m[3][2] = 5;
  ExpectMatrixNear(view, expected);
  const SMatrix turned = sealengine::MakeLookAtMatrix({3, 2, 1}, {3, 2, 9}, {0, 1, 0});
  S3D ahead;
  // (3, 2, 5) lies 4 units ahead of the eye (3, 2, 1) on the line to the target, so it must land
  // at (0, 0, 4).
  math3d::TransformCoord({3, 2, 5}, turned, ahead);
  EXPECT_NEAR(ahead.x, 0, 1e-6);
  EXPECT_NEAR(ahead.y, 0, 1e-6);
  EXPECT_NEAR(ahead.z, 4, 1e-6);
  // Looking straight up along "up": the side axis is zero and stays zero.
  const SMatrix degenerate = sealengine::MakeLookAtMatrix({0, 0, 0}, {0, 1, 0}, {0, 1, 0});
  EXPECT_EQ(degenerate.m[0][0], 0);
  EXPECT_FALSE(std::isnan(degenerate.m[0][0]));
}

TEST(RenderMath, RotationTranslationAndAffineProducts) {
  // Half angle 0.25 pi about y, so the quaternion is a 90 degree turn.
  const math3d::SQuaternion quarter{0, std::sin(0.25f * 3.1415927f), 0, std::cos(0.25f * 3.1415927f)};
  const SMatrix m = sealengine::MakeRotationTranslationMatrix(quarter, {1, 2, 3});
  S3D p;
  math3d::TransformCoord({1, 0, 0}, m, p);  // a quarter turn about y sends x to -z
  // x turns to (0, 0, -1), and adding the translation (1, 2, 3) gives (1, 2, 2).
  EXPECT_NEAR(p.x, 1, 1e-6);
  EXPECT_NEAR(p.y, 2, 1e-6);
  EXPECT_NEAR(p.z, 2, 1e-6);

  // The fixed seed 5 repeats the same 50 random pairs on every run.
  std::mt19937 random(5);
  for (int i = 0; i < 50; ++i) {
    const SMatrix a = Affine(random);
    const SMatrix b = Affine(random);
    SMatrix full;
    math3d::MultiplyMatrix(full, a, b);
    // The looser 1e-4 tolerance allows for rounding over scales up to 2 and translations up to 10.
    ExpectMatrixNear(sealengine::MultiplyAffine(a, b), full, 1e-4f);
    SMatrix product;
    math3d::MultiplyMatrix(product, a, sealengine::InverseAffine(a));
    ExpectMatrixNear(product, RenderIdentity(), 1e-4f);
  }
  // The fourth column is the first factor's, whatever the second holds.
  SMatrix a = RenderIdentity(), b = RenderIdentity();
  // a's 7 in column 3 survives the product, but b's 9 does not, so m[1][3] comes out 0 and not 9.
  a.m[0][3] = 7;
  b.m[1][3] = 9;
  EXPECT_EQ(sealengine::MultiplyAffine(a, b).m[0][3], 7);
  EXPECT_EQ(sealengine::MultiplyAffine(a, b).m[1][3], 0);
}

TEST(RenderMath, TriangleTangentsAndPointInTriangle) {
  // The unit right triangle with equal weights is expected to give a tangent along +x.
  const S3D t = sealengine::ComputeTriangleTangent({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.5f, 0.5f, 0.5f);
  EXPECT_EQ(t.x, 1);
  EXPECT_EQ(t.y, 0);
  // Following the formula below, (2, 0, 0) comes out at unit length, so x is 1 and not 2.
  const S3D u = sealengine::ComputeTriangleTangent({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, 0, 0, 1);
  EXPECT_NEAR(u.x, 1, 1e-6);  // (2, 0, 0) x 1 - (0, 2, 0) x 0
  // With the weights swapped the formula gives (2, 0, 0) x 0 - (0, 2, 0) x 1 = (0, -2, 0), which
  // is -1 in y at unit length.
  const S3D v = sealengine::ComputeTriangleTangent({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, 0, 1, 0);
  EXPECT_NEAR(v.y, -1, 1e-6);

  // The triangle lies in the y = 0 plane with legs along z and x, and its hypotenuse is x + z = 4.
  const S3D q0{0, 0, 0}, q1{0, 0, 4}, q2{4, 0, 0}, up{0, 1, 0};
  struct SCase {
    S3D p;
    bool inside;
  };
  // Edge point (2, 0, 0) and corner q0 count as inside, (3, 0, 3) has x + z = 6 > 4, and (-1, 0,
  // 1) lies past the q0-q1 edge. (1, 5, 1) is inside because height along the normal is ignored.
  const SCase cases[] = {{{1, 0, 1}, true}, {{2, 0, 0}, true}, {{0, 0, 0}, true}, {{3, 0, 3}, false},
                         {{-1, 0, 1}, false}, {{1, 5, 1}, true}};
  for (const SCase& c : cases)
    EXPECT_EQ(sealengine::IsPointInTriangle(q0, q1, q2, up, c.p), c.inside) << c.p.x << "," << c.p.z;
  // Against the other face no interior point is inside.
  EXPECT_FALSE(sealengine::IsPointInTriangle(q0, q1, q2, {0, -1, 0}, {1, 0, 1}));
}

// ---------------------------------------------------------------------------
// Frustum
// ---------------------------------------------------------------------------

float PlaneValue(const sealengine::CFrustum& f, int plane, const S3D& p) {
  const auto& pl = f.GetPlane(plane);
  // The plane's signed value is zero on the plane; its sign tells the side.
  return pl.a * p.x + pl.b * p.y + pl.c * p.z + pl.d;
}

TEST(Frustum, PerspectivePlanesAtHdAndFortyFiveDegrees) {
  sealengine::SProjection projection;
  // 1280 x 720 with near 1 and far 100; the positive last argument is a 45 degree field of view,
  // while the orthographic test passes a negative one.
  projection.Set(1280, 720, 1.0f, 100.0f, 45.0f);
  const sealengine::SCameraPose pose{{2, 3, 4}, 30, -10};
  sealengine::CFrustum frustum;
  frustum.SetFromCamera(pose, projection);
  // All four side planes meet at the camera position, the apex of the pyramid.
  for (int plane : {sealengine::CFrustum::kLeft, sealengine::CFrustum::kRight, sealengine::CFrustum::kTop,
                    sealengine::CFrustum::kBottom})
    EXPECT_NEAR(PlaneValue(frustum, plane, pose.position), 0, 1e-5) << plane;
  // The near plane is 1 unit ahead, so the camera itself is on its negative side.
  EXPECT_LT(PlaneValue(frustum, sealengine::CFrustum::kNear, pose.position), 0);

  const SMatrix rotation = sealengine::MakeCameraRotation(pose);
  // Rows 0, 1 and 2 of the rotation are used as the camera's x, y and forward axes in world space,
  // so at(x, y, z) is an offset from the camera along them.
  auto at = [&](float x, float y, float z) {
    return S3D{pose.position.x + rotation.m[0][0] * x + rotation.m[1][0] * y + rotation.m[2][0] * z,
               pose.position.y + rotation.m[0][1] * x + rotation.m[1][1] * y + rotation.m[2][1] * z,
               pose.position.z + rotation.m[0][2] * x + rotation.m[1][2] * y + rotation.m[2][2] * z};
  };
  EXPECT_TRUE(frustum.Contains(at(0, 0, 50)));
  // The checks place a point behind the camera, one short of near (0.5 < 1) and one beyond far
  // (150 > 100); a NaN coordinate fails every comparison and must not count as inside.
  EXPECT_FALSE(frustum.Contains(at(0, 0, -5)));
  EXPECT_FALSE(frustum.Contains(at(0, 0, 0.5f)));
  EXPECT_FALSE(frustum.Contains(at(0, 0, 150)));
  EXPECT_FALSE(frustum.Contains({NAN, 0, 0}));
  // The side planes open at the half angle; the vertical ones are steeper by
  // the view's aspect: tan(22.5 deg) across, that times 720 / 1280 upward.
  const float t = std::tan(22.5f * 0.017453292f);
  // At depth 10 the side edge is 10 t off axis; points 1% inside and 1% outside straddle it, and
  // 0.5625 is 720 / 1280.
  EXPECT_TRUE(frustum.Contains(at(10 * t * 0.99f, 0, 10)));
  EXPECT_FALSE(frustum.Contains(at(10 * t * 1.01f, 0, 10)));
  EXPECT_TRUE(frustum.Contains(at(0, 10 * t * 0.5625f * 0.99f, 10)));
  EXPECT_FALSE(frustum.Contains(at(0, 10 * t * 0.5625f * 1.01f, 10)));
  const auto& left = frustum.GetPlane(sealengine::CFrustum::kLeft);
  const auto& top = frustum.GetPlane(sealengine::CFrustum::kTop);
  // In camera space the left normal is (a, 0, 1) and the top one (0, -b, 1)
  // normalised, with b = a 1280 / 720.
  const float a = 1 / t, b = a * 1280.0f / 720.0f;
  // Plane normals are unit length.
  EXPECT_NEAR(std::hypot(left.a, left.b, left.c), 1, 1e-5);
  // The dot product with the forward axis picks the z part of the normalised (a, 0, 1), which is 1
  // / sqrt(a * a + 1); the top plane is the same with b.
  EXPECT_NEAR(left.a * rotation.m[2][0] + left.b * rotation.m[2][1] + left.c * rotation.m[2][2],
              1 / std::sqrt(a * a + 1), 1e-5);
  EXPECT_NEAR(top.a * rotation.m[2][0] + top.b * rotation.m[2][1] + top.c * rotation.m[2][2], 1 / std::sqrt(b * b + 1),
              1e-5);
}

TEST(Frustum, OrthographicProjectionsUseTheirViewBox) {
  sealengine::SProjection projection;
  projection.Set(1280, 720, 1.0f, 100.0f, -2.0f);  // zoom 2: |x| <= 0.5, |y| <= 0.28125
  ASSERT_TRUE(projection.IsOrthographic());
  sealengine::CFrustum frustum;
  // The camera sits at the origin with zero angles, and the cases below give points directly in
  // world coordinates.
  frustum.SetFromCamera(sealengine::SCameraPose{{0, 0, 0}, 0, 0}, projection);
  struct SCase {
    S3D p;
    bool inside;
  };
  // These straddle the half width 0.5 (0.4 vs 0.6), the half height 0.28125 (0.25 vs 0.3), near 1
  // (0.5) and far 100 (99 vs 101).
  const SCase cases[] = {{{0.4f, 0, 50}, true},   {{0.6f, 0, 50}, false}, {{-0.6f, 0, 50}, false},
                         {{0, 0.25f, 5}, true},   {{0, 0.3f, 5}, false},  {{0, -0.3f, 5}, false},
                         {{0.4f, 0.2f, 99}, true}, {{0, 0, 0.5f}, false}, {{0, 0, 101}, false}};
  for (const SCase& c : cases)
    EXPECT_EQ(frustum.Contains(c.p), c.inside) << c.p.x << "," << c.p.y << "," << c.p.z;

  // Zoom 0 shows every point between near and far; no plane is NaN.
  projection.Set(1280, 720, 1.0f, 100.0f, 0.0f);
  frustum.SetFromCamera(sealengine::SCameraPose{{0, 0, 0}, 0, 0}, projection);
  // Far-off x and y are still inside at depth 50, but depth 200 past far is still rejected.
  EXPECT_TRUE(frustum.Contains({1e6f, -1e6f, 50}));
  EXPECT_FALSE(frustum.Contains({0, 0, 200}));
  for (int plane = 0; plane < sealengine::CFrustum::kPlaneCount; ++plane)
    EXPECT_FALSE(std::isnan(frustum.GetPlane(plane).d)) << plane;
}

TEST(Projection, PerspectiveAndOrthographicMatrices) {
  sealengine::SProjection p;
  p.Set(1280, 720, 10.0f, 70.0f, 90.0f);
  // A 90 degree field of view has tan 45 = 1, so x scales by 1 and y by the aspect 1280 / 720.
  EXPECT_NEAR(p.matrix.m[0][0], 1, 1e-6);
  EXPECT_NEAR(p.matrix.m[1][1], 1280.0f / 720.0f, 1e-5);
  // The depth row is far / (far - near) = 70 / 60 and -near * far / (far - near) = -700 / 60;
  // m[2][3] = 1 with m[3][3] = 0 makes w equal view z.
  EXPECT_NEAR(p.matrix.m[2][2], 70.0f / 60.0f, 1e-6);
  EXPECT_NEAR(p.matrix.m[3][2], -700.0f / 60.0f, 1e-5);
  EXPECT_EQ(p.matrix.m[2][3], 1);
  EXPECT_EQ(p.matrix.m[3][3], 0);
  p.Set(1280, 720, 10.0f, 70.0f, -2.0f);
  // Zoom 2 scales x by 2 and y by 2 times the aspect, and m[3][3] = 1 means no perspective divide.
  EXPECT_EQ(p.matrix.m[0][0], 2);
  EXPECT_NEAR(p.matrix.m[1][1], 2 * 1280.0f / 720.0f, 1e-5);
  EXPECT_EQ(p.matrix.m[3][3], 1);
  // Height 0 and near equal to far would each divide by zero in the aspect and the depth range.
  p.Set(1280, 0, 10.0f, 10.0f, 0.0f);  // degenerate, never NaN
  for (const auto& row : p.matrix.m)
    for (float v : row)
      EXPECT_FALSE(std::isnan(v));
}

}  // namespace
