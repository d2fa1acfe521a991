// The route search written plainly over two insertion-ordered lists, as the
// reference for the grid's search: the same choices, the same routes.
#pragma once

#include <algorithm>
#include <cfloat>
#include <vector>

#include "scene3d/common/camera.h"
#include "scene3d/common/projection.h"
#include "scene3d/render/frustum.h"
#include "scene3d/scene/detectgrid.h"

namespace collisionroute {

// raw holds the start, the centroids from the start polygon to the goal polygon, then the goal.
// smoothed keeps the raw points needed to stay clear of walls.
struct SRoute {
  bool found = false;
  std::vector<math3d::S3D> raw;
  std::vector<math3d::S3D> smoothed;
};

// Whether the way from-to (in x/z) passes within 0.5 of any wall.
inline bool BlockedByAnyWall(const std::vector<sealengine::SDetectPolygon>& polygons, const math3d::S3D& from,
                             const math3d::S3D& to) {
  for (const auto& polygon : polygons)
    for (int e = 0; e < 3; ++e) {
      // An edge with no linked neighbour counts as a wall.
      if (polygon.links[e])
        continue;
      const math3d::S3D& a = polygon.corners[e];
      const math3d::S3D& b = polygon.corners[(e + 1) % 3];
      float s = 0.0f, t = 0.0f;
      math3d::S3D c1, c2;
      // The result is compared as a squared distance (DistanceToWalls takes its root), so 0.25
      // means within 0.5.
      if (math3d::ClosestPointsSegmentSegment({from.x, 0, from.z}, {to.x, 0, to.z}, {a.x, 0, a.z}, {b.x, 0, b.z}, s,
                                              t, c1, c2) <= 0.25f)
        return true;
    }
  return false;
}

inline SRoute ListRoute(const sealengine::CDetectPolygonGrid& grid, const math3d::S3D& start, const math3d::S3D& goal,
                        const sealengine::SCameraPose& camera, const sealengine::SProjection& projection) {
  SRoute route;
  const auto& polygons = grid.GetPolygons();
  const sealengine::SDetectPolygon* startPolygon = grid.FindPolygonAt(start.x, start.z);
  const sealengine::SDetectPolygon* goalPolygon = grid.FindPolygonAt(goal.x, goal.z);
  // If no polygon lies under the start or the goal, found stays false and both lists stay empty.
  if (!startPolygon || !goalPolygon)
    return route;
  const auto indexOf = [&](const sealengine::SDetectPolygon* p) { return static_cast<int>(p - polygons.data()); };
  // Both the step cost and the estimate to the goal use squared centroid distances, not plain
  // ones.
  const auto distance = [&](int a, int b) {
    const math3d::S3D& p = polygons[static_cast<size_t>(a)].centroid;
    const math3d::S3D& q = polygons[static_cast<size_t>(b)].centroid;
    const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    return dx * dx + dy * dy + dz * dz;
  };
  sealengine::CFrustum frustum;
  frustum.SetFromCamera(camera, projection);
  const size_t n = polygons.size();
  std::vector<char> visible(n);
  // A polygon is visible if any of its corners lies inside the camera frustum. Only visible
  // polygons are ever expanded.
  for (size_t i = 0; i < n; ++i)
    for (const auto& corner : polygons[i].corners)
      visible[i] = visible[i] || frustum.Contains(corner);
  std::vector<float> cost(n), estimate(n);
  std::vector<int> parent(n, -1);
  const int s = indexOf(startPolygon), g = indexOf(goalPolygon);
  std::vector<int> open{s}, closed;
  cost[static_cast<size_t>(s)] = 0.0f;
  estimate[static_cast<size_t>(s)] = distance(s, g);
  const auto contains = [](const std::vector<int>& list, int p) { return std::find(list.begin(), list.end(), p) != list.end(); };
  for (;;) {
    int current = -1;
    float best = 3.4028235e38f;
    // The strict comparison keeps the earliest of equal candidates in open-list insertion order,
    // which the grid's search has to match.
    for (const int p : open)
      if (visible[static_cast<size_t>(p)] && cost[static_cast<size_t>(p)] + estimate[static_cast<size_t>(p)] < best) {
        best = cost[static_cast<size_t>(p)] + estimate[static_cast<size_t>(p)];
        current = p;
      }
    // No visible polygon is left open, so the search ends without a route.
    if (current < 0)
      return route;
    if (current == g) {
      route.found = true;
      route.raw.push_back(goal);
      // The start polygon's parent stays -1, which ends the walk. After reversing, the order is
      // start, centroids, goal.
      for (int p = g; p >= 0; p = parent[static_cast<size_t>(p)])
        route.raw.push_back(polygons[static_cast<size_t>(p)].centroid);
      route.raw.push_back(start);
      std::reverse(route.raw.begin(), route.raw.end());
      break;
    }
    for (const sealengine::SDetectPolygon* link : polygons[static_cast<size_t>(current)].links) {
      if (!link)
        continue;
      const int m = indexOf(link);
      const float c = distance(current, m) + cost[static_cast<size_t>(current)];
      const bool inOpen = contains(open, m), inClosed = contains(closed, m);
      // A neighbour is updated if it has not been seen yet or is now reached more cheaply. A
      // cheaper reach moves a closed polygon back to open.
      if ((!inOpen && !inClosed) || c < cost[static_cast<size_t>(m)]) {
        parent[static_cast<size_t>(m)] = current;
        cost[static_cast<size_t>(m)] = c;
        estimate[static_cast<size_t>(m)] = distance(m, g);
        if (inClosed)
          closed.erase(std::find(closed.begin(), closed.end(), m));
        if (!inOpen)
          open.push_back(m);
      }
    }
    open.erase(std::find(open.begin(), open.end(), current));
    closed.push_back(current);
    if (open.empty()) {
      route.found = true;
      return route;
    }
  }
  const auto& r = route.raw;
  // From the last kept point, a raw point is kept only if going straight on to the next raw point
  // would pass a wall. With raw start, A, B, goal and no wall nearby, only start and goal remain.
  route.smoothed.push_back(r[0]);
  for (size_t i = 1; i + 1 < r.size(); ++i)
    if (BlockedByAnyWall(polygons, route.smoothed.back(), r[i + 1]))
      route.smoothed.push_back(r[i]);
  route.smoothed.push_back(r.back());
  return route;
}

}  // namespace collisionroute
