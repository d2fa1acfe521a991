// STAND-IN until the construction shapes land (see shapes_standin.h).
#include "parts/construction/shapes_standin.h"

#include <algorithm>
#include <cmath>

#include "parts/sprites/spritesurface.h"

namespace partsengine {

namespace {

// Truncates toward zero, saturating at the ends of int32; NaN gives 0.
int32_t ToInt(double value) {
  // NaN is tested first because it fails both range tests; the double bounds keep the cast inside
  // int32. Example: 2.9 gives 2, -2.9 gives -2, and 3e9 gives INT32_MAX.
  if (std::isnan(value))
    return 0;
  if (value >= 2147483647.0)
    return INT32_MAX;
  if (value <= -2147483648.0)
    return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Stops at INT32_MAX, so the span placed beside a saturated coordinate cannot overflow.
int32_t Next(int32_t value) { return value == INT32_MAX ? value : value + 1; }

// Sends four spans, the second carrying kind as its coverage. Example: centre (10.7, 5.2) with
// radii 3 and 3 gives (10, 5, 255), (11, 5, kind), (13, 5, 128) and (10, 8, 64).
void EmitCentred(double cx, double cy, double rx, double ry, int32_t kind, const CoverageSink& sink) {
  const int32_t x = ToInt(cx), y = ToInt(cy);
  sink(x, y, 255);
  sink(Next(x), y, kind);
  sink(ToInt(cx + rx), y, 128);
  sink(x, ToInt(cy + ry), 64);
}

}  // namespace

void CPolygonPath::AddPoints(const PointList& points, bool close) {
  // The first point seeds the box, so the default zero bounds never widen it; each later point can
  // only grow it.
  auto append = [this](double x, double y) {
    if (xs.empty()) {
      left = right = x;
      top = bottom = y;
    }
    xs.push_back(x);
    ys.push_back(y);
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  };
  for (const common::CPoint& p : points)
    append(p.x + 0.5, p.y + 0.5);
  // The closing point repeats the first and also goes through append. Example: (0, 0), (4, 0), (4,
  // 3) closed give four points and a box of 0.5..4.5 by 0.5..3.5.
  if (close && points.size() > 2)
    append(points.front().x + 0.5, points.front().y + 0.5);
}

void CPolygonPath::RotateDegrees(int32_t degrees) {
  // The double modulo maps negatives into range: -90 becomes 270 and 450 becomes 90. Zero returns
  // before any trigonometry, so an unrotated path keeps its exact coordinates.
  const int32_t reduced = ((degrees % 360) + 360) % 360;
  if (reduced == 0)
    return;
  const double angle = reduced * 3.14159265358979323846 / 180.0;
  const double c = std::cos(angle), s = std::sin(angle);
  // The centre comes from the box as it was before rotating, and the box is left unchanged, so a
  // second call turns about the same centre.
  const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
  for (size_t i = 0; i < xs.size(); ++i) {
    const double dx = xs[i] - cx, dy = ys[i] - cy;
    xs[i] = cx + dx * c - dy * s;
    ys[i] = cy + dx * s + dy * c;
  }
}

namespace shapes {

bool RasterizeCircleOutline(CSpriteSurface& target, double cx, double cy, double radius, int32_t lineWidth,
                            const CoverageSink& sink) {
  // Each rasteriser refuses first and only then emits. A NaN radius fails the !(radius > 0.0) test
  // just as zero or a negative radius does.
  if (!target.HasTexture() || !(radius > 0.0) || lineWidth < 1)
    return false;
  EmitCentred(cx, cy, radius, radius, kStandinCircleOutline, sink);
  return true;
}

bool RasterizeEllipseOutline(CSpriteSurface& target, double cx, double cy, double rx, double ry, int32_t lineWidth,
                             int32_t, const CoverageSink& sink) {
  if (!target.HasTexture() || !(rx > 0.0) || !(ry > 0.0) || lineWidth < 1)
    return false;
  EmitCentred(cx, cy, rx, ry, kStandinEllipseOutline, sink);
  return true;
}

bool RasterizeCircleFill(CSpriteSurface& target, double cx, double cy, double radius, const CoverageSink& sink) {
  if (!target.HasTexture() || !(radius > 0.0))
    return false;
  EmitCentred(cx, cy, radius, radius, kStandinCircleFill, sink);
  return true;
}

bool RasterizeEllipseFill(CSpriteSurface& target, double cx, double cy, double rx, double ry, int32_t,
                          const CoverageSink& sink) {
  if (!target.HasTexture() || !(rx > 0.0) || !(ry > 0.0))
    return false;
  EmitCentred(cx, cy, rx, ry, kStandinEllipseFill, sink);
  return true;
}

bool RasterizeSectorFill(CSpriteSurface& target, double cx, double cy, double rx, double ry, int32_t, int32_t,
                         int32_t, const CoverageSink& sink) {
  if (!target.HasTexture() || !(rx > 0.0) || !(ry > 0.0))
    return false;
  EmitCentred(cx, cy, rx, ry, kStandinSectorFill, sink);
  return true;
}

bool RasterizePolygonFill(CSpriteSurface& target, const CPolygonPath& path, const CCoverageMask*,
                          const CoverageSink& sink) {
  if (!target.HasTexture() || path.xs.size() < 3)
    return false;
  // Every point of the path is sent, including a closing duplicate of the first, then the kind
  // span beside the first point.
  for (size_t i = 0; i < path.xs.size(); ++i)
    sink(ToInt(path.xs[i]), ToInt(path.ys[i]), 255);
  sink(Next(ToInt(path.xs[0])), ToInt(path.ys[0]), kStandinPolygonFill);
  return true;
}

bool RasterizeArc(CSpriteSurface& target, int32_t mode, double cx, double cy, double rx, double ry, int32_t,
                  int32_t, int32_t r, int32_t g, int32_t b, int32_t a, int32_t, int32_t, int32_t) {
  if (!target.HasTexture() || !(rx > 0.0) || !(ry > 0.0))
    return false;
  // kCoverageAccumulate only adds to the coverage buffer: it neither prepares nor flushes it, so
  // what it adds stays for a later flush. Any other mode prepares, adds, flushes with the colour
  // and clears, so the buffer is empty afterwards even when the flush fails.
  const bool accumulate = mode == kCoverageAccumulate;
  if (!accumulate && !target.PrepareCoverage())
    return false;
  CCoverageBuffer& coverage = target.Coverage();
  EmitCentred(cx, cy, rx, ry, kStandinArc,
              [&coverage](int x, int y, int c) { coverage.Add(x, y, c); });
  if (accumulate)
    return true;
  const bool flushed = target.FlushShape(mode, r, g, b, a);
  coverage.Clear();
  return flushed;
}

bool RasterizeLine(CSpriteSurface& target, int32_t mode, int32_t r, int32_t g, int32_t b, int32_t a,
                   int32_t lineWidth, int32_t, int32_t, const CCoverageMask* mask, double x0, double y0, double x1,
                   double y1) {
  if (!target.HasTexture())
    return false;
  // Below width 2 nothing goes through the coverage buffer. Both end points extend the drawn
  // bounds in every mode, including accumulate, which draws no pixel.
  if (lineWidth < 2) {
    const int32_t ix0 = ToInt(x0), iy0 = ToInt(y0), ix1 = ToInt(x1), iy1 = ToInt(y1);
    if (mode == kCoverageColor || mode == kCoverageColorAlpha)
      target.DrawThinLine(ix0, iy0, ix1, iy1, r, g, b);
    if (mode == kCoverageAlpha || mode == kCoverageColorAlpha)
      target.DrawThinLineAlpha(ix0, iy0, ix1, iy1, a);
    target.ExtendBoundsByPoint(ix0, iy0);
    target.ExtendBoundsByPoint(ix1, iy1);
    return true;
  }
  const bool accumulate = mode == kCoverageAccumulate;
  if (!accumulate && !target.PrepareCoverage())
    return false;
  // The segment's band, flat ends.
  const double dx = x1 - x0, dy = y1 - y0;
  // The corners lie half the width either side of the segment along its normal. Example: (0, 0) to
  // (10, 0) at width 4 gives nx 0 and ny 2, so the corners are (0, 2), (10, 2), (10, -2) and (0,
  // -2). A zero-length segment gets nx 0 and ny = h.
  const double length = std::hypot(dx, dy);
  const double h = lineWidth / 2.0;
  const double nx = length > 0.0 ? -dy / length * h : 0.0;
  const double ny = length > 0.0 ? dx / length * h : h;
  CPolygonPath path;
  const double xs[4] = {x0 + nx, x1 + nx, x1 - nx, x0 - nx};
  const double ys[4] = {y0 + ny, y1 + ny, y1 - ny, y0 - ny};
  path.xs.assign(xs, xs + 4);
  path.ys.assign(ys, ys + 4);
  target.FillRegionValue(path, mask);
  if (accumulate)
    return true;
  const bool flushed = target.FlushShape(mode, r, g, b, a);
  target.Coverage().Clear();
  return flushed;
}

bool RasterizePolyline(CSpriteSurface& target, int32_t mode, int32_t r, int32_t g, int32_t b, int32_t a,
                       const PointList& points) {
  if (!target.HasTexture() || points.size() < 2)
    return false;
  // Each segment goes through RasterizeLine at width 1, which always takes the thin-line path.
  // Segment results are not checked: true is returned once there are two points.
  for (size_t i = 1; i < points.size(); ++i)
    RasterizeLine(target, mode, r, g, b, a, 1, 1, 1, nullptr, points[i - 1].x, points[i - 1].y, points[i].x,
                  points[i].y);
  return true;
}

}  // namespace shapes
}  // namespace partsengine
