/*
 * Each public function draws one shape on a target by building a polygon path or a shape object,
 * filling in its colour and geometry, and calling its rasterizer with a writer mode or a coverage
 * mode; the function returns that rasterizer's result. The private helpers do the shared work.
 * PolygonOf and FillRegionWith carry point lists through a path into the region fill. Line and
 * OnePixelPolyline preset line shapes. CentreForm and RectForm turn integer arguments into an
 * SGeometry, which OutlineEllipse, FillEllipseWith and FillSectorWith consume. Arcs go straight to
 * CArcShape methods, which take the raw integer form.
 */
#include "parts/surface/shapeentry.h"

#include "parts/surface/ellipsepointset.h"
#include "parts/surface/fillshapes.h"
#include "parts/surface/geometry.h"
#include "parts/surface/outlineshapes.h"
#include "parts/surface/polygonpath.h"
#include "parts/surface/shapetarget.h"
#include "parts/surface/strokeshapes.h"

namespace partsengine {

namespace {

bool FillRegionWith(IShapeTarget& target, const CPolygonPath& path, EWriterMode mode, int r, int g, int b, int a,
                    const CCoverageMask* mask) {
  // With no texture, a region fill returns false and writes nothing; no writer or path walk is
  // made.
  if (!target.HasTexture())
    return false;
  CShapeWriter writer(target, mode, r, g, b, a);
  // A non-null mask wraps the writer, so every span the fill emits passes through the mask before
  // it reaches the writer. A null mask writes through the writer directly.
  if (mask != nullptr) {
    CMaskedOutput masked(*mask, writer);
    // The target's width and height bound the fill, so parts of the path outside the target are
    // not written.
    return FillPolygonPath(path, target.GetWidth(), target.GetHeight(), masked);
  }
  return FillPolygonPath(path, target.GetWidth(), target.GetHeight(), writer);
}

CPolygonPath PolygonOf(std::span<const int32_t> points, bool rounding, int rotation) {
  CPolygonPath path;
  // The flat span becomes a point list first. Rotation is applied after all points are added, so
  // it turns the whole closed path as one shape.
  path.AddPoints(MakePointList(points), rounding);
  path.RotateDegrees(rotation);
  return path;
}

// The line shape gets its colour, width and caps here, and is returned by value. Each caller then
// picks the coverage mode when it calls Rasterize with the end points.
CLineShape Line(IShapeTarget& target, int r, int g, int b, int a, int width, int startCap, int endCap) {
  CLineShape line(&target);
  line.r = r;
  line.g = g;
  line.b = b;
  line.a = a;
  line.width = width;
  line.startCap = startCap;
  line.endCap = endCap;
  return line;
}

// Width is fixed at 1 for every polyline entry point. The int mode is one of the coverage
// constants, not an EWriterMode.
bool OnePixelPolyline(IShapeTarget& target, const CPolygonPath& path, int mode, int r, int g, int b, int a) {
  CPolylineShape polyline(&target);
  polyline.r = r;
  polyline.g = g;
  polyline.b = b;
  polyline.a = a;
  polyline.width = 1;
  return polyline.Rasterize(mode, path);
}

// Centre and radii as doubles, the one geometry the ellipse, circle and sector helpers read.
struct SGeometry {
  double centreX;
  double centreY;
  double radiusX;
  double radiusY;
};

// Integer coordinates name a pixel, so the centre moves to that pixel's middle. For example, (10,
// 20, 5, 3) gives centre (10.5, 20.5) with radii 5 and 3.
SGeometry CentreForm(int x, int y, int rx, int ry) { return SGeometry{x + 0.5, y + 0.5, double(rx), double(ry)}; }

// Radii are half the sides and may be fractional. For example, (0, 0, 5, 4) gives radii 2.5 and
// 2.0 and centre (3.0, 2.5).
SGeometry RectForm(int x, int y, int w, int h) {
  const double rx = w * 0.5;
  const double ry = h * 0.5;
  return SGeometry{x + 0.5 + rx, y + 0.5 + ry, rx, ry};
}

// A circle outline when the radii are equal (the rotation unused), else an
// ellipse outline.
bool OutlineEllipse(IShapeTarget& target, const SGeometry& g, EWriterMode mode, int r, int gr, int b, int a,
                    int width, int rotation) {
  // One writer serves both branches, so the circle and the ellipse write in the same mode and
  // colour.
  CShapeWriter writer(target, mode, r, gr, b, a);
  // The exact double comparison is reliable because both radii are either whole ints or halves of
  // ints, and both are stored exactly.
  if (g.radiusX == g.radiusY) {
    CCircleOutlineShape circle(&target);
    circle.centreX = g.centreX;
    circle.centreY = g.centreY;
    circle.radius = g.radiusX;
    circle.r = r, circle.g = gr, circle.b = b, circle.a = a;
    circle.lineWidth = width;
    return circle.Rasterize(writer);
  }
  CEllipseOutlineShape ellipse(&target);
  ellipse.centreX = g.centreX;
  ellipse.centreY = g.centreY;
  ellipse.radiusX = g.radiusX;
  ellipse.radiusY = g.radiusY;
  ellipse.r = r, ellipse.g = gr, ellipse.b = b, ellipse.a = a;
  ellipse.lineWidth = width;
  ellipse.rotation = rotation;
  return ellipse.Rasterize(writer);
}

bool FillEllipseWith(IShapeTarget& target, const SGeometry& g, EWriterMode mode, int r, int gr, int b, int a,
                     int rotation) {
  CShapeWriter writer(target, mode, r, gr, b, a);
  // The same exact-radius choice as the outline, minus the line width.
  if (g.radiusX == g.radiusY) {
    CCircleFillShape circle(&target);
    circle.centreX = g.centreX;
    circle.centreY = g.centreY;
    circle.radius = g.radiusX;
    circle.r = r, circle.g = gr, circle.b = b, circle.a = a;
    return circle.Rasterize(writer);
  }
  CEllipseFillShape ellipse(&target);
  ellipse.centreX = g.centreX;
  ellipse.centreY = g.centreY;
  ellipse.radiusX = g.radiusX;
  ellipse.radiusY = g.radiusY;
  ellipse.r = r, ellipse.g = gr, ellipse.b = b, ellipse.a = a;
  ellipse.rotation = rotation;
  return ellipse.Rasterize(writer);
}

// Sectors use the sector shape even when the radii are equal; there is no circle shortcut as there
// is for ellipses. The start and sweep ints are passed unchanged.
bool FillSectorWith(IShapeTarget& target, const SGeometry& g, int start, int sweep, EWriterMode mode, int r, int gr,
                    int b, int a, int rotation) {
  CSectorFillShape sector(&target);
  sector.centreX = g.centreX;
  sector.centreY = g.centreY;
  sector.radiusX = g.radiusX;
  sector.radiusY = g.radiusY;
  sector.startAngle = start;
  sector.sweepAngle = sweep;
  sector.r = r, sector.g = gr, sector.b = b, sector.a = a;
  sector.rotation = rotation;
  // The writer is built only after the shape's fields are set. It gets the same colour and alpha
  // as the shape.
  CShapeWriter writer(target, mode, r, gr, b, a);
  return sector.Rasterize(writer);
}

}  // namespace

// Pixel mode takes no alpha, so 0 is passed; the same holds for every other Pixel entry below.
bool FillRegionPixel(IShapeTarget& target, const CPolygonPath& path, int r, int g, int b) {
  return FillRegionWith(target, path, EWriterMode::kPixel, r, g, b, 0, nullptr);
}

bool FillRegion(IShapeTarget& target, const CPolygonPath& path, int r, int g, int b, int a) {
  return FillRegionWith(target, path, EWriterMode::kPixelAlpha, r, g, b, a, nullptr);
}

// Alpha-only fills pass zero colour channels, which that mode does not use.
bool FillRegionAlphaOnly(IShapeTarget& target, const CPolygonPath& path, int a) {
  return FillRegionWith(target, path, EWriterMode::kAlphaOnly, 0, 0, 0, a, nullptr);
}

// Accumulate mode passes no colour or alpha. This is the only region fill that forwards a mask.
bool FillRegionValue(IShapeTarget& target, const CPolygonPath& path, const CCoverageMask* mask) {
  return FillRegionWith(target, path, EWriterMode::kAccumulate, 0, 0, 0, 0, mask);
}

bool FillPolygonPixel(IShapeTarget& target, std::span<const int32_t> points, int r, int g, int b, bool rounding,
                      int rotation) {
  // The temporary path lives until FillRegionPixel returns, so the fill never outlives its path.
  return FillRegionPixel(target, PolygonOf(points, rounding, rotation), r, g, b);
}

bool FillPolygon(IShapeTarget& target, std::span<const int32_t> points, int r, int g, int b, int a, bool rounding,
                 int rotation) {
  return FillRegion(target, PolygonOf(points, rounding, rotation), r, g, b, a);
}

bool FillPolygonAlphaOnly(IShapeTarget& target, std::span<const int32_t> points, int a, bool rounding,
                          int rotation) {
  return FillRegionAlphaOnly(target, PolygonOf(points, rounding, rotation), a);
}

bool DrawLineColor(IShapeTarget& target, int r, int g, int b, int width, int startCap, int endCap, double x0,
                   double y0, double x1, double y1) {
  // Colour-only lines pass alpha 0. Only the coverage constant differs among the three line
  // entries.
  return Line(target, r, g, b, 0, width, startCap, endCap).Rasterize(kCoverageColor, x0, y0, x1, y1);
}

bool DrawLineAlpha(IShapeTarget& target, int a, int width, int startCap, int endCap, double x0, double y0,
                   double x1, double y1) {
  return Line(target, 0, 0, 0, a, width, startCap, endCap).Rasterize(kCoverageAlpha, x0, y0, x1, y1);
}

bool DrawLineColorAlpha(IShapeTarget& target, int r, int g, int b, int a, int width, int startCap, int endCap,
                        double x0, double y0, double x1, double y1) {
  return Line(target, r, g, b, a, width, startCap, endCap).Rasterize(kCoverageColorAlpha, x0, y0, x1, y1);
}

bool DrawLineMode4(IShapeTarget& target, int width, int startCap, int endCap, const CCoverageMask* mask, double x0,
                   double y0, double x1, double y1) {
  // No colour is set on this line shape. Geometry, caps and mask go straight to RasterizeMode4
  // instead of through the Line helper.
  return CLineShape(&target).RasterizeMode4(x0, y0, x1, y1, width, startCap, endCap, mask);
}

// Polylines take a ready path, with no rounding or rotation step like the polygon fills have.
bool DrawPolylinePixel(IShapeTarget& target, const CPolygonPath& path, int r, int g, int b) {
  return OnePixelPolyline(target, path, kCoverageColor, r, g, b, 0);
}

bool DrawPolylineAlphaOnly(IShapeTarget& target, const CPolygonPath& path, int a) {
  return OnePixelPolyline(target, path, kCoverageAlpha, 0, 0, 0, a);
}

bool DrawPolylinePixelAlpha(IShapeTarget& target, const CPolygonPath& path, int r, int g, int b, int a) {
  return OnePixelPolyline(target, path, kCoverageColorAlpha, r, g, b, a);
}

bool DrawEllipsePixel(IShapeTarget& target, int x, int y, int rx, int ry, int r, int g, int b, int width,
                      int rotation) {
  // The centre-form outlines map the centre arguments through CentreForm and differ only in writer
  // mode.
  return OutlineEllipse(target, CentreForm(x, y, rx, ry), EWriterMode::kPixel, r, g, b, 0, width, rotation);
}

bool DrawEllipse(IShapeTarget& target, int x, int y, int rx, int ry, int r, int g, int b, int a, int width,
                 int rotation) {
  return OutlineEllipse(target, CentreForm(x, y, rx, ry), EWriterMode::kPixelAlpha, r, g, b, a, width, rotation);
}

bool DrawEllipseAlphaOnly(IShapeTarget& target, int x, int y, int rx, int ry, int a, int width, int rotation) {
  return OutlineEllipse(target, CentreForm(x, y, rx, ry), EWriterMode::kAlphaOnly, 0, 0, 0, a, width, rotation);
}

bool DrawEllipseInRectPixel(IShapeTarget& target, int x, int y, int w, int h, int r, int g, int b, int width,
                            int rotation) {
  // The rect-form outlines use RectForm, so equal sides, not equal radii arguments, select the
  // circle.
  return OutlineEllipse(target, RectForm(x, y, w, h), EWriterMode::kPixel, r, g, b, 0, width, rotation);
}

bool DrawEllipseInRect(IShapeTarget& target, int x, int y, int w, int h, int r, int g, int b, int a, int width,
                       int rotation) {
  return OutlineEllipse(target, RectForm(x, y, w, h), EWriterMode::kPixelAlpha, r, g, b, a, width, rotation);
}

bool DrawEllipseInRectAlphaOnly(IShapeTarget& target, int x, int y, int w, int h, int a, int width, int rotation) {
  return OutlineEllipse(target, RectForm(x, y, w, h), EWriterMode::kAlphaOnly, 0, 0, 0, a, width, rotation);
}

bool FillEllipsePixel(IShapeTarget& target, int x, int y, int rx, int ry, int r, int g, int b, int rotation) {
  // The ellipse fills mirror the outline entries, using the same forms and modes without a line
  // width.
  return FillEllipseWith(target, CentreForm(x, y, rx, ry), EWriterMode::kPixel, r, g, b, 0, rotation);
}

bool FillEllipse(IShapeTarget& target, int x, int y, int rx, int ry, int r, int g, int b, int a, int rotation) {
  return FillEllipseWith(target, CentreForm(x, y, rx, ry), EWriterMode::kPixelAlpha, r, g, b, a, rotation);
}

bool FillEllipseAlphaOnly(IShapeTarget& target, int x, int y, int rx, int ry, int a, int rotation) {
  return FillEllipseWith(target, CentreForm(x, y, rx, ry), EWriterMode::kAlphaOnly, 0, 0, 0, a, rotation);
}

bool FillEllipseInRectPixel(IShapeTarget& target, int x, int y, int w, int h, int r, int g, int b, int rotation) {
  return FillEllipseWith(target, RectForm(x, y, w, h), EWriterMode::kPixel, r, g, b, 0, rotation);
}

bool FillEllipseInRect(IShapeTarget& target, int x, int y, int w, int h, int r, int g, int b, int a, int rotation) {
  return FillEllipseWith(target, RectForm(x, y, w, h), EWriterMode::kPixelAlpha, r, g, b, a, rotation);
}

bool FillEllipseInRectAlphaOnly(IShapeTarget& target, int x, int y, int w, int h, int a, int rotation) {
  return FillEllipseWith(target, RectForm(x, y, w, h), EWriterMode::kAlphaOnly, 0, 0, 0, a, rotation);
}

bool FillSectorPixel(IShapeTarget& target, int x, int y, int rx, int ry, int start, int sweep, int r, int g, int b,
                     int rotation) {
  // The sector entries differ only in geometry form and writer mode; start and sweep are passed
  // unchanged.
  return FillSectorWith(target, CentreForm(x, y, rx, ry), start, sweep, EWriterMode::kPixel, r, g, b, 0, rotation);
}

bool FillSector(IShapeTarget& target, int x, int y, int rx, int ry, int start, int sweep, int r, int g, int b, int a,
                int rotation) {
  return FillSectorWith(target, CentreForm(x, y, rx, ry), start, sweep, EWriterMode::kPixelAlpha, r, g, b, a,
                        rotation);
}

bool FillSectorAlphaOnly(IShapeTarget& target, int x, int y, int rx, int ry, int start, int sweep, int a,
                         int rotation) {
  return FillSectorWith(target, CentreForm(x, y, rx, ry), start, sweep, EWriterMode::kAlphaOnly, 0, 0, 0, a,
                        rotation);
}

bool FillSectorInRectPixel(IShapeTarget& target, int x, int y, int w, int h, int start, int sweep, int r, int g,
                           int b, int rotation) {
  return FillSectorWith(target, RectForm(x, y, w, h), start, sweep, EWriterMode::kPixel, r, g, b, 0, rotation);
}

bool FillSectorInRect(IShapeTarget& target, int x, int y, int w, int h, int start, int sweep, int r, int g, int b,
                      int a, int rotation) {
  return FillSectorWith(target, RectForm(x, y, w, h), start, sweep, EWriterMode::kPixelAlpha, r, g, b, a, rotation);
}

bool FillSectorInRectAlphaOnly(IShapeTarget& target, int x, int y, int w, int h, int start, int sweep, int a,
                               int rotation) {
  return FillSectorWith(target, RectForm(x, y, w, h), start, sweep, EWriterMode::kAlphaOnly, 0, 0, 0, a, rotation);
}

bool DrawArcPixel(IShapeTarget& target, int x, int y, int rx, int ry, int start, int sweep, int r, int g, int b,
                  int width, bool rounded, int rotation) {
  // The arc entry points hand their integer form to CArcShape itself, so CentreForm and RectForm
  // are not used here.
  return CArcShape(&target).DrawPixel(x, y, rx, ry, start, sweep, r, g, b, width, rounded, rotation);
}

bool DrawArcInRectPixel(IShapeTarget& target, int x, int y, int w, int h, int start, int sweep, int r, int g, int b,
                        int width, bool rounded, int rotation) {
  return CArcShape(&target).DrawPixelInRect(x, y, w, h, start, sweep, r, g, b, width, rounded, rotation);
}

bool DrawArc(IShapeTarget& target, int x, int y, int rx, int ry, int start, int sweep, int r, int g, int b, int a,
             int width, bool rounded, int rotation) {
  return CArcShape(&target).DrawPixelAlpha(x, y, rx, ry, start, sweep, r, g, b, a, width, rounded, rotation);
}

bool DrawArcInRect(IShapeTarget& target, int x, int y, int w, int h, int start, int sweep, int r, int g, int b,
                   int a, int width, bool rounded, int rotation) {
  return CArcShape(&target).DrawPixelAlphaInRect(x, y, w, h, start, sweep, r, g, b, a, width, rounded, rotation);
}

bool AccumulateArc(IShapeTarget& target, int width, int rotation, const CEllipsePointSet& points, double centreX,
                   double centreY, double radiusX, double radiusY) {
  // Only the ring's width, rotation and ellipse are set. Colour stays unset, because accumulate
  // coverage writes no colour.
  CArcShape arc(&target);
  arc.lineWidth = width;
  arc.rotation = rotation;
  arc.centreX = centreX;
  arc.centreY = centreY;
  arc.radiusX = radiusX;
  arc.radiusY = radiusY;
  // The caller's point set drives the arc, so this call computes no points of its own.
  return arc.Rasterize(kCoverageAccumulate, points);
}

}  // namespace partsengine
