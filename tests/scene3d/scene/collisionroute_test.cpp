// The route search over the visible collision floor: the cases on
// hand-made floors, and random small maps against the plain list-based
// search and against a breadth-first search over visible polygons.
#include <gtest/gtest.h>

#include <queue>
#include <random>

#include "scene3d/common/camera.h"
#include "scene3d/common/projection.h"
#include "scene3d/scene/detectgrid.h"
#include "scene3d/scene/detectmap.h"
#include "tests/support/collisionfloors.h"
#include "tests/support/collisionroute.h"

namespace {

using collisionfloors::GridFloor;
using collisionfloors::MakeGrid;
using collisionfloors::P;
using collisionfloors::Triangles;
using collisionfloors::Up;
using sealengine::CDetectPolygonGrid;
using sealengine::SCameraPose;
using sealengine::SProjection;

const auto kFlat = [](float, float) { return 0.0f; };

// An orthographic view of the square of half size h around the camera's x/z,
// seen from 20 above.
SProjection Ortho(float halfSize) {
  SProjection projection;
  projection.Set(100, 100, 1.0f, 100.0f, -(1.0f / halfSize));
  return projection;
}
SCameraPose Above(float x, float z) { return {P(x, 20, z), 0.0f, -90.0f}; }

Triangles Shifted(Triangles triangles, float dx, float dz) {
  for (auto& t : triangles)
    for (auto& p : t.points) {
      p.x += dx;
      p.z += dz;
    }
  return triangles;
}

void Append(Triangles& to, const Triangles& more) { to.insert(to.end(), more.begin(), more.end()); }

bool Same(const math3d::S3D& a, const math3d::S3D& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST(CollisionRoute, Cases) {
  // Two corridors of 1 x 1 squares, x in [0, 10]: z in [0, 2] and z in
  // [4, 6]; with a bridge at x in [9, 10], z in [2, 4] in the joined floor.
  Triangles apart = GridFloor(10, 2, 1.0f, kFlat, [](int, int) { return false; });
  Append(apart, Shifted(apart, 0, 4));
  Triangles joined = apart;
  Append(joined, Shifted(GridFloor(1, 2, 1.0f, kFlat, [](int, int) { return false; }), 9, 2));
  Triangles big;
  collisionfloors::AddSquare(big, 0, 0, 10, 0, 0, 0, 0);
  // A corridor of 3 x 3 squares, x in [0, 30], z in [0, 6]: every centroid
  // lies 1 or more from the walls.
  const Triangles wide3 = GridFloor(10, 2, 3.0f, kFlat, [](int, int) { return false; });
  const auto corridors = MakeGrid(apart), bridged = MakeGrid(joined), square = MakeGrid(big), wideCorridor = MakeGrid(wide3);
  const SCameraPose all = Above(5, 3);
  const SProjection wide = Ortho(50), narrow = Ortho(3.5f);

  struct SCase {
    const char* what;
    CDetectPolygonGrid* grid;
    math3d::S3D start, goal;
    SCameraPose camera;
    SProjection projection;
    bool found;
    size_t raw, smoothed;
  };
  const SCase cases[] = {
      {"start off the floor", bridged.get(), P(5, 0, 3), P(1, 0, 5), all, wide, false, 0, 0},
      {"goal off the floor", bridged.get(), P(1, 0, 1), P(20, 0, 1), all, wide, false, 0, 0},
      {"start out of view", bridged.get(), P(1, 0, 1), P(1, 0, 5), Above(40, 40), narrow, false, 0, 0},
      {"goal out of view", bridged.get(), P(1, 0, 1), P(9.5f, 0, 3), Above(3, 3), narrow, false, 0, 0},
      {"the way leaves the view", bridged.get(), P(1, 0, 1), P(1, 0, 5), Above(3, 3), narrow, false, 0, 0},
      {"the way in view", bridged.get(), P(1, 0, 1), P(1, 0, 5), all, wide, true, 0, 0},
      {"unreachable goal in full view", corridors.get(), P(1, 0, 1), P(1, 0, 5), all, wide, true, 0, 0},
      {"one polygon, clear way: the centroid goes", square.get(), P(6, 0, 2), P(8, 0, 3), all, wide, true, 3, 2},
      {"one polygon, near a wall: the centroid stays", square.get(), P(9.8f, 0, 1), P(9.8f, 0, 3), all, wide, true, 3,
       3},
      {"straight corridor: start and goal only", wideCorridor.get(), P(1.5f, 0, 3), P(28.5f, 0, 3), Above(15, 3), wide,
       true, 0, 2},
      {"narrow corridor: centroids near the walls stay", corridors.get(), P(1, 0, 1), P(9, 0, 1), all, wide, true, 0,
       0},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.grid->routePoints.assign(3, P(7, 7, 7));  // emptied by every search
    c.grid->smoothedRoute.assign(3, P(7, 7, 7));
    const collisionroute::SRoute reference = collisionroute::ListRoute(*c.grid, c.start, c.goal, c.camera, c.projection);
    EXPECT_EQ(c.grid->FindRoute(c.start, c.goal, c.camera, c.projection), c.found);
    EXPECT_EQ(reference.found, c.found);
    if (c.raw)
      EXPECT_EQ(c.grid->routePoints.size(), c.raw);
    if (!c.found || std::string(c.what).find("unreachable") != std::string::npos) {
      EXPECT_TRUE(c.grid->routePoints.empty());
      EXPECT_TRUE(c.grid->smoothedRoute.empty());
      continue;
    }
    EXPECT_EQ(c.grid->smoothedRoute.size(), c.smoothed ? c.smoothed : reference.smoothed.size());
    ASSERT_EQ(c.grid->routePoints.size(), reference.raw.size());
    for (size_t i = 0; i < reference.raw.size(); ++i)
      EXPECT_TRUE(Same(c.grid->routePoints[i], reference.raw[i])) << i;
    ASSERT_GE(c.grid->routePoints.size(), 3u);
    EXPECT_TRUE(Same(c.grid->routePoints.front(), c.start));
    EXPECT_TRUE(Same(c.grid->routePoints.back(), c.goal));
  }
}

TEST(CollisionRoute, EqualSumsExpandTheEarlierOpenedFirst) {
  // A square of four triangles around its centre (6 x 6, centroids exact):
  // from the bottom one to the top one the ways round the left and the right
  // cost the same.  The neighbour opened first (the bottom triangle's first
  // linked edge) is expanded first and becomes the top's parent.
  const math3d::S3D c = P(3, 0, 3);
  const Triangles fan = {Up(P(0, 0, 0), P(6, 0, 0), c), Up(P(6, 0, 0), P(6, 0, 6), c), Up(P(6, 0, 6), P(0, 0, 6), c),
                         Up(P(0, 0, 6), P(0, 0, 0), c)};
  const auto grid = MakeGrid(fan);
  const auto& bottom = grid->GetPolygons()[0];
  const sealengine::SDetectPolygon* first = nullptr;
  for (const auto* link : bottom.links)
    if (link && !first)
      first = link;
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(grid->FindRoute(P(3, 0, 0.5f), P(3, 0, 5.5f), Above(3, 3), Ortho(50)));
  ASSERT_EQ(grid->routePoints.size(), 5u);
  EXPECT_TRUE(Same(grid->routePoints[2], first->centroid));
  const auto reference = collisionroute::ListRoute(*grid, P(3, 0, 0.5f), P(3, 0, 5.5f), Above(3, 3), Ortho(50));
  EXPECT_TRUE(Same(reference.raw[2], first->centroid));
}

TEST(CollisionRoute, TheManagerSearchesUnderItsLock) {
  sealengine::CDetectMapManager manager;
  EXPECT_FALSE(manager.FindRoute(P(1, 0, 1), P(9, 0, 1), Above(5, 1), Ortho(50)));
  EXPECT_TRUE(manager.GetRoutePoints().empty());
  collisionfloors::CTriangleSource floor(GridFloor(10, 2, 3.0f, kFlat, [](int, int) { return false; }), P(0, 0, 0));
  ASSERT_TRUE(manager.BuildInstanceMap(floor));
  ASSERT_TRUE(manager.FindRoute(P(1.5f, 0, 3), P(28.5f, 0, 3), Above(15, 3), Ortho(50)));
  EXPECT_GE(manager.GetRoutePoints().size(), 3u);
  EXPECT_EQ(manager.GetSmoothedRoute().size(), 2u);
  // A rebuild starts with empty routes.
  manager.RebuildGrid();
  EXPECT_TRUE(manager.GetRoutePoints().empty());
  EXPECT_TRUE(manager.GetSmoothedRoute().empty());
}

// Whether a breadth-first search over links through visible polygons joins
// the start's and goal's polygons (both visible).
bool VisiblyJoined(const CDetectPolygonGrid& grid, const math3d::S3D& start, const math3d::S3D& goal) {
  const auto* s = grid.FindPolygonAt(start.x, start.z);
  const auto* g = grid.FindPolygonAt(goal.x, goal.z);
  if (!s || !g || !s->visible || !g->visible)
    return false;
  std::vector<char> seen(grid.GetPolygons().size());
  std::queue<const sealengine::SDetectPolygon*> queue;
  queue.push(s);
  seen[static_cast<size_t>(s - grid.GetPolygons().data())] = 1;
  while (!queue.empty()) {
    const auto* p = queue.front();
    queue.pop();
    if (p == g)
      return true;
    for (const auto* link : p->links) {
      if (!link || !link->visible || seen[static_cast<size_t>(link - grid.GetPolygons().data())])
        continue;
      seen[static_cast<size_t>(link - grid.GetPolygons().data())] = 1;
      queue.push(link);
    }
  }
  return false;
}

TEST(CollisionRoute, RandomMapsMatchTheListSearch) {
  int routes = 0;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto grid = MakeGrid(collisionfloors::RandomMap(seed, 60 + static_cast<int>(seed) * 28));
    const auto& cells = grid->GetCells();
    const auto point = [&] {
      return P(cells.minX + (cells.maxX - cells.minX) * unit(random), 0,
               cells.minZ + (cells.maxZ - cells.minZ) * unit(random));
    };
    for (int i = 0; i < 25; ++i) {
      const math3d::S3D start = point(), goal = point();
      const math3d::S3D eye = point();
      const SCameraPose camera = i % 2 ? Above(eye.x, eye.z) : SCameraPose{P(eye.x, 6 + unit(random) * 10, eye.z),
                                                                         unit(random) * 360.0f, -30.0f - unit(random) * 60.0f};
      const SProjection projection = i % 3 ? Ortho(2.0f + unit(random) * 15.0f) : SProjection();
      const auto reference = collisionroute::ListRoute(*grid, start, goal, camera, projection);
      const bool found = grid->FindRoute(start, goal, camera, projection);
      ASSERT_EQ(found, reference.found) << seed << " " << i;
      ASSERT_EQ(grid->routePoints.size(), reference.raw.size());
      for (size_t k = 0; k < reference.raw.size(); ++k)
        ASSERT_TRUE(Same(grid->routePoints[k], reference.raw[k]));
      ASSERT_EQ(grid->smoothedRoute.size(), reference.smoothed.size());
      for (size_t k = 0; k < reference.smoothed.size(); ++k)
        ASSERT_TRUE(Same(grid->smoothedRoute[k], reference.smoothed[k]));

      const auto raw = grid->routePoints;
      ASSERT_EQ(!raw.empty(), VisiblyJoined(*grid, start, goal)) << seed << " " << i;
      if (raw.empty())
        continue;
      ++routes;
      // Start first, goal last; each step between centroids joins linked
      // polygons.
      ASSERT_TRUE(Same(raw.front(), start));
      ASSERT_TRUE(Same(raw.back(), goal));
      std::vector<const sealengine::SDetectPolygon*> chain;
      for (size_t k = 1; k + 1 < raw.size(); ++k)
        for (const auto& polygon : grid->GetPolygons())
          if (Same(polygon.centroid, raw[k]) && (chain.empty() || std::find(std::begin(chain.back()->links),
                                                                             std::end(chain.back()->links),
                                                                             &polygon) != std::end(chain.back()->links))) {
            chain.push_back(&polygon);
            break;
          }
      ASSERT_EQ(chain.size(), raw.size() - 2);
      // The smoothed route: a subsequence with the same ends whose every
      // step is a raw step or clear of the walls by more than 0.5.
      const auto& smooth = grid->smoothedRoute;
      ASSERT_TRUE(Same(smooth.front(), start));
      ASSERT_TRUE(Same(smooth.back(), goal));
      size_t at = 0;
      for (size_t k = 1; k < smooth.size(); ++k) {
        size_t next = at + 1;
        while (next < raw.size() && !Same(raw[next], smooth[k]))
          ++next;
        ASSERT_LT(next, raw.size());
        if (next != at + 1)
          ASSERT_GT(collisionfloors::DistanceToWalls(*grid, smooth[k - 1], smooth[k]), 0.5f);
        at = next;
      }
    }
  }
  EXPECT_GT(routes, 20);
}

}  // namespace
