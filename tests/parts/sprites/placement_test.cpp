// The per-frame path of the sprite surface: the drawing state written into
// the sprite record, the quads placing the shown part of the image, the draw
// list, and the hit test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "graphics/sprites/sprite.h"
#include "parts/surface/drawstate.h"
#include "parts/surface/spritesurface.h"
#include "tests/parts/sprites/spritetestsupport.h"

namespace spritestest {
namespace {

using partsengine::ComputeSourceArea;
using partsengine::CSpriteSurface;
using partsengine::SPartsDrawState;
using partsengine::SSourceArea;

// The record's screen box of a quad: left, top, right, bottom.
struct SBox {
  float left, top, right, bottom;
};

SBox BoxOf(const float corners[4][4]) {
  SBox b{corners[0][0], corners[0][1], corners[0][0], corners[0][1]};
  for (int i = 1; i < 4; ++i) {
    b.left = std::min(b.left, corners[i][0]);
    b.right = std::max(b.right, corners[i][0]);
    b.top = std::min(b.top, corners[i][1]);
    b.bottom = std::max(b.bottom, corners[i][1]);
  }
  return b;
}

::testing::AssertionResult BoxIs(const float corners[4][4], SBox expected) {
  const SBox b = BoxOf(corners);
  if (std::fabs(b.left - expected.left) > 1e-3f || std::fabs(b.top - expected.top) > 1e-3f ||
      std::fabs(b.right - expected.right) > 1e-3f || std::fabs(b.bottom - expected.bottom) > 1e-3f)
    return ::testing::AssertionFailure() << "box (" << b.left << ", " << b.top << ") - (" << b.right << ", "
                                         << b.bottom << ")";
  return ::testing::AssertionSuccess();
}

std::string Texels(const chipmunk::CSprite& s) {
  std::string text;
  for (float t : s.texels)
    text += std::to_string(static_cast<int>(t)) + " ";
  return text;
}

TEST(SourceArea, CropsAcrossMarginsAndFlips) {
  struct SCase {
    const char* what;
    common::CRect area;
    bool flipH, flipV;
    // tu0 tv0 tu1 tv1, left top right bottom, visible width and height
    int32_t expected[10];
  };
  // A stored 12 x 10 image at (3, 2) of a 20 x 16 canvas.
  const SCase cases[] = {
      {"unset", {0, 0, 0, 0}, false, false, {0, 0, 12, 10, 3, 2, 5, 4, 12, 10}},
      {"zero width", {4, 4, 0, 5}, false, false, {0, 0, 12, 10, 3, 2, 5, 4, 12, 10}},
      {"right of the canvas", {20, 0, 5, 5}, false, false, {0, 0, 12, 10, 3, 2, 5, 4, 12, 10}},
      {"below the canvas", {0, 16, 5, 5}, false, false, {0, 0, 12, 10, 3, 2, 5, 4, 12, 10}},
      {"across the top-left margin", {1, 1, 6, 6}, false, false, {0, 0, 4, 5, 2, 1, 0, 0, 4, 5}},
      {"inside the image", {5, 4, 3, 2}, false, false, {2, 2, 5, 4, 0, 0, 0, 0, 3, 2}},
      {"across the bottom-right margin", {13, 10, 10, 10}, false, false, {10, 8, 12, 10, 0, 0, 5, 4, 2, 2}},
      // The margins shown keep their full size: the crop's canvas is 3 x 2.
      {"only margin", {0, 0, 2, 2}, false, false, {0, 0, 0, 0, 3, 2, 0, 0, 0, 0}},
      {"flipped", {5, 4, 3, 2}, true, true, {5, 4, 2, 2, 0, 0, 0, 0, 3, 2}},
  };
  for (const SCase& c : cases) {
    const SSourceArea a = ComputeSourceArea(3, 2, 5, 4, 12, 10, c.area, c.flipH, c.flipV);
    const int32_t got[10] = {int32_t(a.tu0), int32_t(a.tv0), int32_t(a.tu1), int32_t(a.tv1), a.left, a.top,
                             a.right,        a.bottom,       a.visibleWidth, a.visibleHeight};
    for (int i = 0; i < 10; ++i)
      EXPECT_EQ(got[i], c.expected[i]) << c.what << " value " << i;
  }
}

class Placement : public CGTest {
protected:
  // A holder showing a made w x h surface.
  void Make(CSpriteSurface& surface, int32_t w, int32_t h) { ASSERT_TRUE(surface.CreateSurface(w, h, 0, 0, 0, 255)); }
};

TEST_F(Placement, ColoursAlphaFiltersClipAndVisibilityReachTheRecord) {
  struct SCase {
    const char* what;
    int32_t add[3];
    int32_t multiply[3];
    int32_t recordAdd[3];
    bool subtract;
    int32_t recordMultiply[3];
  };
  const SCase cases[] = {
      {"all zero subtracts nothing", {0, 0, 0}, {255, 255, 255}, {0, 0, 0}, true, {255, 255, 255}},
      {"all at or below zero subtract their magnitudes", {-10, -20, 0}, {0, 128, 1}, {10, 20, 0}, true, {0, 128, 1}},
      {"one positive: add mode, negatives count 0", {10, -20, 0}, {300, -1, 255}, {10, 0, 0}, false, {255, 0, 255}},
      {"large values clamp", {500, 1, 2}, {-300, 256, 7}, {255, 1, 2}, false, {0, 255, 7}},
      {"subtract beyond 255 clamps", {-300, -1, INT32_MIN}, {1, 2, 3}, {255, 1, 255}, true, {1, 2, 3}},
  };
  CSpriteSurface surface;
  Make(surface, 4, 4);
  const chipmunk::CSprite& s = *surface.GetSprite();
  for (const SCase& c : cases) {
    SPartsDrawState state = StateAt(0, 0);
    std::copy(c.add, c.add + 3, state.addColor);
    std::copy(c.multiply, c.multiply + 3, state.multiplyColor);
    surface.ApplyDrawState(state);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(s.addColor[i], c.recordAdd[i]) << c.what << " add " << i;
      EXPECT_EQ(s.multiplyColor[i], c.recordMultiply[i]) << c.what << " multiply " << i;
    }
    EXPECT_EQ(s.addColor[3], 0) << c.what;
    EXPECT_EQ(s.multiplyColor[3], 255) << c.what;
    EXPECT_EQ(s.subtract, c.subtract) << c.what;
  }

  SPartsDrawState state = StateAt(0, 0, false, false, 2.0f, 3.0f);
  state.alpha = 77;
  state.drawFilter = 2;
  state.textureFiltering = 0;
  state.textureAddressing = 1;
  state.clipSet = 1;
  state.clipRect = common::CRect(1, 2, 3, 4);
  state.shown = 0;
  state.clipperSprite = std::make_shared<chipmunk::CSprite>();
  surface.ApplyDrawState(state);
  EXPECT_EQ(s.alpha, 77);
  EXPECT_EQ(s.drawMode, 2);
  EXPECT_FALSE(s.linearFilter);
  EXPECT_TRUE(s.repeat);
  EXPECT_EQ(s.repeatScale[0], 2.0f);
  EXPECT_EQ(s.repeatScale[1], 3.0f);
  EXPECT_TRUE(s.sourceRectOn);
  EXPECT_EQ(s.sourceRect, common::CRect(1, 2, 3, 4));
  EXPECT_FALSE(s.visible);
  EXPECT_EQ(s.clipper, state.clipperSprite);
  EXPECT_EQ(s.viewSize, common::CSize(kScreenWidth, kScreenHeight));

  state = StateAt(0, 0);
  surface.ApplyDrawState(state);
  EXPECT_TRUE(s.visible);
  EXPECT_EQ(s.clipper, nullptr);
  EXPECT_TRUE(s.linearFilter);
  EXPECT_FALSE(s.repeat);

  CSpriteSurface none;
  none.ApplyDrawState(state);  // without record: nothing, no crash
  EXPECT_FALSE(none.HasSprite());
}

TEST_F(Placement, TheAnchorPlacesTheWholeCanvas) {
  struct SCase {
    int32_t anchor;
    float left, top;
  };
  // A 5 x 4 surface at (20, 10).
  const SCase cases[] = {{1, 20, 10}, {0, 20, 10},    {10, 20, 10}, {2, 18, 10}, {3, 15, 10},
                         {5, 18, 8},  {8, 18, 6},     {9, 15, 6},   {4, 20, 8},  {7, 20, 6}};
  CSpriteSurface surface;
  Make(surface, 5, 4);
  for (const SCase& c : cases) {
    SPartsDrawState state = StateAt(20, 10);
    state.originMode = c.anchor;
    surface.ApplyDrawState(state);
    EXPECT_TRUE(BoxIs(surface.GetSprite()->screenCorners, {c.left, c.top, c.left + 5, c.top + 4}))
        << "anchor " << c.anchor;
  }

  // A trimmed CG kept with its margins: the drawn quad holds the stored
  // image at its place, the canvas quad the whole canvas; anchor 5 centres
  // the canvas, not the stored image.
  CSpriteSurface trim;
  ASSERT_TRUE(trim.LoadCG("trim", true));
  SPartsDrawState state = StateAt(30, 20);
  state.originMode = 5;
  trim.ApplyDrawState(state);
  const chipmunk::CSprite& s = *trim.GetSprite();
  EXPECT_TRUE(BoxIs(s.secondScreenCorners, {20, 12, 40, 28}));
  EXPECT_TRUE(BoxIs(s.screenCorners, {20 + kTrimLeft, 12 + kTrimTop, 20 + kTrimLeft + 12, 12 + kTrimTop + 10}));
  EXPECT_EQ(Texels(s), "0 0 12 0 0 10 12 10 ");
}

TEST_F(Placement, SurfaceAreasCropWithoutDriftingAndFlipsKeepTexelsOnCorners) {
  CSpriteSurface trim;
  ASSERT_TRUE(trim.LoadCG("trim", true));
  const chipmunk::CSprite& s = *trim.GetSprite();
  SPartsDrawState state = StateAt(10, 5);
  state.surfaceArea = common::CRect(1, 1, 6, 6);
  // Twice: the holder's margins never change.
  for (int frame = 0; frame < 2; ++frame) {
    trim.ApplyDrawState(state);
    EXPECT_EQ(Texels(s), "0 0 4 0 0 5 4 5 ") << frame;
    EXPECT_TRUE(BoxIs(s.screenCorners, {10 + 2, 5 + 1, 10 + 6, 5 + 6})) << frame;
    EXPECT_TRUE(BoxIs(s.secondScreenCorners, {10, 5, 16, 11})) << frame;
  }
  EXPECT_EQ(trim.GetLeftTopMargin(), common::CSize(kTrimLeft, kTrimTop));

  // Mirrored: the texel corners swap with the quad's corners.
  SPartsDrawState flipped = StateAt(30, 5, true, false);
  flipped.surfaceArea = common::CRect(1, 1, 6, 6);
  trim.ApplyDrawState(flipped);
  EXPECT_EQ(Texels(s), "4 0 0 0 4 5 0 5 ");
  // The flip acts in the parts' own space: the canvas lies left of 30.
  EXPECT_TRUE(BoxIs(s.secondScreenCorners, {24, 5, 30, 11}));
  EXPECT_TRUE(BoxIs(s.screenCorners, {24, 6, 28, 11}));

  // An explicit area moves the texels into the shared surface.
  CSpriteSurface packed;
  Make(packed, 40, 40);
  packed.SetArea(common::CRect(8, 16, 5, 3));
  packed.ApplyDrawState(StateAt(0, 0));
  EXPECT_EQ(Texels(*packed.GetSprite()), "8 16 13 16 8 19 13 19 ");
  EXPECT_TRUE(BoxIs(packed.GetSprite()->screenCorners, {0, 0, 5, 3}));
}

// A holder placed again with what it was placed with keeps its quads; each
// change after such an update must still reach the record exactly as a
// fresh holder places it.
TEST_F(Placement, AChangeAfterAnUnchangedUpdateIsPlacedAsAFreshHolderPlacesIt) {
  // The record's placement, bit for bit, against a new holder of the same
  // surface size and area given the same state once.
  auto placedAsFresh = [&](const CSpriteSurface& surface, const SPartsDrawState& state) {
    CSpriteSurface fresh;
    Make(fresh, surface.GetSprite()->GetSurfaceWidth(), surface.GetSprite()->GetSurfaceHeight());
    if (surface.HasArea())
      fresh.SetArea(surface.GetArea());
    fresh.ApplyDrawState(state);
    const chipmunk::CSprite& a = *surface.GetSprite();
    const chipmunk::CSprite& b = *fresh.GetSprite();
    return std::memcmp(a.corners, b.corners, sizeof(a.corners)) == 0 &&
           std::memcmp(a.screenCorners, b.screenCorners, sizeof(a.screenCorners)) == 0 &&
           std::memcmp(a.secondScreenCorners, b.secondScreenCorners, sizeof(a.secondScreenCorners)) == 0 &&
           std::memcmp(a.texels, b.texels, sizeof(a.texels)) == 0 && a.viewSize == b.viewSize &&
           a.alpha == b.alpha && a.visible == b.visible;
  };
  CSpriteSurface surface;
  Make(surface, 6, 4);
  const chipmunk::CSprite& s = *surface.GetSprite();
  SPartsDrawState state = StateAt(10, 5);
  surface.ApplyDrawState(state);
  surface.ApplyDrawState(state);
  EXPECT_TRUE(BoxIs(s.screenCorners, {10, 5, 16, 9}));
  EXPECT_TRUE(placedAsFresh(surface, state));

  const struct {
    const char* what;
    std::function<void(SPartsDrawState&)> change;
    SBox box;
  } changes[] = {
      {"the parent moved", [](SPartsDrawState& st) { st.Translate(3, 2); }, {13, 7, 19, 11}},
      {"alpha", [](SPartsDrawState& st) { st.alpha = 90; }, {13, 7, 19, 11}},
      {"the anchor", [](SPartsDrawState& st) { st.originMode = 5; }, {10, 5, 16, 9}},
      {"the surface area", [](SPartsDrawState& st) { st.surfaceArea = common::CRect(1, 1, 2, 2); }, {12, 6, 14, 8}},
      {"a mirror", [](SPartsDrawState& st) { st.transform.horizontalFlip = 1; }, {12, 6, 14, 8}},
      {"the screen centre", [](SPartsDrawState& st) { st.transform.halfScreenWidth += 1.0f; }, {12, 6, 14, 8}},
  };
  for (const auto& c : changes) {
    c.change(state);
    surface.ApplyDrawState(state);
    EXPECT_TRUE(placedAsFresh(surface, state)) << c.what;
    EXPECT_TRUE(BoxIs(s.screenCorners, c.box)) << c.what;
    EXPECT_EQ(s.alpha, state.alpha) << c.what;
    surface.ApplyDrawState(state);
    EXPECT_TRUE(placedAsFresh(surface, state)) << c.what << ", again";
  }

  // Another projection with the same values changes nothing; one of another
  // screen size replaces the quads and the record's view size.
  state = StateAt(10, 5);
  surface.ApplyDrawState(state);
  state.SetProjection(partsengine::GetGlobalProjection());
  surface.ApplyDrawState(state);
  EXPECT_TRUE(placedAsFresh(surface, state));
  partsengine::CProjection wide;
  wide.Setup(kScreenWidth * 2, kScreenHeight, 30.0f);
  state.SetProjection(wide);
  surface.ApplyDrawState(state);
  EXPECT_EQ(s.viewSize, common::CSize(kScreenWidth * 2, kScreenHeight));
  EXPECT_TRUE(placedAsFresh(surface, state));
  // The global projection set up anew for another screen, in place of the
  // one the state named.
  state.projection.reset();
  surface.ApplyDrawState(state);
  partsengine::CreateGlobalProjection(kScreenWidth, kScreenHeight * 2);
  surface.ApplyDrawState(state);
  EXPECT_EQ(s.viewSize, common::CSize(kScreenWidth, kScreenHeight * 2));
  EXPECT_TRUE(placedAsFresh(surface, state));

  // The image: another size, an area of a shared surface, a new record.
  ASSERT_TRUE(surface.CreateSurface(8, 3, 0, 0, 0, 255));
  surface.ApplyDrawState(state);
  EXPECT_TRUE(placedAsFresh(surface, state));
  EXPECT_NEAR(BoxOf(surface.GetSprite()->screenCorners).right - BoxOf(surface.GetSprite()->screenCorners).left, 8.0f,
              1e-3f);
  surface.SetArea(common::CRect(2, 1, 5, 2));
  surface.ApplyDrawState(state);
  EXPECT_EQ(Texels(*surface.GetSprite()), "2 1 7 1 2 3 7 3 ");
  EXPECT_TRUE(placedAsFresh(surface, state));
  surface.SetArea(common::CRect(3, 1, 5, 2));
  surface.ApplyDrawState(state);
  EXPECT_EQ(Texels(*surface.GetSprite()), "3 1 8 1 3 3 8 3 ");
  surface.CreateSprite();
  ASSERT_TRUE(surface.CreateSurface(8, 3, 0, 0, 0, 255));
  surface.ApplyDrawState(state);
  EXPECT_TRUE(placedAsFresh(surface, state));
}

TEST_F(Placement, DrawPushesOnlyVisibleRecordsWithPixelsAndAlpha) {
  CSpriteEngineRun run(kScreenWidth, kScreenHeight);
  ASSERT_TRUE(run.ready);
  struct SCase {
    const char* what;
    std::function<void(CSpriteSurface&, SPartsDrawState&)> arrange;
    size_t pushed;
  };
  const SCase cases[] = {
      {"shown", [](CSpriteSurface&, SPartsDrawState&) {}, 1},
      {"hidden state", [](CSpriteSurface&, SPartsDrawState& s) { s.shown = 0; }, 0},
      {"alpha 0", [](CSpriteSurface&, SPartsDrawState& s) { s.alpha = 0; }, 0},
      {"negative alpha", [](CSpriteSurface&, SPartsDrawState& s) { s.alpha = -5; }, 0},
      {"no source surface", [](CSpriteSurface& h, SPartsDrawState&) { h.SetSurface(nullptr); }, 0},
      {"no record", [](CSpriteSurface& h, SPartsDrawState&) { h.Release(); }, 0},
  };
  for (const SCase& c : cases) {
    CSpriteSurface surface;
    Make(surface, 4, 4);
    SPartsDrawState state = StateAt(0, 0);
    c.arrange(surface, state);
    chipmunk::ClearDrawSprites();
    surface.ApplyDrawState(state);
    surface.Draw();
    EXPECT_EQ(run.Pushed().size(), c.pushed) << c.what;
  }
}

// ---------------------------------------------------------------------------
// Hit test

class HitTest : public Placement {
protected:
  // A 10 x 10 surface whose pixels are opaque only in column 2 and row 7,
  // placed at (20, 10) by the state.
  void MakeCross(CSpriteSurface& surface) {
    ASSERT_TRUE(surface.CreateSurface(10, 10, 0, 0, 0, 0));
    ASSERT_TRUE(surface.FillRectWithAlpha(2, 0, 1, 10, 255, 255, 255, 255));
    ASSERT_TRUE(surface.FillRectWithAlpha(0, 7, 10, 1, 255, 255, 255, 255));
  }
};

TEST_F(HitTest, BoundsIncludeTheMinimumAndExcludeTheMaximum) {
  CSpriteSurface surface;
  MakeCross(surface);
  surface.ApplyDrawState(StateAt(20, 10));
  struct SCase {
    int32_t x, y;
    bool hit, pixelHit;
  };
  const SCase cases[] = {
      {20, 10, true, false}, {29, 19, true, false}, {29, 17, true, true}, {30, 15, false, false},
      {25, 20, false, false},
      {19, 15, false, false}, {22, 10, true, true}, {22, 12, true, true},   {23, 12, true, false},
      {25, 17, true, true},   {25, 16, true, false},
  };
  for (const SCase& c : cases) {
    EXPECT_EQ(surface.HitTest(c.x, c.y, false), c.hit) << c.x << "," << c.y;
    EXPECT_EQ(surface.HitTest(c.x, c.y, true), c.pixelHit) << c.x << "," << c.y << " pixel";
  }
  CSpriteSurface none;
  EXPECT_FALSE(none.HitTest(0, 0, false));
}

TEST_F(HitTest, PixelTestsFollowMirrorsPackedAreasScalesAndTiles) {
  struct SCase {
    const char* what;
    std::function<void(CSpriteSurface&, SPartsDrawState&)> arrange;
    int32_t x, y;
    bool hit;
  };
  const SCase cases[] = {
      // Mirrored left to right around 20: the canvas spans 10..19 and
      // screen column 17 shows texel 2.
      {"mirrored, texel 2", [](CSpriteSurface&, SPartsDrawState& s) { s = StateAt(20, 10, true); }, 17, 12, true},
      {"mirrored, texel 7", [](CSpriteSurface&, SPartsDrawState& s) { s = StateAt(20, 10, true); }, 12, 12, false},
      // A packed area (5, 5, 5, 5) of the surface: screen column 22 is texel
      // 7 (clear), row 12 is texel row 7 (opaque).
      {"packed, clear texel",
       [](CSpriteSurface& h, SPartsDrawState&) { h.SetArea(common::CRect(5, 0, 5, 5)); }, 22, 11, false},
      {"packed, opaque row",
       [](CSpriteSurface& h, SPartsDrawState&) { h.SetArea(common::CRect(5, 5, 5, 5)); }, 22, 12, true},
      // Scaled 2x: screen column 24 (offset 4) is texel 2.
      {"scaled", [](CSpriteSurface&, SPartsDrawState& s) { s = StateAt(20, 10, false, false, 2, 2); }, 24, 11,
       true},
      {"scaled, beside", [](CSpriteSurface&, SPartsDrawState& s) { s = StateAt(20, 10, false, false, 2, 2); }, 26,
       11, false},
      // Tiled at scale 2: the texels repeat; offset 14 of 20 is texel 14 -> 4.
      {"tiled",
       [](CSpriteSurface&, SPartsDrawState& s) {
         s = StateAt(20, 10, false, false, 2, 2);
         s.textureAddressing = 1;
       },
       20 + 14, 11, false},
      {"tiled, second copy of column 2",
       [](CSpriteSurface&, SPartsDrawState& s) {
         s = StateAt(20, 10, false, false, 2, 2);
         s.textureAddressing = 1;
       },
       20 + 12, 11, true},
  };
  for (const SCase& c : cases) {
    CSpriteSurface surface;
    MakeCross(surface);
    SPartsDrawState state = StateAt(20, 10);
    c.arrange(surface, state);
    surface.ApplyDrawState(state);
    EXPECT_EQ(surface.HitTest(c.x, c.y, true), c.hit) << c.what;
  }
}

TEST_F(HitTest, AnEmptyDrawnQuadIsAMiss) {
  // Cropped to the trimmed CG's margin only: the canvas quad has a size,
  // the drawn quad none.
  CSpriteSurface trim;
  ASSERT_TRUE(trim.LoadCG("trim", true));
  SPartsDrawState state = StateAt(10, 10);
  state.surfaceArea = common::CRect(0, 0, 2, 2);
  trim.ApplyDrawState(state);
  EXPECT_TRUE(trim.HitTest(10, 10, false));
  EXPECT_FALSE(trim.HitTest(10, 10, true));
  EXPECT_FALSE(trim.HitTest(11, 11, true));
}

TEST_F(HitTest, RotatedSpritesTestTheQuadAndItsTexels) {
  CSpriteSurface surface;
  MakeCross(surface);
  // Rotated 90 degrees about the parts' origin at (30, 10): the image's x
  // runs down the screen and its y to the left (or right; both are checked
  // through the opaque column).
  surface.ApplyDrawState(StateAt(30, 10, false, false, 1, 1, 90));
  const SBox box = BoxOf(surface.GetSprite()->screenCorners);
  ASSERT_NEAR(box.right - box.left, 10, 1e-3);
  ASSERT_NEAR(box.bottom - box.top, 10, 1e-3);
  const int32_t left = static_cast<int32_t>(std::lround(box.left));
  const int32_t top = static_cast<int32_t>(std::lround(box.top));
  std::vector<int> perRow(10, 0), perColumn(10, 0);
  for (int32_t y = 0; y < kScreenHeight; ++y)
    for (int32_t x = 0; x < kScreenWidth; ++x) {
      const bool inside = x >= left && x < left + 10 && y >= top && y < top + 10;
      EXPECT_EQ(surface.HitTest(x, y, false), inside) << x << "," << y;
      if (surface.HitTest(x, y, true)) {
        ASSERT_TRUE(inside) << x << "," << y;
        ++perRow[size_t(y - top)];
        ++perColumn[size_t(x - left)];
      }
    }
  // The cross turned: texel column 2 is a whole screen row two pixels from
  // one edge, texel row 7 a whole column; every other line has one hit.
  for (int i = 0; i < 10; ++i) {
    const bool fullRow = i == 2 || i == 7;
    EXPECT_EQ(perRow[size_t(i)] == 10, fullRow && perRow[size_t(i)] == 10) << "row " << i;
    EXPECT_TRUE(perRow[size_t(i)] == 10 || perRow[size_t(i)] == 1) << "row " << i << ": " << perRow[size_t(i)];
    EXPECT_TRUE(perColumn[size_t(i)] == 10 || perColumn[size_t(i)] == 1)
        << "column " << i << ": " << perColumn[size_t(i)];
  }
  EXPECT_EQ(std::count(perRow.begin(), perRow.end(), 10), 1);
  EXPECT_EQ(std::count(perColumn.begin(), perColumn.end(), 10), 1);
}

TEST_F(HitTest, DepthMakesThePixelTestPerspectiveCorrect) {
  partsengine::CreateGlobalProjection(320, 240);
  const partsengine::CProjection& projection = partsengine::GetGlobalProjection();
  // A 300 x 8 surface opaque only in columns k .. k + 3, turned 45 degrees
  // about Y: its far side shrinks, so texel columns are narrower there (an
  // affine interpolation misses the far bands by several pixels).
  for (const int32_t k : {10, 150, 280}) {
    CSpriteSurface surface;
    ASSERT_TRUE(surface.CreateSurface(300, 8, 0, 0, 0, 0));
    ASSERT_TRUE(surface.FillRectWithAlpha(k, 0, 4, 8, 255, 255, 255, 255));
    SPartsDrawState state;
    state.transform.halfScreenWidth = projection.halfWidth;
    state.transform.halfScreenHeight = projection.halfHeight;
    state.transform.Compose(10, 100, projection, 1, 1, 0, 45, 0, 0, 0, false, false);
    surface.ApplyDrawState(state);

    // Where the band lands: its edges through the same mapping the record
    // uses; vertical lines stay vertical under a turn about Y.
    const partsengine::SPointF edges[4] = {{float(k), 0}, {float(k + 4), 0}, {float(k), 8}, {float(k + 4), 8}};
    float clip[16];
    partsengine::ProjectQuadToClip(state.transform.matrix, edges, projection.halfWidth, projection.halfHeight,
                                   projection, clip);
    const float xa = clip[0] / clip[3] * projection.halfWidth;
    const float xb = clip[4] / clip[7] * projection.halfWidth;
    const float row = (clip[1] / clip[3] + clip[9] / clip[11]) * -0.5f * projection.halfHeight;
    std::vector<int32_t> expected, hits;
    for (int32_t x = 0; x < 320; ++x) {
      if (x + 0.5f >= std::min(xa, xb) && x + 0.5f < std::max(xa, xb))
        expected.push_back(x);
      if (surface.HitTest(x, static_cast<int32_t>(row), true))
        hits.push_back(x);
    }
    ASSERT_FALSE(expected.empty()) << k << " spans " << xa << " .. " << xb;
    EXPECT_EQ(hits, expected) << "columns from " << k << " span " << xa << " .. " << xb;
  }
}

}  // namespace
}  // namespace spritestest
