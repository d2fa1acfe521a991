// Emitter instances: particles made up front from the seeded generator,
// spawn values, loop copies, the update with bones and goals; and the
// particle motion in closed form.
#include "scene3d/particles/particleinstance.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <map>

#include "scene3d/math/bezier.h"
#include "tests/scene3d/particles/particletest.h"

namespace {

using particletest::MakeEffect;
using particletest::PositionKey;
using sealengine::CParticle;
using sealengine::CParticleEmitterDef;
using sealengine::CParticleEmitterInstance;

// Returns a fresh identity matrix; SetIdentity fills the matrix in place, so it is declared first
// and then returned by value for each caller.
math3d::SMatrix ParticleIdentity() {
  math3d::SMatrix m;
  math3d::SetIdentity(m);
  return m;
}

// Collects each particle's spawn frame in particle order, so comparing against an expected vector
// checks both the values and their order; an instance with no particles yields an empty vector.
std::vector<float> SpawnFrames(const CParticleEmitterInstance& instance) {
  std::vector<float> frames;
  for (const auto& particle : instance.particles)
    frames.push_back(particle->spawnFrame);
  return frames;
}

// Five particles over keys at frames 0 and 100 land every (100 - 0) / (5 - 1) = 25 frames, one
// particle lands on the first key, zero or negative counts build with no particles, and 65537 is
// over the cap and fails.
TEST(EmitterInstance, ParticlesSpreadOverTheKeysAndTheCountIsCapped) {
  auto effect = MakeEffect(1);
  CParticleEmitterDef& def = *effect->GetEmitter(0);
  def.positionKeys = {PositionKey(0, 1, 0), PositionKey(100, 0, 10)};
  const struct {
    int32_t count;
    bool builds;
    std::vector<float> frames;
  } cases[] = {
      {1, true, {0}}, {5, true, {0, 25, 50, 75, 100}}, {0, true, {}}, {-3, true, {}}, {65537, false, {}},
  };
  // The same def is changed case by case, but each case builds a new instance, so no particles
  // carry over between cases.
  for (const auto& c : cases) {
    def.count = c.count;
    CParticleEmitterInstance instance;
    EXPECT_EQ(instance.Build(0, *effect), c.builds) << c.count;
    EXPECT_EQ(SpawnFrames(instance), c.frames) << c.count;
    // emitterIndex records the built emitter's index on success and stays -1 when the build fails.
    EXPECT_EQ(instance.emitterIndex, c.builds ? 0 : -1);
  }
  // Index 1 is past the last emitter of a one-emitter effect, so Build fails; the Update after it
  // checks that an unbuilt instance accepts a null host.
  CParticleEmitterInstance outside;
  EXPECT_FALSE(outside.Build(1, *effect));
  outside.Update(3, nullptr, *effect, 1, ParticleIdentity());  // nothing happens
  // A kind that cannot be made fails the build.
  def.count = 2;
  def.kind = 9;
  CParticleEmitterInstance unknown;
  // The count is a buildable 2 and only the kind has changed, so the false result comes from the
  // kind alone.
  EXPECT_FALSE(unknown.Build(0, *effect));
}

// A lifetime of {30, 10} is checked to fall in 25..34 and a speed of {5, 2} in 4..6, so each pair
// is a base and a spread centred on the base.
TEST(EmitterInstance, SeedsAndSpreads) {
  auto effect = MakeEffect(1);
  CParticleEmitterDef& def = *effect->GetEmitter(0);
  def.count = 40;
  def.lifetime = {30, 10};
  def.spawnPositionType = 1;
  def.spawnRange[0] = 2.0f;
  def.spawnRandomType = 3;
  def.speed = {5, 2};
  // Sets the seed and builds into a new heap instance, so several builds with different seeds can
  // be kept side by side and compared.
  const auto build = [&](int32_t seed) {
    def.randomSeed = seed;
    auto instance = std::make_unique<CParticleEmitterInstance>();
    EXPECT_TRUE(instance->Build(0, *effect));
    return instance;
  };
  // a and b share seed 7 and must match draw for draw; other uses seed 8 and only has to differ in
  // at least one x offset.
  const auto a = build(7), b = build(7), other = build(8);
  bool differs = false;
  for (size_t i = 0; i < a->particles.size(); ++i) {
    const CParticle& p = *a->particles[i];
    EXPECT_EQ(p.lifetime, b->particles[i]->lifetime);
    EXPECT_EQ(p.spawnOffset.x, b->particles[i]->spawnOffset.x);
    EXPECT_EQ(p.direction.z, b->particles[i]->direction.z);
    differs = differs || p.spawnOffset.x != other->particles[i]->spawnOffset.x;
    EXPECT_GE(p.lifetime, 25);
    EXPECT_LE(p.lifetime, 34);
    // The death frame is the spawn frame plus the drawn lifetime, e.g. spawn 0 with life 27 dies
    // at 27.
    EXPECT_EQ(p.deathFrame, p.spawnFrame + static_cast<float>(p.lifetime));
    // Type 3 puts the points between radius 0 and 2.
    const float r = std::sqrt(p.spawnOffset.x * p.spawnOffset.x + p.spawnOffset.y * p.spawnOffset.y +
                              p.spawnOffset.z * p.spawnOffset.z);
    // The small margin allows float rounding on a point drawn right at the radius.
    EXPECT_LE(r, 2.0f + 1e-5f);
    // Even with no cone set, the drawn direction comes out unit length.
    EXPECT_NEAR(std::sqrt(p.direction.x * p.direction.x + p.direction.y * p.direction.y +
                          p.direction.z * p.direction.z),
                1.0f, 1e-5);
    EXPECT_GE(p.speed, 4.0f);
    EXPECT_LE(p.speed, 6.0f);
  }
  EXPECT_TRUE(differs);

  // Zero spreads, no shape and a fixed direction draw nothing: every seed
  // gives the same particles.
  def.lifetime = {30, 0};
  def.spawnPositionType = 0;
  def.speed = {5, 0};
  def.directionType = 1;
  // A length-2 direction along y is normalised, so every particle gets y = 1 exactly, whatever the
  // seed.
  def.direction[1] = 2.0f;
  const auto still1 = build(1), still2 = build(2);
  for (size_t i = 0; i < still1->particles.size(); ++i) {
    EXPECT_EQ(still1->particles[i]->lifetime, 30);
    EXPECT_EQ(still1->particles[i]->direction.y, 1.0f);
    EXPECT_EQ(still2->particles[i]->direction.y, 1.0f);
  }
  // A zero direction without a cone stays zero.
  def.direction[1] = 0.0f;
  EXPECT_EQ(build(1)->particles[0]->direction.y, 0.0f);
}

// Each particle direction must lie within 10 degrees of the cone axis; the cosine divides by the
// axis length because the axes need not be unit, while particle directions are taken as unit.
// 0.017453292 is pi / 180.
TEST(EmitterInstance, ConesTurnOntoTheirAxis) {
  auto effect = MakeEffect(1);
  CParticleEmitterDef& def = *effect->GetEmitter(0);
  def.count = 50;
  def.directionType = 1;
  def.directionAngle = 10.0f;
  // The axes cover +x, a non-unit -z, +y and a tilted unit axis, so the cone is turned onto axes
  // other than its resting one.
  for (const auto& axis : {std::array<float, 3>{1, 0, 0}, {0, 0, -3}, {0, 1, 0}, {0.6f, -0.8f, 0}}) {
    def.direction[0] = axis[0];
    def.direction[1] = axis[1];
    def.direction[2] = axis[2];
    const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    CParticleEmitterInstance instance;
    ASSERT_TRUE(instance.Build(0, *effect));
    for (const auto& p : instance.particles) {
      const float cosine =
          (p->direction.x * axis[0] + p->direction.y * axis[1] + p->direction.z * axis[2]) / length;
      EXPECT_GE(cosine, std::cos(10.0f * 0.017453292f) - 1e-4f) << axis[0] << axis[1] << axis[2];
    }
  }
}

// Two copies over keys 0..90 are offset by a third and two thirds of the range, 30 and 60. Inside
// the range MapFrame adds the offset and wraps over the 90 frames: 70 + 30 = 100 becomes 10, and
// 70 + 60 = 130 becomes 40. Frame 90 and frame -1 come back as given, and the parent has no
// offset.
TEST(EmitterInstance, LoopCopiesShiftTheirFrames) {
  auto effect = MakeEffect(1);
  CParticleEmitterDef& def = *effect->GetEmitter(0);
  def.count = 0;
  def.loopCopyCount = 2;
  def.positionKeys = {PositionKey(0, 0, 0), PositionKey(90, 0, 0)};
  CParticleEmitterInstance instance;
  ASSERT_TRUE(instance.Build(0, *effect));
  ASSERT_EQ(instance.children.size(), 2u);
  EXPECT_EQ(instance.children[0]->frameOffset, 30.0f);
  EXPECT_EQ(instance.children[1]->frameOffset, 60.0f);
  EXPECT_EQ(instance.children[0]->MapFrame(70), 10.0f);
  EXPECT_EQ(instance.children[1]->MapFrame(70), 40.0f);
  EXPECT_EQ(instance.children[0]->MapFrame(90), 90.0f);
  EXPECT_EQ(instance.children[0]->MapFrame(-1), -1.0f);
  EXPECT_EQ(instance.MapFrame(70), 70.0f);

  // Rebuilding the same instance replaces its children; a 100-frame range gives offsets 100/3 and
  // 200/3, which are not rounded to whole frames.
  def.positionKeys[1].frame = 100;
  ASSERT_TRUE(instance.Build(0, *effect));
  EXPECT_FLOAT_EQ(instance.children[0]->frameOffset, 100.0f / 3.0f);
  EXPECT_FLOAT_EQ(instance.children[1]->frameOffset, 200.0f / 3.0f);
  // The copies' particles count toward the cap.
  def.count = 21846;  // 3 x 21846 > 65536
  EXPECT_FALSE(instance.Build(0, *effect));
  // A failed build leaves no particles behind from the previous successful build.
  EXPECT_TRUE(instance.particles.empty());
  def.count = 0;
  // Even with no particles per copy, a copy count of 2^30 makes the build fail.
  def.loopCopyCount = 1 << 30;
  EXPECT_FALSE(instance.Build(0, *effect));
  def.loopCopyCount = 2;
  // A range that starts before 0 makes no copies.
  def.positionKeys[0].frame = -10;
  ASSERT_TRUE(instance.Build(0, *effect));
  EXPECT_TRUE(instance.children.empty());
}

// ---------------------------------------------------------------------------
// Motion

// A scene instance placed 100 along X, without links or bones.
class CHostPlacement final : public sealengine::IParticleHost {
public:
  // The x placement of 100 is written at m[3][0], so the fourth row carries the translation.
  math3d::SMatrix GetWorldMatrix() override {
    math3d::SMatrix m = ParticleIdentity();
    m.m[3][0] = 100.0f;
    return m;
  }
  // No linked host, identity bones and a DriveBone that always refuses: only the world placement
  // differs from the identity.
  IParticleHost* GetLinkedHost() override { return nullptr; }
  math3d::SMatrix GetBoneWorldMatrix(const std::string&) override { return ParticleIdentity(); }
  bool DriveBone(const std::string&, const math3d::S3D&, const math3d::S3D&) override { return false; }
};

// One particle of the emitter, spawned at 0 with the given life, moving up.
struct SOne {
  // The members are initialised in declaration order, so effect exists before def binds to its
  // first emitter; the second emitter is left free to serve as a goal.
  std::unique_ptr<sealengine::CParticleEffect> effect = MakeEffect(2);
  CParticleEmitterDef& def = *effect->GetEmitter(0);
  CParticleEmitterInstance instance;

  SOne() {
    def.lifetime = {100, 0};
    def.directionType = 1;
    def.direction[1] = 1.0f;
  }
  // Returns the first particle; at() throws if the build made none.
  CParticle& Build() {
    EXPECT_TRUE(instance.Build(0, *effect));
    return *instance.particles.at(0);
  }
};

TEST(ParticleMotion, DisplacementAlongTheDirection) {
  struct SCase {
    const char* label;
    float speed, acceleration, distance, exponent;
    sealengine::SCubicBezier curve;
    float age;
    float want;
  };
  const sealengine::SCubicBezier none{};
  const sealengine::SCubicBezier ease{0.42f, 0, 0.58f, 1};
  const SCase cases[] = {
      {"stops", 10, -5, 0, 1, none, 100, 10.0f},
      {"slowing", 10, -5, 0, 1, none, 50, 9.375f},
      {"linear distance", 0, 0, 6, 1, none, 50, 3.0f},
      {"distance at death", 0, 0, 6, 1, none, 100, 6.0f},
      {"exponent 2", 0, 0, 6, 2, none, 50, 1.5f},
      {"exponent -2", 0, 0, 6, -2, none, 50, 4.5f},
      {"curve wins", 0, 0, 6, 2, ease, 25, sealengine::EvaluateCubicBezier(ease, 0.25f) * 6.0f},
  };
  for (const SCase& c : cases) {
    SOne one;
    one.def.speed = {c.speed, 0};
    one.def.acceleration = {c.acceleration, 0};
    one.def.distance = {c.distance, 0};
    one.def.curveExponent = {c.exponent, 0};
    one.def.movementCurve = c.curve;
    const CParticle& p = one.Build();
    const math3d::S3D d = p.GetDisplacement(c.age, p.GetLifeProgress(c.age));
    EXPECT_NEAR(d.y, c.want, 1e-4) << c.label;
    // The direction is straight up, so no displacement may leak into x.
    EXPECT_EQ(d.x, 0.0f);
  }
}

TEST(ParticleMotion, FreeFallWithAndWithoutAirResistance) {
  SOne one;
  one.def.freeFall = true;
  const CParticle& plain = one.Build();
  // Age 10 is t = 0.3, and a plain fall drops 0.5 * 9.80665 * 0.3^2 = 0.44129925.
  EXPECT_NEAR(plain.GetDisplacement(10, 0.1f).y, -0.44129925f, 1e-6);
  SOne resisted;
  resisted.def.freeFall = true;
  resisted.def.mass = 1.0f;
  resisted.def.airResistance = 1.0f;
  const CParticle& p = resisted.Build();
  const float drop = p.GetDisplacement(10, 0.1f).y;
  EXPECT_LT(drop, 0.0f);
  EXPECT_GT(drop, -0.44129925f);
  // Late on it falls at 9.80665 per time unit (0.03 per frame).
  const float speed = (p.GetDisplacement(3000, 1).y - p.GetDisplacement(2000, 1).y) / 30.0f;
  EXPECT_NEAR(speed, -9.80665f, 1e-2);
}

// Fade-in over 10 frames gives alpha 0.5 at age 5. Size 2 to 4 is interpolated to 3 at half life,
// and the unanimated x size of 3 is scaled by it to 9. Rotation 0 to 90 gives 45 at half life.
TEST(ParticleMotion, FadesVisibilityColoursSizesAndAngles) {
  SOne one;
  one.def.lifetime = {40, 0};
  one.def.fadeIn = {10, 0};
  one.def.size = {2, 0, 4, 0, true};
  one.def.sizeX = {3, 0, 0, 0, false};
  one.def.rotation[2] = {0, 0, 90, 0, true};
  one.def.particleMultiplyKeys = {{0, 1, 1, 1, 1, 1}, {40, 0, 0, 0, 0, 1}};
  CParticle& p = one.Build();
  EXPECT_FLOAT_EQ(p.GetFadeAlpha(5), 0.5f);
  EXPECT_FLOAT_EQ(p.GetFadeAlpha(10), 1.0f);
  EXPECT_FLOAT_EQ(p.GetFadeAlpha(39), 1.0f);
  // fadeOut is a field of the built particle, so it can be set after the build; over 10 frames it
  // halves alpha 5 frames before the death frame at 40.
  p.fadeOut = 10;
  EXPECT_FLOAT_EQ(p.GetFadeAlpha(35), 0.5f);
  // Visibility covers frames 0 up to but not including the death frame at 40.
  EXPECT_FALSE(p.IsVisible(-1));
  EXPECT_TRUE(p.IsVisible(0));
  EXPECT_FALSE(p.IsVisible(40));

  sealengine::SParticleParentState parent;
  parent.alpha = 0.5f;
  float multiply[4], add[4], alpha = 0;
  p.GetColors(20, parent, multiply, add, alpha);
  // The multiply keys fall from 1 to 0 over 40 frames, so frame 20 gives 0.5, and the parent's
  // alpha of 0.5 carries into alpha.
  EXPECT_FLOAT_EQ(multiply[0], 0.5f);
  EXPECT_FLOAT_EQ(alpha, 0.5f);
  float sizes[4];
  p.GetSizes(20, sizes);
  EXPECT_FLOAT_EQ(sizes[0], 3.0f);
  EXPECT_FLOAT_EQ(sizes[1], 9.0f);
  EXPECT_FLOAT_EQ(p.GetRotationAngles(20).z, 45.0f);

  // A life of 0 shows the particle at every frame.
  SOne forever;
  forever.def.lifetime = {0, 0};
  const CParticle& q = forever.Build();
  EXPECT_TRUE(q.IsVisible(-50));
  EXPECT_TRUE(q.IsVisible(500));
}

// The keys move the emitter from x = 0 at frame 0 to x = 10 at frame 100, so frame 50 puts it at x
// = 5 whatever the link type.
TEST(ParticleMotion, LinkTypesAndGoals) {
  for (const int32_t link : {0, 1}) {
    SOne one;
    one.def.linkType = link;
    one.def.positionKeys = {PositionKey(0, 1, 0), PositionKey(100, 0, 10)};
    one.def.count = 1;
    CParticle& p = one.Build();
    one.instance.Update(50, nullptr, *one.effect, 1, ParticleIdentity());
    // Link 0 stays at the spawn point; link 1 follows the emitter to x = 5.
    EXPECT_FLOAT_EQ(p.worldPosition.x, link == 0 ? 0.0f : 5.0f);
    EXPECT_FLOAT_EQ(one.instance.worldPosition.x, 5.0f);
  }

  // A goal at influence 1: at the end of its life the particle sits on it.
  SOne one;
  one.def.goalType = 1;
  one.def.goalEmitterName = "e1";
  one.def.speed = {100, 0};
  CParticleEmitterDef& goal = *one.effect->GetEmitter(1);
  goal.positionKeys = {PositionKey(0, 0, 7, 8, 9)};
  std::vector<std::unique_ptr<CParticleEmitterInstance>> top;
  top.push_back(std::make_unique<CParticleEmitterInstance>());
  top.push_back(std::make_unique<CParticleEmitterInstance>());
  ASSERT_TRUE(top[0]->Build(0, *one.effect));
  ASSERT_TRUE(top[1]->Build(1, *one.effect));
  // Every instance is updated for the frame before any goal is applied, so each goal reads a
  // position from the same frame.
  for (const float t : {50.0f, 100.0f}) {
    for (const auto& instance : top)
      instance->Update(t, nullptr, *one.effect, 1, ParticleIdentity());
    for (const auto& instance : top)
      instance->ApplyGoals(top);
    const math3d::S3D at = top[0]->particles[0]->worldPosition;
    if (t == 100.0f) {
      EXPECT_FLOAT_EQ(at.x, 7.0f);
      EXPECT_FLOAT_EQ(at.y, 8.0f);
    } else {
      EXPECT_FLOAT_EQ(at.x, 3.5f);  // halfway at half life
    }
  }
}

TEST(ParticleMotion, IndependentParticlesRunOnAcrossALoopJump) {
  sealengine::CParticleEffect effect("fx");
  // The definition sets a loop from frame 0 to frame 60 and a single emitter.
  ASSERT_TRUE(effect.Load(
      particletest::Definition("ループ開始フレーム = 0\nループ終了フレーム = 60\nエミッタリスト * \"0\"\n").Get()));
  CParticleEmitterDef& def = *effect.GetEmitter(0);
  def.independent = true;
  def.lifetime = {100, 0};
  def.directionType = 1;
  def.direction[1] = 1.0f;
  def.speed = {1, 0};
  CParticleEmitterInstance instance;
  ASSERT_TRUE(instance.Build(0, effect));
  const CParticle& p = *instance.particles.at(0);
  // Stepping one frame at a time from 0 to 50 advances the independent particle's own clock to 50.
  for (float t = 0; t <= 50; t += 1)
    instance.Update(t, nullptr, effect, 1, ParticleIdentity());
  EXPECT_FLOAT_EQ(p.ownClock, 50.0f);
  // The instance jumps from 50 back to 0 (a loop of 60 frames): the
  // particle's own clock goes on, 50 - 50 + 60.
  CHostPlacement moved;
  instance.Update(0, &moved, effect, -50, ParticleIdentity());
  EXPECT_FLOAT_EQ(p.clock, 60.0f);
  EXPECT_FLOAT_EQ(p.worldPosition.y, 60.0f * 0.03f);
  // The placement captured at the spawn frame is kept: the move is ignored.
  EXPECT_FLOAT_EQ(p.worldPosition.x, 0.0f);
  // A particle that is not running when the frame goes back starts over.
  def.lifetime = {10, 0};
  ASSERT_TRUE(instance.Build(0, effect));
  for (float t = 0; t <= 20; t += 1)
    instance.Update(t, nullptr, effect, 1, ParticleIdentity());
  instance.Update(5, nullptr, effect, -15, ParticleIdentity());
  // With a 10-frame life, the particle was dead by frame 20, so the jump back leaves its clock at
  // FLT_MAX instead of carrying it on; the next update puts the clock at the frame, 15.
  EXPECT_EQ(instance.particles[0]->clock, FLT_MAX);
  instance.Update(15, nullptr, effect, -5, ParticleIdentity());
  EXPECT_EQ(instance.particles[0]->clock, 15.0f);
}

// The loop spans 2147483647 - (-2147483647) = 4294967294 frames, more than an int32 holds. After
// running to frame 10 and jumping back by 10, the clock must be 10 - 10 + 4294967294.
TEST(ParticleMotion, ALoopAsLongAsTheFrameRangeCarriesTheClockOnWithoutWrapping) {
  sealengine::CParticleEffect effect("fx");
  ASSERT_TRUE(effect.Load(particletest::Definition("ループ開始フレーム = -2147483647\n"
                                                   "ループ終了フレーム = 2147483647\nエミッタリスト * \"0\"\n")
                              .Get()));
  ASSERT_EQ(effect.GetLoopStart(), -2147483647);
  CParticleEmitterDef& def = *effect.GetEmitter(0);
  def.independent = true;
  def.lifetime = {100, 0};
  CParticleEmitterInstance instance;
  ASSERT_TRUE(instance.Build(0, effect));
  const CParticle& p = *instance.particles.at(0);
  for (float t = 0; t <= 10; t += 1)
    instance.Update(t, nullptr, effect, 1, ParticleIdentity());
  // Back over the loop: the clock goes on by the loop's 4294967294 frames.
  instance.Update(0, nullptr, effect, -10, ParticleIdentity());
  EXPECT_FLOAT_EQ(p.ownClock, 4294967294.0f);
}

// World and link can be set per test. Only the bone named hand sits off the origin, at y = 2, and
// DriveBone records a position and scale only for hand, refusing any other name.
class CHost final : public sealengine::IParticleHost {
public:
  math3d::SMatrix GetWorldMatrix() override { return world; }
  IParticleHost* GetLinkedHost() override { return linked; }
  math3d::SMatrix GetBoneWorldMatrix(const std::string& bone) override {
    math3d::SMatrix m = ParticleIdentity();
    if (bone == "hand")
      m.m[3][1] = 2.0f;
    return m;
  }
  bool DriveBone(const std::string& bone, const math3d::S3D& position, const math3d::S3D& scale) override {
    if (bone != "hand")
      return false;
    driven[bone] = {position, scale};
    return true;
  }

  math3d::SMatrix world = ParticleIdentity();
  IParticleHost* linked = nullptr;
  std::map<std::string, std::pair<math3d::S3D, math3d::S3D>> driven;
};

// Emitter 0 follows the hand bone and emitter 1 drives it. Neither emits particles, so only the
// emitter placement and the driven bone are checked.
TEST(ParticleMotion, BonesAreFollowedAndDriven) {
  auto effect = MakeEffect(2);
  CParticleEmitterDef& follower = *effect->GetEmitter(0);
  follower.referenceBone = "hand";
  follower.count = 0;
  CParticleEmitterDef& driver = *effect->GetEmitter(1);
  driver.kind = sealengine::kKindBoneDriver;
  driver.referenceBone = "hand";
  driver.count = 0;
  driver.positionKeys = {PositionKey(0, 0, 1, 2, 3)};
  driver.sizeKeys = {{0, 0, 2.0f}};
  driver.sizeXKeys = {{0, 0, 3.0f}};
  CHost self, host;
  self.world.m[3][0] = 10.0f;
  CParticleEmitterInstance a, b;
  ASSERT_TRUE(a.Build(0, *effect));
  ASSERT_TRUE(b.Build(1, *effect));
  // Without a linked host the instance's own placement holds.
  a.Update(0, &self, *effect, 1, ParticleIdentity());
  EXPECT_FLOAT_EQ(a.worldPosition.x, 10.0f);
  self.linked = &host;
  // Once linked, the bone is read from the linked host, whose world is the identity: the position
  // becomes the bone's (0, 2) and self's x of 10 no longer applies.
  a.Update(0, &self, *effect, 1, ParticleIdentity());
  EXPECT_FLOAT_EQ(a.worldPosition.x, 0.0f);
  EXPECT_FLOAT_EQ(a.worldPosition.y, 2.0f);
  // The driver writes to the linked host, not to self. The position key's z of 3 arrives as the
  // position, and the scale x is size 2 times x size 3, giving 6, while scale y is the size, 2.
  b.Update(0, &self, *effect, 1, ParticleIdentity());
  ASSERT_EQ(host.driven.count("hand"), 1u);
  EXPECT_FLOAT_EQ(host.driven["hand"].first.z, 3.0f);
  EXPECT_FLOAT_EQ(host.driven["hand"].second.x, 6.0f);
  EXPECT_FLOAT_EQ(host.driven["hand"].second.y, 2.0f);
  // Another bone name moves nothing.
  driver.referenceBone = "foot";
  host.driven.clear();
  // The host refuses foot and records nothing, so the driven map stays empty.
  b.Update(0, &self, *effect, 1, ParticleIdentity());
  EXPECT_TRUE(host.driven.empty());
}

}  // namespace
