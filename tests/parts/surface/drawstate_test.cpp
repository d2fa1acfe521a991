// Drawing states: inheritance of colours, filters, clips and clippers, and
// the composed parts transform.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "graphics/sprites/sprite.h"
#include "parts/core/component.h"
#include "parts/surface/drawstate.h"
#include "parts/surface/drawstatecopy.h"
#include "parts/surface/projection.h"

namespace {

using namespace partsengine;

// Draw states use the global projection; these tests place parts on a
// 1280 x 720 screen.
class DrawStateTest : public ::testing::Test {
protected:
  // A fresh global projection is built before each test and destroyed after it, so every test
  // reads the same 1280 x 720 projection and none sees another test's projection.
  void SetUp() override { CreateGlobalProjection(1280, 720); }
  void TearDown() override { DestroyGlobalProjection(); }

  // Where the parts point (x, y) of a state lands on the screen.
  static SPointF Screen(const SPartsDrawState& state, float x, float y) {
    // Only x and y of the depth-projected point are kept; the checks compare them to pixel
    // positions with a 1e-3 tolerance, since the matrix work is done in float.
    const SProjectedPoint p = ProjectPartsPointDepth(x, y, state.transform.matrix, state.GetProjection());
    return SPointF{p.x, p.y};
  }
};

// A clipper: a parts of its own, outside any registry; its CG sprite holds
// no image, so it offers no mask sprite.
std::shared_ptr<CGUIComponent> NewClipper(int32_t number) {
  // Returned as a shared_ptr because states hold clippers through weak pointers (lock, expired);
  // the caller's pointer is what keeps the clipper alive while a state refers to it.
  return std::make_shared<CGUIComponent>(number, nullptr, nullptr, nullptr);
}

TEST_F(DrawStateTest, ColoursAndAlphaCombine) {
  // Each expected value is inherited × own / 255, rounded down and not clamped at 255: 200 × 100 =
  // 20000, and 20000 / 255 = 78.4, so 78; 300 × 255 / 255 stays 300. INT32_MAX squared does not
  // fit in 32 bits, and the result is expected to stop at INT32_MAX rather than wrap.
  const struct {
    int32_t inherited, own, multiplied;
  } products[] = {{255, 128, 128}, {200, 100, 78}, {255, 255, 255}, {0, 255, 0}, {255, 0, 0}, {300, 255, 300},
                  {INT32_MAX, INT32_MAX, INT32_MAX}};
  for (const auto& c : products) {
    SPartsDrawState state;
    state.multiplyColor[1] = c.inherited;
    state.alpha = c.inherited;
    SPartsDrawParams params;
    params.multiplyColor[1] = c.own;
    params.alpha = c.own;
    state.Apply(0.0f, 0.0f, 1.0f, params);
    EXPECT_EQ(state.multiplyColor[1], c.multiplied) << c.inherited << " x " << c.own;
    EXPECT_EQ(state.alpha, c.multiplied) << c.inherited << " x " << c.own;
    // Channel 0 keeps its default on both sides and comes out as 255, so by the rule above a
    // default own channel leaves the inherited one as it was.
    EXPECT_EQ(state.multiplyColor[0], 255);
  }

  SPartsDrawState state;
  state.addColor[0] = 200;
  // Added colours sum without clamping to 0..255: 200 + 100 = 300 and 0 − 20 = −20. INT32_MAX + 1
  // is expected to stay at INT32_MAX instead of wrapping negative.
  state.addColor[2] = INT32_MAX;
  SPartsDrawParams params;
  params.addColor[0] = 100;
  params.addColor[1] = -20;
  params.addColor[2] = 1;
  state.Apply(0.0f, 0.0f, 1.0f, params);
  EXPECT_EQ(state.addColor[0], 300);  // unclamped
  EXPECT_EQ(state.addColor[1], -20);
  EXPECT_EQ(state.addColor[2], INT32_MAX);
}

TEST_F(DrawStateTest, FiltersShownFlagAndAreaInheritance) {
  // For drawFilter, an own 0 keeps the inherited value and any other own value replaces it.
  // textureFiltering ends at 1 only when both sides are 1, except that an own 2 keeps the
  // inherited value. textureAddressing ends at 1 when either side is 1, and an own 2 keeps the
  // inherited 0.
  const struct {
    uint8_t inherited, own, result;
  } filters[] = {{2, 0, 2}, {2, 3, 3}, {0, 0, 0}}, filtering[] = {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {1, 2, 1}},
    addressing[] = {{0, 1, 1}, {1, 0, 1}, {0, 2, 0}, {2, 1, 1}};
  for (const auto& c : filters) {
    SPartsDrawState state;
    state.drawFilter = c.inherited;
    SPartsDrawParams params;
    params.drawFilter = c.own;
    EXPECT_EQ(state.Apply(0, 0, 1, params).drawFilter, c.result) << int(c.inherited) << " " << int(c.own);
  }
  for (const auto& c : filtering) {
    SPartsDrawState state;
    state.textureFiltering = c.inherited;
    SPartsDrawParams params;
    params.textureFiltering = c.own;
    EXPECT_EQ(state.Apply(0, 0, 1, params).textureFiltering, c.result) << int(c.inherited) << " " << int(c.own);
  }
  for (const auto& c : addressing) {
    SPartsDrawState state;
    state.textureAddressing = c.inherited;
    SPartsDrawParams params;
    params.textureAddressing = c.own;
    EXPECT_EQ(state.Apply(0, 0, 1, params).textureAddressing, c.result) << int(c.inherited) << " " << int(c.own);
  }

  SPartsDrawState state;
  SPartsDrawParams params;
  // shown, originMode and surfaceArea are taken from the params as they are; shown then stays 0
  // once any level has it at 0, as the second Apply shows.
  params.shown = 0;
  params.originMode = 5;
  params.surfaceArea = common::CRect(1, 2, 3, 4);
  state.Apply(0, 0, 1, params);
  EXPECT_EQ(state.shown, 0);
  EXPECT_EQ(state.originMode, 5);
  EXPECT_EQ(state.surfaceArea, common::CRect(1, 2, 3, 4));
  params.shown = 1;
  EXPECT_EQ(state.Apply(0, 0, 1, params).shown, 0);  // a hidden parent hides the child
}

TEST_F(DrawStateTest, AClipperIsInheritedUntilAChildNamesItsOwn) {
  const auto a = NewClipper(1);
  const auto b = NewClipper(2);
  SPartsDrawState state;
  SPartsDrawParams params;
  // Apply takes the clipper from the params into the state; clipperSprite stays null because this
  // clipper offers no mask sprite.
  params.alphaClipper = a;
  state.Apply(0, 0, 1, params);
  EXPECT_EQ(state.alphaClipper.lock(), a);
  EXPECT_EQ(state.clipperSprite, nullptr);
  // An empty clipper in the params keeps the inherited one rather than clearing it.
  params.alphaClipper.reset();
  state.Apply(0, 0, 1, params);
  EXPECT_EQ(state.alphaClipper.lock(), a);
  params.alphaClipper = b;
  state.Apply(0, 0, 1, params);
  EXPECT_EQ(state.alphaClipper.lock(), b);

  state.clipSet = 1;
  // ResetClipAndClipper clears the clip flag and the clipper together.
  state.ResetClipAndClipper();
  EXPECT_EQ(state.alphaClipper.lock(), nullptr);
  EXPECT_EQ(state.clipSet, 0);
}

TEST_F(DrawStateTest, ClipRectanglesIntersect) {
  // Rectangles are x, y, width, height, and an empty intersection keeps its negative size rather
  // than being normalised: {0,0,10,10} with {20,20,5,5} gives left 20 and right 10, so width −10.
  // In the last case (INT32_MAX − 1) + INT32_MAX does not fit in 32 bits, yet the expected width
  // is INT32_MAX − (INT32_MAX − 1) = 1, so the far edges must be found without wrapping.
  const struct {
    common::CRect first, second, result;
  } cases[] = {
      {{0, 0, 100, 100}, {50, 50, 100, 100}, {50, 50, 50, 50}},
      {{0, 0, 10, 10}, {20, 20, 5, 5}, {20, 20, -10, -10}},  // kept; holds no point
      {{10, 10, 5, 5}, {0, 0, 100, 100}, {10, 10, 5, 5}},
      {{INT32_MAX - 1, 0, INT32_MAX, 10}, {0, 0, INT32_MAX, 10}, {INT32_MAX - 1, 0, 1, 10}},
  };
  for (const auto& c : cases) {
    SPartsDrawState state;
    // The first intersection has nothing to meet: it sets clipSet and stores the rectangle
    // unchanged.
    state.IntersectClip(c.first);
    EXPECT_EQ(state.clipSet, 1);
    EXPECT_EQ(state.clipRect, c.first);
    state.IntersectClip(c.second);
    EXPECT_EQ(state.clipRect, c.result);
  }
}

TEST_F(DrawStateTest, PartsComposeParentFirst) {
  SPartsDrawState parent;
  SPartsDrawParams params;
  parent.Apply(100.0f, 50.0f, 2.0f, params);  // scale x 2
  SPartsDrawState child = parent;
  child.Apply(10.0f, 5.0f, 1.0f, params);
  // The child's point (0, 0) is expected at x = 100 + 2 × 10 = 120 and y = 50 + 5 = 55: the
  // parent's 2 applies to x only, and the child's scaleX keeps it.
  const SPointF at = Screen(child, 0.0f, 0.0f);
  EXPECT_NEAR(at.x, 120.0f, 1e-3f);  // the child's position scaled by its parent
  EXPECT_NEAR(at.y, 55.0f, 1e-3f);
  EXPECT_EQ(child.transform.scaleX, 2.0f);

  // The origin offset moves the parts' own point (0, 0) up and left.
  SPartsDrawState offset;
  // Worked: position 100 − origin 10 = 90 on x, and 50 − 20 = 30 on y.
  params.originX = 10;
  params.originY = 20;
  offset.Apply(100.0f, 50.0f, 1.0f, params);
  const SPointF origin = Screen(offset, 0.0f, 0.0f);
  EXPECT_NEAR(origin.x, 90.0f, 1e-3f);
  EXPECT_NEAR(origin.y, 30.0f, 1e-3f);

  // Translate places a sub-image within the parts.
  offset.Translate(5.0f, 6.0f);
  // Translate composes onto the state's current matrix without reapplying anything: at scale 1, 90
  // + 5 = 95 and 30 + 6 = 36.
  const SPointF moved = Screen(offset, 0.0f, 0.0f);
  EXPECT_NEAR(moved.x, 95.0f, 1e-3f);
  EXPECT_NEAR(moved.y, 36.0f, 1e-3f);
}

TEST_F(DrawStateTest, FlipsToggleAndRotationsMarkTheTransform) {
  SPartsDrawState state;
  SPartsDrawParams params;
  params.flipHorizontal = 1;
  // flipHorizontal toggles rather than sets: one Apply mirrors, and a second Apply with the same
  // params mirrors back. The second Apply adds a position of 0, so the point moves from 100 − 10 =
  // 90 to 100 + 10 = 110.
  state.Apply(100.0f, 0.0f, 1.0f, params);
  EXPECT_EQ(state.transform.horizontalFlip, 1);
  EXPECT_NEAR(Screen(state, 10.0f, 0.0f).x, 90.0f, 1e-3f);  // mirrored about the parts' position
  state.Apply(0.0f, 0.0f, 1.0f, params);
  EXPECT_EQ(state.transform.horizontalFlip, 0);
  EXPECT_NEAR(Screen(state, 10.0f, 0.0f).x, 110.0f, 1e-3f);  // twice: unmirrored

  SPartsDrawState plain;
  plain.Apply(0.0f, 0.0f, 1.0f, SPartsDrawParams());
  EXPECT_EQ(plain.transform.rotated, 0);
  math3d::SMatrix identity;
  math3d::SetIdentity(identity);
  // Only rows 0 to 2 are compared with the identity; row 3 is left out of this check.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(plain.transform.matrix.m[r][c], identity.m[r][c]);

  SPartsDrawParams turned;
  // A 90° turn about z maps the parts' +x onto screen +y, which grows downward: (10, 0) lands 10
  // pixels below the position, at (100, 110).
  turned.rotationZ = 90.0f;
  SPartsDrawState rotated;
  rotated.Apply(100.0f, 100.0f, 1.0f, turned);
  EXPECT_EQ(rotated.transform.rotated, 1);
  const SPointF p = Screen(rotated, 10.0f, 0.0f);  // clockwise on the screen
  EXPECT_NEAR(p.x, 100.0f, 1e-3f);
  EXPECT_NEAR(p.y, 110.0f, 1e-3f);
  rotated.Apply(0.0f, 0.0f, 1.0f, SPartsDrawParams());
  EXPECT_EQ(rotated.transform.rotated, 1);  // never cleared

  SPartsDrawParams broken;
  // A NaN angle is expected to mark the transform as rotated, as a non-zero angle does.
  broken.rotationX = std::numeric_limits<float>::quiet_NaN();
  SPartsDrawState nan;
  nan.Apply(0.0f, 0.0f, 1.0f, broken);
  EXPECT_EQ(nan.transform.rotated, 1);
}

TEST_F(DrawStateTest, MultiplyFoldsAChildStateIn) {
  SPartsDrawState layer;
  layer.multiplyColor[0] = 128;
  layer.alpha = 200;
  layer.addColor[1] = 5;
  layer.drawFilter = 3;
  const auto clipper = NewClipper(3);
  layer.alphaClipper = clipper;
  SPartsDrawState child;
  child.multiplyColor[0] = 100;
  child.alpha = 100;
  child.addColor[1] = 7;
  child.surfaceArea = common::CRect(1, 1, 8, 8);
  child.originMode = 0x105;
  child.transform.horizontalFlip = 1;
  child.transform.scaleY = 3.0f;
  layer.Multiply(child);
  // Worked: 128 × 100 / 255 = 50.2, so 50, and 200 × 100 / 255 = 78.4, so 78, as in Apply; added
  // colours sum, so 5 + 7 = 12. drawFilter keeps the layer's 3 because the child's is 0, while
  // surfaceArea, the flip and scaleY come from the child. originMode 0x105 comes out as 5, so only
  // its low byte is kept.
  EXPECT_EQ(layer.multiplyColor[0], 50);
  EXPECT_EQ(layer.alpha, 78);
  EXPECT_EQ(layer.addColor[1], 12);
  EXPECT_EQ(layer.drawFilter, 3);
  EXPECT_EQ(layer.surfaceArea, common::CRect(1, 1, 8, 8));
  EXPECT_EQ(layer.originMode, 5);
  EXPECT_EQ(layer.alphaClipper.lock(), clipper);  // the child has none: kept
  EXPECT_EQ(layer.transform.horizontalFlip, 1);
  EXPECT_EQ(layer.transform.scaleY, 3.0f);
}

TEST_F(DrawStateTest, ResetAndCopyOfInheritedValues) {
  SPartsDrawState source;
  source.multiplyColor[0] = 1;
  source.addColor[0] = 2;
  source.drawFilter = 3;
  source.alpha = 4;
  SPartsTransform transform;
  transform.scaleX = 9.0f;

  for (int flags = 0; flags < 16; ++flags) {
    // The loop covers all 16 combinations of the four keep flags: bit 1 is alpha, 2 is add, 4 is
    // multiply and 8 is filter. Each field not kept returns to its default (alpha 255, add 0,
    // multiply 255, filter 0), and the passed transform replaces the state's in every case. For
    // example, flags 5 keeps alpha 4 and multiply 1.
    const bool alpha = flags & 1, add = flags & 2, multiply = flags & 4, filter = flags & 8;
    SPartsDrawState reset = source;
    reset.ResetUnlessInherited(transform, alpha, add, multiply, filter);
    EXPECT_EQ(reset.alpha, alpha ? 4 : 255);
    EXPECT_EQ(reset.addColor[0], add ? 2 : 0);
    EXPECT_EQ(reset.multiplyColor[0], multiply ? 1 : 255);
    EXPECT_EQ(reset.drawFilter, filter ? 3 : 0);
    EXPECT_EQ(reset.transform.scaleX, 9.0f);

    SPartsDrawState copy;
    copy.CopyInherited(source, transform, alpha, add, multiply, filter);
    EXPECT_EQ(copy.alpha, alpha ? 4 : 255);
    EXPECT_EQ(copy.addColor[0], add ? 2 : 0);
    EXPECT_EQ(copy.multiplyColor[0], multiply ? 1 : 255);
    EXPECT_EQ(copy.drawFilter, filter ? 3 : 0);
    EXPECT_EQ(copy.transform.scaleX, 9.0f);
  }
}

TEST_F(DrawStateTest, AnEqualProjectionKeepsTheStatesCopy) {
  SPartsDrawState state;
  CProjection camera;
  camera.Setup(1280, 720, 30.0f);
  state.SetProjection(camera);
  // projection is a shared pointer, so comparing get() tells whether SetProjection built a new
  // object or kept the one it already had.
  const CProjection* kept = state.projection.get();
  ASSERT_NE(kept, nullptr);
  state.SetProjection(camera);
  EXPECT_EQ(state.projection.get(), kept);
  const SPartsDrawState copy = state;  // copies share it
  EXPECT_EQ(copy.projection.get(), kept);

  // A different angle gives the state a new projection object; the later width change must reach
  // the state as well.
  camera.Setup(1280, 720, 45.0f);
  state.SetProjection(camera);
  EXPECT_NE(state.projection.get(), kept);
  EXPECT_EQ(state.projection->angle, 45.0f);
  camera.Setup(640, 720, 45.0f);
  state.SetProjection(camera);
  EXPECT_EQ(state.projection->width, 640);
}

TEST(DrawStateScreen, WithoutAWindowTheHalfScreenIsZero) {
  // Runs outside the fixture, so no projection is created; a default transform still has
  // half-screen sizes of 0, scale 1 and a 1 in m[3][3].
  const SPartsTransform transform;
  EXPECT_EQ(transform.halfScreenWidth, 0.0f);
  EXPECT_EQ(transform.halfScreenHeight, 0.0f);
  EXPECT_EQ(transform.matrix.m[3][3], 1.0f);
  EXPECT_EQ(transform.scaleX, 1.0f);
}

// Every entry equal (NaN to NaN; a zero may differ in its sign).
void ExpectSameMatrix(const math3d::SMatrix& expected, const math3d::SMatrix& actual, const char* what) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      // == treats −0 and +0 as equal, so either sign of zero passes; NaN is unequal even to
      // itself, so two NaNs pass through the isnan branch instead.
      const float e = expected.m[i][j], a = actual.m[i][j];
      EXPECT_TRUE(e == a || (std::isnan(e) && std::isnan(a))) << what << " m" << i << j << ": " << e << " vs " << a;
    }
}

// Parent matrices of every kind a placement meets: plain, scaled and moved,
// rotated, with signed zeros, huge, and not finite.
std::vector<math3d::SMatrix> ParentMatrices(const CProjection& projection) {
  std::vector<math3d::SMatrix> out;
  math3d::SMatrix identity;
  math3d::SetIdentity(identity);
  out.push_back(identity);
  // BuildPartsMatrix takes the position, the projection, the x and y scales, then rotations about
  // x, y and z, as the Compose comparison below spells out.
  out.push_back(BuildPartsMatrix(37.5f, -12.25f, projection, 1.5f, 0.75f, 0.0f, 0.0f, 0.0f));
  out.push_back(BuildPartsMatrix(300.0f, 200.0f, projection, 2.0f, 2.0f, 30.0f, -45.0f, 12.0f));
  math3d::SMatrix zeros = identity;
  zeros.m[0][1] = -0.0f;
  zeros.m[1][0] = -0.0f;
  zeros.m[3][2] = -0.0f;
  out.push_back(zeros);
  math3d::SMatrix huge = identity;
  // 3.0e38 is near the float maximum of about 3.4e38, so scaling by 2 or adding another large term
  // overflows to infinity, and both results must reach the same infinities.
  huge.m[0][0] = 3.0e38f;
  huge.m[3][0] = -3.0e38f;
  out.push_back(huge);
  for (float bad : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    math3d::SMatrix broken = identity;
    // Under IEEE 754, 0 × inf and 0 × NaN give NaN, so a bad entry here spreads into the products
    // wherever it meets a zero; the comparison holds only if Compose gives the same NaNs as the
    // full product.
    broken.m[2][1] = bad;
    out.push_back(broken);
  }
  return out;
}

// Translate and Compose give what the full matrix products give, on every
// kind of parent matrix and for every kind of placement.
TEST_F(DrawStateTest, TranslateAndComposeEqualTheFullProducts) {
  const CProjection& projection = GetGlobalProjection();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float x, y, sx, sy, rx, ry, rz;
    int32_t ox, oy;
    bool flipH, flipV;
  } placements[] = {
      {100, 50, 1, 1, 0, 0, 0, 0, 0, false, false},     {-3.5f, 0, 2, 0.5f, 0, 0, 0, 0, 0, false, false},
      {0, 0, 0, 1, 0, 0, 0, 0, 0, false, false},        {10, 20, 1, 1, 0, 0, 90, 0, 0, false, false},
      {10, 20, 1, 1, 0, 0, 0, 5, -7, false, false},     {10, 20, 1, 1, 0, 0, 0, 0, 0, true, false},
      {1.0e30f, 20, 1, 1, 0, 0, 0, 0, 0, false, false}, {10, 20, inf, 1, 0, 0, 0, 0, 0, false, false},
      {10, 20, 1, std::nanf(""), 0, 0, 0, 0, 0, false, false},
  };
  for (const math3d::SMatrix& parent : ParentMatrices(projection)) {
    for (const auto& p : placements) {
      SPartsTransform composed;
      composed.matrix = parent;
      composed.Compose(p.x, p.y, projection, p.sx, p.sy, p.rx, p.ry, p.rz, p.ox, p.oy, p.flipH, p.flipV);
      math3d::SMatrix f;
      // The expected product is read with row vectors, as the clip check below reads it
      // (translation in row 3). It applies the flip first, then the origin offset, then the
      // placement, and the parent last.
      math3d::SetScaling(f, math3d::S3D{p.flipH ? -1.0f : 1.0f, p.flipV ? -1.0f : 1.0f, 1.0f});
      if (p.ox != 0 || p.oy != 0) {
        math3d::SMatrix offset;
        // The offset is in pixels, so it is scaled by the projection's kx and ky and negated; a
        // positive origin then moves the image up and left, as in the origin check above (100 − 10
        // = 90).
        math3d::SetTranslationByValue(offset, -static_cast<float>(p.ox) * projection.kx,
                                      -static_cast<float>(p.oy) * projection.ky, 0.0f);
        math3d::MultiplyMatrix(f, f, offset);
      }
      math3d::MultiplyMatrix(f, f, BuildPartsMatrix(p.x, p.y, projection, p.sx, p.sy, p.rx, p.ry, p.rz));
      math3d::SMatrix expected;
      math3d::MultiplyMatrix(expected, f, parent);
      ExpectSameMatrix(expected, composed.matrix, "Compose");

      SPartsTransform moved;
      moved.matrix = parent;
      moved.Translate(p.x, p.y, projection);
      // Translate is expected to equal a placement with scale 1 and no rotation, applied before
      // the parent.
      math3d::MultiplyMatrix(expected, BuildPartsMatrix(p.x, p.y, projection, 1, 1, 0, 0, 0), parent);
      ExpectSameMatrix(expected, moved.matrix, "Translate");
    }
  }
}

// A quad goes to clip space as the full products (scaling x parts x
// vanishing-point shift) place its corners.
TEST_F(DrawStateTest, QuadsToClipEqualTheFullProducts) {
  const CProjection& projection = GetGlobalProjection();
  const SPointF quad[4] = {{-2, 3}, {40, 3}, {-2, 33.5f}, {40, 33.5f}};
  for (const math3d::SMatrix& parts : ParentMatrices(projection)) {
    for (float vanish : {0.0f, 640.0f}) {
      float actual[16];
      // vanish is 0 or 640, so the shift point is (0, 0) or (640, 320).
      ProjectQuadToClip(parts, quad, vanish, vanish * 0.5f, projection, actual);
      math3d::SMatrix toView, shift, m;
      math3d::SetScaling(toView, math3d::S3D{projection.kx, projection.ky, 1.0f});
      math3d::MultiplyMatrix(m, toView, parts);
      math3d::SetTranslationByValue(shift, -vanish * projection.kx, -(vanish * 0.5f) * projection.ky, 0.0f);
      // With row vectors, the corner is first scaled by kx and ky, then placed by the parts
      // matrix, then shifted by the vanishing point.
      math3d::MultiplyMatrix(m, m, shift);
      // Each corner's clip x and y from the full product.
      for (int c = 0; c < 4; ++c) {
        // z is 0 for every corner, so row 2 of m drops out of x, y and w.
        const float x1 = quad[c].x * m.m[0][0] + quad[c].y * m.m[1][0] + m.m[3][0];
        const float w1raw = quad[c].x * m.m[0][3] + quad[c].y * m.m[1][3] + m.m[3][3];
        // A zero divisor is replaced by 1, so a corner whose w term is 0 is taken without
        // division.
        const float w1 = w1raw == 0.0f ? 1.0f : w1raw;
        const float x2 = x1 / w1;
        const float y1 = quad[c].x * m.m[0][1] + quad[c].y * m.m[1][1] + m.m[3][1];
        const float y2 = y1 / w1;
        const float z2 = (quad[c].x * m.m[0][2] + quad[c].y * m.m[1][2] + m.m[3][2]) / w1 + 20.0f;
        const auto& pm = projection.matrix.m;
        const float w = pm[2][3] * z2 + pm[3][3];
        // Pixel shifts become clip-space shifts through 2 / size: 640 × 2 / 1280 = 1 and 320 × 2 /
        // 720 ≈ 0.889. They are multiplied by w, and y is subtracted, opposite to x.
        const float shiftX = vanish * 2.0f / static_cast<float>(projection.width);
        const float shiftY = (vanish * 0.5f) * 2.0f / static_cast<float>(projection.height);
        const float vx = pm[0][0] * x2 + w * shiftX;
        const float vy = pm[1][1] * y2 - w * shiftY;
        // actual holds four floats per corner, with x at c × 4 and y right after it. Exact
        // equality is required, so the values must match the full product, apart from NaN against
        // NaN.
        EXPECT_TRUE(vx == actual[c * 4] || (std::isnan(vx) && std::isnan(actual[c * 4]))) << c;
        EXPECT_TRUE(vy == actual[c * 4 + 1] || (std::isnan(vy) && std::isnan(actual[c * 4 + 1]))) << c;
      }
    }
  }
}

// Refilling a kept state gives a plain copy, every field and pointer.
TEST_F(DrawStateTest, AssignDrawStateEqualsACopy) {
  SPartsDrawState source;
  // Compose with scales 2 and 3, a 45° turn, origin (1, 2) and a horizontal flip gives every
  // transform field a non-default value.
  source.transform.Compose(12, 34, GetGlobalProjection(), 2, 3, 0, 0, 45, 1, 2, true, false);
  source.surfaceArea = common::CRect(1, 2, 3, 4);
  source.clipSet = 1;
  source.clipRect = common::CRect(5, 6, 7, 8);
  source.originMode = 5;
  source.multiplyColor[1] = 9;
  source.addColor[2] = -10;
  source.drawFilter = 2;
  source.textureFiltering = 0;
  source.textureAddressing = 1;
  source.alpha = 77;
  source.shown = 0;
  source.windowShown = 0;
  source.windowBrightnessRate = 0.25f;
  source.windowAlphaRate = 0.5f;
  const auto clipper = NewClipper(3);
  source.alphaClipper = clipper;
  source.clipperSprite = std::make_shared<chipmunk::CSprite>();
  source.SetProjection(GetGlobalProjection());
  SPartsDrawState kept;
  // kept already shares the source's projection and holds a different clipper, so the assignment
  // must keep the one and replace the other.
  kept.projection = source.projection;
  const auto other = NewClipper(4);
  kept.alphaClipper = other;
  AssignDrawState(kept, source);
  const SPartsDrawState copy = source;
  // memcmp compares the matrices bit for bit, so even a −0 or a different NaN would fail here.
  EXPECT_EQ(0, std::memcmp(&copy.transform.matrix, &kept.transform.matrix, sizeof(math3d::SMatrix)));
  EXPECT_EQ(copy.transform.halfScreenWidth, kept.transform.halfScreenWidth);
  EXPECT_EQ(copy.transform.halfScreenHeight, kept.transform.halfScreenHeight);
  EXPECT_EQ(copy.transform.horizontalFlip, kept.transform.horizontalFlip);
  EXPECT_EQ(copy.transform.verticalFlip, kept.transform.verticalFlip);
  EXPECT_EQ(copy.transform.scaleX, kept.transform.scaleX);
  EXPECT_EQ(copy.transform.scaleY, kept.transform.scaleY);
  EXPECT_EQ(copy.transform.rotated, kept.transform.rotated);
  EXPECT_EQ(copy.surfaceArea, kept.surfaceArea);
  EXPECT_EQ(copy.clipSet, kept.clipSet);
  EXPECT_EQ(copy.clipRect, kept.clipRect);
  EXPECT_EQ(copy.originMode, kept.originMode);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(copy.multiplyColor[i], kept.multiplyColor[i]);
    EXPECT_EQ(copy.addColor[i], kept.addColor[i]);
  }
  EXPECT_EQ(copy.drawFilter, kept.drawFilter);
  EXPECT_EQ(copy.textureFiltering, kept.textureFiltering);
  EXPECT_EQ(copy.textureAddressing, kept.textureAddressing);
  EXPECT_EQ(copy.alpha, kept.alpha);
  EXPECT_EQ(copy.shown, kept.shown);
  EXPECT_EQ(copy.windowShown, kept.windowShown);
  EXPECT_EQ(copy.windowBrightnessRate, kept.windowBrightnessRate);
  EXPECT_EQ(copy.windowAlphaRate, kept.windowAlphaRate);
  EXPECT_EQ(copy.alphaClipper.lock(), kept.alphaClipper.lock());
  EXPECT_EQ(kept.alphaClipper.lock(), clipper);
  EXPECT_EQ(copy.clipperSprite, kept.clipperSprite);
  EXPECT_EQ(copy.projection, kept.projection);
  // A source without pointers empties them.
  AssignDrawState(kept, SPartsDrawState());
  // The local clipper is still alive, so expired() is true only if kept's weak pointer was
  // emptied; the whole expression is false only when that holds and clipperSprite and projection
  // are also null.
  EXPECT_FALSE(!kept.alphaClipper.expired() || kept.clipperSprite || kept.projection);
}

}  // namespace
