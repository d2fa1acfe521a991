// The drawing operations of a target that the shapes and the steps call:
// one call makes one shape with its writer or coverage mode and draws it.
// The sprite surface holder forwards its shape operations here with itself
// as the target.
//
// Geometry of the centre and rectangle forms: a centre form (x, y, rx, ry)
// draws about the pixel centre (x + 0.5, y + 0.5); a rectangle form (x, y,
// width, height) has radii width / 2 and height / 2 (doubles) and the
// centre (x + 0.5 + width / 2, y + 0.5 + height / 2).  Ellipse outlines and
// fills with equal radii (or sides) are circles and ignore the rotation.
#pragma once

#include <cstdint>
#include <span>

namespace partsengine {

class CCoverageMask;
class CEllipsePointSet;
class CPolygonPath;
class IShapeTarget;

// ---- regions and polygons (direct writers; Value: into the coverage buffer) ----
bool FillRegionPixel(IShapeTarget& target, const CPolygonPath& path, int r, int g, int b);
bool FillRegion(IShapeTarget& target, const CPolygonPath& path, int r, int g, int b, int a);
bool FillRegionAlphaOnly(IShapeTarget& target, const CPolygonPath& path, int a);
bool FillRegionValue(IShapeTarget& target, const CPolygonPath& path, const CCoverageMask* mask);
// The flat point list as a closed path (corners chamfered when rounding is
// set), turned about its box's centre, then the region fill.
bool FillPolygonPixel(IShapeTarget& target, std::span<const int32_t> points, int r, int g, int b, bool rounding,
                      int rotation);
bool FillPolygon(IShapeTarget& target, std::span<const int32_t> points, int r, int g, int b, int a, bool rounding,
                 int rotation);
bool FillPolygonAlphaOnly(IShapeTarget& target, std::span<const int32_t> points, int a, bool rounding, int rotation);

// ---- lines and one-pixel polylines (buffered) -------------------------------------
bool DrawLineColor(IShapeTarget& target, int r, int g, int b, int width, int startCap, int endCap, double x0,
                   double y0, double x1, double y1);
bool DrawLineAlpha(IShapeTarget& target, int a, int width, int startCap, int endCap, double x0, double y0,
                   double x1, double y1);
bool DrawLineColorAlpha(IShapeTarget& target, int r, int g, int b, int a, int width, int startCap, int endCap,
                        double x0, double y0, double x1, double y1);
bool DrawLineMode4(IShapeTarget& target, int width, int startCap, int endCap, const CCoverageMask* mask, double x0,
                   double y0, double x1, double y1);
bool DrawPolylinePixel(IShapeTarget& target, const CPolygonPath& path, int r, int g, int b);
bool DrawPolylineAlphaOnly(IShapeTarget& target, const CPolygonPath& path, int a);
bool DrawPolylinePixelAlpha(IShapeTarget& target, const CPolygonPath& path, int r, int g, int b, int a);

// ---- circle and ellipse outlines, in the modes Pixel, PixelAlpha, AlphaOnly -------
bool DrawEllipsePixel(IShapeTarget& target, int x, int y, int rx, int ry, int r, int g, int b, int width,
                      int rotation);
bool DrawEllipse(IShapeTarget& target, int x, int y, int rx, int ry, int r, int g, int b, int a, int width,
                 int rotation);
bool DrawEllipseAlphaOnly(IShapeTarget& target, int x, int y, int rx, int ry, int a, int width, int rotation);
bool DrawEllipseInRectPixel(IShapeTarget& target, int x, int y, int w, int h, int r, int g, int b, int width,
                            int rotation);
bool DrawEllipseInRect(IShapeTarget& target, int x, int y, int w, int h, int r, int g, int b, int a, int width,
                       int rotation);
bool DrawEllipseInRectAlphaOnly(IShapeTarget& target, int x, int y, int w, int h, int a, int width, int rotation);

// ---- filled ellipses and sectors -------------------------------------------------------
bool FillEllipsePixel(IShapeTarget& target, int x, int y, int rx, int ry, int r, int g, int b, int rotation);
bool FillEllipse(IShapeTarget& target, int x, int y, int rx, int ry, int r, int g, int b, int a, int rotation);
bool FillEllipseAlphaOnly(IShapeTarget& target, int x, int y, int rx, int ry, int a, int rotation);
bool FillEllipseInRectPixel(IShapeTarget& target, int x, int y, int w, int h, int r, int g, int b, int rotation);
bool FillEllipseInRect(IShapeTarget& target, int x, int y, int w, int h, int r, int g, int b, int a, int rotation);
bool FillEllipseInRectAlphaOnly(IShapeTarget& target, int x, int y, int w, int h, int a, int rotation);
bool FillSectorPixel(IShapeTarget& target, int x, int y, int rx, int ry, int start, int sweep, int r, int g, int b,
                     int rotation);
bool FillSector(IShapeTarget& target, int x, int y, int rx, int ry, int start, int sweep, int r, int g, int b, int a,
                int rotation);
bool FillSectorAlphaOnly(IShapeTarget& target, int x, int y, int rx, int ry, int start, int sweep, int a,
                         int rotation);
bool FillSectorInRectPixel(IShapeTarget& target, int x, int y, int w, int h, int start, int sweep, int r, int g,
                           int b, int rotation);
bool FillSectorInRect(IShapeTarget& target, int x, int y, int w, int h, int start, int sweep, int r, int g, int b,
                      int a, int rotation);
bool FillSectorInRectAlphaOnly(IShapeTarget& target, int x, int y, int w, int h, int start, int sweep, int a,
                               int rotation);

// ---- arcs (buffered) -------------------------------------------------------------------
bool DrawArcPixel(IShapeTarget& target, int x, int y, int rx, int ry, int start, int sweep, int r, int g, int b,
                  int width, bool rounded, int rotation);
bool DrawArcInRectPixel(IShapeTarget& target, int x, int y, int w, int h, int start, int sweep, int r, int g, int b,
                        int width, bool rounded, int rotation);
bool DrawArc(IShapeTarget& target, int x, int y, int rx, int ry, int start, int sweep, int r, int g, int b, int a,
             int width, bool rounded, int rotation);
bool DrawArcInRect(IShapeTarget& target, int x, int y, int w, int h, int start, int sweep, int r, int g, int b,
                   int a, int width, bool rounded, int rotation);
// The ring of an arc over a point set its caller prepared, into the coverage
// buffer only (no rounded ends, no sizing or flushing).
bool AccumulateArc(IShapeTarget& target, int width, int rotation, const CEllipsePointSet& points, double centreX,
                   double centreY, double radiusX, double radiusY);

}  // namespace partsengine
