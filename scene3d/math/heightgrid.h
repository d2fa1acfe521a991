// A model's own grid for height queries and picking, in model coordinates:
// the upward-facing triangles of the model's height-detection objects in
// 128 x 128 cells over their x/z extent.  Unlike the scene's collision grid
// it lists each polygon only in the cells of its own extent, has no links,
// and a pick segment parallel to a cell side does not cross that side.
//
// Built once when its model is set up, then only read: queries may run on
// several threads at once.
#pragma once

#include <cstdint>
#include <vector>

#include "base/math3d.h"
#include "scene3d/math/collisiontriangle.h"
#include "scene3d/math/polygoncells.h"

namespace sealengine {

using SHeightPolygon = SPlanePolygon;

class CHeightDetectGrid {
public:
  static constexpr SCellRules kRules{false, false};

  // Drops everything, then keeps the triangles whose normal points up and
  // lays the cells over them; without any, the grid stays empty and every
  // query answers false.
  void Build(const std::vector<SCollisionTriangle>& triangles);

  // The highest polygon under (x, z); false (y untouched) when none.
  bool GetHeight(float x, float z, float& y) const;
  // The point where the segment a-b meets a polygon, the smallest depth
  // under M winning; out untouched without a hit.
  bool PickSegment(const math3d::S3D& a, const math3d::S3D& b, const math3d::SMatrix& m, math3d::S3D& out) const;

  bool IsEmpty() const { return m_polygons.empty(); }
  const std::vector<SHeightPolygon>& GetPolygons() const { return m_polygons; }
  const CPolygonCells& GetCells() const { return m_cells; }

private:
  std::vector<SHeightPolygon> m_polygons;
  CPolygonCells m_cells;
};

}  // namespace sealengine
