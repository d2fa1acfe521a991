// The fill rasterisers: fixed coverage tables, failures, and agreement of
// the clipped, run-settling walks with the shapes as defined position by
// position.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "parts/surface/fillshapes.h"
#include "tests/parts/surface/shapetestsupport.h"

namespace {

using namespace shapetest;

std::vector<SRecord> OnSurface(const std::vector<SRecord>& v, int width, int height) {
  std::vector<SRecord> out;
  for (const SRecord& r : v) {
    if (r.x >= 0 && r.x < width && r.y >= 0 && r.y < height)
      out.push_back(r);
  }
  return out;
}

// Coverage by row as the tables give it.
std::vector<int> Row(const CRecorder& rec, int y, int x0, int x1) {
  std::map<std::pair<int, int>, int> last = rec.Last();
  std::vector<int> v;
  for (int x = x0; x <= x1; ++x) {
    auto it = last.find({x, y});
    v.push_back(it == last.end() ? 0 : it->second);
  }
  return v;
}

TEST(CircleFill, CoverageTables) {
  auto t = MakeTarget(32, 32);
  ps::CCircleFillShape two(t.get());
  two.centreX = two.centreY = 10.5;
  two.radius = 2;
  CRecorder rec;
  ASSERT_TRUE(two.Rasterize(rec));
  EXPECT_EQ(Row(rec, 8, 8, 12), (std::vector<int>{59, 207, 219, 79, 0}));
  EXPECT_EQ(Row(rec, 9, 8, 12), (std::vector<int>{207, 255, 255, 239, 0}));
  EXPECT_EQ(Row(rec, 10, 8, 12), (std::vector<int>{219, 255, 255, 247, 3}));
  EXPECT_EQ(Row(rec, 11, 8, 12), (std::vector<int>{79, 239, 247, 103, 0}));
  EXPECT_EQ(Row(rec, 12, 8, 12), (std::vector<int>{0, 0, 3, 0, 0}));

  ps::CCircleFillShape one(t.get());
  one.centreX = one.centreY = 5.5;
  one.radius = 1;
  std::vector<SRecord> got;
  ASSERT_TRUE(one.Rasterize(SinkInto(got)));
  EXPECT_EQ(got, (std::vector<SRecord>{{4, 4, 163}, {5, 4, 195}, {4, 5, 195}, {5, 5, 223}, {6, 5, 3}, {5, 6, 3}}));

  for (double r : {0.0, -3.0, std::nan("")}) {
    ps::CCircleFillShape bad(t.get());
    bad.radius = r;
    EXPECT_FALSE(bad.Rasterize(rec));
  }
  ps::CCircleFillShape noTarget(nullptr);
  noTarget.radius = 3;
  EXPECT_FALSE(noTarget.Rasterize(rec));
  ps::CSurfaceShapeTarget empty;
  ps::CCircleFillShape emptyTarget(&empty);
  emptyTarget.radius = 3;
  EXPECT_FALSE(emptyTarget.Rasterize(rec));
  // An empty sink is called as soon as a pixel is covered.
  EXPECT_THROW(one.Rasterize(ps::CoverageSink()), std::bad_function_call);
}

// The walk settles whole runs and skips what lies off the surface; the
// pixels and their order on the surface must be those of the full walk.
TEST(CircleFill, AgreesWithTheFullWalk) {
  ForEachShapeKernels([&] {
    struct SCase {
      double cx, cy, r;
      int w, h;
    } cases[] = {
        {10.5, 10.5, 2, 32, 32},   {20.5, 17.5, 15, 40, 40},   {0.5, 0.5, 9, 12, 12},   {-3.25, 8.5, 7.5, 16, 16},
        {30.5, 30.5, 40, 24, 24},  {12.0, 3.7, 25.3, 20, 30},  {-30.5, 5.5, 12, 8, 8},  {5.5, 5.5, 0.3, 8, 8},
        {64.5, 40.5, 60, 100, 70}, {0.0, 0.0, 1.0, 4, 4},
        // Positions start + k not exact: two share pixel 0, one skips pixel 31.
        {23.729999999999997, -0.468, 25.73, 33, 18},
    };
    for (const SCase& c : cases) {
      auto t = MakeTarget(c.w, c.h);
      ps::CCircleFillShape shape(t.get());
      shape.centreX = c.cx;
      shape.centreY = c.cy;
      shape.radius = c.r;
      CRecorder rec;
      ASSERT_TRUE(shape.Rasterize(rec));
      std::vector<SRecord> want;
      ReferenceCircle(c.cx, c.cy, c.r, want);
      EXPECT_EQ(rec.On(c.w, c.h), OnSurface(want, c.w, c.h)) << c.cx << "," << c.cy << " r " << c.r;
    }
  });
}

// Rows settled from bounds: centres and radii on the sample grid put
// samples exactly on the circle (3-4-5 and 5-12-13 offsets), large radii
// give rows that the edge only grazes; every pixel must be the full walk's.
TEST(CircleFill, SettledRowsAgreeWithTheFullWalk) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> eighths(0, 7);
  for (int i = 0; i < 120; ++i) {
    const int w = 24 + i % 17;
    const int h = 20 + i % 13;
    double cx = 0.0, cy = 0.0, r = 0.0;
    if (i % 3 == 0) {  // on the grid: whole and half radii, centres on eighths
      r = (i % 6 == 0 ? 5.0 : 13.0) + (i % 4 == 0 ? 0.5 : 0.0) + i % 5;
      cx = w / 2 + eighths(random) * 0.125;
      cy = h / 2 + eighths(random) * 0.125;
    } else if (i % 3 == 1) {  // anywhere, cut by the edges
      r = 1.0 + (random() % 4000) / 100.0;
      cx = static_cast<double>(random() % 6000) / 100.0 - 10.0;
      cy = static_cast<double>(random() % 5000) / 100.0 - 10.0;
    } else {  // a large disc whose top edge crosses the surface
      r = 60.0 + random() % 140;
      cx = w / 2 + eighths(random) * 0.125 + 0.03125 * (i % 4);
      cy = h / 2 + r - 3.0 + eighths(random) * 0.125;
    }
    auto t = MakeTarget(w, h);
    ps::CCircleFillShape shape(t.get());
    shape.centreX = cx;
    shape.centreY = cy;
    shape.radius = r;
    CRecorder rec;
    ASSERT_TRUE(shape.Rasterize(rec));
    std::vector<SRecord> want;
    ReferenceCircle(cx, cy, r, want);
    ASSERT_EQ(rec.On(w, h), OnSurface(want, w, h)) << i << ": " << cx << "," << cy << " r " << r;
  }
}

// Centres on eighths put every sample column on the sample grid, where a
// row's reach on each sample row decides its coverages; radii on and off the
// grid, cut by every side, straddling column 0 (two positions on pixel 0),
// and radii so large that the rounding of the sums moves the reach.
TEST(CircleFill, GridCentresAgreeWithTheFullWalk) {
  const double radii[] = {1.0, 1.5, 2.3, 3.0, 5.0, 7.77, 12.5, 13.0, 20.0 / 3.0};
  const double centres[] = {0.0, 0.5, 3.125, -0.875, 9.375, 17.75, 24.0};
  for (const double r : radii) {
    for (const double cx : centres) {
      for (const double cy : {5.5, 11.625, -1.25}) {
        auto t = MakeTarget(22, 18);
        ps::CCircleFillShape shape(t.get());
        shape.centreX = cx;
        shape.centreY = cy;
        shape.radius = r;
        CRecorder rec;
        ASSERT_TRUE(shape.Rasterize(rec));
        std::vector<SRecord> want;
        ReferenceCircle(cx, cy, r, want);
        ASSERT_EQ(rec.On(22, 18), OnSurface(want, 22, 18)) << cx << "," << cy << " r " << r;
      }
    }
  }
  // Huge radii: only the rows near the top edge are on the surface.
  for (const double r : {1e6 + 0.3, 4294967296.0, 1e12, 1e15}) {
    for (const double dx : {0.0, 0.375, 5.5}) {
      auto t = MakeTarget(16, 16);
      ps::CCircleFillShape shape(t.get());
      shape.centreX = 8.0 + dx;
      shape.centreY = 6.0 + r;
      shape.radius = r;
      CRecorder rec;
      ASSERT_TRUE(shape.Rasterize(rec));
      std::vector<SRecord> want;
      for (double y = 0; y < 16; y += 1.0) {
        for (double x = -1; x <= 17; x += 1.0) {
          // The positions of the full walk on the surface, sampled as defined.
          const double px = (shape.centreX - r) + std::ceil(x - (shape.centreX - r));
          const double py = (shape.centreY - r) + std::ceil(y - (shape.centreY - r));
          const int c = ps::CircleCoverage(px - shape.centreX, py - shape.centreY, r * r);
          if (c > 0 && ps::TruncToInt(px) >= 0 && ps::TruncToInt(px) < 16 && ps::TruncToInt(py) == y)
            want.push_back({ps::TruncToInt(px), ps::TruncToInt(py), c});
        }
      }
      EXPECT_EQ(rec.On(16, 16), want) << "r " << r << " dx " << dx;
    }
  }
}

// A circle of radius 2^30 on a 64 x 64 surface costs the surface, not the box.
TEST(CircleFill, HugeRadiusIsClippedToTheSurface) {
  auto t = MakeTarget(64, 64);
  ps::CCircleFillShape shape(t.get());
  shape.centreX = shape.centreY = 32.5;
  shape.radius = 1073741824.0;
  CRecorder rec;
  ASSERT_TRUE(shape.Rasterize(rec));
  // Positions -0.5 and 0.5 both truncate to row (column) 0.
  ASSERT_EQ(rec.On(64, 64).size(), 65u * 65u);
  const auto last = rec.Last();
  for (const SRecord& r : rec.On(64, 64))
    ASSERT_EQ(r.coverage, 255);
  EXPECT_EQ(last.count({63, 63}), 1u);
  EXPECT_LE(rec.records.size(), 67u * 67u);
}

TEST(EllipseFill, AgreesWithTheFullWalk) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> radius(0.5, 30.0);
  std::uniform_int_distribution<int> angle(-400, 400);
  std::uniform_real_distribution<double> centre(-10.0, 50.0);
  for (int i = 0; i < 40; ++i) {
    const double rx = std::round(radius(random) * 2) / 2, ry = i % 4 ? std::round(radius(random) * 2) / 2 : rx;
    const int rotation = i % 3 ? angle(random) : 0;
    const double cx = std::round(centre(random)) + 0.5, cy = std::round(centre(random)) + 0.5;
    auto t = MakeTarget(40, 36);
    ps::CEllipseFillShape shape(t.get());
    shape.centreX = cx;
    shape.centreY = cy;
    shape.radiusX = rx;
    shape.radiusY = ry;
    shape.rotation = rotation;
    CRecorder rec;
    ASSERT_TRUE(shape.Rasterize(rec));
    SEllipseWalk w;
    w.cx = cx;
    w.cy = cy;
    w.orx = rx;
    w.ory = ry;
    w.rotation = rotation;
    w.filled = true;
    std::vector<SRecord> want;
    ReferenceEllipse(w, want);
    EXPECT_EQ(rec.On(40, 36), OnSurface(want, 40, 36)) << rx << "x" << ry << " @" << rotation;
  }
}

TEST(EllipseFill, WalksASquareOfTwiceTheLargerRadius) {
  auto t = MakeTarget(32, 32);
  ps::CEllipseFillShape shape(t.get());
  shape.centreX = shape.centreY = 10.5;
  shape.radiusX = 3;
  shape.radiusY = 2;
  CRecorder rec;
  ASSERT_TRUE(shape.Rasterize(rec));
  for (const SRecord& r : rec.records) {
    EXPECT_GE(r.x, 7);
    EXPECT_LE(r.x, 12);  // offsets -3..2: the right end at 13.5 is not reached
  }
  EXPECT_EQ(rec.Last().count({12, 10}), 1u);
  ps::CEllipseFillShape flat(t.get());
  flat.radiusX = 3;
  EXPECT_FALSE(flat.Rasterize(rec));
  ps::CEllipseFillShape tiny(t.get());
  tiny.radiusX = tiny.radiusY = 0.25;  // trunc(2R) = 0: nothing, but true
  CRecorder none;
  EXPECT_TRUE(tiny.Rasterize(none));
  EXPECT_TRUE(none.records.empty());
}

TEST(SectorFill, AnglesAndRotation) {
  auto t = MakeTarget(40, 40);
  auto sector = [&](int start, int sweep, int rotation) {
    ps::CSectorFillShape s(t.get());
    s.centreX = s.centreY = 20.5;
    s.radiusX = s.radiusY = 10;
    s.startAngle = start;
    s.sweepAngle = sweep;
    s.rotation = rotation;
    auto rec = std::make_unique<CRecorder>();
    EXPECT_TRUE(s.Rasterize(*rec));
    return rec;
  };
  auto quarter = sector(0, 90, 0);
  ASSERT_FALSE(quarter->records.empty());
  for (const SRecord& r : quarter->records) {
    EXPECT_GE(r.x, 20);
    EXPECT_GE(r.y, 20);
  }
  EXPECT_EQ(quarter->Last().at({25, 25}), 255);
  auto full = sector(0, 360, 0);  // a full turn is the start direction only
  for (const SRecord& r : full->records) {
    EXPECT_EQ(r.y, 20);
    EXPECT_GE(r.x, 20);
  }
  EXPECT_TRUE(sector(-10, 90, 0)->records.empty());
  // A quarter to a half turn, lower left, about the centre (20.5, 20.5)
  // turned about the box of the traced points (25.5, 25.5): (30.5, 20.5).
  auto turned = sector(0, 90, 90);
  ASSERT_FALSE(turned->records.empty());
  for (const SRecord& r : turned->records) {
    EXPECT_LE(r.x, 30);
    EXPECT_GE(r.y, 20);
  }
  EXPECT_EQ(turned->Last().at({25, 25}), 255);
  ps::CSectorFillShape bad(t.get());
  bad.radiusX = 5;
  EXPECT_FALSE(bad.Rasterize(*quarter));
  // A radius past the traced limit fails turned or not.
  for (const int rotation : {0, 360, 30}) {
    ps::CSectorFillShape huge(t.get());
    huge.radiusX = huge.radiusY = ps::CEllipsePointSet::kMaxRadius * 2;
    huge.sweepAngle = 90;
    huge.rotation = rotation;
    EXPECT_FALSE(huge.Rasterize(*quarter)) << rotation;
  }
}

// The walk of every position of a rasterized sector, about the centre its
// point set moved.
std::vector<SRecord> SectorWalk(const ps::CSectorFillShape& s) {
  SEllipseWalk w;
  w.cx = s.centreX;
  w.cy = s.centreY;
  w.orx = s.radiusX;
  w.ory = s.radiusY;
  w.rotation = s.rotation;
  w.filled = true;
  w.angle = true;
  w.acx = s.points.GetCentreX();
  w.acy = s.points.GetCentreY();
  w.start = s.points.GetRangeStart();
  w.end = s.points.GetRangeEnd();
  std::vector<SRecord> want;
  ReferenceEllipse(w, want);
  return want;
}

TEST(SectorFill, AgreesWithTheFullWalk) {
  ForEachShapeKernels([&] {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> degrees(0, 359);
    std::uniform_int_distribution<int> r(1, 24);
    for (int i = 0; i < 30; ++i) {
      auto t = MakeTarget(36, 30);
      ps::CSectorFillShape s(t.get());
      s.centreX = 16.5 + (i % 5) * 3;
      s.centreY = 14.5 - (i % 4) * 4;
      s.radiusX = r(random);
      s.radiusY = i % 3 ? r(random) : s.radiusX;
      s.startAngle = degrees(random);
      s.sweepAngle = i == 7 ? 360 : degrees(random);
      s.rotation = i % 2 ? degrees(random) : 0;
      CRecorder rec;
      ASSERT_TRUE(s.Rasterize(rec));
      EXPECT_EQ(rec.On(36, 30), OnSurface(SectorWalk(s), 36, 30)) << i;
    }
  });
}

// Unrotated sectors count their edge samples row by row; a table of radii
// (whole, quarters, eighths, flat and tall, below one) and rays (some on the
// horizontal through the centre, where rows above and below change side)
// against the walk of every position.
TEST(SectorFill, UnrotatedAgreesWithTheFullWalk) {
  const double radii[][2] = {{7.25, 7.25}, {12, 5}, {0.75, 3.5}, {20, 20}, {9.125, 14}, {13.3, 13.3}};
  const int rays[][2] = {{0, 90},  {30, 240},  {350, 20}, {135, 359}, {270, 90},
                         {0, 180}, {180, 180}, {179, 2},  {359, 2},   {180, 1}};
  int i = 0;
  for (const auto& r : radii) {
    for (const auto& ray : rays) {
      for (const int rotation : {0, 360, 180}) {
        auto t = MakeTarget(36, 30);
        ps::CSectorFillShape s(t.get());
        s.centreX = 17.5 + (i % 3) * 0.25;
        s.centreY = 14.0 + (i % 2) * 0.5;
        s.radiusX = r[0];
        s.radiusY = r[1];
        s.startAngle = ray[0];
        s.sweepAngle = ray[1];
        s.rotation = rotation;
        ++i;
        CRecorder rec;
        ASSERT_TRUE(s.Rasterize(rec));
        EXPECT_EQ(rec.On(36, 30), OnSurface(SectorWalk(s), 36, 30))
            << r[0] << "x" << r[1] << " " << ray[0] << "+" << ray[1] << " rot " << rotation;
      }
    }
  }
}

// Unrotated sectors on the sample grid write whole runs between the rays and
// count only their edges: a table of centres (sub-pixel, near and past the
// surface's edges), radii (whole, eighths, flat, tall, wider than the
// surface, below one) and rays against the walk of every position.
TEST(SectorFill, GridSectorsAgreeWithTheFullWalkWhereClipped) {
  const double centres[][2] = {{11.5, 9.5}, {12.25, 10.875}, {-3.5, 5}, {22.75, 18.5}, {10.5, -6.25}, {0, 0}};
  const double radii[][2] = {{8, 8}, {9.5, 4}, {4, 9.875}, {30, 30}, {1, 1}, {0.5, 2.125}};
  const int rays[][2] = {{0, 90}, {90, 90}, {180, 45}, {359, 2}, {10, 300}, {200, 200}, {0, 1}, {270, 359}};
  constexpr int kWidth = 24;
  constexpr int kHeight = 20;
  for (const auto& c : centres) {
    for (const auto& r : radii) {
      for (const auto& ray : rays) {
        auto t = MakeTarget(kWidth, kHeight);
        ps::CSectorFillShape s(t.get());
        s.centreX = c[0];
        s.centreY = c[1];
        s.radiusX = r[0];
        s.radiusY = r[1];
        s.startAngle = ray[0];
        s.sweepAngle = ray[1];
        CRecorder rec;
        ASSERT_TRUE(s.Rasterize(rec));
        EXPECT_EQ(rec.On(kWidth, kHeight), OnSurface(SectorWalk(s), kWidth, kHeight))
            << "centre " << c[0] << "," << c[1] << " radii " << r[0] << "x" << r[1] << " " << ray[0] << "+"
            << ray[1];
      }
    }
  }
}

TEST(PolygonFill, CoverageTables) {
  auto t = MakeTarget(10, 7);
  ps::CPolygonFillShape rect(t.get());
  rect.path.AddRectangle(2, 2, 4, 3, false);
  CRecorder rec;
  ASSERT_TRUE(rect.Rasterize(rec));
  EXPECT_EQ(Row(rec, 2, 2, 6), (std::vector<int>{63, 127, 127, 127, 63}));
  EXPECT_EQ(Row(rec, 3, 2, 6), (std::vector<int>{127, 255, 255, 255, 127}));
  EXPECT_EQ(Row(rec, 4, 2, 6), (std::vector<int>{79, 159, 159, 159, 79}));

  ps::CPolygonFillShape triangle(t.get());
  triangle.path.AddPoint(4, 0, false);
  triangle.path.AddPoint(8, 6, false);
  triangle.path.AddPoint(0, 6, false);
  CRecorder tri;
  ASSERT_TRUE(triangle.Rasterize(tri));
  EXPECT_EQ(Row(tri, 0, 0, 9), (std::vector<int>{0, 0, 0, 0, 31, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Row(tri, 6, 0, 9), (std::vector<int>{52, 159, 159, 159, 159, 159, 159, 159, 159, 52}));

  ps::CPolygonFillShape two(t.get());
  two.path.AddSegment(1, 1, 5, 5);
  EXPECT_FALSE(two.Rasterize(rec));
  ps::CPolygonFillShape outside(t.get());
  outside.path.AddRectangle(-20, -20, 5, 30, false);
  EXPECT_FALSE(outside.Rasterize(rec));
  ps::CPolygonFillShape below(t.get());
  below.path.AddRectangle(0, 8, 5, 5, false);
  EXPECT_FALSE(below.Rasterize(rec));
}

// Where spans of one sub-row meet inside a column their parts add up: the
// writers see more than 255 and clamp.
TEST(PolygonFill, CoverageAbove255ReachesTheWriters) {
  auto t = MakeTarget(12, 6);
  ps::CPolygonFillShape shape(t.get());
  // Two squares sharing the column of x = 4.5..5.
  shape.path.AddPointF(1.5, 0, false);
  shape.path.AddPointF(4.25, 0, false);
  shape.path.AddPointF(4.25, 4, false);
  shape.path.AddPointF(4.75, 4, false);
  shape.path.AddPointF(4.75, 0, false);
  shape.path.AddPointF(8.5, 0, false);
  shape.path.AddPointF(8.5, 5, false);
  shape.path.AddPointF(1.5, 5, false);
  CRecorder rec;
  ASSERT_TRUE(shape.Rasterize(rec));
  int highest = 0;
  for (const SRecord& r : rec.records)
    highest = std::max(highest, r.coverage);
  EXPECT_GT(highest, 255);
  ps::CShapeWriter writer(*t, ps::EWriterMode::kPixel, 255, 255, 255, 0);
  shape.Rasterize(writer);
  writer.Finish();
  EXPECT_EQ(At(*t, 5, 2)[0], 255);
}

// Random outlines, with horizontal runs, shared lines, crossings and
// vertices on sub-rows, against the filler as defined.
TEST(PolygonFill, AgreesWithTheDefinedFiller) {
  ForEachShapeKernels([&] {
    std::mt19937 random(3);
    std::uniform_int_distribution<int> coord(-6, 40);
    std::uniform_int_distribution<int> eighth(0, 7);
    std::uniform_int_distribution<int> count(3, 12);
    for (int i = 0; i < 400; ++i) {
      ps::CPolygonPath path;
      const int n = count(random);
      double lastY = 0;
      for (int k = 0; k < n; ++k) {
        const double x = coord(random) + (i % 3 == 0 ? eighth(random) * 0.125 : 0.5);
        double y = coord(random) + (i % 3 == 1 ? eighth(random) * 0.125 : 0.5);
        if (k > 0 && i % 4 == 0 && k % 2)
          y = lastY;  // horizontal edges, sometimes in a row
        path.AddPointF(x, y, false);
        lastY = y;
      }
      if (i % 7 == 0)
        path.RotateDegrees(i);
      auto t = MakeTarget(34, 30);
      std::vector<SRecord> want;
      const bool wantOk = ReferencePolygon(path, 34, 30, want);
      ps::CPolygonFillShape shape(t.get());
      shape.path = path;
      CRecorder rec;
      ASSERT_EQ(shape.Rasterize(rec), wantOk) << i;
      ASSERT_EQ(rec.records, want) << i;
    }
  });
}

// The filler crosses the sub-rows of a row one at a time or, for outlines
// of long edges, all eight together; both must give the defined pixels:
// many short edges (a round outline with a jagged rim), long edges meeting
// in sharp points and on sub-rows (stars), and coordinates too large for
// the eight-together crossings.
TEST(PolygonFill, ShortLongAndHugeEdgesAgreeWithTheDefinedFiller) {
  ForEachShapeKernels([&] {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> eighth(0, 7);
    for (int i = 0; i < 60; ++i) {
      ps::CPolygonPath path;
      const double cx = 17 + eighth(random) * 0.125, cy = 15 + eighth(random) * 0.125;
      if (i % 3 == 0) {
        const int n = 40 + i * 3;
        for (int k = 0; k < n; ++k) {
          const double a = k * 2 * M_PI / n;
          const double r = 12 + (k % 2) * 0.3 + eighth(random) * 0.05;
          path.AddPointF(cx + r * std::cos(a), cy + r * std::sin(a), false);
        }
      } else if (i % 3 == 1) {
        const int points = 4 + 2 * (i % 9);
        for (int k = 0; k < points; ++k) {
          const double a = k * M_PI / (points / 2) + i * 0.01;
          const double r = k % 2 ? 4.0 + i % 5 : 20.0;
          path.AddPointF(cx + r * std::cos(a), cy + std::round(r * std::sin(a) * 8) / 8, false);
        }
      } else {
        const double far = i % 8 == 2 ? 1e301 : 1e299;
        path.AddPointF(cx - 10, cy - 12, false);
        path.AddPointF(cx + 12, cy - 3 - i % 4, false);
        path.AddPointF(i % 4 == 2 ? far : cx, cy + 40, false);
        path.AddPointF(cx - 14, cy + 9, false);
      }
      auto t = MakeTarget(34, 30);
      std::vector<SRecord> want;
      const bool wantOk = ReferencePolygon(path, 34, 30, want);
      CRecorder rec;
      ASSERT_EQ(ps::FillPolygonPath(path, 34, 30, rec), wantOk) << i;
      ASSERT_EQ(rec.records, want) << i;
    }
  });
}

// The filler hands a row's pixels to a writer in few calls, short runs of
// one coverage inside spans: what it writes must equal its pixels written
// one at a time, drawn bounds included, for spikes whose full parts are
// from one pixel to long runs wide, gaps between them of every width, and
// outlines cut by the surface's edges.
TEST(PolygonFill, WritersTakeWhatThePixelsOneByOneWrite) {
  ForEachShapeKernels([&] {
    const ps::EWriterMode modes[] = {ps::EWriterMode::kPixel, ps::EWriterMode::kPixelAlpha,
                                     ps::EWriterMode::kAccumulate};
    for (int i = 0; i < 12; ++i) {
      ps::CPolygonPath path;
      const int points = 8 + 4 * (i % 4);
      const double cx = 30.5 + (i % 3) * 0.375 + (i >= 8 ? -24 : i >= 4 ? 20 : 0);
      const double cy = 24.25 + (i % 2) * 0.5;
      const double inner = 4.0 + 3 * (i % 5);
      for (int k = 0; k < points; ++k) {
        const double a = k * M_PI / (points / 2) + i * 0.07;
        const double r = k % 2 ? inner : 26.0;
        path.AddPointF(cx + r * std::cos(a), cy + r * std::sin(a), false);
      }
      for (const ps::EWriterMode mode : modes) {
        auto whole = MakeTarget(64, 48);
        auto single = MakeTarget(64, 48);
        FillTarget(*whole, 9, 8, 7, 200);
        FillTarget(*single, 9, 8, 7, 200);
        ASSERT_TRUE(ps::PrepareCoverage(*whole));
        ASSERT_TRUE(ps::PrepareCoverage(*single));
        CRecorder rec;
        ASSERT_TRUE(ps::FillPolygonPath(path, 64, 48, rec));
        {
          ps::CShapeWriter w(*whole, mode, 200, 100, 50, 90);
          ASSERT_TRUE(ps::FillPolygonPath(path, 64, 48, w));
          ps::CShapeWriter one(*single, mode, 200, 100, 50, 90);
          for (const SRecord& r : rec.records)
            one.Pixel(r.x, r.y, r.coverage);
        }
        for (int y = 0; y < 48; ++y) {
          for (int x = 0; x < 64; ++x) {
            ASSERT_EQ(At(*whole, x, y), At(*single, x, y)) << i << " " << int(mode) << ": " << x << "," << y;
            ASSERT_EQ(whole->GetCoverageBuffer().GetCell(x, y), single->GetCoverageBuffer().GetCell(x, y))
                << i << " " << int(mode) << ": " << x << "," << y;
          }
        }
        EXPECT_EQ(whole->GetDrawnBounds(), single->GetDrawnBounds()) << i << " " << int(mode);
      }
    }
  });
}

// A coordinate that is NaN or infinite, at any vertex and on either axis,
// refuses the whole path: nothing is emitted.
TEST(PolygonFill, NonFiniteCoordinatesRefuseThePath) {
  const double bad[] = {std::nan(""), INFINITY, -INFINITY};
  for (const double v : bad) {
    for (int count : {4, 5}) {
      for (int at = 0; at < count; ++at) {
        for (const bool onY : {false, true}) {
          ps::CPolygonPath path;
          for (int k = 0; k < count; ++k) {
            double x = 2.5 + 10.0 * (k == 1 || k == 2), y = 2.5 + 10.0 * (k >= 2);
            if (k == at)
              (onY ? y : x) = v;
            path.AddPointF(x, y, false);
          }
          CRecorder rec;
          EXPECT_FALSE(ps::FillPolygonPath(path, 20, 20, rec)) << v << " at " << at << " of " << count;
          EXPECT_TRUE(rec.records.empty());
        }
      }
    }
  }
}

TEST(PolygonFill, ManyVerticesStayOnTheSurfaceRows) {
  auto t = MakeTarget(64, 64);
  ps::CPolygonFillShape shape(t.get());
  for (int k = 0; k < 100000; ++k) {
    const double a = k * 2 * M_PI / 100000;
    shape.path.AddPointF(32 + 1e6 * std::cos(a), 32 + 1e6 * std::sin(a), false);
  }
  CRecorder rec;
  ASSERT_TRUE(shape.Rasterize(rec));
  EXPECT_EQ(rec.records.size(), 64u * 64u);
}

}  // namespace
