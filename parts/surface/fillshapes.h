// The fill rasterisers: filled circle, rotated ellipse, elliptic sector and
// polygon.  Each visits the pixels of its area and reports every pixel whose
// coverage is above 0 to a CoverageSink or a CCoverageOutput (a writer of
// shapetarget.h).  A shape is a short-lived record filled by its caller;
// colour values are carried unclamped for the writers.
//
//   circle:  positions (cx - r + i, cy - r + j) while <= cx + r; the position
//            is the sample origin and (trunc x, trunc y) the pixel.
//   ellipse, sector: offsets (i - R, j - R), i, j < trunc(2R), R the larger
//            radius; pixel (trunc(cx + dx), trunc(cy + dy)).  A sector also
//            tests the position's direction once (its straight sides are not
//            anti-aliased).
//   polygon: even-odd rule over eight sub-rows a pixel row with exact
//            horizontal coverage; a pixel where spans meet can exceed 255
//            (the writers clamp).
//
// All return false without a target holding a surface, for radii that are
// not above 0, and (polygon) for fewer than 3 vertices or a box with no row or
// column on the target.
#pragma once

#include <cstdint>
#include <vector>

#include "parts/surface/coverage.h"
#include "parts/surface/ellipsepointset.h"
#include "parts/surface/polygonpath.h"

namespace partsengine {

class CCoverageMask;
class CCoverageOutput;
class IShapeTarget;
struct SAngleFilter;
struct SWalkAxis;

// The unrotated ring between the ellipses of the inner radii (strictly
// inside is out; none when either is 0) and the outer ones, on rows and
// columns centred on the sample grid (half sizes multiples of 1/8), cut by
// the direction range: each position's coverage as the sample test gives
// it, positions of coverage 0 left out.  False, writing nothing, where the
// axes or radii do not suit it.
bool WalkAxisRing(const SWalkAxis& rows, const SWalkAxis& cols, double innerRx, double innerRy, double outerRx,
                  double outerRy, const SAngleFilter& angle, CCoverageOutput& out);

class CCircleFillShape {
public:
  explicit CCircleFillShape(IShapeTarget* target) : target(target) {}
  bool Rasterize(CoverageSink sink);
  bool Rasterize(CCoverageOutput& out);

  IShapeTarget* target;
  double centreX = 0.0;
  double centreY = 0.0;
  double radius = 0.0;
  int32_t r = 0;
  int32_t g = 0;
  int32_t b = 0;
  int32_t a = 0;
  const CCoverageMask* mask = nullptr;
};

class CEllipseFillShape {
public:
  explicit CEllipseFillShape(IShapeTarget* target) : target(target) {}
  bool Rasterize(CoverageSink sink);
  bool Rasterize(CCoverageOutput& out);

  IShapeTarget* target;
  double centreX = 0.0;
  double centreY = 0.0;
  double radiusX = 0.0;
  double radiusY = 0.0;
  int32_t r = 0;
  int32_t g = 0;
  int32_t b = 0;
  int32_t a = 0;
  int32_t rotation = 0;
};

class CSectorFillShape {
public:
  explicit CSectorFillShape(IShapeTarget* target) : target(target) {}
  // Sets up the point set and moves the centre with the rotation (the
  // points are traced only for a rotation, which turns about their box).
  bool Prepare();
  bool Rasterize(CoverageSink sink);
  bool Rasterize(CCoverageOutput& out);

  IShapeTarget* target;
  double centreX = 0.0;
  double centreY = 0.0;
  double radiusX = 0.0;
  double radiusY = 0.0;
  int32_t startAngle = 0;
  int32_t sweepAngle = 0;
  int32_t r = 0;
  int32_t g = 0;
  int32_t b = 0;
  int32_t a = 0;
  int32_t rotation = 0;
  CEllipsePointSet points;
};

class CPolygonFillShape {
public:
  explicit CPolygonFillShape(IShapeTarget* target) : target(target) {}
  bool Rasterize(CoverageSink sink);
  bool Rasterize(CCoverageOutput& out);

  IShapeTarget* target;
  int32_t r = 0;
  int32_t g = 0;
  int32_t b = 0;
  int32_t a = 0;
  CPolygonPath path;
  const CCoverageMask* mask = nullptr;
};

// The polygon filler on its own: the path's pixels on a width x height
// surface; false as CPolygonFillShape::Rasterize.
bool FillPolygonPath(const CPolygonPath& path, int32_t width, int32_t height, CCoverageOutput& out);

}  // namespace partsengine
