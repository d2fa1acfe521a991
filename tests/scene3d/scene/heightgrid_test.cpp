// A model's height grid: upward triangles only, cells without widening, and
// pick segments that do not cross cell sides they run along.
#include "scene3d/math/heightgrid.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/collisionfloors.h"

namespace {

using collisionfloors::AddSquare;
using collisionfloors::MakeGrid;
using collisionfloors::P;
using collisionfloors::Triangles;
using collisionfloors::Up;
using sealengine::CHeightDetectGrid;

math3d::SMatrix HighestFirst() {
  math3d::SMatrix m;
  m.m[1][2] = -1.0f;
  m.m[3][3] = 1.0f;
  return m;
}

TEST(HeightGrid, WithoutUpwardTrianglesEveryQueryFails) {
  for (const Triangles& triangles :
       {Triangles{}, Triangles{{{P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)}}, collisionfloors::Down(P(0, 0, 0), P(1, 0, 0), P(0, 0, 1))}}) {
    CHeightDetectGrid grid;
    grid.Build(triangles);
    EXPECT_TRUE(grid.IsEmpty());
    EXPECT_FALSE(grid.GetCells().HasCells());
    EXPECT_EQ(grid.GetCells().maxX, 0.0f);
    float y = 3.0f;
    EXPECT_FALSE(grid.GetHeight(0.2f, 0.2f, y));
    math3d::S3D out{3, 3, 3};
    EXPECT_FALSE(grid.PickSegment(P(0.2f, 5, 0.2f), P(0.2f, -5, 0.2f), HighestFirst(), out));
    EXPECT_EQ(y, 3.0f);
    EXPECT_EQ(out.x, 3.0f);
  }
  // A rebuild drops what was there.
  CHeightDetectGrid grid;
  grid.Build(collisionfloors::FlatSquare(0, 0, 1, 0));
  EXPECT_FALSE(grid.IsEmpty());
  grid.Build({});
  EXPECT_TRUE(grid.IsEmpty());
  float y = 0;
  EXPECT_FALSE(grid.GetHeight(0.5f, 0.5f, y));
}

TEST(HeightGrid, HeightsAndBorders) {
  Triangles triangles;
  AddSquare(triangles, 0, 0, 4, 0, 4, 0, 4);    // y = x
  AddSquare(triangles, 1, 1, 2, 9, 9, 9, 9);    // above it
  triangles.push_back({{P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)}});  // a wall, dropped
  CHeightDetectGrid grid;
  grid.Build(triangles);
  ASSERT_EQ(grid.GetPolygons().size(), 4u);
  struct SCase {
    float x, z;
    bool found;
    float y;
  };
  const SCase cases[] = {
      {0.5f, 3.0f, true, 0.5f}, {2.0f, 2.5f, true, 9.0f}, {4.0f, 1.0f, false, 0}, {1.0f, 4.0f, false, 0},
      {0.0f, 1.0f, true, 0.0f}, {-1.0f, 1.0f, false, 0},
  };
  for (const SCase& c : cases) {
    float y = -1.0f;
    EXPECT_EQ(grid.GetHeight(c.x, c.z, y), c.found) << c.x << "," << c.z;
    if (c.found)
      EXPECT_FLOAT_EQ(y, c.y);
  }
}

TEST(HeightGrid, APolygonIsOnlyInTheCellsOfItsOwnExtent) {
  // Find an extent e and a border v = k e / 128 where the height formula
  // ((v - 0) x 128 / e) gives cell k but the filling formula
  // ((v - 0) x 128 x (1 / e)) gives cell k - 1.  A triangle ending at x = v
  // is then listed up to cell k - 1 only, and the height at x = v (on its
  // edge) computes into cell k: the height grid misses it, the collision
  // grid (one cell wider) finds it.
  for (int e = 3; e < 400; ++e) {
    const float extent = static_cast<float>(e);
    for (int k = 1; k < 128; ++k) {
      const float v = static_cast<float>(k) * extent / 128.0f;
      const int heightCell = static_cast<int>(v * 128.0f / extent);
      const int fillCell = static_cast<int>(v * 128.0f * (1.0f / extent));
      if (heightCell != k || fillCell != k - 1)
        continue;
      const Triangles triangles = {Up(P(0, 0, 0), P(v, 0, 0), P(v, 0, 1)),
                                   Up(P(extent - 0.5f, 0, 0), P(extent, 0, 0), P(extent, 0, 1))};
      CHeightDetectGrid grid;
      grid.Build(triangles);
      float y = 5.0f;
      EXPECT_FALSE(grid.GetHeight(v, 0.5f, y));
      EXPECT_TRUE(grid.GetHeight(v * 0.9f, 0.5f, y));
      const auto collision = MakeGrid(triangles);
      EXPECT_TRUE(collision->GetHeight(v, 0.5f, y));
      return;
    }
  }
  FAIL() << "no border found where the two cell formulas differ";
}

TEST(HeightGrid, PickSegments) {
  // Over [0, 128]^2 a cell is 1 wide.  The target square lies in
  // [15, 16] x [64, 65], its lower edge on the border z = 64.
  Triangles triangles;
  AddSquare(triangles, 0, 0, 0.5f, 0, 0, 0, 0);
  AddSquare(triangles, 127.5f, 127.5f, 0.5f, 0, 0, 0, 0);
  AddSquare(triangles, 15, 64, 1, 0, 0, 0, 0);
  AddSquare(triangles, 15, 64, 1, 2, 2, 2, 2);  // the same square higher up
  CHeightDetectGrid grid;
  grid.Build(triangles);

  struct SCase {
    const char* what;
    math3d::S3D a, b;
    bool hit;
    math3d::S3D at;
  };
  const SCase cases[] = {
      {"vertical: the one cell holding both ends", P(15.5f, 9, 64.5f), P(15.5f, -9, 64.5f), true, P(15.5f, 2, 64.5f)},
      {"along the border z = 64: cells taken through the sides it crosses", P(10.5f, 1, 64), P(20.5f, -1, 64), true,
       P(15.5f, 0, 64)},
      {"along the border x = 15", P(15, 3, 60.5f), P(15, 1, 68.5f), true, P(15, 2, 64.5f)},
      {"next to the square", P(14.5f, 9, 64.5f), P(14.5f, -9, 64.5f), false, {}},
      {"ending at the upper floor", P(15.5f, 9, 64.5f), P(15.5f, 2, 64.5f), true, P(15.5f, 2, 64.5f)},
      {"in the plane of a floor", P(15.1f, 2, 64.5f), P(15.9f, 2, 64.5f), false, {}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    math3d::S3D out{99, 99, 99};
    EXPECT_EQ(grid.PickSegment(c.a, c.b, HighestFirst(), out), c.hit);
    if (c.hit) {
      EXPECT_NEAR(out.x, c.at.x, 1e-4);
      EXPECT_NEAR(out.y, c.at.y, 1e-4);
      EXPECT_NEAR(out.z, c.at.z, 1e-4);
    } else {
      EXPECT_EQ(out.x, 99.0f);
    }
  }

  // The cell rules themselves: a segment along a cell's side does not cross
  // it in the height grid, and does in the collision grid.
  const sealengine::CPolygonCells& cells = grid.GetCells();
  // On the border z = 30 inside column 40: both ends lie in cell (40, 30);
  // cell (40, 29) below has the segment on its top side.
  const math3d::S3D a = P(40.25f, 0, 30), b = P(40.75f, 0, 30);
  EXPECT_TRUE(cells.SegmentTakesCell(40, 30, a, b, false));
  EXPECT_FALSE(cells.SegmentTakesCell(40, 29, a, b, false));
  EXPECT_TRUE(cells.SegmentTakesCell(40, 29, a, b, true));
  const math3d::S3D c = P(40.25f, 0, 30.5f), d = P(40.75f, 0, 30.5f);  // inside one cell
  EXPECT_TRUE(cells.SegmentTakesCell(40, 30, c, d, false));
  EXPECT_FALSE(cells.SegmentTakesCell(41, 30, c, d, false));
}

}  // namespace
