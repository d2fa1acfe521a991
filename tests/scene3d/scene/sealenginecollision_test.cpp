// The "SealEngine" collision, picking, route and screen functions called
// through the dispatcher on a scene holding the floor model of
// sealenginecollisionfloor.h, seen by a camera 20 m above (0, 0, -2)
// looking straight down; every answer is checked against the scene and its
// collision-map manager asked directly.
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>
#include <vector>

#include "base/math3d.h"
#include "scene3d/common/camera.h"
#include "scene3d/scene/renderer.h"
#include "scene3d/scene/sceneinstance.h"
#include "tests/scene3d/scene/sealenginecollisionfloor.h"
#include "tests/scene3d/scene/sealenginescenes.h"

namespace sealengine {
namespace {

using namespace sealenginetest;

// Each test runs against scene 0 with the floor model's files placed loose, and asks every
// question twice: once through the library's dispatcher by function name, and once of the scene or
// its collision-map manager directly, expecting the same answer.
class SealEngineCollision : public SealEngineScenes {
protected:
  // The loose files are put in place before Start, and the camera pose is written to scene 0 only
  // after it. The pose places the camera at (0, 20, -2) with -90 as its last angle, so world
  // height becomes depth along the view and the centre pixel lies over (0, 0, -2).
  void SetUp() override {
    SealEngineScenes::SetUp();
    PutLoose("stage/floor/floor.pol", sealenginecollisiontest::CollisionFloorPol());
    PutLoose("stage/floor/floor.txtex", sealenginecollisiontest::CollisionFloorDefinition());
    Start(false);
    Scene(0).camera = SCameraPose{{0.0f, 20.0f, -2.0f}, 0.0f, -90.0f};
  }

  // A new instance of scene 0 loaded from the name.
  int32_t Loaded(int32_t kind, const std::string& name) {
    // Library function 10 loads the named file into the new instance and answers whether that
    // worked. Function 12 answers true while the instance is still loading, so expecting false
    // requires the load to be finished when this returns, before any query runs.
    const int32_t number = Make(kind);
    EXPECT_TRUE(SealBool(10, At(0, number).String(name))) << name;
    EXPECT_FALSE(SealBool(12, At(0, number))) << name << " still loading";
    // The number is returned even when a check above failed, so the test goes on and its own
    // checks show what followed.
    return number;
  }
  // Loads the floor files put in place by SetUp as a polygon model of scene 0 and returns its
  // instance number.
  int32_t Floor() { return Loaded(CInstance::kPolygonModel, "stage\\floor"); }

  // Calls the function of that name.
  qeb43vm::CHLLValue Call(const std::string& name, hllharness::CArgBuilder args) {
    // Linear search by name through the signature table; the first row whose name matches gives
    // the index handed to the dispatcher. An unknown name fails the test without stopping it.
    for (const SSealSignature& row : SealEngineSignatures())
      if (name == row.name)
        return Seal(row.index, std::move(args));
    ADD_FAILURE() << "no function " << name;
    return qeb43vm::CHLLValue::ConstructVoid();
  }
  bool CallBool(const std::string& name, hllharness::CArgBuilder args) {
    // Any nonzero value the function returns counts as true.
    return Call(name, std::move(args)).GetValue() != 0;
  }

  // Float variables holding -7 and the arguments passing them.
  std::vector<SSlot> Floats(size_t count) {
    // Each call makes fresh variables, so a write left by an earlier case can never make a later
    // one look answered; -7 is the mark Untouched looks for.
    std::vector<SSlot> slots;
    for (size_t i = 0; i < count; ++i)
      slots.push_back(m_h.NewFloatVariable(-7.0f));
    return slots;
  }
  // Appends the slots, in their order, as float references after the arguments already built,
  // which is where the functions take their output coordinates; args is taken by value and the
  // extended builder returned.
  static hllharness::CArgBuilder Pass(hllharness::CArgBuilder args, const std::vector<SSlot>& slots) {
    for (const SSlot& slot : slots)
      args.Ref(qeb43vm::kTypeRefFloat, slot);
    return args;
  }
  // Reads three consecutive slots as x, y, z; first 3 reads slots 3 to 5, the far end written by
  // GetScreenRay. The list must hold at least first + 3 slots.
  math3d::S3D Point(const std::vector<SSlot>& slots, size_t first = 0) const {
    return {SlotFloat(m_h, slots[first]), SlotFloat(m_h, slots[first + 1]),
            SlotFloat(m_h, slots[first + 2])};
  }
  // True only if every slot still holds exactly the -7 it was made with; an empty list counts as
  // untouched.
  bool Untouched(const std::vector<SSlot>& slots) const {
    for (const SSlot& slot : slots)
      if (SlotFloat(m_h, slot) != -7.0f)
        return false;
    return true;
  }

  // The pixel a world point shows at, asked of the scene.
  void PixelOf(const math3d::S3D& point, int32_t& x, int32_t& y) {
    // A failing ASSERT in a void helper leaves only this helper; the calling test goes on with x
    // and y as they were.
    ASSERT_TRUE(Scene(0).WorldToScreen(point, x, y)) << point.x << ", " << point.z;
  }

  CDetectMapManager& Maps() { return Scene(0).GetDetectMaps(); }

  // Where the line from the camera to a point at y 0 is at height y.
  math3d::S3D OnSightLine(const math3d::S3D& ground, float y) {
    const math3d::S3D eye = Scene(0).camera.position;
    // Scales the vector from the eye to the ground point by the share of the eye's height that has
    // to be descended. With the eye at (0, 20, -2), ground (3, 0, -3) and y 2, the factor is 18 /
    // 20 = 0.9, giving (2.7, 2, -2.9). The ground point must lie at y 0 and the eye's y must not
    // be 0.
    return math3d::Add(eye, math3d::Scale(math3d::Sub(ground, eye), (eye.y - y) / eye.y));
  }
};

// Compares component by component with one tolerance for all three axes, for answers checked
// against geometry worked out in the test.
void ExpectCollisionPointNear(const math3d::S3D& actual, const math3d::S3D& expected, float tolerance,
                              const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Exact equality, for answers that must match the manager's or the scene's own answer to the same
// question bit for bit.
void ExpectCollisionPointEq(const math3d::S3D& actual, const math3d::S3D& expected, const std::string& what) {
  EXPECT_EQ(actual.x, expected.x) << what;
  EXPECT_EQ(actual.y, expected.y) << what;
  EXPECT_EQ(actual.z, expected.z) << what;
}

TEST_F(SealEngineCollision, HeightsAreTheHighestFloorUnderAPointAsTheManagerAnswers) {
  Floor();
  // Where the upper floor lies over the lower one the answer is the upper floor's 2, the highest
  // under the point; the trench and the point outside give no height.
  struct SCase {
    const char* what;
    float x, z;
    bool found;
    float y;
  } const cases[] = {
      {"lower floor", 3.0f, -3.0f, true, 0.0f},
      {"upper floor over the lower", 0.0f, -2.0f, true, 2.0f},
      {"passage", -3.0f, 1.0f, true, 0.0f},
      {"trench", 3.0f, 1.0f, false, 0.0f},
      {"off the floor", 9.0f, 9.0f, false, 0.0f},
  };
  for (const SCase& c : cases) {
    const std::vector<SSlot> y = Floats(1);
    EXPECT_EQ(CallBool("GetCollisionHeight", m_h.Args().Int(0).Float(c.x).Float(c.z).Ref(qeb43vm::kTypeRefFloat, y[0])),
              c.found)
        << c.what;
    // The direct answer starts from -7 like the script variable, so comparing the two also checks
    // that a failed lookup leaves or writes both alike.
    float direct = -7.0f;
    EXPECT_EQ(Maps().GetHeight(c.x, c.z, direct), c.found) << c.what;
    EXPECT_EQ(SlotFloat(m_h, y[0]), direct) << c.what;
    // The expected height is checked only when a floor was found; otherwise the value is whatever
    // both calls left.
    if (c.found)
      EXPECT_NEAR(direct, c.y, 1e-4f) << c.what;
  }
}

TEST_F(SealEngineCollision, MovesStopAtTheFloorsEdgeAsTheManagerMovesThem) {
  Floor();
  struct SCase {
    const char* what;
    math3d::S3D from, to;
    float radius;
  } const cases[] = {
      {"across open floor", {3, 0, -3}, {3, 0, -2}, 0.5f},
      {"into the trench", {3, 0, -1}, {3, 0, 1}, 0.5f},
      {"through the passage", {-3, 0, -1}, {-3, 0, 3}, 0.5f},
      {"off the west edge", {-3, 0, -3}, {-6, 0, -3}, 0.25f},
  };
  // Holds the manager's answers in case order, so the indices below refer to the rows of cases.
  std::vector<math3d::S3D> reached;
  for (const SCase& c : cases) {
    const std::vector<SSlot> out = Floats(3);
    // The arguments are the scene, start x, y, z, target x, y, z and radius, followed by the three
    // output references.
    auto args = m_h.Args().Int(0).Float(c.from.x).Float(c.from.y).Float(c.from.z).Float(c.to.x).Float(c.to.y).Float(
        c.to.z);
    const bool moved = CallBool("MoveWithCollision", Pass(args.Float(c.radius), out));
    math3d::S3D direct;
    EXPECT_EQ(moved, Maps().MoveWithCollision(c.from, c.to, c.radius, direct)) << c.what;
    // A move cut short by an edge still counts as a move: every case, blocked or not, is expected
    // to answer true.
    EXPECT_TRUE(moved) << c.what;
    ExpectCollisionPointEq(Point(out), direct, c.what);
    reached.push_back(direct);
  }
  ExpectCollisionPointNear(reached[0], {3, 0, -2}, 1e-4f, "open floor: the target");
  // With radius 0.5 the stop may lie no further north than z -0.5, the radius short of a trench
  // edge at z 0; likewise the west bound -3.75 keeps the 0.25 radius from an edge at x -4.
  EXPECT_LE(reached[1].z, -0.5f + 1e-4f) << "kept the radius from the trench";
  EXPECT_GT(reached[2].z, 2.0f) << "the passage leads north";
  EXPECT_GE(reached[3].x, -4.0f + 0.25f - 1e-4f) << "kept the radius from the west edge";
}

TEST_F(SealEngineCollision, PicksFindTheHeightObjectOrTheNearestCollisionFloorUnderAPixel) {
  // PickInstance on the floor instance hits its height object, expected at height 1 on every sight
  // line here, the trench included, while PickCollision goes to the collision floors and misses
  // over the trench.
  const int32_t floor = Floor();
  const int32_t prop = Loaded(CInstance::kPolygonModel, "chara\\prop");
  // An instance without a model; 99 below is an instance number never made.
  const int32_t empty = Make(CInstance::kEmpty);
  int32_t px = 0;
  int32_t py = 0;
  struct SCase {
    const char* what;
    math3d::S3D under;      // a world point (y 0) whose pixel is picked
    bool hitsCollision;
    float collisionY;
  } const cases[] = {
      {"upper floor over the lower", {0, 0, -2}, true, 2.0f},
      {"lower floor", {3, 0, -3}, true, 0.0f},
      {"trench", {3, 0, 1}, false, 0.0f},
  };
  for (const SCase& c : cases) {
    PixelOf(c.under, px, py);
    math3d::S3D nearPoint, farPoint;
    // The same ray is handed to the manager's PickSegment with the scene's view matrix, so the
    // dispatched PickCollision is checked against a pick along exactly that segment.
    ASSERT_TRUE(Scene(0).ScreenToRay(px, py, nearPoint, farPoint));

    const std::vector<SSlot> onFloor = Floats(3);
    ASSERT_TRUE(CallBool("PickInstance", Pass(At(0, floor).Int(px).Int(py), onFloor))) << c.what;
    math3d::S3D direct;
    ASSERT_TRUE(Scene(0).PickInstance(floor, px, py, direct));
    ExpectCollisionPointEq(Point(onFloor), direct, c.what);
    // The 0.05 tolerance allows for the picked pixel's ray running slightly off the exact sight
    // line through the chosen ground point.
    ExpectCollisionPointNear(direct, OnSightLine(c.under, 1.0f), 0.05f, c.what);

    const std::vector<SSlot> onMaps = Floats(3);
    EXPECT_EQ(CallBool("PickCollision", Pass(m_h.Args().Int(0).Int(px).Int(py), onMaps)), c.hitsCollision) << c.what;
    math3d::S3D fromMaps;
    EXPECT_EQ(Maps().PickSegment(nearPoint, farPoint, MakeViewMatrix(Scene(0).camera), fromMaps), c.hitsCollision);
    if (c.hitsCollision) {
      ExpectCollisionPointEq(Point(onMaps), fromMaps, c.what);
      ExpectCollisionPointNear(fromMaps, OnSightLine(c.under, c.collisionY), 0.05f, c.what);
    } else {
      // On a miss the three output variables must keep -7.
      EXPECT_TRUE(Untouched(onMaps)) << c.what;
    }

    // Models without height objects, and instances without model, are
    // missed.
    for (int32_t other : {prop, empty, 99}) {
      const std::vector<SSlot> missed = Floats(3);
      EXPECT_FALSE(CallBool("PickInstance", Pass(At(0, other).Int(px).Int(py), missed))) << c.what << other;
      EXPECT_TRUE(Untouched(missed));
    }
  }
}

TEST_F(SealEngineCollision, APixelOutsideTheViewportHasNoRayAndPicksNothing) {
  const int32_t floor = Floor();
  // The viewport and projection are narrowed to 640 by 480, smaller than the view the other tests
  // use (pixels up to 1279, 719), so x 640 and y 480 fall just outside.
  Scene(0).viewport = common::CRect{0, 0, 640, 480};
  Scene(0).projection.Set(640, 480, 10.0f, 70.0f, 45.0f);
  struct SPixel {
    int32_t x, y;
  } const outside[] = {{-1, 0}, {640, 0}, {0, 480}, {0, -1}, {INT_MIN, INT_MAX}, {1000, 100}};
  // Each pixel gets six fresh variables: the two picks are handed the first three and GetScreenRay
  // all six, so the check after all three calls proves none of them wrote anything.
  for (const SPixel& p : outside) {
    const std::string what = std::to_string(p.x) + ", " + std::to_string(p.y);
    const std::vector<SSlot> refs = Floats(6);
    EXPECT_FALSE(CallBool("PickInstance", Pass(At(0, floor).Int(p.x).Int(p.y), {refs[0], refs[1], refs[2]}))) << what;
    EXPECT_FALSE(CallBool("PickCollision", Pass(m_h.Args().Int(0).Int(p.x).Int(p.y), {refs[0], refs[1], refs[2]})))
        << what;
    EXPECT_FALSE(CallBool("GetScreenRay", Pass(m_h.Args().Int(0).Int(p.x).Int(p.y), refs))) << what;
    EXPECT_TRUE(Untouched(refs)) << what;
  }
  // The last pixel inside still has its ray.
  const std::vector<SSlot> refs = Floats(6);
  // 639, 479 is the last pixel inside, so the bounds 640 and 480 are exclusive; 320, 240 is the
  // centre of the narrowed view and still picks the floor.
  EXPECT_TRUE(CallBool("GetScreenRay", Pass(m_h.Args().Int(0).Int(639).Int(479), refs)));
  EXPECT_TRUE(CallBool("PickInstance", Pass(At(0, floor).Int(320).Int(240), {refs[0], refs[1], refs[2]})));
}

TEST_F(SealEngineCollision, ARouteGoesRoundTheTrenchAndItsPointsFillTheArrays) {
  Floor();
  const CObjType floats = RefArrayOf(qeb43vm::kTypeFloat);
  // Start (3, 0, -3) and goal (3, 0, 3) lie on either side of the trench, so the route must go
  // through the passage at x -3; a point west of x -2 shows it did.
  EXPECT_TRUE(CallBool("FindRoute", m_h.Args().Int(0).Float(3).Float(0).Float(-3).Float(3).Float(0).Float(3)));
  const struct {
    const char* name;
    std::vector<math3d::S3D> direct;
  } lists[] = {{"GetRoutePoints", Maps().GetRoutePoints()}, {"GetSmoothedRoutePoints", Maps().GetSmoothedRoute()}};
  for (const auto& list : lists) {
    ASSERT_FALSE(list.direct.empty()) << list.name;
    const int32_t xs = NewFloatArray(m_h, {9});
    // The arrays start shorter than, longer than, and empty; the call must resize each to the
    // route's length whatever it held, which the exact comparisons below check.
    const int32_t ys = NewFloatArray(m_h, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    const int32_t zs = NewFloatArray(m_h, {});
    EXPECT_TRUE(CallBool(list.name, m_h.Args().Int(0).Page(floats, xs).Page(floats, ys).Page(floats, zs)));
    std::vector<float> x, y, z;
    bool westOfTheTrench = false;
    for (const math3d::S3D& point : list.direct) {
      x.push_back(point.x);
      y.push_back(point.y);
      z.push_back(point.z);
      westOfTheTrench = westOfTheTrench || point.x < -2.0f;
    }
    EXPECT_EQ(FloatElements(m_h, xs), x) << list.name;
    EXPECT_EQ(FloatElements(m_h, ys), y) << list.name;
    EXPECT_EQ(FloatElements(m_h, zs), z) << list.name;
    EXPECT_TRUE(westOfTheTrench) << list.name;
  }
  // The search itself is the manager's: asked again directly, it finds the
  // same route.
  const std::vector<math3d::S3D> raw = Maps().GetRoutePoints();
  // raw was taken before this second search; only the point counts are compared.
  EXPECT_TRUE(Maps().FindRoute({3, 0, -3}, {3, 0, 3}, Scene(0).camera, Scene(0).projection));
  EXPECT_EQ(Maps().GetRoutePoints().size(), raw.size());

  // A wrongly typed array stops the copy at its resize: the arrays before
  // it are resized, the ones after it untouched.
  const int32_t xs = NewFloatArray(m_h, {});
  const int32_t zs = NewFloatArray(m_h, {5, 5});
  // The call answers false when one of its three pages is not a float array.
  EXPECT_FALSE(CallBool("GetRoutePoints", m_h.Args()
                                              .Int(0)
                                              .Page(floats, xs)
                                              .Page(RefArrayOf(qeb43vm::kTypeInt), m_h.NewIntArray({1}))
                                              .Page(floats, zs)));
  EXPECT_EQ(FloatElements(m_h, xs).size(), raw.size());
  EXPECT_EQ(FloatElements(m_h, zs), (std::vector<float>{5, 5}));
}

TEST_F(SealEngineCollision, RoutesFailOffTheFloorAndOverPolygonsTheCameraDoesNotSee) {
  Floor();
  const struct {
    const char* what;
    SCameraPose camera;
    math3d::S3D start, goal;
  } cases[] = {
      {"goal off the floor", Scene(0).camera, {3, 0, -3}, {9, 0, 9}},
      {"goal in the trench", Scene(0).camera, {3, 0, -3}, {3, 0, 1}},
      {"camera looking up", SCameraPose{{0, 20, -2}, 0, 90}, {3, 0, -3}, {3, 0, 3}},
  };
  for (const auto& c : cases) {
    // The cases copied the camera before any was changed; each pose is set on scene 0 for the
    // dispatched call and handed to the direct one too. Turned to 90 the camera no longer sees the
    // floor's polygons, so no route is found between the same points the route test joined.
    Scene(0).camera = c.camera;
    EXPECT_FALSE(CallBool("FindRoute", m_h.Args()
                                           .Int(0)
                                           .Float(c.start.x)
                                           .Float(c.start.y)
                                           .Float(c.start.z)
                                           .Float(c.goal.x)
                                           .Float(c.goal.y)
                                           .Float(c.goal.z)))
        << c.what;
    EXPECT_FALSE(Maps().FindRoute(c.start, c.goal, c.camera, Scene(0).projection)) << c.what;
  }
}

// Scripts may pass any float: the answers are the manager's, and nothing
// reaches outside the grid (the sanitizers watch).
TEST_F(SealEngineCollision, NonFiniteCoordinatesAreAnsweredAsTheManagerAnswersThem) {
  Floor();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    math3d::S3D from, to;
    float radius;
  } moves[] = {
      {{nan, 0, 0}, {3, 0, -3}, 0.5f}, {{3, 0, -3}, {nan, nan, nan}, 0.5f}, {{3, 0, -3}, {inf, 0, -inf}, 0.5f},
      {{3, 0, -3}, {3, 0, -2}, inf},   {{3, 0, -3}, {3, 0, -2}, nan},       {{-inf, 0, 0}, {inf, 0, 0}, -1.0f},
  };
  for (const auto& m : moves) {
    const std::vector<SSlot> out = Floats(3);
    auto args = m_h.Args().Int(0).Float(m.from.x).Float(m.from.y).Float(m.from.z).Float(m.to.x).Float(m.to.y).Float(
        m.to.z);
    const bool moved = CallBool("MoveWithCollision", Pass(args.Float(m.radius), out));
    math3d::S3D direct;
    EXPECT_EQ(moved, Maps().MoveWithCollision(m.from, m.to, m.radius, direct));
    // Output is written exactly when the move succeeds, for every mix of NaN, infinities and a
    // negative radius.
    EXPECT_EQ(moved, !Untouched(out));
  }
  // Each non-finite value is tried as x of the height lookup and as start x and goal z of a route.
  for (const float v : {nan, inf, -inf}) {
    const std::vector<SSlot> y = Floats(1);
    float direct = 0.0f;
    EXPECT_EQ(CallBool("GetCollisionHeight", m_h.Args().Int(0).Float(v).Float(0).Ref(qeb43vm::kTypeRefFloat, y[0])),
              Maps().GetHeight(v, 0, direct));
    EXPECT_EQ(CallBool("FindRoute", m_h.Args().Int(0).Float(v).Float(0).Float(-3).Float(3).Float(0).Float(v)),
              Maps().FindRoute({v, 0, -3}, {3, 0, v}, Scene(0).camera, Scene(0).projection));
    const SSlot x = m_h.NewIntVariable(-7);
    // Both output references name the same variable; a non-finite point never maps to a pixel.
    EXPECT_FALSE(CallBool("WorldToScreen", m_h.Args().Int(0).Float(v).Float(0).Float(v).RefInt(x).RefInt(x)));
  }
}

TEST_F(SealEngineCollision, WithoutCollisionInstancesEveryQueryFailsAndTheRouteListsAreEmpty) {
  // Only the prop is loaded, a model with no collision data, so the manager has nothing to answer
  // from.
  Loaded(CInstance::kPolygonModel, "chara\\prop");
  const std::vector<SSlot> refs = Floats(3);
  EXPECT_FALSE(CallBool("GetCollisionHeight", m_h.Args().Int(0).Float(0).Float(0).Ref(qeb43vm::kTypeRefFloat, refs[0])));
  auto move = m_h.Args().Int(0).Float(1).Float(2).Float(3).Float(4).Float(5).Float(6).Float(0.5f);
  EXPECT_FALSE(CallBool("MoveWithCollision", Pass(move, refs)));
  EXPECT_FALSE(CallBool("PickCollision", Pass(m_h.Args().Int(0).Int(640).Int(360), refs)));
  EXPECT_TRUE(Untouched(refs)) << "the manager's start point is not handed back";
  EXPECT_FALSE(CallBool("FindRoute", m_h.Args().Int(0).Float(0).Float(0).Float(0).Float(1).Float(0).Float(1)));

  const CObjType floats = RefArrayOf(qeb43vm::kTypeFloat);
  for (const char* name : {"GetRoutePoints", "GetSmoothedRoutePoints"}) {
    const int32_t xs = NewFloatArray(m_h, {1, 2, 3});
    const int32_t ys = NewFloatArray(m_h, {1});
    const int32_t zs = NewFloatArray(m_h, {});
    // With no route the lists still succeed and empty their arrays, whatever length those had.
    EXPECT_TRUE(CallBool(name, m_h.Args().Int(0).Page(floats, xs).Page(floats, ys).Page(floats, zs))) << name;
    EXPECT_TRUE(FloatElements(m_h, xs).empty()) << name;
    EXPECT_TRUE(FloatElements(m_h, ys).empty()) << name;
    // A scene that does not exist answers false and leaves the arrays.
    const int32_t kept = NewFloatArray(m_h, {4});
    // The same array is passed as all three outputs.
    EXPECT_FALSE(CallBool(name, m_h.Args().Int(1).Page(floats, kept).Page(floats, kept).Page(floats, kept))) << name;
    EXPECT_EQ(FloatElements(m_h, kept), std::vector<float>{4}) << name;
  }
}

TEST_F(SealEngineCollision, RenderSwitchThreeShowsTheFloorsCollisionLinesToTheRenderer) {
  Floor();
  std::vector<SDetectLine> expected;
  // The manager's lines are taken first as the expectation; the floor must yield some, or the
  // comparison would prove nothing.
  ASSERT_TRUE(Maps().GetDebugLines(expected));
  ASSERT_FALSE(expected.empty());
  EXPECT_FALSE(ReadSceneRenderSettings(Scene(0)).showDebugLines) << "off in a new scene";

  // The arguments are scene 0, switch 3 and the value 1; switch 3 turns on the debug lines.
  ASSERT_TRUE(CallBool("SetRenderSwitch", m_h.Args().Int(0).Int(3).Int(1)));
  const SRenderFrameSettings shown = ReadSceneRenderSettings(Scene(0));
  EXPECT_TRUE(shown.showDebugLines);
  std::vector<SDetectLine> lines;
  // The source is a callable that must be set and must succeed before its lines are compared:
  // start colour and end position, line by line in order.
  ASSERT_TRUE(shown.debugLineSource && shown.debugLineSource(lines));
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].start.color, expected[i].start.color) << i;
    ExpectCollisionPointEq(lines[i].end.position, expected[i].end.position, "line " + std::to_string(i));
  }

  // Setting switch 3 to 0 turns the lines off again.
  ASSERT_TRUE(CallBool("SetRenderSwitch", m_h.Args().Int(0).Int(3).Int(0)));
  EXPECT_FALSE(ReadSceneRenderSettings(Scene(0)).showDebugLines);
}

TEST_F(SealEngineCollision, WorldPointsMapToPixelsInsideTheViewOnly) {
  struct SCase {
    const char* what;
    math3d::S3D point;
    bool shown;
    int32_t x, y;
  } const cases[] = {
      {"under the camera", {0, 0, -2}, true, 640, 360},
      {"behind the camera", {0, 30, -2}, false, 0, 0},
      {"nearer than the near plane", {0, 15, -2}, false, 0, 0},
      {"beyond the far plane", {0, -100, -2}, false, 0, 0},
      {"beside the view", {50, 0, -2}, false, 0, 0},
  };
  for (const SCase& c : cases) {
    const SSlot x = m_h.NewIntVariable(-7);
    const SSlot y = m_h.NewIntVariable(-7);
    EXPECT_EQ(CallBool("WorldToScreen",
                       m_h.Args().Int(0).Float(c.point.x).Float(c.point.y).Float(c.point.z).RefInt(x).RefInt(y)),
              c.shown)
        << c.what;
    int32_t directX = -7, directY = -7;
    EXPECT_EQ(Scene(0).WorldToScreen(c.point, directX, directY), c.shown) << c.what;
    // The direct pair also starts at -7, so a point that is not shown must leave the script
    // variables as the scene leaves its own.
    EXPECT_EQ(m_h.ReadSlot(x), directX) << c.what;
    EXPECT_EQ(m_h.ReadSlot(y), directY) << c.what;
    if (c.shown) {  // the point lies on a pixel corner: either side may take it
      EXPECT_NEAR(directX, c.x, 1) << c.what;
      EXPECT_NEAR(directY, c.y, 1) << c.what;
    }
  }
  const SSlot x = m_h.NewIntVariable(-7);
  // Slot 1 holds no scene, so the call answers false and the variable keeps -7.
  EXPECT_FALSE(CallBool("WorldToScreen", m_h.Args().Int(1).Float(0).Float(0).Float(-2).RefInt(x).RefInt(x)));
  EXPECT_EQ(m_h.ReadSlot(x), -7);
}

// The ray of a pixel runs from the near plane (10 m below the camera) to the
// far plane (70 m below) through the pixel's top left corner; a point
// between its ends shows at the pixel, or at the neighbour that rounding
// hands the corner to.
TEST_F(SealEngineCollision, AScreenRayJoinsTheNearAndFarPlanesAndProjectsBackToItsPixel) {
  struct SPixel {
    int32_t x, y;
  } const pixels[] = {{640, 360}, {0, 0}, {300, 200}, {1000, 650}, {1279, 719}};
  for (const SPixel& p : pixels) {
    const std::string what = std::to_string(p.x) + ", " + std::to_string(p.y);
    const std::vector<SSlot> refs = Floats(6);
    ASSERT_TRUE(CallBool("GetScreenRay", Pass(m_h.Args().Int(0).Int(p.x).Int(p.y), refs))) << what;
    math3d::S3D nearPoint, farPoint;
    ASSERT_TRUE(Scene(0).ScreenToRay(p.x, p.y, nearPoint, farPoint));
    ExpectCollisionPointEq(Point(refs, 0), nearPoint, what);
    ExpectCollisionPointEq(Point(refs, 3), farPoint, what);
    // With the camera at y 20, the near plane 10 m below gives y 10 and the far plane 70 m below
    // gives y -50.
    EXPECT_NEAR(nearPoint.y, 10.0f, 1e-3f) << what;
    EXPECT_NEAR(farPoint.y, -50.0f, 1e-2f) << what;

    // The midpoint of the ray lies between both planes, so it must project back to within a pixel
    // of where the ray started.
    const math3d::S3D middle = math3d::Scale(math3d::Add(nearPoint, farPoint), 0.5f);
    const SSlot x = m_h.NewIntVariable(-7);
    const SSlot y = m_h.NewIntVariable(-7);
    ASSERT_TRUE(CallBool("WorldToScreen",
                         m_h.Args().Int(0).Float(middle.x).Float(middle.y).Float(middle.z).RefInt(x).RefInt(y)))
        << what;
    EXPECT_NEAR(m_h.ReadSlot(x), p.x, 1) << what;
    EXPECT_NEAR(m_h.ReadSlot(y), p.y, 1) << what;
    int32_t directX = -7, directY = -7;
    ASSERT_TRUE(Scene(0).WorldToScreen(middle, directX, directY));
    EXPECT_EQ(m_h.ReadSlot(x), directX) << what;
    EXPECT_EQ(m_h.ReadSlot(y), directY) << what;
  }
  const std::vector<SSlot> refs = Floats(6);
  EXPECT_FALSE(CallBool("GetScreenRay", Pass(m_h.Args().Int(1).Int(0).Int(0), refs))) << "no scene in slot 1";
  EXPECT_TRUE(Untouched(refs));
}

}  // namespace
}  // namespace sealengine
