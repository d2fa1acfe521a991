// Angles, joins, cut points, the 8 x 8 coverage functions and coverage masks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "parts/surface/geometry.h"

namespace {

namespace ps = partsengine;

TEST(Geometry, DegreesReduceByTheMathematicalModulo) {
  const std::pair<int, int> turns[] = {{90, 16384}, {-90, 49152}, {360, 0}, {359, 65353}, {-360, 0}, {725, 910}};
  for (auto [degrees, units] : turns)
    EXPECT_EQ(ps::DegreesToTurnUnits(degrees), units) << degrees;
  EXPECT_DOUBLE_EQ(ps::DegreesToRadians(-1), 359 * 0.017453292519943295);
  EXPECT_DOUBLE_EQ(ps::DegreesToRadians(INT32_MIN), ps::DegreesToRadians(INT32_MIN % 360 + 360));
}

TEST(Geometry, AngleDegreesTruncatesThenReduces) {
  struct SCase {
    double ax, ay, bx, by;
    int want;
  } cases[] = {
      {0, 10, 0, 0, 90},  {-10, 0, 0, 0, 180}, {0, -10, 0, 0, 270}, {10, 0, 0, 0, 0},
      {1000, -8.7, 0, 0, 0},  // -0.498 degrees
      {1000, -26.2, 0, 0, 359},  // -1.5 degrees
  };
  for (const SCase& c : cases)
    EXPECT_EQ(ps::AngleDegrees(c.ax, c.ay, c.bx, c.by), c.want) << c.ax << "," << c.ay;
}

TEST(Geometry, ClassifyJoin) {
  struct SCase {
    double x0, y0, x1, y1, x2, y2;
    int want;
  } cases[] = {
      {0, 0, 10, 0, 20, 5, 1},     {10, 0, 0, 0, -10, -5, 2}, {0, 0, 0, 10, 7, 3, 2},
      {0, 10, 0, 0, 7, 3, 1},      {0, 0, 5, 5, 9, 5, 2},     {5, 5, 0, 0, 0, 9, 3},
      {0, 0, 5, 5, 10, 10, 2},     // collinear, oblique: back 225, next 45
      {0, 0, 5, 5, 4, 9, 2},       {0, 10, 5, 5, 9, 9, 1},    {10, 10, 5, 5, 1, 1, 2},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(ps::ClassifyJoin(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2), c.want)
        << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
}

TEST(Geometry, PointAlongDirection) {
  double x = 0, y = 0;
  ps::PointAlongDirection({0, 0}, {10, 0}, 4, x, y);
  EXPECT_DOUBLE_EQ(x, 4.5);
  EXPECT_DOUBLE_EQ(y, -0.5);
  ps::PointAlongDirection({3, 7}, {10, 0}, 0, x, y);
  EXPECT_EQ(x, 3.0);
  EXPECT_EQ(y, 7.0);
  ps::PointAlongDirection({0, 10}, {0, 0}, 2, x, y);
  EXPECT_NEAR(x, -0.5, 1e-12);
  EXPECT_DOUBLE_EQ(y, 7.5);
}

TEST(Geometry, TruncToIntSaturates) {
  EXPECT_EQ(ps::TruncToInt(-0.9), 0);
  EXPECT_EQ(ps::TruncToInt(2.7), 2);
  EXPECT_EQ(ps::TruncToInt(1e300), INT32_MAX);
  EXPECT_EQ(ps::TruncToInt(-1e300), INT32_MIN);
  EXPECT_EQ(ps::TruncToInt(std::nan("")), 0);
}

TEST(Geometry, SampleCoverage) {
  EXPECT_EQ(ps::CircleCoverage(0, 0, 100), 255);
  EXPECT_EQ(ps::CircleCoverage(10, 0, 100), 3);  // only the sample (10, 0)
  EXPECT_EQ(ps::CircleCoverage(11, 0, 100), 0);
  EXPECT_EQ(ps::CircleCoverage(-1.5, 0, 0.25), 0);  // no sample on the far edge (-0.5)
  // A zero-width ring counts samples exactly on the radius: (5, 0), (3, 4)...
  EXPECT_EQ(ps::CircleRingCoverage(5, 0, 25, 25), 3);
  EXPECT_EQ(ps::CircleRingCoverage(3, 4, 25, 25), 3);
  EXPECT_EQ(ps::CircleRingCoverage(5.125, 0, 25, 25), 0);
  EXPECT_EQ(ps::CircleRingCoverage(0, 0, 0, 100), 255);
  // An inner radius of 0 in one axis is a filled ellipse.
  for (double dx : {-4.0, -1.5, 0.0, 2.25, 3.0})
    EXPECT_EQ(ps::EllipseRingCoverage(dx, 0.5, 0, 4, 5, 3, 1, 0), ps::EllipseCoverage(dx, 0.5, 5, 3, 1, 0)) << dx;
  EXPECT_EQ(ps::EllipseCoverage(0, 0, 2, 2, 1, 0), 255);
  EXPECT_EQ(ps::EllipseRingCoverage(0, 0, 2, 2, 5, 5, 1, 0), 0);  // inside the hole
  // Rotation 90: the x radius runs vertically.
  const double c = std::cos(ps::DegreesToRadians(270)), s = std::sin(ps::DegreesToRadians(270));
  EXPECT_EQ(ps::EllipseCoverage(0, 8, 10, 2, c, s), 255);
  EXPECT_EQ(ps::EllipseCoverage(8, 0, 10, 2, c, s), 0);
}

TEST(CoverageMask, MinusOneOutsideNeverZero) {
  const ps::CCoverageMask filled = ps::CCoverageMask::MakeFilledEllipse(10.5, 10.5, 4, 2, 1, 0);
  EXPECT_EQ(filled.Evaluate(30, 30), -1);
  EXPECT_EQ(filled.Evaluate(10, 10), 255);
  ps::CCoverageMask unknown = filled;
  unknown.kind = 3;
  EXPECT_EQ(unknown.Evaluate(10, 10), -1);
  const ps::CCoverageMask ring = ps::CCoverageMask::MakeRing(10.5, 10.5, 3, 3, 6, 6, 1, 0);
  EXPECT_EQ(ring.Evaluate(10, 10), -1);  // in the hole
  EXPECT_EQ(ring.Evaluate(15, 10), 255);
}

// The mask settles clear pixels without sampling: it must agree with the
// sampled coverage everywhere, also for rotated, flat and large ellipses.
TEST(CoverageMask, QuickAnswersAgreeWithSampling) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> radius(0.3, 60.0);
  std::uniform_int_distribution<int> angle(0, 359);
  for (int shape = 0; shape < 60; ++shape) {
    const double orx = radius(random), ory = shape % 5 == 0 ? orx : radius(random);
    const double irx = shape % 3 ? orx * 0.6 : 0.0, iry = ory * 0.6;
    const double theta = ps::DegreesToRadians(angle(random));
    const double cs = std::cos(theta), sn = std::sin(theta);
    const double cx = 40.25, cy = 37.5;
    const ps::CCoverageMask ring = ps::CCoverageMask::MakeRing(cx, cy, irx, iry, orx, ory, cs, sn);
    const ps::CCoverageMask disc = ps::CCoverageMask::MakeFilledEllipse(cx, cy, orx, ory, cs, sn);
    for (int y = -25; y < 100; y += 1) {
      for (int x = -25; x < 100; x += 1) {
        const int r = ps::EllipseRingCoverage(x - cx, y - cy, irx, iry, orx, ory, cs, sn);
        const int d = ps::EllipseCoverage(x - cx, y - cy, orx, ory, cs, sn);
        ASSERT_EQ(ring.Evaluate(x, y), r ? r : -1) << shape << " " << x << "," << y;
        ASSERT_EQ(disc.Evaluate(x, y), d ? d : -1) << shape << " " << x << "," << y;
      }
    }
  }
}

}  // namespace

#include "parts/surface/regionwalk.h"

namespace {

// The direction tests decide most positions with a quick arc tangent; they
// must answer as the truncated turn units do, also on and next to the
// bounds, on the axes and for zero vectors.
TEST(AngleFilter, QuickAnswersAgreeWithTurnUnits) {
  std::mt19937 random(29);
  std::uniform_real_distribution<double> coord(-500.0, 500.0);
  double worst = 0;
  for (int i = 0; i < 200000; ++i) {
    const double x = coord(random), y = coord(random);
    worst = std::max(worst, std::fabs(ps::QuickAtan2(y, x) - std::atan2(y, x)));
  }
  EXPECT_LT(worst, 1e-7);
  std::vector<std::pair<double, double>> vectors = {{0, 0}, {-0.0, 0}, {0, -0.0}, {-1, -0.0}, {-1, 0.0},
                                                     {5, 0},  {-5, 0},  {0, 5},   {0, -5},     {1e-300, -1e-300}};
  for (int i = 0; i < 20000; ++i)
    vectors.emplace_back(coord(random), coord(random));
  // Directions exactly on and next to the bounds below.
  const int bounds[] = {0, 1, 5461, 16383, 16384, 32767, 32768, 49152, 65353};
  for (const int b : bounds) {
    for (const double off : {-1e-9, 0.0, 1e-9, 0.3, 0.999999, 1.0, 1.000001}) {
      const double a = (b + off) / ps::SAngleFilter::kUnitsPerRadian;
      vectors.emplace_back(100 * std::cos(a), 100 * std::sin(a));
    }
  }
  const std::pair<int, int> ranges[] = {{0, 16384}, {49152, 16384}, {5461, 5461}, {16384, 32768}, {65353, 0},
                                        {1, 65353}, {-1, 5}};
  for (const auto& [x, y] : vectors) {
    const int units = ps::SAngleFilter::Units(x, y);
    for (const int b : bounds) {
      ASSERT_EQ(ps::SAngleFilter::AtLeast(x, y, b), units >= b) << x << "," << y << " " << b;
      ASSERT_EQ(ps::SAngleFilter::AtMost(x, y, b), units <= b) << x << "," << y << " " << b;
    }
    for (const auto& [s, e] : ranges)
      ASSERT_EQ(ps::SAngleFilter::Contains(x, y, s, e), ps::SAngleFilter::InRange(units, s, e)) << x << "," << y;
  }
}

// The polygon filler's edge buckets come out the same four edges at a time
// as one at a time: outlines of every length around the step of four, with
// horizontal edges (first at every position), vertices on and between
// sub-rows, negative and huge coordinates, and boxes not starting at row 0.
TEST(Geometry, EdgeBucketsAgreeFourAtATimeAndOneAtATime) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coord(-80, 400);
  std::uniform_int_distribution<int> eighth(0, 7);
  const double far[] = {1e300, -1e300, 3e307, -0.0, 0.0625, 1e17 + 0.5};
  for (int i = 0; i < 600; ++i) {
    const size_t n = 3 + static_cast<size_t>(i % 23);
    std::vector<double> ys(n);
    for (size_t k = 0; k < n; ++k) {
      ys[k] = coord(random) * 0.25 + (i % 2 ? eighth(random) * 0.125 : 0.03125 * eighth(random));
      if (i % 5 == 1 && k > 0 && (k + static_cast<size_t>(i)) % 3 == 0)
        ys[k] = ys[k - 1];  // horizontal edges
      if (i % 7 == 3 && k == static_cast<size_t>(i) % n)
        ys[k] = far[static_cast<size_t>(i) % 6];
    }
    if (i % 11 == 4)
      ys[n - 1] = ys[0];  // the closing edge horizontal
    const int32_t top = i % 3 == 0 ? 0 : coord(random) / 8 + 10;
    const int32_t rows = 1 + (i % 4 == 0 ? 3 : coord(random) / 4 + 20);
    const double first = top * 8.0;
    const double past = (static_cast<double>(top) + rows) * 8.0;
    std::vector<uint32_t> bucketsNarrow(n, 99), bucketsWide(n, 77);
    std::vector<uint32_t> metNarrow(n, 5), metWide(n, 6);
    const ps::SEdgeBuckets narrow =
        ps::BucketPolygonEdges(ys.data(), n, first, past, bucketsNarrow.data(), metNarrow.data(), false);
    const ps::SEdgeBuckets wide =
        ps::BucketPolygonEdges(ys.data(), n, first, past, bucketsWide.data(), metWide.data(), true);
    ASSERT_EQ(bucketsWide, bucketsNarrow) << i;
    ASSERT_EQ(wide.met, narrow.met) << i;
    metNarrow.resize(narrow.met);
    metWide.resize(wide.met);
    ASSERT_EQ(metWide, metNarrow) << i;
    for (size_t k = 0; k < n; ++k)
      ASSERT_EQ(bucketsNarrow[k] != 0, std::count(metNarrow.begin(), metNarrow.end(), k) == 1) << i << " " << k;
    ASSERT_EQ(wide.firstFlat, narrow.firstFlat) << i;
    ASSERT_NEAR(wide.extent, narrow.extent, 1e-9 * (1.0 + std::fabs(narrow.extent))) << i;
  }
  // A plain case by hand: edges 0 -> 1 -> 1 -> 0.2 on rows 0..1 (sub-rows 0..15).
  const double ys[] = {0.0, 1.0, 1.0, 0.2};
  uint32_t buckets[4];
  uint32_t met[4];
  const ps::SEdgeBuckets b = ps::BucketPolygonEdges(ys, 4, 0.0, 16.0, buckets, met);
  EXPECT_EQ(buckets[0], 1u);  // from sub-row 0
  EXPECT_EQ(buckets[1], 0u);  // horizontal
  EXPECT_EQ(buckets[2], 3u);  // low end 0.2 * 8 = 1.6: from sub-row 2
  EXPECT_EQ(buckets[3], 1u);  // 0.2 -> 0: from sub-row 0 to 1.6
  ASSERT_EQ(b.met, 3u);
  EXPECT_EQ(met[0], 0u);
  EXPECT_EQ(met[1], 2u);
  EXPECT_EQ(met[2], 3u);
  EXPECT_EQ(b.firstFlat, 1u);
  EXPECT_DOUBLE_EQ(b.extent, 8.0 + 6.0 + 1.6);
}

}  // namespace
