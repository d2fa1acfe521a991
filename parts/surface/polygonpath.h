// CPolygonPath: the outline builder of the drawing programs.  A path is an
// ordered vertex list in surface pixels (x right, y down) that the polygon
// filler scan-converts or whose vertices a caller reads back; it draws
// nothing itself.
//
// Conventions:
//   - integer positions are stored at their pixel centre (x + 0.5, y + 0.5),
//     double positions as they are; chamfer cut points follow
//     PointAlongDirection (geometry.h);
//   - a closed outline is closed implicitly (no closing vertex is stored);
//   - repeat skipping compares a new point with the last vertex only;
//   - the box is not kept up to date by appends or rotation: UpdateBounds
//     recomputes it from the vertices truncated toward zero.
//
// "Rounding" of a corner cuts both edges meeting there back by a quarter of
// the edge's length, at most 4 pixels, and joins the cut points straight.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/types.h"

namespace partsengine {

// Points (v[2i], v[2i + 1]) of a flat int list; a trailing odd value is
// ignored.
std::vector<common::CPoint> MakePointList(std::span<const int32_t> values);

class CPolygonPath {
public:
  void AddPoint(int x, int y, bool skipRepeat);
  void AddPointF(double x, double y, bool skipRepeat);
  // (x1, y1) with repeat skipping, then (x2, y2) always.
  void AddSegment(int x1, int y1, int x2, int y2);
  // One edge, each end plain or cut back toward the other.
  void AddEdge(const common::CPoint& p1, const common::CPoint& p2, bool cutStart, bool cutEnd);
  // A closed outline, every corner chamfered when rounding is set and there
  // are more than 2 points.
  void AddPoints(const std::vector<common::CPoint>& points, bool rounding);
  // An open outline from a flat int list; inner corners chamfered when asked.
  void AddOpenPath(std::span<const int32_t> values, bool rounding);
  // Corners (x, y), (x + width - 1, y), (x + width - 1, y + height - 1),
  // (x, y + height - 1) through AddPoints; sizes are not tested.
  void AddRectangle(int x, int y, int width, int height, bool rounding);
  // The four corners of a segment width pixels thick, its ends moved outward
  // by the cap codes (0 flat, 1 half a width, 2 a full width); false, with
  // nothing appended, for an axis-parallel segment of width or length below 1.
  bool AddThickLine(int width, int startCap, int endCap, double x1, double y1, double x2, double y2);
  static double CapExtension(int width, int startCap, int endCap);

  // Rotation about the centre of the box (recomputed first when empty); the
  // box itself is not updated.  Positive angles turn clockwise on screen.
  void RotateDegrees(int degrees);
  void Rotate(double radians);
  void RotatePoints(double sine, double centreX, double centreY, double cosine);

  void UpdateBounds();
  // The recomputed box clipped to the surface; all zero when nothing of it
  // lies on the surface.
  common::CRect GetClippedBounds(int width, int height);
  // The same without storing the box.
  common::CRect ClippedBounds(int width, int height) const;
  // Side of a four-point outline: 1 top, 2 bottom, 3 left, 4 right.
  bool GetSide(int mode, double& x1, double& y1, double& x2, double& y2) const;

  size_t Count() const { return m_x.size(); }
  double X(size_t i) const { return m_x[i]; }
  double Y(size_t i) const { return m_y[i]; }
  const std::vector<double>& Xs() const { return m_x; }
  const std::vector<double>& Ys() const { return m_y; }
  int32_t Left() const { return m_left; }
  int32_t Top() const { return m_top; }
  int32_t Right() const { return m_right; }
  int32_t Bottom() const { return m_bottom; }

private:
  std::vector<double> m_x;
  std::vector<double> m_y;
  int32_t m_left = INT32_MAX;
  int32_t m_top = INT32_MAX;
  int32_t m_right = INT32_MIN;
  int32_t m_bottom = INT32_MIN;
};

}  // namespace partsengine
