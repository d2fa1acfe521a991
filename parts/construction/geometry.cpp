/*
 * Angle helpers reduce degrees into [0,360), convert them to radians or turn units, and measure
 * the direction between two points, and ClassifyJoin picks a small code for the turn at a polyline
 * vertex. The coverage functions test an 8×8 grid of samples in one pixel against a circle,
 * ellipse or ring and scale the hit count to 0–255. CCoverageMask holds one rotated filled ellipse
 * or ring. Evaluate first tries to settle a whole pixel as outside or inside with SEllipseForm
 * bounds and only samples when that fails.
 */
#include "parts/construction/geometry.h"

#include <cmath>

#include "parts/construction/ellipseform.h"

namespace partsengine {

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.29577951308232;
// Scales a reduced angle to turn units, for example 90 degrees gives 16384.
constexpr double kTurnUnitsPerDegree = 182.04444444444445;

// Maps 0–64 hits to 0–255 with integer division: 64 gives 255, and 32 gives 8160/64 = 127.
int CountToCoverage(int n) { return n * 255 / 64; }

}  // namespace

int32_t ReduceDegrees(int64_t degrees) {
  // The C++ remainder keeps the sign of the dividend, so -30 yields -30 and is lifted to 330,
  // while 725 yields 5.
  const int64_t d = degrees % 360;
  return static_cast<int32_t>(d < 0 ? d + 360 : d);
}

double DegreesToRadians(int degrees) { return ReduceDegrees(degrees) * kDegreesToRadians; }

int DegreesToTurnUnits(int degrees) { return static_cast<int>(ReduceDegrees(degrees) * kTurnUnitsPerDegree); }

int AngleDegrees(double ax, double ay, double bx, double by) {
  // The direction runs from b to a: a=(0,1), b=(0,0) gives atan2(1,0), which is 90 degrees.
  const double degrees = std::atan2(ay - by, ax - bx) * kRadiansToDegrees;
  return ReduceDegrees(TruncToInt(degrees));
}

int ClassifyJoin(double x0, double y0, double x1, double y1, double x2, double y2) {
  // Axis-aligned segments are settled by comparisons before any angle is computed, and the order
  // matters. For example, with p0=(0,0), p1=(10,0), p2=(10,5), this branch wins over the x1==x2
  // test: t=(5>0)=1, so the result is 1+1=2, not 3 or 4.
  if (y0 == y1) {
    const int t = x2 > x1 ? (y2 <= y1) : (y2 > y1);
    return x1 > x0 ? 1 + t : 2 - t;
  }
  if (x0 == x1)
    return 1 + (y1 > y0);
  if (y1 == y2)
    return 1 + (y1 > y0);
  if (x1 == x2)
    return 3 + (x1 > x0);
  // back is the direction from p1 to p0 and next is from p1 to p2, both in [0,360), so their
  // differences are compared against 180 to split the remaining cases.
  const int back = AngleDegrees(x0, y0, x1, y1);
  const int next = AngleDegrees(x2, y2, x1, y1);
  const bool right = x2 > x1;
  const bool down = y2 > y1;
  if (x1 > x0 && y1 > y0) {
    if (right && down)
      return 1 + (back - next >= 180);
    if (right || down)
      return 2;
    return 1 + (back >= next);
  }
  if (x1 > x0) {  // y1 < y0
    if (right && down)
      return 1;
    if (right)
      return 1 + (next - back < 180);
    if (down)
      return 1 + (back >= next);
    return 1;
  }
  if (y1 > y0) {  // x1 < x0
    if (right && down)
      return 2;
    if (right)
      return 1 + (back < next);
    if (down)
      return 1 + (back - next < 180);
    return 2;
  }
  // x1 < x0, y1 < y0
  if (right && down)
    return 1 + (back < next);
  if (right || down)
    return 1;
  return 1 + (next - back >= 180);
}

void PointAlongDirection(const common::CPoint& p, const common::CPoint& q, double d, double& x, double& y) {
  // A non-positive distance returns p unchanged without computing a direction.
  if (d <= 0.0) {
    x = p.x;
    y = p.y;
    return;
  }
  const double theta = std::atan2(static_cast<double>(q.y) - p.y, static_cast<double>(q.x) - p.x);
  // Each axis gets +0.5 when q lies beyond p on that axis and -0.5 otherwise, including when the
  // coordinates are equal.
  x = p.x + d * std::cos(theta) + (q.x > p.x ? 0.5 : -0.5);
  y = p.y + d * std::sin(theta) + (q.y > p.y ? 0.5 : -0.5);
}

// ---- sample coverage -------------------------------------------------------------

int CircleRingCoverage(double dx, double dy, double innerSquared, double outerSquared) {
  // Samples sit at offsets 0, 0.125, …, 0.875 from (dx,dy); the squared x terms are computed once
  // and reused for all eight rows.
  double xs[8];
  for (int i = 0; i < 8; ++i) {
    const double sx = dx + i * 0.125;
    xs[i] = sx * sx;
  }
  int n = 0;
  for (int j = 0; j < 8; ++j) {
    const double sy = dy + j * 0.125;
    const double y2 = sy * sy;
    for (int i = 0; i < 8; ++i) {
      const double d = xs[i] + y2;
      // Both radius bounds are inclusive, so samples exactly on either circle count.
      n += (innerSquared <= d && d <= outerSquared);
    }
  }
  return CountToCoverage(n);
}

int CircleCoverage(double dx, double dy, double radiusSquared) {
  double xs[8];
  for (int i = 0; i < 8; ++i) {
    const double sx = dx + i * 0.125;
    xs[i] = sx * sx;
  }
  int n = 0;
  for (int j = 0; j < 8; ++j) {
    const double sy = dy + j * 0.125;
    const double y2 = sy * sy;
    for (int i = 0; i < 8; ++i)
      n += (radiusSquared >= xs[i] + y2);
  }
  return CountToCoverage(n);
}

// The test divides by the radii; multiplying by their reciprocals gives the
// same answer except within a few units in the last place of 1, where the
// division decides.
namespace {

// This is sixteen machine epsilons around 1, the band in which the quick reciprocal result is not
// trusted.
constexpr double kNearOne = 16 * 2.220446049250313e-16;

bool InsideByDivision(double u, double v, double rx, double ry, double irx, double iry, bool strict) {
  const double vq = v * iry;
  const double uq = u * irx;
  const double quick = vq * vq + uq * uq;
  if (quick < 1.0 - kNearOne)
    return true;
  if (quick > 1.0 + kNearOne)
    return false;
  const double vd = v / ry;
  const double ud = u / rx;
  const double exact = vd * vd + ud * ud;
  // strict decides whether a point exactly on the ellipse counts as inside.
  return strict ? exact < 1.0 : exact <= 1.0;
}

}  // namespace

int EllipseRingCoverage(double dx, double dy, double innerRx, double innerRy, double outerRx, double outerRy,
                        double cosine, double sine) {
  double xc[8];
  double xsn[8];
  for (int i = 0; i < 8; ++i) {
    const double sx = dx + i * 0.125;
    xc[i] = sx * cosine;
    xsn[i] = sx * sine;
  }
  // When either inner radius is not positive there is no hole, and the inner reciprocals go
  // unused.
  const bool hole = innerRx > 0.0 && innerRy > 0.0;
  const double iirx = 1.0 / innerRx;
  const double iiry = 1.0 / innerRy;
  const double iorx = 1.0 / outerRx;
  const double iory = 1.0 / outerRy;
  int n = 0;
  for (int j = 0; j < 8; ++j) {
    const double sy = dy + j * 0.125;
    const double ys = sy * sine;
    const double yc = sy * cosine;
    for (int i = 0; i < 8; ++i) {
      // (u,v) is the sample offset rotated by the given cosine and sine into the ellipse's own
      // axes.
      const double u = xc[i] - ys;
      const double v = xsn[i] + yc;
      // The hole test is strict, so samples exactly on the inner ellipse stay counted in the ring.
      if (hole && InsideByDivision(u, v, innerRx, innerRy, iirx, iiry, true))
        continue;
      n += InsideByDivision(u, v, outerRx, outerRy, iorx, iory, false);
    }
  }
  return CountToCoverage(n);
}

int EllipseCoverage(double dx, double dy, double rx, double ry, double cosine, double sine) {
  const double irx = 1.0 / rx;
  const double iry = 1.0 / ry;
  double xc[8];
  double xsn[8];
  for (int i = 0; i < 8; ++i) {
    const double sx = dx + i * 0.125;
    xc[i] = sx * cosine;
    xsn[i] = sx * sine;
  }
  int n = 0;
  for (int j = 0; j < 8; ++j) {
    const double sy = dy + j * 0.125;
    const double ys = sy * sine;
    const double yc = sy * cosine;
    for (int i = 0; i < 8; ++i) {
      // Unlike the ring, this uses reciprocals only, with no division fallback near the boundary.
      const double u = (xc[i] - ys) * irx;
      const double v = (xsn[i] + yc) * iry;
      n += (v * v + u * u <= 1.0);
    }
  }
  return CountToCoverage(n);
}

// ---- CCoverageMask ----------------------------------------------------------------

CCoverageMask CCoverageMask::MakeFilledEllipse(double centreX, double centreY, double rx, double ry, double cosine,
                                               double sine) {
  CCoverageMask m;
  m.kind = 2;
  m.centreX = centreX;
  m.centreY = centreY;
  m.outerRx = rx;
  m.outerRy = ry;
  m.cosine = cosine;
  m.sine = sine;
  return m;
}

CCoverageMask CCoverageMask::MakeRing(double centreX, double centreY, double innerRx, double innerRy,
                                      double outerRx, double outerRy, double cosine, double sine) {
  // Builds on the filled ellipse so centre, outer radii and rotation are set in one place, then
  // switches kind to 1.
  CCoverageMask m = MakeFilledEllipse(centreX, centreY, outerRx, outerRy, cosine, sine);
  m.kind = 1;
  m.innerRx = innerRx;
  m.innerRy = innerRy;
  return m;
}

// Whole pixels well inside or outside are settled by the quadratic forms;
// the rest is sampled.
int CCoverageMask::Evaluate(int x, int y) const {
  // Only kinds 1 (ring) and 2 (filled ellipse) are evaluated; anything else reports -1.
  if (kind != 1 && kind != 2)
    return -1;
  const double dx = x - centreX;
  const double dy = y - centreY;
  const double x1 = dx + kSampleSpan;
  const double y1 = dy + kSampleSpan;
  const double extent = std::max(std::fabs(dx), std::fabs(dy)) + 1.0;
  // -2 marks the pixel as not yet decided by the bounds, so the grid must be sampled.
  int c = -2;
  // The shortcuts need positive outer radii and a finite extent for the margins. Otherwise the
  // pixel always falls through to sampling.
  if (outerRx > 0.0 && outerRy > 0.0 && std::isfinite(extent)) {
    const SEllipseForm outer = SEllipseForm::Make(outerRx, outerRy, cosine, sine);
    const double mf = FormMargin(outerRx, outerRy, extent);
    const bool hole = kind == 1 && innerRx > 0.0 && innerRy > 0.0;
    // The margins widen each threshold so that a pixel is settled only when it is clearly outside
    // or inside the form.
    if (outer.MinOverBox(dx, x1, dy, y1) > 1.0 + 2.0 * mf) {
      c = 0;
    } else if (!hole) {
      if (outer.MaxOverCorners(dx, x1, dy, y1) <= 1.0 - 2.0 * mf)
        c = 255;
    } else {
      const SEllipseForm inner = SEllipseForm::Make(innerRx, innerRy, cosine, sine);
      const double mi = FormMargin(innerRx, innerRy, extent);
      // Every corner deep inside the inner ellipse puts the whole pixel in the hole.
      if (inner.MaxOverCorners(dx, x1, dy, y1) <= 1.0 - 2.0 * mi)
        c = 0;
      else if (outer.MaxOverCorners(dx, x1, dy, y1) <= 1.0 - 2.0 * mf &&
               inner.MinOverBox(dx, x1, dy, y1) >= 1.0 + 2.0 * mi)
        c = 255;
    }
  }
  if (c == -2) {
    c = kind == 1 ? EllipseRingCoverage(dx, dy, innerRx, innerRy, outerRx, outerRy, cosine, sine)
                  : EllipseCoverage(dx, dy, outerRx, outerRy, cosine, sine);
  }
  // Zero coverage is reported as -1, the same value as an unknown kind.
  return c >= 1 ? c : -1;
}

}  // namespace partsengine
