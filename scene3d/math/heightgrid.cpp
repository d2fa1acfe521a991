/*
 * Builds the model's height grid from its triangles and answers height and pick queries through
 * the shared polygon-cell functions, passing this grid's two cell rules.
 */
#include "scene3d/math/heightgrid.h"

#include <algorithm>
#include <cfloat>

namespace sealengine {

void CHeightDetectGrid::Build(const std::vector<SCollisionTriangle>& triangles) {
  m_cells.Clear();
  m_polygons.clear();
  for (const SCollisionTriangle& triangle : triangles) {
    SHeightPolygon polygon;
    for (int c = 0; c < 3; ++c)
      polygon.corners[c] = triangle.points[c];
    polygon.SetPlane();
    // Keeping only upward normals also keeps HeightAt's division by normal.y away from zero.
    if (polygon.normal.y > 0.0f)
      m_polygons.push_back(polygon);
  }
  if (m_polygons.empty())
    return;

  // The bounds start inverted so the first extent sets them, and the grid then spans exactly the
  // kept polygons.
  float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
  std::vector<CPolygonCells::SExtent> extents(m_polygons.size());
  for (size_t i = 0; i < m_polygons.size(); ++i) {
    extents[i] = SPolygonExtent::Of(m_polygons[i]);
    minX = std::min(minX, extents[i].minX);
    maxX = std::max(maxX, extents[i].maxX);
    minZ = std::min(minZ, extents[i].minZ);
    maxZ = std::max(maxZ, extents[i].maxZ);
  }
  m_cells.SetBounds(minX, maxX, minZ, maxZ);
  // With widenByOneCell false, each polygon is listed only in the cells its own extent touches.
  m_cells.Fill(extents, kRules.widenByOneCell);
}

bool CHeightDetectGrid::GetHeight(float x, float z, float& y) const {
  return FindHighestFloor(m_cells, m_polygons, x, z, y);
}

bool CHeightDetectGrid::PickSegment(const math3d::S3D& a, const math3d::S3D& b, const math3d::SMatrix& m,
                                    math3d::S3D& out) const {
  return PickNearestPolygon(m_cells, m_polygons, a, b, m, kRules.parallelSideCrossed, out);
}

}  // namespace sealengine
