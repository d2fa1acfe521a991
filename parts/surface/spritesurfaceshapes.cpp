// The anti-aliased shapes of the sprite surface holder: each operation hands
// the holder, as the shapes' drawing target, to the construction shape of
// its family and mode (parts/surface/shapeentry.h), which converts the
// geometry, rasterises and writes through the holder's pixels, coverage
// buffer and drawn bounds.
#include "parts/surface/ellipsepointset.h"
#include "parts/surface/polygonpath.h"
#include "parts/surface/shapeentry.h"
#include "parts/surface/spritesurface.h"

namespace partsengine {

namespace {

// One-pixel polylines take the points at pixel centres as they are.
CPolygonPath PolylineOf(const PointList& points) {
  // The false flag hands each point to AddPoint unchanged, whereas SurfacePolygonOf below lets
  // AddPoints apply the caller's rounding flag.
  CPolygonPath path;
  for (const common::CPoint& p : points)
    path.AddPoint(p.x, p.y, false);
  return path;
}

// AddPoints applies the rounding flag first and only then is the path turned by rotation degrees,
// so the turn acts on whatever AddPoints derived from the points.
CPolygonPath SurfacePolygonOf(const PointList& points, bool rounding, int32_t rotation) {
  CPolygonPath path;
  path.AddPoints(points, rounding);
  path.RotateDegrees(rotation);
  return path;
}

}  // namespace

// ---- ellipse and circle outlines ---------------------------------------------------

bool CSpriteSurface::DrawEllipseColor(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t r, int32_t g, int32_t b,
                                      int32_t lineWidth, int32_t rotation) {
  // Each outline method forwards to the free function of its family with *this as the drawing
  // target: the Color form carries r, g, b, the Alpha form only a, and the plain form both, with
  // line width and rotation passed through unchanged.
  return partsengine::DrawEllipsePixel(*this, x, y, rx, ry, r, g, b, lineWidth, rotation);
}

bool CSpriteSurface::DrawEllipseAlpha(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t a, int32_t lineWidth,
                                      int32_t rotation) {
  return partsengine::DrawEllipseAlphaOnly(*this, x, y, rx, ry, a, lineWidth, rotation);
}

// Colour and alpha travel together here; which channels are written depends on which of the three
// free functions is called, not on the argument values.
bool CSpriteSurface::DrawEllipse(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t r, int32_t g, int32_t b,
                                 int32_t a, int32_t lineWidth, int32_t rotation) {
  return partsengine::DrawEllipse(*this, x, y, rx, ry, r, g, b, a, lineWidth, rotation);
}

// The InRect forms describe the ellipse by x, y, width and height instead of radii; turning that
// box into an ellipse is done by the construction shape.
bool CSpriteSurface::DrawEllipseColorInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r,
                                            int32_t g, int32_t b, int32_t lineWidth, int32_t rotation) {
  return partsengine::DrawEllipseInRectPixel(*this, x, y, width, height, r, g, b, lineWidth, rotation);
}

bool CSpriteSurface::DrawEllipseAlphaInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t a,
                                            int32_t lineWidth, int32_t rotation) {
  return partsengine::DrawEllipseInRectAlphaOnly(*this, x, y, width, height, a, lineWidth, rotation);
}

bool CSpriteSurface::DrawEllipseInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r, int32_t g,
                                       int32_t b, int32_t a, int32_t lineWidth, int32_t rotation) {
  return partsengine::DrawEllipseInRect(*this, x, y, width, height, r, g, b, a, lineWidth, rotation);
}

// ---- ellipse and circle fills -------------------------------------------------------

bool CSpriteSurface::FillEllipseColor(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t r, int32_t g, int32_t b,
                                      int32_t rotation) {
  // Fills mirror the outlines without a line width; the same Color, Alpha and plain split applies.
  return partsengine::FillEllipsePixel(*this, x, y, rx, ry, r, g, b, rotation);
}

bool CSpriteSurface::FillEllipseAlpha(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t a, int32_t rotation) {
  return partsengine::FillEllipseAlphaOnly(*this, x, y, rx, ry, a, rotation);
}

bool CSpriteSurface::FillEllipse(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t r, int32_t g, int32_t b,
                                 int32_t a, int32_t rotation) {
  return partsengine::FillEllipse(*this, x, y, rx, ry, r, g, b, a, rotation);
}

// Box form of the fill; width and height go through unchanged, as for the outline InRect forms.
bool CSpriteSurface::FillEllipseColorInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r,
                                            int32_t g, int32_t b, int32_t rotation) {
  return partsengine::FillEllipseInRectPixel(*this, x, y, width, height, r, g, b, rotation);
}

bool CSpriteSurface::FillEllipseAlphaInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t a,
                                            int32_t rotation) {
  return partsengine::FillEllipseInRectAlphaOnly(*this, x, y, width, height, a, rotation);
}

bool CSpriteSurface::FillEllipseInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r, int32_t g,
                                       int32_t b, int32_t a, int32_t rotation) {
  return partsengine::FillEllipseInRect(*this, x, y, width, height, r, g, b, a, rotation);
}

// ---- sectors and arcs ---------------------------------------------------------------

bool CSpriteSurface::FillSectorColor(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t start, int32_t sweep,
                                     int32_t r, int32_t g, int32_t b, int32_t rotation) {
  // start and sweep pass through exactly as given; the Color form has no alpha channel, unlike
  // FillSector below.
  return partsengine::FillSectorPixel(*this, x, y, rx, ry, start, sweep, r, g, b, rotation);
}

bool CSpriteSurface::FillSector(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t start, int32_t sweep,
                                int32_t r, int32_t g, int32_t b, int32_t a, int32_t rotation) {
  return partsengine::FillSector(*this, x, y, rx, ry, start, sweep, r, g, b, a, rotation);
}

// Sector described by its box instead of radii, otherwise as FillSectorColor.
bool CSpriteSurface::FillSectorColorInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t start,
                                           int32_t sweep, int32_t r, int32_t g, int32_t b, int32_t rotation) {
  return partsengine::FillSectorInRectPixel(*this, x, y, width, height, start, sweep, r, g, b, rotation);
}

bool CSpriteSurface::FillSectorInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t start,
                                      int32_t sweep, int32_t r, int32_t g, int32_t b, int32_t a, int32_t rotation) {
  return partsengine::FillSectorInRect(*this, x, y, width, height, start, sweep, r, g, b, a, rotation);
}

bool CSpriteSurface::DrawArcColor(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t start, int32_t sweep,
                                  int32_t r, int32_t g, int32_t b, int32_t lineWidth, int32_t rounding,
                                  int32_t rotation) {
  // The integer rounding flag becomes a bool here: any non-zero value counts as set, so 1 and -1
  // behave alike.
  return partsengine::DrawArcPixel(*this, x, y, rx, ry, start, sweep, r, g, b, lineWidth, rounding != 0, rotation);
}

bool CSpriteSurface::DrawArc(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t start, int32_t sweep, int32_t r,
                             int32_t g, int32_t b, int32_t a, int32_t lineWidth, int32_t rounding, int32_t rotation) {
  return partsengine::DrawArc(*this, x, y, rx, ry, start, sweep, r, g, b, a, lineWidth, rounding != 0, rotation);
}

bool CSpriteSurface::DrawArcColorInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t start,
                                        int32_t sweep, int32_t r, int32_t g, int32_t b, int32_t lineWidth,
                                        int32_t rounding, int32_t rotation) {
  // Same rounding conversion for the box form of the arc.
  return partsengine::DrawArcInRectPixel(*this, x, y, width, height, start, sweep, r, g, b, lineWidth, rounding != 0,
                                         rotation);
}

bool CSpriteSurface::DrawArcInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t start, int32_t sweep,
                                   int32_t r, int32_t g, int32_t b, int32_t a, int32_t lineWidth, int32_t rounding,
                                   int32_t rotation) {
  return partsengine::DrawArcInRect(*this, x, y, width, height, start, sweep, r, g, b, a, lineWidth, rounding != 0,
                                    rotation);
}

bool CSpriteSurface::DrawArcCoverage(int32_t lineWidth, int32_t rotation, const CEllipsePointSet& points, double cx,
                                     double cy, double rx, double ry) {
  // Takes neither colour, alpha nor angles; the already built point set, with a real-valued centre
  // and radii, goes to AccumulateArc together with the line width and rotation.
  return partsengine::AccumulateArc(*this, lineWidth, rotation, points, cx, cy, rx, ry);
}

// ---- lines and polylines --------------------------------------------------------------

bool CSpriteSurface::DrawLineColor(int32_t r, int32_t g, int32_t b, int32_t lineWidth, int32_t startCap,
                                   int32_t endCap, double x0, double y0, double x1, double y1) {
  // Line ends are doubles, unlike the integer shapes above; in CLineShape only cap value 3 adds a
  // round disc at an end.
  return partsengine::DrawLineColor(*this, r, g, b, lineWidth, startCap, endCap, x0, y0, x1, y1);
}

bool CSpriteSurface::DrawLineAlpha(int32_t a, int32_t lineWidth, int32_t startCap, int32_t endCap, double x0,
                                   double y0, double x1, double y1) {
  return partsengine::DrawLineAlpha(*this, a, lineWidth, startCap, endCap, x0, y0, x1, y1);
}

bool CSpriteSurface::DrawLineColorAlpha(int32_t r, int32_t g, int32_t b, int32_t a, int32_t lineWidth,
                                        int32_t startCap, int32_t endCap, double x0, double y0, double x1,
                                        double y1) {
  return partsengine::DrawLineColorAlpha(*this, r, g, b, a, lineWidth, startCap, endCap, x0, y0, x1, y1);
}

bool CSpriteSurface::DrawLineMode4(int32_t lineWidth, int32_t startCap, int32_t endCap, const CCoverageMask* mask,
                                   double x0, double y0, double x1, double y1) {
  // No colour here: the mask, which CPolylineShape passes as null, limits the line's coverage, and
  // the stroke shapes call the free DrawLineMode4 between PrepareCoverage and FlushShape, so the
  // line adds to a buffer its caller flushes.
  return partsengine::DrawLineMode4(*this, lineWidth, startCap, endCap, mask, x0, y0, x1, y1);
}

bool CSpriteSurface::DrawPolylineColor(const PointList& points, int32_t r, int32_t g, int32_t b, int32_t, int32_t,
                                       int32_t, int32_t) {
  // Each polyline goes out as the one-pixel path of PolylineOf, built afresh per call.
  return partsengine::DrawPolylinePixel(*this, PolylineOf(points), r, g, b);
}

bool CSpriteSurface::DrawPolylineAlpha(const PointList& points, int32_t a, int32_t, int32_t, int32_t, int32_t) {
  return partsengine::DrawPolylineAlphaOnly(*this, PolylineOf(points), a);
}

bool CSpriteSurface::DrawPolylineColorAlpha(const PointList& points, int32_t r, int32_t g, int32_t b, int32_t a,
                                            int32_t, int32_t, int32_t, int32_t) {
  return partsengine::DrawPolylinePixelAlpha(*this, PolylineOf(points), r, g, b, a);
}

// ---- polygons and regions -------------------------------------------------------------

bool CSpriteSurface::FillPolygonColor(const PointList& points, int32_t r, int32_t g, int32_t b, bool rounding,
                                      int32_t rotation) {
  // Polygon fills convert the points with SurfacePolygonOf and then reuse the region fill of the
  // same mode, so a rotated polygon and a prebuilt region pass through the same code.
  return FillRegionColor(SurfacePolygonOf(points, rounding, rotation), r, g, b);
}

bool CSpriteSurface::FillPolygonAlpha(const PointList& points, int32_t a, bool rounding, int32_t rotation) {
  return FillRegionAlpha(SurfacePolygonOf(points, rounding, rotation), a);
}

bool CSpriteSurface::FillPolygon(const PointList& points, int32_t r, int32_t g, int32_t b, int32_t a, bool rounding,
                                 int32_t rotation) {
  return FillRegion(SurfacePolygonOf(points, rounding, rotation), r, g, b, a);
}

// Region fills take a finished path, so no rounding or rotation is applied here.
bool CSpriteSurface::FillRegionColor(const CPolygonPath& region, int32_t r, int32_t g, int32_t b) {
  return partsengine::FillRegionPixel(*this, region, r, g, b);
}

bool CSpriteSurface::FillRegionAlpha(const CPolygonPath& region, int32_t a) {
  return partsengine::FillRegionAlphaOnly(*this, region, a);
}

bool CSpriteSurface::FillRegion(const CPolygonPath& region, int32_t r, int32_t g, int32_t b, int32_t a) {
  return partsengine::FillRegion(*this, region, r, g, b, a);
}

// No colour or alpha: the mask goes to FillRegionValue, the same function AccumulateOutline in the
// stroke shapes uses to add outlines to the coverage buffer.
bool CSpriteSurface::FillRegionValue(const CPolygonPath& region, const CCoverageMask* mask) {
  return partsengine::FillRegionValue(*this, region, mask);
}

// ---- coverage buffer and bounds -------------------------------------------------------

bool CSpriteSurface::PrepareCoverage() { return partsengine::PrepareCoverage(*this); }

// The stroke shapes keep a fixed order: PrepareCoverage first, then outlines and discs accumulate,
// then FlushShape writes them in the given kCoverage mode with r, g, b, a, after which the buffer
// is cleared.
bool CSpriteSurface::FlushShape(int32_t mode, int32_t r, int32_t g, int32_t b, int32_t a) {
  return partsengine::FlushShape(*this, mode, r, g, b, a);
}

// The thin-line paths of the stroke shapes call this after drawing, because those lines bypass the
// coverage buffer and would otherwise leave the bounds unchanged.
void CSpriteSurface::ExtendBoundsByPoints(const CPolygonPath& region) { partsengine::ExtendBoundsByPoints(*this, region); }

}  // namespace partsengine
