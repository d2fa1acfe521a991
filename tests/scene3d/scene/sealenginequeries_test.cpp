// The "SealEngine" instance queries, debug lines, radius, switches, light
// copies, bone and collider shapes and particle frame ranges, called
// through the dispatcher on instances loaded from written files.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "base/math3d.h"
#include "base/sjis.h"
#include "tests/scene3d/scene/sealenginemodelscene.h"

namespace sealengine {
namespace {

using namespace sealenginemodeltest;
using sealenginetest::SSlot;

class SealEngineQueries : public CSealModelScene {
protected:
  // The six box values of GetBoundingBox, or nothing when it answers false.
  bool Box(int32_t instance, std::vector<float>& values) {
    const std::vector<SSlot> out = Floats(6);
    auto args = On(instance);
    const bool found = CallBool("GetBoundingBox", PassFloats(args, out));
    values = Read(out);
    return found;
  }
};

void ExpectQueryPointNear(const math3d::S3D& actual, const math3d::S3D& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

TEST_F(SealEngineQueries, ModelSummariesAndTheHeightUnderAPoint) {
  const int32_t hero = Load(CInstance::kUnmergedMotionModel, "chara\\hero");
  EXPECT_EQ(CallInt("GetTextureCount", On(hero)), 0);
  const std::string info = m_h.ResultText(Call("GetModelInfoText", On(hero)));
  EXPECT_NE(info.find(SJIS("頂点数 = 16")), std::string::npos) << info;
  EXPECT_NE(info.find(SJIS("ボーン数 = 4")), std::string::npos) << info;
  EXPECT_NE(info.find("cape(alpha)"), std::string::npos) << info;
  const std::string materials = m_h.ResultText(Call("GetMaterialInfoText", On(hero)));
  EXPECT_LT(materials.find("skin"), materials.find("cloth")) << materials;

  // The ground object at 0.5 m covers [-2, 2] in the model's own space.
  const SSlot y = m_h.NewFloatVariable(-7.0f);
  EXPECT_TRUE(CallBool("GetHeightAt", On(hero).Float(0.25f).Float(-1.5f).Ref(qeb43vm::kTypeRefFloat, y)));
  EXPECT_NEAR(sealenginetest::SlotFloat(m_h, y), 0.5f, 1e-5f);
  const SSlot missed = m_h.NewFloatVariable(-7.0f);
  EXPECT_FALSE(CallBool("GetHeightAt", On(hero).Float(3.0f).Float(0.0f).Ref(qeb43vm::kTypeRefFloat, missed)));
  EXPECT_EQ(sealenginetest::SlotFloat(m_h, missed), -7.0f);

  const int32_t empty = Make(CInstance::kEmpty);
  for (int32_t instance : {empty, 99}) {
    EXPECT_EQ(CallInt("GetTextureCount", On(instance)), 0);
    EXPECT_EQ(m_h.ResultText(Call("GetModelInfoText", On(instance))), "");
    EXPECT_EQ(m_h.ResultText(Call("GetMaterialInfoText", On(instance))), "");
    EXPECT_FALSE(CallBool("GetHeightAt", On(instance).Float(0.0f).Float(0.0f).Ref(qeb43vm::kTypeRefFloat, missed)));
  }
}

// The model's box [-2, 2] x [0, 0.5] x [-2, 2] through its base matrix
// (scale 2, offset (1, 2, 3)); the instance's own rotation, scale and
// position are not applied.
TEST_F(SealEngineQueries, TheBoxOfAModelIsItsVertexBoxThroughTheBaseMatrix) {
  const int32_t hero = Load(CInstance::kUnmergedMotionModel, "chara\\hero");
  CInstance& instance = Instance(hero);
  instance.rotation.angle0 = 45.0f;
  instance.rotation.angle2 = 30.0f;
  instance.rotation.UpdateMatrix();
  instance.scale = {3.0f, 3.0f, 3.0f};
  instance.SetPosition(100.0f, 0.0f, 0.0f);
  std::vector<float> box;
  ASSERT_TRUE(Box(hero, box));
  const std::vector<float> expected = {-3.0f, 2.0f, -1.0f, 5.0f, 3.0f, 7.0f};
  for (size_t i = 0; i < 6; ++i)
    EXPECT_NEAR(box[i], expected[i], 1e-4f) << i;
}

// Emitter "1" (size 0.5, counted as 1) has keys (1, 2, 3) and (-1, 0, 4);
// emitter "2" (size 3) two keys at (0, 10, 0).
TEST_F(SealEngineQueries, TheBoxOfAParticleEffectSpansItsEmittersKeysWidenedByTheirSize) {
  const int32_t spark = Load(CInstance::kParticleEffect, "fx\\spark");
  std::vector<float> box;
  ASSERT_TRUE(Box(spark, box));
  EXPECT_EQ(box, (std::vector<float>{-3.0f, -1.0f, -3.0f, 3.0f, 13.0f, 5.0f}));

  // Emitters without keys: true, with the extreme starting values.
  const int32_t still = Load(CInstance::kParticleEffect, "fx\\still");
  ASSERT_TRUE(Box(still, box));
  EXPECT_EQ(box, (std::vector<float>{FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX}));

  // Neither model nor effect, a light, a missing instance: false, nothing
  // written.
  for (int32_t instance : {Make(CInstance::kEmpty), Load(CInstance::kLight, "light\\sun"), 99}) {
    EXPECT_FALSE(Box(instance, box)) << instance;
    EXPECT_EQ(box, std::vector<float>(6, -7.0f));
  }
}

TEST_F(SealEngineQueries, DebugLinesRadiusAndSwitches) {
  const int32_t lines = Make(CInstance::kLineList);
  EXPECT_TRUE(CallBool("AddDebugLine", On(lines)
                                           .Float(1.0f).Float(2.0f).Float(3.0f).Int(-1)
                                           .Float(4.0f).Float(5.0f).Float(6.0f).Int(0x00FF0000)));
  EXPECT_TRUE(CallBool("AddDebugLine", On(lines)
                                           .Float(0.0f).Float(0.0f).Float(0.0f).Int(0x000000C0)
                                           .Float(0.0f).Float(1.0f).Float(0.0f).Int(0x000000C0)));
  const std::vector<SDetectLine>& stored = Instance(lines).debugLines;
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].start.color, 0xFFFFFFFFu);
  EXPECT_EQ(stored[0].end.color, 0x00FF0000u);
  ExpectQueryPointNear(stored[0].start.position, {1.0f, 2.0f, 3.0f}, "start");
  ExpectQueryPointNear(stored[0].end.position, {4.0f, 5.0f, 6.0f}, "end");
  EXPECT_TRUE(CallBool("ClearDebugLines", On(lines)));
  EXPECT_TRUE(Instance(lines).debugLines.empty());
  EXPECT_FALSE(CallBool("ClearDebugLines", On(99)));
  EXPECT_FALSE(CallBool("AddDebugLine", On(99)
                                            .Float(0.0f).Float(0.0f).Float(0.0f).Int(1)
                                            .Float(0.0f).Float(0.0f).Float(0.0f).Int(1)));

  // The radius: 0.1 on a new instance, the model's when it loads, 0.0 for a
  // missing instance.
  EXPECT_FLOAT_EQ(CallFloat("GetRadius", On(lines)), 0.1f);
  const int32_t hero = Load(CInstance::kUnmergedMotionModel, "chara\\hero");
  EXPECT_FLOAT_EQ(CallFloat("GetRadius", On(hero)), 0.3f);
  EXPECT_TRUE(CallBool("SetRadius", On(hero).Float(2.5f)));
  EXPECT_EQ(CallFloat("GetRadius", On(hero)), 2.5f);
  EXPECT_EQ(CallFloat("GetRadius", On(99)), 0.0f);
  EXPECT_FALSE(CallBool("SetRadius", On(99).Float(1.0f)));

  EXPECT_TRUE(CallBool("IsFollowSceneRate", On(hero)));
  EXPECT_TRUE(CallBool("SetFollowSceneRate", On(hero).Bool(false)));
  EXPECT_FALSE(CallBool("IsFollowSceneRate", On(hero)));
  EXPECT_FALSE(Instance(hero).followsSceneRate);
  EXPECT_FALSE(CallBool("GetScriptFlag", On(hero)));
  EXPECT_TRUE(CallBool("SetScriptFlag", On(hero).Bool(true)));
  EXPECT_TRUE(CallBool("GetScriptFlag", On(hero)));
  EXPECT_FALSE(CallBool("SetFollowSceneRate", On(99).Bool(true)));
  EXPECT_FALSE(CallBool("IsFollowSceneRate", On(99)));
  EXPECT_FALSE(CallBool("SetScriptFlag", On(99).Bool(true)));
  EXPECT_FALSE(CallBool("GetScriptFlag", On(99)));
}

TEST_F(SealEngineQueries, LightBlocksAreCopiedBetweenInstanceAndScene) {
  m_scene->lightParams->values[5] = 0.75f;
  const int32_t empty = Make(CInstance::kEmpty);
  // An instance without block gives nothing to the scene.
  EXPECT_FALSE(CallBool("CopyInstanceLightToScene", On(empty)));
  EXPECT_EQ(m_scene->lightParams->values[5], 0.75f);
  // The scene's block to it: made first, then copied.
  ASSERT_EQ(Instance(empty).GetLightParam(), nullptr);
  EXPECT_TRUE(CallBool("CopySceneLightToInstance", On(empty)));
  ASSERT_NE(Instance(empty).GetLightParam(), nullptr);
  EXPECT_EQ(Instance(empty).GetLightParam()->values[5], 0.75f);

  // A loaded light's block to the scene.
  const int32_t sun = Load(CInstance::kLight, "light\\sun");
  EXPECT_TRUE(CallBool("CopyInstanceLightToScene", On(sun)));
  EXPECT_EQ(m_scene->lightParams->values[5], 0.25f);
  EXPECT_TRUE(CallBool("CopySceneLightToInstance", On(empty)));
  EXPECT_EQ(Instance(empty).GetLightParam()->values[5], 0.25f);

  // A light still loading has no block either way.
  m_scene->GetInstances().SetThreadLoading(true);
  m_queue.Stop();
  const int32_t loading = Load(CInstance::kLight, "light\\sun");
  m_scene->lightParams->values[5] = 0.5f;
  EXPECT_FALSE(CallBool("CopySceneLightToInstance", On(loading)));
  EXPECT_FALSE(CallBool("CopyInstanceLightToScene", On(loading)));
  EXPECT_EQ(m_scene->lightParams->values[5], 0.5f);
  ASSERT_TRUE(m_queue.Start());
  m_queue.WaitIdle();
  EXPECT_EQ(Instance(loading).GetLightParam()->values[5], 0.25f);  // the load's, not overwritten

  EXPECT_FALSE(CallBool("CopySceneLightToInstance", On(99)));
  EXPECT_FALSE(CallBool("CopyInstanceLightToScene", On(99)));
  EXPECT_FALSE(CallBool("CopySceneLightToInstance", m_h.Args().Int(1).Int(empty)));
}

// The posed hero in world space (base matrix only): root at (1, 2, 3),
// spine (1, 4, 3), head (1, 6, 3), tail (3, 2, 3); each bone's x, y and z
// axes are the world's, two units long.
TEST_F(SealEngineQueries, SkeletonLinesAreTwelvePerBoneTowardItsLastChild) {
  const int32_t hero = PosedHero();
  const int32_t lines = Make(CInstance::kLineList);
  Instance(lines).AddDebugLine({}, 1, {}, 1);  // replaced
  ASSERT_TRUE(CallBool("DrawSkeletonLines", m_h.Args().Int(0).Int(lines).Int(hero).Int(kHeadBone).Int(kTailBone)));
  const std::vector<SDetectLine>& drawn = Instance(lines).debugLines;
  ASSERT_EQ(drawn.size(), 48u);
  const uint32_t colours[] = {0x00C0C0C0, 0x00C0C0C0, 0x000000C0, 0x00FF0000};
  for (size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_EQ(drawn[i].start.color, colours[i / 12]) << i;
    EXPECT_EQ(drawn[i].end.color, colours[i / 12]) << i;
  }

  struct SShapeCase {
    int32_t bone;
    math3d::S3D origin;
    math3d::S3D tip;  // toward the last child, or 0.1 along the bone's x
  };
  const SShapeCase shapes[] = {
      {kRootBone, {1.0f, 2.0f, 3.0f}, {5.0f, 2.0f, 3.0f}},  // 2 long: the spine
      {kSpineBone, {1.0f, 4.0f, 3.0f}, {5.0f, 4.0f, 3.0f}},
      {kHeadBone, {1.0f, 6.0f, 3.0f}, {1.2f, 6.0f, 3.0f}},
      {kTailBone, {3.0f, 2.0f, 3.0f}, {3.2f, 2.0f, 3.0f}},
  };
  for (const SShapeCase& shape : shapes) {
    const std::string name = "bone " + std::to_string(shape.bone);
    const SDetectLine* line = &drawn[size_t(shape.bone) * 12];
    const math3d::S3D centre = math3d::Add(shape.origin, math3d::Scale(math3d::Sub(shape.tip, shape.origin), 0.25f));
    // The four side points 0.01 off the centre along the bone's y and z.
    const math3d::S3D sides[4] = {math3d::Add(centre, {0.0f, 0.01f, 0.0f}), math3d::Add(centre, {0.0f, -0.01f, 0.0f}),
                                  math3d::Add(centre, {0.0f, 0.0f, 0.01f}), math3d::Add(centre, {0.0f, 0.0f, -0.01f})};
    for (int k = 0; k < 4; ++k) {
      ExpectQueryPointNear(line[k].start.position, sides[k / 2], name + " ring start");
      ExpectQueryPointNear(line[k].end.position, sides[2 + k % 2], name + " ring end");
      ExpectQueryPointNear(line[4 + k].start.position, shape.origin, name + " origin");
      ExpectQueryPointNear(line[4 + k].end.position, sides[k], name + " origin side");
      ExpectQueryPointNear(line[8 + k].start.position, shape.tip, name + " tip");
      ExpectQueryPointNear(line[8 + k].end.position, sides[k], name + " tip side");
    }
  }

  // A model without bones empties the lines; a source without model, or a
  // missing instance, fails and leaves them.
  const int32_t bare = Load(CInstance::kUnmergedMotionModel, "chara\\bare");
  EXPECT_TRUE(CallBool("DrawSkeletonLines", m_h.Args().Int(0).Int(lines).Int(bare).Int(0).Int(1)));
  EXPECT_TRUE(Instance(lines).debugLines.empty());
  Instance(lines).AddDebugLine({}, 1, {}, 1);
  for (const auto& [target, source] : {std::pair{lines, Make(CInstance::kEmpty)}, std::pair{lines, 99},
                                       std::pair{99, hero}}) {
    EXPECT_FALSE(CallBool("DrawSkeletonLines", m_h.Args().Int(0).Int(target).Int(source).Int(0).Int(1)));
    EXPECT_EQ(Instance(lines).debugLines.size(), 1u);
  }
}

TEST_F(SealEngineQueries, ColliderLinesShowTheCollidersOnBonesInTheirColours) {
  const int32_t hero = PosedHero();
  std::vector<SBoneCollider>& colliders = Instance(hero).GetSkeleton().GetColliders();
  colliders.resize(3);
  colliders[0].bone = kRootBone;  // a sphere
  colliders[0].radius = 0.5f;
  colliders[1].bone = kSpineBone;  // a capsule
  colliders[1].type = SBoneCollider::kCapsule;
  colliders[1].point2 = {0.0f, 1.0f, 0.0f};
  colliders[1].radius = 0.25f;
  colliders[2].bone = -1;  // on no bone: not drawn
  colliders[2].radius = 1.0f;

  const int32_t lines = Make(CInstance::kLineList);
  Instance(lines).AddDebugLine({}, 1, {}, 1);  // replaced
  ASSERT_TRUE(CallBool("DrawColliderLines", m_h.Args().Int(0).Int(lines).Int(hero).Int(1).Int(0)));
  const std::vector<SDetectLine>& drawn = Instance(lines).debugLines;
  // Three circles of 20 segments for the sphere; two sets and four sides
  // for the capsule.
  ASSERT_EQ(drawn.size(), 60u + 124u);
  EXPECT_EQ(drawn.front().start.color, 0x00FFFF40u);  // collider b
  EXPECT_EQ(drawn.back().start.color, 0x0040FFFFu);   // collider a
  ASSERT_TRUE(CallBool("DrawColliderLines", m_h.Args().Int(0).Int(lines).Int(hero).Int(-1).Int(-1)));
  EXPECT_EQ(drawn.front().start.color, 0x00FF40FFu);
  // The sphere's first circle lies around the root's world origin.
  ExpectQueryPointNear(drawn.front().start.position, {1.5f, 2.0f, 3.0f}, "circle");

  // A source without model has no colliders: the lines are emptied.
  EXPECT_TRUE(CallBool("DrawColliderLines", m_h.Args().Int(0).Int(lines).Int(Make(CInstance::kEmpty)).Int(0).Int(1)));
  EXPECT_TRUE(Instance(lines).debugLines.empty());
  EXPECT_FALSE(CallBool("DrawColliderLines", m_h.Args().Int(0).Int(lines).Int(99).Int(0).Int(1)));
  EXPECT_FALSE(CallBool("DrawColliderLines", m_h.Args().Int(0).Int(99).Int(hero).Int(0).Int(1)));
}

TEST_F(SealEngineQueries, ParticleFrameRangesSpanEveryEmitter) {
  const SSlot first = m_h.NewIntVariable(-7);
  const SSlot last = m_h.NewIntVariable(-7);
  // Emitter "1" from frame 5 lives 40 frames; emitter "2" ends at its last
  // key, frame 8, having started at 2.
  const int32_t spark = Load(CInstance::kParticleEffect, "fx\\spark");
  ASSERT_TRUE(CallBool("GetParticleFrameRange", On(spark).RefInt(first).RefInt(last)));
  EXPECT_EQ(m_h.ReadSlot(first), 2);
  EXPECT_EQ(m_h.ReadSlot(last), 45);

  const int32_t hero = Load(CInstance::kUnmergedMotionModel, "chara\\hero");
  m_scene->GetInstances().SetThreadLoading(true);
  m_queue.Stop();
  const int32_t loading = Load(CInstance::kParticleEffect, "fx\\spark");
  for (int32_t instance : {hero, loading, 99}) {
    const SSlot a = m_h.NewIntVariable(-7);
    const SSlot b = m_h.NewIntVariable(-7);
    EXPECT_FALSE(CallBool("GetParticleFrameRange", On(instance).RefInt(a).RefInt(b))) << instance;
    EXPECT_EQ(m_h.ReadSlot(a), -7);
    EXPECT_EQ(m_h.ReadSlot(b), -7);
  }
  std::vector<float> box;
  EXPECT_FALSE(Box(loading, box));
}

}  // namespace
}  // namespace sealengine
