// The merged collision data of one scene: copies of every collision map's
// polygons, the 128 x 128 cells over their x/z extent (each polygon listed
// one cell beyond its own extent) and the links between polygons that share
// an edge; the height, movement and picking queries work on it.
//
// A grid is built once, in its constructor, and then only read, except for
// the route search's bookkeeping and results; whoever shares it (the map
// manager) runs its queries one at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/math3d.h"
#include "scene3d/math/polygoncells.h"
#include "scene3d/scene/detectpolygon.h"

namespace sealengine {

struct SCameraPose;
struct SProjection;

using DetectPolygonListPtr = std::shared_ptr<const CDetectPolygonList>;

class CDetectPolygonGrid {
public:
  static constexpr SCellRules kRules{true, true};
  // Debug line colours: an edge with a neighbour, a wall.
  static constexpr uint32_t kLinkedEdgeColor = 0xFF800000u;
  static constexpr uint32_t kWallEdgeColor = 0xFF00FFFFu;

  // No polygons, no cells, bounds 0: every query finds nothing.
  CDetectPolygonGrid() = default;
  // The polygons of the lists, list after list, each in its own order.
  explicit CDetectPolygonGrid(std::span<const DetectPolygonListPtr> lists);
  CDetectPolygonGrid(const CDetectPolygonGrid&) = delete;
  CDetectPolygonGrid& operator=(const CDetectPolygonGrid&) = delete;

  // The highest floor under (x, z); false (y untouched) when none or when
  // the point is outside the grid (x = maxX and z = maxZ are outside).
  bool GetHeight(float x, float z, float& y) const;
  // The first polygon in polygon order under (x, z), or null.
  const SDetectPolygon* FindPolygonAt(float x, float z) const;
  SDetectPolygon* FindPolygonAt(float x, float z);
  // The polygons of a range of cells (clamped; empty when outside), each
  // once, in polygon order.
  std::vector<const SDetectPolygon*> CollectPolygons(int32_t x0, int32_t x1, int32_t z0, int32_t z1) const;
  // Appends the three edges of every polygon, coloured by link or wall.
  bool GetDebugLines(std::vector<SDetectLine>& lines) const;

  // Moves a body of radius r from start towards target in x/z: it stops r
  // inside the first wall the move crosses (nearest to the start), is pushed
  // r away from the walls near where it ends and is set on the highest
  // floor there.  true when a floor lies under the end (out.y its height).
  bool MoveWithCollision(const math3d::S3D& start, const math3d::S3D& target, float r, math3d::S3D& out) const;
  // The point where the segment a-b meets a polygon, the smallest depth
  // under M winning; out untouched without a hit.
  bool PickSegment(const math3d::S3D& a, const math3d::S3D& b, const math3d::SMatrix& m, math3d::S3D& out) const;

  // Finds a way over visible floor from the polygon under start to the one
  // under goal (polygons are nodes, links the ways between them; costs are
  // squared distances of centroids) and fills routePoints (start, the
  // centroids passed, goal) and smoothedRoute (those points a straight way
  // cannot skip without passing within 0.5 of a wall).  false, both routes
  // empty, when start or goal has no floor or the search runs out of
  // visible polygons; true with both routes empty when every reachable
  // polygon was taken without reaching the goal.
  bool FindRoute(const math3d::S3D& start, const math3d::S3D& goal, const SCameraPose& camera,
                 const SProjection& projection);
  // Whether the straight way between the points (in x/z) passes within 0.5
  // of a wall.
  bool IsShortcutBlocked(const math3d::S3D& from, const math3d::S3D& to) const;

  const std::vector<SDetectPolygon>& GetPolygons() const { return m_polygons; }
  const CPolygonCells& GetCells() const { return m_cells; }

private:
  void LinkNeighbours(const std::vector<CPolygonCells::SRange>& ranges);
  // The nearest wall crossing of the move start -> target, r inside the
  // wall's polygon; out unchanged when there is none.
  void ClipAtWalls(const std::vector<const SDetectPolygon*>& set, const math3d::S3D& start, const math3d::S3D& target,
                   float r, math3d::S3D& out) const;
  void PushOut(math3d::S3D& p, float r) const;
  std::vector<const SDetectPolygon*> PolygonsOf(const std::vector<uint32_t>& items) const;
  void BuildRoutePoints(const math3d::S3D& start, const math3d::S3D& goal, const SDetectPolygon* goalPolygon);
  void SmoothRoute();

  std::vector<SDetectPolygon> m_polygons;  // never resized after the build: links point into it
  CPolygonCells m_cells;

public:
  // The last route search's raw and smoothed points.
  std::vector<math3d::S3D> routePoints;
  std::vector<math3d::S3D> smoothedRoute;
};

}  // namespace sealengine
