// Polygon paths: appends, chamfers, thick segments, rotation, bounds, sides.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "parts/surface/polygonpath.h"

namespace {

namespace ps = partsengine;
using Points = std::vector<std::pair<double, double>>;

// Copies the path's vertices in index order into plain pairs, so a whole outline can be compared
// with one list.
Points Vertices(const ps::CPolygonPath& path) {
  Points v;
  for (size_t i = 0; i < path.Count(); ++i)
    v.emplace_back(path.X(i), path.Y(i));
  return v;
}

// Sizes are asserted first, so a wrong vertex count stops here before any out-of-range index is
// read; each coordinate is then compared within 1e-9, tagged with its index.
void ExpectNear(const Points& got, const Points& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].first, want[i].first, 1e-9) << i;
    EXPECT_NEAR(got[i].second, want[i].second, 1e-9) << i;
  }
}

// Integer points land on pixel centres (3, 4 becomes 3.5, 4.5), while AddPointF keeps its
// coordinates as given. With true, a point equal to the last vertex is dropped; with false, the
// same point is appended again.
TEST(PolygonPath, AppendsAndRepeatSkipping) {
  ps::CPolygonPath path;
  path.AddPoint(3, 4, true);
  path.AddPoint(3, 4, true);
  path.AddPoint(5, 4, true);
  path.AddPoint(3, 4, true);  // equal to an earlier vertex, not the last
  path.AddPoint(3, 4, false);
  path.AddPointF(1.25, 2.0, true);
  ExpectNear(Vertices(path), {{3.5, 4.5}, {5.5, 4.5}, {3.5, 4.5}, {3.5, 4.5}, {1.25, 2.0}});
  ps::CPolygonPath segment;
  segment.AddSegment(2, 2, 2, 2);  // the second point is always appended
  EXPECT_EQ(segment.Count(), 2u);
  // Coordinates are taken in pairs, so the trailing 5 of the five values is ignored and only (1,
  // 2) and (3, 4) remain.
  const std::vector<int32_t> odd = {1, 2, 3, 4, 5};
  const auto points = ps::MakePointList(odd);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1], common::CPoint(3, 4));
}

// A plain rectangle puts its corners on the centres of its first and last pixels: 0 and 0 + 10 - 1
// = 9 become 0.5 and 9.5.
TEST(PolygonPath, Rectangles) {
  ps::CPolygonPath plain;
  plain.AddRectangle(0, 0, 10, 10, false);
  ExpectNear(Vertices(plain), {{0.5, 0.5}, {9.5, 0.5}, {9.5, 9.5}, {0.5, 9.5}});
  // Edges of 9 pixels are cut back by 2, pushed half a pixel outward.
  ps::CPolygonPath rounded;
  rounded.AddRectangle(0, 0, 10, 10, true);
  ExpectNear(Vertices(rounded), {{2.5, -0.5},
                                 {6.5, -0.5},
                                 {8.5, 2.5},
                                 {8.5, 6.5},
                                 {6.5, 8.5},
                                 {2.5, 8.5},
                                 {-0.5, 6.5},
                                 {-0.5, 2.5}});
  // Edges shorter than 4 keep their corners, without the pixel-centre offset.
  ps::CPolygonPath small;
  small.AddRectangle(0, 0, 3, 3, true);
  ExpectNear(Vertices(small), {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}});
  ps::CPolygonPath two;
  // With only two points there is no corner to cut, so both stay on their pixel centres.
  two.AddPoints({{1, 1}, {6, 1}}, true);
  ExpectNear(Vertices(two), {{1.5, 1.5}, {6.5, 1.5}});
  // Cuts stop at 4 pixels.
  ps::CPolygonPath large;
  large.AddRectangle(0, 0, 100, 100, true);
  EXPECT_NEAR(large.X(0), 4.5, 1e-9);
  ps::CPolygonPath extreme;
  // 2147483600 + 999 passes INT32_MAX, so the far x clamps to 2147483647 before the half-pixel
  // offset is added.
  extreme.AddRectangle(2147483600, 0, 1000, 1, false);  // far corner saturates
  EXPECT_EQ(extreme.X(1), 2147483647.5);
}

// Only the inner corner at (10, 0) is replaced by two cut points; the open ends keep their pixel
// centres.
TEST(PolygonPath, OpenPaths) {
  ps::CPolygonPath plain;
  plain.AddOpenPath(std::vector<int32_t>{0, 0, 10, 0, 10, 10}, false);
  ExpectNear(Vertices(plain), {{0.5, 0.5}, {10.5, 0.5}, {10.5, 10.5}});
  ps::CPolygonPath rounded;
  rounded.AddOpenPath(std::vector<int32_t>{0, 0, 10, 0, 10, 10}, true);
  ExpectNear(Vertices(rounded), {{0.5, 0.5}, {7.5, -0.5}, {9.5, 2.5}, {10.5, 10.5}});
}

TEST(PolygonPath, ThickLines) {
  ps::CPolygonPath flat;
  EXPECT_TRUE(flat.AddThickLine(3, 0, 0, 10.5, 5.5, 20.5, 5.5));
  ExpectNear(Vertices(flat), {{10.5, 4.5}, {19.5, 4.5}, {19.5, 6.5}, {10.5, 6.5}});
  ps::CPolygonPath capped;
  EXPECT_TRUE(capped.AddThickLine(3, 2, 2, 10.5, 5.5, 20.5, 5.5));
  ExpectNear(Vertices(capped), {{7.5, 4.5}, {22.5, 4.5}, {22.5, 6.5}, {7.5, 6.5}});
  ps::CPolygonPath none;
  // Width 0 on this horizontal segment adds nothing and returns false, unlike the oblique width-0
  // case below.
  EXPECT_FALSE(none.AddThickLine(0, 0, 0, 10.5, 5.5, 20.5, 5.5));
  EXPECT_FALSE(none.AddThickLine(4, 0, 0, 3.5, 3.5, 3.5, 3.5));  // length 0, no caps
  EXPECT_EQ(none.Count(), 0u);
  ps::CPolygonPath square;
  // A zero-length segment with both caps set still yields a square around its point.
  EXPECT_TRUE(square.AddThickLine(4, 1, 1, 3.5, 3.5, 3.5, 3.5));
  ExpectNear(Vertices(square), {{1.5, 1.5}, {4.5, 1.5}, {4.5, 4.5}, {1.5, 4.5}});
  ps::CPolygonPath vertical;
  // The second point lies above the first, yet the vertices come out from y 1.5 to 9.5.
  EXPECT_TRUE(vertical.AddThickLine(2, 1, 0, 5.5, 9.5, 5.5, 1.5));  // upward: the top is the end's
  ExpectNear(Vertices(vertical), {{4.5, 1.5}, {5.5, 1.5}, {5.5, 9.5}, {4.5, 9.5}});
  // Oblique: corners at -a and L + extension - a along the segment from its
  // left end, half a width to either side; width 0 still gives an outline.
  ps::CPolygonPath oblique;
  EXPECT_TRUE(oblique.AddThickLine(2, 0, 2, 0, 0, 3, 4));
  ExpectNear(Vertices(oblique), {{0.8, -0.6}, {5.0, 5.0}, {3.4, 6.2}, {-0.8, 0.6}});
  ps::CPolygonPath thin;
  EXPECT_TRUE(thin.AddThickLine(0, 0, 0, 0, 0, 3, 4));
  EXPECT_EQ(thin.Count(), 3u);  // (0, 0), (3, 4), (0, 0)
  EXPECT_DOUBLE_EQ(ps::CPolygonPath::CapExtension(5, 1, 2), 7.5);
}

// Turning by -90 and by 270 gives the same vertices, so angles reduce modulo 360.
TEST(PolygonPath, RotationTurnsAboutTheOldBox) {
  ps::CPolygonPath a, b, c;
  a.AddRectangle(0, 0, 4, 2, false);
  b.AddRectangle(0, 0, 4, 2, false);
  a.RotateDegrees(-90);
  b.RotateDegrees(270);
  ExpectNear(Vertices(a), Vertices(b));
  c.AddRectangle(0, 0, 4, 2, false);
  c.RotateDegrees(90);  // about (2, 1)
  ExpectNear(Vertices(c), {{2.5, -0.5}, {2.5, 2.5}, {1.5, 2.5}, {1.5, -0.5}});
  EXPECT_EQ(c.Right(), 3);  // the box still describes the outline before the turn
  ps::CPolygonPath unchanged;
  // After a full turn the 0.1 is still bit-for-bit unchanged, even with a 1e10 coordinate in the
  // same path.
  unchanged.AddPointF(0.1, 1e10, false);
  unchanged.AddPointF(5, 5, false);
  unchanged.RotateDegrees(360);
  EXPECT_EQ(unchanged.X(0), 0.1);
  ps::CPolygonPath empty;
  empty.RotateDegrees(45);
  EXPECT_EQ(empty.Count(), 0u);
}

// Bounds are clipped to the given surface size: a rectangle wholly left of 0 gives an empty box,
// and a zero-width surface gives an empty box too.
TEST(PolygonPath, BoundsAndSides) {
  ps::CPolygonPath left;
  left.AddRectangle(-20, 0, 5, 5, false);
  EXPECT_EQ(left.GetClippedBounds(10, 10), common::CRect());
  ps::CPolygonPath path;
  path.AddRectangle(-3, 2, 20, 4, false);
  // The x span from -3 to 16 clips to 0..10, while the y rows 2 to 5 stay whole.
  EXPECT_EQ(path.GetClippedBounds(10, 10), common::CRect(0, 2, 10, 4));
  EXPECT_EQ(path.GetClippedBounds(0, 10), common::CRect());
  EXPECT_EQ(path.Left(), -2);  // -2.5 truncates toward zero
  double x1, y1, x2, y2;
  ASSERT_TRUE(path.GetSide(3, x1, y1, x2, y2));  // left: bottom-left to top-left
  EXPECT_EQ(std::make_pair(x1, y1), std::make_pair(-2.5, 5.5));
  EXPECT_EQ(std::make_pair(x2, y2), std::make_pair(-2.5, 2.5));
  ASSERT_TRUE(path.GetSide(1, x1, y1, x2, y2));
  EXPECT_EQ(y1, 2.5);
  ASSERT_TRUE(path.GetSide(4, x1, y1, x2, y2));
  EXPECT_EQ(x1, 16.5);
  // Sides are numbered 1 to 4, so 5 is rejected, and the three-vertex path below has no side 1 to
  // give.
  EXPECT_FALSE(path.GetSide(5, x1, y1, x2, y2));
  ps::CPolygonPath three;
  three.AddPoints({{0, 0}, {1, 0}, {1, 1}}, false);
  EXPECT_FALSE(three.GetSide(1, x1, y1, x2, y2));
}

}  // namespace
