/*
 * Builds upward-facing collision triangles, matches their edges and keeps points clear of their
 * unlinked edges. FromCorners fills a triangle's corners, plane and centroid. The list's
 * constructor moves each model triangle by the instance offset and keeps only those whose normal y
 * is above 0. EdgesMatch compares corners within a squared tolerance, so ShareAnEdge and
 * LinkIfAdjacent accept corners that are nearly equal. IsWall reads the links, so before any
 * linking every edge counts as a wall for PushOutOfWalls and the route search.
 */
#include "scene3d/scene/detectpolygon.h"

#include <cfloat>
#include <cmath>

#include "scene3d/render/frustum.h"

namespace sealengine {

SDetectPolygon SDetectPolygon::FromCorners(const math3d::S3D& p0, const math3d::S3D& p1, const math3d::S3D& p2) {
  SDetectPolygon polygon;
  polygon.corners[0] = p0;
  polygon.corners[1] = p1;
  polygon.corners[2] = p2;
  polygon.SetPlane();
  // The mean multiplies by 0.33333334 after adding p1, p0 and then p2; dividing by 3 or adding in
  // another order can change the last bit of a centroid.
  polygon.centroid = {((p1.x + p0.x) + p2.x) * 0.33333334f, ((p1.y + p0.y) + p2.y) * 0.33333334f,
                      ((p1.z + p0.z) + p2.z) * 0.33333334f};
  return polygon;
}

// Tries all nine edge pairs and stops at the first match; nothing is linked here.
bool SDetectPolygon::ShareAnEdge(const SDetectPolygon& a, const SDetectPolygon& b) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (EdgesMatch(a, i, b, j))
        return true;
  return false;
}

void SDetectPolygon::LinkIfAdjacent(SDetectPolygon& a, SDetectPolygon& b) {
  for (int i = 0; i < 3; ++i) {
    // An edge that already has a link, to b or to an earlier polygon, keeps it.
    if (a.links[i])
      continue;
    for (int j = 0; j < 3; ++j) {
      if (!EdgesMatch(a, i, b, j))
        continue;
      // The j loop goes on after a match, so a second matching edge of b is also pointed at a,
      // while a's link stays b.
      a.links[i] = &b;
      b.links[j] = &a;
    }
  }
}

void SDetectPolygon::PushOutOfWalls(float r, float rSquared, math3d::S3D& p) const {
  for (int i = 0; i < 3; ++i) {
    if (!IsWall(i))
      continue;
    const math3d::S3D& a = corners[i];
    const math3d::S3D& b = corners[(i + 1) % 3];
    const float ex = b.x - a.x;
    const float ez = b.z - a.z;
    const float lengthSquared = ex * ex + ez * ez;
    if (lengthSquared != 0.0f) {
      // t is p's projection onto the edge in x/z, as a fraction of the edge; t in [0, 1] means the
      // nearest edge point lies between the corners. A zero-length edge skips this step but still
      // gets the corner checks.
      const float t = ((p.z - a.z) * ez + (p.x - a.x) * ex) / lengthSquared;
      if (t >= 0.0f && t <= 1.0f) {
        const float qx = a.x + ex * t;
        const float qz = a.z + ez * t;
        if ((qx - p.x) * (qx - p.x) + (qz - p.z) * (qz - p.z) <= rSquared) {
          const float length = std::sqrt(lengthSquared);
          // The push is along (ez, -ex) / length whatever side p was on: edge (0,0)->(2,0) in x/z,
          // r 1 and p at (1, 0.5) give t 0.5, q (1, 0) and a new p of (1, -1).
          p.x = qx + r * ez / length;
          p.z = qz - r * ex / length;
          p.y = 0.0f;
        }
      }
    }
    // Both end corners are checked against p as the edge step left it, so a point near a corner
    // ends r away from it.
    for (const math3d::S3D* corner : {&a, &b}) {
      const float cx = p.x - corner->x;
      const float cz = p.z - corner->z;
      const float distanceSquared = cx * cx + cz * cz;
      // The negated test also skips a NaN distance.
      if (!(distanceSquared <= rSquared))
        continue;
      const float distance = std::sqrt(distanceSquared);
      if (distance == 0.0f) {
        p.x = corner->x;
        p.z = corner->z;
      } else {
        p.x = corner->x + r * cx / distance;
        p.z = corner->z + r * cz / distance;
      }
      p.y = 0.0f;
    }
  }
}

void SDetectPolygon::UpdateVisibility(const CFrustum& frustum) {
  // Only corners are tested, and the test stops at the first corner inside; a triangle that
  // crosses the frustum with all three corners outside stays not visible.
  visible = frustum.Contains(corners[0]) || frustum.Contains(corners[1]) || frustum.Contains(corners[2]);
}

// ---- lists ----------------------------------------------------------------------------

CDetectPolygonList::CDetectPolygonList(const std::vector<SCollisionTriangle>& triangles, const math3d::S3D& offset) {
  // Each triangle is moved by offset and built on its own; the order of the kept polygons follows
  // the input.
  for (const SCollisionTriangle& triangle : triangles) {
    math3d::S3D p[3];
    for (int c = 0; c < 3; ++c)
      p[c] = {triangle.points[c].x + offset.x, triangle.points[c].y + offset.y, triangle.points[c].z + offset.z};
    const SDetectPolygon polygon = SDetectPolygon::FromCorners(p[0], p[1], p[2]);
    // Triangles whose normal y is 0 or below, the vertical and downward-facing ones, are dropped.
    if (polygon.normal.y > 0.0f)
      m_polygons.push_back(polygon);
  }
}

void CDetectPolygonList::GetBounds(float& minX, float& maxX, float& minZ, float& maxZ) const {
  for (const SDetectPolygon& polygon : m_polygons)
    for (const math3d::S3D& corner : polygon.corners) {
      // The bounds are not reset: the caller seeds them, for example minX with FLT_MAX and maxX
      // with -FLT_MAX, and an empty list leaves them as passed. std::fmin and std::fmax return the
      // other argument when one is NaN.
      minX = std::fmin(minX, corner.x);
      maxX = std::fmax(maxX, corner.x);
      minZ = std::fmin(minZ, corner.z);
      maxZ = std::fmax(maxZ, corner.z);
    }
}

}  // namespace sealengine
