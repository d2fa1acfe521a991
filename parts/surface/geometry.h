// Geometry shared by the shape rasterisers.
//
// Coordinates are doubles in pixels, x to the right and y downward, so a
// growing angle turns clockwise on the screen.  Whole-degree angles are
// reduced into 0..359 by the mathematical modulo (-1 is 359).  Angle ranges
// are held in turn units: 65536 to a full turn.
//
// Anti-aliasing samples a pixel at 8 x 8 points (dx + i/8, dy + j/8), i, j =
// 0..7, from its sample origin (dx, dy) relative to the shape's centre; the
// coverage is n * 255 / 64 for n samples inside (64 give 255, 1 gives 3).
//
// Rotating an ellipse by whole degrees rho: the rasterisers pass cos and sin
// of theta = DegreesToRadians(360 - rho); a sample (x, y) is measured along
// the ellipse's own axes as u = x cos - y sin (x radius) and v = x sin + y cos
// (y radius).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "base/types.h"

namespace partsengine {

// Truncation toward zero that saturates to int32 (NaN gives 0): every
// double-to-int conversion of the rasterisers goes through it.
inline int32_t TruncToInt(double v) {
  if (!(v == v))
    return 0;
  if (v >= 2147483647.0)
    return INT32_MAX;
  if (v <= -2147483648.0)
    return INT32_MIN;
  return static_cast<int32_t>(v);
}
// An int64 result saturated to int32.
inline int32_t SaturateToInt(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}

int32_t ReduceDegrees(int64_t degrees);
// Theta, in radians, of a shape rotated clockwise by `rotation` degrees.
inline double AxisAngle(int32_t rotation) { return ReduceDegrees(360 - int64_t{rotation}) * 0.017453292519943295; }
double DegreesToRadians(int degrees);
// 0..65353: the reduced degrees times 65536 / 360, truncated.
int DegreesToTurnUnits(int degrees);
// Direction of the vector from (bx, by) to (ax, ay) in whole degrees 0..359
// (truncated toward zero before the reduction: -0.5 is 0, -1.5 is 359).
int AngleDegrees(double ax, double ay, double bx, double by);
// 1..4: which side of the outline of segment P1 -> P2 the joint at P1 of the
// path P0 -> P1 -> P2 meets (1 top, 2 bottom, 3 left, 4 right).
int ClassifyJoin(double x0, double y0, double x1, double y1, double x2, double y2);
// P moved d pixels toward Q, plus half a pixel along each axis (+0.5 where Q
// lies further, else -0.5); P itself when d <= 0.
void PointAlongDirection(const common::CPoint& p, const common::CPoint& q, double d, double& x, double& y);

// 8 x 8 sample coverage, 0..255.
int CircleRingCoverage(double dx, double dy, double innerSquared, double outerSquared);
int CircleCoverage(double dx, double dy, double radiusSquared);
int EllipseRingCoverage(double dx, double dy, double innerRx, double innerRy, double outerRx, double outerRy,
                        double cosine, double sine);
int EllipseCoverage(double dx, double dy, double rx, double ry, double cosine, double sine);

// Limits one shape's pixels by a second: an elliptic ring (kind 1) or a
// filled ellipse (kind 2).  Evaluate gives the mask's coverage at a pixel
// (its integer coordinates used as the sample origin), or -1 where it is 0
// or the kind is unknown; a masked shape skips pixels at -1 and otherwise
// takes the smaller of the two coverages.
class CCoverageMask {
public:
  static CCoverageMask MakeFilledEllipse(double centreX, double centreY, double rx, double ry, double cosine,
                                         double sine);
  static CCoverageMask MakeRing(double centreX, double centreY, double innerRx, double innerRy, double outerRx,
                                double outerRy, double cosine, double sine);
  int Evaluate(int x, int y) const;

  int32_t kind = 0;
  double centreX = 0.0;
  double centreY = 0.0;
  double innerRx = 0.0;
  double innerRy = 0.0;
  double outerRx = 0.0;
  double outerRy = 0.0;
  double cosine = 1.0;
  double sine = 0.0;
};

// Sorts the edges of a closed outline by the sub-rows (the values k / 8) a
// scan meets them on.  Edge i runs from ys[i] to ys[i + 1] (the last back to
// ys[0]); it meets the sub-rows first..past-1 (firstSubRow = first / 8 ...)
// when it is not horizontal and the smallest sub-row at or above its low end
// that is not before first lies before past and not beyond its high end.
// bucketOf[i] is then that sub-row less first, plus 1, else 0; metEdges
// (room for n) gets the met edges' indices in order, `met` of them; extent
// gets the sub-rows the met edges span (a sum whose last bits depend on the
// order of its terms), firstFlat the first horizontal edge (n for none).
// The ys must be finite.  wide lets the processor's vectors take four edges
// at a time where it has them: all but extent's last bits are the same
// either way.
struct SEdgeBuckets {
  double extent = 0.0;
  size_t firstFlat = 0;
  size_t met = 0;
};
SEdgeBuckets BucketPolygonEdges(const double* ys, size_t n, double firstSubRow, double pastLastSubRow,
                                uint32_t* bucketOf, uint32_t* metEdges, bool wide = true);

// An edge of a closed outline as the polygon fillers cross it, lower end
// first: it crosses sub-row ys at dx * (ys - yl) / dy + xl when yl <= ys <=
// yh, except at an end vertex the outline passes through monotonically
// (handOver; NaN for none), which the next edge counts.
struct SPolygonEdge {
  double yl;
  double yh;
  double xl;
  double dx;
  double dy;
  double handOver;

  bool Crosses(double ys) const { return yl <= ys && ys <= yh && ys != handOver; }
  double At(double ys) const { return dx * (ys - yl) / dy + xl; }
};

// Edge i of the outline of n points xs, ys (to point i + 1, the last back to
// point 0); not for a horizontal edge.
inline SPolygonEdge MakePolygonEdge(const double* xs, const double* ys, size_t n, size_t i) {
  const size_t i1 = i + 1 == n ? 0 : i + 1;
  const double y0 = ys[i];
  const double y1 = ys[i1];
  const double y2 = ys[i1 + 1 == n ? 0 : i1 + 1];
  const bool up = y0 < y1;
  SPolygonEdge e;
  e.yl = up ? y0 : y1;
  e.yh = up ? y1 : y0;
  e.xl = up ? xs[i] : xs[i1];
  e.dx = (up ? xs[i1] : xs[i]) - e.xl;
  e.dy = e.yh - e.yl;
  const bool through = (y1 - y0 < 0.0 && y2 - y1 < 0.0) || (y1 - y0 > 0.0 && y2 - y1 > 0.0);
  e.handOver = through ? y1 : std::numeric_limits<double>::quiet_NaN();
  return e;
}

// A polygon row's sorted crossings with a horizontal run's extra crossing
// merged into its adjacent edge's: equal neighbours are removed one at a
// time, the examined length shrinking by one at the ends of the list and by
// two elsewhere.  Returns the count left.
inline size_t MergeCoincidentCrossings(double* c, size_t count) {
  int64_t last = static_cast<int64_t>(count) - 1;
  int64_t penultimate = static_cast<int64_t>(count) - 2;
  int64_t j = 0;
  while (j < last) {
    if (c[static_cast<size_t>(j)] != c[static_cast<size_t>(j + 1)]) {
      ++j;
      continue;
    }
    std::copy(c + j + 1, c + count, c + j);
    --count;
    const int64_t by = (j == 0 || j == penultimate) ? 1 : 2;
    last -= by;
    penultimate -= by;
  }
  return count;
}

}  // namespace partsengine
