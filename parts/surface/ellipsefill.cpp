/*
 * Fills a rotated ellipse with anti-aliased coverage. The sink overload wraps its sink in a
 * CSinkOutput and calls the output overload. That overload walks a square around the centre, sized
 * by the larger radius on both axes, and hands each pixel's exact coverage to the output.
 */
#include "parts/surface/fillshapes.h"

#include <cmath>
#include <cstdint>

#include "parts/surface/geometry.h"
#include "parts/surface/regionwalk.h"
#include "parts/surface/shapetarget.h"

namespace partsengine {

bool CEllipseFillShape::Rasterize(CoverageSink sink) {
  CSinkOutput out(sink);
  return Rasterize(out);
}

bool CEllipseFillShape::Rasterize(CCoverageOutput& out) {
  // A NaN radius fails the > 0 tests, so it is rejected just like a zero or negative one.
  if (!HoldsSurface(target) || !(radiusX > 0.0) || !(radiusY > 0.0))
    return false;
  const double theta = AxisAngle(rotation);
  const double cosine = std::cos(theta);
  const double sine = std::sin(theta);
  const double half = radiusY > radiusX ? radiusY : radiusX;
  const int64_t n = TruncToCount(2.0 * half);
  // A diameter that truncates to no pixels draws nothing but still reports success.
  if (n <= 0)
    return true;
  const SWalkAxis rows = MakeCentredAxis(centreY, half, n, target->GetHeight());
  const SWalkAxis cols = MakeCentredAxis(centreX, half, n, target->GetWidth());
  const SRingRegion region = MakeRingRegion(radiusX, radiusY, 0.0, 0.0, cosine, sine, half + 1.0);
  const double rx = radiusX;
  const double ry = radiusY;
  auto exact = [=](double dx, double dy) { return EllipseCoverage(dx, dy, rx, ry, cosine, sine); };
  WalkRegion(rows, cols, region, exact, SAngleFilter(), out);
  return true;
}

}  // namespace partsengine
