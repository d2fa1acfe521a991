// The ellipse point set: trace, angle range, nearest points, rotation.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "parts/surface/ellipsepointset.h"

namespace {

namespace ps = partsengine;

// Quadrants are sized before kind and angles are set; the kindless case below shows that a set
// with no kind generates nothing.
ps::CEllipsePointSet Make(int kind, int start, int sweep) {
  ps::CEllipsePointSet set;
  set.ResizeQuadrants();
  set.SetKind(kind);
  set.SetAngles(start, sweep);
  return set;
}

// Sums the point counts of all quadrants, so the tests can tell whether Generate kept any point at
// all.
size_t Total(const ps::CEllipsePointSet& set) {
  size_t n = 0;
  for (unsigned q = 0; q < set.QuadrantCount(); ++q)
    n += set.GetQuadrant(q).Count();
  return n;
}

TEST(EllipsePointSet, TracesTheQuarterEllipse) {
  ps::CEllipsePointSet circle = Make(2, 0, 90);
  ASSERT_TRUE(circle.Generate(50, 50, 10, 10));
  const ps::CPolygonPath q0 = circle.GetQuadrant(0);
  // Radius 10 about (50, 50) gives 15 points in quadrant 0, running from (60, 50) to (50, 60).
  ASSERT_EQ(q0.Count(), 15u);
  const double want[][2] = {{10, 0}, {10, 1}, {10, 2}, {10, 3}, {9, 4}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(q0.X(i), 50 + want[i][0]) << i;
    EXPECT_EQ(q0.Y(i), 50 + want[i][1]) << i;
  }
  EXPECT_EQ(q0.X(14), 50.0);
  EXPECT_EQ(q0.Y(14), 60.0);
  // Only the exact quarter-turn directions of the other quadrants pass.
  EXPECT_EQ(circle.GetQuadrant(1).Count(), 1u);
  EXPECT_EQ(circle.GetQuadrant(1).Y(0), 60.0);
  EXPECT_EQ(circle.GetQuadrant(2).Count(), 0u);
  EXPECT_EQ(circle.GetQuadrant(3).Count(), 1u);
  EXPECT_EQ(circle.GetQuadrant(3).X(0), 60.0);
  double bx = 0, by = 0;
  ASSERT_TRUE(circle.GetBoxCentre(bx, by));
  // The traced points span 50..60 on each axis, yet the box centre is 55.5, half a unit past the
  // midpoint 55.
  EXPECT_EQ(bx, 55.5);
  EXPECT_EQ(by, 55.5);

  ps::CEllipsePointSet flat = Make(1, 0, 90);
  ASSERT_TRUE(flat.Generate(0, 0, 3, 1));
  const ps::CPolygonPath f = flat.GetQuadrant(0);
  // A 3 x 1 ellipse gives 4 points, from (3, 0) to (0, 1).
  ASSERT_EQ(f.Count(), 4u);
  const double fwant[][2] = {{3, 0}, {2, 1}, {1, 1}, {0, 1}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(f.X(i), fwant[i][0]);
    EXPECT_EQ(f.Y(i), fwant[i][1]);
  }
  // A quadrant index past the last one throws rather than returning an empty path.
  EXPECT_THROW(flat.GetQuadrant(4), std::out_of_range);
}

// Radii that are not whole or half-whole stall the decision terms; the trace
// ends there.  Radii above 65536 are refused.
TEST(EllipsePointSet, TraceAlwaysEnds) {
  for (double r : {2.3, 0.7, 17.31, 1000.123}) {
    ps::CEllipsePointSet set = Make(1, 0, 359);
    // Generate still succeeds and keeps points when the radii are not whole or half-whole.
    EXPECT_TRUE(set.Generate(0, 0, r, r * 0.6)) << r;
    EXPECT_GT(Total(set), 0u) << r;
  }
  ps::CEllipsePointSet big = Make(1, 0, 90);
  // A radius of 65537 fails and leaves every quadrant empty, while 65536 is accepted, so the limit
  // is inclusive.
  EXPECT_FALSE(big.Generate(0, 0, 65537, 10));
  EXPECT_EQ(Total(big), 0u);
  ps::CEllipsePointSet largest = Make(1, 0, 1);
  EXPECT_TRUE(largest.Generate(0, 0, 65536, 65536));
}

TEST(EllipsePointSet, AngleRanges) {
  struct SCase {
    int kind, start, sweep, wantStart, wantEnd;
  } cases[] = {
      {0, 0, 90, -1, -1},          // kind unset: ignored
      {2, -10, 90, -1, -1},        // negative values: ignored
      {2, 10, -90, -1, -1},
      {1, 0, 0, 0, 0},
      {1, 30, 360, 5461, 5461},    // a full turn is one direction
      {1, 30, 720, 5461, 5461},
      {2, 270, 180, 49152, 16384},  // wraps through 0
  };
  for (const SCase& c : cases) {
    ps::CEllipsePointSet set = Make(c.kind, c.start, c.sweep);
    // Degrees map onto 65536 steps per turn: 30 becomes 5461, and 270 + 180 = 450 wraps to 90,
    // which is 16384, so an end below the start marks a range through 0.
    EXPECT_EQ(set.GetRangeStart(), c.wantStart) << c.start << "+" << c.sweep;
    EXPECT_EQ(set.GetRangeEnd(), c.wantEnd) << c.start << "+" << c.sweep;
  }
  ps::CEllipsePointSet unset = Make(2, -10, 90);
  unset.Generate(0, 0, 10, 10);
  EXPECT_EQ(Total(unset), 0u);
  EXPECT_FALSE(unset.ContainsAngle(5, 0));
  ps::CEllipsePointSet wrap = Make(2, 270, 180);
  wrap.Generate(0, 0, 10, 10);
  EXPECT_TRUE(wrap.ContainsAngle(5, -5));
  EXPECT_TRUE(wrap.ContainsAngle(0, 0));  // the centre has direction 0
  // (-5, 1) points at roughly 169 degrees, which lies outside 270..90.
  EXPECT_FALSE(wrap.ContainsAngle(-5, 1));
  ps::CEllipsePointSet kindless;
  kindless.ResizeQuadrants();
  kindless.SetAngles(0, 90);
  kindless.Generate(1, 1, 5, 5);
  EXPECT_EQ(Total(kindless), 0u);
  // Without a kind, Generate stores no centre, and AddMirrored is refused.
  EXPECT_EQ(kindless.GetCentreX(), 0.0);
  EXPECT_FALSE(kindless.AddMirrored(1, 1));
}

TEST(EllipsePointSet, NearestPointsAndRotation) {
  ps::CEllipsePointSet set = Make(1, 30, 60);
  set.Generate(0, 0, 100, 100);
  const double sx = set.GetStartPointX(), sy = set.GetStartPointY();
  // Start and end points are checked against 30 and 90 degrees within a tolerance of one degree.
  EXPECT_NEAR(std::atan2(sy, sx) * 180 / M_PI, 30, 1.0);
  EXPECT_NEAR(std::atan2(set.GetEndPointY(), set.GetEndPointX()) * 180 / M_PI, 90, 1.0);

  // Range 350..90 degrees over a radius-1 ellipse: the only points kept lie
  // at direction 0, more than an eighth of a turn from both bounds.
  ps::CEllipsePointSet far = Make(1, 350, 100);
  far.Generate(5, 5, 1, 1);
  EXPECT_GT(Total(far), 0u);
  // With no kept point near either bound, the start and end getters report 0.
  EXPECT_EQ(far.GetStartPointX(), 0.0);
  EXPECT_EQ(far.GetEndPointY(), 0.0);

  ps::CEllipsePointSet sector = Make(2, 0, 90);
  sector.Generate(50, 50, 10, 10);
  sector.Rotate(0.0);
  EXPECT_EQ(sector.GetCentreX(), 50.0);
  sector.Rotate(M_PI / 2);  // about (55.5, 55.5)
  // The centre offset (-5.5, -5.5) from (55.5, 55.5), turned a quarter, becomes (5.5, -5.5), which
  // gives (61, 50).
  EXPECT_NEAR(sector.GetCentreX(), 61.0, 1e-9);
  EXPECT_NEAR(sector.GetCentreY(), 50.0, 1e-9);
  EXPECT_NEAR(sector.GetQuadrant(0).X(0), 55.5 - (50 - 55.5), 1e-9);  // (60, 50) turned
}

}  // namespace
