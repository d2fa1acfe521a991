// Lines, polylines and closed outlines read back from memory surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "parts/surface/polygonpath.h"
#include "parts/surface/shapeentry.h"
#include "parts/surface/strokeshapes.h"
#include "tests/parts/surface/shapetestsupport.h"

namespace {

using namespace shapetest;

std::unique_ptr<ps::CSurfaceShapeTarget> BlackStrokeTarget(int w = 40, int h = 40, bool alpha = true) {
  auto t = MakeTarget(w, h, alpha);
  FillTarget(*t, 0, 0, 0, 255);
  return t;
}

int RedOfStroke(const ps::CSurfaceShapeTarget& t, int x, int y) { return At(t, x, y)[0]; }

TEST(LineShape, WidthOneIsAOnePixelLineWithoutAlpha) {
  auto t = BlackStrokeTarget();
  ps::CLineShape line(t.get());
  ASSERT_TRUE(line.DrawPixel(3, 5, 12, 8, 200, 100, 50, 1, true, 0));
  const auto changed = Changed(*t, {0, 0, 0, 255});
  EXPECT_EQ(changed.size(), 10u);  // one pixel per column, no edge shades
  for (const auto& [xy, p] : changed)
    EXPECT_EQ(p, (Pixel{200, 100, 50, 255})) << xy.first << "," << xy.second;
  EXPECT_EQ(RedOfStroke(*t, 3, 5), 200);
  EXPECT_EQ(t->GetDrawnBounds(), common::CRect(3, 5, 10, 4));
  // Turned: the rotated end points, truncated.
  auto turned = BlackStrokeTarget();
  ASSERT_TRUE(ps::CLineShape(turned.get()).DrawPixel(10, 10, 20, 10, 255, 255, 255, 1, false, 90));
  for (int y = 5; y <= 15; ++y)
    EXPECT_EQ(RedOfStroke(*turned, 15, y), 255) << y;
}

// Square ends reach half the width past the end points; round ends stop the
// body at the points and add discs there.
TEST(LineShape, EndsByRounding) {
  auto square = BlackStrokeTarget();
  ASSERT_TRUE(ps::CLineShape(square.get()).DrawPixel(10, 20, 30, 20, 255, 255, 255, 4, false, 0));
  EXPECT_EQ(RedOfStroke(*square, 9, 19), 255);
  EXPECT_EQ(RedOfStroke(*square, 31, 20), 255);
  EXPECT_GT(RedOfStroke(*square, 32, 20), 0);
  EXPECT_EQ(RedOfStroke(*square, 33, 20), 0);
  EXPECT_EQ(RedOfStroke(*square, 7, 20), 0);
  EXPECT_GT(RedOfStroke(*square, 32, 18), 0);  // square corner
  EXPECT_EQ(At(*square, 20, 20)[3], 255);  // Pixel mode keeps alpha
  auto round = BlackStrokeTarget();
  ASSERT_TRUE(ps::CLineShape(round.get()).DrawPixel(10, 20, 30, 20, 255, 255, 255, 4, true, 0));
  EXPECT_GT(RedOfStroke(*round, 32, 20), 0);
  EXPECT_EQ(RedOfStroke(*round, 33, 20), 0);
  EXPECT_EQ(RedOfStroke(*round, 32, 18), 0);  // rounded off
  EXPECT_EQ(RedOfStroke(*round, 20, 20), 255);
  EXPECT_FALSE(round->GetCoverageBuffer().HasCells());  // cleared after the flush
}

TEST(LineShape, ZeroLength) {
  auto t = BlackStrokeTarget();
  ASSERT_TRUE(ps::CLineShape(t.get()).DrawPixel(10, 10, 10, 10, 255, 255, 255, 4, false, 0));
  // The outline's corners are the pixel centres 8.5 .. 11.5.
  EXPECT_EQ(t->GetDrawnBounds(), common::CRect(8, 8, 5, 4));
  for (int y = 9; y <= 10; ++y) {
    for (int x = 9; x <= 11; ++x)
      EXPECT_EQ(RedOfStroke(*t, x, y), 255);
  }
  auto rounded = BlackStrokeTarget();
  EXPECT_FALSE(ps::CLineShape(rounded.get()).DrawPixel(10, 10, 10, 10, 255, 255, 255, 4, true, 0));
  EXPECT_TRUE(Changed(*rounded, {0, 0, 0, 255}).empty());
}

TEST(LineShape, ModesAndFailures) {
  auto t = BlackStrokeTarget();
  ASSERT_TRUE(ps::CLineShape(t.get()).DrawAlphaOnly(5, 5, 30, 5, 100, 3, false, 0));
  EXPECT_EQ(At(*t, 10, 5), (Pixel{0, 0, 0, 100}));
  ASSERT_TRUE(ps::CLineShape(t.get()).DrawPixelAlpha(5, 15, 30, 15, 10, 20, 30, 200, 3, false, 0));
  EXPECT_EQ(At(*t, 10, 15), (Pixel{10, 20, 30, 200}));
  EXPECT_GT(At(*t, 10, 14)[3], 0);
  EXPECT_LT(At(*t, 10, 14)[3], 200);
  EXPECT_EQ(At(*t, 10, 14)[0], 10);  // colour unscaled at the edges
  ps::CSurfaceShapeTarget empty;
  EXPECT_FALSE(ps::CLineShape(&empty).DrawPixel(0, 0, 5, 5, 1, 1, 1, 3, false, 0));
  ps::CLineShape line(t.get());
  line.width = 3;
  EXPECT_FALSE(line.Rasterize(5, 1, 1, 9, 9));  // no such coverage mode
  // Wholly off the surface the scan conversion has nothing to do: the thick
  // line fails, the thin one draws nothing and succeeds.
  EXPECT_FALSE(ps::CLineShape(t.get()).DrawPixel(50, 5, 60, 5, 1, 1, 1, 3, false, 0));
  EXPECT_TRUE(ps::CLineShape(t.get()).DrawPixel(50, 5, 60, 5, 1, 1, 1, 1, false, 0));
}

// Polyline (10, 10), (20, 10), (20, 20) of width 4.
TEST(PolylineShape, CornersAndJoints) {
  const std::vector<int32_t> points = {10, 10, 20, 10, 20, 20};
  auto mitre = BlackStrokeTarget();
  ASSERT_TRUE(ps::CPolylineShape(mitre.get()).DrawPixel(points, 255, 255, 255, 4, false, false, 0));
  // The first segment runs on 2 pixels past (20, 10) and fills the outer corner.
  EXPECT_EQ(RedOfStroke(*mitre, 21, 9), 255);
  EXPECT_GT(RedOfStroke(*mitre, 22, 8), 0) << Picture(*mitre);
  EXPECT_EQ(RedOfStroke(*mitre, 23, 10), 0);
  auto round = BlackStrokeTarget();
  ASSERT_TRUE(ps::CPolylineShape(round.get()).DrawPixel(points, 255, 255, 255, 4, false, true, 0));
  EXPECT_EQ(RedOfStroke(*round, 22, 8), 0) << Picture(*round);  // a disc of radius 2 at (20, 10)
  EXPECT_GT(RedOfStroke(*round, 22, 10), 0);
  EXPECT_GT(RedOfStroke(*round, 21, 9), 0);
  // Width 2 with corner rounding: the path's corner is cut off.
  auto chamfered = BlackStrokeTarget();
  auto sharp = BlackStrokeTarget();
  ASSERT_TRUE(ps::CPolylineShape(chamfered.get()).DrawPixel(points, 255, 255, 255, 2, false, true, 0));
  ASSERT_TRUE(ps::CPolylineShape(sharp.get()).DrawPixel(points, 255, 255, 255, 2, false, false, 0));
  EXPECT_GT(RedOfStroke(*sharp, 21, 9), 0) << Picture(*sharp);
  EXPECT_EQ(RedOfStroke(*chamfered, 21, 9), 0) << Picture(*chamfered);
  EXPECT_GT(RedOfStroke(*chamfered, 18, 11), 0);
  // Joints never darken: every pixel is a coverage of white, inner ones full.
  EXPECT_EQ(RedOfStroke(*mitre, 20, 10), 255);
}

TEST(PolylineShape, DegeneratePaths) {
  auto t = BlackStrokeTarget();
  EXPECT_FALSE(ps::CPolylineShape(t.get()).DrawPixel(std::vector<int32_t>{5, 5, 5, 5, 5, 5}, 1, 1, 1, 3, false,
                                                     false, 0));
  EXPECT_FALSE(ps::CPolylineShape(t.get()).DrawPixel(std::vector<int32_t>{5, 5}, 1, 1, 1, 3, false, false, 0));
  // Two points: one line with both ends by the end-rounding flag.
  ASSERT_TRUE(ps::CPolylineShape(t.get()).DrawPixel(std::vector<int32_t>{5, 20, 15, 20}, 255, 255, 255, 4, false,
                                                    false, 0));
  EXPECT_GT(RedOfStroke(*t, 3, 18), 0);
  // One-pixel chains, three segments.
  auto thin = BlackStrokeTarget();
  ASSERT_TRUE(ps::CPolylineShape(thin.get()).DrawPixel(std::vector<int32_t>{1, 1, 10, 1, 10, 10, 1, 10}, 9, 9, 9,
                                                       1, false, false, 0));
  EXPECT_EQ(Changed(*thin, {0, 0, 0, 255}).size(), 28u);
  EXPECT_EQ(thin->GetDrawnBounds(), common::CRect(1, 1, 10, 10));
}

// Three collinear points in an oblique direction: the mitre's edges run
// parallel; the segment is drawn plain instead of meeting at a far point.
TEST(PolylineShape, CollinearObliqueJoint) {
  for (int width : {2, 3, 4, 7}) {
    auto t = BlackStrokeTarget(60, 60);
    ASSERT_TRUE(ps::CPolylineShape(t.get()).DrawPixel(std::vector<int32_t>{10, 10, 25, 25, 40, 40}, 255, 255, 255,
                                                      width, false, false, 0));
    for (const auto& [xy, p] : Changed(*t, {0, 0, 0, 255})) {
      const double along = (xy.first + 0.5 + xy.second + 0.5) / std::sqrt(2.0);
      const double across = (xy.first - xy.second) / std::sqrt(2.0);
      EXPECT_LE(std::fabs(across), width * 0.5 + 1.5) << width << ": " << xy.first << "," << xy.second;
      EXPECT_GE(along, 10.5 * std::sqrt(2.0) - width - 1.5) << width;
      EXPECT_LE(along, 40.5 * std::sqrt(2.0) + width + 1.5) << width;
    }
    EXPECT_EQ(RedOfStroke(*t, 25, 25), 255) << width;
  }
}

// Round joints repeat the first joint's disc wherever a later one has the
// same sample offsets: a chain must read back exactly as its segments drawn
// one by one, each with its own disc, in one buffer.  Widths odd and even,
// turned chains (centres off the pixel grid) and joints on and past the
// surface's edges; closed outlines the same.
TEST(PolylineShape, RoundJointsMatchSegmentsDrawnOneByOne) {
  const std::vector<int32_t> chains[] = {
      {5, 30, 14, 8, 22, 33, 31, 12, 40, 30, 47, 5},
      {-2, 10, 12, 2, 25, -1, 38, 12, 52, 20, 45, 41, 30, 47},
      {3, 3, 3, 20, 20, 20, 20, 3, 36, 44},
  };
  for (const auto& chain : chains) {
    for (int width : {4, 5, 6, 9}) {
      for (int angle : {0, 33, 90}) {
        const std::string what = std::to_string(width) + " at " + std::to_string(angle);
        auto drawn = BlackStrokeTarget(50, 45);
        ASSERT_TRUE(ps::CPolylineShape(drawn.get()).DrawPixel(chain, 250, 120, 40, width, false, true, angle)) << what;
        ps::CPolygonPath path;
        path.AddOpenPath(chain, false);
        path.RotateDegrees(angle);
        auto want = BlackStrokeTarget(50, 45);
        ASSERT_TRUE(ps::PrepareCoverage(*want));
        for (size_t i = 0; i + 1 < path.Count(); ++i) {
          ps::DrawLineMode4(*want, width, i == 0 ? 1 : 3, i + 2 == path.Count() ? 1 : 0, nullptr, path.X(i), path.Y(i),
                            path.X(i + 1), path.Y(i + 1));
        }
        ASSERT_TRUE(ps::FlushShape(*want, ps::kCoverageColor, 250, 120, 40, 0));
        EXPECT_EQ(Picture(*drawn), Picture(*want)) << what;
        EXPECT_EQ(drawn->GetDrawnBounds(), want->GetDrawnBounds()) << what;

        // The same points as a closed outline: every edge starts with a disc.
        auto outline = BlackStrokeTarget(50, 45);
        ASSERT_TRUE(ps::CClosedOutlineShape(outline.get()).DrawPolygonPixel(chain, 250, 120, 40, width, true, angle))
            << what;
        ps::CPolygonPath closed;
        closed.AddPoints(ps::MakePointList(chain), false);
        closed.RotateDegrees(angle);
        auto wantClosed = BlackStrokeTarget(50, 45);
        ASSERT_TRUE(ps::PrepareCoverage(*wantClosed));
        for (size_t i = 0; i < closed.Count(); ++i) {
          const size_t j = (i + 1) % closed.Count();
          ps::DrawLineMode4(*wantClosed, width, 3, 0, nullptr, closed.X(i), closed.Y(i), closed.X(j), closed.Y(j));
        }
        ASSERT_TRUE(ps::FlushShape(*wantClosed, ps::kCoverageColor, 250, 120, 40, 0));
        EXPECT_EQ(Picture(*outline), Picture(*wantClosed)) << "closed " << what;
        EXPECT_EQ(outline->GetDrawnBounds(), wantClosed->GetDrawnBounds()) << "closed " << what;
      }
    }
  }
}

TEST(ClosedOutlineShape, Rectangles) {
  auto frame = BlackStrokeTarget(12, 12);
  ASSERT_TRUE(ps::CClosedOutlineShape(frame.get()).DrawRectanglePixel(0, 0, 10, 10, 255, 0, 0, 1, false, 0));
  const auto changed = Changed(*frame, {0, 0, 0, 255});
  EXPECT_EQ(changed.size(), 36u);
  for (const auto& [xy, p] : changed)
    EXPECT_TRUE(xy.first == 0 || xy.first == 9 || xy.second == 0 || xy.second == 9) << xy.first << "," << xy.second;
  auto dot = BlackStrokeTarget();
  EXPECT_FALSE(ps::CClosedOutlineShape(dot.get()).DrawRectanglePixel(3, 3, 1, 1, 255, 0, 0, 1, false, 0));
  auto bar = BlackStrokeTarget();
  ASSERT_TRUE(ps::CClosedOutlineShape(bar.get()).DrawRectanglePixel(3, 3, 1, 5, 255, 0, 0, 1, false, 0));
  EXPECT_EQ(Changed(*bar, {0, 0, 0, 255}).size(), 5u);

  auto drawTurned = [](int angle) {
    auto t = BlackStrokeTarget();
    ps::CClosedOutlineShape(t.get()).DrawRectanglePixel(10, 12, 14, 6, 255, 255, 255, 3, false, angle);
    return Picture(*t);
  };
  EXPECT_EQ(drawTurned(360), drawTurned(0));
  EXPECT_EQ(drawTurned(-90), drawTurned(270));
  EXPECT_NE(drawTurned(90), drawTurned(0));
}

// A 20 x 20 rectangle at (5, 5): width 3 with rounding cuts the corners off,
// width 4 with rounding rounds the joints.
TEST(ClosedOutlineShape, CornerRounding) {
  auto draw = [](int width, bool rounding) {
    auto t = BlackStrokeTarget();
    EXPECT_TRUE(ps::CClosedOutlineShape(t.get()).DrawRectanglePixel(5, 5, 20, 20, 255, 255, 255, width, rounding, 0));
    return t;
  };
  EXPECT_GT(RedOfStroke(*draw(3, false), 5, 5), 0);
  EXPECT_EQ(RedOfStroke(*draw(3, true), 5, 5), 0);
  EXPECT_GT(RedOfStroke(*draw(3, true), 10, 5), 0);
  // A round joint's disc (sampled half a pixel toward the lower right)
  // shows past the straight edges at the lower right corner.
  EXPECT_EQ(RedOfStroke(*draw(4, false), 24, 26), 0);
  EXPECT_GT(RedOfStroke(*draw(4, true), 24, 26), 0);
  EXPECT_EQ(RedOfStroke(*draw(4, true), 24, 24), 255);
  EXPECT_EQ(RedOfStroke(*draw(4, true), 5, 5), 255);
}

TEST(ClosedOutlineShape, Polygons) {
  auto t = BlackStrokeTarget();
  EXPECT_FALSE(ps::CClosedOutlineShape(t.get()).DrawPolygonPixel(std::vector<int32_t>{5, 5}, 1, 1, 1, 1, false, 0));
  ASSERT_TRUE(ps::CClosedOutlineShape(t.get()).DrawPolygonPixel(std::vector<int32_t>{5, 5, 15, 5}, 255, 255, 255, 1,
                                                                false, 0));
  EXPECT_EQ(Changed(*t, {0, 0, 0, 255}).size(), 11u);
  // Turned 90 degrees about its box's centre (10.5, 7.5).
  auto turned = BlackStrokeTarget();
  auto placed = BlackStrokeTarget();
  ps::CClosedOutlineShape(turned.get())
      .DrawPolygonPixel(std::vector<int32_t>{5, 5, 15, 5, 15, 9, 5, 9}, 255, 255, 255, 1, false, 90);
  ps::CClosedOutlineShape(placed.get())
      .DrawPolygonPixel(std::vector<int32_t>{12, 2, 12, 12, 8, 12, 8, 2}, 255, 255, 255, 1, false, 0);
  EXPECT_EQ(Picture(*turned), Picture(*placed));
  // Alpha only.
  auto alpha = BlackStrokeTarget();
  ASSERT_TRUE(ps::CClosedOutlineShape(alpha.get())
                  .DrawPolygonAlphaOnly(std::vector<int32_t>{5, 5, 25, 5, 25, 25}, 77, 3, false, 0));
  for (const auto& [xy, p] : Changed(*alpha, {0, 0, 0, 255}))
    EXPECT_EQ((Pixel{p[0], p[1], p[2], 0}), (Pixel{0, 0, 0, 0}));
  EXPECT_EQ(At(*alpha, 15, 5)[3], 77);
}

TEST(ClosedOutlineShape, SquareCornersByWidth) {
  const std::vector<int32_t> square = {5, 5, 24, 5, 24, 24, 5, 24};
  auto chamfered = BlackStrokeTarget();
  ASSERT_TRUE(ps::CClosedOutlineShape(chamfered.get()).DrawPolygonPixel(square, 255, 255, 255, 2, true, 0));
  EXPECT_EQ(RedOfStroke(*chamfered, 5, 5), 0) << Picture(*chamfered);
  EXPECT_GT(RedOfStroke(*chamfered, 10, 5), 0);  // the cut is at most 4 pixels
  auto round = BlackStrokeTarget();
  ASSERT_TRUE(ps::CClosedOutlineShape(round.get()).DrawPolygonPixel(square, 255, 255, 255, 6, true, 0));
  EXPECT_EQ(RedOfStroke(*round, 5, 5), 255);
  EXPECT_EQ(RedOfStroke(*round, 2, 2), 0) << Picture(*round);
}

}  // namespace
