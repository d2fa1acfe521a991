/*
 * Turns region fills, polygon fills, lines and one-pixel polylines into calls on the shape engine
 * for an IShapeTarget. Every region fill goes through FillRegionWith, which builds a CShapeWriter
 * in one writer mode and hands it to FillPolygonPath, wrapped by a coverage mask when one is
 * given. The polygon variants first build a path from an int32 span and rotate it. Lines and
 * polylines set up a CLineShape or CPolylineShape with colour and width, then rasterize in the
 * coverage mode whose channels match the entry point.
 */
#include "parts/construction/shapeentry.h"

#include "parts/construction/fillshapes.h"
#include "parts/construction/geometry.h"
#include "parts/construction/polygonpath.h"
#include "parts/construction/shapetarget.h"
#include "parts/construction/strokeshapes.h"

namespace partsengine {

namespace {

// Without a sprite, false is returned before any writer exists. With a mask, CMaskedOutput sits
// between FillPolygonPath and the writer, so every coverage passes the mask before the writer.
// Either way the fill is bounded by the target's width and height.
bool FillRegionWith(IShapeTarget& target, const CPolygonPath& path, EWriterMode mode, int r, int g, int b, int a,
                    const CCoverageMask* mask) {
  if (!target.HasSprite())
    return false;
  CShapeWriter writer(target, mode, r, g, b, a);
  if (mask != nullptr) {
    CMaskedOutput masked(*mask, writer);
    return FillPolygonPath(path, target.GetWidth(), target.GetHeight(), masked);
  }
  return FillPolygonPath(path, target.GetWidth(), target.GetHeight(), writer);
}

// Points are added first and rotated after, so RotateDegrees turns the finished outline; the
// rounding flag goes to AddPoints unchanged.
CPolygonPath PolygonOf(std::span<const int32_t> points, bool rounding, int rotation) {
  CPolygonPath path;
  path.AddPoints(MakePointList(points), rounding);
  path.RotateDegrees(rotation);
  return path;
}

// Returns a CLineShape bound to the target with every stroke field set; callers pass 0 for the
// channels their coverage mode does not use.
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

// The width is fixed at 1; mode is the coverage mode passed straight to Rasterize.
bool OnePixelPolyline(IShapeTarget& target, const CPolygonPath& path, int mode, int r, int g, int b, int a) {
  CPolylineShape polyline(&target);
  polyline.r = r;
  polyline.g = g;
  polyline.b = b;
  polyline.a = a;
  polyline.width = 1;
  return polyline.Rasterize(mode, path);
}

}  // namespace

// The four region fills differ only in writer mode and channels. kPixel passes alpha 0 and
// kAlphaOnly passes colour 0. kAccumulate passes no colour at all and is the only one that
// forwards a mask.
bool FillRegionPixel(IShapeTarget& target, const CPolygonPath& path, int r, int g, int b) {
  return FillRegionWith(target, path, EWriterMode::kPixel, r, g, b, 0, nullptr);
}

bool FillRegion(IShapeTarget& target, const CPolygonPath& path, int r, int g, int b, int a) {
  return FillRegionWith(target, path, EWriterMode::kPixelAlpha, r, g, b, a, nullptr);
}

bool FillRegionAlphaOnly(IShapeTarget& target, const CPolygonPath& path, int a) {
  return FillRegionWith(target, path, EWriterMode::kAlphaOnly, 0, 0, 0, a, nullptr);
}

bool FillRegionValue(IShapeTarget& target, const CPolygonPath& path, const CCoverageMask* mask) {
  return FillRegionWith(target, path, EWriterMode::kAccumulate, 0, 0, 0, 0, mask);
}

// The polygon fills rebuild the path on each call and then use the matching region fill, so the
// sprite check runs after the path is built.
bool FillPolygonPixel(IShapeTarget& target, std::span<const int32_t> points, int r, int g, int b, bool rounding,
                      int rotation) {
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

// No colour reaches this line: RasterizeMode4 gets only geometry, caps and the mask.
bool DrawLineMode4(IShapeTarget& target, int width, int startCap, int endCap, const CCoverageMask* mask, double x0,
                   double y0, double x1, double y1) {
  return CLineShape(&target).RasterizeMode4(x0, y0, x1, y1, width, startCap, endCap, mask);
}

bool DrawPolylinePixel(IShapeTarget& target, const CPolygonPath& path, int r, int g, int b) {
  return OnePixelPolyline(target, path, kCoverageColor, r, g, b, 0);
}

bool DrawPolylineAlphaOnly(IShapeTarget& target, const CPolygonPath& path, int a) {
  return OnePixelPolyline(target, path, kCoverageAlpha, 0, 0, 0, a);
}

bool DrawPolylinePixelAlpha(IShapeTarget& target, const CPolygonPath& path, int r, int g, int b, int a) {
  return OnePixelPolyline(target, path, kCoverageColorAlpha, r, g, b, a);
}

}  // namespace partsengine
