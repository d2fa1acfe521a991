/*
 * Strokes lines, polylines and closed outlines of a given width. Widths below 2 draw one-pixel
 * lines straight to the target. Wider strokes accumulate each segment's outline and round caps in
 * the target's coverage buffer, then flush it once with the shape's colour, alpha or
 * colour-and-alpha mode. CLineShape rasterises one segment; CPolylineShape and CClosedOutlineShape
 * build a rotated CPolygonPath and walk its vertices, using AccumulateJoined for capped or mitred
 * joints, or RasterizeMode4 with a shared CJointDiscs when corners are rounded at width 4 or more.
 * Whoever prepares the buffer is the one that flushes and clears it; kCoverageAccumulate calls
 * only add to a buffer their caller prepared.
 */
#include "parts/surface/strokeshapes.h"

#include <cmath>
#include <vector>

#include "parts/surface/fillshapes.h"
#include "parts/surface/geometry.h"
#include "parts/surface/polygonpath.h"
#include "parts/surface/shapeentry.h"
#include "parts/surface/shapetarget.h"
#include "parts/surface/smallpolygonfill.h"

namespace partsengine {

namespace {

// Callers keep i below Count(); the closed outline does so by taking indices modulo the count.
SStrokePoint Vertex(const CPolygonPath& path, size_t i) { return SStrokePoint{path.X(i), path.Y(i)}; }

// A segment's or joint's outline into the target's coverage buffer; the few
// corners of an unmasked outline skip the general filler's set-up.
bool AccumulateOutline(IShapeTarget& target, const CPolygonPath& outline, const CCoverageMask* mask) {
  // The short path needs three things: no mask, since AccumulateSmallPolygon takes none;
  // HasTexture true; and an outline that FitsSmallPolygonFill accepts. Anything else goes through
  // FillRegionValue along with the mask.
  if (mask == nullptr && target.HasTexture() && FitsSmallPolygonFill(outline))
    return AccumulateSmallPolygon(outline, target.GetWidth(), target.GetHeight(), target.GetCoverageBuffer());
  return FillRegionValue(target, outline, mask);
}

// kFailed makes the caller give up on the segment; kParallel makes it draw the segment plain
// instead.
enum class EMitre { kBuilt, kFailed, kParallel };

// Where the line through p and q meets the line through s1 and s2; parallel
// lines (the sine of their angle below 1e-12) have no meeting point.
bool Meet(SStrokePoint p, SStrokePoint q, SStrokePoint s1, SStrokePoint s2, SStrokePoint& out) {
  // side(v) is the cross product of s2 - s1 with v - s1, signed by the side of that line v lies on
  // and zero on it, so t = cp / (cp - cq) is where it vanishes along p -> q. Example: s1 = (0,0),
  // s2 = (1,0), p = (0,2), q = (0,-2) give cp = 2, cq = -2, t = 0.5, out = (0,0).
  auto side = [&](SStrokePoint v) { return (s2.x - s1.x) * (v.y - s1.y) - (s2.y - s1.y) * (v.x - s1.x); };
  const double cp = side(p);
  const double cq = side(q);
  const double denominator = cp - cq;
  // cp - cq equals the product of the two lengths times the sine of their angle, so dividing by
  // scale makes the 1e-12 test length-free; the negated comparison also rejects NaN and a
  // zero-length line, where both sides are 0.
  const double scale = std::hypot(s2.x - s1.x, s2.y - s1.y) * std::hypot(q.x - p.x, q.y - p.y);
  if (!(std::fabs(denominator) > 1e-12 * scale))
    return false;
  // t is not clamped to 0 .. 1, so the meeting point may lie beyond p or q and an edge can be
  // lengthened or shortened to reach the side.
  const double t = cp / denominator;
  out = SStrokePoint{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
  return true;
}

// The outline of segment A -> B whose end at B is cut along the side of the
// next segment's outline that the joint meets.
EMitre BuildMitreOutline(SStrokePoint a, SStrokePoint b, SStrokePoint c, int width, int startCap, bool vertical,
                         CPolygonPath& out) {
  CPolygonPath r1;
  CPolygonPath r2;
  // R1 keeps the chain's start cap at A and is flat at B, the end that gets cut; R2 is flat at
  // both ends because only one of its side edges is used.
  r1.AddThickLine(width, startCap, 0, a.x, a.y, b.x, b.y);
  r2.AddThickLine(width, 0, 0, b.x, b.y, c.x, c.y);
  // With fewer than four corners there are no edge pairs to intersect, so the mitre is abandoned.
  if (r1.Count() < 4 || r2.Count() < 4)
    return EMitre::kFailed;
  // For a vertical A -> B the direction alone picks R2's side, 2 when b.y > a.y and 1 otherwise;
  // for any other segment ClassifyJoin decides from all three points.
  const int side = vertical ? (b.y > a.y ? 2 : 1) : ClassifyJoin(a.x, a.y, b.x, b.y, c.x, c.y);
  SStrokePoint s1;
  SStrokePoint s2;
  if (!r2.GetSide(side, s1.x, s1.y, s2.x, s2.y))
    return EMitre::kFailed;
  // Corners 0 and 3 of R1 are at its left (upper, when vertical) end.
  SStrokePoint i1;
  SStrokePoint i2;
  // R1's edges 0-1 and 3-2 (1-2 and 0-3 when vertical) are each extended to the side, giving i1
  // and i2; if either pair is parallel no mitre can be formed.
  const bool met = vertical ? Meet(Vertex(r1, 1), Vertex(r1, 2), s1, s2, i1) && Meet(Vertex(r1, 0), Vertex(r1, 3), s1, s2, i2)
                            : Meet(Vertex(r1, 0), Vertex(r1, 1), s1, s2, i1) && Meet(Vertex(r1, 3), Vertex(r1, 2), s1, s2, i2);
  if (!met)
    return EMitre::kParallel;
  // Two corners of R1 are kept and the other two are replaced by i1 and i2, chosen by the
  // direction of travel; a rightward horizontal segment (b.x > a.x) yields c0, i1, i2, c3.
  const SStrokePoint* order[4];
  const SStrokePoint c0 = Vertex(r1, 0), c1 = Vertex(r1, 1), c2 = Vertex(r1, 2), c3 = Vertex(r1, 3);
  if (vertical) {
    if (b.y > a.y) {
      order[0] = &c0, order[1] = &c1, order[2] = &i1, order[3] = &i2;
    } else {
      order[0] = &i1, order[1] = &c2, order[2] = &c3, order[3] = &i2;
    }
  } else if (b.x > a.x) {
    order[0] = &c0, order[1] = &i1, order[2] = &i2, order[3] = &c3;
  } else {
    order[0] = &i1, order[1] = &c1, order[2] = &c2, order[3] = &i2;
  }
  for (const SStrokePoint* p : order)
    out.AddPointF(p->x, p->y, true);
  return EMitre::kBuilt;
}

}  // namespace

// ---- CJointDiscs --------------------------------------------------------------------------

// The discs on a chain's round joints share their radius, and their centres
// (pixel centres, turned or not) often share their fractions.  A disc's
// coverage depends only on the offsets of its sample positions from the
// centre; so the first disc that lies wholly on the target is rasterised
// while its pixels are recorded relative to the pixel of its first
// position, and a later disc whose positions have the recorded offsets and
// step one pixel at a time takes the recorded pixels at its own place.  Any
// other disc is rasterised as usual.
class CJointDiscs {
public:
  // False when the caller has to rasterise the disc itself.
  bool Add(IShapeTarget& target, double x, double y, double radius);

private:
  // The sample positions of one axis: start + k for k = 0 .. count - 1
  // while start + k <= centre + radius.
  struct SAxis {
    // centre - radius, the first sample position.
    double start = 0.0;
    double centre = 0.0;
    int64_t count = 0;
    // TruncToInt(start), the pixel of the first position and the origin the recorded offsets are
    // measured from.
    int32_t pixel = 0;
  };
  // One output of the recorded disc: a single pixel or a run of count pixels at (dx, dy) from the
  // first position's pixel, with its coverage.
  struct SEntry {
    int32_t dx;
    int32_t dy;
    int32_t count;
    int32_t coverage;
  };
  class CRecorder;

  // The axis of a disc whose positions all fall on pixels 0 .. size - 1, a
  // pixel apart; false for any other.
  static bool MakeAxis(double centre, double radius, int32_t size, SAxis& axis);
  // Whether the axis's positions sit at the recorded offsets.
  static bool SameOffsets(const SAxis& axis, const SAxis& recorded);

  // Discs up to this radius are recorded (at most 2 * 64 + 2 positions a side).
  static constexpr double kLargestRadius = 64.0;

  // Set once the first qualifying disc has been rasterised and recorded; after that only matching
  // discs are replayed.
  bool m_recorded = false;
  // Set when that first rasterisation failed; every later Add then returns false at once, and the
  // caller rasterises its own discs.
  bool m_refused = false;
  // A replayed disc must have exactly this radius.
  double m_radius = 0.0;
  // Axes of the recorded disc, compared with each new disc's axes through SameOffsets.
  SAxis m_cols;
  SAxis m_rows;
  std::vector<SEntry> m_entries;
};

// Forwards to the buffer and keeps what it adds.
class CJointDiscs::CRecorder final : public CCoverageOutput {
public:
  // x and y are the pixel of the disc's first sample position on each axis, so the stored offsets
  // can be replayed from any other disc's first pixel.
  CRecorder(CCoverageBuffer& buffer, int32_t x, int32_t y, std::vector<SEntry>& entries)
      : m_buffer(buffer), m_x(x), m_y(y), m_entries(entries) {}
  void Pixel(int32_t x, int32_t y, int32_t coverage) override {
    // Each call both records and forwards, so the recorded disc is drawn in the same pass.
    m_entries.push_back(SEntry{x - m_x, y - m_y, 1, coverage});
    m_buffer.Add(x, y, coverage);
  }
  void Run(int32_t x, int32_t y, int32_t count, int32_t coverage) override {
    m_entries.push_back(SEntry{x - m_x, y - m_y, count, coverage});
    m_buffer.AddRun(x, y, count, coverage);
  }

private:
  CCoverageBuffer& m_buffer;
  int32_t m_x;
  int32_t m_y;
  std::vector<SEntry>& m_entries;
};

bool CJointDiscs::MakeAxis(double centre, double radius, int32_t size, SAxis& axis) {
  axis.centre = centre;
  axis.start = centre - radius;
  const double end = centre + radius;
  // The negated test also rejects NaN; a start below 0 would place positions before the target's
  // first column or row.
  if (!(axis.start <= end) || !(axis.start >= 0.0))
    return false;
  axis.pixel = TruncToInt(axis.start);
  int64_t k = 0;
  // Each position start + k must truncate to pixel + k, so positions step exactly one pixel; 130
  // is the most a disc of kLargestRadius can have. Example: centre 10.5, radius 2 gives start 8.5,
  // positions 8.5 .. 12.5, count 5, pixel 8.
  for (; axis.start + static_cast<double>(k) <= end; ++k) {
    if (k > 2 * static_cast<int64_t>(kLargestRadius) + 2 ||
        TruncToInt(axis.start + static_cast<double>(k)) != int64_t{axis.pixel} + k)
      return false;
  }
  axis.count = k;
  // k > 0 rules out an empty axis, and pixel + count <= size keeps the last position's pixel on
  // the target: for the example, 8 + 5 = 13 needs a size of at least 13.
  return k > 0 && int64_t{axis.pixel} + k <= size;
}

bool CJointDiscs::SameOffsets(const SAxis& axis, const SAxis& recorded) {
  if (axis.count != recorded.count)
    return false;
  for (int64_t k = 0; k < axis.count; ++k) {
    const double d = static_cast<double>(k);
    // Offsets are compared as computed doubles, exactly. Centres 10.5 and 20.5 with the same
    // radius match; 10.5 and 10.25 do not, so the second disc is rasterised normally.
    if ((axis.start + d) - axis.centre != (recorded.start + d) - recorded.centre)
      return false;
  }
  return true;
}

bool CJointDiscs::Add(IShapeTarget& target, double x, double y, double radius) {
  // Radii outside (0, 64], NaN radii and targets without a surface are left to the caller.
  if (m_refused || !(radius > 0.0) || radius > kLargestRadius || !HoldsSurface(&target))
    return false;
  SAxis cols;
  SAxis rows;
  if (!MakeAxis(x, radius, target.GetWidth(), cols) || !MakeAxis(y, radius, target.GetHeight(), rows))
    return false;
  CCoverageBuffer& buffer = target.GetCoverageBuffer();
  // The first disc that passes both axis checks becomes the recording; its origin is the first
  // sample's pixel on each axis.
  if (!m_recorded) {
    CCircleFillShape disc(&target);
    disc.centreX = x;
    disc.centreY = y;
    disc.radius = radius;
    CRecorder recorder(buffer, cols.pixel, rows.pixel, m_entries);
    if (!disc.Rasterize(recorder)) {
      m_refused = true;
      return true;
    }
    m_recorded = true;
    m_radius = radius;
    m_cols = cols;
    m_rows = rows;
    return true;
  }
  // A replay needs the same radius and the same offsets; the axis checks above have already placed
  // this disc's positions on the target.
  if (radius != m_radius || !SameOffsets(cols, m_cols) || !SameOffsets(rows, m_rows))
    return false;
  // Entries are replayed in recorded order, shifted to this disc's first pixel; single pixels go
  // back through Add and runs through AddRun, as the recorder received them.
  for (const SEntry& e : m_entries) {
    if (e.count == 1)
      buffer.Add(cols.pixel + e.dx, rows.pixel + e.dy, e.coverage);
    else
      buffer.AddRun(cols.pixel + e.dx, rows.pixel + e.dy, e.count, e.coverage);
  }
  return true;
}

// ---- CLineShape ---------------------------------------------------------------------------

namespace {

// A line from a fresh path: the segment between pixel centres, turned.
bool DrawSegment(CLineShape& line, int mode, int x1, int y1, int x2, int y2, int lineWidth, bool rounding,
                 int angle) {
  // Round ends (rounding true) use cap 3, which AddRoundCap turns into discs; otherwise both ends
  // get cap 1. The rotation is applied before the path's two points are read.
  CPolygonPath path;
  path.AddSegment(x1, y1, x2, y2);
  path.RotateDegrees(angle);
  line.width = lineWidth;
  line.startCap = line.endCap = rounding ? 3 : 1;
  return line.Rasterize(mode, path.X(0), path.Y(0), path.X(1), path.Y(1));
}

}  // namespace

bool CLineShape::DrawPixel(int x1, int y1, int x2, int y2, int red, int green, int blue, int lineWidth,
                           bool rounding, int angle) {
  // The colour is stored in the shape's fields because RasterizeThin and FlushShape read r, g, b
  // and a from there, not from arguments.
  r = red;
  g = green;
  b = blue;
  return DrawSegment(*this, kCoverageColor, x1, y1, x2, y2, lineWidth, rounding, angle);
}

bool CLineShape::DrawAlphaOnly(int x1, int y1, int x2, int y2, int alpha, int lineWidth, bool rounding, int angle) {
  a = alpha;
  return DrawSegment(*this, kCoverageAlpha, x1, y1, x2, y2, lineWidth, rounding, angle);
}

bool CLineShape::DrawPixelAlpha(int x1, int y1, int x2, int y2, int red, int green, int blue, int alpha,
                                int lineWidth, bool rounding, int angle) {
  r = red;
  g = green;
  b = blue;
  a = alpha;
  return DrawSegment(*this, kCoverageColorAlpha, x1, y1, x2, y2, lineWidth, rounding, angle);
}

bool CLineShape::Rasterize(int mode, double x0, double y0, double x1, double y1) {
  // Widths below 2, including 0 and negatives, take the thin path, which draws one-pixel lines
  // directly and never touches the coverage buffer.
  if (!HoldsSurface(target))
    return false;
  if (width < 2)
    return RasterizeThin(mode, x0, y0, x1, y1);
  return RasterizeThick(mode, x0, y0, x1, y1);
}

bool CLineShape::RasterizeMode4(double x0, double y0, double x1, double y1, int lineWidth, int start, int end,
                                const CCoverageMask* limit) {
  // kCoverageAccumulate does no PrepareCoverage or FlushShape: the caller must have prepared the
  // buffer and flushes it after all segments are added.
  width = lineWidth;
  startCap = start;
  endCap = end;
  mask = limit;
  return Rasterize(kCoverageAccumulate, x0, y0, x1, y1);
}

bool CLineShape::RasterizeThin(int mode, double x0, double y0, double x1, double y1) {
  // Endpoints are truncated to whole pixels. ColorAlpha mode draws both the colour line and the
  // alpha line, and the bounds grow by both endpoints in every mode.
  const int32_t ax = TruncToInt(x0);
  const int32_t ay = TruncToInt(y0);
  const int32_t bx = TruncToInt(x1);
  const int32_t by = TruncToInt(y1);
  if (mode == kCoverageColor || mode == kCoverageColorAlpha)
    target->DrawThinLine(ax, ay, bx, by, r, g, b);
  if (mode == kCoverageAlpha || mode == kCoverageColorAlpha)
    target->DrawThinLineAlpha(ax, ay, bx, by, a);
  target->ExtendBoundsByPoint(ax, ay);
  target->ExtendBoundsByPoint(bx, by);
  return true;
}

bool CLineShape::RasterizeThick(int mode, double x0, double y0, double x1, double y1) {
  // Modes outside kCoverageColor .. kCoverageAccumulate are refused before any buffer is touched.
  if (mode < kCoverageColor || mode > kCoverageAccumulate)
    return false;
  CPolygonPath outline;
  if (!outline.AddThickLine(width, startCap, endCap, x0, y0, x1, y1))
    return false;
  // The other modes own the buffer for this one line: they prepare it, flush it with r, g, b, a
  // and clear it, while accumulate mode leaves all three to the caller.
  const bool own = mode != kCoverageAccumulate;
  if (own && !PrepareCoverage(*target))
    return false;
  if (!AccumulateOutline(*target, outline, mask)) {
    // Only an owned buffer is cleared on failure, so coverage a caller already accumulated for
    // earlier segments survives.
    if (own)
      target->GetCoverageBuffer().Clear();
    return false;
  }
  // Caps go into the same buffer after the outline and are flushed together with it.
  AddRoundCap(x0, y0, startCap);
  AddRoundCap(x1, y1, endCap);
  if (own) {
    FlushShape(*target, mode, r, g, b, a);
    target->GetCoverageBuffer().Clear();
  }
  return true;
}

void CLineShape::AddRoundCap(double x, double y, int cap) {
  // Only cap 3 on a thick line gets a disc, of radius width / 2 centred on the end point; width 6
  // gives radius 3.
  if (cap != 3 || width < 2)
    return;
  // A shared CJointDiscs may supply the disc from its recording; when it returns false the disc is
  // rasterised here.
  if (joints != nullptr && joints->Add(*target, x, y, width * 0.5))
    return;
  CCircleFillShape disc(target);
  disc.centreX = x;
  disc.centreY = y;
  disc.radius = width * 0.5;
  // In accumulate mode with zero colour, the writer adds the disc's coverage to the buffer instead
  // of writing pixels.
  CShapeWriter writer(*target, EWriterMode::kAccumulate, 0, 0, 0, 0);
  disc.Rasterize(writer);
}

bool CLineShape::AccumulateJoined(SStrokePoint pa, SStrokePoint pb, SStrokePoint pc, int lineWidth, int start,
                                  const CCoverageMask* limit) {
  width = lineWidth;
  startCap = start;
  mask = limit;
  // endCap is not set here, because FillJoinedSegment picks it from the joint; the start cap is
  // added after the segment so that it lands in the same buffer.
  if (!HoldsSurface(target))
    return false;
  if (!FillJoinedSegment(pa, pb, pc))
    return false;
  AddRoundCap(pa.x, pa.y, startCap);
  return true;
}

// Axis-parallel segments close their joint with a cap (0 where the chain
// goes straight on, 1 where it turns a right angle); any other joint is
// mitred.  Where the mitre's edges run parallel (three collinear points in
// an oblique direction) the segment is drawn plain, flat at B.
bool CLineShape::FillJoinedSegment(SStrokePoint pa, SStrokePoint pb, SStrokePoint pc) {
  // A zero-length segment adds nothing and counts as success.
  if (pa == pb)
    return true;
  bool vertical = false;
  if (pa.y == pb.y) {
    // A pc that repeats pb passes both tests: a horizontal segment then ends flat (cap 0), a
    // vertical one with cap 1.
    if (pc.y == pb.y || pc.x == pb.x) {
      endCap = pc.y == pb.y ? 0 : 1;
      return RasterizeThick(kCoverageAccumulate, pa.x, pa.y, pb.x, pb.y);
    }
  } else if (pa.x == pb.x) {
    if (pc.y == pb.y || pc.x == pb.x) {
      endCap = pc.y == pb.y ? 1 : 0;
      return RasterizeThick(kCoverageAccumulate, pa.x, pa.y, pb.x, pb.y);
    }
    // A vertical segment followed by an oblique one uses the vertical corner pairing in the mitre;
    // a horizontal one followed by an oblique one keeps vertical false.
    vertical = true;
  }
  CPolygonPath outline;
  switch (BuildMitreOutline(pa, pb, pc, width, startCap, vertical, outline)) {
    case EMitre::kFailed:
      return false;
    case EMitre::kParallel:
      // The segment keeps its start cap and is simply flat at B, with no cut.
      endCap = 0;
      return RasterizeThick(kCoverageAccumulate, pa.x, pa.y, pb.x, pb.y);
    case EMitre::kBuilt:
      break;
  }
  // The mitred quadrilateral goes in with the shape's mask; AccumulateJoined then adds any round
  // start cap.
  return AccumulateOutline(*target, outline, mask);
}

// ---- CPolylineShape ---------------------------------------------------------------------------

bool CPolylineShape::DrawPixel(std::span<const int32_t> points, int red, int green, int blue, int lineWidth,
                               bool endRounding, bool cornerRounding, int angle) {
  r = red;
  g = green;
  b = blue;
  return Draw(kCoverageColor, points, lineWidth, endRounding, cornerRounding, angle);
}

bool CPolylineShape::DrawAlphaOnly(std::span<const int32_t> points, int alpha, int lineWidth, bool endRounding,
                                   bool cornerRounding, int angle) {
  a = alpha;
  return Draw(kCoverageAlpha, points, lineWidth, endRounding, cornerRounding, angle);
}

bool CPolylineShape::DrawPixelAlpha(std::span<const int32_t> points, int red, int green, int blue, int alpha,
                                    int lineWidth, bool endRounding, bool cornerRounding, int angle) {
  r = red;
  g = green;
  b = blue;
  a = alpha;
  return Draw(kCoverageColorAlpha, points, lineWidth, endRounding, cornerRounding, angle);
}

bool CPolylineShape::Draw(int mode, std::span<const int32_t> points, int lineWidth, bool endRounding,
                          bool cornerRounding, int angle) {
  CPolygonPath path;
  // Below width 4 the path itself rounds the corners; from width 4 the path keeps sharp corners
  // and roundJoins puts discs on them instead.
  path.AddOpenPath(points, cornerRounding && lineWidth < 4);
  path.RotateDegrees(angle);
  width = lineWidth;
  startCap = endCap = endRounding ? 3 : 1;
  roundJoins = cornerRounding && lineWidth >= 4;
  return Rasterize(mode, path);
}

bool CPolylineShape::Rasterize(int mode, const CPolygonPath& path) {
  const size_t n = path.Count();
  // Fewer than two points form no segment and fail.
  if (!HoldsSurface(target) || n < 2)
    return false;
  // Two points are a single line with no joints; they go to the free line function of the mode,
  // which handles the buffer for that mode.
  if (n == 2) {
    const double x0 = path.X(0), y0 = path.Y(0), x1 = path.X(1), y1 = path.Y(1);
    switch (mode) {
      case kCoverageColor:
        return DrawLineColor(*target, r, g, b, width, startCap, endCap, x0, y0, x1, y1);
      case kCoverageAlpha:
        return DrawLineAlpha(*target, a, width, startCap, endCap, x0, y0, x1, y1);
      case kCoverageColorAlpha:
        return DrawLineColorAlpha(*target, r, g, b, a, width, startCap, endCap, x0, y0, x1, y1);
      case kCoverageAccumulate:
        return DrawLineMode4(*target, width, startCap, endCap, nullptr, x0, y0, x1, y1);
      default:
        return false;
    }
  }
  if (width < 2) {
    // Thin polylines draw each segment with truncated ends and stop at the first DrawThinLine
    // failure; on success the bounds grow over every path point.
    for (size_t i = 1; i < n; ++i) {
      const int32_t x0 = TruncToInt(path.X(i - 1)), y0 = TruncToInt(path.Y(i - 1));
      const int32_t x1 = TruncToInt(path.X(i)), y1 = TruncToInt(path.Y(i));
      if ((mode == kCoverageColor || mode == kCoverageColorAlpha) && !target->DrawThinLine(x0, y0, x1, y1, r, g, b))
        return false;
      if ((mode == kCoverageAlpha || mode == kCoverageColorAlpha) && !target->DrawThinLineAlpha(x0, y0, x1, y1, a))
        return false;
    }
    ExtendBoundsByPoints(*target, path);
    return true;
  }
  // One buffer serves the whole polyline, so all segments and joints are written in a single
  // flush.
  if (!PrepareCoverage(*target))
    return false;
  if (roundJoins) {
    // The recording lives for this call only, so every disc of one polyline is compared against
    // that polyline's first disc.
    CJointDiscs joints;
    CLineShape line(target);
    line.joints = &joints;
    for (size_t i = 0; i + 1 < n; ++i) {
      // Each segment after the first starts with a round cap, which supplies the disc at its first
      // vertex; only the last ends with endCap. With four points the caps are (startCap, 0), (3,
      // 0), (3, endCap).
      const int start = i == 0 ? startCap : 3;
      const int end = i + 2 == n ? endCap : 0;
      line.RasterizeMode4(path.X(i), path.Y(i), path.X(i + 1), path.Y(i + 1), width, start, end, nullptr);
    }
  } else {
    // Segment 0 -> 1 is cut toward 2 and carries startCap; each middle segment i-1 -> i is cut
    // toward i+1 with a flat start; the last goes in plain with endCap since nothing follows it.
    // With three points the loop is empty.
    CLineShape(target).AccumulateJoined(Vertex(path, 0), Vertex(path, 1), Vertex(path, 2), width, startCap, nullptr);
    for (size_t i = 2; i + 1 < n; ++i)
      CLineShape(target).AccumulateJoined(Vertex(path, i - 1), Vertex(path, i), Vertex(path, i + 1), width, 0,
                                          nullptr);
    DrawLineMode4(*target, width, 0, endCap, nullptr, path.X(n - 2), path.Y(n - 2), path.X(n - 1), path.Y(n - 1));
  }
  // Flushing and then clearing means the next shape starts from an empty buffer.
  FlushShape(*target, mode, r, g, b, a);
  target->GetCoverageBuffer().Clear();
  return true;
}

// ---- CClosedOutlineShape ----------------------------------------------------------------------

bool CClosedOutlineShape::DrawRectanglePixel(int x, int y, int w, int h, int red, int green, int blue,
                                             int lineWidth, bool rounding, int angle) {
  r = red;
  g = green;
  b = blue;
  CPolygonPath path;
  // As for polylines, widths below 4 round the corners in the path, and widths of 4 and up use
  // joint discs.
  path.AddRectangle(x, y, w, h, rounding && lineWidth < 4);
  return DrawPath(kCoverageColor, path, lineWidth, rounding, angle);
}

bool CClosedOutlineShape::DrawRectangleAlphaOnly(int x, int y, int w, int h, int alpha, int lineWidth,
                                                 bool rounding, int angle) {
  a = alpha;
  CPolygonPath path;
  path.AddRectangle(x, y, w, h, rounding && lineWidth < 4);
  return DrawPath(kCoverageAlpha, path, lineWidth, rounding, angle);
}

bool CClosedOutlineShape::DrawRectanglePixelAlpha(int x, int y, int w, int h, int red, int green, int blue,
                                                  int alpha, int lineWidth, bool rounding, int angle) {
  r = red;
  g = green;
  b = blue;
  a = alpha;
  CPolygonPath path;
  path.AddRectangle(x, y, w, h, rounding && lineWidth < 4);
  return DrawPath(kCoverageColorAlpha, path, lineWidth, rounding, angle);
}

bool CClosedOutlineShape::DrawPolygonPixel(std::span<const int32_t> points, int red, int green, int blue,
                                           int lineWidth, bool rounding, int angle) {
  r = red;
  g = green;
  b = blue;
  CPolygonPath path;
  path.AddPoints(MakePointList(points), rounding && lineWidth < 4);
  return DrawPath(kCoverageColor, path, lineWidth, rounding, angle);
}

bool CClosedOutlineShape::DrawPolygonAlphaOnly(std::span<const int32_t> points, int alpha, int lineWidth,
                                               bool rounding, int angle) {
  a = alpha;
  CPolygonPath path;
  path.AddPoints(MakePointList(points), rounding && lineWidth < 4);
  return DrawPath(kCoverageAlpha, path, lineWidth, rounding, angle);
}

bool CClosedOutlineShape::DrawPolygonPixelAlpha(std::span<const int32_t> points, int red, int green, int blue,
                                                int alpha, int lineWidth, bool rounding, int angle) {
  r = red;
  g = green;
  b = blue;
  a = alpha;
  CPolygonPath path;
  path.AddPoints(MakePointList(points), rounding && lineWidth < 4);
  return DrawPath(kCoverageColorAlpha, path, lineWidth, rounding, angle);
}

bool CClosedOutlineShape::DrawPath(int mode, CPolygonPath& path, int lineWidth, bool rounding, int angle) {
  // The path is rotated in place before anything is checked, so the caller's path is changed even
  // when drawing then fails.
  path.RotateDegrees(angle);
  width = lineWidth;
  roundJoins = rounding && lineWidth >= 4;
  if (!HoldsSurface(target))
    return false;
  return Rasterize(mode, path);
}

bool CClosedOutlineShape::Rasterize(int mode, const CPolygonPath& path) {
  const size_t n = path.Count();
  if (!HoldsSurface(target) || n < 2)
    return false;
  // A two-point outline is drawn as one line with cap 1 at both ends; accumulate mode is not
  // offered here and fails.
  if (n == 2) {
    const double x0 = path.X(0), y0 = path.Y(0), x1 = path.X(1), y1 = path.Y(1);
    switch (mode) {
      case kCoverageColor:
        return DrawLineColor(*target, r, g, b, width, 1, 1, x0, y0, x1, y1);
      case kCoverageAlpha:
        return DrawLineAlpha(*target, a, width, 1, 1, x0, y0, x1, y1);
      case kCoverageColorAlpha:
        return DrawLineColorAlpha(*target, r, g, b, a, width, 1, 1, x0, y0, x1, y1);
      default:
        return false;
    }
  }
  if (width < 2) {
    // i runs up to n so that j wraps to 0 and the closing edge is drawn: for four points the edges
    // are 0-1, 1-2, 2-3 and 3-0.
    for (size_t i = 1; i <= n; ++i) {
      const size_t j = i % n;
      const int32_t x0 = TruncToInt(path.X(i - 1)), y0 = TruncToInt(path.Y(i - 1));
      const int32_t x1 = TruncToInt(path.X(j)), y1 = TruncToInt(path.Y(j));
      if ((mode == kCoverageColor || mode == kCoverageColorAlpha) && !target->DrawThinLine(x0, y0, x1, y1, r, g, b))
        return false;
      if ((mode == kCoverageAlpha || mode == kCoverageColorAlpha) && !target->DrawThinLineAlpha(x0, y0, x1, y1, a))
        return false;
    }
    ExtendBoundsByPoints(*target, path);
    return true;
  }
  if (!PrepareCoverage(*target))
    return false;
  // Shared by every edge of this outline, as in CPolylineShape.
  CJointDiscs joints;
  for (size_t i = 0; i < n; ++i) {
    const SStrokePoint p0 = Vertex(path, i);
    const SStrokePoint p1 = Vertex(path, (i + 1) % n);
    if (!roundJoins) {
      // Each edge is cut toward the vertex after its end, wrapping round; for four points the last
      // edge 3 -> 0 is mitred toward 1. It starts flat because the previous edge's cut end covers
      // the vertex.
      CLineShape(target).AccumulateJoined(p0, p1, Vertex(path, (i + 2) % n), width, 0, nullptr);
      continue;
    }
    CLineShape line(target);
    line.joints = &joints;
    // With round joins every edge starts with a disc at its first vertex and ends flat, so each
    // vertex gets exactly one disc.
    line.RasterizeMode4(p0.x, p0.y, p1.x, p1.y, width, 3, 0, nullptr);
  }
  FlushShape(*target, mode, r, g, b, a);
  target->GetCoverageBuffer().Clear();
  return true;
}

}  // namespace partsengine
