// The "SealEngine" functions on model data, link slots, bones, bone physics
// settings and bone colliders, called through the dispatcher on instances
// loaded from written model and motion files.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/math3d.h"
#include "base/sjis.h"
#include "tests/scene3d/scene/sealenginemodelscene.h"

namespace sealengine {
namespace {

using namespace sealenginemodeltest;
using sealenginetest::SSlot;

// Tests the named engine functions that read and edit model data, link slots, bones, bone physics
// settings and bone colliders. Each is called through the dispatcher with an argument list built
// on an instance number. From the CSealModelScene fixture, Load creates an instance of a kind and
// loads named data, Make creates one without data, and the Call helpers run a function by name and
// return its int, bool or float answer. Float output slots from Floats read -7 until written, so
// three -7 values show a call left them alone. Instance number 99 is absent from the table
// throughout.
class SealEngineBones : public CSealModelScene {};

TEST_F(SealEngineBones, MaterialsObjectsAndCountsOfTheModel) {
  const int32_t hero = Load(CInstance::kUnmergedMotionModel, "chara\\hero");
  EXPECT_EQ(CallInt("GetMaterialCount", On(hero)), 2);
  const int32_t text = m_h.NewString("old");
  EXPECT_TRUE(CallBool("GetMaterialName", On(hero).Int(1).Page(sealenginetest::RefStringType(), text)));
  EXPECT_EQ(m_h.PageText(text), "cloth");
  // Index -1, index 2 (one past the two materials) and INT_MAX all fail and leave the string as
  // "cloth".
  for (int32_t outside : {-1, 2, INT_MAX})
    EXPECT_FALSE(CallBool("GetMaterialName", On(hero).Int(outside).Page(sealenginetest::RefStringType(), text)));
  EXPECT_EQ(m_h.PageText(text), "cloth");

  // Four squares of four triangles (both windings) over four corners each.
  EXPECT_EQ(CallInt("GetObjectCount", On(hero)), 4);
  EXPECT_EQ(CallInt("GetPolygonCount", On(hero)), 16);
  EXPECT_EQ(CallInt("GetVertexCount", On(hero)), 16);
  EXPECT_GT(CallInt("GetNormalCount", On(hero)), 0);

  // Objects in the model's order: material first, alpha objects last.
  struct SObjectCase {
    const char* name;
    int32_t material;
    bool alpha;
  };
  const SObjectCase objects[] = {
      {"body", 0, false}, {"collision", 0, false}, {"ground", 1, false}, {"cape(alpha)", 1, true}};
  for (int32_t n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(CallBool("GetObjectName", On(hero).Int(n).Page(sealenginetest::RefStringType(), text)));
    EXPECT_EQ(m_h.PageText(text), objects[n].name);
    EXPECT_EQ(CallInt("GetObjectMaterial1", On(hero).Int(n)), objects[n].material);
    // Every object here reports 0 for its second material.
    EXPECT_EQ(CallInt("GetObjectMaterial2", On(hero).Int(n)), 0);
    EXPECT_EQ(CallInt("GetObjectPolygonCount", On(hero).Int(n)), 4);
    EXPECT_EQ(CallBool("IsObjectAlpha", On(hero).Int(n)), objects[n].alpha);
  }
  // Past either end, the materials come back -1, the polygon count 0 and the rest false.
  for (int32_t outside : {-1, 4}) {
    EXPECT_FALSE(CallBool("GetObjectName", On(hero).Int(outside).Page(sealenginetest::RefStringType(), text)));
    EXPECT_EQ(CallInt("GetObjectMaterial1", On(hero).Int(outside)), -1);
    EXPECT_EQ(CallInt("GetObjectMaterial2", On(hero).Int(outside)), -1);
    EXPECT_EQ(CallInt("GetObjectPolygonCount", On(hero).Int(outside)), 0);
    EXPECT_FALSE(CallBool("IsObjectAlpha", On(hero).Int(outside)));
  }
}

TEST_F(SealEngineBones, TheNoOpsAnswerNothingAndLinkSlotsStopAtSixteen) {
  const int32_t hero = Load(CInstance::kUnmergedMotionModel, "chara\\hero");
  // The no-op functions answer 0.0 or false whatever they are given.
  EXPECT_EQ(CallFloat("NoOpFloat", On(hero).Int(1).Int(2)), 0.0f);
  EXPECT_FALSE(CallBool("NoOpBoolA", On(hero).Int(1).Int(2).Float(3.0f)));
  EXPECT_FALSE(CallBool("NoOpBoolB", On(hero)));

  const int32_t empty = Make(CInstance::kEmpty);
  for (int32_t slot = 0; slot < 16; ++slot)
    EXPECT_EQ(CallInt("GetLink", On(empty).Int(slot)), -1) << slot;
  // Slot 15, the last one, stores the hero's number.
  EXPECT_TRUE(CallBool("SetLink", On(empty).Int(15).Int(hero)));
  EXPECT_EQ(CallInt("GetLink", On(empty).Int(15)), hero);
  // Slot 16 and beyond: true, nothing stored; reading answers -1.
  const std::vector<int32_t> before = Instance(empty).links;
  for (int32_t outside : {16, -1, INT_MIN}) {
    EXPECT_TRUE(CallBool("SetLink", On(empty).Int(outside).Int(5))) << outside;
    EXPECT_EQ(CallInt("GetLink", On(empty).Int(outside)), -1) << outside;
  }
  EXPECT_EQ(Instance(empty).links, before);
  // Instance 99 doesn't exist, so SetLink answers false and GetLink answers -1.
  EXPECT_FALSE(CallBool("SetLink", On(99).Int(0).Int(5)));
  EXPECT_EQ(CallInt("GetLink", On(99).Int(0)), -1);
}

TEST_F(SealEngineBones, BoneNamesAndParentsWithRootsAnsweringMinusOne) {
  const int32_t hero = Load(CInstance::kUnmergedMotionModel, "chara\\hero");
  EXPECT_EQ(CallInt("GetBoneCount", On(hero)), 4);
  const int32_t text = m_h.NewString("");
  // The outputs start as an empty string and 77, so each read can be seen to overwrite them.
  const SSlot parent = m_h.NewIntVariable(77);
  struct SBoneCase {
    int32_t bone;
    const char* name;
    int32_t parent;
  };
  // Root and tail both have parent -1, so the model has two roots; spine hangs from root and head
  // from spine.
  for (const SBoneCase& c : {SBoneCase{kRootBone, "root", -1}, SBoneCase{kSpineBone, "spine", kRootBone},
                             SBoneCase{kHeadBone, "head", kSpineBone}, SBoneCase{kTailBone, "tail", -1}}) {
    EXPECT_TRUE(CallBool("GetBoneName", On(hero).Int(c.bone).Page(sealenginetest::RefStringType(), text)));
    EXPECT_EQ(m_h.PageText(text), c.name);
    EXPECT_TRUE(CallBool("GetBoneParent", On(hero).Int(c.bone).RefInt(parent)));
    EXPECT_EQ(m_h.ReadSlot(parent), c.parent) << c.name;
  }
  for (int32_t outside : {-1, 4}) {
    EXPECT_FALSE(CallBool("GetBoneName", On(hero).Int(outside).Page(sealenginetest::RefStringType(), text)));
    EXPECT_FALSE(CallBool("GetBoneParent", On(hero).Int(outside).RefInt(parent)));
  }
  // The failed calls left the last good answers, "tail" and -1, in place.
  EXPECT_EQ(m_h.PageText(text), "tail");
  EXPECT_EQ(m_h.ReadSlot(parent), -1);

  // A model without bones.
  const int32_t bare = Load(CInstance::kUnmergedMotionModel, "chara\\bare");
  EXPECT_EQ(CallInt("GetBoneCount", On(bare)), 0);
  // With no bones, even bone 0 is outside the list.
  EXPECT_FALSE(CallBool("GetBoneParent", On(bare).Int(0).RefInt(parent)));
}

TEST_F(SealEngineBones, MotionTracksAreFoundOnlyOnceTheMotionHasLoaded) {
  const int32_t hero = Load(CInstance::kUnmergedMotionModel, "chara\\hero");
  EXPECT_EQ(CallInt("FindMotionTrack", On(hero).String("head")), -1);  // no motion

  // The motion queued on a stopped worker: loading, so not found.
  m_scene->GetInstances().SetThreadLoading(true);
  m_queue.Stop();
  ASSERT_TRUE(Instance(hero).LoadMotion("walk", *m_manager));
  ASSERT_TRUE(Instance(hero).IsPartLoading(CInstance::kMotionPart));
  // While the motion part loads, its tracks are not searched.
  EXPECT_EQ(CallInt("FindMotionTrack", On(hero).String("head")), -1);
  ASSERT_TRUE(m_queue.Start());
  m_queue.WaitIdle();

  // The track numbers found for head and tail are their bone numbers.
  EXPECT_EQ(CallInt("FindMotionTrack", On(hero).String("head")), kHeadBone);
  EXPECT_EQ(CallInt("FindMotionTrack", On(hero).String("tail")), kTailBone);
  // Names match case-sensitively, and the empty name matches nothing.
  EXPECT_EQ(CallInt("FindMotionTrack", On(hero).String("Head")), -1);
  EXPECT_EQ(CallInt("FindMotionTrack", On(hero).String("")), -1);
}

// The hero is posed with head at (0, 2, 0) in the model; its definition
// scales by 2 and moves by (1, 2, 3).  Bone space (1, 0, 0) of the head is
// (1, 2, 0) in the model, (3, 6, 3) after the base matrix, then scaled per
// axis by the instance, turned by its rotation and moved by its position.
TEST_F(SealEngineBones, APointIsCarriedByTheBoneThenByTheInstancesWorldMatrix) {
  const int32_t hero = PosedHero();
  CInstance& instance = Instance(hero);
  instance.scale = {1.0f, 0.5f, 1.0f};
  instance.rotation.angle0 = 90.0f;  // about y: (x, y, z) -> (z, y, -x)
  instance.rotation.UpdateMatrix();
  instance.SetPosition(10.0f, 0.0f, 0.0f);

  const std::vector<SSlot> out = Floats(3);
  auto args = On(hero).Int(kHeadBone).Float(1.0f).Float(0.0f).Float(0.0f);
  // Carried through: (3, 6, 3) scaled by (1, 0.5, 1) is (3, 3, 3), the turn about y gives (3, 3,
  // -3), and adding the position (10, 0, 0) gives (13, 3, -3).
  ASSERT_TRUE(CallBool("TransformBonePoint", PassFloats(args, out)));
  const std::vector<float> carried = Read(out);
  EXPECT_NEAR(carried[0], 13.0f, 1e-4f);
  EXPECT_NEAR(carried[1], 3.0f, 1e-4f);
  EXPECT_NEAR(carried[2], -3.0f, 1e-4f);

  // A bone outside the matrix list, or an instance without model: the
  // point comes back unchanged, and the answer is true.
  const int32_t empty = Make(CInstance::kEmpty);
  // Bone 4 is past the four bones, -1 is before them, and the empty instance has no model at all.
  for (const auto& [instanceNumber, bone] : {std::pair{hero, 4}, std::pair{hero, -1}, std::pair{empty, 0}}) {
    const std::vector<SSlot> same = Floats(3);
    auto call = On(instanceNumber).Int(bone).Float(1.5f).Float(-2.0f).Float(0.25f);
    EXPECT_TRUE(CallBool("TransformBonePoint", PassFloats(call, same)));
    EXPECT_EQ(Read(same), (std::vector<float>{1.5f, -2.0f, 0.25f})) << instanceNumber << ", " << bone;
  }
  const std::vector<SSlot> untouched = Floats(3);
  auto missing = On(99).Int(0).Float(1.0f).Float(1.0f).Float(1.0f);
  // Only an absent instance fails, and it leaves the output slots at -7.
  EXPECT_FALSE(CallBool("TransformBonePoint", PassFloats(missing, untouched)));
  EXPECT_EQ(Read(untouched), (std::vector<float>(3, -7.0f)));
}

TEST_F(SealEngineBones, PhysicsSettingsStartAtTheirDefaultsAndTakeEdits) {
  const int32_t hero = Load(CInstance::kUnmergedMotionModel, "chara\\hero");
  // A bone never edited starts unsimulated, with mass 1, damping 0.5, collision velocity scale 0.2
  // and -180 as the minimum angle on each axis.
  EXPECT_FALSE(CallBool("IsBonePhysics", On(hero).Int(kHeadBone)));
  EXPECT_EQ(CallFloat("GetBoneMass", On(hero).Int(kHeadBone)), 1.0f);
  EXPECT_EQ(CallFloat("GetBoneDamping", On(hero).Int(kHeadBone)), 0.5f);
  EXPECT_EQ(CallFloat("GetBoneCollisionVelocityScale", On(hero).Int(kHeadBone)), 0.2f);
  const std::vector<SSlot> limits = Floats(3);
  auto readMin = On(hero).Int(kHeadBone);
  ASSERT_TRUE(CallBool("GetBoneAngleMin", PassFloats(readMin, limits)));
  EXPECT_EQ(Read(limits), (std::vector<float>(3, -180.0f)));

  EXPECT_TRUE(CallBool("SetBoneMass", On(hero).Int(kHeadBone).Float(2.5f)));
  EXPECT_TRUE(CallBool("SetBoneDamping", On(hero).Int(kHeadBone).Float(0.75f)));
  EXPECT_TRUE(CallBool("SetBoneCollisionVelocityScale", On(hero).Int(kHeadBone).Float(0.125f)));
  EXPECT_TRUE(CallBool("SetBoneAngleMin", On(hero).Int(kHeadBone).Float(-10.0f).Float(-20.0f).Float(-30.0f)));
  EXPECT_TRUE(CallBool("SetBoneAngleMax", On(hero).Int(kHeadBone).Float(10.0f).Float(20.0f).Float(30.0f)));
  EXPECT_EQ(CallFloat("GetBoneMass", On(hero).Int(kHeadBone)), 2.5f);
  EXPECT_EQ(CallFloat("GetBoneDamping", On(hero).Int(kHeadBone)), 0.75f);
  EXPECT_EQ(CallFloat("GetBoneCollisionVelocityScale", On(hero).Int(kHeadBone)), 0.125f);
  auto readMax = On(hero).Int(kHeadBone);
  ASSERT_TRUE(CallBool("GetBoneAngleMax", PassFloats(readMax, limits)));
  EXPECT_EQ(Read(limits), (std::vector<float>{10.0f, 20.0f, 30.0f}));
  EXPECT_EQ(CallFloat("GetBoneMass", On(hero).Int(kSpineBone)), 1.0f);  // other bones keep theirs

  // Outside the bone list: getters answer 0.0 or false, setters false and
  // nothing changes.
  for (int32_t outside : {-1, 4, INT_MAX}) {
    SCOPED_TRACE(outside);
    EXPECT_FALSE(CallBool("IsBonePhysics", On(hero).Int(outside)));
    EXPECT_FALSE(CallBool("SetBonePhysics", On(hero).Int(outside).Bool(true)));
    EXPECT_FALSE(CallBool("SetBoneMass", On(hero).Int(outside).Float(9.0f)));
    EXPECT_FALSE(CallBool("SetBoneAngleMin", On(hero).Int(outside).Float(1.0f).Float(1.0f).Float(1.0f)));
    EXPECT_EQ(CallFloat("GetBoneMass", On(hero).Int(outside)), 0.0f);
    EXPECT_EQ(CallFloat("GetBoneDamping", On(hero).Int(outside)), 0.0f);
    EXPECT_EQ(CallFloat("GetBoneCollisionVelocityScale", On(hero).Int(outside)), 0.0f);
    const std::vector<SSlot> kept = Floats(3);
    auto read = On(hero).Int(outside);
    // The failed read leaves its output slots at -7.
    EXPECT_FALSE(CallBool("GetBoneAngleMax", PassFloats(read, kept)));
    EXPECT_EQ(Read(kept), (std::vector<float>(3, -7.0f)));
  }
}

// The hero has no bone file: no bone simulates, and marking one later does
// not start the simulation; the marked bone stops following the motion.
TEST_F(SealEngineBones, MarkingAPhysicsBoneDoesNotStartASkeletonWithoutPhysics) {
  const int32_t hero = PosedHero();
  CInstance& instance = Instance(hero);
  ASSERT_FALSE(instance.GetSkeleton().HasPhysics());
  EXPECT_TRUE(CallBool("SetBonePhysics", On(hero).Int(kHeadBone).Bool(true)));
  EXPECT_TRUE(CallBool("IsBonePhysics", On(hero).Int(kHeadBone)));
  // The head's position before an update, to compare after 100 ms.
  const math3d::S3D before = instance.GetSkeleton().GetBones()[kHeadBone].WorldPosition();
  instance.Update(100.0f);
  // Even after an update, the mark has not created a simulation.
  EXPECT_FALSE(instance.GetSkeleton().HasPhysics());
  const math3d::S3D after = instance.GetSkeleton().GetBones()[kHeadBone].WorldPosition();
  EXPECT_EQ(after.y, before.y);  // no gravity pulled it
  // The mark can be cleared again and reads back false.
  EXPECT_TRUE(CallBool("SetBonePhysics", On(hero).Int(kHeadBone).Bool(false)));
  EXPECT_FALSE(CallBool("IsBonePhysics", On(hero).Int(kHeadBone)));
}

// Rotations written to a bone, read back as angles in degrees.  A bone
// turned by a right angle about y puts -m2 at 1; a quaternion a little over
// unit length pushes it past 1, where the sine must be clamped.
TEST_F(SealEngineBones, BoneRotationsComeBackAsFiniteDegrees) {
  const int32_t hero = PosedHero();
  // sin 45 degrees, the quaternion component for a right-angle turn.
  const float h = std::sqrt(0.5f);
  // Scaling both components by 1.0005 makes the squared length about 1.001.
  const float over = 1.0005f;
  struct SRotationCase {
    const char* name;
    math3d::SQuaternion rotation;
    math3d::S3D degrees;
  };
  const SRotationCase cases[] = {
      {"none", {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}},
      {"+90 about y", {0.0f, h, 0.0f, h}, {0.0f, 90.0f, 0.0f}},
      {"-90 about y", {0.0f, -h, 0.0f, h}, {0.0f, -90.0f, 0.0f}},
      {"+90 about y, long", {0.0f, h * over, 0.0f, h * over}, {0.0f, 90.0f, 0.0f}},
      {"-90 about y, long", {0.0f, -h * over, 0.0f, h * over}, {0.0f, -90.0f, 0.0f}},
      {"180 about x", {1.0f, 0.0f, 0.0f, 0.0f}, {180.0f, 0.0f, 0.0f}},
      {"90 about z", {0.0f, 0.0f, h, h}, {0.0f, 0.0f, 90.0f}},
  };
  for (const SRotationCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The rotation is written straight into the spine bone, and GetBoneRotation converts it to
    // degrees.
    Instance(hero).GetSkeleton().GetBones()[kSpineBone].rotation = c.rotation;
    const std::vector<SSlot> out = Floats(3);
    auto args = On(hero).Int(kSpineBone);
    ASSERT_TRUE(CallBool("GetBoneRotation", PassFloats(args, out)));
    const std::vector<float> degrees = Read(out);
    for (float value : degrees)
      EXPECT_TRUE(std::isfinite(value));
    // x is compared by magnitude, so a half turn about x passes as either 180 or -180.
    EXPECT_NEAR(std::fabs(degrees[0]), std::fabs(c.degrees.x), 0.05f);
    EXPECT_NEAR(degrees[1], c.degrees.y, 0.05f);
    EXPECT_NEAR(degrees[2], c.degrees.z, 0.05f);
  }
  const std::vector<SSlot> kept = Floats(3);
  auto outside = On(hero).Int(4);
  // Bone 4 is past the list, so the call answers false and the outputs stay at -7.
  EXPECT_FALSE(CallBool("GetBoneRotation", PassFloats(outside, kept)));
  EXPECT_EQ(Read(kept), (std::vector<float>(3, -7.0f)));
}

TEST_F(SealEngineBones, CollidersAreAddedWithStartingValuesEditedAndRemovedInOrder) {
  const int32_t hero = Load(CInstance::kUnmergedMotionModel, "chara\\hero");
  // A freshly loaded model has no colliders.
  EXPECT_EQ(CallInt("GetColliderCount", On(hero)), 0);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(CallBool("AddCollider", On(hero)));
  ASSERT_EQ(CallInt("GetColliderCount", On(hero)), 3);

  // The starting values.
  EXPECT_EQ(CallInt("GetColliderType", On(hero).Int(2)), 0);
  EXPECT_EQ(CallInt("GetColliderBone", On(hero).Int(2)), -1);
  EXPECT_EQ(CallFloat("GetColliderRadius", On(hero).Int(2)), 0.0f);
  const std::vector<SSlot> point = Floats(3);
  auto readStart = On(hero).Int(2);
  ASSERT_TRUE(CallBool("GetColliderPoint2", PassFloats(readStart, point)));
  EXPECT_EQ(Read(point), (std::vector<float>(3, 0.0f)));
  EXPECT_TRUE(Instance(hero).GetSkeleton().GetColliders()[2].ids.empty());

  // Each collider told apart by its radius; collider 1 fully set.
  for (int32_t n = 0; n < 3; ++n)
    EXPECT_TRUE(CallBool("SetColliderRadius", On(hero).Int(n).Float(0.5f + float(n))));
  EXPECT_TRUE(CallBool("SetColliderType", On(hero).Int(1).Int(1)));
  EXPECT_TRUE(CallBool("SetColliderBone", On(hero).Int(1).Int(kHeadBone)));
  EXPECT_TRUE(CallBool("SetColliderPoint1", On(hero).Int(1).Float(1.0f).Float(2.0f).Float(3.0f)));
  EXPECT_TRUE(CallBool("SetColliderPoint2", On(hero).Int(1).Float(4.0f).Float(5.0f).Float(6.0f)));

  // Removing collider 0 moves collider 1 to 0 and 2 to 1.
  EXPECT_TRUE(CallBool("RemoveCollider", On(hero).Int(0)));
  ASSERT_EQ(CallInt("GetColliderCount", On(hero)), 2);
  EXPECT_EQ(CallFloat("GetColliderRadius", On(hero).Int(0)), 1.5f);
  EXPECT_EQ(CallFloat("GetColliderRadius", On(hero).Int(1)), 2.5f);
  EXPECT_EQ(CallInt("GetColliderType", On(hero).Int(0)), 1);
  EXPECT_EQ(CallInt("GetColliderBone", On(hero).Int(0)), kHeadBone);
  auto read1 = On(hero).Int(0);
  ASSERT_TRUE(CallBool("GetColliderPoint1", PassFloats(read1, point)));
  EXPECT_EQ(Read(point), (std::vector<float>{1.0f, 2.0f, 3.0f}));
  auto read2 = On(hero).Int(0);
  ASSERT_TRUE(CallBool("GetColliderPoint2", PassFloats(read2, point)));
  EXPECT_EQ(Read(point), (std::vector<float>{4.0f, 5.0f, 6.0f}));

  // Index 2 is now one past the two remaining colliders.
  for (int32_t outside : {-1, 2, INT_MAX}) {
    SCOPED_TRACE(outside);
    EXPECT_EQ(CallInt("GetColliderType", On(hero).Int(outside)), -1);
    EXPECT_EQ(CallInt("GetColliderBone", On(hero).Int(outside)), -1);
    EXPECT_EQ(CallFloat("GetColliderRadius", On(hero).Int(outside)), 0.0f);
    EXPECT_FALSE(CallBool("SetColliderType", On(hero).Int(outside).Int(1)));
    EXPECT_FALSE(CallBool("SetColliderBone", On(hero).Int(outside).Int(1)));
    EXPECT_FALSE(CallBool("SetColliderRadius", On(hero).Int(outside).Float(1.0f)));
    EXPECT_FALSE(CallBool("SetColliderPoint1", On(hero).Int(outside).Float(1.0f).Float(1.0f).Float(1.0f)));
    EXPECT_FALSE(CallBool("RemoveCollider", On(hero).Int(outside)));
  }
  // None of the refused calls changed the count.
  EXPECT_EQ(CallInt("GetColliderCount", On(hero)), 2);
}

// Edits saved to the model's ".bone" file in the loose data folder are what
// the next load of the model reads.
TEST_F(SealEngineBones, SavedSettingsAndCollidersReadBackAfterTheInstanceReloads) {
  const int32_t hero = Load(CInstance::kUnmergedMotionModel, "chara\\hero");
  // Edits spread over two bones and one collider, all to be written to the bone file.
  EXPECT_TRUE(CallBool("SetBoneMass", On(hero).Int(kSpineBone).Float(3.0f)));
  EXPECT_TRUE(CallBool("SetBoneAngleMax", On(hero).Int(kSpineBone).Float(5.0f).Float(15.0f).Float(25.0f)));
  EXPECT_TRUE(CallBool("SetBonePhysics", On(hero).Int(kHeadBone).Bool(true)));
  EXPECT_TRUE(CallBool("AddCollider", On(hero)));
  EXPECT_TRUE(CallBool("SetColliderType", On(hero).Int(0).Int(1)));
  EXPECT_TRUE(CallBool("SetColliderBone", On(hero).Int(0).Int(kSpineBone)));
  EXPECT_TRUE(CallBool("SetColliderRadius", On(hero).Int(0).Float(0.75f)));
  EXPECT_TRUE(CallBool("SetColliderPoint2", On(hero).Int(0).Float(0.0f).Float(1.0f).Float(0.0f)));
  // SaveBoneFile writes the edits out, and the file in the data folder must not be empty.
  ASSERT_TRUE(CallBool("SaveBoneFile", On(hero)));
  EXPECT_GT(filesystem::GetFileSizeByName(DataFolder() + "\\chara\\hero\\hero.bone"), 0u);

  // Reloaded: cleared by a kind change, loaded again.
  Instance(hero).SetKind(CInstance::kEmpty);
  EXPECT_EQ(CallInt("GetColliderCount", On(hero)), 0);
  Instance(hero).SetKind(CInstance::kUnmergedMotionModel);
  ASSERT_TRUE(Instance(hero).Load("chara\\hero", *m_textures, *m_manager));

  EXPECT_EQ(CallFloat("GetBoneMass", On(hero).Int(kSpineBone)), 3.0f);
  // The head's mass was never edited, so it is still 1.
  EXPECT_EQ(CallFloat("GetBoneMass", On(hero).Int(kHeadBone)), 1.0f);
  const std::vector<SSlot> limits = Floats(3);
  auto readMax = On(hero).Int(kSpineBone);
  ASSERT_TRUE(CallBool("GetBoneAngleMax", PassFloats(readMax, limits)));
  EXPECT_EQ(Read(limits), (std::vector<float>{5.0f, 15.0f, 25.0f}));
  EXPECT_TRUE(CallBool("IsBonePhysics", On(hero).Int(kHeadBone)));
  EXPECT_TRUE(Instance(hero).GetSkeleton().HasPhysics());  // this time the file enables one
  ASSERT_EQ(CallInt("GetColliderCount", On(hero)), 1);
  EXPECT_EQ(CallInt("GetColliderType", On(hero).Int(0)), 1);
  EXPECT_EQ(CallInt("GetColliderBone", On(hero).Int(0)), kSpineBone);
  EXPECT_EQ(CallFloat("GetColliderRadius", On(hero).Int(0)), 0.75f);

  // Without model there is nothing to save.
  EXPECT_FALSE(CallBool("SaveBoneFile", On(Make(CInstance::kMotionModel))));
  EXPECT_FALSE(CallBool("SaveBoneFile", On(99)));
}

// While the model loads, and after its load failed, every function answers
// as for an instance without model and leaves the skeleton alone.
TEST_F(SealEngineBones, AModelThatLoadsOrFailedCountsAsNone) {
  m_scene->GetInstances().SetThreadLoading(true);
  m_queue.Stop();
  // With thread loading on and the queue stopped, the load stays queued, so this instance is still
  // loading its model.
  const int32_t loading = Load(CInstance::kUnmergedMotionModel, "chara\\hero");
  ASSERT_TRUE(Instance(loading).IsPartLoading(CInstance::kModelPart));
  // Thread loading is off again, so the failing load below runs at once on this thread.
  m_scene->GetInstances().SetThreadLoading(false);
  int32_t failed = -1;
  {
    // Captures the notices the failing load raises.
    testsupport::CNoticeCapture notices;
    CErrorDeferral shown;
    failed = Make(CInstance::kUnmergedMotionModel);
    EXPECT_FALSE(Instance(failed).Load("chara\\nobody", *m_textures, *m_manager));
  }
  // The outputs are seeded with "kept" and 77 and checked after the loop.
  const int32_t text = m_h.NewString("kept");
  const SSlot parent = m_h.NewIntVariable(77);
  for (int32_t instance : {loading, failed}) {
    SCOPED_TRACE(instance);
    EXPECT_EQ(CallInt("GetMaterialCount", On(instance)), 0);
    EXPECT_EQ(CallInt("GetBoneCount", On(instance)), 0);
    EXPECT_EQ(CallInt("GetObjectCount", On(instance)), 0);
    EXPECT_EQ(CallInt("GetPolygonCount", On(instance)), 0);
    EXPECT_EQ(CallInt("GetObjectMaterial1", On(instance).Int(0)), -1);
    EXPECT_FALSE(CallBool("GetBoneName", On(instance).Int(0).Page(sealenginetest::RefStringType(), text)));
    EXPECT_FALSE(CallBool("GetBoneParent", On(instance).Int(0).RefInt(parent)));
    EXPECT_EQ(CallInt("GetColliderCount", On(instance)), 0);
    EXPECT_FALSE(CallBool("AddCollider", On(instance)));
    EXPECT_FALSE(CallBool("SetBoneMass", On(instance).Int(0).Float(2.0f)));
    EXPECT_EQ(CallFloat("GetBoneMass", On(instance).Int(0)), 0.0f);
    EXPECT_FALSE(CallBool("SaveBoneFile", On(instance)));
    const std::vector<SSlot> out = Floats(3);
    auto args = On(instance).Int(0).Float(1.0f).Float(2.0f).Float(3.0f);
    // TransformBonePoint still answers true and hands the point back unchanged.
    EXPECT_TRUE(CallBool("TransformBonePoint", PassFloats(args, out)));
    EXPECT_EQ(Read(out), (std::vector<float>{1.0f, 2.0f, 3.0f}));
  }
  // No failed call wrote to the string or to the parent variable.
  EXPECT_EQ(m_h.PageText(text), "kept");
  EXPECT_EQ(m_h.ReadSlot(parent), 77);

  // Once the load has run, the same instance answers.
  ASSERT_TRUE(m_queue.Start());
  m_queue.WaitIdle();
  EXPECT_EQ(CallInt("GetBoneCount", On(loading)), 4);
  EXPECT_TRUE(CallBool("AddCollider", On(loading)));
}

}  // namespace
}  // namespace sealengine
