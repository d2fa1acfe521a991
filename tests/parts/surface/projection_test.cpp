// The parts camera: its set-up, the mappings from parts to screen and clip
// space, and the hit tests on projected rectangles and triangles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphics/sprites/sprite.h"
#include "parts/surface/drawstate.h"
#include "parts/surface/projection.h"

namespace {

using namespace partsengine;

// Non-finite inputs for the saturation cases below, where the expected result is 0 rather than a
// clamp.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Each test gets a fresh camera: default-constructed, then Setup with the screen size and angle,
// where a negative angle gives the orthographic form.
CProjection Projection(int32_t width, int32_t height, float angle) {
  CProjection p;
  p.Setup(width, height, angle);
  return p;
}

// Stops at the first non-finite entry of either 4 x 4 matrix or of any listed scalar, so one NaN
// or infinity anywhere fails the degenerate-screen test.
bool AllFinite(const CProjection& p) {
  for (const math3d::SMatrix* m : {&p.matrix, &p.inverse})
    for (const auto& row : m->m)
      for (float v : row)
        if (!std::isfinite(v))
          return false;
  for (float v : {p.referenceDepth, p.halfWidth, p.halfHeight, p.xToUnit, p.yToUnit, p.nearHalfWidth,
                  p.nearHalfHeight, p.farHalfWidth, p.farHalfHeight, p.kx, p.ky})
    if (!std::isfinite(v))
      return false;
  return true;
}

TEST(Projection, PerspectiveSetup) {
  // At 30 degrees m[0][0] is 1 / tan(15°) ≈ 3.732, and m[1][1] is that times 1280 / 720 ≈ 6.635;
  // with m[2][2] = 1.5, m[3][2] = -15 and w = z, the reference plane z = 20 gives (30 - 15) / 20 =
  // 0.75, the referenceDepth.
  const CProjection p = Projection(1280, 720, 30.0f);
  EXPECT_FLOAT_EQ(p.matrix.m[0][0], 3.7320507f);
  EXPECT_FLOAT_EQ(p.matrix.m[1][1], 6.6347566f);
  EXPECT_EQ(p.matrix.m[2][2], 1.5f);
  EXPECT_EQ(p.matrix.m[2][3], 1.0f);
  EXPECT_EQ(p.matrix.m[3][2], -15.0f);
  EXPECT_EQ(p.matrix.m[3][3], 0.0f);
  EXPECT_FLOAT_EQ(p.inverse.m[2][3], -1.0f / 15.0f);
  EXPECT_FLOAT_EQ(p.inverse.m[3][3], 0.1f);
  EXPECT_FLOAT_EQ(p.referenceDepth, 0.75f);
  // kx is 20 · tan(15°) / 640 ≈ 5.359 / 640 ≈ 0.0083734, the width of one pixel at the reference
  // depth; ky has the opposite sign because screen y runs downward.
  EXPECT_NEAR(p.kx, 0.0083734f, 1e-7f);
  EXPECT_NEAR(p.ky, -0.0083734f, 1e-7f);
  EXPECT_EQ(p.reference.z, 20.0f);
  EXPECT_EQ(p.halfWidth, 640.0f);
  EXPECT_FLOAT_EQ(p.xToUnit, 1.0f / 640.0f);

  // The inverse undoes P on its shape: a point through P, then P^-1.
  const math3d::S3D point{0.3f, -0.2f, 20.0f};
  // Only x and y are compared after the round trip.
  const math3d::S3D back = TransformByProjection(TransformByProjection(point, p.matrix), p.inverse);
  EXPECT_NEAR(back.x, point.x, 1e-6f);
  EXPECT_NEAR(back.y, point.y, 1e-6f);
}

TEST(Projection, OrthographicSetup) {
  // Orthographic set-up: x is unscaled, y scales by the aspect 1280 / 720, z by 1 / 20, and
  // m[3][3] = 1 leaves w at 1, so nothing is divided.
  const CProjection p = Projection(1280, 720, -1.0f);
  EXPECT_EQ(p.matrix.m[0][0], 1.0f);
  EXPECT_FLOAT_EQ(p.matrix.m[1][1], 1.7777778f);
  EXPECT_EQ(p.matrix.m[2][2], 0.05f);
  EXPECT_EQ(p.matrix.m[3][3], 1.0f);
  EXPECT_FLOAT_EQ(p.referenceDepth, 1.0f);
  // Here kx is 2 / 1280: clip space spans 2 across the full width.
  EXPECT_FLOAT_EQ(p.kx, 2.0f / 1280.0f);
  EXPECT_FLOAT_EQ(p.ky, -2.0f / 1280.0f);
}

TEST(Projection, EmptyScreensAndAngleZeroKeepEveryValueFinite) {
  const struct {
    int32_t width, height;
    float angle;
  } cases[] = {{0, 0, 30.0f}, {0, 0, -1.0f}, {-5, 10, 30.0f}, {1280, 0, 30.0f}, {0, 720, -2.0f}, {1280, 720, 0.0f}};
  for (const auto& c : cases) {
    const CProjection p = Projection(c.width, c.height, c.angle);
    EXPECT_TRUE(AllFinite(p)) << c.width << " x " << c.height << " at " << c.angle;
    // Parts placed through it stay finite, so their sort keys are numbers.
    const math3d::SMatrix m = BuildPartsMatrix(100.0f, 50.0f, p, 1.0f, 1.0f, 10.0f, 20.0f, 30.0f);
    const SProjectedPoint q = ProjectPartsPointDepth(5.0f, 5.0f, m, p);
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.depth)) << c.width << " " << c.angle;
  }
}

// Conversion truncates toward zero (1.9 → 1, -1.9 → -1) and clamps out-of-range values. 2^31 does
// not fit and becomes INT32_MAX, while -2^31 fits exactly. Infinities and NaN become 0.
TEST(Projection, ProjectedFloatsBecomeIntsSaturated) {
  const struct {
    float in;
    int32_t out;
  } cases[] = {{1.9f, 1},         {-1.9f, -1},       {3e9f, INT32_MAX}, {-3e9f, INT32_MIN}, {2147483648.0f, INT32_MAX},
               {-2147483648.0f, INT32_MIN}, {kInf, 0}, {-kInf, 0},       {kNaN, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(FloatToIntSaturated(c.in), c.out) << c.in;
}

TEST(Projection, TransformRulesAtWOfOneAndZero) {
  math3d::SMatrix p{};
  p.m[0][0] = 2.0f;
  p.m[1][1] = 3.0f;
  p.m[2][2] = 4.0f;
  p.m[3][2] = 1.0f;
  p.m[3][3] = 1.0f;  // w = 1: the product as it is
  // Row-vector convention: z' = z · m[2][2] + m[3][2] = 4 + 1 = 5, and w = m[3][3] = 1 leaves x' =
  // 2 undivided.
  math3d::S3D r = TransformByProjection({1.0f, 1.0f, 1.0f}, p);
  EXPECT_EQ(r.x, 2.0f);
  EXPECT_EQ(r.z, 5.0f);
  p.m[3][3] = 0.0f;  // w = 0: the point unchanged
  r = TransformByProjection({1.0f, 7.0f, 0.0f}, p);
  EXPECT_EQ(r.y, 7.0f);
  p.m[3][3] = 2.0f;  // otherwise divided
  // With w = 2 the product (2, 3, 5) is divided, so x' = 2 / 2 = 1.
  r = TransformByProjection({1.0f, 1.0f, 1.0f}, p);
  EXPECT_EQ(r.x, 1.0f);

  math3d::SMatrix general{};  // w' = 0 for every point: (x, y, 0) of the input
  general.m[0][0] = 5.0f;
  // The x scale of 5 is not applied: with w' = 0 the input point comes back with its z cleared.
  r = TransformPoint({1.0f, 2.0f, 3.0f}, general);
  EXPECT_EQ(r.x, 1.0f);
  EXPECT_EQ(r.y, 2.0f);
  EXPECT_EQ(r.z, 0.0f);
}

// Local (0, 0) of an unrotated part at scale 1 lands on its pixel (100, 50) for both camera kinds;
// a local (10, 20) lands at (110, 70).
TEST(Projection, AnUnrotatedPartsMapsToItsOwnPixelWhateverTheVanishingPoint) {
  for (float angle : {30.0f, -1.0f}) {
    const CProjection p = Projection(1280, 720, angle);
    const math3d::SMatrix m = BuildPartsMatrix(100.0f, 50.0f, p, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    for (const SPointF vanish : {SPointF{0, 0}, SPointF{640, 360}, SPointF{-300, 1000}}) {
      float x = 0.0f;
      float y = 0.0f;
      // x and y are read as the local point and written back as the screen point.
      ProjectPartsPoint(x, y, vanish.x, vanish.y, m, p);
      EXPECT_NEAR(x, 100.0f, 1e-3f) << angle << " " << vanish.x;
      EXPECT_NEAR(y, 50.0f, 1e-3f) << angle << " " << vanish.x;
    }
    const SProjectedPoint corner = ProjectPartsPointDepth(10.0f, 20.0f, m, p);
    EXPECT_NEAR(corner.x, 110.0f, 1e-3f);
    EXPECT_NEAR(corner.y, 70.0f, 1e-3f);

    SPointF quad[4] = {{0, 0}, {8, 0}, {0, 4}, {8, 4}};
    // Corner 3 of the quad, local (8, 4), goes to (108, 54).
    ProjectPartsQuad(m, quad, 640.0f, 360.0f, p);
    EXPECT_NEAR(quad[3].x, 108.0f, 1e-3f);
    EXPECT_NEAR(quad[3].y, 54.0f, 1e-3f);
  }
}

TEST(Projection, DepthPullsTowardTheVanishingPoint) {
  const CProjection p = Projection(1280, 720, 30.0f);
  // Turned about Y: the far side of the parts shrinks toward the top left.
  const math3d::SMatrix m = BuildPartsMatrix(0.0f, 0.0f, p, 1.0f, 1.0f, 0.0f, 60.0f, 0.0f);
  const SProjectedPoint q = ProjectPartsPointDepth(100.0f, 0.0f, m, p);
  EXPECT_GT(q.x, 45.0f);
  EXPECT_LT(q.x, 55.0f);
  EXPECT_NE(q.x, 50.0f);
  EXPECT_NE(q.depth, ProjectPartsPointDepth(0.0f, 0.0f, m, p).depth);
}

TEST(Projection, QuadsToClipSpace) {
  const CProjection p = Projection(1280, 720, 30.0f);
  const SPointF full[4] = {{0, 0}, {1280, 0}, {0, 720}, {1280, 720}};
  float out[16];
  // Corners are in the same order as the quads above. With the centre (640, 360), pixel x maps to
  // x / 640 and pixel y maps to -y / 360 after dividing by w, so 1280 → 2 and 720 → -2. The output
  // takes 4 floats (x, y, z, w) per vertex.
  ProjectQuadToClip(BuildPartsMatrix(0.0f, 0.0f, p, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f), full, 640.0f, 360.0f, p, out);
  const float expectX[4] = {0.0f, 2.0f, 0.0f, 2.0f};
  const float expectY[4] = {0.0f, 0.0f, -2.0f, -2.0f};
  for (int i = 0; i < 4; ++i) {
    const float* v = out + i * 4;
    EXPECT_NEAR(v[0] / v[3], expectX[i], 1e-5f) << i;
    EXPECT_NEAR(v[1] / v[3], expectY[i], 1e-5f) << i;
    // Every corner of the unrotated quad keeps the reference depth 0.75 after the divide.
    EXPECT_NEAR(v[2] / v[3], p.referenceDepth, 1e-5f) << i;
  }

  // A parts at (100, 50): its corner (0, 0) shows at that pixel.
  const SPointF corner[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  ProjectQuadToClip(BuildPartsMatrix(100.0f, 50.0f, p, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f), corner, 640.0f, 360.0f, p, out);
  // Undoing the clip mapping gives back pixel (100, 50): 0.15625 · 640 = 100.
  EXPECT_NEAR(out[0] / out[3] * 640.0f, 100.0f, 1e-3f);
  EXPECT_NEAR(-out[1] / out[3] * 360.0f, 50.0f, 1e-3f);

  // The sprite records take the vertices as they are: their screen corners
  // are the parts' pixels.
  chipmunk::CSprite sprite;
  const float texels[8] = {};
  // The same clip vertices serve as both vertex arguments, with zero texels and a 1280 x 720
  // screen; corner 3 is local (1, 1) and so pixel (101, 51).
  sprite.SetTransform(out, out, texels, common::CSize(1280, 720));
  EXPECT_NEAR(sprite.screenCorners[0][0], 100.0f, 1e-3f);
  EXPECT_NEAR(sprite.screenCorners[0][1], 50.0f, 1e-3f);
  EXPECT_NEAR(sprite.screenCorners[3][0], 101.0f, 1e-3f);
  EXPECT_NEAR(sprite.screenCorners[3][1], 51.0f, 1e-3f);
}

TEST(Projection, PointsInProjectedRectangles) {
  // The global camera is needed by the calls below and is destroyed at the end of the test.
  CreateGlobalProjection(1280, 720);
  SPartsDrawState state;
  state.transform.matrix = BuildPartsMatrix(100.0f, 50.0f, GetGlobalProjection(), 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
  const struct {
    int32_t mode, x, y;
    bool inside;
  } cases[] = {
      {1, 100, 50, true}, {1, 109, 59, true}, {1, 110, 55, true},  // the edge line counts
      {1, 111, 55, false}, {1, 99, 55, false}, {1, 105, 61, false},
      {5, 95, 45, true},  {5, 94, 50, false}, {5, 105, 55, true},
      {9, 90, 40, true},  {9, 89, 45, false}, {0, 100, 50, true},  // other modes place like 1
  };
  for (const auto& c : cases) {
    state.originMode = c.mode;
    EXPECT_EQ(IsPointInProjectedRect(c.x, c.y, state, 10, 10), c.inside) << c.mode << " " << c.x << "," << c.y;
  }
  state.originMode = 1;
  // A zero width or height catches nothing, not even the origin pixel.
  EXPECT_FALSE(IsPointInProjectedRect(100, 50, state, 0, 10));
  EXPECT_FALSE(IsPointInProjectedRect(100, 50, state, 10, 0));

  // A parts scaled to nothing is a line and catches no point beside it.
  state.transform.matrix = BuildPartsMatrix(100.0f, 50.0f, GetGlobalProjection(), 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_FALSE(IsPointInProjectedRect(500, 500, state, 10, 10));
  EXPECT_FALSE(IsPointInProjectedRect(101, 55, state, 10, 10));
  DestroyGlobalProjection();
}

TEST(Projection, TrianglesAndQuads) {
  const SPointF a{0, 0}, b{10, 0}, c{0, 10};
  EXPECT_TRUE(IsPointInTriangle(2, 2, a, b, c));
  // Points on an edge count as inside.
  EXPECT_TRUE(IsPointInTriangle(5, 5, a, b, c));  // on the hypotenuse
  EXPECT_FALSE(IsPointInTriangle(6, 6, a, b, c));
  EXPECT_FALSE(IsPointInTriangle(-1, 0, a, b, c));

  // Three equal corners hold nothing, not even their own point.
  const SPointF p{3, 3};
  EXPECT_FALSE(IsPointInTriangle(3, 3, p, p, p));
  // Two equal corners make a segment: its points are in, nothing else.
  EXPECT_TRUE(IsPointInTriangle(5, 0, a, a, b));
  EXPECT_TRUE(IsPointInTriangle(10, 0, a, a, b));
  EXPECT_FALSE(IsPointInTriangle(11, 0, a, a, b));
  EXPECT_FALSE(IsPointInTriangle(5, 1, a, a, b));
  EXPECT_FALSE(IsPointInTriangle(0, 7, b, b, a));

  // The corners are in zig-zag order (top-left, top-right, bottom-left, bottom-right). The points
  // (9, 9) and (1, 9) fall in different halves of the quad.
  const SPointF quad[4] = {{0, 0}, {10, 0}, {0, 10}, {10, 10}};
  EXPECT_TRUE(IsPointInQuad(9, 9, quad));
  EXPECT_TRUE(IsPointInQuad(1, 9, quad));
  EXPECT_FALSE(IsPointInQuad(11, 5, quad));
  // Each row holds x and y in its first two columns. If the trailing 9s were read, every corner
  // would collapse onto one point, and the true result below shows they are not.
  const float rows[4][4] = {{0, 0, 9, 9}, {10, 0, 9, 9}, {0, 10, 9, 9}, {10, 10, 9, 9}};
  EXPECT_TRUE(IsPointInQuadRows(9, 1, rows));
  EXPECT_FALSE(IsPointInQuadRows(-1, 1, rows));
}

}  // namespace
