// STAND-IN until the construction shapes land: the rasterisers, polygon
// paths and coverage masks that the sprite surface's shape operations draw
// through.  Each rasteriser refuses what the real one refuses (a holder
// without texture, an empty radius, too few points) and otherwise reports a
// fixed set of (x, y, coverage) spans around the shape's reference point,
// one of whose coverages names the rasteriser, so the holder's geometry
// conversions and drawing modes can be seen.  The real shapes replace this
// file and keep the entry points' meaning: (x, y, coverage 1..255) for every
// covered pixel.
//
// Fixed spans of a centred shape (centre cx, cy, radii rx, ry; t() truncates):
//   (t(cx), t(cy), 255), (t(cx) + 1, t(cy), kind), (t(cx + rx), t(cy), 128),
//   (t(cx), t(cy + ry), 64)
// of a polygon fill: (t(x), t(y), 255) for every point of the path and
// (t(x0) + 1, t(y0), kind).
#pragma once

#include <cstdint>
#include <vector>

#include "base/types.h"
#include "parts/construction/coveragebuffer.h"

namespace partsengine {

class CSpriteSurface;

// The kind coverages of the stand-in's spans.
enum EStandinShapeKind : int32_t {
  kStandinCircleOutline = 10,
  kStandinEllipseOutline = 20,
  kStandinCircleFill = 30,
  kStandinEllipseFill = 40,
  kStandinSectorFill = 50,
  kStandinPolygonFill = 60,
  kStandinArc = 70,
};

using PointList = std::vector<common::CPoint>;

// A polygon path: x and y lists of doubles and their bounding box.
class CPolygonPath {
public:
  // Appends the points at pixel centres (x + 0.5, y + 0.5); closed (the
  // first point again) when asked and there are more than 2.
  void AddPoints(const PointList& points, bool close);
  // Rotates the points by whole degrees (reduced to 0..359) about the
  // centre of the box; the box is not updated.
  void RotateDegrees(int32_t degrees);

  std::vector<double> xs;
  std::vector<double> ys;
  double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
};

// Limits a polygon fill's coverage (unused by the stand-in).
class CCoverageMask;

namespace shapes {

bool RasterizeCircleOutline(CSpriteSurface& target, double cx, double cy, double radius, int32_t lineWidth,
                            const CoverageSink& sink);
bool RasterizeEllipseOutline(CSpriteSurface& target, double cx, double cy, double rx, double ry, int32_t lineWidth,
                             int32_t rotation, const CoverageSink& sink);
bool RasterizeCircleFill(CSpriteSurface& target, double cx, double cy, double radius, const CoverageSink& sink);
bool RasterizeEllipseFill(CSpriteSurface& target, double cx, double cy, double rx, double ry, int32_t rotation,
                          const CoverageSink& sink);
bool RasterizeSectorFill(CSpriteSurface& target, double cx, double cy, double rx, double ry, int32_t start,
                         int32_t sweep, int32_t rotation, const CoverageSink& sink);
bool RasterizePolygonFill(CSpriteSurface& target, const CPolygonPath& path, const CCoverageMask* mask,
                          const CoverageSink& sink);
// Buffered: in modes 1 and 3 the arc prepares the target's coverage buffer,
// adds its spans and flushes with the mode; in mode 4 it only adds.
bool RasterizeArc(CSpriteSurface& target, int32_t mode, double cx, double cy, double rx, double ry, int32_t start,
                  int32_t sweep, int32_t r, int32_t g, int32_t b, int32_t a, int32_t lineWidth, int32_t rounding,
                  int32_t rotation);
// Modes 1 to 4.  Below width 2: one-pixel lines on the truncated end points
// (modes 1 and 3 colour, 2 and 3 alpha, 4 nothing) and both end points into
// the drawn bounds.  From 2: the segment's path filled into the coverage
// buffer, prepared and flushed with the mode unless the mode is 4, then
// emptied.
bool RasterizeLine(CSpriteSurface& target, int32_t mode, int32_t r, int32_t g, int32_t b, int32_t a,
                   int32_t lineWidth, int32_t startCap, int32_t endCap, const CCoverageMask* mask, double x0,
                   double y0, double x1, double y1);
// One-pixel polyline in modes 1 to 3: each segment a line of width 1.
bool RasterizePolyline(CSpriteSurface& target, int32_t mode, int32_t r, int32_t g, int32_t b, int32_t a,
                       const PointList& points);

}  // namespace shapes
}  // namespace partsengine
