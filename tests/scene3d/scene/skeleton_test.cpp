/*
 * Exercises CSkeleton: building a bone hierarchy from a parents list, optionally with a bone file
 * written by bonewriter that marks physics bones, angle limits and colliders; composing world
 * matrices; applying poses; stepping the physics; and resolving collider contacts. The helpers
 * build skeletons through Create and compute reference matrices by walking the parents
 * recursively. Tests that simulate keep one order each frame: InitPose and UpdateMatrices once,
 * then StepPhysics followed by UpdateMatrices, so the world matrices are current before every
 * step.
 */
#include "scene3d/model/skeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "scene3d/math/rendermath.h"
#include "scene3d/resources/polfile.h"
#include "tests/support/bonewriter.h"
#include "tests/support/motwriter.h"
#include "tests/support/polwriter.h"

namespace {

using sealengine::CMotionData;
using sealengine::CSkeleton;
using sealengine::SBoneCollider;
using sealengine::SMotionKey;
using sealengine::SSkeletonModel;

// Builds the unit quaternion (x, y, z, w) for a turn about z from the sine and cosine of half the
// angle, so 90 degrees gives (0, 0, 0.7071, 0.7071).
math3d::SQuaternion AboutZ(float degrees) {
  const float half = degrees * 0.5f * math3d::kDegreesToRadians;
  return {0.0f, 0.0f, std::sin(half), std::cos(half)};
}

SMotionKey Key(math3d::SQuaternion rotation, math3d::S3D position) { return {rotation, position}; }

// A skeleton without a bone file, and so without physics, over the parents.
CSkeleton Build(const std::vector<int32_t>& parents) {
  CSkeleton skeleton;
  SSkeletonModel model{parents, "chara\\chara.pol"};
  // A null bone file means no bone is marked for physics; EXPECT rather than ASSERT because
  // gtest's ASSERT macros only work in functions returning void.
  EXPECT_TRUE(skeleton.Create(&model, nullptr));
  return skeleton;
}

// The same with physics bones, as a bone file marks them.
CSkeleton BuildWithPhysics(const std::vector<int32_t>& parents, const std::vector<int>& physicsBones,
                           std::vector<bonewriter::SCollider> colliders = {},
                           const std::function<void(bonewriter::SBone&, int)>& edit = {}) {
  bonewriter::SBoneFile file;
  // One bone record per parents entry, so the indices in physicsBones and those handed to the edit
  // callback match the parents list; each index in physicsBones must be below parents.size().
  file.bones.resize(parents.size());
  for (int i : physicsBones)
    file.bones[static_cast<size_t>(i)].physics = 1;
  // The edit runs after the physics flags are set, so besides filling limits, mass or damping it
  // can also override them.
  if (edit)
    for (size_t i = 0; i < file.bones.size(); ++i)
      edit(file.bones[i], static_cast<int>(i));
  file.colliders = std::move(colliders);
  const bonewriter::Bytes bytes = bonewriter::Write(file);
  CSkeleton skeleton;
  SSkeletonModel model{parents, "chara\\chara.pol"};
  // The model path is kept so Create can derive the bone file path from it.
  EXPECT_TRUE(skeleton.Create(&model, bytes.data(), bytes.size()));
  return skeleton;
}

math3d::S3D Position(const CSkeleton& s, int bone) { return s.GetBones()[static_cast<size_t>(bone)].WorldPosition(); }

// Compares all 16 entries against one absolute tolerance, so it suits matrices of modest
// magnitude.
bool NearlyEqual(const math3d::SMatrix& a, const math3d::SMatrix& b, float tolerance = 1e-5f) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (std::fabs(a.m[r][c] - b.m[r][c]) > tolerance)
        return false;
  return true;
}

// world(i) = S T-free local x world(parent), by recursion on the parents.
math3d::SMatrix Expected(const CSkeleton& s, int i) {
  const sealengine::SBone& bone = s.GetBones()[static_cast<size_t>(i)];
  math3d::SMatrix scale, offset, m;
  math3d::SetScaling(scale, bone.scale);
  math3d::SetTranslation(offset, bone.offset);
  // The local matrix is scale, then rotation with translation, then offset, multiplied in that row
  // order; the parent's world matrix goes on the right, so a point passes through its own bone's
  // transform before its ancestors'.
  math3d::MultiplyMatrix(m, scale, sealengine::MakeRotationTranslationMatrix(bone.rotation, bone.position));
  math3d::MultiplyMatrix(m, m, offset);
  // A root (parent -1) ends the recursion; any list Create accepted has no cycles, so the
  // recursion always reaches one.
  if (bone.parent >= 0)
    math3d::MultiplyMatrix(m, m, Expected(s, bone.parent));
  return m;
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------

TEST(Skeleton, CreateRefusesWhatCannotBeAHierarchy) {
  // Each case is a parents list and whether Create must accept it: a parent must be -1 or the
  // index of another bone, and following parents must end at a root.
  struct SCase {
    const char* what;
    std::vector<int32_t> parents;
    bool ok;
  };
  // "children listed first" is the chain 1 -> 2 -> 0 -> 3, valid although each child precedes its
  // parent; in "cycle under a root chain" bones 2 and 3 name each other, and the valid chain 0 ->
  // 1 does not save the list.
  const SCase cases[] = {
      {"one root", {-1}, true},
      {"forest", {-1, 0, -1, 2, 0}, true},
      {"children listed first", {2, -1, 1, 0}, true},
      {"parent past the end", {-1, 2}, false},
      {"parent below -1", {-2}, false},
      {"own parent", {-1, 1}, false},
      {"two-bone cycle", {1, 0}, false},
      {"cycle under a root chain", {-1, 0, 3, 2}, false},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    CSkeleton skeleton;
    SSkeletonModel model{c.parents, "m\\m.pol"};
    EXPECT_EQ(skeleton.Create(&model, nullptr), c.ok);
    if (c.ok) {
      EXPECT_EQ(skeleton.GetBones().size(), c.parents.size());
      // The bone file path is the model path with its extension swapped, "m\\m.pol" giving
      // "m\\m.bone".
      EXPECT_EQ(skeleton.GetBoneFilePath(), "m\\m.bone");
      // Every parent comes before its children in the update order.
      std::vector<size_t> place(c.parents.size());
      // place[b] is bone b's position in GetOrder, so the check below asserts each parent is
      // updated before its child; it assumes GetOrder lists every bone once.
      for (size_t k = 0; k < skeleton.GetOrder().size(); ++k)
        place[static_cast<size_t>(skeleton.GetOrder()[k])] = k;
      for (size_t i = 0; i < c.parents.size(); ++i)
        if (c.parents[i] >= 0)
          EXPECT_LT(place[static_cast<size_t>(c.parents[i])], place[i]);
    } else {
      // A refused hierarchy leaves no partial state: bones, order and path are all empty.
      EXPECT_TRUE(skeleton.GetBones().empty());
      EXPECT_TRUE(skeleton.GetOrder().empty());
      EXPECT_TRUE(skeleton.GetBoneFilePath().empty());
    }
  }
  CSkeleton skeleton;
  // A null model is refused too.
  EXPECT_FALSE(skeleton.Create(nullptr, nullptr));
}

TEST(Skeleton, ModelWithoutBonesReadsNoBoneFile) {
  CSkeleton skeleton;
  SSkeletonModel model{{}, "m\\m.pol"};
  // Bytes that are no bone file are still accepted: a model with no bones reads no bone file, so
  // its path stays empty.
  const uint8_t garbage[] = {'X', 'Y', 0, 0};
  EXPECT_TRUE(skeleton.Create(&model, garbage, sizeof garbage));
  EXPECT_TRUE(skeleton.GetBoneFilePath().empty());
  // With no bones, Update yields no matrices and SaveBoneFile reports failure.
  skeleton.Update(3.0f, nullptr, 16);
  EXPECT_TRUE(skeleton.GetMatrices().empty());
  EXPECT_FALSE(skeleton.SaveBoneFile());
}

TEST(Skeleton, WorldMatricesFollowScaleLocalOffsetAndParent) {
  // Children before parents in the list: any order that updates ancestors
  // first gives the same matrices.
  CSkeleton skeleton = Build({2, -1, 1, 0});
  // GetBones hands back a mutable reference, so the edits below take effect at the next
  // UpdateMatrices.
  auto& bones = skeleton.GetBones();
  bones[1].rotation = AboutZ(90.0f);
  bones[1].position = {1.0f, 2.0f, 3.0f};
  bones[2].position = {0.0f, 1.0f, 0.0f};
  bones[2].scale = {2.0f, 1.0f, 1.0f};
  bones[2].offset = {0.5f, 0.0f, 0.0f};
  bones[0].rotation = AboutZ(-30.0f);
  bones[0].position = {1.0f, 0.0f, 0.0f};
  bones[3].position = {0.0f, 0.0f, 4.0f};
  skeleton.UpdateMatrices();
  ASSERT_EQ(skeleton.GetMatrices().size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Every bone, including those whose parents come later in the list, must match the recursive
    // reference.
    EXPECT_TRUE(NearlyEqual(skeleton.GetMatrices()[static_cast<size_t>(i)], Expected(skeleton, i)));
  }
  // Bone 2 under a bone turned 90 degrees about z: its local (0, 1, 0)
  // plus offset (0.5, 0, 0) lands at (1 - 1, 2 + 0.5, 3).
  const math3d::S3D p = Position(skeleton, 2);
  EXPECT_NEAR(p.x, 0.0f, 1e-5f);
  EXPECT_NEAR(p.y, 2.5f, 1e-5f);
  EXPECT_NEAR(p.z, 3.0f, 1e-5f);

  // ResetBoneAdjustments puts scale back to 1 and offset back to 0; only bone 2's x components are
  // checked.
  skeleton.ResetBoneAdjustments();
  EXPECT_EQ(bones[2].scale.x, 1.0f);
  EXPECT_EQ(bones[2].offset.x, 0.0f);
}

TEST(Skeleton, FirstFittingPoseIsTakenWholeLaterPosesSkipPhysicsBones) {
  // Bone 1 is a physics bone, bone 0 is not.
  CSkeleton skeleton = BuildWithPhysics({-1, 0}, {1});
  ASSERT_TRUE(skeleton.HasPhysics());
  // A pose with fewer keys than bones changes nothing and is tried again.
  skeleton.InitPose({Key(AboutZ(10.0f), {1, 0, 0})});
  EXPECT_FALSE(skeleton.IsPoseInitialised());
  EXPECT_EQ(skeleton.GetBones()[0].position.x, 0.0f);

  // The first pose with a key for every bone sets all bones and marks the pose initialised.
  skeleton.InitPose({Key(AboutZ(10.0f), {1, 0, 0}), Key(AboutZ(20.0f), {0, 2, 0})});
  EXPECT_TRUE(skeleton.IsPoseInitialised());
  EXPECT_EQ(skeleton.GetBones()[1].position.y, 2.0f);  // physics bones too, this once

  // Once the pose is initialised, InitPose ignores later poses, so bone 0 stays at x = 1 rather
  // than 5.
  skeleton.InitPose({Key(AboutZ(0.0f), {5, 0, 0}), Key(AboutZ(0.0f), {5, 0, 0})});
  EXPECT_EQ(skeleton.GetBones()[0].position.x, 1.0f);  // only the first time

  // ApplyAnimatedPose moves the non-physics bones to the pose on each call and leaves physics
  // bones, here bone 1, to the simulation.
  skeleton.ApplyAnimatedPose({Key(AboutZ(0.0f), {7, 0, 0}), Key(AboutZ(0.0f), {7, 0, 0})});
  EXPECT_EQ(skeleton.GetBones()[0].position.x, 7.0f);
  EXPECT_EQ(skeleton.GetBones()[1].position.y, 2.0f);  // the physics bone keeps its own
}

// The skeleton of a written model plays a written motion as the motion's
// own cross-fade matrices do.
TEST(Skeleton, WrittenModelAndMotionGiveTheMotionsMatrices) {
  // Three bones are written as a model file and read back, and the skeleton's parents come from
  // each read bone's parentIndex, so the path through the file reader is tested too.
  polwriter::SPolFile pol;
  pol.bones = {{"root", 10, -1, 0, 0, 0}, {"arm", 11, 10, 1, 0, 0}, {"hand", 12, 11, 0, 1, 0}};
  const polwriter::Bytes polBytes = polwriter::Write(pol);
  sealengine::CPolFile model;
  ASSERT_TRUE(model.Read(polBytes.data(), polBytes.size()));
  SSkeletonModel view{{}, "chara\\chara.pol"};
  for (const sealengine::SPolBone& bone : model.bones)
    view.parents.push_back(bone.parentIndex);

  motwriter::SMotFile mot;
  // One track per bone, named like the model's bones, each with five keys: position (t, k) and a
  // turn about z whose half-angle is k*(t+1)*0.1 radians, so later bones turn faster.
  for (int t = 0; t < 3; ++t) {
    motwriter::STrack track{pol.bones[static_cast<size_t>(t)].name, 10 + t, t == 0 ? -1 : 9 + t, {}};
    for (int k = 0; k < 5; ++k) {
      const float half = static_cast<float>(k * (t + 1)) * 0.1f;
      motwriter::SKey key;
      key.x = static_cast<float>(t);
      key.y = static_cast<float>(k);
      key.qw = std::cos(half);
      key.qz = std::sin(half);
      track.keys.push_back(key);
    }
    mot.tracks.push_back(track);
  }
  const motwriter::Bytes motBytes = motwriter::Write(mot);
  common::CInterfacePtr<CMotionData> motion(new CMotionData("chara/walk", nullptr), common::AdoptRef);
  ASSERT_TRUE(motion->Load(motBytes.data(), motBytes.size(), nullptr));

  CSkeleton skeleton;
  ASSERT_TRUE(skeleton.Create(&view, nullptr));
  // The reference is the motion cross-faded with itself, at time 2.5 on both sides with a fade of
  // 0.
  skeleton.Update(2.5f, motion.Get(), 16);
  std::vector<math3d::SMatrix> expected;
  sealengine::BlendMotionPoseMatrices(motion.Get(), 2.5f, 2.5f, motion.Get(), 0.0f, expected);
  ASSERT_EQ(skeleton.GetMatrices().size(), 3u);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_TRUE(NearlyEqual(skeleton.GetMatrices()[i], expected[i], 1e-4f)) << i;

  // Blending writes the blend's matrices, one per track of the first motion.
  skeleton.UpdateBlended(1.0f, motion.Get(), motion.Get(), 3.0f, 0.5f);
  // UpdateBlended takes the first motion at time 1, the second at time 3 and a fade of 0.5, the
  // same values BlendMotionPoseMatrices gets in its own argument order; expected is rewritten in
  // place.
  sealengine::BlendMotionPoseMatrices(motion.Get(), 1.0f, 3.0f, motion.Get(), 0.5f, expected);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_TRUE(NearlyEqual(skeleton.GetMatrices()[i], expected[i])) << i;
}

// ---------------------------------------------------------------------------
// Physics
// ---------------------------------------------------------------------------

// A chain root -> arm -> tip, 1 unit apart along x, all physics bones.
const std::vector<SMotionKey> kArmPose = {Key(AboutZ(0), {0, 0, 0}), Key(AboutZ(0), {1, 0, 0}),
                                          Key(AboutZ(0), {1, 0, 0})};

// Reads the z Euler angle in degrees, the axis these chains bend about.
float TurnAboutZ(const math3d::SQuaternion& q) { return math3d::QuaternionToEulerDegrees(q).z; }

TEST(SkeletonPhysics, ChainSwingsDownAndSettlesWithinItsLimits) {
  // All three bones are simulated, each limited to plus or minus 60 degrees about z.
  CSkeleton skeleton = BuildWithPhysics({-1, 0, 1}, {0, 1, 2}, {}, [](bonewriter::SBone& bone, int) {
    bone.angleMin[2] = -60.0f;
    bone.angleMax[2] = 60.0f;
  });
  skeleton.InitPose(kArmPose);
  skeleton.UpdateMatrices();
  // Setting previousPosition to the current world position starts every bone at rest, since
  // velocity comes from the movement since the previous position, as the collision-velocity test
  // below checks.
  for (sealengine::SBone& bone : skeleton.GetBones())
    bone.previousPosition = bone.WorldPosition();
  float lastY = 0.0f;
  float lastMove = 0.0f;
  // 2000 steps of 16 ms, about 32 simulated seconds; lastMove is the tip's change in y during the
  // final step.
  for (int step = 0; step < 2000; ++step) {
    skeleton.StepPhysics(0.016f, kArmPose);
    skeleton.UpdateMatrices();
    const float y = Position(skeleton, 2).y;
    lastMove = std::fabs(y - lastY);
    lastY = y;
  }
  EXPECT_LT(lastY, -0.5f);      // it swung down
  EXPECT_LT(lastMove, 1e-3f);   // and came to rest
  // Only bones 0 and 1 are checked, the ones whose turns move a child.
  for (int i = 0; i < 2; ++i) {
    const float turn = TurnAboutZ(skeleton.GetBones()[static_cast<size_t>(i)].rotation);
    EXPECT_GE(turn, -60.0f - 1e-3f) << i;
    EXPECT_LE(turn, 60.0f + 1e-3f) << i;
  }
}

TEST(SkeletonPhysics, WhatStaysStill) {
  // Every case must leave every bone unturned and the tip at x = 2, the sum of the pose's x
  // offsets 0 + 1 + 1.
  struct SCase {
    const char* what;
    std::vector<int> physics;
    float limit;  // angle limits +-limit on every axis of every bone
    float expectedTurn;
  };
  const SCase cases[] = {
      // Only the tip is simulated: its parent is no physics bone, so no
      // ancestor can be turned and the tip just follows.
      {"lone physics tip", {2}, 180.0f, 0.0f},
      // Limits of zero snap every correction back to no turn at all.
      {"zero limits", {0, 1, 2}, 0.0f, 0.0f},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    CSkeleton skeleton = BuildWithPhysics({-1, 0, 1}, c.physics, {}, [&](bonewriter::SBone& bone, int) {
      for (int a = 0; a < 3; ++a) {
        bone.angleMin[a] = -c.limit;
        bone.angleMax[a] = c.limit;
      }
    });
    skeleton.InitPose(kArmPose);
    skeleton.UpdateMatrices();
    for (int step = 0; step < 50; ++step) {
      skeleton.StepPhysics(0.016f, kArmPose);
      skeleton.UpdateMatrices();
    }
    for (const sealengine::SBone& bone : skeleton.GetBones())
      EXPECT_NEAR(TurnAboutZ(bone.rotation), c.expectedTurn, 1e-3f) << bone.index;
    EXPECT_NEAR(Position(skeleton, 2).x, 2.0f, 1e-4f);
  }
}

TEST(SkeletonPhysics, WithoutPhysicsBonesOnlyThePoseIsApplied) {
  // No bone is marked, so HasPhysics is false.
  CSkeleton skeleton = BuildWithPhysics({-1, 0}, {});
  EXPECT_FALSE(skeleton.HasPhysics());
  skeleton.GetBones()[1].physicsEnabled = true;  // too late: the flag came from the file
  // StepPhysics still applies the pose, moving bone 0 to x = 3, but computes no velocity or force.
  skeleton.StepPhysics(0.016f, {Key(AboutZ(0), {3, 0, 0}), Key(AboutZ(0), {1, 0, 0})});
  EXPECT_EQ(skeleton.GetBones()[0].position.x, 3.0f);
  for (const sealengine::SBone& bone : skeleton.GetBones()) {
    EXPECT_EQ(bone.velocity.y, 0.0f);
    EXPECT_EQ(bone.force.y, 0.0f);
  }
}

TEST(SkeletonPhysics, AStepOfNoTimeKeepsTheVelocities) {
  // Both bones are simulated; the first step builds up velocity, the second has dt = 0.
  CSkeleton skeleton = BuildWithPhysics({-1, 0}, {0, 1});
  skeleton.InitPose({Key(AboutZ(0), {}), Key(AboutZ(0), {1, 0, 0})});
  skeleton.UpdateMatrices();
  skeleton.StepPhysics(0.016f, {});
  skeleton.UpdateMatrices();
  const math3d::S3D before = skeleton.GetBones()[1].velocity;
  skeleton.StepPhysics(0.0f, {});
  const math3d::S3D after = skeleton.GetBones()[1].velocity;
  // The finiteness check catches a velocity divided by the zero dt.
  EXPECT_TRUE(std::isfinite(after.y));
  // Gravity and damping still act on the velocity through the step's
  // forces times a dt of 0: nothing changes.
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
}

// Three bones side by side along x, each with a sphere collider of radius
// 0.6 at its origin: neighbours 1 apart touch, bones 0 and 2 do not.
std::vector<bonewriter::SCollider> Spheres(std::vector<int32_t> bones, std::vector<int32_t> types) {
  // One collider per entry, its type and bone taken from the two parallel lists, which must be the
  // same length; the other fields keep their defaults.
  std::vector<bonewriter::SCollider> colliders;
  for (size_t i = 0; i < bones.size(); ++i) {
    bonewriter::SCollider c;
    c.type = types[i];
    c.radius = 0.6f;
    c.bone = bones[i];
    colliders.push_back(c);
  }
  return colliders;
}

TEST(SkeletonPhysics, OnlyNeighbouringSpheresOfKnownBonesCollide) {
  struct SCase {
    const char* what;
    std::vector<int32_t> bones;
    std::vector<int32_t> types;
    std::vector<bool> collided;
  };
  // Bones sit at x = 0, 1 and 2 as three roots with no physics bones; two radii of 0.6 make 1.2,
  // more than the neighbour gap of 1 but less than the 2 between bones 0 and 2. The expected flags
  // show that only colliders adjacent in the list are compared, so a capsule, a collider on bone
  // -1 or one on bone 7 in between breaks a pair even where the spheres overlap, as bones 0 and 1
  // do in the fourth case.
  const SCase cases[] = {
      {"neighbours touch", {0, 1, 2}, {0, 0, 0}, {true, true, true}},
      {"first and last are never paired", {0, 2}, {0, 0}, {false, false, false}},
      {"a capsule between stops both pairs", {0, 1, 2}, {0, 1, 0}, {false, false, false}},
      {"a collider on no bone is skipped", {0, -1, 1}, {0, 0, 0}, {false, false, false}},
      {"a collider past the bones is skipped", {1, 7}, {0, 0}, {false, false, false}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    CSkeleton skeleton = BuildWithPhysics({-1, -1, -1}, {}, Spheres(c.bones, c.types));
    auto& bones = skeleton.GetBones();
    for (size_t i = 0; i < 3; ++i)
      bones[i].position = {static_cast<float>(i), 0.0f, 0.0f};
    skeleton.UpdateMatrices();
    // ResolveCollisions is called on its own, after UpdateMatrices has set the world positions.
    skeleton.ResolveCollisions();
    for (size_t i = 0; i < 3; ++i)
      EXPECT_EQ(bones[i].collided, c.collided[i]) << i;
  }
}

TEST(SkeletonPhysics, CollidedBoneVelocityIsScaledMovement) {
  // Two physics chains whose tips carry coinciding spheres: a contact with
  // no push, both flagged.
  CSkeleton skeleton = BuildWithPhysics({-1, 0, -1, 2}, {0, 1, 2, 3}, Spheres({1, 3}, {0, 0}));
  // Tips 1 and 3 both end up at world (1, 0, 0), so their spheres coincide.
  skeleton.InitPose({Key(AboutZ(0), {}), Key(AboutZ(0), {1, 0, 0}), Key(AboutZ(0), {}), Key(AboutZ(0), {1, 0, 0})});
  skeleton.UpdateMatrices();
  auto& bones = skeleton.GetBones();
  for (sealengine::SBone& bone : bones)
    bone.previousPosition = {bone.WorldPosition().x, bone.WorldPosition().y + 0.1f, 0.0f};
  skeleton.StepPhysics(0.05f, {});
  EXPECT_TRUE(bones[1].collided);
  EXPECT_TRUE(bones[3].collided);
  EXPECT_FALSE(bones[0].collided);
  // (world - previous) / dt, times 0.2 for a collided bone.
  EXPECT_NEAR(bones[1].velocity.y, -0.1f / 0.05f * 0.2f, 1e-4f);
  EXPECT_NEAR(bones[0].velocity.y, -0.1f / 0.05f, 1e-4f);
}

TEST(SkeletonPhysics, RandomSettingsNeverGiveNaN) {
  // A fixed seed keeps the runs repeatable.
  std::mt19937 random(1234);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int round = 0; round < 4; ++round) {
    const int count = 8;
    std::vector<int32_t> parents(count);
    for (int i = 0; i < count; ++i)
      parents[static_cast<size_t>(i)] = i == 0 ? -1 : static_cast<int32_t>(random() % static_cast<unsigned>(i));
    std::vector<bonewriter::SCollider> colliders;
    for (int c = 0; c < 6; ++c) {
      bonewriter::SCollider collider;
      // Every fourth collider is a capsule (type 1); bones range from -1 to count - 1, so some
      // colliders sit on no bone, and radii run from 0 to 2.
      collider.type = c % 4 == 3 ? 1 : 0;
      collider.radius = unit(random) * 2.0f;
      collider.bone = static_cast<int32_t>(random() % (count + 1)) - 1;
      collider.point1[0] = unit(random) - 0.5f;
      colliders.push_back(collider);
    }
    std::vector<int> physics;
    // About three bones in four become physics bones.
    for (int i = 0; i < count; ++i)
      if (random() % 4 != 0)
        physics.push_back(i);
    // Each axis gets a sorted pair of random angles as its limits; one bone in five gets mass 0,
    // and damping and the collision velocity scale run from 0 to 1.
    CSkeleton skeleton = BuildWithPhysics(parents, physics, colliders, [&](bonewriter::SBone& bone, int) {
      for (int a = 0; a < 3; ++a) {
        const float x = unit(random) * 360.0f - 180.0f, y = unit(random) * 360.0f - 180.0f;
        bone.angleMin[a] = std::min(x, y);
        bone.angleMax[a] = std::max(x, y);
      }
      bone.mass = random() % 5 == 0 ? 0.0f : unit(random) * 3.0f;
      bone.damping = unit(random);
      bone.collisionVelocityScale = unit(random);
    });
    std::vector<SMotionKey> pose(count);
    // Bone 0 keeps the default key; the others get random positions in the unit cube.
    for (int i = 1; i < count; ++i)
      pose[static_cast<size_t>(i)].position = {unit(random), unit(random), unit(random)};
    skeleton.InitPose(pose);
    // 2500 steps per round.
    for (int step = 0; step < 10000 / 4; ++step) {
      skeleton.StepPhysics(0.016f, pose);
      skeleton.UpdateMatrices();
    }
    // ASSERT stops at the first non-finite entry.
    for (const math3d::SMatrix& m : skeleton.GetMatrices())
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
          ASSERT_TRUE(std::isfinite(m.m[r][c])) << round;
  }
}

}  // namespace
