// The small-outline filler against the general polygon filler writing into
// a coverage buffer: every cell, the touched box and the answer must agree.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "parts/surface/fillshapes.h"
#include "parts/surface/polygonpath.h"
#include "parts/surface/smallpolygonfill.h"
#include "tests/parts/surface/shapetestsupport.h"

namespace {

using namespace shapetest;

struct SCorner {
  double x;
  double y;
};

// Corners are added in order, so the list order is the outline order.
ps::CPolygonPath PathOf(const std::vector<SCorner>& corners) {
  ps::CPolygonPath path;
  for (const SCorner& c : corners)
    path.AddPointF(c.x, c.y, false);
  return path;
}

// A disc's worth of earlier strokes in the buffer, so that the larger value
// has to win in both fillers.
void PaintEarlierStroke(ps::CCoverageBuffer& buffer) {
  // Every third row gets values at every fourth column, starting at (y * 7) % 5; row 3 starts at
  // column 1 with (37 + 33) % 256 = 70. Some values come out 0.
  for (int y = 0; y < buffer.GetHeight(); y += 3) {
    for (int x = (y * 7) % 5; x < buffer.GetWidth(); x += 4)
      buffer.Add(x, y, (x * 37 + y * 11) % 256);
  }
}

// Fills the path both ways on a width x height surface and compares.
void ExpectSameCoverage(const ps::CPolygonPath& path, int width, int height, bool earlier, const std::string& what) {
  // Both targets get their own coverage buffer and identical earlier strokes, so any difference
  // comes from the two fillers.
  auto general = MakeTarget(width, height);
  auto small = MakeTarget(width, height);
  ASSERT_TRUE(ps::PrepareCoverage(*general));
  ASSERT_TRUE(ps::PrepareCoverage(*small));
  if (earlier) {
    PaintEarlierStroke(general->GetCoverageBuffer());
    PaintEarlierStroke(small->GetCoverageBuffer());
  }
  bool generalOk = false;
  {
    // The writer accumulates into the general target's buffer and lives in its own block, so it is
    // gone before the buffers are read.
    ps::CShapeWriter writer(*general, ps::EWriterMode::kAccumulate, 0, 0, 0, 0);
    generalOk = ps::FillPolygonPath(path, width, height, writer);
  }
  // Every path handed here must pass the small filler's entry test, the two-vertex path included.
  ASSERT_TRUE(ps::FitsSmallPolygonFill(path)) << what;
  const bool smallOk = ps::AccumulateSmallPolygon(path, width, height, small->GetCoverageBuffer());
  EXPECT_EQ(smallOk, generalOk) << what;
  const ps::CCoverageBuffer& want = general->GetCoverageBuffer();
  const ps::CCoverageBuffer& got = small->GetCoverageBuffer();
  int differing = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The post-increment counts every differing cell but reports only the first three, keeping
      // failure output short.
      if (got.GetCell(x, y) != want.GetCell(x, y) && differing++ < 3)
        ADD_FAILURE() << what << ": (" << x << ", " << y << ") " << got.GetCell(x, y) << " want " << want.GetCell(x, y);
    }
  }
  EXPECT_EQ(differing, 0) << what;
  const ps::CPixelBounds& a = got.GetTouched();
  const ps::CPixelBounds& b = want.GetTouched();
  // The touched boxes must match exactly, not just the cells.
  EXPECT_TRUE(a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom) << what;
}

TEST(SmallPolygonFill, QuadsAgreeWithTheGeneralFiller) {
  struct SCase {
    const char* name;
    std::vector<SCorner> corners;
  };
  // The cases cover clipping at each edge, outlines wholly outside, degenerate outlines,
  // self-crossing ones, and vertices on sub-rows, on a 32 x 30 surface.
  const SCase cases[] = {
      {"axis square", {{2.5, 2.5}, {9.5, 2.5}, {9.5, 9.5}, {2.5, 9.5}}},
      {"square on sub-rows", {{2.25, 2.125}, {9.75, 2.125}, {9.75, 9.875}, {2.25, 9.875}}},
      {"thin slanted", {{3.1, 2.2}, {20.3, 17.9}, {20.35, 17.85}, {3.15, 2.15}}},
      {"steep", {{10.2, 0.3}, {13.7, 0.1}, {14.9, 30.6}, {11.4, 30.8}}},
      {"nearly horizontal", {{0.7, 10.01}, {30.2, 10.4}, {30.1, 13.3}, {0.6, 12.9}}},
      {"sub-pixel", {{5.3, 5.2}, {5.7, 5.25}, {5.65, 5.6}, {5.35, 5.55}}},
      {"sub-pixel across a column", {{5.9, 5.2}, {6.2, 5.3}, {6.1, 5.9}, {5.8, 5.8}}},
      {"diamond with vertices on sub-rows", {{10.5, 2.0}, {16.0, 8.5}, {10.5, 15.0}, {5.0, 8.5}}},
      {"cut by the left edge", {{-6.3, 4.2}, {5.1, 2.2}, {7.4, 12.7}, {-4.2, 14.9}}},
      {"cut by the top edge", {{4.2, -6.3}, {14.8, -2.9}, {12.4, 7.7}, {2.2, 5.1}}},
      {"cut by the right edge", {{26.3, 4.2}, {39.1, 2.2}, {37.4, 12.7}, {25.2, 14.9}}},
      {"cut by the bottom edge", {{4.2, 24.3}, {14.8, 21.9}, {12.4, 37.7}, {2.2, 35.1}}},
      {"cut on every side", {{-8.5, 15.5}, {15.5, -8.5}, {39.5, 15.5}, {15.5, 39.5}}},
      {"around the surface", {{-50.0, -50.0}, {90.0, -50.0}, {90.0, 90.0}, {-50.0, 90.0}}},
      {"at the right end of the columns", {{28.2, 3.5}, {32.0, 3.5}, {32.0, 9.5}, {28.2, 9.5}}},
      {"wholly left", {{-9.0, 3.0}, {-2.0, 3.0}, {-2.0, 9.0}, {-9.0, 9.0}}},
      {"wholly below", {{3.0, 31.0}, {9.0, 31.0}, {9.0, 39.0}, {3.0, 39.0}}},
      {"one point four times", {{7.5, 7.5}, {7.5, 7.5}, {7.5, 7.5}, {7.5, 7.5}}},
      {"collinear", {{2.5, 2.5}, {8.5, 8.5}, {14.5, 14.5}, {20.5, 20.5}}},
      {"flat", {{2.5, 6.5}, {20.5, 6.5}, {24.5, 6.5}, {4.5, 6.5}}},
      {"flat on a sub-row", {{2.5, 6.25}, {20.5, 6.25}, {24.5, 6.25}, {4.5, 6.25}}},
      {"bow tie", {{3.5, 3.5}, {20.5, 20.5}, {20.5, 3.5}, {3.5, 20.5}}},
      {"dart", {{3.5, 3.5}, {20.5, 10.5}, {3.5, 20.5}, {8.5, 10.5}}},
      {"two shared vertices in a row", {{4.0, 4.0}, {12.0, 4.0}, {12.0, 4.0}, {6.0, 12.0}}},
      {"triangle", {{4.5, 1.5}, {18.5, 20.5}, {1.5, 14.5}}},
      {"zigzag of eight", {{2, 2}, {8, 5}, {14, 2}, {20, 5}, {20, 14}, {14, 11}, {8, 14}, {2, 11}}},
      {"flat runs of eight", {{2, 2}, {6, 2}, {10, 2}, {10, 6}, {14, 6}, {14, 12}, {6, 12}, {2, 12}}},
  };
  for (const SCase& c : cases) {
    // Each case runs on an empty buffer and again over earlier strokes.
    for (const bool earlier : {false, true})
      ExpectSameCoverage(PathOf(c.corners), 32, 30, earlier, std::string(c.name) + (earlier ? " over strokes" : ""));
  }
  // The two-vertex path is refused by both.
  ExpectSameCoverage(PathOf({{2.5, 2.5}, {9.5, 9.5}}), 32, 30, false, "two vertices");
}

// The outlines strokes build: thick segments at every angle, every cap, on
// and off the pixel grid, crossing the surface's edges.
TEST(SmallPolygonFill, ThickSegmentsAgreeWithTheGeneralFiller) {
  // Widths 2, 3, 6 and 11 are tried at every seventh degree. The second cap is 2 - cap, so the
  // ends differ except when cap is 1.
  for (int width : {2, 3, 6, 11}) {
    for (int angle = 0; angle < 360; angle += 7) {
      for (int cap : {0, 1, 2}) {
        const double a = angle * M_PI / 180.0;
        // Lengths range from 4 to 4 + 4 * 6.3 = 29.2.
        const double length = 4.0 + (angle % 5) * 6.3;
        // The start moves by -12.25, 0 or +12.25 with the cap and by eighths with the width. y0
        // moves by 13 with the angle: angle 14 gives 14 % 3 = 2 and y0 28.5, so strokes cross the
        // surface's edges.
        const double x0 = 16.5 + (cap - 1) * 12.25 + (width % 3) * 0.125;
        const double y0 = 15.5 + (angle % 3 - 1) * 13.0;
        ps::CPolygonPath path;
        // Segments that AddThickLine refuses are skipped.
        if (!path.AddThickLine(width, cap, 2 - cap, x0, y0, x0 + length * std::cos(a), y0 + length * std::sin(a)))
          continue;
        ExpectSameCoverage(path, 34, 31, angle % 2 == 0,
                           "width " + std::to_string(width) + " angle " + std::to_string(angle) + " cap " +
                               std::to_string(cap));
      }
    }
  }
}

// Random outlines of three to eight vertices, with horizontal runs, repeated
// vertices, crossings and vertices on sub-rows.
TEST(SmallPolygonFill, RandomOutlinesAgreeWithTheGeneralFiller) {
  // A fixed seed makes the 600 outlines the same on every run.
  std::mt19937 random(11);
  std::uniform_int_distribution<int> coord(-6, 40);
  std::uniform_int_distribution<int> eighth(0, 7);
  std::uniform_int_distribution<int> count(3, 8);
  for (int i = 0; i < 600; ++i) {
    ps::CPolygonPath path;
    const int n = count(random);
    double lastX = 0;
    double lastY = 0;
    for (int k = 0; k < n; ++k) {
      // Coordinates from -6 to 40 spill past the 34 x 30 surface. Every third outline has x on
      // eighths, the next has y on eighths, and the rest use fixed fractions.
      double x = coord(random) + (i % 3 == 0 ? eighth(random) * 0.125 : 0.37);
      double y = coord(random) + (i % 3 == 1 ? eighth(random) * 0.125 : 0.5);
      // On every fourth outline, odd vertices copy the previous y, which makes horizontal runs.
      if (k > 0 && i % 4 == 0 && k % 2)
        y = lastY;
      // On every ninth outline, the third vertex repeats the second.
      if (k > 0 && i % 9 == 0 && k == 2)
        x = lastX, y = lastY;
      path.AddPointF(x, y, false);
      lastX = x;
      lastY = y;
    }
    // Every fifth outline is rotated by its index in degrees, which moves vertices off the
    // eighths.
    if (i % 5 == 0)
      path.RotateDegrees(i);
    ExpectSameCoverage(path, 34, 30, i % 2 == 0, "outline " + std::to_string(i));
  }
}

TEST(SmallPolygonFill, TakesOnlyFewVerticesWithinReach) {
  ps::CPolygonPath eight;
  for (int k = 0; k < 8; ++k)
    eight.AddPointF(k, k % 2, false);
  // Eight vertices are accepted and a ninth is refused.
  EXPECT_TRUE(ps::FitsSmallPolygonFill(eight));
  ps::CPolygonPath nine = eight;
  nine.AddPointF(9, 9, false);
  EXPECT_FALSE(ps::FitsSmallPolygonFill(nine));
  // A NaN, infinite or out-of-reach coordinate must be refused by both entry points, and the
  // buffer's touched box must stay empty.
  for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity(), 2.0 * ps::kSmallPolygonReach}) {
    ps::CPolygonPath path = PathOf({{1, 1}, {5, 1}, {5, 5}});
    path.AddPointF(1, bad, false);
    EXPECT_FALSE(ps::FitsSmallPolygonFill(path)) << bad;
    auto t = MakeTarget(8, 8);
    ASSERT_TRUE(ps::PrepareCoverage(*t));
    EXPECT_FALSE(ps::AccumulateSmallPolygon(path, 8, 8, t->GetCoverageBuffer())) << bad;
    EXPECT_TRUE(t->GetCoverageBuffer().GetTouched().IsEmpty());
  }
  // Coordinates at the reach still agree with the general filler.
  const double far = ps::kSmallPolygonReach;
  // The span from -far to far is exactly the reach, so the limit itself is still taken.
  ExpectSameCoverage(PathOf({{-far, 3.5}, {far, 5.25}, {far, 9.0}, {-far, 20.5}}), 20, 24, false, "far");
}

}  // namespace
