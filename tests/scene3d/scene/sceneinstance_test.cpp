// Scene instances without data: defaults, the numbered table, motion
// advance, linked instances and debug lines.
#include "scene3d/scene/sceneinstance.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/workerqueue.h"

namespace {

using sealengine::CInstance;
using sealengine::CInstanceList;
using sealengine::SMotionPlayState;

// Checks CInstance and CInstanceList with no model data loaded. Each test creates instances
// through the list, handing it the fixture's detect map manager, and then reads or edits them by
// the numbers CreateInstance returns. The tests cover the values a fresh instance starts with, how
// the numbered table reuses freed slots and resolves links, and how AdvanceMotionPlayState and
// UpdateAll move motion frames by elapsed time, frame rate and scene rate. They also check the
// debug lines that circles and bone colliders append.
class SceneInstance : public testing::Test {
protected:
  thread::CWorkerQueue m_queue;
  sealengine::CDetectMapManager m_maps;
  // Members are built in declaration order, so m_queue exists before m_list takes its address, and
  // m_list is destroyed before it.
  CInstanceList m_list{&m_queue};
};

TEST_F(SceneInstance, NewInstancesHaveTheirDefaults) {
  // CreateInstance returns the new slot number, which GetInstance turns back into the instance.
  CInstance& instance = *m_list.GetInstance(m_list.CreateInstance(&m_maps));
  EXPECT_EQ(instance.GetKind(), 0);
  EXPECT_EQ(instance.GetName(), "");
  EXPECT_EQ(instance.multiplyColor, (std::array<float, 4>{1, 1, 1, 1}));
  EXPECT_EQ(instance.addColor, (std::array<float, 4>{0, 0, 0, 1}));
  EXPECT_EQ(instance.alpha, 1.0f);
  EXPECT_EQ(instance.materialFactor, 0.0f);
  EXPECT_TRUE(instance.shown);
  EXPECT_EQ(instance.drawSwitches, (std::vector<int32_t>{1, 1, 0}));
  // There are sixteen link slots, each -1, and GetLinkedInstance below answers null for -1.
  EXPECT_EQ(instance.links, std::vector<int32_t>(16, -1));
  EXPECT_EQ(instance.framesPerSecond, 30.0f);
  EXPECT_EQ(instance.GetBoundsMargin(), 0.1f);
  EXPECT_TRUE(instance.followsSceneRate);
  // A new instance takes the list's thread-loading setting, which starts on; the table test shows
  // it following SetThreadLoading(false).
  EXPECT_TRUE(instance.IsThreadLoading());
  EXPECT_EQ(instance.billboardCorners.size(), 4u);
  ASSERT_EQ(instance.billboardTexCoords.size(), 4u);
  EXPECT_EQ(instance.billboardTexCoords[1], (std::array<float, 2>{1, 0}));
  EXPECT_EQ(instance.billboardTexCoords[2], (std::array<float, 2>{0, 1}));
  EXPECT_EQ(instance.GetModelBaseMatrix().m[0][0], 1.0f);
  EXPECT_EQ(instance.GetModelBaseMatrix().m[3][3], 1.0f);
  EXPECT_EQ(instance.rotation.matrix.m[1][1], 1.0f);
  // Thread loading is on but nothing has been queued, so no part counts as loading.
  EXPECT_FALSE(instance.IsLoading());
  // Without a model the queries answer their neutral values.
  EXPECT_EQ(instance.GetBoneCount(), 0);
  EXPECT_EQ(instance.GetMaterialCount(), 0);
  std::string name;
  // Material 0 does not exist without a model, so reading its name fails.
  EXPECT_FALSE(instance.GetMaterialName(0, name));
  EXPECT_EQ(instance.GetModelInfoText(), "");
  float height = 0;
  EXPECT_FALSE(instance.GetHeightAt({0, 0, 0}, height));
  math3d::S3D hit{5, 5, 5};
  // The hit point starts at (5, 5, 5) and reads x 0 after the miss, so PickSegment writes its
  // output even when nothing is hit.
  EXPECT_FALSE(instance.PickSegment({0, 1, 0}, {0, -1, 0}, instance.GetModelBaseMatrix(), hit));
  EXPECT_EQ(hit.x, 0.0f);
  // With no skeleton the point comes back as given: the y of (1, 2, 3) stays 2.
  EXPECT_EQ(instance.BoneToWorld({1, 2, 3}, 0).y, 2.0f);
  EXPECT_EQ(instance.GetBoneWorldMatrix(0).m[3][0], 0.0f);
  // Billboard corners are numbered 0 to 3, so index 4 is refused and index 3 is accepted.
  EXPECT_FALSE(instance.SetBillboardCorner(4, {1, 1, 1}));
  EXPECT_TRUE(instance.SetBillboardCorner(3, {1, 1, 1}));
  EXPECT_FALSE(instance.SaveLightParamFile("x.litp"));  // kind 0
}

// Numbers start at 0 in creation order, and a freed number is handed out again before the table
// grows.
TEST_F(SceneInstance, TableReusesFreeSlotsAndFindsLinkedInstances) {
  EXPECT_EQ(m_list.CreateInstance(&m_maps), 0);
  EXPECT_EQ(m_list.CreateInstance(&m_maps), 1);
  EXPECT_EQ(m_list.CreateInstance(&m_maps), 2);
  EXPECT_TRUE(m_list.FreeInstance(1));
  // A second free of the same slot finds it empty and answers false.
  EXPECT_FALSE(m_list.FreeInstance(1));
  // Number -1 is below the table, 1 was just freed and 3 has not been made yet.
  for (const int32_t number : {-1, 1, 3})
    EXPECT_FALSE(m_list.GetInstance(number)) << number;
  EXPECT_EQ(m_list.CreateInstance(&m_maps), 1);
  EXPECT_EQ(m_list.CreateInstance(&m_maps), 3);

  CInstance& first = *m_list.GetInstance(0);
  struct SLinkCase {
    int32_t link;
    CInstance* expected;
  };
  m_list.FreeInstance(2);
  // GetLinkedInstance reads links[0] as a table number. Negative or past-the-end numbers and the
  // freed slot 2 give null, and 0 gives the instance itself.
  for (const SLinkCase& c : {SLinkCase{-1, nullptr}, {0, &first}, {1, m_list.GetInstancePointer(1)},
                             {2, nullptr}, {4, nullptr}, {-7, nullptr}}) {
    first.links[0] = c.link;
    EXPECT_EQ(first.GetLinkedInstance(), c.expected) << c.link;
  }

  // The list's setting reaches both the instances it holds and those it creates afterwards.
  m_list.SetThreadLoading(false);
  EXPECT_FALSE(m_list.GetInstance(3)->IsThreadLoading());
  EXPECT_FALSE(m_list.GetInstance(m_list.CreateInstance(&m_maps))->IsThreadLoading());
}

// Each state is mode, frame, range start, range end, loop start and loop end; mode 2 loops, 1
// plays once and 0 is stopped. Worked cases: 19 + 25 = 44 wraps by three loop lengths of 10 to 14,
// and 19.5 + 21 = 40.5 lands on 10.5 the same way. In play-once mode, 95 + 10 = 105 clamps to the
// end 100 and the mode drops to 0, while 90 + 5 = 95 plays on.
TEST(MotionAdvance, LoopsClampsAndStops) {
  struct SCase {
    const char* what;
    SMotionPlayState state;
    float frames;
    int32_t mode;
    float frame;
  };
  const SCase cases[] = {
      {"loop wraps by whole loop lengths", {2, 19, 0, 100, 10, 20}, 25, 2, 14},
      {"loop lands on the wrapped frame", {2, 19.5f, 0, 100, 10, 20}, 1, 2, 10.5f},
      {"loop wraps twice", {2, 19.5f, 0, 100, 10, 20}, 21, 2, 10.5f},
      {"inside the loop nothing wraps", {2, 12, 0, 100, 10, 20}, 3, 2, 15},
      {"an empty loop holds its start", {2, 50, 0, 100, 30, 30}, 7, 2, 30},
      {"a reversed loop holds its start", {2, 50, 0, 100, 40, 30}, 7, 2, 40},
      {"the default range holds frame 0", {2, 0, 0, 0, 0, 0}, 5, 2, 0},
      {"play once stops on its end", {1, 95, 0, 100, 0, 0}, 10, 0, 100},
      {"play once reaching its end exactly stops", {1, 95, 0, 100, 0, 0}, 5, 0, 100},
      {"play once before its end plays on", {1, 90, 0, 100, 0, 0}, 5, 1, 95},
      {"a frame below the range is lifted to its start", {1, -20, 10, 100, 0, 0}, 5, 1, 10},
      {"a stopped motion stays", {0, 3, 0, 100, 0, 0}, 50, 0, 3},
  };
  for (const SCase& c : cases) {
    // This is a copy, because the cases are const and AdvanceMotionPlayState edits the state in
    // place.
    SMotionPlayState state = c.state;
    sealengine::AdvanceMotionPlayState(state, c.frames);
    EXPECT_EQ(state.mode, c.mode) << c.what;
    EXPECT_FLOAT_EQ(state.frame, c.frame) << c.what;
  }
  // A stopped play-once motion stays on its end.
  SMotionPlayState stopped{1, 95, 0, 100, 0, 0};
  // The second advance starts from mode 0, so the frame does not move further.
  sealengine::AdvanceMotionPlayState(stopped, 10);
  sealengine::AdvanceMotionPlayState(stopped, 10);
  EXPECT_EQ(stopped.frame, 100.0f);
}

TEST_F(SceneInstance, UpdateAllAdvancesByTimeFramesPerSecondAndTheSceneRate) {
  const int32_t follows = m_list.CreateInstance(&m_maps);
  const int32_t own = m_list.CreateInstance(&m_maps);
  const int32_t freed = m_list.CreateInstance(&m_maps);
  // The freed slot leaves a hole that UpdateAll has to pass over.
  m_list.FreeInstance(freed);
  for (const int32_t n : {follows, own}) {
    SMotionPlayState& state = m_list.GetInstance(n)->MotionState();
    // Both states loop over 0 to 1000, so neither frame reaches a wrap here.
    state = {2, 0, 0, 1000, 0, 1000};
  }
  m_list.GetInstance(own)->followsSceneRate = false;
  m_list.GetInstance(own)->framesPerSecond = 60.0f;
  // The own-rate instance ignores the 0.5 scene rate, so 1000 ms at 60 fps gives 60 frames.
  EXPECT_TRUE(m_list.UpdateAll(1000.0f, 0.5f));
  EXPECT_FLOAT_EQ(m_list.GetInstance(follows)->MotionState().frame, 15.0f);  // 1000 ms x 0.5 at 30 fps
  EXPECT_FLOAT_EQ(m_list.GetInstance(own)->MotionState().frame, 60.0f);
  // The next motion advances with the same time.
  m_list.GetInstance(follows)->NextMotionState() = {1, 0, 0, 10, 0, 0};
  // At rate 1.0 the follower's next motion gains 30 frames and passes its end 10, so it clamps
  // there and stops.
  m_list.UpdateAll(1000.0f, 1.0f);
  EXPECT_EQ(m_list.GetInstance(follows)->NextMotionState().mode, 0);
  EXPECT_EQ(m_list.GetInstance(follows)->NextMotionState().frame, 10.0f);

  // Swapping exchanges states but not names.
  CInstance& instance = *m_list.GetInstance(follows);
  // After the swap, the ends 1000 and 10 have traded places.
  instance.SwapMotions();
  EXPECT_EQ(instance.MotionState().end, 10.0f);
  EXPECT_EQ(instance.NextMotionState().end, 1000.0f);
}

// Euclidean distance: the square root of the difference dotted with itself.
float InstanceLineDistance(const math3d::S3D& a, const math3d::S3D& b) {
  const math3d::S3D d = math3d::Sub(a, b);
  return std::sqrt(math3d::Dot(d, d));
}

TEST_F(SceneInstance, DebugCirclesAndColliderShapes) {
  CInstance& instance = *m_list.GetInstance(m_list.CreateInstance(&m_maps));
  const math3d::S3D centre{1, 2, 3};
  // Three circles of 20 segments each are drawn about the centre at radius 0.5.
  instance.AddDebugCircles(centre, 0x00123456, 0.5f);
  ASSERT_EQ(instance.debugLines.size(), 60u);
  // Both ends of every segment lie at the 0.5 radius and carry the given colour.
  for (const sealengine::SDetectLine& line : instance.debugLines) {
    EXPECT_NEAR(InstanceLineDistance(line.start.position, centre), 0.5f, 1e-5f);
    EXPECT_NEAR(InstanceLineDistance(line.end.position, centre), 0.5f, 1e-5f);
    EXPECT_EQ(line.start.color, 0x00123456u);
    EXPECT_EQ(line.end.color, 0x00123456u);
  }
  // Each circle closes: its last segment ends where its first begins.
  for (size_t circle = 0; circle < 3; ++circle)
    EXPECT_LT(InstanceLineDistance(instance.debugLines[circle * 20 + 19].end.position,
                              instance.debugLines[circle * 20].start.position),
              1e-5f);

  // A source with two bones and colliders of every sort.
  CInstance& source = *m_list.GetInstance(m_list.CreateInstance(&m_maps));
  const sealengine::SSkeletonModel model{{-1, 0}, "m\\m.pol"};
  // The skeleton is created with no further data, and its matrices are updated before the
  // colliders are drawn from them.
  ASSERT_TRUE(source.GetSkeleton().Create(&model, nullptr, 0));
  source.GetSkeleton().UpdateMatrices();
  auto& colliders = source.GetSkeleton().GetColliders();
  colliders.resize(5);
  colliders[0] = {sealengine::SBoneCollider::kSphere, {0, 0, 0}, {}, 1.0f, 0, {}};
  colliders[1] = {sealengine::SBoneCollider::kCapsule, {0, 0, 0}, {0, 2, 0}, 0.5f, 1, {}};
  colliders[2] = {sealengine::SBoneCollider::kSphere, {0, 0, 0}, {}, 1.0f, 2, {}};  // no such bone
  colliders[3] = {7, {0, 0, 0}, {}, 1.0f, 0, {}};                                   // unknown type
  colliders[4] = {sealengine::SBoneCollider::kSphere, {0, 0, 0}, {}, 1.0f, 1, {}};
  instance.BuildBoneDebugLines(source, 1, 4);
  ASSERT_EQ(instance.debugLines.size(), 60u + 124u + 60u);
  EXPECT_EQ(instance.debugLines[0].start.color, CInstance::kColliderColor);
  EXPECT_EQ(instance.debugLines[60].start.color, CInstance::kSelectedColliderColor);
  EXPECT_EQ(instance.debugLines[184].start.color, CInstance::kSecondSelectedColliderColor);
  // The capsule's four side lines join its two ends at the radius.
  const sealengine::SDetectLine& side = instance.debugLines[180];
  EXPECT_NEAR(InstanceLineDistance(side.start.position, side.end.position), 2.0f, 1e-5f);
}

}  // namespace
