// The collision grid: polygons from lists, cells, links, heights, the
// polygon under a point, cell ranges and the debug lines, on small floors
// made by hand.
#include "scene3d/scene/detectgrid.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

#include "tests/support/collisionfloors.h"

namespace {

using collisionfloors::AddSquare;
using collisionfloors::FlatSquare;
using collisionfloors::MakeGrid;
using collisionfloors::P;
using collisionfloors::Triangles;
using collisionfloors::Up;
using sealengine::CDetectPolygonGrid;
using sealengine::CDetectPolygonList;
using sealengine::DetectPolygonListPtr;
using sealengine::SDetectPolygon;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The square [0, 4] x [0, 4] rising with x: y = x.
Triangles SlopedSquare() {
  Triangles out;
  AddSquare(out, 0, 0, 4, 0, 4, 0, 4);
  return out;
}

TEST(CollisionList, KeepsUpwardTrianglesMovedByTheOffset) {
  const Triangles triangles = {Up(P(0, 0, 0), P(1, 0, 0), P(0, 0, 1)),
                               {{P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)}},                // a wall
                               collisionfloors::Down(P(0, 1, 0), P(1, 1, 0), P(0, 1, 1)),  // a ceiling
                               {{P(0, 0, 0), P(1, 0, 0), P(2, 0, 0)}}};               // no area
  const CDetectPolygonList list(triangles, P(10, 20, 30));
  ASSERT_EQ(list.GetPolygons().size(), 1u);
  const SDetectPolygon& polygon = list.GetPolygons()[0];
  EXPECT_EQ(polygon.corners[0].x, triangles[0].points[0].x + 10);
  EXPECT_EQ(polygon.corners[0].y, 20.0f);
  EXPECT_EQ(polygon.corners[2].z, triangles[0].points[2].z + 30);
  EXPECT_FLOAT_EQ(polygon.normal.y, 1.0f);
  EXPECT_FLOAT_EQ(polygon.planeDistance, -20.0f);
  EXPECT_FLOAT_EQ(polygon.centroid.x, 10 + 1.0f / 3);
  EXPECT_FLOAT_EQ(polygon.centroid.z, 30 + 1.0f / 3);
  for (const SDetectPolygon* link : polygon.links)
    EXPECT_EQ(link, nullptr);
}

TEST(CollisionGrid, EmptyGridsFindNothing) {
  // From no lists: no cells, bounds 0.  From lists without a floor: bounds
  // left at the extremes, every point outside.
  const CDetectPolygonGrid none;
  const auto walls = MakeGrid({{{P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)}}});
  for (const CDetectPolygonGrid* grid : {&none, static_cast<const CDetectPolygonGrid*>(walls.get())}) {
    float y = 7.0f;
    EXPECT_FALSE(grid->GetHeight(0.0f, 0.0f, y));
    EXPECT_EQ(y, 7.0f);
    EXPECT_EQ(grid->FindPolygonAt(0.0f, 0.0f), nullptr);
    EXPECT_TRUE(grid->CollectPolygons(0, 127, 0, 127).empty());
    std::vector<sealengine::SDetectLine> lines;
    EXPECT_TRUE(grid->GetDebugLines(lines));
    EXPECT_TRUE(lines.empty());
    math3d::S3D out;
    EXPECT_FALSE(grid->MoveWithCollision(P(0, 0, 0), P(1, 0, 1), 0.5f, out));
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_FALSE(grid->PickSegment(P(0, 5, 0), P(0, -5, 0), math3d::SMatrix{}, out));
  }
  EXPECT_FALSE(none.GetCells().HasCells());
  EXPECT_EQ(none.GetCells().maxX, 0.0f);
  EXPECT_EQ(walls->GetCells().minX, FLT_MAX);
  EXPECT_EQ(walls->GetCells().maxZ, -FLT_MAX);
}

TEST(CollisionGrid, HeightAndPolygonUnderAPoint) {
  // A sloped square over x, z in [0, 4] (y = x) and a flat square at y = 10
  // over [1, 3] listed after it.
  Triangles triangles = SlopedSquare();
  AddSquare(triangles, 1, 1, 2, 10, 10, 10, 10);
  const auto grid = MakeGrid(triangles);
  const auto& polygons = grid->GetPolygons();
  ASSERT_EQ(polygons.size(), 4u);
  const float cellWidth = 4.0f / 128;

  struct SCase {
    const char* what;
    float x, z;
    bool found;
    float height;
    int polygon;  // FindPolygonAt's index, -1 for none
  };
  const SCase cases[] = {
      {"slope", 0.5f, 3.0f, true, 0.5f, 1},
      {"stacked: highest height, first polygon", 1.5f, 2.5f, true, 10.0f, 1},
      {"on the shared diagonal: both contain it, the first is taken", 0.5f, 0.5f, true, 0.5f, 0},
      {"x = maxX is outside", 4.0f, 2.0f, false, 0, -1},
      {"z = maxZ is outside", 1.0f, 4.0f, false, 0, -1},
      {"x = minX is inside", 0.0f, 2.0f, true, 0.0f, 1},
      {"below minX by under a cell: cell 0, outside every polygon", -cellWidth * 0.5f, 2.0f, false, 0, -1},
      {"below minX by a cell", -cellWidth * 1.01f, 2.0f, false, 0, -1},
      {"NaN", kNaN, 1.0f, false, 0, -1},
      {"infinite", 1.0f, -kInf, false, 0, -1},
      {"huge", 3e38f, 1.0f, false, 0, -1},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    float y = -1.0f;
    EXPECT_EQ(grid->GetHeight(c.x, c.z, y), c.found);
    EXPECT_FLOAT_EQ(y, c.found ? c.height : -1.0f);
    const SDetectPolygon* polygon = grid->FindPolygonAt(c.x, c.z);
    EXPECT_EQ(polygon ? polygon - polygons.data() : -1, c.polygon);
  }
  EXPECT_EQ(grid->GetCells().FindPointCell(-cellWidth * 0.5f, 0.0f), 0);
  EXPECT_EQ(grid->GetCells().FindPointCell(-cellWidth * 1.01f, 0.0f), -1);
}

TEST(CollisionGrid, CellsListPolygonsOneCellBeyondTheirExtent) {
  // Over [0, 128] a cell is 1 wide: a triangle in [10, 11.5] x [20, 20.5]
  // reaches cells 10..11 x 20, widened to 9..12 x 19..21.
  Triangles triangles = {Up(P(10, 0, 20), P(11.5f, 0, 20), P(10, 0, 20.5f))};
  AddSquare(triangles, 0, 0, 1, 0, 0, 0, 0);
  AddSquare(triangles, 127, 127, 1, 0, 0, 0, 0);
  const auto grid = MakeGrid(triangles);
  const sealengine::CPolygonCells& cells = grid->GetCells();
  for (int cz = 17; cz <= 23; ++cz)
    for (int cx = 7; cx <= 14; ++cx) {
      const auto list = cells.GetCell(cx + cz * 128);
      const bool listed = !list.empty() && list[0] == 0;
      EXPECT_EQ(listed, cx >= 9 && cx <= 12 && cz >= 19 && cz <= 21) << cx << "," << cz;
    }
  // The corner squares are widened only inwards.
  EXPECT_EQ(cells.GetCell(0).size(), 2u);
  EXPECT_EQ(cells.GetCell(2 + 2 * 128).size(), 2u);
  EXPECT_EQ(cells.GetCell(3 + 3 * 128).size(), 0u);

  // Ranges are clamped; one wholly outside is empty; each polygon comes once,
  // in polygon order.
  struct SRangeCase {
    int32_t x0, x1, z0, z1;
    std::vector<int> polygons;
  };
  const SRangeCase ranges[] = {
      {0, 127, 0, 127, {0, 1, 2, 3, 4}},
      {INT_MIN, INT_MAX, INT_MIN, INT_MAX, {0, 1, 2, 3, 4}},
      {12, 12, 21, 21, {0}},
      {13, 20, 0, 127, {}},
      {128, 200, 0, 127, {}},
      {-5, -1, 0, 127, {}},
      {126, 500, -9, 0, {}},
      {-3, 1, -3, 1, {1, 2}},
  };
  for (const SRangeCase& r : ranges) {
    std::vector<int> got;
    for (const SDetectPolygon* p : grid->CollectPolygons(r.x0, r.x1, r.z0, r.z1))
      got.push_back(static_cast<int>(p - grid->GetPolygons().data()));
    EXPECT_EQ(got, r.polygons) << r.x0 << ".." << r.x1 << " x " << r.z0 << ".." << r.z1;
  }
}

TEST(CollisionGrid, LinksJoinEdgesWithinTheTolerance) {
  // Two triangles over the square [0, 2]^2 share the diagonal; the third
  // shares edge (2,0)-(2,2) of the square with its corners given in the
  // same direction as the square's edge.
  Triangles triangles;
  AddSquare(triangles, 0, 0, 2, 0, 0, 0, 0);
  const SDetectPolygon square = SDetectPolygon::FromCorners(triangles[0].points[0], triangles[0].points[1],
                                                            triangles[0].points[2]);
  int edge = -1;  // the square's edge along x = 2
  for (int e = 0; e < 3; ++e)
    if (square.corners[e].x == 2 && square.corners[(e + 1) % 3].x == 2)
      edge = e;
  ASSERT_GE(edge, 0);
  const math3d::S3D e0 = square.corners[edge], e1 = square.corners[(edge + 1) % 3];
  // Same direction: e0 -> e1 is this triangle's edge 0 too.  Facing up, it
  // folds back over the square.
  triangles.push_back({{e0, e1, P(1, 0.5f, (e0.z + e1.z) / 2)}});
  ASSERT_GT(SDetectPolygon::FromCorners(e0, e1, P(1, 0.5f, 1)).normal.y, 0.0f);

  struct SCase {
    const char* what;
    float shift;  // moves the far square's corners along x
    bool linked;
  };
  const SCase cases[] = {
      {"touching", 0.0f, true},
      {"0.03 apart (0.0009 squared)", 0.03f, true},
      {"0.0317 apart (just over 0.001 squared)", 0.0317f, false},
      {"0.1 apart", 0.1f, false},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    Triangles shifted = triangles;
    for (auto& p : shifted[2].points)
      p.x += c.shift;
    const auto grid = MakeGrid(shifted);
    const auto links = collisionfloors::LinkIndices(grid->GetPolygons());
    EXPECT_EQ(links[2][0], c.linked ? 0 : -1);
    EXPECT_EQ(links[0][static_cast<size_t>(edge)], c.linked ? 2 : -1);
    // The diagonal is always linked both ways.
    int diagonal = 0;
    for (int e = 0; e < 3; ++e)
      diagonal += links[0][static_cast<size_t>(e)] == 1;
    EXPECT_EQ(diagonal, 1);
    EXPECT_EQ(links, collisionfloors::PairWalkLinks(*grid));
  }
}

TEST(CollisionGrid, ALaterPairOverwritesTheSecondPolygonsLink) {
  // Polygon 2's edge lies within the tolerance of both 0's and 1's, which
  // are too far apart for each other.  The walk links 0 with 2, then 1 (its
  // edge still open) with 2, which overwrites 2's link; 0 keeps its link.
  const Triangles triangles = {Up(P(-0.02f, 0, 0), P(0.98f, 0, 0), P(0.5f, 0, 1)),
                               Up(P(0.02f, 0, 0), P(1.02f, 0, 0), P(0.5f, 0, -1)),
                               Up(P(0, 0, 0), P(1, 0, 0), P(0.5f, 0.5f, 1))};
  const auto grid = MakeGrid(triangles);
  const auto links = collisionfloors::LinkIndices(grid->GetPolygons());
  auto edgesTo = [&](int polygon, int other) {
    int count = 0;
    for (int e = 0; e < 3; ++e)
      count += links[static_cast<size_t>(polygon)][static_cast<size_t>(e)] == other;
    return count;
  };
  EXPECT_EQ(edgesTo(0, 2), 1);
  EXPECT_EQ(edgesTo(1, 2), 1);
  EXPECT_EQ(edgesTo(2, 1), 1);
  EXPECT_EQ(edgesTo(2, 0), 0);
  EXPECT_EQ(edgesTo(0, 1), 0);
  EXPECT_EQ(links, collisionfloors::PairWalkLinks(*grid));
}

TEST(CollisionGrid, DebugLinesColourLinkedEdgesAndWalls) {
  const auto grid = MakeGrid(SlopedSquare());
  std::vector<sealengine::SDetectLine> lines(1);  // appended after what is there
  ASSERT_TRUE(grid->GetDebugLines(lines));
  ASSERT_EQ(lines.size(), 7u);
  int linked = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    const auto& line = lines[i];
    const SDetectPolygon& polygon = grid->GetPolygons()[(i - 1) / 3];
    const int e = static_cast<int>((i - 1) % 3);
    EXPECT_EQ(line.start.position.x, polygon.corners[e].x);
    EXPECT_EQ(line.end.position.z, polygon.corners[(e + 1) % 3].z);
    EXPECT_EQ(line.start.color, line.end.color);
    EXPECT_EQ(line.start.color, polygon.IsWall(e) ? 0xFF00FFFFu : 0xFF800000u);
    linked += !polygon.IsWall(e);
  }
  EXPECT_EQ(linked, 2);  // the diagonal, once from each side
}

}  // namespace
