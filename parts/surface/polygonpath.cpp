/*
 * Builds a polygon as parallel lists of x and y vertex coordinates from integer points, segments,
 * rectangles and thick lines, can cut the corners of closed or open outlines, and rotates or
 * measures the result. Integer input goes through AddPoint, which shifts it by half a unit before
 * AddPointF stores it; AddPointF can drop a vertex equal to the last one. The stored integer
 * bounds (m_left through m_bottom) come from UpdateBounds. Rotate recomputes them when they are
 * inverted, and GetClippedBounds recomputes them before clipping.
 */
#include "parts/surface/polygonpath.h"

#include <algorithm>
#include <cmath>

#include "parts/surface/geometry.h"

namespace partsengine {

namespace {

// How far a cap reaches past a line's end: for width 6, cap 2 gives 6, cap 1 gives 3, and any
// other cap gives 0.
double Extension(int width, int cap) {
  if (cap == 2)
    return width;
  if (cap == 1)
    return width * 0.5;
  return 0.0;
}

// The sum is taken in 64 bits and then saturated, so a base near INT32_MAX plus a large width
// stays at the int32 limit instead of wrapping.
int32_t Offset(int32_t base, int64_t by) { return SaturateToInt(int64_t{base} + by); }

}  // namespace

std::vector<common::CPoint> MakePointList(std::span<const int32_t> values) {
  std::vector<common::CPoint> points;
  // Values are read as x, y pairs; an odd last value is ignored.
  const size_t count = values.size() / 2;
  points.reserve(count);
  for (size_t i = 0; i < count; ++i)
    points.emplace_back(values[2 * i], values[2 * i + 1]);
  return points;
}

void CPolygonPath::AddPoint(int x, int y, bool skipRepeat) { AddPointF(x + 0.5, y + 0.5, skipRepeat); }

void CPolygonPath::AddPointF(double x, double y, bool skipRepeat) {
  // Only an exact repeat of the last stored vertex is dropped, never one seen earlier.
  if (skipRepeat && !m_x.empty() && m_x.back() == x && m_y.back() == y)
    return;
  m_x.push_back(x);
  m_y.push_back(y);
}

void CPolygonPath::AddSegment(int x1, int y1, int x2, int y2) {
  // The segment's start merges into the path's current end point, while its end is always added,
  // even when it equals the start.
  AddPoint(x1, y1, true);
  AddPoint(x2, y2, false);
}

void CPolygonPath::AddEdge(const common::CPoint& p1, const common::CPoint& p2, bool cutStart, bool cutEnd) {
  if (!cutStart && !cutEnd) {
    AddPoint(p1.x, p1.y, true);
    AddPoint(p2.x, p2.y, true);
    return;
  }
  const double dx = static_cast<double>(p2.x) - p1.x;
  const double dy = static_cast<double>(p2.y) - p1.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  // Cut depth is a quarter of the length, truncated and capped at 4: length 3 gives 0, length 10
  // gives 2, length 40 gives 4.
  const double d = length <= 0.0 ? 0.0 : std::min(std::trunc(length * 0.25), 4.0);
  double x = 0.0;
  double y = 0.0;
  if (cutStart) {
    // A cut end is replaced by the point that PointAlongDirection returns for depth d, and that
    // point is stored as it is, without the half-unit shift.
    PointAlongDirection(p1, p2, d, x, y);
    AddPointF(x, y, true);
  } else {
    AddPoint(p1.x, p1.y, true);
  }
  if (cutEnd) {
    PointAlongDirection(p2, p1, d, x, y);
    AddPointF(x, y, true);
  } else {
    AddPoint(p2.x, p2.y, true);
  }
}

void CPolygonPath::AddPoints(const std::vector<common::CPoint>& points, bool rounding) {
  const size_t n = points.size();
  // Every edge, including the closing one from the last point back to the first, has both ends
  // cut, so each corner turns into two vertices. Outlines of two points or fewer are never cut.
  if (rounding && n > 2) {
    for (size_t i = 0; i < n; ++i)
      AddEdge(points[i], points[(i + 1) % n], true, true);
    return;
  }
  for (const common::CPoint& p : points)
    AddPoint(p.x, p.y, true);
}

void CPolygonPath::AddOpenPath(std::span<const int32_t> values, bool rounding) {
  const std::vector<common::CPoint> p = MakePointList(values);
  const size_t n = p.size();
  if (n < 3) {
    AddPoints(p, false);
    return;
  }
  // The open path's first and last points are never cut; only the inner joints are cut when
  // rounding is set. With three points, the loop is skipped and the two edges share the middle
  // joint.
  AddEdge(p[0], p[1], false, rounding);
  for (size_t i = 1; i + 2 < n; ++i)
    AddEdge(p[i], p[i + 1], rounding, rounding);
  AddEdge(p[n - 2], p[n - 1], rounding, false);
}

void CPolygonPath::AddRectangle(int x, int y, int width, int height, bool rounding) {
  // The corners are inclusive: x 10 with width 5 gives x1 14.
  const int32_t x1 = Offset(x, int64_t{width} - 1);
  const int32_t y1 = Offset(y, int64_t{height} - 1);
  AddPoints({common::CPoint(x, y), common::CPoint(x1, y), common::CPoint(x1, y1), common::CPoint(x, y1)}, rounding);
}

double CPolygonPath::CapExtension(int width, int startCap, int endCap) {
  return Extension(width, startCap) + Extension(width, endCap);
}

bool CPolygonPath::AddThickLine(int width, int startCap, int endCap, double x1, double y1, double x2, double y2) {
  const double w = width;
  const double h = w * 0.5;
  const double extension = CapExtension(width, startCap, endCap);
  if (y1 == y2) {
    // The rectangle starts at the left end minus that end's cap. For width 4, start cap 1, end cap
    // 2, and x from 10 to 20 at y 5: left is 8, length is 16, and the top is 3.
    const double left = x2 > x1 ? x1 - Extension(width, startCap) : x2 - Extension(width, endCap);
    const int32_t length = TruncToInt(std::fabs(x2 - x1) + extension);
    if (length <= 0 || width <= 0)
      return false;
    AddRectangle(TruncToInt(left), TruncToInt(y1 - h), length, width, false);
    return true;
  }
  if (x1 == x2) {
    const double top = y2 > y1 ? y1 - Extension(width, startCap) : y2 - Extension(width, endCap);
    const int32_t length = TruncToInt(std::fabs(y2 - y1) + extension);
    if (width <= 0 || length <= 0)
      return false;
    AddRectangle(TruncToInt(x1 - h), TruncToInt(top), width, length, false);
    return true;
  }
  // The endpoints are ordered by x so that p is the left end, and the cap at p is taken from
  // whichever end p came from.
  const bool forward = x2 > x1;
  const double px = forward ? x1 : x2;
  const double py = forward ? y1 : y2;
  const double qx = forward ? x2 : x1;
  const double qy = forward ? y2 : y1;
  const int capP = forward ? startCap : endCap;
  const double length = std::sqrt((qx - px) * (qx - px) + (qy - py) * (qy - py));
  const double theta = std::atan2(qy - py, qx - px);
  const double cosine = std::cos(theta);
  const double sine = std::sin(theta);
  const double a = Extension(width, capP);
  const double b = length + extension - a;
  // In the line's own frame, the rectangle runs from -a to b along the line, a total of length +
  // extension, and from -h to w - h across it. Each corner is then rotated by theta and moved to
  // p.
  const double corners[4][2] = {{-a, -h}, {b, -h}, {b, w - h}, {-a, w - h}};
  for (const auto& c : corners)
    AddPointF(px + (c[0] * cosine - c[1] * sine), py + (c[0] * sine + c[1] * cosine), true);
  return true;
}

void CPolygonPath::RotateDegrees(int degrees) { Rotate(ReduceDegrees(degrees) * 0.017453292519943295); }

void CPolygonPath::Rotate(double radians) {
  if (radians == 0.0)
    return;
  // A path with no vertices leaves the bounds inverted even after UpdateBounds, so the centre then
  // falls back to 0.
  if (m_right < m_left || m_bottom < m_top)
    UpdateBounds();
  const int64_t spanX = int64_t{m_right} - m_left + 1;
  const int64_t spanY = int64_t{m_bottom} - m_top + 1;
  // The span is inclusive: left 0 and right 9 give span 10 and centre 5.
  const double cx = (m_right >= m_left && spanX > 0) ? m_left + spanX * 0.5 : 0.0;
  const double cy = (m_bottom >= m_top && spanY > 0) ? m_top + spanY * 0.5 : 0.0;
  RotatePoints(std::sin(radians), cx, cy, std::cos(radians));
}

void CPolygonPath::RotatePoints(double sine, double centreX, double centreY, double cosine) {
  for (size_t i = 0; i < m_x.size(); ++i) {
    const double x = m_x[i] - centreX;
    const double y = m_y[i] - centreY;
    // Each point is rotated about the centre. The arguments arrive as sine, centre, centre,
    // cosine, in that order.
    m_x[i] = x * cosine - y * sine + centreX;
    m_y[i] = y * cosine + x * sine + centreY;
  }
}

void CPolygonPath::UpdateBounds() {
  m_left = INT32_MAX;
  m_top = INT32_MAX;
  m_right = INT32_MIN;
  m_bottom = INT32_MIN;
  for (size_t i = 0; i < m_x.size(); ++i) {
    const int32_t x = TruncToInt(m_x[i]);
    const int32_t y = TruncToInt(m_y[i]);
    m_left = std::min(m_left, x);
    m_top = std::min(m_top, y);
    m_right = std::max(m_right, x);
    m_bottom = std::max(m_bottom, y);
  }
}

common::CRect CPolygonPath::GetClippedBounds(int width, int height) {
  UpdateBounds();
  return ClippedBounds(width, height);
}

// The extremes are recomputed here from the vertices rather than read from the stored bounds. The
// result is clipped to 0..width-1 and 0..height-1, and it is an empty rectangle for an empty
// surface, a path with no vertices, or a path lying fully outside the surface.
common::CRect CPolygonPath::ClippedBounds(int width, int height) const {
  int32_t left = INT32_MAX;
  int32_t top = INT32_MAX;
  int32_t right = INT32_MIN;
  int32_t bottom = INT32_MIN;
  for (size_t i = 0; i < m_x.size(); ++i) {
    const int32_t x = TruncToInt(m_x[i]);
    const int32_t y = TruncToInt(m_y[i]);
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
  }
  if (width <= 0 || height <= 0)
    return common::CRect();
  const int32_t l = std::max(left, 0);
  const int32_t t = std::max(top, 0);
  const int32_t r = std::min(right, width - 1);
  const int32_t b = std::min(bottom, height - 1);
  if (r < l || b < t)
    return common::CRect();
  return common::CRect(l, t, r - l + 1, b - t + 1);
}

bool CPolygonPath::GetSide(int mode, double& x1, double& y1, double& x2, double& y2) const {
  if (m_x.size() < 4)
    return false;
  int first = 0;
  int second = 0;
  // Only the first four vertices count. Modes 1 and 2 choose between sides 0-1 and 2-3 by smaller
  // minimum y or larger maximum y; modes 3 and 4 choose between sides 1-2 and 3-0 by smaller
  // minimum x or larger maximum x. Ties go to side 2-3 or 3-0.
  switch (mode) {
    case 1:
      first = std::min(m_y[2], m_y[3]) > std::min(m_y[0], m_y[1]) ? 0 : 2;
      second = first + 1;
      break;
    case 2:
      first = std::max(m_y[0], m_y[1]) > std::max(m_y[2], m_y[3]) ? 0 : 2;
      second = first + 1;
      break;
    case 3:
      first = std::min(m_x[0], m_x[3]) > std::min(m_x[1], m_x[2]) ? 1 : 3;
      second = first == 1 ? 2 : 0;
      break;
    case 4:
      first = std::max(m_x[1], m_x[2]) > std::max(m_x[0], m_x[3]) ? 1 : 3;
      second = first == 1 ? 2 : 0;
      break;
    default:
      return false;
  }
  x1 = m_x[static_cast<size_t>(first)];
  y1 = m_y[static_cast<size_t>(first)];
  x2 = m_x[static_cast<size_t>(second)];
  y2 = m_y[static_cast<size_t>(second)];
  return true;
}

}  // namespace partsengine
