// Screen transitions: the code table, the transition object's rules, the
// geometry of each kind read from its vertex sets, and the effects drawn by
// the sprite engine between an old screen of red and a new one of blue.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "graphics/sprites/drawlist.h"
#include "graphics/sprites/transitiontypes.h"
#include "graphics/sprites/viewtransition.h"
#include "interfaces/idrawd3dplugin.h"
#include "tests/graphics/shaders/shaderdraw.h"
#include "tests/graphics/sprites/spritefixture.h"

namespace spritetest {
namespace {

using viewtrans::CDXTransitionType;
using viewtrans::SScreenVertex;
using TransitionSurface = common::CInterfacePtr<testsupport::CTestSurface>;

constexpr std::array<uint8_t, 4> kTransitionRed = {255, 0, 0, 255};
constexpr std::array<uint8_t, 4> kTransitionBlue = {0, 0, 255, 255};

TEST(TransitionCodes, EveryCodeFromMinusOneTo61) {
  const std::map<int, std::string> listed = {
      {7, "BlindTB"},
      {8, "BlindLR"},
      {9, "BlindTBLR"},
      {12, "CrossFadeTB from-top"},
      {13, "CrossFadeTB from-bottom"},
      {14, "ZoomStar new-in-star"},
      {15, "ZoomStar"},
      {16, "ZoomStar new-in-star six-points"},
      {17, "ZoomStar six-points"},
      {20, "RotateZ old-turns negative"},
      {21, "RotateZ negative"},
      {22, "RotateZ old-turns"},
      {23, "RotateZ"},
      {25, "Rotate"},
      {26, "Rotate reversed"},
      {28, "Rotate about-x reversed"},
      {29, "Rotate about-x"},
      {34, "PolyExplosion"},
      {39, "CrossFadeUneuneY 0.5 scrolling"},
      {43, "StretchLR"},
      {44, "StretchLR new-from-right"},
      {45, "CrossFadeLR from-left"},
      {46, "CrossFadeLR from-right"},
      {48, "ZoomInCrossFade"},
      {54, "CrossFadeUneuneY 0.25 scrolling"},
      {55, "CrossFadeUneuneY 0.125 scrolling"},
      {56, "CrossFadeUneuneY 0.0625 scrolling"},
      {57, "CrossFadeUneuneY 0.5"},
      {58, "CrossFadeUneuneY 0.25"},
      {59, "CrossFadeUneuneY 0.125"},
      {60, "CrossFadeUneuneY 0.0625"},
  };
  for (int code = -1; code <= 61; ++code) {
    const auto kind = viewtrans::MakeTransitionType(code);
    if (code < 1 || code > 60 || code == 53) {
      EXPECT_EQ(kind, nullptr) << code;
      continue;
    }
    ASSERT_NE(kind, nullptr) << code;
    const auto found = listed.find(code);
    EXPECT_EQ(kind->Describe(), found != listed.end() ? found->second : "CrossFade") << code;
  }
}

TEST(TransitionRandom, FollowsItsGeneratorWithoutReseeding) {
  uint32_t x = viewtrans::RandomState();
  for (int i = 0; i < 5; ++i) {
    x = x * 214013u + 2531011u;
    EXPECT_EQ(viewtrans::NextRandom(), static_cast<int>((x >> 16) & 0x7FFF));
  }
}

// ---------------------------------------------------------------------------
// Geometry

constexpr int kW = 64, kH = 32;

std::unique_ptr<CDXTransitionType> Computed(int code, float p, int width = kW, int height = kH) {
  auto kind = viewtrans::MakeTransitionType(code);
  kind->Prepare(width, height);
  kind->Compute(p);
  return kind;
}

uint32_t AlphaOf(const SScreenVertex& v) { return v.color >> 24; }

// The list rectangles of a set that are not spare vertices, as [left, right)
// or [top, bottom) along the axis.
std::vector<std::pair<float, float>> Spans(const std::vector<SScreenVertex>& list, bool alongX) {
  std::vector<std::pair<float, float>> spans;
  for (size_t i = 0; i + 5 < list.size(); i += 6) {
    if (list[i].x == -1024)
      continue;
    spans.emplace_back(alongX ? list[i].x : list[i].y, alongX ? list[i + 4].x : list[i + 4].y);
  }
  return spans;
}

TEST(TransitionGeometry, CrossFadeAndBlinds) {
  for (const auto& [p, alpha] : {std::pair{0.0f, 0u}, {0.5f, 127u}, {1.0f, 255u}}) {
    auto fade = Computed(1, p);
    ASSERT_EQ(fade->VerticesA().size(), 4u);
    EXPECT_EQ(AlphaOf(fade->VerticesA()[0]), alpha) << p;
    EXPECT_EQ(fade->VerticesB()[3].color, 0xFFFFFFFFu);
    EXPECT_EQ(fade->VerticesA()[3].x, kW);
    EXPECT_EQ(fade->VerticesA()[3].y, kH);
  }
  using Spans = std::vector<std::pair<float, float>>;
  // At 0 the band starts at -224 and no stripe shows, along either side.
  auto blind = Computed(8, 0.0f);
  ASSERT_EQ(blind->VerticesA().size(), 96u);
  EXPECT_EQ(::spritetest::Spans(blind->VerticesA(), true), (Spans{}));
  EXPECT_EQ(blind->VerticesA()[0].x, -1024);
  EXPECT_EQ(::spritetest::Spans(Computed(7, 0.0f)->VerticesA(), false), (Spans{}));
  EXPECT_EQ(::spritetest::Spans(Computed(9, 0.0f)->VerticesA(), true), (Spans{}));
  EXPECT_EQ(::spritetest::Spans(Computed(9, 0.0f)->VerticesA(), false), (Spans{}));
  // Just past 0 the last two stripes come in at the left edge.
  EXPECT_EQ(::spritetest::Spans(Computed(8, 1.0f / 256)->VerticesA(), true), (Spans{{0, 2}, {16, 17}}));
  // At 0.5 the band starts at -80: stripes 5 to 8.
  blind = Computed(8, 0.5f);
  EXPECT_EQ(::spritetest::Spans(blind->VerticesA(), true), (Spans{{0, 10}, {16, 25}, {32, 40}, {48, 55}}));
  EXPECT_FLOAT_EQ(blind->VerticesA()[6].u, 16.0f / kW);
  // At 1 the solid part covers the whole width.
  blind = Computed(8, 1.0f);
  EXPECT_EQ(::spritetest::Spans(blind->VerticesA(), true), (Spans{{0, kW}}));
  blind = Computed(7, 1.0f);
  EXPECT_EQ(::spritetest::Spans(blind->VerticesA(), false), (Spans{{0, kH}}));
  // Both ways: a horizontal stripe only beside a vertical one.
  blind = Computed(9, 0.5f);
  ASSERT_EQ(blind->VerticesA().size(), 192u);
  // Along x the band starts at -80 (stripes 5-8); along y (H = 32) at -112:
  // stripes 7-8, written after their vertical partners.
  EXPECT_EQ(::spritetest::Spans(blind->VerticesA(), true).size(), 6u);
}

TEST(TransitionGeometry, BandsAlongASide) {
  // From the left at p = 0.9 over 64 pixels: a = 286, fully new to 32, then
  // the band to the right edge with alphas 255 and 223.
  auto lr = Computed(45, 0.9f);
  const auto& a = lr->VerticesA();
  ASSERT_EQ(a.size(), 6u);
  const float xs[6] = {0, 0, 32, 32, 64, 64};
  const uint32_t alphas[6] = {255, 255, 255, 255, 223, 223};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(a[i].x, xs[i]) << i;
    EXPECT_EQ(AlphaOf(a[i]), alphas[i]) << i;
    EXPECT_EQ(a[i].y, i % 2 == 0 ? kH : 0) << i;  // bottom first
  }
  // At 1: no band, the new screen everywhere; at 0 nothing of it.
  lr = Computed(45, 1.0f);
  EXPECT_EQ(lr->VerticesA()[2].x, kW);
  EXPECT_EQ(AlphaOf(lr->VerticesA()[5]), 255u);
  lr = Computed(45, 0.0f);
  for (const SScreenVertex& v : lr->VerticesA())
    EXPECT_EQ(v.x, 0.0f);
  // Mirrored from the right, and along y from the bottom.
  lr = Computed(46, 0.9f);
  EXPECT_EQ(lr->VerticesA()[0].x, 0.0f);
  EXPECT_EQ(AlphaOf(lr->VerticesA()[0]), 223u);
  EXPECT_EQ(lr->VerticesA()[4].x, kW);
  auto tb = Computed(13, 0.5f);  // a = 143 > 32: the band covers the height
  EXPECT_EQ(tb->VerticesA()[0].y, 0.0f);
  EXPECT_EQ(tb->VerticesA()[1].x, kW);  // each row left then right
  EXPECT_EQ(tb->VerticesA()[5].y, kH);
}

TEST(TransitionGeometry, WavesStretchAndTurns) {
  auto wave = Computed(39, 0.5f);
  ASSERT_EQ(wave->VerticesA().size(), static_cast<size_t>(18 * kH));
  // Scrolling by half the height: row 0 shows source row 16.
  EXPECT_FLOAT_EQ(wave->VerticesA()[0].v, 16.0f / kH);
  EXPECT_EQ(AlphaOf(wave->VerticesA()[0]), 127u);
  EXPECT_EQ(AlphaOf(wave->VerticesB()[0]), 128u);
  // Three copies side by side at the row's offset.
  EXPECT_EQ(wave->VerticesA()[6].x - wave->VerticesA()[0].x, kW);
  auto still = Computed(57, 0.0f);  // no envelope yet, no scrolling
  EXPECT_EQ(still->VerticesA()[0].x, -kW);
  EXPECT_EQ(still->VerticesA()[0].v, 0.0f);

  auto stretch = Computed(43, 0.25f);
  EXPECT_EQ(stretch->VerticesA()[3].x, 16.0f);
  EXPECT_EQ(stretch->VerticesB()[0].x, 16.0f);
  stretch = Computed(44, 0.25f);
  EXPECT_EQ(stretch->VerticesA()[3].x, 48.0f);

  auto zoom = Computed(48, 0.5f);
  EXPECT_FLOAT_EQ(zoom->VerticesB()[0].x, -8.0f);  // 64 x 0.25 / 2
  EXPECT_FLOAT_EQ(zoom->VerticesB()[3].y, kH + 4.0f);
  EXPECT_EQ(AlphaOf(zoom->VerticesB()[0]), 128u);

  auto turn = Computed(23, 0.25f);  // the new screen turns a quarter, at a quarter size
  EXPECT_NEAR(turn->VerticesB()[0].x, 32 + 4, 1e-4);
  EXPECT_NEAR(turn->VerticesB()[0].y, 16 - 8, 1e-4);
}

bool Inside(float x, float y, const SScreenVertex& a, const SScreenVertex& b, const SScreenVertex& c) {
  auto side = [&](const SScreenVertex& p, const SScreenVertex& q) { return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x); };
  const float s1 = side(a, b), s2 = side(b, c), s3 = side(c, a);
  return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
}

TEST(TransitionGeometry, ZoomStarGrowsFromNothingToTheWholeTarget) {
  for (int code : {14, 16}) {
    auto star = Computed(code, 0.0f);
    for (const SScreenVertex& v : star->VerticesA()) {
      EXPECT_FLOAT_EQ(v.x, 32.0f) << code;
      EXPECT_FLOAT_EQ(v.y, 16.0f) << code;
    }
    star = Computed(code, 1.0f);
    const auto& a = star->VerticesA();
    for (const auto& [x, y] : {std::pair{0.5f, 0.5f}, {63.5f, 0.5f}, {0.5f, 31.5f}, {63.5f, 31.5f}, {32.0f, 16.0f}}) {
      bool covered = false;
      for (size_t i = 0; i + 2 < a.size(); i += 3)
        covered = covered || Inside(x, y, a[i], a[i + 1], a[i + 2]);
      EXPECT_TRUE(covered) << code << " (" << x << ", " << y << ")";
    }
  }
  EXPECT_EQ(Computed(15, 0.5f)->VerticesA().size(), 12u);
}

TEST(TransitionGeometry, RotateTurnsTheCardEdgeOnAtHalfway) {
  const math3d::SMatrix projection = viewtrans::TransitionProjection(10, 100);
  // At 0 the card fills the target: its corners project to the clip corners.
  auto card = Computed(25, 0.0f);
  ASSERT_EQ(card->ModelVertices().size(), 4u);
  const float clip[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
  for (int i = 0; i < 4; ++i) {
    const auto& v = card->ModelVertices()[static_cast<size_t>(i)];
    math3d::S3D projected;
    math3d::TransformCoord({v.position[0], v.position[1], v.position[2]}, projection, projected);
    EXPECT_NEAR(projected.x, clip[i][0], 1e-4) << i;
    EXPECT_NEAR(projected.y, clip[i][1], 1e-4) << i;
    EXPECT_NEAR(v.position[2], 55.0f, 1e-3);
  }
  // At 0.5 (angle -90 degrees) edge-on: every corner on x = 0 about Y.
  card = Computed(25, 0.5f);
  for (const auto& v : card->ModelVertices())
    EXPECT_NEAR(v.position[0], 0.0f, 1e-3);
  card = Computed(28, 0.5f);  // about X: on y = 0
  for (const auto& v : card->ModelVertices())
    EXPECT_NEAR(v.position[1], 0.0f, 1e-3);
}

TEST(TransitionGeometry, PolyExplosionShardsTileBothTrianglesAtTheStart) {
  const uint32_t before = viewtrans::RandomState();
  auto explosion = viewtrans::MakeTransitionType(34);
  explosion->Prepare(kW, kH);
  explosion->Compute(0.0f);
  const std::vector<viewtrans::SModelVertex> start = explosion->ModelVertices();
  ASSERT_EQ(start.size(), 3u * 128);
  // The shards' areas add up to the picture plane's, all at its depth.
  double area = 0;
  float left = 0, top = 0;
  const float depth = start[0].position[2];
  for (size_t i = 0; i < start.size(); i += 3) {
    const float* a = start[i].position;
    const float* b = start[i + 1].position;
    const float* c = start[i + 2].position;
    area += std::abs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2;
    for (const float* q : {a, b, c}) {
      left = std::min(left, q[0]);
      top = std::max(top, q[1]);
      EXPECT_NEAR(q[2], depth, 1e-2);
    }
  }
  EXPECT_NEAR(area, 4.0 * -left * top, area * 1e-4);
  // The plane is the top-left corner unprojected at clip depth 0.999.
  math3d::S3D corner;
  math3d::TransformCoord({left, top, depth}, viewtrans::TransitionProjection(1, 1000), corner);
  EXPECT_NEAR(corner.x, -1, 1e-3);
  EXPECT_NEAR(corner.y, 1, 1e-3);
  EXPECT_NEAR(corner.z, 0.999f, 1e-4);

  // The first shard comes after the three fractions of each of its three
  // splits (9 values); its turn speeds are drawn first, then its depth
  // speed.  At p = 1 its corners are turned about Y, then X, and moved.
  uint32_t x = before;
  auto next = [&x] {
    x = x * 214013u + 2531011u;
    return static_cast<int>((x >> 16) & 0x7FFF);
  };
  for (int i = 0; i < 9; ++i)
    next();
  const int turnY = 4 * (180 - next() % 360), turnX = 4 * (180 - next() % 360), speed = -1000 - next() % 2000;
  explosion->Compute(1.0f);
  const auto& moved = explosion->ModelVertices();
  const float cx = (start[0].position[0] + start[1].position[0] + start[2].position[0]) / 3;
  const float cy = (start[0].position[1] + start[1].position[1] + start[2].position[1]) / 3;
  math3d::SMatrix rotateY, rotateX, m;
  math3d::SetRotationYDegrees(rotateY, static_cast<float>(turnY));
  math3d::SetRotationXDegrees(rotateX, static_cast<float>(turnX));
  math3d::MultiplyMatrix(m, rotateY, rotateX);
  for (int i = 0; i < 3; ++i) {
    math3d::S3D want;
    math3d::TransformCoord({start[static_cast<size_t>(i)].position[0] - cx, start[static_cast<size_t>(i)].position[1] - cy, 0},
                           m, want);
    EXPECT_NEAR(moved[static_cast<size_t>(i)].position[0], want.x + cx, 1e-2) << i;
    EXPECT_NEAR(moved[static_cast<size_t>(i)].position[1], want.y + cy, 1e-2) << i;
    EXPECT_NEAR(moved[static_cast<size_t>(i)].position[2], want.z + depth + static_cast<float>(speed), 1e-1) << i;
  }
}

// ---------------------------------------------------------------------------
// The transition object and the effects on the device

class TransitionDrawTest : public SpriteEngineTest {
protected:
  // The old screen (red) in the snapshot, the new one (blue) current, the
  // effect started and stepped to p; the picture rendered.
  TransitionSurface Effect(int code, float p) {
    TransitionSurface red = SolidSurface(2, 2, kTransitionRed), blue = SolidSurface(2, 2, kTransitionBlue);
    chipmunk::ClearDrawSprites();
    chipmunk::PushDrawSprite(NewSprite(red.Get(), 0, 0, kWidth, kHeight));
    EXPECT_TRUE(chipmunk::FrameStep());
    EXPECT_TRUE(chipmunk::StartTransition(code)) << code;
    chipmunk::ClearDrawSprites();
    chipmunk::PushDrawSprite(NewSprite(blue.Get(), 0, 0, kWidth, kHeight));
    EXPECT_TRUE(chipmunk::StepTransition(p));
    TransitionSurface picture = Render();
    EXPECT_TRUE(chipmunk::EndTransition());
    return picture;
  }
};

TEST_F(TransitionDrawTest, SelectAndEndFollowTheirRules) {
  common::CInterfacePtr<IViewTransition> transition(viewtrans::CreateViewTransition(), common::AdoptRef);
  EXPECT_FALSE(transition->SelectEffect(1)) << "no targets yet";
  ASSERT_TRUE(transition->CreateTargets(&Engine(), kWidth, kHeight, 0));
  EXPECT_FALSE(transition->EndEffect());
  EXPECT_FALSE(transition->BeginFirstTarget(&Engine()));
  EXPECT_FALSE(transition->DrawEffect(&Engine()));
  for (int refused : {0, 53, 61})
    EXPECT_FALSE(transition->SelectEffect(refused)) << refused;
  ASSERT_TRUE(transition->SelectEffect(8));
  EXPECT_FALSE(transition->SelectEffect(1)) << "one runs";
  EXPECT_TRUE(transition->IsRunning());
  EXPECT_TRUE(transition->CreateTargets(&Engine(), kWidth, kHeight, 0)) << "the same targets";
  EXPECT_TRUE(transition->IsRunning());
  // New targets end the effect.
  ASSERT_TRUE(transition->CreateTargets(&Engine(), kWidth, kHeight, 1));
  EXPECT_FALSE(transition->IsRunning());
  EXPECT_TRUE(transition->SelectEffect(34));
  EXPECT_TRUE(transition->EndEffect());
  EXPECT_FALSE(transition->EndEffect());
}

struct STransitionProbe {
  int x, y;
  std::array<int, 3> rgb;
};

TEST_F(TransitionDrawTest, EffectsDrawTheirScreensAtEachProgress) {
  const struct {
    int code;
    float p;
    std::vector<STransitionProbe> probes;
  } cases[] = {
      {1, 0.0f, {{5, 5, {255, 0, 0}}, {60, 30, {255, 0, 0}}}},
      {1, 0.5f, {{5, 5, {128, 0, 127}}}},
      {1, 1.0f, {{5, 5, {0, 0, 255}}}},
      {8, 0.0f, {{0, 5, {255, 0, 0}}, {1, 5, {255, 0, 0}}}},
      {7, 0.0f, {{5, 0, {255, 0, 0}}}},
      {9, 0.0f, {{0, 0, {255, 0, 0}}, {5, 0, {255, 0, 0}}, {0, 5, {255, 0, 0}}}},
      {8, 0.5f, {{5, 5, {0, 0, 255}}, {12, 5, {255, 0, 0}}, {50, 5, {0, 0, 255}}, {60, 5, {255, 0, 0}}}},
      {8, 1.0f, {{5, 5, {0, 0, 255}}, {63, 31, {0, 0, 255}}}},
      {45, 0.0f, {{5, 5, {255, 0, 0}}}},
      {45, 0.9f, {{10, 5, {0, 0, 255}}, {20, 30, {0, 0, 255}}}},
      {45, 1.0f, {{63, 5, {0, 0, 255}}}},
      {43, 0.5f, {{10, 5, {0, 0, 255}}, {50, 5, {255, 0, 0}}}},
      {44, 0.5f, {{10, 5, {255, 0, 0}}, {50, 5, {0, 0, 255}}}},
      {20, 0.5f, {{32, 16, {255, 0, 0}}, {2, 2, {0, 0, 255}}}},
      {23, 0.5f, {{32, 16, {0, 0, 255}}, {2, 2, {255, 0, 0}}}},
      {48, 0.0f, {{5, 5, {255, 0, 0}}}},
      {48, 0.5f, {{32, 16, {128, 0, 127}}}},
      {48, 1.0f, {{5, 5, {0, 0, 255}}}},
      // The 3D kinds: the card flat at the ends, edge-on halfway (the
      // frame cleared to transparent black around it).
      {25, 0.0f, {{10, 16, {255, 0, 0}}, {60, 2, {255, 0, 0}}}},
      {25, 0.5f, {{10, 16, {0, 0, 0}}, {60, 16, {0, 0, 0}}}},
      {25, 1.0f, {{10, 16, {0, 0, 255}}}},
      {28, 0.25f, {{32, 16, {255, 0, 0}}}},
      {34, 0.0f, {{10, 10, {255, 0, 0}}, {50, 20, {255, 0, 0}}}},
      {34, 1.0f, {{10, 10, {0, 0, 255}}, {50, 20, {0, 0, 255}}}},
  };
  for (const auto& c : cases) {
    TransitionSurface picture = Effect(c.code, c.p);
    for (const STransitionProbe& probe : c.probes) {
      const std::vector<uint8_t> got = picture->Pixel(probe.x, probe.y);
      for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(got[channel], probe.rgb[channel], 1)
            << "code " << c.code << " at " << c.p << ", pixel (" << probe.x << ", " << probe.y << "): " << int(got[0])
            << ", " << int(got[1]) << ", " << int(got[2]);
    }
  }
  // Tilted about X by 45 degrees, the far edge of the card leaves the frame
  // black above or below it.
  TransitionSurface tilted = Effect(28, 0.25f);
  EXPECT_NE(tilted->Pixel(32, 0)[0] == 0, tilted->Pixel(32, kHeight - 1)[0] == 0);
  graphtest::WriteScreenshot(tilted.Get(), "transition_28_quarter");
  // Midpoint pictures for looking at.
  for (int code : {9, 14, 17, 22, 26, 29, 34, 39, 12})
    graphtest::WriteScreenshot(Effect(code, code == 34 ? 0.3f : 0.5f).Get(), "transition_" + std::to_string(code));
}

// A script's progress outside 0..1 counts as the nearest end, NaN as 0.
TEST_F(TransitionDrawTest, ProgressOutsideTheRangeShowsAnEnd) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    std::vector<float> progresses;
    std::array<uint8_t, 4> shown;
  } ends[] = {{{nan, -nan, -inf, -1e30f, -3.0f}, kTransitionRed}, {{inf, 1e30f, 2.0f}, kTransitionBlue}};
  for (int code : {1, 8, 9, 45, 48}) {
    for (const auto& end : ends)
      for (float p : end.progresses) {
        TransitionSurface picture = Effect(code, p);
        for (const auto& [x, y] : {std::pair{0, 0}, {5, 5}, {kWidth - 1, kHeight - 1}}) {
          const std::vector<uint8_t> got = picture->Pixel(x, y);
          for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(got[size_t(channel)], end.shown[size_t(channel)], 1)
                << "code " << code << " at " << p << ", pixel (" << x << ", " << y << ")";
        }
      }
  }
}

// A 3D layer's scene as the sprite engine meets it: a plug-in that draws a
// picture of its own (a white "model" in the middle of the view) wherever
// the list reaches its sprite.  The lists that hold the layer's sprite keep
// it.
class CModelPlugin final : public common::SuicideRefCounter<IDrawD3DPlugin> {
public:
  CModelPlugin(IGraphEngine* engine, const common::CRect& view, std::shared_ptr<chipmunk::CSprite> model)
      : m_engine(engine), m_view(view) {
    m_model.Push(std::move(model));
  }
  bool Build() override { return true; }
  bool Draw() override { return m_model.Build(m_view, m_engine) && m_model.Draw(m_engine); }

private:
  IGraphEngine* m_engine;
  common::CRect m_view;
  chipmunk::CSpriteDrawList m_model;
};

// The screens a fade blends are what the player sees of each: everything
// drawn, also where a sprite drawn later is transparent.  The old screen is
// a red floor under a frame, the new one a green floor, a 3D layer and the
// same frame; the frame is grey at its edge (4 pixels) and transparent
// inside, so inside it a player sees the floors and the model.
TEST_F(TransitionDrawTest, AFadeBlendsWhatLiesUnderAndInA3DLayerBelowATransparentFrame) {
  constexpr std::array<uint8_t, 4> kGreen = {0, 255, 0, 255}, kWhite = {255, 255, 255, 255}, kGrey = {60, 60, 60, 255};
  TransitionSurface red = SolidSurface(2, 2, kTransitionRed), green = SolidSurface(2, 2, kGreen),
                    white = SolidSurface(2, 2, kWhite), frame = SolidSurface(kWidth, kHeight, kGrey);
  for (int y = 4; y < kHeight - 4; ++y)
    for (int x = 4; x < kWidth - 4; ++x)
      frame->SetPixel(x, y, 0, 0, 0, 0);
  auto layer = std::make_shared<chipmunk::CSprite>();
  layer->drawPlugin.Attach(
      new CModelPlugin(&Engine(), common::CRect(0, 0, kWidth, kHeight), NewSprite(white.Get(), 24, 8, 16, 16)));
  // The frame's edge, the floor inside it and the model: halfway through
  // the cross fade, where the waves lay the old screen alone and the new
  // screen alone over black, and on the cards of the 3D kinds.
  constexpr std::array<int, 3> kEdge = {60, 60, 60};
  const struct {
    int code;
    float p;
    std::array<int, 3> floor, model;
  } cases[] = {
      {1, 0.5f, {128, 127, 0}, {255, 127, 127}},
      {57, 0.0f, {255, 0, 0}, {255, 0, 0}},
      {57, 1.0f, {0, 255, 0}, {255, 255, 255}},
      {25, 0.0f, {255, 0, 0}, {255, 0, 0}},
      {34, 1.0f, {0, 255, 0}, {255, 255, 255}},
  };
  for (const auto& c : cases) {
    chipmunk::ClearDrawSprites();
    chipmunk::PushDrawSprite(NewSprite(red.Get(), 0, 0, kWidth, kHeight));
    chipmunk::PushDrawSprite(NewSprite(frame.Get(), 0, 0, kWidth, kHeight));
    ASSERT_TRUE(chipmunk::FrameStep());
    ASSERT_TRUE(chipmunk::StartTransition(c.code));
    chipmunk::ClearDrawSprites();
    chipmunk::PushDrawSprite(NewSprite(green.Get(), 0, 0, kWidth, kHeight));
    chipmunk::PushDrawSprite(layer);
    chipmunk::PushDrawSprite(NewSprite(frame.Get(), 0, 0, kWidth, kHeight));
    ASSERT_TRUE(chipmunk::StepTransition(c.p));
    TransitionSurface picture = Render();
    EXPECT_TRUE(chipmunk::EndTransition());
    graphtest::WriteScreenshot(picture.Get(), "transition_layer_" + std::to_string(c.code) + "_" +
                                                  std::to_string(static_cast<int>(c.p * 100)));
    const std::vector<STransitionProbe> probes = {{32, 0, kEdge}, {10, 16, c.floor}, {32, 16, c.model}};
    for (const STransitionProbe& probe : probes) {
      const std::vector<uint8_t> got = picture->Pixel(probe.x, probe.y);
      for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(got[size_t(channel)], probe.rgb[size_t(channel)], 2)
            << "code " << c.code << " at " << c.p << ", pixel (" << probe.x << ", " << probe.y << "): " << int(got[0])
            << ", " << int(got[1]) << ", " << int(got[2]);
    }
  }
}

TEST_F(TransitionDrawTest, WithoutTheSnapshotTheOldScreenIsTransparentBlack) {
  ASSERT_TRUE(chipmunk::SetKeepSnapshot(false));
  TransitionSurface picture = Effect(1, 0.0f);
  const std::vector<uint8_t> got = picture->Pixel(5, 5);
  EXPECT_EQ(got[0], 0);
  EXPECT_EQ(got[1], 0);
  EXPECT_EQ(got[2], 0);
}

TEST_F(TransitionDrawTest, ACaptureDuringAnEffectKeepsTheOldScreen) {
  TransitionSurface red = SolidSurface(2, 2, kTransitionRed), blue = SolidSurface(2, 2, kTransitionBlue);
  chipmunk::PushDrawSprite(NewSprite(red.Get(), 0, 0, kWidth, kHeight));
  ASSERT_TRUE(chipmunk::FrameStep());
  ASSERT_TRUE(chipmunk::StartTransition(1));
  chipmunk::ClearDrawSprites();
  chipmunk::PushDrawSprite(NewSprite(blue.Get(), 0, 0, kWidth, kHeight));
  ASSERT_TRUE(chipmunk::StepTransition(0.0f));
  for (int capture = 0; capture < 2; ++capture) {
    TransitionSurface picture = Render();
    EXPECT_EQ(picture->Pixel(5, 5)[0], 255) << "capture " << capture << " still shows the old screen";
    EXPECT_EQ(picture->Pixel(5, 5)[2], 0);
  }
  EXPECT_TRUE(chipmunk::EndTransition());
}

}  // namespace
}  // namespace spritetest
