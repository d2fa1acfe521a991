/*
 * Traces one quarter of an ellipse by midpoint steps, mirrors each traced point into four quadrant
 * paths about the stored centre, and keeps only points whose direction from that centre passes the
 * range set by SetAngles. While keeping points it records the ones nearest the range's start and
 * end. ResizeQuadrants must run before Generate, because points for quadrants the vector lacks are
 * dropped. Rotate then turns the paths and the centre together about the centre of the points'
 * box.
 */
#include "parts/surface/ellipsepointset.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "parts/surface/geometry.h"
#include "parts/surface/regionwalk.h"

namespace partsengine {

void CEllipsePointSet::ResizeQuadrants() { m_quadrants.resize(4); }

// The end comes from a 64-bit sum reduced mod 360. For example, start 300 and sweep 90 give end
// 30, so the range runs from 54613 to 5461 units and wraps through 0.
void CEllipsePointSet::SetAngles(int startDegrees, int sweepDegrees) {
  if ((m_kind != kArc && m_kind != kSector) || startDegrees < 0 || sweepDegrees < 0)
    return;
  m_start = DegreesToTurnUnits(startDegrees);
  m_end = DegreesToTurnUnits(ReduceDegrees(int64_t{startDegrees} + sweepDegrees));
}

// Midpoint trace of the quarter from (a, 0) toward (0, b).  For radii that
// are not whole or half-whole the decision terms can settle where neither
// coordinate moves; the trace ends there.
bool CEllipsePointSet::Generate(double centreX, double centreY, double radiusX, double radiusY) {
  if (!Place(centreX, centreY, radiusX, radiusY))
    return false;
  // An unset kind or a negative x radius succeeds with nothing traced.
  if (m_kind == kUnsetKind || radiusX < 0.0)
    return true;
  const double a = radiusX;
  const double b = radiusY;
  const double a2 = a * a;
  const double b2 = b * b;
  double x = a;
  double y = 0.0;
  // Each pass adds the current point. Then d1 >= 0 steps x inward and d2 < 0 steps y outward,
  // possibly both in one pass, with each term updated from the new coordinate.
  double d1 = b2 - 2.0 * a * b2 + 2.0 * a2;
  double d2 = 2.0 * b2 - 4.0 * a * b2 + a2;
  do {
    AddMirrored(x, y);
    bool moved = false;
    if (d1 >= 0.0) {
      x -= 1.0;
      d1 -= 4.0 * b2 * x;
      d2 -= 4.0 * b2 * x - 2.0 * b2;
      moved = true;
    }
    if (d2 < 0.0) {
      y += 1.0;
      d1 += 2.0 * a2 + 4.0 * a2 * y;
      d2 += 4.0 * a2 * y;
      moved = true;
    }
    // Neither coordinate moved, so any further pass would add the same point again.
    if (!moved)
      break;
  } while (x >= 0.0);
  return true;
}

// An unset kind succeeds without storing the centre. A radius above kMaxRadius fails and leaves
// the old centre in place.
bool CEllipsePointSet::Place(double centreX, double centreY, double radiusX, double radiusY) {
  if (m_kind == kUnsetKind)
    return true;
  if (radiusX > kMaxRadius || radiusY > kMaxRadius)
    return false;
  m_centreX = centreX;
  m_centreY = centreY;
  return true;
}

bool CEllipsePointSet::AddMirrored(double x, double y) {
  if (m_kind != kArc && m_kind != kSector)
    return false;
  // A point with x or y equal to 0 lands in two quadrants at the same position.
  AddQuadrantPoint(m_centreX + x, m_centreY + y, 0);
  AddQuadrantPoint(m_centreX - x, m_centreY + y, 1);
  AddQuadrantPoint(m_centreX - x, m_centreY - y, 2);
  AddQuadrantPoint(m_centreX + x, m_centreY - y, 3);
  return true;
}

namespace {

// The direction of (dx, dy) in whole turn units, truncated.
int DirectionUnits(double dx, double dy) {
  // 0.159... is 1 / (2 pi). For example, (0, 1) gives pi / 2, which is 16384 units; negative
  // angles are lifted by one turn.
  double t = std::atan2(dy, dx) * 65536.0 * 0.15915494309189535;
  while (t < 0.0)
    t += 65536.0;
  while (t > 65536.0)
    t -= 65536.0;
  return static_cast<int>(t);
}

// The same through the quick arc tangent (within 0.002 units) wherever the
// truncation cannot depend on that error: away from whole units and from the
// wrap through 0.
int QuickDirectionUnits(double dx, double dy) {
  double q = QuickAtan2(dy, dx) * 65536.0 * 0.15915494309189535;
  if (q < 0.0)
    q += 65536.0;
  // The quick value is used only when it lies more than 1/16 unit from every whole unit and from
  // the wrap. For example, 100.5 gives 100, but 100.03 takes the exact path.
  if (q > 0.0625 && q < 65536.0 - 0.0625) {
    const double whole = static_cast<double>(static_cast<int>(q));
    if (q - whole > 0.0625 && q - whole < 1.0 - 0.0625)
      return static_cast<int>(whole);
  }
  return DirectionUnits(dx, dy);
}

}  // namespace

void CEllipsePointSet::AddQuadrantPoint(double px, double py, int quadrant) {
  if (quadrant < 0 || static_cast<size_t>(quadrant) >= m_quadrants.size())
    return;
  const int units = QuickDirectionUnits(px - m_centreX, py - m_centreY);
  if (!SAngleFilter::InRange(units, m_start, m_end))
    return;
  CPolygonPath& path = m_quadrants[static_cast<size_t>(quadrant)];
  // The distance is a plain difference, not taken around the wrap. Only a strictly smaller one
  // replaces the record (8192 at first), and the index saved is that of the point about to be
  // appended.
  const int ds = std::abs(units - m_start);
  if (ds < m_startDistance) {
    m_startRow = quadrant;
    m_startIndex = static_cast<int>(path.Count());
    m_startDistance = ds;
  }
  const int de = std::abs(units - m_end);
  if (de < m_endDistance) {
    m_endRow = quadrant;
    m_endIndex = static_cast<int>(path.Count());
    m_endDistance = de;
  }
  path.AddPointF(px, py, true);
}

bool CEllipsePointSet::GetBoxCentre(double& x, double& y) const {
  x = 0.0;
  y = 0.0;
  if (m_kind == kUnsetKind)
    return false;
  int64_t left = INT64_MAX;
  int64_t top = INT64_MAX;
  int64_t right = INT64_MIN;
  int64_t bottom = INT64_MIN;
  auto include = [&](double px, double py) {
    const int64_t ix = TruncToInt(px);
    const int64_t iy = TruncToInt(py);
    left = std::min(left, ix);
    top = std::min(top, iy);
    right = std::max(right, ix);
    bottom = std::max(bottom, iy);
  };
  for (const CPolygonPath& path : m_quadrants) {
    for (size_t i = 0; i < path.Count(); ++i)
      include(path.X(i), path.Y(i));
  }
  if (m_kind == kSector)
    include(m_centreX, m_centreY);
  if (right < left || bottom < top)
    return false;
  // The box is inclusive: x from 3 to 6 spans 4 pixels, giving 5.0.
  x = right - left + 1 > 0 ? left + (right - left + 1) * 0.5 : 0.0;
  y = bottom - top + 1 > 0 ? top + (bottom - top + 1) * 0.5 : 0.0;
  return true;
}

void CEllipsePointSet::Rotate(double radians) {
  double bx = 0.0;
  double by = 0.0;
  if (radians == 0.0 || !GetBoxCentre(bx, by))
    return;
  const double cosine = std::cos(radians);
  const double sine = std::sin(radians);
  for (CPolygonPath& path : m_quadrants)
    path.RotatePoints(sine, bx, by, cosine);
  // The centre turns with the points about the box centre.
  const double x = m_centreX - bx;
  const double y = m_centreY - by;
  m_centreX = x * cosine - y * sine + bx;
  m_centreY = x * sine + y * cosine + by;
}

bool CEllipsePointSet::ContainsAngle(double px, double py) const {
  return SAngleFilter::Contains(px - m_centreX, py - m_centreY, m_start, m_end);
}

double CEllipsePointSet::PointX(int row, int index) const {
  // A bad row or index, including the -1 of a record never set, gives 0.0.
  if (row < 0 || static_cast<size_t>(row) >= m_quadrants.size() || index < 0 ||
      static_cast<size_t>(index) >= m_quadrants[static_cast<size_t>(row)].Count())
    return 0.0;
  return m_quadrants[static_cast<size_t>(row)].X(static_cast<size_t>(index));
}

double CEllipsePointSet::PointY(int row, int index) const {
  if (row < 0 || static_cast<size_t>(row) >= m_quadrants.size() || index < 0 ||
      static_cast<size_t>(index) >= m_quadrants[static_cast<size_t>(row)].Count())
    return 0.0;
  return m_quadrants[static_cast<size_t>(row)].Y(static_cast<size_t>(index));
}

}  // namespace partsengine
