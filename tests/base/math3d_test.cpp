/*
 * Checks the math3d routines against hand-worked values: row-vector matrix products and point
 * transforms, rotations, inverse and transpose, quaternion conversions and slerp, closest points
 * between two segments, triangle normals, and colour packing and ordering. Matrices are built with
 * the Set* helpers and combined with MultiplyMatrix, where the left factor acts on a point first,
 * so every composite here reads left to right in the order its steps apply. ExpectMatrixNear
 * compares all sixteen entries and tags each failure with its row and column. The random test is
 * seeded, so every run sees the same segments.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "base/math3d.h"

namespace {

using namespace math3d;

// A tolerance of 0 demands bit-identical entries; it is used where both sides must come from the
// same float operations, as with aliased MultiplyMatrix outputs and a double transpose.
void ExpectMatrixNear(const SMatrix& a, const SMatrix& b, float tolerance = 1e-5f) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "m" << r << c;
}

SMatrix Identity() {
  SMatrix m;
  SetIdentity(m);
  return m;
}

// A rotation, a scale and a translation: invertible, with no zero entries
// that would hide a wrong index.
SMatrix SampleTransform() {
  SMatrix rx, ry, s, t, m;
  SetRotationXDegrees(rx, 30);
  SetRotationYDegrees(ry, -50);
  SetScaling(s, {2, 3, 0.5f});
  SetTranslationByValue(t, 4, -5, 6);
  // The output may alias the left operand, as MultiplyMayWriteIntoEitherOperand checks, so the
  // composite builds up in m as scale, X rotation, Y rotation, then translation.
  MultiplyMatrix(m, s, rx);
  MultiplyMatrix(m, m, ry);
  MultiplyMatrix(m, m, t);
  return m;
}

// ---------------------------------------------------------------------------
// Vectors and matrices
// ---------------------------------------------------------------------------

TEST(Math3D, RowVectorConventionTranslatesAndAppliesTheLeftFactorFirst) {
  SMatrix scale, move, both;
  SetScaling(scale, {2, 2, 2});
  SetTranslation(move, {10, 0, 0});
  // With row vectors the point (1,1,1) is scaled to (2,2,2) first and then moved by (10,0,0),
  // giving (12,2,2); the other order would give (22,2,2).
  MultiplyMatrix(both, scale, move);  // scale, then move
  S3D out;
  TransformCoord({1, 1, 1}, both, out);
  EXPECT_FLOAT_EQ(out.x, 12);
  EXPECT_FLOAT_EQ(out.y, 2);
  EXPECT_FLOAT_EQ(out.z, 2);

  SMatrix rz;
  SetRotationZCosSin(rz, 0, 1);  // +90 degrees: x axis to y axis
  // A row vector (1,0,0) picks out row 0, so getting (0,1,0) from cos 0 and sin 1 pins the sine to
  // m[0][1].
  TransformCoord({1, 0, 0}, rz, out);
  EXPECT_NEAR(out.x, 0, 1e-6);
  EXPECT_NEAR(out.y, 1, 1e-6);
}

TEST(Math3D, TransformDividesByWExceptForZeroAndOne) {
  SMatrix projective = Identity();
  // With w = 2 every coordinate is halved: (2,4,6) becomes (1,2,3).
  projective.m[3][3] = 2;  // w = 2
  SMatrix flat = Identity();
  flat.m[3][3] = 0;  // the whole fourth column is 0: w = 0

  S3D out;
  TransformCoord({2, 4, 6}, projective, out);
  EXPECT_FLOAT_EQ(out.x, 1);
  EXPECT_FLOAT_EQ(out.z, 3);
  S3D p{2, 4, 6};
  TransformCoordInPlace(p, projective);
  EXPECT_FLOAT_EQ(p.y, 2);

  // Translation sits in row 3, so m[3][0] = 1 adds 1 to x; with w = 0 TransformCoord returns x = 2
  // + 1 = 3 and does not divide.
  flat.m[3][0] = 1;
  TransformCoord({2, 4, 6}, flat, out);
  EXPECT_FLOAT_EQ(out.x, 3);  // undivided
  EXPECT_FLOAT_EQ(out.y, 4);
  S3D unchanged{2, 4, 6};
  // Unlike TransformCoord, the in-place form leaves the point as it was when w is 0, translation
  // included.
  TransformCoordInPlace(unchanged, flat);
  EXPECT_FLOAT_EQ(unchanged.x, 2);
  EXPECT_FLOAT_EQ(unchanged.y, 4);
  EXPECT_FLOAT_EQ(unchanged.z, 6);
}

TEST(Math3D, NormalizeKeepsZeroVectors) {
  S3D out;
  // (3,0,4) has length 5, giving (0.6, 0, 0.8).
  Normalize({3, 0, 4}, out);
  EXPECT_FLOAT_EQ(out.x, 0.6f);
  EXPECT_FLOAT_EQ(out.z, 0.8f);
  // A zero vector has no length to divide by; the result must be exact zeros, not NaN.
  Normalize({0, 0, 0}, out);
  EXPECT_EQ(out.x, 0);
  EXPECT_EQ(out.y, 0);
  EXPECT_EQ(out.z, 0);
}

TEST(Math3D, RotationMatricesFollowTheRowVectorSigns) {
  SMatrix x, y, z;
  // Cosine 0.6 and sine 0.8 form a 3-4-5 pair, so the entries can be compared exactly with
  // EXPECT_EQ.
  SetRotationXCosSin(x, 0.6f, 0.8f);
  EXPECT_EQ(x.m[1][2], 0.8f);
  EXPECT_EQ(x.m[2][1], -0.8f);
  SetRotationYCosSin(y, 0.6f, 0.8f);
  EXPECT_EQ(y.m[0][2], -0.8f);
  EXPECT_EQ(y.m[2][0], 0.8f);
  SetRotationZHalfTurn(z);
  EXPECT_FLOAT_EQ(z.m[0][0], -1);
  EXPECT_NE(z.m[0][1], 0.0f);  // the single-precision sine of pi
  EXPECT_NEAR(z.m[0][1], 0, 1e-6);
  // The two off-diagonal entries must be exact negatives of each other, tiny sine included.
  EXPECT_EQ(z.m[1][0], -z.m[0][1]);

  SMatrix degrees;
  // A 90-degree turn about Y puts the sine, 1, into m[2][0] by the sign rule checked above.
  SetRotationYDegrees(degrees, 90);
  EXPECT_NEAR(degrees.m[2][0], 1, 1e-6);

  SMatrix axes;
  // Each axis fills one row, so the second axis (4,5,6) lands in row 1; the fourth column stays 0
  // with m[3][3] = 1.
  SetAxes(axes, {1, 2, 3}, {4, 5, 6}, {7, 8, 9});
  EXPECT_EQ(axes.m[1][2], 6);
  EXPECT_EQ(axes.m[2][3], 0);
  EXPECT_EQ(axes.m[3][3], 1);
}

TEST(Math3D, MultiplyMayWriteIntoEitherOperand) {
  const SMatrix a = SampleTransform();
  SMatrix b;
  SetRotationZCosSin(b, 0.8f, -0.6f);
  // m[3][1] adds a translation, so the last row takes part in the product too.
  b.m[3][1] = 7;
  SMatrix expected;
  MultiplyMatrix(expected, a, b);

  // With tolerance 0, writing into either operand must match a separate output bit for bit, which
  // needs every product entry formed before the destination is overwritten.
  SMatrix intoA = a;
  MultiplyMatrix(intoA, intoA, b);
  ExpectMatrixNear(intoA, expected, 0);
  SMatrix intoB = b;
  MultiplyMatrix(intoB, a, intoB);
  ExpectMatrixNear(intoB, expected, 0);
}

TEST(Math3D, InverseAndTranspose) {
  const SMatrix m = SampleTransform();
  SMatrix inverse = m;
  // InverseMatrix works in place; m times its inverse must return to the identity within 1e-5.
  InverseMatrix(inverse);
  SMatrix product;
  MultiplyMatrix(product, m, inverse);
  ExpectMatrixNear(product, Identity());

  SMatrix t = m;
  TransposeMatrix(t);
  // Transposing swaps m[r][c] with m[c][r]; doing it twice must restore every entry exactly.
  EXPECT_EQ(t.m[3][0], m.m[0][3]);
  EXPECT_EQ(t.m[1][2], m.m[2][1]);
  TransposeMatrix(t);
  ExpectMatrixNear(t, m, 0);

  SMatrix singular;  // all zero
  // InverseMatrix reports nothing for a singular input; the test pins that an all-zero matrix ends
  // with non-finite entries.
  InverseMatrix(singular);
  EXPECT_FALSE(std::isfinite(singular.m[0][0]));
}

// ---------------------------------------------------------------------------
// Quaternions
// ---------------------------------------------------------------------------

TEST(Math3D, QuaternionMatrixRoundTripThroughEveryBranch) {
  // Each rotation steers the conversion into a different branch: trace at
  // least 1, then the largest diagonal element on x, y and z.
  const S3D angles[] = {{10, 20, 30}, {180, 10, 0}, {10, 180, 0}, {0, 10, 180}, {-45, 60, -120}};
  // Each case builds the reference as X, then Y, then Z rotation in row-vector order, and
  // EulerDegreesToQuaternion with the same angles must give a unit quaternion whose matrix matches
  // it.
  for (const S3D& a : angles) {
    SCOPED_TRACE(testing::Message() << a.x << " " << a.y << " " << a.z);
    SMatrix rx, ry, rz, m;
    SetRotationXDegrees(rx, a.x);
    SetRotationYDegrees(ry, a.y);
    SetRotationZCosSin(rz, std::cos(a.z * kDegreesToRadians), std::sin(a.z * kDegreesToRadians));
    MultiplyMatrix(m, rx, ry);
    MultiplyMatrix(m, m, rz);
    SQuaternion q = EulerDegreesToQuaternion(a.x, a.y, a.z);
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1, 1e-5);
    SMatrix back;
    QuaternionToMatrix(q, back);
    ExpectMatrixNear(back, m);
  }
}

TEST(Math3D, EulerAnglesRoundTrip) {
  // Angles away from a quarter turn about Y must come back within a thousandth of a degree.
  const S3D angles = QuaternionToEulerDegrees(EulerDegreesToQuaternion(10, 20, 30));
  EXPECT_NEAR(angles.x, 10, 1e-3);
  EXPECT_NEAR(angles.y, 20, 1e-3);
  EXPECT_NEAR(angles.z, 30, 1e-3);
  // At a quarter turn about Y the cosine is about 0: the result stays finite.
  const S3D gimbal = QuaternionToEulerDegrees(EulerDegreesToQuaternion(0, 90, 0));
  // Only y is checked near the singularity, and only to 0.1 degree; x and z need only be finite.
  EXPECT_TRUE(std::isfinite(gimbal.x) && std::isfinite(gimbal.z));
  EXPECT_NEAR(gimbal.y, 90, 0.1);
}

TEST(Math3D, SlerpInterpolatesAlongTheShorterArc) {
  const SQuaternion q{0.1f, 0.2f, 0.3f, 0.9274f};
  // Slerping q to itself must return q for any t, which exercises the case of a zero angle between
  // the two ends.
  for (float t : {0.0f, 0.3f, 1.0f}) {
    SQuaternion out;
    SlerpQuaternion(q, t, out, q);
    EXPECT_FLOAT_EQ(out.x, q.x);
    EXPECT_FLOAT_EQ(out.w, q.w);
  }

  const SQuaternion identity{0, 0, 0, 1};
  const float h = std::sqrt(0.5f);
  const SQuaternion quarterZ{0, 0, h, h};  // 90 degrees about Z
  SQuaternion half;
  // Halfway to a 90-degree turn is 45 degrees, and a quaternion holds half its angle, so z = sin
  // 22.5° and w = cos 22.5°.
  SlerpQuaternion(identity, 0.5f, half, quarterZ);
  EXPECT_NEAR(half.z, std::sin(22.5f * kDegreesToRadians), 1e-5);
  EXPECT_NEAR(half.w, std::cos(22.5f * kDegreesToRadians), 1e-5);

  // The same rotation written with the opposite sign takes the same path.
  SQuaternion viaNegated;
  // The dot product with the identity is -h, below zero; flipping the target back to (0,0,h,h)
  // gives the same half as above, not its negation.
  SlerpQuaternion(identity, 0.5f, viaNegated, SQuaternion{0, 0, -h, -h});
  EXPECT_NEAR(viaNegated.z, half.z, 1e-6);
  EXPECT_NEAR(viaNegated.w, half.w, 1e-6);
}

TEST(Math3D, MatrixToQuaternion2RecoversTheQuaternionInEveryBranch) {
  // Unit quaternions whose matrices lead through the trace branch, the x, y
  // and z branches, and both ways into z (after m00 > m11 and after
  // m00 <= m11), with a tie m00 == m11 that goes to y.
  const SQuaternion cases[] = {
      {0.1f, 0.2f, 0.3f, 0.9273618f},  // trace
      {1, 0, 0, 0},         {0.8f, 0.6f, 0, 0},  // x
      {0, 1, 0, 0},         {0.6f, 0.8f, 0, 0},  // y
      {0, 0, 1, 0},                             // z
      {0.6f, 0, 0.8f, 0},                       // m00 > m11, z largest
      {0, 0.6f, 0.8f, 0},                       // m00 <= m11, z largest
      {0.70710678f, 0.70710678f, 0, 0},         // tie: y
      {0.5f, -0.5f, 0.5f, 0.1f},                // below the trace bound
  };
  for (SQuaternion q : cases) {
    const float norm = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Several cases are written unnormalised, such as (0.5, -0.5, 0.5, 0.1) with norm sqrt(0.76),
    // so each is scaled to unit length before use.
    q = {q.x / norm, q.y / norm, q.z / norm, q.w / norm};
    SCOPED_TRACE(testing::Message() << q.x << " " << q.y << " " << q.z << " " << q.w);
    SMatrix m;
    QuaternionToMatrix(q, m);
    const SQuaternion back = MatrixToQuaternion2(m);
    // q and -q are the same rotation; the branch picks the sign.
    const float sign = (back.x * q.x + back.y * q.y + back.z * q.z + back.w * q.w) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(back.x, sign * q.x, 1e-5);
    EXPECT_NEAR(back.y, sign * q.y, 1e-5);
    EXPECT_NEAR(back.z, sign * q.z, 1e-5);
    EXPECT_NEAR(back.w, sign * q.w, 1e-5);
  }
}

TEST(Math3D, RotationYXZTurnsAboutYThenXThenZ) {
  SMatrix ry, rx, rz, expected;
  SetRotationYDegrees(ry, 40);
  SetRotationXDegrees(rx, -70);
  SetRotationZCosSin(rz, std::cos(25 * kDegreesToRadians), std::sin(25 * kDegreesToRadians));
  MultiplyMatrix(expected, ry, rx);
  MultiplyMatrix(expected, expected, rz);
  // MakeRotationYXZ(y, x, z) must equal Y, then X, then Z applied in row-vector order, to within
  // 1e-6.
  ExpectMatrixNear(MakeRotationYXZ(40, -70, 25), expected, 1e-6f);
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

TEST(Math3D, ClosestPointsOfSegmentCases) {
  // Each case gives both segments, the expected parameter s on the first and t on the second, and
  // the squared distance returned.
  struct Case {
    const char* name;
    S3D p1, q1, p2, q2;
    float s, t, distance2;
  };
  // Worked case, parallel and reversed: the second segment runs from z = 5 down to 3, t = 1 gives
  // (1,0,3), s = 0.75 gives (0,0,3), and the squared distance is 1. Beyond the end: (1,0,0) to
  // (2,1,0) gives 1 + 1 = 2.
  const Case cases[] = {
      {"two points", {0, 0, 0}, {0, 0, 0}, {3, 4, 0}, {3, 4, 0}, 0, 0, 25},
      {"shorter than the epsilon", {0, 0, 0}, {1e-4f, 0, 0}, {0, 2, 0}, {0, 2, 1e-4f}, 0, 0, 4},
      {"point and segment", {0, 1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}, 0, 0.5f, 1},
      {"segment and point", {-1, 0, 0}, {1, 0, 0}, {3, 1, 0}, {3, 1, 0}, 1, 0, 5},
      {"parallel, side by side", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, 0, 0, 1},
      {"parallel, beyond the end", {0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0}, 1, 0, 2},
      {"crossing", {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, 0.5f, 0.5f, 0},
      {"skew", {-1, 0, 0}, {1, 0, 0}, {0, -1, 2}, {0, 1, 2}, 0.5f, 0.5f, 4},
      {"parallel and reversed: t past the end", {0, 0, 0}, {0, 0, 4}, {1, 0, 5}, {1, 0, 3}, 0.75f, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // s and t start at -1, so a path that leaves either unwritten fails the comparison.
    float s = -1, t = -1;
    S3D c1, c2;
    // The returned value is a squared distance, and c1 and c2 must be the points at s and t on
    // their segments.
    EXPECT_FLOAT_EQ(ClosestPointsSegmentSegment(c.p1, c.q1, c.p2, c.q2, s, t, c1, c2), c.distance2);
    EXPECT_FLOAT_EQ(s, c.s);
    EXPECT_FLOAT_EQ(t, c.t);
    EXPECT_FLOAT_EQ(c1.x, c.p1.x + (c.q1.x - c.p1.x) * c.s);
    EXPECT_FLOAT_EQ(c2.y, c.p2.y + (c.q2.y - c.p2.y) * c.t);
  }
}

// On random segments (some of them points or parallel pairs) the answer is
// never above the closest pair of a dense sampling of both.
TEST(Math3D, ClosestPointsAreNeverFartherThanASampling) {
  // Seed 3 fixes the sequence, so a failing round number names the same segments on every run.
  std::mt19937 random(3);
  std::uniform_real_distribution<float> coordinate(-10, 10);
  auto point = [&] { return S3D{coordinate(random), coordinate(random), coordinate(random)}; };
  auto at = [](const S3D& p, const S3D& q, float k) {
    return S3D{p.x + (q.x - p.x) * k, p.y + (q.y - p.y) * k, p.z + (q.z - p.z) * k};
  };
  auto distance2 = [](const S3D& a, const S3D& b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
  };
  constexpr int kSamples = 200;
  for (int round = 0; round < 60; ++round) {
    S3D p1 = point(), q1 = point(), p2 = point(), q2 = point();
    // Round 1 of every six collapses the first segment to a point; round 2 makes the second a
    // shifted copy of the first, so the two are parallel.
    if (round % 6 == 1)
      q1 = p1;
    if (round % 6 == 2) {  // parallel
      const S3D offset = point();
      p2 = {p1.x + offset.x, p1.y + offset.y, p1.z + offset.z};
      q2 = {q1.x + offset.x, q1.y + offset.y, q1.z + offset.z};
    }
    float s, t;
    S3D c1, c2;
    const float answer = ClosestPointsSegmentSegment(p1, q1, p2, q2, s, t, c1, c2);
    ASSERT_TRUE(s >= 0 && s <= 1 && t >= 0 && t <= 1) << round;
    // The returned squared distance must match the distance between the returned points, to a
    // relative 1e-4.
    EXPECT_NEAR(answer, distance2(c1, c2), 1e-4f * std::max(1.0f, answer));
    float sampled = INFINITY;
    // A 201 by 201 grid of parameter pairs bounds the true minimum from above; the answer may only
    // beat it, up to a relative 1e-5.
    for (int i = 0; i <= kSamples; ++i)
      for (int j = 0; j <= kSamples; ++j)
        sampled = std::min(sampled, distance2(at(p1, q1, i / float(kSamples)), at(p2, q2, j / float(kSamples))));
    EXPECT_LE(answer, sampled + 1e-5f * std::max(1.0f, sampled)) << round;
  }
}

TEST(Math3D, TriangleNormalIsUnitOrZeroForCollinearCorners) {
  // (3,0,0) × (3,5,0) = (0,0,15), normalised to (0,0,1).
  S3D n = TriangleNormal({0, 0, 0}, {3, 0, 0}, {3, 5, 0});
  EXPECT_FLOAT_EQ(n.x, 0);
  EXPECT_FLOAT_EQ(n.y, 0);
  EXPECT_FLOAT_EQ(n.z, 1);
  // Reversed winding turns it round.
  n = TriangleNormal({0, 0, 0}, {0, 0, 2}, {0, 2, 2});
  EXPECT_FLOAT_EQ(n.x, -1);
  // Collinear corners give a zero cross product, and the normal must stay exact zeros rather than
  // NaN.
  n = TriangleNormal({0, 0, 0}, {1, 1, 1}, {2, 2, 2});
  EXPECT_EQ(n.x, 0);
  EXPECT_EQ(n.y, 0);
  EXPECT_EQ(n.z, 0);
}

// ---------------------------------------------------------------------------
// Colour
// ---------------------------------------------------------------------------

TEST(Math3D, PackColorTruncatesAndLimitsEachChannel) {
  struct Case {
    SColorF color;
    uint32_t packed;
  };
  // Each channel is clamped to [0,1], times 255 and truncated: 0.5 gives 127.5, so 0x7F; 1/255
  // gives 0x01; 1.2, 2.0, infinity and 1e30 give 0xFF; negatives, minus infinity and NaN give
  // 0x00.
  const Case cases[] = {
      {{1.0f, 0.5f, 0.0f, 1.2f}, 0xFFFF7F00u},
      {{-0.5f, 2.0f, 1.0f / 255.0f, 0.0f}, 0x0000FF01u},
      {{NAN, INFINITY, -INFINITY, 1e30f}, 0xFF00FF00u},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PackColorARGB(c.color), c.packed) << std::hex << c.packed;
}

TEST(Math3D, FloatColourOrderingIsLexicographic) {
  const SColorF a{0.1f, 0.2f, 0.3f, 0.4f};
  const SColorF b{0.1f, 0.2f, 0.3f, 0.5f};
  const SColorF c{0.2f, 0.0f, 0.0f, 0.0f};
  // Fields compare in order and the first difference decides, so b is below c on its first field
  // despite larger later ones; equal colours are neither less nor greater.
  EXPECT_TRUE(a.Less(b));
  EXPECT_TRUE(b.Greater(a));
  EXPECT_TRUE(b.Less(c));
  EXPECT_FALSE(a.Less(a));
  EXPECT_FALSE(a.Greater(a));
}

}  // namespace
