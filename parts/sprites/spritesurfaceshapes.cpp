// The anti-aliased shapes of the sprite surface holder.  The construction
// rasterisers compute which pixels a shape covers and how much; the holder
// converts the geometry and decides what a coverage does to a pixel.
//
// Direct shapes get a coverage sink that writes each pixel at once through
// the single-pixel operations; the sink captures one pointer to a record on
// the caller's stack, so it fits std::function's own storage and no shape
// allocates for it.  Buffered shapes (lines, arcs) go through the coverage
// buffer, which PrepareCoverage sizes and FlushShape writes.
#include <cmath>
#include <cstdint>

#include "graphics/sprites/sprite.h"
#include "parts/construction/shapes_standin.h"
#include "parts/sprites/spritesurface.h"

namespace partsengine {

namespace {

// What the sinks write with.
struct SPaint {
  // The holder whose single-pixel setters the sinks call; every caller in this file passes itself,
  // so a sink draws on the surface whose method built it.
  CSpriteSurface* target;
  // Channel values before coverage scaling; each sink reads only the channels its kind writes, so
  // callers put 0 in the others.
  int32_t r;
  int32_t g;
  int32_t b;
  int32_t a;
};

// Truncates toward zero, saturating at the ends of int32; NaN gives 0.
int32_t ToInt(double value) {
  // NaN is tested first because every comparison with NaN is false, so it would fall through to
  // the cast, and converting NaN to an integer is undefined.
  if (std::isnan(value))
    return 0;
  // Both bounds are exact doubles of the int32 ends; past them the cast would be undefined, so the
  // value saturates instead: 3e9 gives INT32_MAX and -1e10 gives INT32_MIN.
  if (value >= 2147483647.0)
    return INT32_MAX;
  if (value <= -2147483648.0)
    return INT32_MIN;
  // In range the cast drops the fraction toward zero: 2.9 gives 2 and -1.7 gives -1.
  return static_cast<int32_t>(value);
}

// value x coverage / 255, truncating; the setters clamp afterwards.
int32_t Scale(int32_t value, int coverage) { return static_cast<int32_t>(int64_t{value} * coverage / 255); }

// Scales all three colour channels by coverage and leaves the pixel's alpha alone: r = 200 at
// coverage 128 writes 200 * 128 / 255 = 100, and at coverage 255 writes 200. The lambda holds a
// reference to the caller's SPaint, so the paint must outlive the rasteriser call; each caller
// here keeps it as a local of the drawing method.
CoverageSink ColorSink(const SPaint& p) {
  return [&p](int x, int y, int c) { p.target->SetPixelColor(x, y, Scale(p.r, c), Scale(p.g, c), Scale(p.b, c)); };
}

// Writes only alpha, scaled by coverage; the pixel's colour channels are not touched.
CoverageSink AlphaSink(const SPaint& p) {
  return [&p](int x, int y, int c) { p.target->SetPixelAlpha(x, y, Scale(p.a, c)); };
}

// Writes the colour at full strength and lets coverage scale only alpha, so an edge pixel keeps
// its hue and only grows more transparent: a = 255 at coverage 64 gives alpha 64.
CoverageSink ColorAlphaSink(const SPaint& p) {
  return [&p](int x, int y, int c) { p.target->SetPixel(x, y, p.r, p.g, p.b, Scale(p.a, c)); };
}

// The rasterisers' geometry of the two argument forms.
struct SOval {
  // Centre in the rasterisers' continuous coordinates, where a pixel's centre lies at its index
  // plus 0.5.
  double cx;
  double cy;
  // Radii along the unrotated axes; equal radii send outlines and fills to the circle rasterisers.
  double rx;
  double ry;
};

// The centre pixel's index becomes its centre point: x = 10, y = 20, rx = ry = 5 gives centre
// (10.5, 20.5) with radius 5. Adding 0.5 makes the sum double arithmetic, so an x near INT32_MAX
// cannot overflow.
SOval CentreForm(int32_t x, int32_t y, int32_t rx, int32_t ry) { return SOval{x + 0.5, y + 0.5, double(rx), double(ry)}; }

// Reads x, y as the top-left of a width by height box and puts the centre in its middle: x = 2, y
// = 3, width 10, height 6 give rx 5, ry 3 and centre (7.5, 6.5); an odd width 7 gives rx 3.5 and a
// centre x of 6.0, on a pixel boundary.
SOval RectangleForm(int32_t x, int32_t y, int32_t width, int32_t height) {
  const double rx = width / 2.0;
  const double ry = height / 2.0;
  return SOval{x + 0.5 + rx, y + 0.5 + ry, rx, ry};
}

// Fails before rasterising when the holder has no texture. Equal radii go to the circle
// rasteriser, which takes no rotation because turning a circle about its centre changes nothing;
// any other pair goes to the ellipse rasteriser with the rotation.
bool Outline(CSpriteSurface& target, const SOval& o, int32_t lineWidth, int32_t rotation, const CoverageSink& sink) {
  if (!target.HasTexture())
    return false;
  // Exact comparison suffices: both forms derive the radii from integers, so equal inputs give
  // bit-equal doubles.
  if (o.rx == o.ry)
    return shapes::RasterizeCircleOutline(target, o.cx, o.cy, o.rx, lineWidth, sink);
  return shapes::RasterizeEllipseOutline(target, o.cx, o.cy, o.rx, o.ry, lineWidth, rotation, sink);
}

// The same texture check and circle-or-ellipse choice as Outline, without a line width.
bool Fill(CSpriteSurface& target, const SOval& o, int32_t rotation, const CoverageSink& sink) {
  if (!target.HasTexture())
    return false;
  if (o.rx == o.ry)
    return shapes::RasterizeCircleFill(target, o.cx, o.cy, o.rx, sink);
  return shapes::RasterizeEllipseFill(target, o.cx, o.cy, o.rx, o.ry, rotation, sink);
}

// No circle shortcut here: a sector always goes to the sector rasteriser with both radii, its
// start, sweep and rotation.
bool Sector(CSpriteSurface& target, const SOval& o, int32_t start, int32_t sweep, int32_t rotation,
            const CoverageSink& sink) {
  if (!target.HasTexture())
    return false;
  return shapes::RasterizeSectorFill(target, o.cx, o.cy, o.rx, o.ry, start, sweep, rotation, sink);
}

// Arcs take no sink: the mode and the raw channels go to the arc rasteriser, so only the paint's
// colour and alpha are read here and its target is not.
bool Arc(CSpriteSurface& target, int32_t mode, const SOval& o, int32_t start, int32_t sweep, const SPaint& p,
         int32_t lineWidth, int32_t rounding, int32_t rotation) {
  if (!target.HasTexture())
    return false;
  return shapes::RasterizeArc(target, mode, o.cx, o.cy, o.rx, o.ry, start, sweep, p.r, p.g, p.b, p.a, lineWidth,
                              rounding, rotation);
}

}  // namespace

// ===========================================================================
// Ellipse and circle outlines
// ===========================================================================

bool CSpriteSurface::DrawEllipseColor(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t r, int32_t g, int32_t b,
                                      int32_t lineWidth, int32_t rotation) {
  // Alpha is 0 because ColorSink never reads it.
  const SPaint paint{this, r, g, b, 0};
  return Outline(*this, CentreForm(x, y, rx, ry), lineWidth, rotation, ColorSink(paint));
}

bool CSpriteSurface::DrawEllipseAlpha(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t a, int32_t lineWidth,
                                      int32_t rotation) {
  // The colour channels are 0 because AlphaSink never reads them.
  const SPaint paint{this, 0, 0, 0, a};
  return Outline(*this, CentreForm(x, y, rx, ry), lineWidth, rotation, AlphaSink(paint));
}

bool CSpriteSurface::DrawEllipse(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t r, int32_t g, int32_t b,
                                 int32_t a, int32_t lineWidth, int32_t rotation) {
  const SPaint paint{this, r, g, b, a};
  return Outline(*this, CentreForm(x, y, rx, ry), lineWidth, rotation, ColorAlphaSink(paint));
}

bool CSpriteSurface::DrawEllipseColorInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r,
                                            int32_t g, int32_t b, int32_t lineWidth, int32_t rotation) {
  const SPaint paint{this, r, g, b, 0};
  // The InRect variants differ from their centre forms only in reading x, y, width, height as a
  // box through RectangleForm.
  return Outline(*this, RectangleForm(x, y, width, height), lineWidth, rotation, ColorSink(paint));
}

bool CSpriteSurface::DrawEllipseAlphaInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t a,
                                            int32_t lineWidth, int32_t rotation) {
  const SPaint paint{this, 0, 0, 0, a};
  return Outline(*this, RectangleForm(x, y, width, height), lineWidth, rotation, AlphaSink(paint));
}

bool CSpriteSurface::DrawEllipseInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r, int32_t g,
                                       int32_t b, int32_t a, int32_t lineWidth, int32_t rotation) {
  const SPaint paint{this, r, g, b, a};
  return Outline(*this, RectangleForm(x, y, width, height), lineWidth, rotation, ColorAlphaSink(paint));
}

// ===========================================================================
// Ellipse and circle fills
// ===========================================================================

bool CSpriteSurface::FillEllipseColor(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t r, int32_t g, int32_t b,
                                      int32_t rotation) {
  const SPaint paint{this, r, g, b, 0};
  return Fill(*this, CentreForm(x, y, rx, ry), rotation, ColorSink(paint));
}

bool CSpriteSurface::FillEllipseAlpha(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t a, int32_t rotation) {
  const SPaint paint{this, 0, 0, 0, a};
  return Fill(*this, CentreForm(x, y, rx, ry), rotation, AlphaSink(paint));
}

bool CSpriteSurface::FillEllipse(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t r, int32_t g, int32_t b,
                                 int32_t a, int32_t rotation) {
  const SPaint paint{this, r, g, b, a};
  return Fill(*this, CentreForm(x, y, rx, ry), rotation, ColorAlphaSink(paint));
}

bool CSpriteSurface::FillEllipseColorInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r,
                                            int32_t g, int32_t b, int32_t rotation) {
  const SPaint paint{this, r, g, b, 0};
  return Fill(*this, RectangleForm(x, y, width, height), rotation, ColorSink(paint));
}

bool CSpriteSurface::FillEllipseAlphaInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t a,
                                            int32_t rotation) {
  const SPaint paint{this, 0, 0, 0, a};
  return Fill(*this, RectangleForm(x, y, width, height), rotation, AlphaSink(paint));
}

bool CSpriteSurface::FillEllipseInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r, int32_t g,
                                       int32_t b, int32_t a, int32_t rotation) {
  const SPaint paint{this, r, g, b, a};
  return Fill(*this, RectangleForm(x, y, width, height), rotation, ColorAlphaSink(paint));
}

// ===========================================================================
// Sectors and arcs
// ===========================================================================

bool CSpriteSurface::FillSectorColor(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t start, int32_t sweep,
                                     int32_t r, int32_t g, int32_t b, int32_t rotation) {
  const SPaint paint{this, r, g, b, 0};
  return Sector(*this, CentreForm(x, y, rx, ry), start, sweep, rotation, ColorSink(paint));
}

bool CSpriteSurface::FillSector(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t start, int32_t sweep,
                                int32_t r, int32_t g, int32_t b, int32_t a, int32_t rotation) {
  const SPaint paint{this, r, g, b, a};
  return Sector(*this, CentreForm(x, y, rx, ry), start, sweep, rotation, ColorAlphaSink(paint));
}

bool CSpriteSurface::FillSectorColorInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t start,
                                           int32_t sweep, int32_t r, int32_t g, int32_t b, int32_t rotation) {
  const SPaint paint{this, r, g, b, 0};
  return Sector(*this, RectangleForm(x, y, width, height), start, sweep, rotation, ColorSink(paint));
}

bool CSpriteSurface::FillSectorInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t start,
                                      int32_t sweep, int32_t r, int32_t g, int32_t b, int32_t a, int32_t rotation) {
  const SPaint paint{this, r, g, b, a};
  return Sector(*this, RectangleForm(x, y, width, height), start, sweep, rotation, ColorAlphaSink(paint));
}

bool CSpriteSurface::DrawArcColor(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t start, int32_t sweep,
                                  int32_t r, int32_t g, int32_t b, int32_t lineWidth, int32_t rounding,
                                  int32_t rotation) {
  // kCoverageColor has the arc rasteriser write colour only, as ColorSink does for the direct
  // shapes.
  return Arc(*this, kCoverageColor, CentreForm(x, y, rx, ry), start, sweep, SPaint{this, r, g, b, 0}, lineWidth,
             rounding, rotation);
}

bool CSpriteSurface::DrawArc(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t start, int32_t sweep, int32_t r,
                             int32_t g, int32_t b, int32_t a, int32_t lineWidth, int32_t rounding, int32_t rotation) {
  return Arc(*this, kCoverageColorAlpha, CentreForm(x, y, rx, ry), start, sweep, SPaint{this, r, g, b, a},
             lineWidth, rounding, rotation);
}

bool CSpriteSurface::DrawArcColorInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t start,
                                        int32_t sweep, int32_t r, int32_t g, int32_t b, int32_t lineWidth,
                                        int32_t rounding, int32_t rotation) {
  return Arc(*this, kCoverageColor, RectangleForm(x, y, width, height), start, sweep, SPaint{this, r, g, b, 0},
             lineWidth, rounding, rotation);
}

bool CSpriteSurface::DrawArcInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t start, int32_t sweep,
                                   int32_t r, int32_t g, int32_t b, int32_t a, int32_t lineWidth, int32_t rounding,
                                   int32_t rotation) {
  return Arc(*this, kCoverageColorAlpha, RectangleForm(x, y, width, height), start, sweep, SPaint{this, r, g, b, a},
             lineWidth, rounding, rotation);
}

bool CSpriteSurface::DrawArcCoverage(int32_t lineWidth, int32_t rotation, int32_t start, int32_t sweep, double cx,
                                     double cy, double rx, double ry) {
  // The geometry arrives already in the rasteriser's doubles and goes straight into SOval,
  // skipping both forms; the accumulate mode carries no colour, so the paint is all zero and
  // rounding is 0.
  return Arc(*this, kCoverageAccumulate, SOval{cx, cy, rx, ry}, start, sweep, SPaint{this, 0, 0, 0, 0}, lineWidth,
             0, rotation);
}

// ===========================================================================
// Lines and polylines
// ===========================================================================

bool CSpriteSurface::DrawLineColor(int32_t r, int32_t g, int32_t b, int32_t lineWidth, int32_t startCap,
                                   int32_t endCap, double x0, double y0, double x1, double y1) {
  // A line also takes no sink: mode and channels pass through with no mask, and the alpha this
  // mode does not write is 0.
  return shapes::RasterizeLine(*this, kCoverageColor, r, g, b, 0, lineWidth, startCap, endCap, nullptr, x0, y0, x1,
                               y1);
}

bool CSpriteSurface::DrawLineAlpha(int32_t a, int32_t lineWidth, int32_t startCap, int32_t endCap, double x0,
                                   double y0, double x1, double y1) {
  return shapes::RasterizeLine(*this, kCoverageAlpha, 0, 0, 0, a, lineWidth, startCap, endCap, nullptr, x0, y0, x1,
                               y1);
}

bool CSpriteSurface::DrawLineColorAlpha(int32_t r, int32_t g, int32_t b, int32_t a, int32_t lineWidth,
                                        int32_t startCap, int32_t endCap, double x0, double y0, double x1,
                                        double y1) {
  return shapes::RasterizeLine(*this, kCoverageColorAlpha, r, g, b, a, lineWidth, startCap, endCap, nullptr, x0, y0,
                               x1, y1);
}

// The only line method that forwards the caller's mask; its accumulate mode carries no colour.
bool CSpriteSurface::DrawLineMode4(int32_t lineWidth, int32_t startCap, int32_t endCap, const CCoverageMask* mask,
                                   double x0, double y0, double x1, double y1) {
  return shapes::RasterizeLine(*this, kCoverageAccumulate, 0, 0, 0, 0, lineWidth, startCap, endCap, mask, x0, y0, x1,
                               y1);
}

bool CSpriteSurface::DrawPolylineColor(const PointList& points, int32_t r, int32_t g, int32_t b, int32_t, int32_t,
                                       int32_t, int32_t) {
  return shapes::RasterizePolyline(*this, kCoverageColor, r, g, b, 0, points);
}

bool CSpriteSurface::DrawPolylineAlpha(const PointList& points, int32_t a, int32_t, int32_t, int32_t, int32_t) {
  return shapes::RasterizePolyline(*this, kCoverageAlpha, 0, 0, 0, a, points);
}

bool CSpriteSurface::DrawPolylineColorAlpha(const PointList& points, int32_t r, int32_t g, int32_t b, int32_t a,
                                            int32_t, int32_t, int32_t, int32_t) {
  return shapes::RasterizePolyline(*this, kCoverageColorAlpha, r, g, b, a, points);
}

// ===========================================================================
// Polygons and regions
// ===========================================================================

bool CSpriteSurface::FillPolygonColor(const PointList& points, int32_t r, int32_t g, int32_t b, bool close,
                                      int32_t rotation) {
  // The points go into the path before the rotation, so the rotation applies to all of them; the
  // region fill then does the texture check.
  CPolygonPath path;
  path.AddPoints(points, close);
  path.RotateDegrees(rotation);
  return FillRegionColor(path, r, g, b);
}

bool CSpriteSurface::FillPolygonAlpha(const PointList& points, int32_t a, bool close, int32_t rotation) {
  CPolygonPath path;
  path.AddPoints(points, close);
  path.RotateDegrees(rotation);
  return FillRegionAlpha(path, a);
}

bool CSpriteSurface::FillPolygon(const PointList& points, int32_t r, int32_t g, int32_t b, int32_t a, bool close,
                                 int32_t rotation) {
  CPolygonPath path;
  path.AddPoints(points, close);
  path.RotateDegrees(rotation);
  return FillRegion(path, r, g, b, a);
}

bool CSpriteSurface::FillRegionColor(const CPolygonPath& region, int32_t r, int32_t g, int32_t b) {
  // Checked before the sink is built, so the polygon methods above fail here too when there is no
  // texture.
  if (!HasTexture())
    return false;
  const SPaint paint{this, r, g, b, 0};
  // No mask: the sink writes every covered pixel.
  return shapes::RasterizePolygonFill(*this, region, nullptr, ColorSink(paint));
}

bool CSpriteSurface::FillRegionAlpha(const CPolygonPath& region, int32_t a) {
  if (!HasTexture())
    return false;
  const SPaint paint{this, 0, 0, 0, a};
  return shapes::RasterizePolygonFill(*this, region, nullptr, AlphaSink(paint));
}

bool CSpriteSurface::FillRegion(const CPolygonPath& region, int32_t r, int32_t g, int32_t b, int32_t a) {
  if (!HasTexture())
    return false;
  const SPaint paint{this, r, g, b, a};
  return shapes::RasterizePolygonFill(*this, region, nullptr, ColorAlphaSink(paint));
}

// Instead of writing pixels, adds each coverage value into the holder's coverage buffer under the
// caller's mask, so overlapping regions accumulate and nothing reaches the texture until
// FlushShape.
bool CSpriteSurface::FillRegionValue(const CPolygonPath& region, const CCoverageMask* mask) {
  if (!HasTexture())
    return false;
  // The lambda captures this pointer instead of a paint record; m_coverage is a member, so it
  // lives as long as the holder.
  CCoverageBuffer* coverage = &m_coverage;
  return shapes::RasterizePolygonFill(*this, region, mask,
                                      [coverage](int x, int y, int c) { coverage->Add(x, y, c); });
}

// ===========================================================================
// Coverage buffer and bounds
// ===========================================================================

bool CSpriteSurface::PrepareCoverage() { return m_coverage.Resize(GetWidth(), GetHeight()); }

// Accepts only modes from kCoverageColor to kCoverageColorAlpha and a buffer that has cells;
// either failure returns false before the texture is fetched.
bool CSpriteSurface::FlushShape(int32_t mode, int32_t r, int32_t g, int32_t b, int32_t a) {
  if (mode < kCoverageColor || mode > kCoverageColorAlpha || !m_coverage.HasCells())
    return false;
  // A null writable texture fails as well, after the checks above.
  common::CInterfacePtr<ISurface> texture = GetWritableTexture();
  if (texture.IsNull())
    return false;
  bool flushed = false;
  switch (mode) {
    case kCoverageColor: flushed = m_coverage.FlushColor(r, g, b, texture); break;
    case kCoverageAlpha: flushed = m_coverage.FlushAlpha(a, texture); break;
    // Any in-range mode other than colour or alpha takes the colour-and-alpha flush.
    default: flushed = m_coverage.FlushColorAlpha(r, g, b, a, texture); break;
  }
  const CPixelBounds& touched = m_coverage.GetTouched();
  // The drawn bounds grow by the touched box's two corners only when the flush succeeded and
  // touched something, so a failed or empty flush leaves them as they were.
  if (flushed && !touched.IsEmpty()) {
    m_drawnBounds.Include(touched.left, touched.top);
    m_drawnBounds.Include(touched.right, touched.bottom);
  }
  return flushed;
}

// Visits only indices present in both xs and ys, so extra coordinates on the longer side are
// ignored; ToInt includes 3.9 as 3, -0.5 as 0 and 1e12 as INT32_MAX.
void CSpriteSurface::ExtendBoundsByPoints(const CPolygonPath& region) {
  for (size_t i = 0; i < region.xs.size() && i < region.ys.size(); ++i)
    m_drawnBounds.Include(ToInt(region.xs[i]), ToInt(region.ys[i]));
}

}  // namespace partsengine
