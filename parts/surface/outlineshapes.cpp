/*
 * Rasterises circle and ellipse outlines, elliptic arcs and sector outlines from 8 x 8 sampled
 * coverage. Circle and ellipse outlines walk their box once and hand each position's ring coverage
 * straight to the output. Arcs and sectors first run PrepareSet, which fills an ellipse point set,
 * turns it with the rotation and moves the shape's centre to the set's. An arc then writes its
 * ring directly to the surface when no pixel can be reached twice. Otherwise it adds the ring and
 * its rounded-end discs to the target's coverage buffer, flushes the buffer in the chosen mode and
 * clears it. Sector outlines draw one-pixel polylines below width 2; from width 2 up they
 * accumulate the arc and a stroke of the two radii, cut at the outer edge.
 */
#include "parts/surface/outlineshapes.h"

#include <algorithm>
#include <cmath>

#include "parts/surface/ellipsepointset.h"
#include "parts/surface/fillshapes.h"
#include "parts/surface/geometry.h"
#include "parts/surface/polygonpath.h"
#include "parts/surface/regionwalk.h"
#include "parts/surface/ringsampler.h"
#include "parts/surface/shapeentry.h"
#include "parts/surface/shapetarget.h"
#include "parts/surface/strokeshapes.h"

namespace partsengine {

namespace {

// Centre and radii, or a rectangle (halves as doubles).
template <class Shape>
void SetCentreForm(Shape& s, int x, int y, int rx, int ry) {
  // The half-pixel offset puts the centre in the middle of pixel (x, y): x = 10 gives 10.5.
  s.centreX = x + 0.5;
  s.centreY = y + 0.5;
  s.radiusX = rx;
  s.radiusY = ry;
}

template <class Shape>
void SetRectForm(Shape& s, int x, int y, int w, int h) {
  // Rectangle form: w = 9 gives radius 4.5 and centre x + 0.5 + 4.5 = x + 5.
  s.radiusX = w * 0.5;
  s.radiusY = h * 0.5;
  s.centreX = x + 0.5 + s.radiusX;
  s.centreY = y + 0.5 + s.radiusY;
}

template <class Shape>
void SetAngles(Shape& s, int start, int sweep, int width, int rotation) {
  s.startAngle = start;
  s.sweepAngle = sweep;
  s.lineWidth = width;
  s.rotation = rotation;
}

// The point set traced for an arc (kind 1) or a sector (kind 2); untraced
// (centre and range only) when the caller needs no point and there is no
// rotation to turn about their box.
template <class Shape>
bool PrepareSet(Shape& s, CEllipsePointSet& set, int kind, bool trace = true) {
  // The negated comparisons reject NaN radii as well as zero and negative ones.
  if (!HoldsSurface(s.target) || !(s.radiusX > 0.0) || !(s.radiusY > 0.0))
    return false;
  set.ResizeQuadrants();
  set.SetKind(kind);
  set.SetAngles(s.startAngle, s.sweepAngle);
  const double turn = DegreesToRadians(s.rotation);
  // With no point needed and a zero turn, Place sets only centre and range and skips the trace. A
  // non-zero turn always traces, since Rotate turns the points about their box.
  if (!(trace || turn != 0.0 ? set.Generate(s.centreX, s.centreY, s.radiusX, s.radiusY)
                             : set.Place(s.centreX, s.centreY, s.radiusX, s.radiusY)))
    return false;
  // Rotate can move the centre; the shape takes the set's centre so later walks, masks and radii
  // are centred where the set is.
  set.Rotate(turn);
  s.centreX = set.GetCentreX();
  s.centreY = set.GetCentreY();
  // The angles are set again with the rotation added to the start, after the trace used the
  // unturned start. The int64 sum saturates: rotation 2147483647 with start 10 gives 2147483647,
  // not a wrapped value.
  set.SetAngles(SaturateToInt(int64_t{s.rotation} + s.startAngle), s.sweepAngle);
  return true;
}

}  // namespace

// ---- circle and ellipse outlines ----------------------------------------------------------

bool CCircleOutlineShape::Rasterize(CoverageSink sink) {
  // CSinkOutput adapts the callback sink, so both overloads share one walk.
  CSinkOutput out(sink);
  return Rasterize(out);
}

bool CCircleOutlineShape::Rasterize(CCoverageOutput& out) {
  if (!HoldsSurface(target) || !(radius > 0.0))
    return false;
  const double h = lineWidth * 0.5;
  // The inner radius clamps at 0, so a line wider than the diameter fills the disc: radius 3 and
  // width 10 give inner 0 and outer 8.
  const double inner = std::max(radius - h, 0.0);
  const double outer = radius + h;
  const double inner2 = inner * inner;
  const double outer2 = outer * outer;
  const SWalkAxis rows = MakeStepAxis(centreY - radius - h, centreY + radius + h, centreY, target->GetHeight());
  const SWalkAxis cols = MakeStepAxis(centreX - radius - h, centreX + radius + h, centreX, target->GetWidth());
  // The circle passes its ring as an unrotated ellipse (cosine 1, sine 0) with equal radii.
  const SRingRegion region = MakeRingRegion(outer, outer, inner, inner, 1.0, 0.0, std::fabs(outer) + 1.0);
  // Squared radii let the exact test compare squared distances per sample.
  auto exact = [inner2, outer2](double dx, double dy) { return CircleRingCoverage(dx, dy, inner2, outer2); };
  // No angle range is filled in here, unlike the arc's walk, so the ring is not cut.
  WalkRegion(rows, cols, region, exact, SAngleFilter(), out);
  return true;
}

bool CEllipseOutlineShape::Rasterize(CoverageSink sink) {
  CSinkOutput out(sink);
  return Rasterize(out);
}

bool CEllipseOutlineShape::Rasterize(CCoverageOutput& out) {
  if (!HoldsSurface(target) || !(radiusX > 0.0) || !(radiusY > 0.0))
    return false;
  // Theta is 360 - rotation reduced into 0..359 degrees: rotation 30 gives 330 degrees, which
  // turns the ellipse clockwise on screen.
  const double theta = AxisAngle(rotation);
  const double cosine = std::cos(theta);
  const double sine = std::sin(theta);
  const double h = lineWidth * 0.5;
  const double irx = std::max(radiusX - h, 0.0);
  const double iry = std::max(radiusY - h, 0.0);
  const double orx = radiusX + h;
  const double ory = radiusY + h;
  // The walk is a square of n = trunc(2 half) positions per axis. For example, radii 10 and 4 with
  // width 2 give half 11 and n 22.
  const double half = std::max(orx, ory);
  const int64_t n = TruncToCount(2.0 * half);
  // A walk of no positions (half below 0.5) draws nothing but still reports success.
  if (n <= 0)
    return true;
  const SWalkAxis rows = MakeCentredAxis(centreY, half, n, target->GetHeight());
  const SWalkAxis cols = MakeCentredAxis(centreX, half, n, target->GetWidth());
  const SRingRegion region = MakeRingRegion(orx, ory, irx, iry, cosine, sine, half + 1.0);
  auto exact = [=](double dx, double dy) { return EllipseRingCoverage(dx, dy, irx, iry, orx, ory, cosine, sine); };
  WalkRegion(rows, cols, region, exact, SAngleFilter(), out);
  return true;
}

// ---- arcs ---------------------------------------------------------------------------------

bool CArcShape::DrawPixel(int x, int y, int rx, int ry, int start, int sweep, int red, int green, int blue,
                          int width, bool rounded, int turn) {
  SetCentreForm(*this, x, y, rx, ry);
  SetAngles(*this, start, sweep, width, turn);
  // Colours are stored unclamped; the direct writer clamps them with ClampByte, and FlushShape
  // receives them as stored.
  r = red, g = green, b = blue, roundedEnds = rounded;
  return Draw(kCoverageColor);
}

bool CArcShape::DrawPixelInRect(int x, int y, int w, int h, int start, int sweep, int red, int green, int blue,
                                int width, bool rounded, int turn) {
  SetRectForm(*this, x, y, w, h);
  SetAngles(*this, start, sweep, width, turn);
  r = red, g = green, b = blue, roundedEnds = rounded;
  return Draw(kCoverageColor);
}

bool CArcShape::DrawAlphaOnly(int x, int y, int rx, int ry, int start, int sweep, int alpha, int width,
                              bool rounded, int turn) {
  SetCentreForm(*this, x, y, rx, ry);
  SetAngles(*this, start, sweep, width, turn);
  a = alpha, roundedEnds = rounded;
  return Draw(kCoverageAlpha);
}

bool CArcShape::DrawAlphaOnlyInRect(int x, int y, int w, int h, int start, int sweep, int alpha, int width,
                                    bool rounded, int turn) {
  SetRectForm(*this, x, y, w, h);
  SetAngles(*this, start, sweep, width, turn);
  a = alpha, roundedEnds = rounded;
  return Draw(kCoverageAlpha);
}

bool CArcShape::DrawPixelAlpha(int x, int y, int rx, int ry, int start, int sweep, int red, int green, int blue,
                               int alpha, int width, bool rounded, int turn) {
  SetCentreForm(*this, x, y, rx, ry);
  SetAngles(*this, start, sweep, width, turn);
  r = red, g = green, b = blue, a = alpha, roundedEnds = rounded;
  return Draw(kCoverageColorAlpha);
}

bool CArcShape::DrawPixelAlphaInRect(int x, int y, int w, int h, int start, int sweep, int red, int green,
                                     int blue, int alpha, int width, bool rounded, int turn) {
  SetRectForm(*this, x, y, w, h);
  SetAngles(*this, start, sweep, width, turn);
  r = red, g = green, b = blue, a = alpha, roundedEnds = rounded;
  return Draw(kCoverageColorAlpha);
}

bool CArcShape::Draw(int mode) {
  CEllipsePointSet points;
  // Only rounded ends take the traced end points.
  if (!PrepareSet(*this, points, CEllipsePointSet::kArc, roundedEnds && lineWidth >= 2))
    return false;
  return Rasterize(mode, points);
}

// Prepare always traces the points, unlike Draw, which traces only when rounded ends need the end
// points.
bool CArcShape::Prepare(CEllipsePointSet& points) { return PrepareSet(*this, points, CEllipsePointSet::kArc); }

namespace {

// The writer mode that puts a shape's coverage on the target's surface as
// flushing it from the coverage buffer would (same bytes, same drawn
// bounds); false where only the buffer does it that way.
bool DirectWriterMode(IShapeTarget& target, int mode, EWriterMode& direct) {
  const common::CInterfacePtr<ISurface> surface = target.GetWritableTexture();
  ISurface* s = surface.Get();
  // Direct writing needs a 32-bit surface at least as large as the target; anything else returns
  // false and the coverage goes through the buffer.
  if (s == nullptr || s->GetBitsPerPixel() != 32 || s->GetWidth() < target.GetWidth() ||
      s->GetHeight() < target.GetHeight())
    return false;
  if (mode == kCoverageColor) {
    direct = EWriterMode::kPixel;
    return true;
  }
  // Alpha-only needs the surface's alpha channel; without one the buffered path is used.
  if (mode == kCoverageAlpha && s->HasAlpha()) {
    direct = EWriterMode::kAlphaOnly;
    return true;
  }
  if (mode == kCoverageColorAlpha) {
    // ColorAlpha on a surface without alpha is written as plain pixels.
    direct = s->HasAlpha() ? EWriterMode::kPixelAlpha : EWriterMode::kPixel;
    return true;
  }
  return false;
}

// No two kept positions of the axis fall on one pixel (positions truncate
// toward zero, so one in (-1, 0) shares pixel 0 with the next).
bool PixelsApart(const SWalkAxis& axis) {
  if (axis.Empty())
    return true;
  // Only the first two kept positions are checked for (-1, 0). After that the pixel span must
  // equal the position span: positions 0..9 on pixels 5..14 pass, but two positions on one pixel
  // leave the span one short.
  for (int64_t k = axis.first; k <= axis.last && k <= axis.first + 1; ++k) {
    const double p = axis.Position(k);
    if (p > -1.0 && p < 0.0)
      return false;
  }
  return int64_t{axis.Pixel(axis.last)} - axis.Pixel(axis.first) == axis.last - axis.first;
}

}  // namespace

bool CArcShape::Rasterize(int mode, const CEllipsePointSet& points) {
  // Accumulate mode only adds to a buffer the caller owns, with no prepare, flush or clear here.
  const bool own = mode != kCoverageAccumulate;
  if (own && !PrepareCoverage(*target))
    return false;
  // A ring without rounded ends gives every pixel once: it goes straight to
  // the surface.
  EWriterMode direct = EWriterMode::kPixel;
  // Rounded ends overlap the ring and would reach pixels twice, so they always take the buffered
  // path.
  if (own && !(roundedEnds && lineWidth >= 2) && DirectWriterMode(*target, mode, direct)) {
    CShapeWriter writer(*target, direct, ClampByte(r), ClampByte(g), ClampByte(b), ClampByte(a));
    // WalkRing with apart set returns false before writing anything when positions share a pixel,
    // and the buffered path then runs. On success the prepared buffer is cleared just as a flush
    // would leave it.
    if (WalkRing(points, writer, true)) {
      target->GetCoverageBuffer().Clear();
      return true;
    }
  }
  // AddRoundedEnd returns at once without rounded ends or below width 2, so these calls add discs
  // only when Draw traced the end points.
  RasterizeRing(points);
  AddRoundedEnd(points.GetStartPointX(), points.GetStartPointY());
  AddRoundedEnd(points.GetEndPointX(), points.GetEndPointY());
  if (!own)
    return true;
  // The buffer is cleared after the flush so the next shape starts from empty coverage.
  FlushShape(*target, mode, r, g, b, a);
  target->GetCoverageBuffer().Clear();
  return true;
}

// The ring about the (moved) centre, one direction test per position
// against the set's range: the ends are cut along rays in whole pixels.
void CArcShape::RasterizeRing(const CEllipsePointSet& points) {
  // An accumulate writer with zero colour puts only coverage into the buffer, where overlaps sum.
  CShapeWriter buffer(*target, EWriterMode::kAccumulate, 0, 0, 0, 0);
  WalkRing(points, buffer, false);
}

bool CArcShape::WalkRing(const CEllipsePointSet& points, CCoverageOutput& out, bool apart) {
  const double theta = AxisAngle(rotation);
  const double cosine = std::cos(theta);
  const double sine = std::sin(theta);
  const double h = lineWidth * 0.5;
  const double irx = std::max(radiusX - h, 0.0);
  const double iry = std::max(radiusY - h, 0.0);
  const double orx = radiusX + h;
  const double ory = radiusY + h;
  const double half = std::max(orx, ory);
  const int64_t n = TruncToCount(2.0 * half);
  if (n <= 0)
    return true;
  const SWalkAxis rows = MakeCentredAxis(centreY, half, n, target->GetHeight());
  const SWalkAxis cols = MakeCentredAxis(centreX, half, n, target->GetWidth());
  // Both axes are checked before anything is written, so a false return leaves out untouched.
  if (apart && !(PixelsApart(rows) && PixelsApart(cols)))
    return false;
  const SRingRegion region = MakeRingRegion(orx, ory, irx, iry, cosine, sine, half + 1.0);
  // The direction filter uses the set's moved centre and its range, which already includes the
  // rotation.
  SAngleFilter angle;
  angle.active = true;
  angle.centreX = points.GetCentreX();
  angle.centreY = points.GetCentreY();
  angle.start = points.GetRangeStart();
  angle.end = points.GetRangeEnd();
  // Rotation 0, or any multiple of 360, reduces theta to 0 and gives exactly cosine 1 and sine 0.
  // That allows the axis-aligned walk; if it returns false, the general walk below runs instead.
  if (cosine == 1.0 && sine == 0.0 && WalkAxisRing(rows, cols, irx, iry, orx, ory, angle, out))
    return true;
  auto samples = [=](double dx, double dy) { return EllipseRingCoverage(dx, dy, irx, iry, orx, ory, cosine, sine); };
  // The same sampler is captured by reference in exact and passed to WalkRegion, so the walk and
  // the coverage calls use one instance.
  CRingRowSampler sampler(orx, ory, irx, iry, cosine, sine, half + 1.0);
  auto exact = [&](double dx, double dy) { return sampler.Coverage(dx, dy, samples); };
  WalkRegion(rows, cols, region, exact, angle, out, &sampler);
  return true;
}

void CArcShape::AddRoundedEnd(double x, double y) {
  if (!roundedEnds || lineWidth < 2)
    return;
  const double h = lineWidth * 0.5;
  const double theta = AxisAngle(rotation);
  // The mask is the outline ring itself, so each disc adds only pixels inside the ring's band;
  // pixels where the mask gives -1 are skipped.
  const CCoverageMask band = CCoverageMask::MakeRing(centreX, centreY, std::max(radiusX - h, 0.0),
                                                     std::max(radiusY - h, 0.0), radiusX + h, radiusY + h,
                                                     std::cos(theta), std::sin(theta));
  CCircleFillShape disc(target);
  disc.centreX = x;
  disc.centreY = y;
  // Width 10 gives h 5 and radius 6; width 30 gives h 15 and radius 16.5.
  disc.radius = h > 10.0 ? h + h * 0.1 : h + 1.0;
  disc.mask = &band;
  CShapeWriter buffer(*target, EWriterMode::kAccumulate, 0, 0, 0, 0);
  disc.Rasterize(buffer);
}

// ---- sector outlines ----------------------------------------------------------------------

bool CSectorOutlineShape::DrawPixel(int x, int y, int rx, int ry, int start, int sweep, int red, int green,
                                    int blue, int width, int turn) {
  SetCentreForm(*this, x, y, rx, ry);
  SetAngles(*this, start, sweep, width, turn);
  r = red, g = green, b = blue;
  return Draw(kCoverageColor);
}

bool CSectorOutlineShape::DrawPixelInRect(int x, int y, int w, int h, int start, int sweep, int red, int green,
                                          int blue, int width, int turn) {
  SetRectForm(*this, x, y, w, h);
  SetAngles(*this, start, sweep, width, turn);
  r = red, g = green, b = blue;
  return Draw(kCoverageColor);
}

bool CSectorOutlineShape::DrawAlphaOnly(int x, int y, int rx, int ry, int start, int sweep, int alpha, int width,
                                        int turn) {
  SetCentreForm(*this, x, y, rx, ry);
  SetAngles(*this, start, sweep, width, turn);
  a = alpha;
  return Draw(kCoverageAlpha);
}

bool CSectorOutlineShape::DrawAlphaOnlyInRect(int x, int y, int w, int h, int start, int sweep, int alpha,
                                              int width, int turn) {
  SetRectForm(*this, x, y, w, h);
  SetAngles(*this, start, sweep, width, turn);
  a = alpha;
  return Draw(kCoverageAlpha);
}

bool CSectorOutlineShape::DrawPixelAlpha(int x, int y, int rx, int ry, int start, int sweep, int red, int green,
                                         int blue, int alpha, int width, int turn) {
  SetCentreForm(*this, x, y, rx, ry);
  SetAngles(*this, start, sweep, width, turn);
  r = red, g = green, b = blue, a = alpha;
  return Draw(kCoverageColorAlpha);
}

bool CSectorOutlineShape::DrawPixelAlphaInRect(int x, int y, int w, int h, int start, int sweep, int red,
                                               int green, int blue, int alpha, int width, int turn) {
  SetRectForm(*this, x, y, w, h);
  SetAngles(*this, start, sweep, width, turn);
  r = red, g = green, b = blue, a = alpha;
  return Draw(kCoverageColorAlpha);
}

bool CSectorOutlineShape::Draw(int mode) {
  CEllipsePointSet points;
  // Prepare always traces, since the thin path draws the quadrant points.
  if (!Prepare(points))
    return false;
  // Any width below 2, zero and negative included, takes the thin path.
  return lineWidth < 2 ? RasterizeThin(mode, points) : RasterizeThick(mode, points);
}

bool CSectorOutlineShape::Prepare(CEllipsePointSet& points) {
  return PrepareSet(*this, points, CEllipsePointSet::kSector);
}

bool CSectorOutlineShape::RasterizeThin(int mode, const CEllipsePointSet& points) {
  // A set with no quadrants has nothing to draw and fails.
  if (points.QuadrantCount() == 0)
    return false;
  auto draw = [&](const CPolygonPath& path) {
    // A mode other than Color, Alpha and ColorAlpha draws nothing, yet the method still returns
    // true.
    if (mode == kCoverageColor)
      DrawPolylinePixel(*target, path, r, g, b);
    else if (mode == kCoverageAlpha)
      DrawPolylineAlphaOnly(*target, path, a);
    else if (mode == kCoverageColorAlpha)
      DrawPolylinePixelAlpha(*target, path, r, g, b, a);
  };
  for (unsigned q = 0; q < 4 && q < points.QuadrantCount(); ++q)
    draw(points.GetQuadrant(q));
  // An open path start -> centre -> end draws the two radii.
  CPolygonPath radii;
  radii.AddPointF(points.GetStartPointX(), points.GetStartPointY(), true);
  radii.AddPointF(centreX, centreY, true);
  radii.AddPointF(points.GetEndPointX(), points.GetEndPointY(), true);
  draw(radii);
  return true;
}

bool CSectorOutlineShape::RasterizeThick(int mode, const CEllipsePointSet& points) {
  if (!PrepareCoverage(*target))
    return false;
  // The arc's ring goes into the buffer first; the radii strokes below add to the same buffer
  // before the single flush.
  AccumulateArc(*target, lineWidth, rotation, points, centreX, centreY, radiusX, radiusY);
  const double h = lineWidth * 0.5;
  const double theta = AxisAngle(rotation);
  // The filled ellipse of the outer radii cuts the radii strokes, so their ends and joins do not
  // stick out past the ring's outer edge.
  const CCoverageMask edge =
      CCoverageMask::MakeFilledEllipse(centreX, centreY, radiusX + h, radiusY + h, std::cos(theta), std::sin(theta));
  const SStrokePoint start{points.GetStartPointX(), points.GetStartPointY()};
  const SStrokePoint centre{centreX, centreY};
  const SStrokePoint end{points.GetEndPointX(), points.GetEndPointY()};
  CLineShape(target).AccumulateJoined(start, centre, end, lineWidth, 2, &edge);
  CLineShape(target).RasterizeMode4(centre.x, centre.y, end.x, end.y, lineWidth, 0, 2, &edge);
  // The flush and clear happen after all parts are accumulated, so overlapping arc and radii
  // pixels are written once.
  FlushShape(*target, mode, r, g, b, a);
  target->GetCoverageBuffer().Clear();
  return true;
}

}  // namespace partsengine
