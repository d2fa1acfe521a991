// Circle and ellipse outlines, arcs and sector outlines.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <tuple>

#include "parts/surface/ellipsepointset.h"
#include "parts/surface/outlineshapes.h"
#include "parts/surface/shapeentry.h"
#include "tests/parts/surface/shapetestsupport.h"

namespace {

using namespace shapetest;

std::unique_ptr<ps::CSurfaceShapeTarget> Black(int w = 48, int h = 48, bool alpha = true) {
  auto t = MakeTarget(w, h, alpha);
  FillTarget(*t, 0, 0, 0, 255);
  return t;
}

int R(const ps::CSurfaceShapeTarget& t, int x, int y) { return At(t, x, y)[0]; }

std::vector<SRecord> OutlineOnSurface(const std::vector<SRecord>& v, int width, int height) {
  std::vector<SRecord> out;
  for (const SRecord& r : v) {
    if (r.x >= 0 && r.x < width && r.y >= 0 && r.y < height)
      out.push_back(r);
  }
  return out;
}

// The box of the changed pixels.
common::CRect Box(const ps::CSurfaceShapeTarget& t) {
  ps::CPixelBounds b;
  for (const auto& [xy, p] : Changed(t, {0, 0, 0, 255}))
    b.Include(xy.first, xy.second);
  return b.ClipToSize(10000, 10000);
}

TEST(CircleOutline, WidthOne) {
  auto t = Black();
  ASSERT_TRUE(ps::DrawEllipsePixel(*t, 20, 20, 10, 10, 255, 255, 255, 1, 45));
  EXPECT_EQ(At(*t, 20, 10), (Pixel{227, 227, 227, 255}));
  EXPECT_EQ(R(*t, 30, 20), 255);
  EXPECT_EQ(R(*t, 31, 20), 3);
  EXPECT_EQ(R(*t, 10, 20), 227);
  EXPECT_EQ(R(*t, 20, 20), 0);
  EXPECT_EQ(Box(*t), common::CRect(10, 10, 22, 22));
  // As wide as the diameter: a disc.
  auto disc = Black();
  ASSERT_TRUE(ps::DrawEllipsePixel(*disc, 20, 20, 5, 5, 255, 255, 255, 10, 0));
  EXPECT_EQ(R(*disc, 20, 20), 255);
  EXPECT_EQ(R(*disc, 17, 22), 255);
}

TEST(EllipseOutline, WidthOneAndRotation) {
  auto t = Black();
  ASSERT_TRUE(ps::DrawEllipsePixel(*t, 20, 20, 10, 5, 255, 255, 255, 1, 0));
  EXPECT_EQ(R(*t, 30, 20), 255);
  EXPECT_EQ(R(*t, 20, 25), 255);
  EXPECT_EQ(R(*t, 20, 15), 227);
  EXPECT_EQ(R(*t, 20, 26), 3);
  for (int y = 0; y < 48; ++y)
    EXPECT_EQ(R(*t, 31, y), 0) << y;  // the walk stops at column 30
  auto turned = Black();
  ASSERT_TRUE(ps::DrawEllipsePixel(*turned, 20, 20, 10, 5, 255, 255, 255, 1, 90));
  EXPECT_EQ(R(*turned, 20, 30), 255);
  EXPECT_EQ(R(*turned, 30, 20), 0);
  // 45 degrees: the long axis from the top left to the bottom right.
  auto diagonal = Black();
  ASSERT_TRUE(ps::DrawEllipsePixel(*diagonal, 20, 20, 10, 3, 255, 255, 255, 2, 45));
  EXPECT_GT(R(*diagonal, 27, 27), 0);
  EXPECT_EQ(R(*diagonal, 27, 13), 0);
  auto flat = Black();
  EXPECT_FALSE(ps::DrawEllipseInRectPixel(*flat, 0, 0, 8, 0, 255, 255, 255, 1, 0));
}

// The walks settle whole runs and skip the box off the surface; on the
// surface they must give the pixels of the full walk in its order (a centre
// near an edge writes column 0 twice: the later write counts).
TEST(RingWalks, AgreeWithTheFullWalk) {
  std::mt19937 random(17);
  std::uniform_int_distribution<int> radius(1, 26);
  std::uniform_int_distribution<int> width(0, 14);
  std::uniform_int_distribution<int> angle(0, 359);
  std::uniform_int_distribution<int> centre(-12, 52);
  for (int i = 0; i < 60; ++i) {
    auto t = MakeTarget(40, 36);
    const int cx = i % 6 == 0 ? 0 : centre(random), cy = centre(random);
    const int rx = radius(random), ry = i % 3 ? radius(random) : rx, w = width(random), rot = angle(random);
    // Circle outline.
    ps::CCircleOutlineShape circle(t.get());
    circle.centreX = cx + 0.5;
    circle.centreY = cy + 0.5;
    circle.radius = rx;
    circle.lineWidth = w;
    CRecorder got;
    ASSERT_TRUE(circle.Rasterize(got));
    std::vector<SRecord> want;
    ReferenceCircleRing(cx + 0.5, cy + 0.5, rx, w, want);
    EXPECT_EQ(got.On(40, 36), OutlineOnSurface(want, 40, 36)) << "circle " << i;
    // Ellipse outline.
    ps::CEllipseOutlineShape ellipse(t.get());
    ellipse.centreX = cx + 0.5;
    ellipse.centreY = cy + 0.5;
    ellipse.radiusX = rx;
    ellipse.radiusY = ry;
    ellipse.lineWidth = w;
    ellipse.rotation = rot;
    CRecorder egot;
    ASSERT_TRUE(ellipse.Rasterize(egot));
    SEllipseWalk walk;
    walk.cx = cx + 0.5;
    walk.cy = cy + 0.5;
    walk.irx = std::max(rx - w * 0.5, 0.0);
    walk.iry = std::max(ry - w * 0.5, 0.0);
    walk.orx = rx + w * 0.5;
    walk.ory = ry + w * 0.5;
    walk.rotation = rot;
    std::vector<SRecord> ewant;
    ReferenceEllipse(walk, ewant);
    EXPECT_EQ(egot.On(40, 36), OutlineOnSurface(ewant, 40, 36)) << "ellipse " << i;
  }
}

// Positions start + k that are not exact: with the walk starting at
// -2.0000000000000036 two positions share pixel 0 and one skips pixel 32,
// so the row's ends are the right distance apart yet its pixels are not
// one each.  The ring wide enough to fill the disc makes that row one
// covered run.
TEST(RingWalks, InexactPositionsAreWrittenAsTheyFall) {
  auto t = MakeTarget(40, 36);
  ps::CCircleOutlineShape circle(t.get());
  circle.centreX = 23.729999999999997;
  circle.centreY = 17.5;
  circle.radius = 12.73;
  circle.lineWidth = 26;
  CRecorder got;
  ASSERT_TRUE(circle.Rasterize(got));
  std::vector<SRecord> want;
  ReferenceCircleRing(circle.centreX, circle.centreY, circle.radius, circle.lineWidth, want);
  EXPECT_EQ(got.On(40, 36), OutlineOnSurface(want, 40, 36));
}

TEST(ArcShape, QuarterArc) {
  auto t = Black();
  ASSERT_TRUE(ps::DrawArcPixel(*t, 20, 20, 10, 10, 0, 90, 255, 255, 255, 1, false, 0));
  EXPECT_EQ(Changed(*t, {0, 0, 0, 255}).size(), 27u) << Picture(*t);
  EXPECT_EQ(R(*t, 30, 21), 255);
  EXPECT_EQ(R(*t, 30, 22), 223);
  EXPECT_EQ(R(*t, 27, 27), 215);
  EXPECT_EQ(R(*t, 21, 30), 255);
  EXPECT_EQ(R(*t, 30, 20), 0);
  EXPECT_EQ(R(*t, 20, 30), 0);
  EXPECT_FALSE(t->GetCoverageBuffer().HasCells());
}

TEST(ArcShape, Ranges) {
  auto full = Black();
  EXPECT_TRUE(ps::DrawArcPixel(*full, 20, 20, 10, 10, 0, 360, 255, 255, 255, 1, false, 0));
  EXPECT_TRUE(Changed(*full, {0, 0, 0, 255}).empty());
  auto wrap = Black();
  ASSERT_TRUE(ps::DrawArcPixel(*wrap, 20, 20, 10, 10, 270, 180, 255, 255, 255, 1, false, 0));
  EXPECT_EQ(R(*wrap, 30, 21), 255);
  EXPECT_GT(R(*wrap, 21, 10), 0);  // from the top (just right of it: positions are pixel corners)
  EXPECT_EQ(R(*wrap, 10, 21), 0);
  // A negative start leaves the first range unset: nothing at rotation 0; at
  // rotation 90 the second range (60 to 120 degrees) is set and drawn.
  auto negative = Black();
  EXPECT_TRUE(ps::DrawArcPixel(*negative, 20, 20, 10, 10, -30, 60, 255, 255, 255, 1, false, 0));
  EXPECT_TRUE(Changed(*negative, {0, 0, 0, 255}).empty());
  auto turned = Black();
  EXPECT_TRUE(ps::DrawArcPixel(*turned, 20, 20, 10, 10, -30, 60, 255, 255, 255, 4, true, 90));
  const auto changed = Changed(*turned, {0, 0, 0, 255});
  ASSERT_FALSE(changed.empty());
  for (const auto& [xy, p] : changed) {
    const double a = std::atan2(xy.second + 0.5 - 20.5, xy.first + 0.5 - 20.5) * 180 / M_PI;
    EXPECT_GT(a, 50) << xy.first << "," << xy.second;
    EXPECT_LT(a, 130) << xy.first << "," << xy.second;
  }
  EXPECT_EQ(R(*turned, 1, 1), 0);  // the missing ends lie at (0, 0), outside the ring's band
}

TEST(ArcShape, RotationMovesTheCentre) {
  auto t = Black();
  ps::CArcShape arc(t.get());
  arc.centreX = arc.centreY = 20.5;
  arc.radiusX = arc.radiusY = 10;
  arc.sweepAngle = 90;
  arc.rotation = 180;
  ps::CEllipsePointSet set;
  ASSERT_TRUE(arc.Prepare(set));
  EXPECT_NEAR(arc.centreX, 30.5, 1e-9);
  EXPECT_NEAR(arc.centreY, 30.5, 1e-9);
  EXPECT_EQ(set.GetRangeStart(), ps::DegreesToTurnUnits(180));
  ASSERT_TRUE(ps::DrawArcPixel(*t, 20, 20, 10, 10, 0, 90, 255, 255, 255, 1, false, 180));
  const common::CRect box = Box(*t);
  EXPECT_GE(box.position.x, 19);
  EXPECT_GE(box.position.y, 19);
  EXPECT_LE(box.position.x + box.size.width, 32);
  EXPECT_GT(R(*t, 22, 26), 0) << Picture(*t);  // bulging toward the upper left of (30.5, 30.5)
}

// Rounded ends: discs of h + 1 (h + h / 10 above h = 10) cut to the ring.
TEST(ArcShape, RoundedEnds) {
  struct SCase {
    int width;
    double discRadius;
  } cases[] = {{4, 3.0}, {30, 16.5}};
  for (const SCase& c : cases) {
    auto t = Black(120, 120);
    ps::CArcShape arc(t.get());
    arc.centreX = arc.centreY = 60.5;
    arc.radiusX = arc.radiusY = 40;
    arc.sweepAngle = 90;
    arc.lineWidth = c.width;
    arc.roundedEnds = true;
    ps::CEllipsePointSet set;
    ASSERT_TRUE(arc.Prepare(set));
    ASSERT_TRUE(ps::PrepareCoverage(*t));
    arc.AddRoundedEnd(set.GetStartPointX(), set.GetStartPointY());
    const ps::CCoverageBuffer& buffer = t->GetCoverageBuffer();
    double far = 0;
    for (int y = 0; y < 120; ++y) {
      for (int x = 0; x < 120; ++x) {
        if (buffer.GetCell(x, y) > 0)
          far = std::max(far, std::hypot(x + 1.0 - set.GetStartPointX(), y + 0.5 - set.GetStartPointY()));
      }
    }
    EXPECT_GT(far, c.discRadius) << c.width;
    EXPECT_LT(far, c.discRadius + 1.5) << c.width;
    buffer.GetTouched();
    t->GetCoverageBuffer().Clear();
    // Width 1 adds nothing.
    arc.lineWidth = 1;
    ASSERT_TRUE(ps::PrepareCoverage(*t));
    arc.AddRoundedEnd(set.GetStartPointX(), set.GetStartPointY());
    EXPECT_TRUE(t->GetCoverageBuffer().GetTouched().IsEmpty());
  }
}

// An arc without rounded ends writes its ring straight to the surface: the
// pixels and the drawn bounds are those of the ring flushed from the coverage
// buffer, for every mode, with and without alpha map, with colours out of
// range, and for rings reaching past the top left corner (where two positions
// fall on pixel 0 and only the buffer keeps the larger coverage).
TEST(ArcShape, DirectRingMatchesTheFlushedBuffer) {
  struct SCase {
    double cx, cy;
    int rx, ry, start, sweep, width, rotation;
  };
  const SCase cases[] = {
      {20.5, 20.5, 12, 12, 0, 270, 4, 0},   {20.5, 18.5, 15, 9, 30, 200, 6, 35},  {0.5, 0.5, 10, 10, 0, 300, 5, 0},
      {-0.5, 12.5, 9, 14, 200, 150, 3, 0},  {39.5, 39.5, 16, 16, 90, 359, 8, 0},  {20.5, 20.5, 30, 30, 10, 100, 30, 0},
      {21.0, 19.5, 11, 11, 300, 120, 1, 0}, {20.5, 20.5, 6, 17, 45, 250, 2, 120}, {3.0, 2.0, 8, 8, 0, 359, 3, 0},
      {2.0, 30.5, 7, 9, 100, 200, 5, 0},
  };
  const int colours[][4] = {{255, 128, 64, 200}, {300, -20, 90, 400}};
  for (const SCase& c : cases) {
    for (const bool alpha : {true, false}) {
      for (int mode = ps::kCoverageColor; mode <= ps::kCoverageColorAlpha; ++mode) {
        for (const auto& colour : colours) {
          auto direct = Black(40, 40, alpha);
          auto flushed = Black(40, 40, alpha);
          auto setUp = [&](ps::CArcShape& arc) {
            arc.centreX = c.cx;
            arc.centreY = c.cy;
            arc.radiusX = c.rx;
            arc.radiusY = c.ry;
            arc.startAngle = c.start;
            arc.sweepAngle = c.sweep;
            arc.lineWidth = c.width;
            arc.rotation = c.rotation;
            arc.r = colour[0], arc.g = colour[1], arc.b = colour[2], arc.a = colour[3];
          };
          ps::CArcShape a(direct.get());
          setUp(a);
          ps::CEllipsePointSet setA;
          ASSERT_TRUE(a.Prepare(setA));
          ASSERT_TRUE(a.Rasterize(mode, setA));
          ps::CArcShape b(flushed.get());
          setUp(b);
          ps::CEllipsePointSet setB;
          ASSERT_TRUE(b.Prepare(setB));
          ASSERT_TRUE(ps::PrepareCoverage(*flushed));
          b.RasterizeRing(setB);
          ps::FlushShape(*flushed, mode, colour[0], colour[1], colour[2], colour[3]);
          flushed->GetCoverageBuffer().Clear();
          const std::string what = "centre " + std::to_string(c.cx) + "," + std::to_string(c.cy) + " mode " +
                                   std::to_string(mode) + (alpha ? " alpha" : "") + " colour " +
                                   std::to_string(colour[0]);
          EXPECT_EQ(Changed(*direct, {0, 0, 0, 255}), Changed(*flushed, {0, 0, 0, 255})) << what;
          const common::CRect da = direct->GetDrawnBounds();
          const common::CRect fb = flushed->GetDrawnBounds();
          EXPECT_EQ(std::tie(da.position.x, da.position.y, da.size.width, da.size.height),
                    std::tie(fb.position.x, fb.position.y, fb.size.width, fb.size.height))
              << what;
        }
      }
    }
  }
}

// The ring an arc rasterized into the 40 x 40 target's coverage buffer
// holds the cells of the walk of every position.
void ExpectTheRingsWalk(const ps::CArcShape& arc, const ps::CEllipsePointSet& set, ps::CSurfaceShapeTarget& t,
                        int i) {
  SEllipseWalk w;
  w.cx = arc.centreX;
  w.cy = arc.centreY;
  w.irx = std::max(arc.radiusX - arc.lineWidth * 0.5, 0.0);
  w.iry = std::max(arc.radiusY - arc.lineWidth * 0.5, 0.0);
  w.orx = arc.radiusX + arc.lineWidth * 0.5;
  w.ory = arc.radiusY + arc.lineWidth * 0.5;
  w.rotation = arc.rotation;
  w.angle = true;
  w.acx = set.GetCentreX();
  w.acy = set.GetCentreY();
  w.start = set.GetRangeStart();
  w.end = set.GetRangeEnd();
  std::vector<SRecord> want;
  ReferenceEllipse(w, want);
  ps::CCoverageBuffer expected;
  ASSERT_TRUE(expected.Resize(40, 40));
  for (const SRecord& r : want)
    expected.Add(r.x, r.y, r.coverage);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x)
      ASSERT_EQ(t.GetCoverageBuffer().GetCell(x, y), expected.GetCell(x, y)) << i << ": " << x << "," << y;
  }
}

TEST(ArcShape, RingAgreesWithTheFullWalk) {
  std::mt19937 random(23);
  std::uniform_int_distribution<int> degrees(0, 359);
  std::uniform_int_distribution<int> radius(2, 22);
  for (int i = 0; i < 40; ++i) {
    auto t = MakeTarget(40, 40);
    ps::CArcShape arc(t.get());
    arc.centreX = 18.5 + i % 5;
    arc.centreY = 20.5 - i % 3;
    arc.radiusX = radius(random);
    arc.radiusY = i % 2 ? radius(random) : arc.radiusX;
    arc.startAngle = degrees(random);
    arc.sweepAngle = degrees(random);
    arc.rotation = i % 3 ? degrees(random) : 0;
    arc.lineWidth = 1 + i % 9;
    ps::CEllipsePointSet set;
    ASSERT_TRUE(arc.Prepare(set));
    ASSERT_TRUE(ps::PrepareCoverage(*t));
    arc.RasterizeRing(set);
    ExpectTheRingsWalk(arc, set, *t, i);
    if (::testing::Test::HasFatalFailure())
      return;
  }
}

// Unrotated rings whose box lies on the sample grid take the walk by sample
// row reaches; any radius, width, sweep or centre must give the pixels of
// the per-position walk, also where the box runs off the surface.
TEST(ArcShape, UnrotatedRingsAgreeWithTheFullWalk) {
  struct SCase {
    double cx, cy, rx, ry;
    int width, start, sweep;
  };
  const SCase cases[] = {
      {20.5, 20.5, 10, 10, 1, 0, 270},       {20.5, 20.5, 10, 10, 8, 0, 270},
      {20, 20, 12, 12, 30, 45, 300},         {20.25, 19.875, 9.5, 9.5, 3, 10, 350},
      {20.3, 20.7, 11.25, 11.25, 4, 0, 359}, {19.5, 21.5, 14, 7, 5, 90, 180},
      {20.5, 20.5, 7.375, 15.125, 2, 200, 120}, {20.5, 20.5, 3, 3, 12, 0, 359},
      {20.5, 20.5, 0.5, 0.5, 1, 0, 359},     {2.5, 3.5, 25, 25, 6, 0, 300},
      {38.5, 37.5, 24, 18, 9, 170, 260},     {-3.5, 20.5, 16, 16, 14, 300, 200},
      {20.5, 45.5, 18, 18, 30, 0, 359},      {20.125, 20.625, 40, 40, 7, 20, 330},
      {20.5, 20.5, 10.3, 10.3, 4, 0, 270},   {20.5, 20.5, 6, 6, 21, 350, 20},
  };
  int i = 0;
  for (const SCase& c : cases) {
    auto t = MakeTarget(40, 40);
    ps::CArcShape arc(t.get());
    arc.centreX = c.cx;
    arc.centreY = c.cy;
    arc.radiusX = c.rx;
    arc.radiusY = c.ry;
    arc.startAngle = c.start;
    arc.sweepAngle = c.sweep;
    arc.rotation = 0;
    arc.lineWidth = c.width;
    ps::CEllipsePointSet set;
    ASSERT_TRUE(arc.Prepare(set));
    ASSERT_TRUE(ps::PrepareCoverage(*t));
    arc.RasterizeRing(set);
    ExpectTheRingsWalk(arc, set, *t, i);
    if (::testing::Test::HasFatalFailure())
      return;
    // Straight to the surface: the bytes and bounds of the flushed buffer.
    auto direct = MakeTarget(40, 40);
    FillTarget(*direct, 0, 0, 0, 255);
    ps::CArcShape d(direct.get());
    d.centreX = c.cx, d.centreY = c.cy, d.radiusX = c.rx, d.radiusY = c.ry;
    d.startAngle = c.start, d.sweepAngle = c.sweep, d.lineWidth = c.width, d.rotation = 0;
    d.r = 255, d.g = 128, d.b = 64, d.a = 200;
    ps::CEllipsePointSet setD;
    ASSERT_TRUE(d.Prepare(setD));
    ASSERT_TRUE(d.Rasterize(ps::kCoverageColor, setD));
    auto flushed = MakeTarget(40, 40);
    FillTarget(*flushed, 0, 0, 0, 255);
    ASSERT_TRUE(ps::PrepareCoverage(*flushed));
    ps::CArcShape f(flushed.get());
    f.centreX = c.cx, f.centreY = c.cy, f.radiusX = c.rx, f.radiusY = c.ry;
    f.startAngle = c.start, f.sweepAngle = c.sweep, f.lineWidth = c.width, f.rotation = 0;
    ps::CEllipsePointSet setF;
    ASSERT_TRUE(f.Prepare(setF));
    f.RasterizeRing(setF);
    ps::FlushShape(*flushed, ps::kCoverageColor, 255, 128, 64, 200);
    EXPECT_EQ(Changed(*direct, {0, 0, 0, 255}), Changed(*flushed, {0, 0, 0, 255})) << i;
    const common::CRect db = direct->GetDrawnBounds();
    const common::CRect fb = flushed->GetDrawnBounds();
    EXPECT_EQ(std::tie(db.position.x, db.position.y, db.size.width, db.size.height),
              std::tie(fb.position.x, fb.position.y, fb.size.width, fb.size.height))
        << i;
    ++i;
  }
}

TEST(SectorOutline, ThinIsOnePixelPolylines) {
  auto t = Black();
  ASSERT_TRUE(ps::CSectorOutlineShape(t.get()).DrawPixel(20, 20, 10, 10, 0, 90, 255, 255, 255, 1, 0));
  for (const auto& [xy, p] : Changed(*t, {0, 0, 0, 255}))
    EXPECT_EQ(p, (Pixel{255, 255, 255, 255})) << xy.first << "," << xy.second;  // no anti-aliasing
  EXPECT_EQ(R(*t, 25, 20), 255);  // the radius to the start point
  EXPECT_EQ(R(*t, 20, 25), 255);  // and to the end point
  EXPECT_FALSE(t->GetCoverageBuffer().HasCells());
}

// The radii are stroked with ends a full width long, cut at the ring's
// outer edge.
TEST(SectorOutline, ThickRadiiStayInsideTheOuterEdge) {
  for (int width : {4, 6, 9}) {
    for (int start : {0, 30, 200}) {
      auto t = Black(64, 64);
      ASSERT_TRUE(ps::CSectorOutlineShape(t.get()).DrawPixel(32, 32, 20, 20, start, 100, 255, 255, 255, width, 0));
      const auto changed = Changed(*t, {0, 0, 0, 255});
      ASSERT_FALSE(changed.empty());
      for (const auto& [xy, p] : changed)
        EXPECT_LE(std::hypot(xy.first + 0.5 - 32.5, xy.second + 0.5 - 32.5), 20 + width * 0.5 + 1.5)
            << width << " " << start << ": " << xy.first << "," << xy.second;
      EXPECT_EQ(R(*t, 32, 32), 255) << width;  // the centre, where the radii meet
    }
  }
}

}  // namespace
