// The motion object on a recording engine: its build (skinning mesh list,
// offsets, root bone, a gizmo per bone), the skinning matrices and what a
// pose of the wrong size leaves alone, the shadow sphere around the posed
// bones, the root position, and which passes draw meshes, normal lines and
// gizmos.
#include "scene3d/model/motionobject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "scene3d/common/meshdrawlist.h"
#include "scene3d/render/shaderbinder.h"
#include "scene3d/resources/meshmaterial.h"
#include "scene3d/resources/resourcemanager.h"
#include "tests/scene3d/scene/skinnedbar.h"
#include "tests/support/recordinggraphengine.h"

namespace {

using sealengine::CMotionObject;
using MotionCalls = std::vector<std::string>;

class MotionObjectTest : public ::testing::Test {
protected:
  MotionObjectTest() : engine(common::AdoptInterface(new testsupport::CRecordingGraphEngine({}))) {
    context.SetShaderBinder(std::make_unique<sealengine::CShaderBinder>(engine.Get()));
    context.shaderSettings = {2, 0};
    math3d::SetIdentity(identity);
  }
  ~MotionObjectTest() override { context.SetShaderBinder(nullptr); }

  std::unique_ptr<CMotionObject> Built(sealengine::CPolyData* data, bool bones, bool normals) {
    auto object = std::make_unique<CMotionObject>();
    EXPECT_TRUE(object->Build(data, bones, normals, manager, surfaces));
    EXPECT_TRUE(object->CreateDeviceObjects(engine.Get()));
    const float white[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 0};
    object->GetMeshes().SetMultiplyColours(white, nullptr, 0.0f);
    object->GetMeshes().SetAddColours(none, nullptr, 0.0f);
    object->GetMeshes().SetAlpha(1.0f, nullptr, 0.0f);
    return object;
  }

  int Count(const std::string& name) const {
    int n = 0;
    for (const std::string& call : engine->calls)
      n += call == name || call.rfind(name + " ", 0) == 0;
    return n;
  }

  common::CInterfacePtr<testsupport::CRecordingGraphEngine> engine;
  sealengine::CRenderContext context;
  sealengine::CResourceManager manager{nullptr, nullptr, nullptr, nullptr, false};
  sealengine::CSurfaceTextureCache surfaces;
  math3d::SMatrix identity;
};

TEST_F(MotionObjectTest, BuildMakesASkinningListOffsetsPerBoneTheRootBoneAndAGizmoPerBone) {
  auto bar = scene3dtest::MakeSkinnedBar(0.2f);
  // A turned second bone: its offset is T(p) x R(q), translation first.
  bar->bones[1].rotation = {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)};  // a quarter turn about Z
  bar->bones[0].name = "hips";
  bar->bones[1].name = "arm(Root)";
  auto object = Built(bar.Get(), true, false);
  ASSERT_TRUE(object->IsBuilt());
  EXPECT_TRUE(object->GetConstMeshList()->IsSkinning());
  EXPECT_EQ(object->GetRootBone(), 1);
  EXPECT_EQ(object->GetSkinMatrices().Count(), 2);
  EXPECT_EQ(object->GetBoneGizmos().GetCount(), 2u);
  EXPECT_EQ(object->GetOwner().bones, &object->GetSkinMatrices());
  EXPECT_TRUE(object->GetOwner().depthPrePass);
  ASSERT_EQ(object->GetOffsetMatrices().size(), 2u);
  math3d::S3D moved;
  math3d::TransformCoord({1, 0, 0}, object->GetOffsetMatrices()[1], moved);
  // (1, 0, 0) moves to the origin, then turns: still the origin.
  EXPECT_NEAR(moved.x, 0.0f, 1e-6f);
  EXPECT_NEAR(moved.y, 0.0f, 1e-6f);
  math3d::TransformCoord({2, 0, 0}, object->GetOffsetMatrices()[1], moved);
  EXPECT_NEAR(moved.x, 0.0f, 1e-6f);
  EXPECT_NEAR(moved.y, 1.0f, 1e-6f);
  // Every skinning matrix starts as the identity.
  EXPECT_EQ(object->GetSkinMatrices().Get(1)->m[3][0], 0.0f);
  EXPECT_EQ(object->GetSkinMatrices().Get(1)->m[0][0], 1.0f);
}

TEST_F(MotionObjectTest, ABuildFailsWithoutPolygonDataOrAMaterialAndADeviceFailureLeavesItUnbuilt) {
  CMotionObject object;
  EXPECT_FALSE(object.Build(nullptr, false, false, manager, surfaces));
  auto bar = scene3dtest::MakeSkinnedBar(0.2f);
  bar->objects[0]->material = 4;
  EXPECT_FALSE(object.Build(bar.Get(), true, true, manager, surfaces));
  EXPECT_FALSE(object.IsBoneDisplay());
  EXPECT_FALSE(object.CreateDeviceObjects(engine.Get()));
  EXPECT_FALSE(object.IsBuilt());

  auto good = scene3dtest::MakeSkinnedBar(0.2f);
  ASSERT_TRUE(object.Build(good.Get(), true, true, manager, surfaces));
  engine->failWhen = [n = 0](const std::string& name) mutable { return name == "VertexBuffer.Lock" && ++n == 2; };
  EXPECT_FALSE(object.CreateDeviceObjects(engine.Get()));  // the second gizmo cannot be filled
  EXPECT_FALSE(object.IsBuilt());
  // Nothing is updated or added before the object is built.
  EXPECT_TRUE(object.Update(scene3dtest::BentSkinnedBarPose(90), identity, identity, 0.0f, 0.0f, engine.Get()));
  EXPECT_EQ(object.GetSkinMatrices().Get(1)->m[3][0], 0.0f);
  sealengine::CDrawList drawList;
  object.AddTo(drawList);
  EXPECT_TRUE(drawList.singles.empty());
}

TEST_F(MotionObjectTest, UpdateSkinsOnlyWithAPoseOfOneMatrixPerBone) {
  auto bar = scene3dtest::MakeSkinnedBar(0.2f);
  auto object = Built(bar.Get(), true, true);
  math3d::SMatrix world, viewProjection = identity;
  math3d::SetTranslationByValue(world, 0, 0, 4);
  viewProjection.m[2][3] = 1.0f;  // w = z: the depth stays undivided
  viewProjection.m[3][3] = 0.0f;
  ASSERT_TRUE(object->Update(scene3dtest::BentSkinnedBarPose(90), world, viewProjection, 0.0f, 0.0f, engine.Get()));
  EXPECT_FLOAT_EQ(object->GetSortDepth(), 4.0f);
  EXPECT_FLOAT_EQ(object->GetOwner().world.m[3][2], 4.0f);
  // The tip (2, 0, 0) through skin[1] reaches (1, 1, 0).
  math3d::S3D tip;
  math3d::TransformCoord({2, 0, 0}, *object->GetSkinMatrices().Get(1), tip);
  EXPECT_NEAR(tip.x, 1.0f, 1e-5f);
  EXPECT_NEAR(tip.y, 1.0f, 1e-5f);
  // Gizmos get the pose back (inverse offset x skin), normals one line each.
  ASSERT_EQ(object->GetBoneGizmos().GetPose().size(), 2u);
  EXPECT_NEAR(object->GetBoneGizmos().GetPose()[1].m[3][0], 1.0f, 1e-5f);
  EXPECT_NEAR(object->GetBoneGizmos().GetPose()[1].m[0][1], 1.0f, 1e-5f);
  EXPECT_EQ(object->GetNormalLines().GetLineCount(), 6);
  EXPECT_FLOAT_EQ(object->GetNormalLines().GetWorld().m[3][2], 4.0f);

  // One matrix short: skinning, gizmos and normal lines keep the last frame.
  engine->calls.clear();
  std::vector<math3d::SMatrix> shorter = {identity};
  ASSERT_TRUE(object->Update(shorter, world, viewProjection, 0.0f, 0.0f, engine.Get()));
  math3d::TransformCoord({2, 0, 0}, *object->GetSkinMatrices().Get(1), tip);
  EXPECT_NEAR(tip.y, 1.0f, 1e-5f);
  EXPECT_NEAR(object->GetBoneGizmos().GetPose()[1].m[0][1], 1.0f, 1e-5f);
  EXPECT_EQ(Count("VertexBuffer.Lock"), 0);

  // A failing normal-line fill fails the update.
  engine->failing = {"VertexBuffer.Lock"};
  EXPECT_FALSE(object->Update(scene3dtest::BentSkinnedBarPose(45), world, viewProjection, 0.0f, 0.0f, engine.Get()));
}

TEST_F(MotionObjectTest, TheRootPositionAndTheShadowSphereFollowThePose) {
  auto bar = scene3dtest::MakeSkinnedBar(0.2f);
  auto object = Built(bar.Get(), false, false);
  math3d::SMatrix world;
  math3d::SetScalingByValue(world, 2, 2, 2);
  world.m[3][0] = 10;
  std::vector<math3d::SMatrix> pose = scene3dtest::BentSkinnedBarPose(0);
  math3d::SetTranslationByValue(pose[0], 0, 3, 0);
  // Bone positions (0, 3, 0) and (1, 0, 0) with margin 0.5: the box
  // (-0.5..1.5, -0.5..3.5), centre (0.5, 1.5, 0), radius sqrt(0.25 + 2.25)
  // + 0.5, then scaled by 2 and placed at x = 10.
  const float radius = (std::sqrt(2.5f) + 0.5f) * 2.0f;
  const struct {
    const char* what;
    bool casts;
    std::vector<math3d::SMatrix> pose;
    float x, y, radius;
  } cases[] = {
      {"not casting", false, pose, 0, 0, 0},
      {"two bones", true, pose, 11, 3, radius},
      // One bone short: the sphere still follows the bones it is given.
      {"one bone", true, {pose[0]}, 10, 6, 0.5f * 2.0f},
      // No bones: the model's radius (2 + 0.5) about the origin, scaled.
      {"no pose", true, {}, 10, 0, 5.0f},
  };
  for (const auto& c : cases) {
    object->GetOwner().castsShadow = c.casts;
    ASSERT_TRUE(object->Update(c.pose, world, identity, 0.0f, 0.5f, engine.Get())) << c.what;
    const sealengine::CSphereVolume& sphere = object->GetBoundingSphere();
    EXPECT_NEAR(sphere.x, c.x, 1e-4f) << c.what;
    EXPECT_NEAR(sphere.y, c.y, 1e-4f) << c.what;
    EXPECT_NEAR(sphere.radius, c.radius, 1e-4f) << c.what;
    EXPECT_EQ(object->HasShadowBounds(), c.casts) << c.what;
  }

  // The root bone is bone 0: its translation, or zero when it is not in
  // the pose.
  ASSERT_TRUE(object->Update(pose, world, identity, 0.0f, 0.0f, engine.Get()));
  EXPECT_EQ(object->GetRootBone(), 0);
  EXPECT_FLOAT_EQ(object->GetRootPosition().y, 3.0f);
  ASSERT_TRUE(object->Update({}, world, identity, 0.0f, 0.0f, engine.Get()));
  EXPECT_FLOAT_EQ(object->GetRootPosition().y, 0.0f);
}

TEST_F(MotionObjectTest, PassSixDrawsOnlyTheGizmosAndPassZeroTheMeshesWithTheNormalLines) {
  auto bar = scene3dtest::MakeSkinnedBar(0.2f);
  auto object = Built(bar.Get(), true, true);
  ASSERT_TRUE(object->Update(scene3dtest::BentSkinnedBarPose(30), identity, identity, 0.0f, 0.0f, engine.Get()));
  auto drawCalls = [&] {
    MotionCalls out;
    for (const std::string& call : engine->calls)
      if (call.rfind("SetBlendMode", 0) == 0 || call == "VertexBuffer.DrawLines" ||
          call.rfind("VertexBuffer.DrawIndexedTriangles", 0) == 0)
        out.push_back(call.substr(0, call.find(' ', call.find('.') + 1)));
    engine->calls.clear();
    return out;
  };
  engine->calls.clear();
  EXPECT_TRUE(object->Draw(0, &context, engine.Get()));
  EXPECT_EQ(drawCalls(), (MotionCalls{"SetBlendMode", "SetBlendMode", "VertexBuffer.DrawIndexedTriangles",
                                      "SetBlendMode", "VertexBuffer.DrawLines"}));
  EXPECT_TRUE(object->Draw(6, &context, engine.Get()));
  // Each gizmo sets its own blend mode again.
  EXPECT_EQ(drawCalls(), (MotionCalls{"SetBlendMode", "SetBlendMode", "VertexBuffer.DrawLines", "SetBlendMode",
                                      "VertexBuffer.DrawLines"}));
  for (int pass : {-1, 1, 2, 4, 5, 7}) {
    EXPECT_TRUE(object->Draw(pass, &context, engine.Get())) << pass;
    EXPECT_TRUE(drawCalls().empty()) << pass;
  }
  EXPECT_FALSE(object->IsTranslucent());

  // Hidden debug displays draw nothing of their own.
  auto plain = Built(bar.Get(), false, false);
  ASSERT_TRUE(plain->Update(scene3dtest::BentSkinnedBarPose(30), identity, identity, 0.0f, 0.0f, engine.Get()));
  engine->calls.clear();
  EXPECT_TRUE(plain->Draw(0, &context, engine.Get()));
  EXPECT_EQ(drawCalls(), (MotionCalls{"SetBlendMode", "SetBlendMode", "VertexBuffer.DrawIndexedTriangles"}));
  EXPECT_TRUE(plain->Draw(6, &context, engine.Get()));
  EXPECT_EQ(drawCalls(), (MotionCalls{"SetBlendMode"}));

  engine->failing = {"VertexBuffer.Bind"};
  EXPECT_FALSE(object->Draw(0, &context, engine.Get()));
}

TEST_F(MotionObjectTest, TheObjectEntersTheDrawListAsOneSingleDrawOnceBuiltAndReady) {
  auto bar = scene3dtest::MakeSkinnedBar(0.2f);
  CMotionObject object;
  ASSERT_TRUE(object.Build(bar.Get(), false, false, manager, surfaces));
  sealengine::CDrawList drawList;
  object.AddTo(drawList);
  EXPECT_TRUE(drawList.singles.empty());
  ASSERT_TRUE(object.CreateDeviceObjects(engine.Get()));
  object.AddTo(drawList);
  ASSERT_EQ(drawList.singles.size(), 1u);
  EXPECT_EQ(drawList.singles[0], &object);
  EXPECT_TRUE(drawList.pending.empty());

  drawList.Clear();
  object.GetConstMeshList()->GetMaterialTable().Get(0)->textures.push_back(
      std::make_shared<sealengine::CSurfaceTexture>());
  object.AddTo(drawList);
  EXPECT_TRUE(drawList.singles.empty());
}

}  // namespace
