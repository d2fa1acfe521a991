// Drawing states: inheritance of colours, filters, clips and clippers, and
// the composed parts transform.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "parts/core/drawstate.h"
#include "parts/core/projection.h"

namespace {

using namespace partsengine;

// Draw states use the global projection; these tests place parts on a
// 1280 x 720 screen.
class DrawStateTest : public ::testing::Test {
protected:
  // Each test gets its own global 1280 by 720 projection, and it is destroyed after, so no test
  // sees another's.
  void SetUp() override { CreateGlobalProjection(1280, 720); }
  void TearDown() override { DestroyGlobalProjection(); }

  // Where the parts point (x, y) of a state lands on the screen.
  static SPointF Screen(const SPartsDrawState& state, float x, float y) {
    // Projects the point through the state's matrix and projection and drops the depth.
    const SProjectedPoint p = ProjectPartsPointDepth(x, y, state.transform.matrix, state.GetProjection());
    return SPointF{p.x, p.y};
  }
};

// A component stands in for the clipper: the state only holds and compares
// the pointer.
std::shared_ptr<CGUIComponent> FakeClipper(int& storage) {
  // A local int is taken as a component behind a no-op deleter, so the pointer never frees the
  // int. Only pointer identity is compared.
  return std::shared_ptr<CGUIComponent>(reinterpret_cast<CGUIComponent*>(&storage), [](CGUIComponent*) {});
}

TEST_F(DrawStateTest, ColoursAndAlphaCombine) {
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
    EXPECT_EQ(state.multiplyColor[0], 255);
  }

  // Add colours sum without clamping: 200 + 100 = 300. INT32_MAX + 1 is expected to stay
  // INT32_MAX.
  SPartsDrawState state;
  state.addColor[0] = 200;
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

// A non-zero own filter replaces the inherited one, and 0 keeps it. Texture filtering is 0 if
// either side is 0, and otherwise 1 (own 2 with inherited 1 gives 1). For addressing, own 1 gives
// 1, own 0 keeps an inherited 1, and own 2 over inherited 0 gives 0.
TEST_F(DrawStateTest, FiltersShownFlagAndAreaInheritance) {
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

  // Shown, origin mode and surface area come from the params. Once shown is 0, a later shown of 1
  // cannot bring it back.
  SPartsDrawState state;
  SPartsDrawParams params;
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

// A named clipper replaces the state's, and an empty one keeps the inherited clipper.
// ResetClipAndClipper clears both the clipper and the clip flag.
TEST_F(DrawStateTest, AClipperIsInheritedUntilAChildNamesItsOwn) {
  int a = 0;
  int b = 0;
  SPartsDrawState state;
  SPartsDrawParams params;
  params.alphaClipper = FakeClipper(a);
  state.Apply(0, 0, 1, params);
  EXPECT_EQ(state.alphaClipper.get(), reinterpret_cast<CGUIComponent*>(&a));
  params.alphaClipper.reset();
  state.Apply(0, 0, 1, params);
  EXPECT_EQ(state.alphaClipper.get(), reinterpret_cast<CGUIComponent*>(&a));
  params.alphaClipper = FakeClipper(b);
  state.Apply(0, 0, 1, params);
  EXPECT_EQ(state.alphaClipper.get(), reinterpret_cast<CGUIComponent*>(&b));

  state.clipSet = 1;
  state.ResetClipAndClipper();
  EXPECT_EQ(state.alphaClipper, nullptr);
  EXPECT_EQ(state.clipSet, 0);
}

// Rectangles are x, y, width, height. The first IntersectClip only takes its rectangle and sets
// the flag. Disjoint rectangles keep left 20 and right min(10, 25) = 10, so width is -10. In the
// last row, x + width reaches past INT32_MAX, yet width 1 is expected.
TEST_F(DrawStateTest, ClipRectanglesIntersect) {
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
  // The third argument scales x only: the child lands at 100 + 10 x 2 = 120 and 50 + 5 = 55, and
  // it carries the parent's scaleX of 2.
  parent.Apply(100.0f, 50.0f, 2.0f, params);  // scale x 2
  SPartsDrawState child = parent;
  child.Apply(10.0f, 5.0f, 1.0f, params);
  const SPointF at = Screen(child, 0.0f, 0.0f);
  EXPECT_NEAR(at.x, 120.0f, 1e-3f);  // the child's position scaled by its parent
  EXPECT_NEAR(at.y, 55.0f, 1e-3f);
  EXPECT_EQ(child.transform.scaleX, 2.0f);

  // The origin offset moves the parts' own point (0, 0) up and left.
  SPartsDrawState offset;
  // An origin of (10, 20) at position (100, 50) puts point (0, 0) at (90, 30).
  params.originX = 10;
  params.originY = 20;
  offset.Apply(100.0f, 50.0f, 1.0f, params);
  const SPointF origin = Screen(offset, 0.0f, 0.0f);
  EXPECT_NEAR(origin.x, 90.0f, 1e-3f);
  EXPECT_NEAR(origin.y, 30.0f, 1e-3f);

  // Translate places a sub-image within the parts.
  offset.Translate(5.0f, 6.0f);
  const SPointF moved = Screen(offset, 0.0f, 0.0f);
  EXPECT_NEAR(moved.x, 95.0f, 1e-3f);
  EXPECT_NEAR(moved.y, 36.0f, 1e-3f);
}

// Each Apply with the flip flag toggles it: point x 10 lands at 90, then at 110 after a second
// flip.
TEST_F(DrawStateTest, FlipsToggleAndRotationsMarkTheTransform) {
  SPartsDrawState state;
  SPartsDrawParams params;
  params.flipHorizontal = 1;
  state.Apply(100.0f, 0.0f, 1.0f, params);
  EXPECT_EQ(state.transform.horizontalFlip, 1);
  EXPECT_NEAR(Screen(state, 10.0f, 0.0f).x, 90.0f, 1e-3f);  // mirrored about the parts' position
  state.Apply(0.0f, 0.0f, 1.0f, params);
  EXPECT_EQ(state.transform.horizontalFlip, 0);
  EXPECT_NEAR(Screen(state, 10.0f, 0.0f).x, 110.0f, 1e-3f);  // twice: unmirrored

  // A plain Apply leaves the rotated flag 0 and the top three matrix rows at identity.
  SPartsDrawState plain;
  plain.Apply(0.0f, 0.0f, 1.0f, SPartsDrawParams());
  EXPECT_EQ(plain.transform.rotated, 0);
  math3d::SMatrix identity;
  math3d::SetIdentity(identity);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(plain.transform.matrix.m[r][c], identity.m[r][c]);

  // A 90 degree Z turn at (100, 100) sends point (10, 0) to (100, 110). Later plain Applies leave
  // the flag set, and a NaN X rotation also sets it.
  SPartsDrawParams turned;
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
  broken.rotationX = std::numeric_limits<float>::quiet_NaN();
  SPartsDrawState nan;
  nan.Apply(0.0f, 0.0f, 1.0f, broken);
  EXPECT_EQ(nan.transform.rotated, 1);
}

// Multiply truncates 128 x 100 / 255 to 50 and 200 x 100 / 255 to 78, and sums the add colours to
// 12. The child's zero filter and empty clipper keep the layer's. Surface area, flip and scaleY
// come from the child, and origin mode 0x105 comes back as 5.
TEST_F(DrawStateTest, MultiplyFoldsAChildStateIn) {
  int clipper = 0;
  SPartsDrawState layer;
  layer.multiplyColor[0] = 128;
  layer.alpha = 200;
  layer.addColor[1] = 5;
  layer.drawFilter = 3;
  layer.alphaClipper = FakeClipper(clipper);
  SPartsDrawState child;
  child.multiplyColor[0] = 100;
  child.alpha = 100;
  child.addColor[1] = 7;
  child.surfaceArea = common::CRect(1, 1, 8, 8);
  child.originMode = 0x105;
  child.transform.horizontalFlip = 1;
  child.transform.scaleY = 3.0f;
  layer.Multiply(child);
  EXPECT_EQ(layer.multiplyColor[0], 50);
  EXPECT_EQ(layer.alpha, 78);
  EXPECT_EQ(layer.addColor[1], 12);
  EXPECT_EQ(layer.drawFilter, 3);
  EXPECT_EQ(layer.surfaceArea, common::CRect(1, 1, 8, 8));
  EXPECT_EQ(layer.originMode, 5);
  EXPECT_NE(layer.alphaClipper, nullptr);  // the child has none: kept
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

  // All sixteen flag combinations are checked. A set flag keeps the source value, and a clear one
  // restores the default: alpha 255, add 0, multiply 255, filter 0. The given transform is taken
  // in every case.
  for (int flags = 0; flags < 16; ++flags) {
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

// An equal camera keeps the stored projection object, and copies of the state share it. A new
// angle or width replaces it.
TEST_F(DrawStateTest, AnEqualProjectionKeepsTheStatesCopy) {
  SPartsDrawState state;
  CProjection camera;
  camera.Setup(1280, 720, 30.0f);
  state.SetProjection(camera);
  const CProjection* kept = state.projection.get();
  ASSERT_NE(kept, nullptr);
  state.SetProjection(camera);
  EXPECT_EQ(state.projection.get(), kept);
  const SPartsDrawState copy = state;  // copies share it
  EXPECT_EQ(copy.projection.get(), kept);

  camera.Setup(1280, 720, 45.0f);
  state.SetProjection(camera);
  EXPECT_NE(state.projection.get(), kept);
  EXPECT_EQ(state.projection->angle, 45.0f);
  camera.Setup(640, 720, 45.0f);
  state.SetProjection(camera);
  EXPECT_EQ(state.projection->width, 640);
}

// A default transform with no window has a zero half screen, m[3][3] of 1 and scaleX of 1.
TEST(DrawStateScreen, WithoutAWindowTheHalfScreenIsZero) {
  const SPartsTransform transform;
  EXPECT_EQ(transform.halfScreenWidth, 0.0f);
  EXPECT_EQ(transform.halfScreenHeight, 0.0f);
  EXPECT_EQ(transform.matrix.m[3][3], 1.0f);
  EXPECT_EQ(transform.scaleX, 1.0f);
}

}  // namespace
