// ".bone" files: reading, writing, and saving edits where the next load in
// debug mode finds them.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "base/file.h"
#include "scene3d/model/boneformat.h"
#include "scene3d/model/skeleton.h"
#include "tests/scene3d/resources/datafolder.h"
#include "tests/support/bonewriter.h"

namespace {

using bonewriter::SBoneFile;
using sealengine::CSkeleton;
using sealengine::SSkeletonModel;

// A model with three entries, matching the three bones the file must hold. Saving writes the bone
// file under the data folder at this name with ".pol" replaced by ".bone".
const SSkeletonModel kThreeBones{{-1, 0, 1}, "chara\\chara.pol"};

// Builds the reference file used by most tests. Bone 1 has physics on with a non-1 value and mass
// 2.5, and bone 2 has damping 0.125. Collider 0 lists ids unsorted and with a duplicate 5.
// Collider 1 is left at its defaults, which load with bone -1.
SBoneFile ThreeBoneFile() {
  SBoneFile file;
  file.bones.resize(3);
  file.bones[1].physics = 7;  // any value other than 0 is on
  file.bones[1].mass = 2.5f;
  file.bones[2].damping = 0.125f;
  bonewriter::SCollider collider;
  collider.type = 1;
  collider.radius = 0.75f;
  collider.bone = 2;
  collider.ids = {5, 3, 5, 1};
  file.colliders = {collider, bonewriter::SCollider{}};
  return file;
}

// Loads from memory rather than through a manager. An empty byte vector passes a possibly null
// pointer with size 0, which Create accepts as "no file".
bool LoadBoneFile(CSkeleton& skeleton, const bonewriter::Bytes& bytes, const SSkeletonModel& model = kThreeBones) {
  return skeleton.Create(&model, bytes.data(), bytes.size());
}

TEST(BoneFile, ReadsEveryFieldAndIdsOnceInOrder) {
  CSkeleton skeleton;
  ASSERT_TRUE(LoadBoneFile(skeleton, bonewriter::Write(ThreeBoneFile())));
  const auto& bones = skeleton.GetBones();
  EXPECT_FALSE(bones[0].physicsEnabled);
  EXPECT_TRUE(bones[1].physicsEnabled);
  EXPECT_TRUE(skeleton.HasPhysics());
  EXPECT_EQ(bones[1].mass, 2.5f);
  EXPECT_EQ(bones[2].damping, 0.125f);
  EXPECT_EQ(bones[0].angleMin.y, -180.0f);
  ASSERT_EQ(skeleton.GetColliders().size(), 2u);
  const sealengine::SBoneCollider& c = skeleton.GetColliders()[0];
  EXPECT_EQ(c.type, 1);
  EXPECT_EQ(c.radius, 0.75f);
  EXPECT_EQ(c.bone, 2);
  // The loader sorts the ids and drops the duplicate 5.
  EXPECT_EQ(c.ids, (std::vector<int32_t>{1, 3, 5}));
  EXPECT_EQ(skeleton.GetColliders()[1].bone, -1);

  // Saved back: physics as 1, the ids as K = 3 with 1, 3, 5.
  SBoneFile expected = ThreeBoneFile();
  // Any non-zero physics value is saved back as 1, so the expected bytes use 1 where the input had
  // 7.
  expected.bones[1].physics = 1;
  expected.colliders[0].ids = {1, 3, 5};
  // MakeBoneData must reproduce the writer's layout exactly once these two normalisations are
  // applied.
  EXPECT_EQ(skeleton.MakeBoneData(), bonewriter::Write(expected));
}

// Floats are raw random bits, so NaNs, infinities and denormals occur, and the comparison is on
// bytes. Physics is only 0 or 1, because other values would be saved as 1. Ids are strictly
// ascending, because the loader would otherwise reorder them.
TEST(BoneFile, RandomSettingsRoundTripBitForBit) {
  std::mt19937 random(99);
  auto anyFloat = [&random]() {
    const uint32_t bits = random();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  };
  for (int round = 0; round < 20; ++round) {
    SBoneFile file;
    file.bones.resize(3);
    for (bonewriter::SBone& bone : file.bones) {
      bone.physics = static_cast<int32_t>(random() % 2);
      for (int a = 0; a < 3; ++a) {
        bone.angleMin[a] = anyFloat();
        bone.angleMax[a] = anyFloat();
      }
      bone.damping = anyFloat();
      bone.mass = anyFloat();
      bone.collisionVelocityScale = anyFloat();
    }
    // Between 0 and 3 colliders per round; type and bone take any int32, unchecked against the
    // bone count.
    for (unsigned c = random() % 4; c > 0; --c) {
      bonewriter::SCollider collider;
      collider.type = static_cast<int32_t>(random());
      for (int a = 0; a < 3; ++a) {
        collider.point1[a] = anyFloat();
        collider.point2[a] = anyFloat();
      }
      collider.radius = anyFloat();
      collider.bone = static_cast<int32_t>(random());
      // Starts below 50 and steps by 1 to 9 until reaching 60, so each list has at least one id
      // and is strictly ascending.
      for (int32_t id = static_cast<int32_t>(random() % 50); id < 60; id += 1 + static_cast<int32_t>(random() % 9))
        collider.ids.push_back(id);
      file.colliders.push_back(collider);
    }
    const bonewriter::Bytes bytes = bonewriter::Write(file);
    CSkeleton skeleton;
    ASSERT_TRUE(LoadBoneFile(skeleton, bytes));
    EXPECT_EQ(skeleton.MakeBoneData(), bytes) << round;
  }
}

// Each case damages one part of the reference file. ok is Create's result, colliders is how many
// records stay loaded, and bonesStored tells whether bone 1 kept the file's 2.5 or the default
// 1.0. A collider count of -1 and a negative id count both load as success. Overrunning counts
// fail, but the records read before the fault stay.
TEST(BoneFile, DamagedFiles) {
  struct SCase {
    const char* what;
    std::function<void(SBoneFile&)> damage;
    bool ok;
    bool bonesStored;  // bone 1's mass was read before the answer
    size_t colliders;
  };
  const SCase cases[] = {
      {"a fourth tag letter", [](SBoneFile& f) { f.tag = "BONE"; }, false, false, 0},
      {"version 1", [](SBoneFile& f) { f.version = 1; }, false, false, 0},
      {"one bone fewer than the model", [](SBoneFile& f) { f.boneCount = 2; }, false, false, 0},
      {"no collider count", [](SBoneFile& f) { f.colliderSection = false; }, false, true, 0},
      {"collider count -1", [](SBoneFile& f) { f.colliderCount = -1; }, true, true, 0},
      {"more colliders than records", [](SBoneFile& f) { f.colliderCount = 3; }, false, true, 2},
      {"id count beyond the file",
       [](SBoneFile& f) { f.colliders[1].idCount = 0x7FFFFFFF; }, false, true, 1},
      {"negative id count", [](SBoneFile& f) { f.colliders[1].idCount = -4; }, true, true, 2},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    SBoneFile file = ThreeBoneFile();
    c.damage(file);
    CSkeleton skeleton;
    EXPECT_EQ(LoadBoneFile(skeleton, bonewriter::Write(file)), c.ok);
    // Bones come from the model, so there are three even when reading fails.
    ASSERT_EQ(skeleton.GetBones().size(), 3u);  // built before the file is read
    EXPECT_EQ(skeleton.GetBones()[1].mass, c.bonesStored ? 2.5f : 1.0f);
    EXPECT_EQ(skeleton.GetColliders().size(), c.colliders);
  }
}

TEST(BoneFile, EveryCutFailsCleanlyAndAnEmptyFileIsNone) {
  const bonewriter::Bytes bytes = bonewriter::Write(ThreeBoneFile());
  // Every non-empty prefix shorter than the whole file must fail, while size 0 is treated as a
  // missing file and succeeds.
  for (size_t size = 0; size < bytes.size(); ++size) {
    CSkeleton skeleton;
    const bonewriter::Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_EQ(LoadBoneFile(skeleton, cut), size == 0) << size;
  }
  CSkeleton skeleton;
  EXPECT_TRUE(LoadBoneFile(skeleton, {}));
  EXPECT_FALSE(skeleton.HasPhysics());
}

// The fixture supplies DataFolder() and MakeManager for loads and saves through the file system.
class BoneFileSave : public scene3dtest::CDataFolder {};

TEST_F(BoneFileSave, EditsAreReadBackByTheNextLoadInDebugMode) {
  CSkeleton skeleton;
  // No bone file exists yet, so the skeleton loads with no physics.
  ASSERT_TRUE(skeleton.Create(&kThreeBones, &MakeManager(true, false)));
  EXPECT_FALSE(skeleton.HasPhysics());
  skeleton.GetBones()[2].physicsEnabled = true;
  skeleton.GetBones()[2].angleMax.z = 45.0f;
  skeleton.GetColliders().push_back({});
  skeleton.GetColliders().back().ids = {4, 9};
  // The model's folder does not exist yet: it is made.
  ASSERT_TRUE(skeleton.SaveBoneFile());
  // The save created the "chara" folder and the file under it.
  EXPECT_GT(filesystem::GetFileSizeByName(DataFolder() + "\\chara\\chara.bone"), 0u);

  CSkeleton again;
  // A fresh skeleton with the same manager finds and reads the file just saved.
  ASSERT_TRUE(again.Create(&kThreeBones, &MakeManager(true, false)));
  EXPECT_TRUE(again.HasPhysics());
  EXPECT_EQ(again.GetBones()[2].angleMax.z, 45.0f);
  ASSERT_EQ(again.GetColliders().size(), 1u);
  EXPECT_EQ(again.GetColliders()[0].ids, (std::vector<int32_t>{4, 9}));
}

TEST_F(BoneFileSave, PathsLeavingTheDataFolderAreRefused) {
  // Rejected names: ones whose ".." components climb above the data folder, ones starting with a
  // backslash, a drive letter or a forward slash.
  for (const char* name : {"..\\..\\escape.pol", "chara\\..\\..\\x.pol", "\\abs\\x.pol", "C:\\x.pol", "/abs/x.pol"}) {
    SCOPED_TRACE(name);
    CSkeleton skeleton;
    const SSkeletonModel model{{-1}, name};
    // A null manager means no bone file is read, and Create still succeeds.
    ASSERT_TRUE(skeleton.Create(&model, nullptr));
    EXPECT_FALSE(skeleton.SaveBoneFile());
  }
  // ".." inside a name is no step up.
  CSkeleton skeleton;
  const SSkeletonModel model{{-1}, "a..b\\c..pol"};
  ASSERT_TRUE(skeleton.Create(&model, nullptr));
  EXPECT_TRUE(skeleton.SaveBoneFile());
}

}  // namespace
