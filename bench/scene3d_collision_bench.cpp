// The scene's collision grid on a map of 99,200 triangles: a bumpy ground of
// 160 x 160 in squares of 2 with holes under twelve detailed areas of 24 x 24
// in squares of 0.4 (the walkable parts of a game map are finely modelled,
// the rest coarsely).  Each query runs against the plain loop over every
// polygon in the same run: heights at random points, short moves with
// radius 0.5, picks along view rays (a camera 12 above the ground looking
// down at 35 degrees, rays from 1 to 60 in front of it); the grid rebuild
// runs against the same build linking by the walk over every pair of every
// cell.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include "scene3d/common/camera.h"
#include "scene3d/scene/detectgrid.h"
#include "tests/support/collisionfloors.h"
#include "tests/support/collisionroute.h"

namespace {

using collisionfloors::P;

// `lists` is kept for the rebuild benchmarks, `grid` serves the grid queries, and `all` is the
// flat pointer list that the plain pick loop walks.
struct SCollisionFloor {
  std::vector<sealengine::DetectPolygonListPtr> lists;
  std::unique_ptr<sealengine::CDetectPolygonGrid> grid;
  std::vector<const sealengine::SPlanePolygon*> all;

  SCollisionFloor() {
    // Bumps reach ±0.6; for example, at x about 7.48 and z 0 the sine is near 1, giving about 0.6.
    const auto height = [](float x, float z) { return 0.6f * std::sin(x * 0.21f) * std::cos(z * 0.17f); };
    const auto areaAt = [](float x, float z) {
      // Areas at x, z = 10 + 38 i, 10 + 50 j (i < 4, j < 3).
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
          // For example, the last area (i 3, j 2) starts at 124, 110 and ends at 148, 134, inside
          // the 160-wide map.
          const float x0 = 10.0f + 38.0f * static_cast<float>(i), z0 = 10.0f + 50.0f * static_cast<float>(j);
          if (x >= x0 && x < x0 + 24.0f && z >= z0 && z < z0 + 24.0f)
            return true;
        }
      return false;
    };
    // 80 x 80 squares of 2 cover 160 x 160. The hole test gets square indices and checks the
    // square's centre (index times 2 plus 1). It also removes scattered squares, such as square 0,
    // 0, where 0 % 97 is 0.
    collisionfloors::Triangles triangles = collisionfloors::GridFloor(80, 80, 2.0f, height, [&](int i, int j) {
      return areaAt(static_cast<float>(i) * 2.0f + 1.0f, static_cast<float>(j) * 2.0f + 1.0f) || (i * 7 + j * 13) % 97 == 0;
    });
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 3; ++j) {
        const float x0 = 10.0f + 38.0f * static_cast<float>(i), z0 = 10.0f + 50.0f * static_cast<float>(j);
        // Each detailed area is 60 squares of 0.4, which is 24 a side, made at the origin with its
        // own scattered holes and then moved by `x0` and `z0`.
        collisionfloors::Triangles area = collisionfloors::GridFloor(60, 60, 0.4f, height, [](int a, int b) {
          return (a * 5 + b * 11) % 53 == 0;
        });
        for (auto& t : area)
          for (auto& p : t.points) {
            p.x += x0;
            p.z += z0;
          }
        triangles.insert(triangles.end(), area.begin(), area.end());
      }
    // All triangles go into a single list with a zero offset, and the grid is built from that one
    // list.
    lists.push_back(std::make_shared<const sealengine::CDetectPolygonList>(triangles, math3d::S3D{}));
    grid = std::make_unique<sealengine::CDetectPolygonGrid>(lists);
    all = collisionfloors::AllPolygons(grid->GetPolygons());
  }
};

SCollisionFloor& Floor() {
  static SCollisionFloor* floor = new SCollisionFloor;  // lives for the run
  return *floor;
}

std::vector<math3d::S3D> RandomPoints(size_t count, float low, float high) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> unit(low, high);
  std::vector<math3d::S3D> points(count);
  for (auto& p : points)
    p = P(unit(random), 0, unit(random));
  return points;
}

// ---- heights ----------------------------------------------------------------------------

void BM_CollisionHeight(benchmark::State& state) {
  const auto& floor = Floor();
  // The range 1 to 159 keeps every point inside the 160-wide floor. The fixed seed gives the grid
  // run and the loop run the same 1024 points, which `i++ & 1023` cycles through because 1024 is a
  // power of two.
  const auto points = RandomPoints(1024, 1.0f, 159.0f);
  size_t i = 0;
  for (auto _ : state) {
    float y = 0.0f;
    const math3d::S3D& p = points[i++ & 1023];
    benchmark::DoNotOptimize(floor.grid->GetHeight(p.x, p.z, y));
    benchmark::DoNotOptimize(y);
  }
}
BENCHMARK(BM_CollisionHeight);

void BM_CollisionHeightLoop(benchmark::State& state) {
  const auto& floor = Floor();
  const auto points = RandomPoints(1024, 1.0f, 159.0f);
  size_t i = 0;
  for (auto _ : state) {
    float y = 0.0f;
    const math3d::S3D& p = points[i++ & 1023];
    // Scans every polygon on each query, with no cells.
    benchmark::DoNotOptimize(collisionfloors::BruteHeight(floor.grid->GetPolygons(), p.x, p.z, y));
    benchmark::DoNotOptimize(y);
  }
}
BENCHMARK(BM_CollisionHeightLoop);

// ---- moves ------------------------------------------------------------------------------

struct SMove {
  math3d::S3D start, target;
};

std::vector<SMove> ShortMoves() {
  std::mt19937 random(9);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<SMove> moves(1024);
  for (auto& m : moves) {
    m.start = P(2 + unit(random) * 156, 0, 2 + unit(random) * 156);
    const float angle = unit(random) * 6.2831853f;
    m.target = P(m.start.x + std::cos(angle) * 0.3f, 0, m.start.z + std::sin(angle) * 0.3f);
  }
  return moves;
}

// The move over every polygon: the nearest wall crossing, the push-out by
// every polygon in order, the highest floor.
bool MoveOverEveryPolygon(const std::vector<sealengine::SDetectPolygon>& polygons, const math3d::S3D& start,
                          const math3d::S3D& target, float r, math3d::S3D& out) {
  // If no wall edge is crossed, the move ends at the target.
  out = target;
  float best = FLT_MAX;
  const float dx = target.x - start.x, dz = target.z - start.z;
  for (const auto& polygon : polygons)
    for (int i = 0; i < 3; ++i) {
      if (!polygon.IsWall(i))
        continue;
      const math3d::S3D& a = polygon.corners[i];
      const math3d::S3D& b = polygon.corners[(i + 1) % 3];
      const float ex = b.x - a.x, ez = b.z - a.z;
      // The 2D cross product of the move and the edge; it is zero when they are parallel, and
      // those edges are skipped.
      const float den = dx * ez - dz * ex;
      if (den == 0.0f)
        continue;
      // `s` runs along the move and `u` along the edge; both must lie in [0, 1]. For example, a
      // move from (0, 0) to (1, 0) against an edge from (0.5, -1) to (0.5, 1) gives den 2, s 0.5
      // and u 0.5, a hit at (0.5, 0).
      const float s = ((start.z - a.z) * ex - (start.x - a.x) * ez) / den;
      const float u = ((start.z - a.z) * dx - (start.x - a.x) * dz) / den;
      if (!(s >= 0.0f && s <= 1.0f && u >= 0.0f && u <= 1.0f))
        continue;
      const float hx = start.x + dx * s, hz = start.z + dz * s;
      // Squared distance suffices for picking the nearest crossing.
      const float distance = (hx - start.x) * (hx - start.x) + (hz - start.z) * (hz - start.z);
      if (distance < best) {
        best = distance;
        const float length = std::sqrt(ex * ex + ez * ez);
        // Steps r off the edge along (ez, -ex) over its length; in the example above, with r 0.5,
        // the result is (1, 0). Which side this lands on follows the edge's direction.
        out = P(hx + r * ez / length, 0, hz - r * ex / length);
      }
    }
  for (const auto& polygon : polygons)
    polygon.PushOutOfWalls(r, r * r, out);
  return collisionfloors::BruteHeight(polygons, out.x, out.z, out.y);
}

void BM_CollisionMove(benchmark::State& state) {
  const auto& floor = Floor();
  const auto moves = ShortMoves();
  size_t i = 0;
  for (auto _ : state) {
    const SMove& m = moves[i++ & 1023];
    math3d::S3D out;
    benchmark::DoNotOptimize(floor.grid->MoveWithCollision(m.start, m.target, 0.5f, out));
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_CollisionMove);

void BM_CollisionMoveLoop(benchmark::State& state) {
  const auto& floor = Floor();
  const auto moves = ShortMoves();
  size_t i = 0;
  for (auto _ : state) {
    const SMove& m = moves[i++ & 1023];
    math3d::S3D out;
    benchmark::DoNotOptimize(MoveOverEveryPolygon(floor.grid->GetPolygons(), m.start, m.target, 0.5f, out));
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_CollisionMoveLoop);

// ---- picks ------------------------------------------------------------------------------

// The camera looks down 35 degrees (forward is (0, sin(-pitch), cos(pitch))
// before the yaw).
constexpr float kPitch = -35.0f;

struct SRay {
  math3d::S3D a, b;
  math3d::SMatrix view;
};

std::vector<SRay> ViewRays() {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<SRay> rays(256);
  for (auto& ray : rays) {
    // Random x and z from 20 to 140, height 12, random yaw.
    sealengine::SCameraPose pose{P(20 + unit(random) * 120, 12, 20 + unit(random) * 120), unit(random) * 360.0f, kPitch};
    ray.view = sealengine::MakeViewMatrix(pose);
    const math3d::SMatrix rotation = sealengine::MakeCameraRotation(pose);
    // A direction inside a 45-degree view, in camera space, to the scene.
    const math3d::S3D local = P((unit(random) - 0.5f) * 0.8f, (unit(random) - 0.5f) * 0.45f, 1.0f);
    math3d::S3D direction;
    math3d::TransformCoord(local, rotation, direction);
    // Normalising makes `a` and `b` exactly 1 and 60 along the ray.
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    const auto along = [&](float d) {
      return P(pose.position.x + direction.x / length * d, pose.position.y + direction.y / length * d,
               pose.position.z + direction.z / length * d);
    };
    ray.a = along(1.0f);
    ray.b = along(60.0f);
  }
  return rays;
}

void BM_CollisionPick(benchmark::State& state) {
  const auto& floor = Floor();
  const auto rays = ViewRays();
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    const SRay& ray = rays[i++ & 255];
    math3d::S3D out;
    hits += floor.grid->PickSegment(ray.a, ray.b, ray.view, out);
    benchmark::DoNotOptimize(out);
  }
  // `i` rises once per iteration, so this is hits per query; for example, 300 hits in 1000 queries
  // gives 0.3.
  state.counters["hit rate"] = static_cast<double>(hits) / static_cast<double>(i);
}
BENCHMARK(BM_CollisionPick);

void BM_CollisionPickLoop(benchmark::State& state) {
  const auto& floor = Floor();
  const auto rays = ViewRays();
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    const SRay& ray = rays[i++ & 255];
    math3d::S3D out;
    hits += sealengine::FindNearestPlaneHit(floor.all, ray.a, ray.b, ray.view, out);
    benchmark::DoNotOptimize(out);
  }
  state.counters["hit rate"] = static_cast<double>(hits) / static_cast<double>(i);
}
BENCHMARK(BM_CollisionPickLoop);

// ---- rebuild ----------------------------------------------------------------------------

void BM_CollisionRebuild(benchmark::State& state) {
  const auto& floor = Floor();
  for (auto _ : state) {
    // A fresh grid from the shared lists on each iteration, so the timing covers the whole build.
    sealengine::CDetectPolygonGrid grid(floor.lists);
    benchmark::DoNotOptimize(grid.GetPolygons().data());
  }
}
BENCHMARK(BM_CollisionRebuild)->Unit(benchmark::kMillisecond);

// The same build with the links made by walking every pair of every cell:
// the polygons copied, the bounds, the cells, then the walk.
void BM_CollisionRebuildByPairWalk(benchmark::State& state) {
  const auto& floor = Floor();
  for (auto _ : state) {
    std::vector<sealengine::SDetectPolygon> polygons;
    float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
    for (const auto& list : floor.lists) {
      polygons.insert(polygons.end(), list->GetPolygons().begin(), list->GetPolygons().end());
      list->GetBounds(minX, maxX, minZ, maxZ);
    }
    sealengine::CPolygonCells cells;
    cells.SetBounds(minX, maxX, minZ, maxZ);
    std::vector<sealengine::CPolygonCells::SExtent> extents(polygons.size());
    for (size_t i = 0; i < polygons.size(); ++i)
      extents[i] = sealengine::SPolygonExtent::Of(polygons[i]);
    cells.Fill(extents, true);
    // Each pair inside a cell is tried once, but a pair that shares several cells is tried in each
    // of them; a cell of 40 polygons costs 780 tries.
    for (int32_t c = 0; c < cells.GetCellCount(); ++c) {
      const std::span<const uint32_t> list = cells.GetCell(c);
      for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j)
          sealengine::SDetectPolygon::LinkIfAdjacent(polygons[list[i]], polygons[list[j]]);
    }
    benchmark::DoNotOptimize(polygons.data());
  }
}
BENCHMARK(BM_CollisionRebuildByPairWalk)->Unit(benchmark::kMillisecond);

}  // namespace

// ---- routes -----------------------------------------------------------------------------
// A route corner to corner across a floor of 20,000 triangles (100 x 100
// squares of 1 with a few holes) in full view, against the plain search over
// two insertion-ordered lists.

namespace {

struct SRouteFloor {
  std::unique_ptr<sealengine::CDetectPolygonGrid> grid;
  // Straight down (pitch -90) from 40 above the centre of the floor, so the whole floor is in
  // view.
  sealengine::SCameraPose camera{P(50, 40, 50), 0.0f, -90.0f};
  sealengine::SProjection projection;
  // Start and goal sit in the squares of opposite corners.
  math3d::S3D start = P(0.6f, 0, 0.3f);
  math3d::S3D goal = P(99.4f, 0, 99.7f);

  SRouteFloor() {
    // Holes are made only when i and j are both 2 to 97, so the corner squares holding the start
    // and goal stay solid.
    grid = collisionfloors::MakeGrid(collisionfloors::GridFloor(
        100, 100, 1.0f, [](float x, float z) { return 0.3f * std::sin(x * 0.3f + z * 0.2f); },
        [](int i, int j) { return (i * 7 + j * 13) % 29 == 0 && i > 1 && j > 1 && i < 98 && j < 98; }));
    projection.Set(100, 100, 1.0f, 100.0f, -(1.0f / 60.0f));  // orthographic, 120 wide
  }
};

SRouteFloor& RouteFloor() {
  static SRouteFloor* floor = new SRouteFloor;  // lives for the run
  return *floor;
}

void BM_CollisionRoute(benchmark::State& state) {
  SRouteFloor& floor = RouteFloor();
  for (auto _ : state) {
    // A failed search or an empty route ends the benchmark with an error.
    if (!floor.grid->FindRoute(floor.start, floor.goal, floor.camera, floor.projection) || floor.grid->routePoints.empty()) {
      state.SkipWithError("no route");
      break;
    }
  }
  // Both counters come from the last search of the loop.
  state.counters["points"] = static_cast<double>(floor.grid->routePoints.size());
  state.counters["smoothed"] = static_cast<double>(floor.grid->smoothedRoute.size());
}
BENCHMARK(BM_CollisionRoute)->Unit(benchmark::kMillisecond);

void BM_CollisionRouteByLists(benchmark::State& state) {
  SRouteFloor& floor = RouteFloor();
  collisionroute::SRoute route;
  // Only the last iteration's route is kept for the check below.
  for (auto _ : state)
    route = collisionroute::ListRoute(*floor.grid, floor.start, floor.goal, floor.camera, floor.projection);
  // The same route as the grid's search.
  floor.grid->FindRoute(floor.start, floor.goal, floor.camera, floor.projection);
  // Raw points are compared by x and z; the smoothed routes are compared only by length.
  bool same = route.raw.size() == floor.grid->routePoints.size() && route.smoothed.size() == floor.grid->smoothedRoute.size();
  for (size_t i = 0; same && i < route.raw.size(); ++i)
    same = route.raw[i].x == floor.grid->routePoints[i].x && route.raw[i].z == floor.grid->routePoints[i].z;
  if (!same)
    state.SkipWithError("the routes differ");
  state.counters["points"] = static_cast<double>(route.raw.size());
}
BENCHMARK(BM_CollisionRouteByLists)->Unit(benchmark::kMillisecond);

}  // namespace
