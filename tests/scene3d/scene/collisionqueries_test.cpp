// Movement with a radius and segment picking on the collision grid, on a
// walled corridor, stacked floors, a slope and a lone sliver of floor.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene3d/common/camera.h"
#include "scene3d/scene/detectgrid.h"
#include "tests/support/collisionfloors.h"

namespace {

using collisionfloors::AddSquare;
using collisionfloors::GridFloor;
using collisionfloors::MakeGrid;
using collisionfloors::P;
using collisionfloors::Triangles;
using collisionfloors::Up;

constexpr float kQueryNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kQueryInf = std::numeric_limits<float>::infinity();

const auto kQueryFlat = [](float, float) { return 0.0f; };
const auto kNoHoles = [](int, int) { return false; };

// Two corridors of 1 x 1 squares: x in [0, 10], z in [0, 2] and z in [4, 6].
Triangles Corridors() {
  // Each GridFloor call gives ten by two unit squares over x in [0, 10] and z in [0, 2], flat at
  // height 0 and without holes.
  Triangles out = GridFloor(10, 2, 1.0f, kQueryFlat, kNoHoles);
  Triangles second = GridFloor(10, 2, 1.0f, kQueryFlat, kNoHoles);
  // Shifting the copy by 4 in z leaves the strip z in (2, 4) without floor, so the edges at z = 2
  // and z = 4 are walls.
  for (auto& t : second)
    for (auto& p : t.points)
      p.z += 4.0f;
  out.insert(out.end(), second.begin(), second.end());
  return out;
}

TEST(CollisionMove, StopsAtTheNearestWallAndStandsOnTheFloor) {
  const auto corridors = MakeGrid(Corridors());
  Triangles slope;
  AddSquare(slope, 0, 0, 4, 0, 4, 0, 4);  // y = x
  const auto sloped = MakeGrid(slope);

  // floor is the expected return of MoveWithCollision; x, y, z are where out should end.
  struct SCase {
    const char* what;
    const sealengine::CDetectPolygonGrid* grid;
    math3d::S3D start, target;
    float r;
    bool floor;
    float x, y, z;
  };
  // For example, "through a wall" aims from z 1 to z 5, meets the wall at z = 2 first and is
  // pulled back by r = 0.5 to z = 1.5.
  const SCase cases[] = {
      {"no move, far from walls", corridors.get(), P(5, 0, 1), P(5, 0, 1), 0.5f, true, 5, 0, 1},
      {"no move, near a wall: pushed r inside", corridors.get(), P(5.5f, 0, 0.2f), P(5.5f, 0, 0.2f), 0.5f, true, 5.5f, 0,
       0.5f},
      {"through a wall: r inside the first one crossed", corridors.get(), P(5.5f, 0, 1), P(5.5f, 0, 5), 0.5f, true, 5.5f,
       0, 1.5f},
      {"onto the floor from outside: r inside the entering edge", corridors.get(), P(5.5f, 0, -3), P(5.5f, 0, 1), 0.5f,
       true, 5.5f, 0, 0.5f},
      {"radius 0: on the crossing", corridors.get(), P(5.5f, 0, 1), P(5.5f, 0, -3), 0.0f, true, 5.5f, 0, 0},
      {"radius 0 crossing onto maxZ: outside the grid", corridors.get(), P(5.5f, 0, 5), P(5.5f, 0, 9), 0.0f, false, 5.5f,
       0, 6},
      {"no floor at the end", corridors.get(), P(5.5f, 0, -5), P(6.5f, 0, -3), 0.5f, false, 6.5f, 0, -3},
      {"up the slope", sloped.get(), P(1, 0, 2), P(2, 0, 2), 0.5f, true, 2, 2, 2},
      {"into the corner: pushed off both walls", sloped.get(), P(2, 0, 2), P(3.9f, 0, 3.9f), 0.5f, true, 3.5f, 3.5f,
       3.5f},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    // out starts at 99 so that a move which never writes it fails the x and z checks.
    math3d::S3D out{99, 99, 99};
    EXPECT_EQ(c.grid->MoveWithCollision(c.start, c.target, c.r, out), c.floor);
    EXPECT_NEAR(out.x, c.x, 1e-5);
    EXPECT_NEAR(out.z, c.z, 1e-5);
    // y is checked only when a floor was found, because no floor height exists to compare against
    // otherwise.
    if (c.floor)
      EXPECT_NEAR(out.y, c.y, 1e-5);
  }
}

TEST(CollisionMove, ATargetPastAWallsEndEndsRFromItsCorner) {
  // A lone sliver of floor along x: every edge is a wall.  A target just
  // past its end corner (10, 0) is moved to r from that corner.
  const auto grid = MakeGrid({Up(P(0, 0, 0), P(10, 0, 0), P(0, 0, 0.01f))});
  for (const math3d::S3D target : {P(10.2f, 0, 0), P(10.2f, 0, -0.1f), P(10.1f, 0, 0.3f)}) {
    math3d::S3D out;
    // Start and target are equal, so the result comes only from the push away from the walls, and
    // false shows the point is not on the floor.
    EXPECT_FALSE(grid->MoveWithCollision(target, target, 0.5f, out));
    EXPECT_NEAR(std::hypot(out.x - 10.0f, out.z), 0.5f, 1e-5);
    // Along the line from the corner through the target.
    EXPECT_NEAR((out.x - 10.0f) * target.z - out.z * (target.x - 10.0f), 0.0f, 1e-5);
  }
}

TEST(CollisionMove, InputsWithoutAFiniteCellAreHarmless) {
  // These cases assert nothing; the test passes if NaN, infinite, huge or negative inputs return
  // at all, without crashing or hanging.
  const auto grid = MakeGrid(Corridors());
  struct SCase {
    math3d::S3D start, target;
    float r;
  };
  const SCase cases[] = {
      {P(5, 0, 1), P(5, 0, 1), kQueryNaN},     {P(5, 0, 1), P(5, 0, 1), kQueryInf},  {P(5, 0, 1), P(5, 0, 1), 3e38f},
      {P(kQueryNaN, 0, 1), P(5, 0, 1), 0.5f}, {P(5, 0, 1), P(-kQueryInf, 0, kQueryInf), 0.5f}, {P(-3e38f, 0, 1), P(3e38f, 0, 1), 0.5f},
      {P(5, 0, 1), P(5, 0, 1), -1.0f},
  };
  for (const SCase& c : cases) {
    math3d::S3D out;
    grid->MoveWithCollision(c.start, c.target, c.r, out);
  }
  math3d::S3D out;
  EXPECT_TRUE(grid->MoveWithCollision(P(5, 0, 1), P(5, 0, 1), kQueryNaN, out));  // no walls gathered, no push
  // A NaN radius still ends on the floor at the unchanged start, since nothing moved it.
  EXPECT_EQ(out.x, 5.0f);
}

// With points as rows, depth is y * yDepth + zTranslation and w is y * yW + 1; the pick keeps the
// hit with the smallest depth / w.
math3d::SMatrix DepthMatrix(float yDepth, float yW, float zTranslation = 0.0f) {
  math3d::SMatrix m;
  m.m[1][2] = yDepth;
  m.m[3][2] = zTranslation;
  m.m[1][3] = yW;
  m.m[3][3] = 1.0f;
  return m;
}

TEST(CollisionPick, NearestHitByDepth) {
  // A floor at y = 0 over [0, 4]^2, one at y = 10 over [1, 3]^2.
  Triangles triangles;
  // A floor of side 4 at height 0, then a floor of side 2 at height 10 starting at (1, 1).
  AddSquare(triangles, 0, 0, 4, 0, 0, 0, 0);
  AddSquare(triangles, 1, 1, 2, 10, 10, 10, 10);
  const auto grid = MakeGrid(triangles);

  const math3d::SMatrix highest = DepthMatrix(-1, 0);  // depth -y
  const math3d::SMatrix lowest = DepthMatrix(1, 0);    // depth y
  struct SCase {
    const char* what;
    math3d::S3D a, b;
    math3d::SMatrix m;
    bool hit;
    math3d::S3D at;
  };
  // For the "w 11 above" case, DepthMatrix(0, 1, 1) gives depth 1/11 at y = 10 and 1 at y = 0, so
  // the upper floor wins; with yW -0.05, w is 0.5 at y = 10, depth 2 there, and the lower floor
  // wins. In "slanted", y falls 8 over 4 in x, so it reaches 0 at x = 2.5.
  const SCase cases[] = {
      {"vertical, highest first", P(2, 20, 2), P(2, -20, 2), highest, true, P(2, 10, 2)},
      {"vertical, lowest first", P(2, 20, 2), P(2, -20, 2), lowest, true, P(2, 0, 2)},
      {"depth divided by w (w 11 above)", P(2, 20, 2), P(2, -20, 2), DepthMatrix(0, 1, 1), true, P(2, 10, 2)},
      {"depth divided by w (w 0.5 above)", P(2, 20, 2), P(2, -20, 2), DepthMatrix(0, -0.05f, 1), true, P(2, 0, 2)},
      {"hit at the segment's end", P(0.5f, 5, 0.5f), P(0.5f, 0, 0.5f), highest, true, P(0.5f, 0, 0.5f)},
      {"hit at the segment's start", P(0.5f, 0, 0.5f), P(0.5f, 5, 0.5f), highest, true, P(0.5f, 0, 0.5f)},
      {"slanted", P(0, 5, 0.5f), P(4, -3, 0.5f), highest, true, P(2.5f, 0, 0.5f)},
      {"in the floor's plane", P(0.5f, 0, 0.5f), P(3.5f, 0, 0.5f), highest, false, {}},
      {"short of the floor", P(2, 20, 2), P(2, 11, 2), highest, false, {}},
      {"outside the grid", P(-5, 5, -5), P(-6, -5, -6), highest, false, {}},
      {"not a number", P(kQueryNaN, 5, 2), P(2, -5, 2), highest, false, {}},
      {"huge", P(-3e38f, 5, 2), P(3e38f, -5, 2), highest, false, {}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Misses must leave out untouched, so the expected value for them is the 99 it starts with.
    math3d::S3D out{99, 99, 99};
    EXPECT_EQ(grid->PickSegment(c.a, c.b, c.m, out), c.hit);
    const math3d::S3D expected = c.hit ? c.at : P(99, 99, 99);
    EXPECT_NEAR(out.x, expected.x, 1e-5);
    EXPECT_NEAR(out.y, expected.y, 1e-5);
    EXPECT_NEAR(out.z, expected.z, 1e-5);
  }

  // With the view matrix of a camera looking down, w is 1 and the point
  // nearest the camera wins.
  for (const float pitch : {90.0f, -90.0f}) {
    // The camera sits at height 30 above the floors' middle; only the pitch that looks down is
    // checked.
    const math3d::SMatrix view = sealengine::MakeViewMatrix({P(2, 30, 2), 0.0f, pitch});
    math3d::S3D ground;
    // A ground point with positive view z lies in front of the camera, and only that pitch is
    // kept.
    math3d::TransformCoord(P(2, 0, 2), view, ground);
    if (ground.z <= 0.0f)
      continue;  // looking up
    math3d::S3D out;
    // The segment crosses both floors, and the one at y = 10 is nearer a camera at height 30.
    ASSERT_TRUE(grid->PickSegment(P(2, 29, 2), P(2, -29, 2), view, out));
    EXPECT_NEAR(out.y, 10.0f, 1e-5);
  }
}

}  // namespace
