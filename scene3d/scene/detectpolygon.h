// Collision polygons and the collision map of one instance.
//
// A collision polygon is an upward-facing triangle of a model's collision
// objects, moved to its instance's place, with its plane, its centroid, the
// three neighbours across its edges and the route search's bookkeeping.  An
// edge without a neighbour is a wall.  Neighbours are set only in a grid's
// copies; a list's polygons have none.
#pragma once

#include <cstdint>
#include <vector>

#include "base/math3d.h"
#include "scene3d/math/collisiontriangle.h"
#include "scene3d/math/linesegment.h"
#include "scene3d/math/polygoncells.h"

namespace sealengine {

class CFrustum;

struct SDetectPolygon : SPlanePolygon {
  // Corners within this squared distance are one point when edges are
  // matched.
  static constexpr float kLinkTolerance = 0.001f;

  // The polygon of three corners: plane from them, centroid their mean
  // (times 0.33333334), no links, clear bookkeeping.
  static SDetectPolygon FromCorners(const math3d::S3D& p0, const math3d::S3D& p1, const math3d::S3D& p2);

  // Whether edge i of a and edge j of b join the same two points (either
  // way round).
  static bool EdgesMatch(const SDetectPolygon& a, int i, const SDetectPolygon& b, int j) {
    const math3d::S3D& a0 = a.corners[i];
    const math3d::S3D& a1 = a.corners[(i + 1) % 3];
    const math3d::S3D& b0 = b.corners[j];
    const math3d::S3D& b1 = b.corners[(j + 1) % 3];
    return (CornersMeet(a0, b0) && CornersMeet(a1, b1)) || (CornersMeet(a0, b1) && CornersMeet(a1, b0));
  }
  // Whether two corners are one point for edge matching.
  static bool CornersMeet(const math3d::S3D& a, const math3d::S3D& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz <= kLinkTolerance;
  }
  // Whether any edge of a matches any edge of b.
  static bool ShareAnEdge(const SDetectPolygon& a, const SDetectPolygon& b);
  // For every edge of a without a link, every matching edge j of b: a's
  // link to b and b's link j to a (b's link is set even over an earlier
  // one).
  static void LinkIfAdjacent(SDetectPolygon& a, SDetectPolygon& b);

  // Moves p (x/z) out of the reach r of each wall of the polygon: onto the
  // line r inside the polygon across each wall it is near, then to r away
  // from each wall's end corners.  Each step works on p as the last left
  // it; a moved p gets y 0.
  void PushOutOfWalls(float r, float rSquared, math3d::S3D& p) const;
  // Sets `visible` when a corner lies inside the frustum.
  void UpdateVisibility(const CFrustum& frustum);

  bool IsWall(int edge) const { return links[edge] == nullptr; }

  SDetectPolygon* links[3] = {nullptr, nullptr, nullptr};  // link i: the edge corner i -> corner i + 1
  math3d::S3D centroid;
  SDetectPolygon* routeParent = nullptr;
  float routeCost = 0.0f;
  float routeEstimate = 0.0f;
  bool visible = false;
};

// One line of the collision display.
using SDetectLine = SLineSegment;

// The collision map of one instance: the upward-facing triangles (normal y
// above 0) of its model's collision objects, each corner moved by the
// instance's position.  Never changed once made; shared between the map
// manager and the grid builds that read it.
class CDetectPolygonList {
public:
  CDetectPolygonList(const std::vector<SCollisionTriangle>& triangles, const math3d::S3D& offset);

  const std::vector<SDetectPolygon>& GetPolygons() const { return m_polygons; }
  // Widens the bounds by the x and z of every corner.
  void GetBounds(float& minX, float& maxX, float& minZ, float& maxZ) const;

private:
  std::vector<SDetectPolygon> m_polygons;
};

}  // namespace sealengine
