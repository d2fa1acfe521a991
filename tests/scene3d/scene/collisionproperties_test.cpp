// The collision grid against plain loops on random floors with holes,
// overlaps, repeated triangles and corners near the link tolerance: heights
// over every polygon, picks over every polygon, links from the walk over
// every pair of every cell, and free moves that end where they aim.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "scene3d/math/heightgrid.h"
#include "scene3d/scene/detectgrid.h"
#include "tests/support/collisionfloors.h"

namespace {

using collisionfloors::P;

constexpr uint32_t kSeeds = 8;

// The random maps, built once for the tests of this file.
const sealengine::CDetectPolygonGrid& RandomGrid(uint32_t seed) {
  static std::vector<std::unique_ptr<sealengine::CDetectPolygonGrid>> grids(kSeeds + 1);
  if (!grids[seed]) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> count(20, 2000);
    const float offset = std::uniform_real_distribution<float>(0.0f, 50.0f)(random);
    grids[seed] = collisionfloors::MakeGrid(collisionfloors::RandomMap(seed, count(random)), P(offset, 0, -7));
  }
  return *grids[seed];
}

struct SRandomMap {
  explicit SRandomMap(uint32_t seed) : random(seed * 7919u), grid(&RandomGrid(seed)) {}
  float Between(float low, float high) { return low + (high - low) * unit(random); }
  math3d::S3D PointIn(float margin = 0.0f) {
    const auto& c = grid->GetCells();
    return P(Between(c.minX - margin, c.maxX + margin), 0, Between(c.minZ - margin, c.maxZ + margin));
  }

  std::mt19937 random;
  std::uniform_real_distribution<float> unit{0.0f, 1.0f};
  const sealengine::CDetectPolygonGrid* grid;
};

TEST(CollisionProperties, HeightsEqualTheLoopOverEveryPolygon) {
  for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
    SRandomMap map(seed);
    const auto& polygons = map.grid->GetPolygons();
    int found = 0;
    for (int i = 0; i < 400; ++i) {
      const math3d::S3D p = map.PointIn();
      float y = 0.0f, expected = 0.0f;
      const bool inside = map.grid->GetCells().FindPointCell(p.x, p.z) >= 0;
      const bool brute = collisionfloors::BruteHeight(polygons, p.x, p.z, expected);
      ASSERT_EQ(map.grid->GetHeight(p.x, p.z, y), inside && brute) << seed << ": " << p.x << "," << p.z;
      if (inside && brute) {
        ASSERT_EQ(y, expected);
        ++found;
        // The first polygon under the point is the loop's first too.
        const sealengine::SDetectPolygon* first = nullptr;
        for (const auto& polygon : polygons)
          if (!first && polygon.ContainsXZ(p.x, p.z))
            first = &polygon;
        ASSERT_EQ(map.grid->FindPolygonAt(p.x, p.z), first);
      }
    }
    EXPECT_GT(found, 100) << seed;
  }
}

TEST(CollisionProperties, PicksEqualTheLoopOverEveryPolygon) {
  for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
    SRandomMap map(seed);
    math3d::SMatrix m;
    m.m[1][2] = -1.0f;
    m.m[0][2] = map.Between(-0.3f, 0.3f);
    m.m[3][3] = 1.0f;
    if (seed % 3 == 0)
      m.m[1][3] = 0.01f;  // a depth divided by w
    int hits = 0;
    const auto all = collisionfloors::AllPolygons(map.grid->GetPolygons());
    for (int i = 0; i < 300; ++i) {
      // Mostly short rays down across a few cells, some across the map.
      math3d::S3D a = map.PointIn(2.0f);
      math3d::S3D b = i % 10 == 0 ? map.PointIn(2.0f) : P(a.x + map.Between(-6, 6), 0, a.z + map.Between(-6, 6));
      a.y = map.Between(0.0f, 8.0f);
      b.y = map.Between(-6.0f, 2.0f);
      if (i % 4 == 0)
        b = P(a.x, b.y, a.z);  // vertical
      if (i % 7 == 0)
        b.z = a.z;  // along x
      math3d::S3D got{1, 2, 3}, expected{1, 2, 3};
      const bool hit = map.grid->PickSegment(a, b, m, got);
      ASSERT_EQ(hit, sealengine::FindNearestPlaneHit(all, a, b, m, expected)) << seed << " " << i;
      ASSERT_EQ(got.x, expected.x);
      ASSERT_EQ(got.y, expected.y);
      ASSERT_EQ(got.z, expected.z);
      hits += hit;
    }
    EXPECT_GT(hits, 50) << seed;
  }
}

TEST(CollisionProperties, LinksEqualThePairWalk) {
  for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
    SRandomMap map(seed);
    const auto links = collisionfloors::LinkIndices(map.grid->GetPolygons());
    ASSERT_EQ(links, collisionfloors::PairWalkLinks(*map.grid)) << seed;
  }
  // Tiny cells: over a long thin map a cell is narrower than the link
  // tolerance, so corners within it can lie in cells that no widened range
  // shares, and the walk leaves a wall there.
  collisionfloors::Triangles thin = collisionfloors::GridFloor(
      400, 1, 0.004f, [](float, float) { return 0.0f; }, [](int, int) { return false; });
  for (size_t i = 0; i < thin.size(); i += 3)
    thin[i].points[0].x += 0.02f;
  const auto grid = collisionfloors::MakeGrid(thin);
  EXPECT_EQ(collisionfloors::LinkIndices(grid->GetPolygons()), collisionfloors::PairWalkLinks(*grid));
}

TEST(CollisionProperties, FreeMovesEndAtTheTargetOnTheFloor) {
  int moves = 0;
  for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
    SRandomMap map(seed);
    for (int i = 0; i < 300; ++i) {
      const math3d::S3D start = map.PointIn();
      const float angle = map.Between(0.0f, 6.2831853f);
      const float length = map.Between(0.0f, 3.0f);
      const math3d::S3D target = P(start.x + std::cos(angle) * length, 0, start.z + std::sin(angle) * length);
      const float r = map.Between(0.0f, 0.6f);
      float height = 0.0f;
      if (!map.grid->GetHeight(target.x, target.z, height) ||
          collisionfloors::DistanceToWalls(*map.grid, start, target) <= r + 1e-3f)
        continue;
      math3d::S3D out;
      ASSERT_TRUE(map.grid->MoveWithCollision(start, target, r, out)) << seed << " " << i;
      ASSERT_EQ(out.x, target.x);
      ASSERT_EQ(out.z, target.z);
      ASSERT_EQ(out.y, height);
      ++moves;
    }
  }
  EXPECT_GT(moves, 300);
}

TEST(CollisionProperties, TheHeightGridEqualsTheLoopAwayFromCellBorders) {
  // Without widening the height grid can miss a polygon only where the two
  // cell formulas part, at a cell border; elsewhere it equals the loop.
  for (uint32_t seed = 1; seed <= kSeeds; seed += 2) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    sealengine::CHeightDetectGrid grid;
    grid.Build(collisionfloors::RandomMap(seed, 1500));
    const auto& cells = grid.GetCells();
    const auto nearBorder = [](float low, float high, float v) {
      const float q = (v - low) * 128.0f / (high - low);
      const float fraction = q - std::floor(q);
      return fraction < 0.01f || fraction > 0.99f;
    };
    int checked = 0;
    for (int i = 0; i < 400; ++i) {
      const float x = cells.minX + (cells.maxX - cells.minX) * unit(random);
      const float z = cells.minZ + (cells.maxZ - cells.minZ) * unit(random);
      if (nearBorder(cells.minX, cells.maxX, x) || nearBorder(cells.minZ, cells.maxZ, z))
        continue;
      float y = 1.0f, expected = 1.0f;
      ASSERT_EQ(grid.GetHeight(x, z, y), collisionfloors::BruteHeight(grid.GetPolygons(), x, z, expected));
      ASSERT_EQ(y, expected);
      ++checked;
    }
    EXPECT_GT(checked, 300);
  }
}

}  // namespace
