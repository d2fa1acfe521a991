// CEllipsePointSet: the angular geometry of elliptic arcs and sectors.
//
// The ellipse is traced with the midpoint method; the traced points whose
// direction from the centre lies in the angle range are kept in four
// quadrant paths, and the kept points nearest in direction to the range's
// start and end are remembered (within an eighth of a turn).  The set then
// turns with the shape about the centre of the box of its points (for a
// sector also holding the centre), which moves the centre too, and tests
// directions against its range.
//
// Directions are turn units: 65536 a turn, 0 right, 16384 down, 32768 left,
// 49152 up.  A range is inclusive and wraps through 0 when start > end; -1
// means unset, and nothing passes an unset range.
//
// Calling order of every owner: ResizeQuadrants; SetKind; SetAngles(start,
// sweep); Generate; Rotate; take the centre; SetAngles(rotation + start,
// sweep).  The nearest-point records keep what the first range found.
#pragma once

#include <cstdint>
#include <vector>

#include "parts/surface/polygonpath.h"

namespace partsengine {

class CEllipsePointSet {
public:
  static constexpr int kUnsetKind = 0;
  static constexpr int kArc = 1;
  static constexpr int kSector = 2;
  // The largest radius traced: larger ones are refused (the drawing fails).
  static constexpr double kMaxRadius = 65536.0;

  void ResizeQuadrants();
  void SetKind(int kind) { m_kind = kind; }
  int GetKind() const { return m_kind; }
  // Only for kind 1 or 2 and both values 0 or more: start and end become the
  // turn units of start and start + sweep (whole degrees reduced mod 360).
  void SetAngles(int startDegrees, int sweepDegrees);
  // Stores the centre and traces the ellipse; nothing for kind 0.  False
  // (nothing stored) for a radius above kMaxRadius.
  bool Generate(double centreX, double centreY, double radiusX, double radiusY);
  // Generate's checks and centre without tracing (for owners that need only
  // the centre and the range).
  bool Place(double centreX, double centreY, double radiusX, double radiusY);
  bool AddMirrored(double x, double y);
  void AddQuadrantPoint(double px, double py, int quadrant);
  void Rotate(double radians);
  bool GetBoxCentre(double& x, double& y) const;
  bool ContainsAngle(double px, double py) const;

  double GetStartPointX() const { return PointX(m_startRow, m_startIndex); }
  double GetStartPointY() const { return PointY(m_startRow, m_startIndex); }
  double GetEndPointX() const { return PointX(m_endRow, m_endIndex); }
  double GetEndPointY() const { return PointY(m_endRow, m_endIndex); }
  // A copy of one quadrant path; std::out_of_range for a missing one.
  CPolygonPath GetQuadrant(unsigned index) const { return m_quadrants.at(index); }
  size_t QuadrantCount() const { return m_quadrants.size(); }

  double GetCentreX() const { return m_centreX; }
  double GetCentreY() const { return m_centreY; }
  int GetRangeStart() const { return m_start; }
  int GetRangeEnd() const { return m_end; }

private:
  double PointX(int row, int index) const;
  double PointY(int row, int index) const;

  std::vector<CPolygonPath> m_quadrants;
  int m_kind = kUnsetKind;
  double m_centreX = 0.0;
  double m_centreY = 0.0;
  int m_start = -1;
  int m_end = -1;
  int m_startRow = -1;
  int m_startIndex = -1;
  int m_startDistance = 8192;
  int m_endRow = -1;
  int m_endIndex = -1;
  int m_endDistance = 8192;
};

}  // namespace partsengine
