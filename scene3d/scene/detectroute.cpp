// The route search over the collision grid's visible floor.
//
// The search is best-first over polygons with a cost so far and an estimate
// to the goal, both sums of squared centroid distances.  It picks, among the
// open polygons in view, the one with the smallest cost + estimate, the
// earliest opened among equal sums; a polygon whose cost drops while open
// keeps its place, one reached more cheaply after it was closed is opened
// again at the end.  Open polygons live in a heap keyed by (sum, opening
// sequence); entries left behind by a drop in cost or by closing are skipped
// when they come up.
#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <queue>

#include "scene3d/common/camera.h"
#include "scene3d/common/projection.h"
#include "scene3d/render/frustum.h"
#include "scene3d/scene/detectgrid.h"

namespace sealengine {

namespace {

float CentroidDistanceSquared(const SDetectPolygon& a, const SDetectPolygon& b) {
  const float dx = a.centroid.x - b.centroid.x;
  const float dy = a.centroid.y - b.centroid.y;
  const float dz = a.centroid.z - b.centroid.z;
  return dx * dx + dy * dy + dz * dz;
}

struct SRouteEntry {
  float sum;
  uint32_t sequence;
  uint32_t polygon;
  // The heap's top is the smallest sum, then the earliest sequence.
  bool operator<(const SRouteEntry& other) const {
    if (sum != other.sum)
      return sum > other.sum;
    return sequence > other.sequence;
  }
};

enum class ERouteList : uint8_t { kNone, kOpen, kClosed };

}  // namespace

bool CDetectPolygonGrid::FindRoute(const math3d::S3D& start, const math3d::S3D& goal, const SCameraPose& camera,
                                   const SProjection& projection) {
  routePoints.clear();
  smoothedRoute.clear();
  SDetectPolygon* startPolygon = FindPolygonAt(start.x, start.z);
  SDetectPolygon* goalPolygon = FindPolygonAt(goal.x, goal.z);
  if (!startPolygon || !goalPolygon)
    return false;

  CFrustum frustum;
  frustum.SetFromCamera(camera, projection);
  for (SDetectPolygon& polygon : m_polygons)
    polygon.UpdateVisibility(frustum);

  const size_t count = m_polygons.size();
  std::vector<ERouteList> list(count, ERouteList::kNone);
  std::vector<uint32_t> sequenceOf(count, 0);
  std::priority_queue<SRouteEntry> heap;
  uint32_t nextSequence = 0;
  size_t openCount = 0;
  const auto indexOf = [this](const SDetectPolygon* polygon) {
    return static_cast<uint32_t>(polygon - m_polygons.data());
  };
  // Only a visible polygon with a sum below the float maximum can be
  // picked; the others stay open for ever.
  const auto offer = [&](uint32_t index) {
    const SDetectPolygon& polygon = m_polygons[index];
    const float sum = polygon.routeCost + polygon.routeEstimate;
    if (polygon.visible && sum < FLT_MAX)
      heap.push({sum, sequenceOf[index], index});
  };
  const auto open = [&](uint32_t index) {
    list[index] = ERouteList::kOpen;
    sequenceOf[index] = nextSequence++;
    ++openCount;
    offer(index);
  };

  startPolygon->routeParent = nullptr;
  startPolygon->routeCost = 0.0f;
  startPolygon->routeEstimate = CentroidDistanceSquared(*startPolygon, *goalPolygon);
  open(indexOf(startPolygon));

  for (;;) {
    // The open polygon to expand; entries of polygons no longer open, or
    // opened again, or with a cost that has dropped since, are stale.
    SDetectPolygon* current = nullptr;
    while (!heap.empty()) {
      const SRouteEntry entry = heap.top();
      heap.pop();
      const SDetectPolygon& polygon = m_polygons[entry.polygon];
      if (list[entry.polygon] == ERouteList::kOpen && sequenceOf[entry.polygon] == entry.sequence &&
          polygon.routeCost + polygon.routeEstimate == entry.sum) {
        current = &m_polygons[entry.polygon];
        break;
      }
    }
    if (!current)
      return false;
    if (current == goalPolygon) {
      BuildRoutePoints(start, goal, goalPolygon);
      SmoothRoute();
      return true;
    }
    for (SDetectPolygon* neighbour : current->links) {
      if (!neighbour)
        continue;
      const uint32_t index = indexOf(neighbour);
      const float cost = CentroidDistanceSquared(*current, *neighbour) + current->routeCost;
      if (list[index] != ERouteList::kNone && !(cost < neighbour->routeCost))
        continue;
      neighbour->routeParent = current;
      neighbour->routeCost = cost;
      neighbour->routeEstimate = CentroidDistanceSquared(*neighbour, *goalPolygon);
      if (list[index] == ERouteList::kOpen)
        offer(index);  // keeps its place
      else
        open(index);  // new, or out of the closed list to the end
    }
    list[indexOf(current)] = ERouteList::kClosed;
    if (--openCount == 0) {
      SmoothRoute();
      return true;
    }
  }
}

void CDetectPolygonGrid::BuildRoutePoints(const math3d::S3D& start, const math3d::S3D& goal,
                                          const SDetectPolygon* goalPolygon) {
  routePoints.clear();
  routePoints.push_back(goal);
  // The parent chain ends at the start polygon; it is bounded by the number
  // of polygons all the same.
  size_t steps = 0;
  for (const SDetectPolygon* polygon = goalPolygon; polygon && steps <= m_polygons.size();
       polygon = polygon->routeParent, ++steps)
    routePoints.push_back(polygon->centroid);
  routePoints.push_back(start);
  std::reverse(routePoints.begin(), routePoints.end());
}

void CDetectPolygonGrid::SmoothRoute() {
  smoothedRoute.clear();
  const size_t n = routePoints.size();
  if (n == 0)
    return;
  smoothedRoute.push_back(routePoints[0]);
  for (size_t i = 1; i + 1 < n; ++i)
    if (IsShortcutBlocked(smoothedRoute.back(), routePoints[i + 1]))
      smoothedRoute.push_back(routePoints[i]);
  if (n >= 2)
    smoothedRoute.push_back(routePoints[n - 1]);
}

bool CDetectPolygonGrid::IsShortcutBlocked(const math3d::S3D& from, const math3d::S3D& to) const {
  constexpr float kClearance = 0.5f;
  CPolygonCells::SRange range;
  if (!m_cells.HasCells() ||
      !m_cells.GetRangeOf(std::min(from.x, to.x) - kClearance, std::max(from.x, to.x) + kClearance,
                          std::min(from.z, to.z) - kClearance, std::max(from.z, to.z) + kClearance, range))
    return false;
  const math3d::S3D p{from.x, 0.0f, from.z};
  const math3d::S3D q{to.x, 0.0f, to.z};
  // Only polygons with a wall within the clearance of the way can block it.
  return m_cells.AnyNearSegment(range, from, to, kClearance, [&](uint32_t index) {
    const SDetectPolygon& polygon = m_polygons[index];
    for (int i = 0; i < 3; ++i) {
      if (!polygon.IsWall(i))
        continue;
      const math3d::S3D& a = polygon.corners[i];
      const math3d::S3D& b = polygon.corners[(i + 1) % 3];
      float s = 0.0f, t = 0.0f;
      math3d::S3D c1, c2;
      if (math3d::ClosestPointsSegmentSegment(p, q, {a.x, 0.0f, a.z}, {b.x, 0.0f, b.z}, s, t, c1, c2) <=
          kClearance * kClearance)
        return true;
    }
    return false;
  });
}

}  // namespace sealengine
