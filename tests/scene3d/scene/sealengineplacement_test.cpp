// "SealEngine" placement, appearance and motion playback through the
// dispatcher on real scenes: defaults as the getters see them, stores and
// their bounds, the rotation matrix, colour alphas, the collision map that
// follows a position, motion loads on the worker and at once, the play
// state's advance and the play state a particle effect keeps pending.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "scene3d/particles/particleeffect.h"
#include "tests/scene3d/scene/sealenginescenes.h"

namespace sealenginetest {
namespace {

using sealengine::CInstance;

// Fixture that adds helpers over SealEngineScenes: triples of float variables handed to getters by
// reference, a reader for getters that write a single float, and the collision height in scene 0.
class SealEnginePlacement : public SealEngineScenes {
protected:
  // Three float variables and the references to them.
  struct STriple {
    SSlot x, y, z;
  };
  // All three variables start at the same value so a test can see afterwards whether a call wrote
  // them; Floats(5.0f) still reads {5, 5, 5} when nothing was written.
  STriple Floats(float value) {
    return {m_h.NewFloatVariable(value), m_h.NewFloatVariable(value), m_h.NewFloatVariable(value)};
  }
  // Appends the three references in x, y, z order after the arguments the builder already holds;
  // the builder is taken by value and returned, so a call can chain on the result.
  hllharness::CArgBuilder WithRefs(hllharness::CArgBuilder builder, const STriple& t) {
    builder.Ref(qeb43vm::kTypeRefFloat, t.x).Ref(qeb43vm::kTypeRefFloat, t.y).Ref(qeb43vm::kTypeRefFloat, t.z);
    return builder;
  }
  // Reads the values back in the same x, y, z order that WithRefs passed them.
  std::vector<float> Read(const STriple& t) {
    return {SlotFloat(m_h, t.x), SlotFloat(m_h, t.y), SlotFloat(m_h, t.z)};
  }
  // Calls getter `index` on `instance` in scene 0 with one float reference seeded at -9, so a
  // getter that writes nothing reads back as -9; the call must answer true, or the failure is
  // tagged with `index`.
  float ReadOne(int index, int32_t instance) {
    const SSlot slot = m_h.NewFloatVariable(-9.0f);
    EXPECT_TRUE(SealBool(index, At(0, instance).Ref(qeb43vm::kTypeRefFloat, slot))) << index;
    return SlotFloat(m_h, slot);
  }
  // -1000 means no hit, whether GetHeight answers false or leaves y alone; callers compare against
  // it to see that no map covers (x, z).
  float HeightAt(float x, float z) {
    float y = -1000.0f;
    return Scene(0).GetDetectMaps().GetHeight(x, z, y) ? y : -1000.0f;
  }
};

TEST_F(SealEnginePlacement, ANewInstanceShowsItsDefaultsAndAMissingOneWritesNothing) {
  Start(false);
  const int32_t i = Make(CInstance::kPolygonModel);
  const STriple position = Floats(5.0f);
  // Getter 18 overwrites the seeded 5s with zeros, so a new instance sits at the origin.
  ASSERT_TRUE(SealBool(18, WithRefs(At(0, i), position)));
  EXPECT_EQ(Read(position), (std::vector<float>{0, 0, 0}));
  // Getters 22, 23, 24 and 40 write 0 through their reference and getter 38 writes 1; getters 25
  // to 27 return their value directly.
  for (int getter : {22, 23, 24, 40})
    EXPECT_EQ(ReadOne(getter, i), 0.0f) << getter;
  EXPECT_EQ(ReadOne(38, i), 1.0f);
  for (int getter : {25, 26, 27})
    EXPECT_EQ(SealFloat(getter, At(0, i)), 1.0f) << getter;
  const STriple mul = Floats(5.0f);
  ASSERT_TRUE(SealBool(34, WithRefs(At(0, i), mul)));
  EXPECT_EQ(Read(mul), (std::vector<float>{1, 1, 1}));
  const STriple add = Floats(5.0f);
  ASSERT_TRUE(SealBool(36, WithRefs(At(0, i), add)));
  EXPECT_EQ(Read(add), (std::vector<float>{0, 0, 0}));
  EXPECT_TRUE(SealBool(44, At(0, i)));
  EXPECT_FALSE(SealBool(45, At(0, i)));
  EXPECT_FALSE(SealBool(46, At(0, i)));
  // Getter 48 takes a switch index and writes 1 for switches 0 and 1 and 0 for switch 2, replacing
  // the -5 seed.
  for (int32_t k = 0; k < 3; ++k) {
    const SSlot value = m_h.NewIntVariable(-5);
    ASSERT_TRUE(SealBool(48, At(0, i).Int(k).RefInt(value)));
    EXPECT_EQ(m_h.ReadSlot(value), k == 2 ? 0 : 1) << k;
  }

  // No instance: 1.0 for the scales, false for the flags, nothing written.
  const STriple untouched = Floats(5.0f);
  // Instance 99 does not exist in scene 0 and scene -1 is out of range, so neither call writes,
  // and the triple keeps its 5s.
  EXPECT_FALSE(SealBool(18, WithRefs(At(0, 99), untouched)));
  EXPECT_FALSE(SealBool(34, WithRefs(At(-1, i), untouched)));
  EXPECT_EQ(Read(untouched), (std::vector<float>{5, 5, 5}));
  EXPECT_EQ(SealFloat(25, At(0, 99)), 1.0f);
  EXPECT_FALSE(SealBool(44, At(0, 99)));
  // Scene 2 is refused even though instance `i` exists in scene 0.
  EXPECT_FALSE(SealBool(17, At(2, i).Float(1).Float(1).Float(1)));
}

TEST_F(SealEnginePlacement, SettersStoreWhatGettersAnswer) {
  Start(false);
  const int32_t i = Make(CInstance::kBillboard);
  CInstance& instance = *Instance(0, i);
  // Setter 17 takes x, y, z, and getter 18 must echo them exactly.
  ASSERT_TRUE(SealBool(17, At(0, i).Float(1.5f).Float(-2.0f).Float(3.0f)));
  const STriple position = Floats(0.0f);
  ASSERT_TRUE(SealBool(18, WithRefs(At(0, i), position)));
  EXPECT_EQ(Read(position), (std::vector<float>{1.5f, -2.0f, 3.0f}));

  struct SFloatCase {
    int set;
    int get;
    float value;
  };
  // Each case pairs a setter with the getter that reads it back: 20 with 23, 21 with 24, 37 with
  // 38 and 39 with 40.
  for (const SFloatCase& c : {SFloatCase{20, 23, 30.0f}, SFloatCase{21, 24, -45.0f}, SFloatCase{37, 38, 0.25f},
                              SFloatCase{39, 40, 0.75f}}) {
    ASSERT_TRUE(SealBool(c.set, At(0, i).Float(c.value))) << c.set;
    EXPECT_EQ(ReadOne(c.get, i), c.value) << c.get;
  }
  // Setters 28 to 30 are read back by getters 25 to 27, axis by axis; e.g. axis 1 stores 3.0.
  for (int axis = 0; axis < 3; ++axis) {
    ASSERT_TRUE(SealBool(28 + axis, At(0, i).Float(2.0f + float(axis))));
    EXPECT_EQ(SealFloat(25 + axis, At(0, i)), 2.0f + float(axis));
  }
  struct SFlagCase {
    int set;
    int get;
  };
  // Each flag is set to the opposite of what its getter answers first, so the test sees a change
  // whatever the default is.
  for (const SFlagCase& c : {SFlagCase{41, 44}, SFlagCase{42, 45}, SFlagCase{43, 46}}) {
    const bool before = SealBool(c.get, At(0, i));
    ASSERT_TRUE(SealBool(c.set, At(0, i).Bool(!before))) << c.set;
    EXPECT_EQ(SealBool(c.get, At(0, i)), !before) << c.get;
  }

  // Colours: the multiply colour keeps alpha 1, the add colour gets alpha 0;
  // the getters answer red, green, blue in that order.
  ASSERT_TRUE(SealBool(33, At(0, i).Float(0.5f).Float(0.5f).Float(0.5f)));
  // The three floats fill red, green and blue; alpha is fixed by the setter, not passed.
  EXPECT_EQ(instance.multiplyColor[3], 1.0f);
  ASSERT_TRUE(SealBool(35, At(0, i).Float(0.1f).Float(0.2f).Float(0.3f)));
  EXPECT_EQ(instance.addColor[3], 0.0f);
  const STriple add = Floats(0.0f);
  ASSERT_TRUE(SealBool(36, WithRefs(At(0, i), add)));
  EXPECT_EQ(Read(add), (std::vector<float>{0.1f, 0.2f, 0.3f}));

  // Corners 0 to 3 and switches 0 to 2; outside them nothing is stored.
  struct SIndexCase {
    int32_t index;
    bool inside;
  };
  // The cases cover both ends of 0 to 3, one step past each end, and INT32_MAX; setter 31 takes a
  // corner and three floats, setter 32 takes a corner and two floats.
  for (const SIndexCase& c : {SIndexCase{-1, false}, SIndexCase{0, true}, SIndexCase{3, true}, SIndexCase{4, false},
                              SIndexCase{INT32_MAX, false}}) {
    EXPECT_EQ(SealBool(31, At(0, i).Int(c.index).Float(1).Float(2).Float(3)), c.inside) << c.index;
    EXPECT_EQ(SealBool(32, At(0, i).Int(c.index).Float(0.5f).Float(0.25f)), c.inside) << c.index;
  }
  // Only indices 0 and 3 were accepted, so corner 3 holds the last values, and texture coordinate
  // 1, never written, keeps (1, 0).
  EXPECT_EQ(instance.billboardCorners[3].z, 3.0f);
  EXPECT_EQ(instance.billboardTexCoords[3], (std::array<float, 2>{0.5f, 0.25f}));
  EXPECT_EQ(instance.billboardTexCoords[1], (std::array<float, 2>{1.0f, 0.0f}));
  // Setter 47 stores 7 in the switch; getter 48 writes 7 back only for index 2, and a refused
  // index leaves the -5 seed.
  for (const SIndexCase& c : {SIndexCase{-1, false}, SIndexCase{2, true}, SIndexCase{3, false}}) {
    EXPECT_EQ(SealBool(47, At(0, i).Int(c.index).Int(7)), c.inside) << c.index;
    const SSlot value = m_h.NewIntVariable(-5);
    EXPECT_EQ(SealBool(48, At(0, i).Int(c.index).RefInt(value)), c.inside) << c.index;
    EXPECT_EQ(m_h.ReadSlot(value), c.inside ? 7 : -5) << c.index;
  }
  // Refused indices did not grow the list past three switches.
  EXPECT_EQ(instance.drawSwitches.size(), 3u);
}

TEST_F(SealEnginePlacement, AnAngleRebuildsTheMatrixOnlyWhenItDiffers) {
  Start(false);
  const int32_t i = Make(CInstance::kPolygonModel);
  CInstance& instance = *Instance(0, i);
  // Setter 19 at 90 degrees gives cos 90 = 0 at m[0][0] and |sin 90| = 1 at m[0][2], while m[1][1]
  // stays 1; getter 22 reports the angle and getter 23 stays 0.
  ASSERT_TRUE(SealBool(19, At(0, i).Float(90.0f)));
  EXPECT_NEAR(instance.rotation.matrix.m[0][0], 0.0f, 1e-6f);
  EXPECT_NEAR(std::fabs(instance.rotation.matrix.m[0][2]), 1.0f, 1e-6f);
  EXPECT_EQ(instance.rotation.matrix.m[1][1], 1.0f) << "about the vertical axis";
  EXPECT_EQ(ReadOne(23, i), 0.0f);
  EXPECT_EQ(ReadOne(22, i), 90.0f);

  // The same angle leaves a marked matrix alone; a NaN is always new.
  instance.rotation.matrix.m[3][3] = 42.0f;
  // m[3][3] was set to 42 as a marker: a rebuild would overwrite it, so keeping it shows that an
  // equal angle skipped the rebuild.
  EXPECT_TRUE(SealBool(19, At(0, i).Float(90.0f)));
  EXPECT_EQ(instance.rotation.matrix.m[3][3], 42.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN never compares equal to the stored NaN, so the second call also rebuilds and overwrites
  // the marker set before it.
  EXPECT_TRUE(SealBool(20, At(0, i).Float(nan)));
  instance.rotation.matrix.m[3][3] = 42.0f;
  EXPECT_TRUE(SealBool(20, At(0, i).Float(nan)));
  EXPECT_NE(instance.rotation.matrix.m[3][3], 42.0f);
}

TEST_F(SealEnginePlacement, AMovedCollisionModelTakesItsMapAlongAndTheSamePositionTouchesNothing) {
  Start(false);
  const int32_t hero = Make(CInstance::kMotionModel);
  ASSERT_TRUE(SealBool(17, At(0, hero).Float(10).Float(2).Float(0)));
  // The model is loaded after the position (10, 2, 0) was set, and the height just beside that
  // point is 2, so the map was placed at the position.
  ASSERT_TRUE(SealBool(10, At(0, hero).String("chara\\hero")));
  EXPECT_FLOAT_EQ(HeightAt(10.5f, 0.5f), 2.0f);
  ASSERT_TRUE(SealBool(17, At(0, hero).Float(20).Float(3).Float(0)));
  EXPECT_FLOAT_EQ(HeightAt(20.5f, 0.5f), 3.0f);
  // After the move to (20, 3, 0) the old place no longer has a height, so the map moved instead of
  // being copied.
  EXPECT_EQ(HeightAt(10.5f, 0.5f), -1000.0f);
  // The map is removed by hand, and setting the same position again still answers true but does
  // not restore it; equal positions leave the maps untouched.
  Scene(0).GetDetectMaps().RemoveInstanceMap(*Instance(0, hero));
  EXPECT_TRUE(SealBool(17, At(0, hero).Float(20).Float(3).Float(0)));
  EXPECT_FALSE(Scene(0).GetDetectMaps().HasMap(*Instance(0, hero)));
}

// ---------------------------------------------------------------------------
// Motion playback.

class SealEngineMotion : public SealEnginePlacement {
protected:
  // A hero model, loaded (threaded: on the worker, then waited for).
  int32_t Hero(int32_t scene = 0) {
    // Settle waits for the load, so the returned instance has its model when a test uses it.
    const int32_t hero = Make(CInstance::kMotionModel, scene);
    EXPECT_TRUE(SealBool(10, At(scene, hero).String("chara\\hero")));
    Settle();
    return hero;
  }
  // Runs every instance of scene 0 forward by `milliseconds` at rate 1.0.
  void Advance(float milliseconds) { Scene(0).GetInstances().UpdateAll(milliseconds, 1.0f); }
};

TEST_F(SealEngineMotion, AMotionBeforeAnyObjectIsReportedAndAnEmptyNameClearsTheSlot) {
  Start(false);
  const int32_t empty = Make(CInstance::kMotionModel);
  testsupport::CNoticeCapture capture;
  // With no object loaded, 49 and 57 both fail and each reports its own message, in call order.
  EXPECT_FALSE(SealBool(49, At(0, empty).String("walk")));
  EXPECT_FALSE(SealBool(57, At(0, empty).String("run")));
  EXPECT_EQ(capture.Errors(),
            (std::vector<std::string>{"モーション【 walk 】のロードにおいて、オブジェクトがロードされていませんでした",
                                      "ネクストモーション【 run 】のロードにおいて、オブジェクトがロードされていませんでした"}));
  EXPECT_FALSE(SealBool(50, At(0, empty).String("walk"))) << "no data name";

  const int32_t hero = Hero();
  ASSERT_TRUE(SealBool(49, At(0, hero).String("walk")));
  ASSERT_NE(Instance(0, hero)->GetMotionSlot(), nullptr);
  // An empty name answers true and drops the loaded motion slot.
  EXPECT_TRUE(SealBool(49, At(0, hero).String("")));
  EXPECT_EQ(Instance(0, hero)->GetMotionSlot(), nullptr);
  EXPECT_FALSE(SealBool(49, At(0, 99).String("walk")));
}

TEST_F(SealEngineMotion, MotionFilesAreFoundPlainOrPacked) {
  Start(false);
  const int32_t hero = Hero();
  const int32_t packed = Make(CInstance::kMotionModel);
  ASSERT_TRUE(SealBool(10, At(0, packed).String("chara\\packed")));
  struct SCase {
    int32_t instance;
    const char* motion;
    bool exists;
  };
  // Names match regardless of case (WALK finds walk); "chara\\hero" has walk but not jump,
  // "chara\\packed" has jump but not walk, and the missing instance 99 finds nothing.
  for (const SCase& c : {SCase{hero, "walk", true}, SCase{hero, "WALK", true}, SCase{hero, "jump", false},
                         SCase{packed, "jump", true}, SCase{packed, "walk", false}, SCase{99, "walk", false}})
    EXPECT_EQ(SealBool(50, At(0, c.instance).String(c.motion)), c.exists) << c.instance << " " << c.motion;
}

TEST_F(SealEngineMotion, ALoadedMotionTakesItsFramesAndPlays) {
  Start(false);
  const int32_t hero = Hero();
  ASSERT_TRUE(SealBool(49, At(0, hero).String("walk")));
  // The definition's range 0-100 looping 10-20 arrived with the load.
  const sealengine::SMotionPlayState& state = Instance(0, hero)->MotionState();
  EXPECT_EQ(state.end, 100.0f);
  EXPECT_EQ(state.loopEnd, 20.0f);
  EXPECT_EQ(SealInt(51, At(0, hero)), 0);

  // Looping at 30 frames a second: 1000 ms from 0 is frame 30, wrapped to 10.
  ASSERT_TRUE(SealBool(53, At(0, hero).Int(2)));
  Advance(1000.0f);
  EXPECT_FLOAT_EQ(SealFloat(52, At(0, hero)), 10.0f);

  // Play once stops at the range end.
  ASSERT_TRUE(SealBool(53, At(0, hero).Int(1)));
  // Mode 1 from frame 95: 1000 ms at 30 frames a second would reach 125, but play stops at the
  // range end of 100, and 51 falls back to 0.
  ASSERT_TRUE(SealBool(54, At(0, hero).Float(95.0f)));
  Advance(1000.0f);
  EXPECT_EQ(SealInt(51, At(0, hero)), 0);
  EXPECT_EQ(SealFloat(52, At(0, hero)), 100.0f);

  // Ranges set by hand; twice the speed.
  ASSERT_TRUE(SealBool(55, At(0, hero).Float(0.0f).Float(50.0f)));
  ASSERT_TRUE(SealBool(56, At(0, hero).Float(10.0f).Float(10.0f)));
  ASSERT_TRUE(SealBool(75, At(0, hero).Float(60.0f)));
  EXPECT_EQ(SealFloat(74, At(0, hero)), 60.0f);
  ASSERT_TRUE(SealBool(53, At(0, hero).Int(2)));
  Advance(100.0f);
  EXPECT_EQ(SealFloat(52, At(0, hero)), 10.0f) << "an empty loop holds its start";
  EXPECT_EQ(SealFloat(74, At(0, 99)), 0.0f);
  EXPECT_EQ(SealFloat(52, At(0, 99)), 0.0f);
}

TEST_F(SealEngineMotion, AMotionOnTheWorkerIsWaitedForAndAMissingOneIsReported) {
  Start(true, false);
  const int32_t hero = Make(CInstance::kMotionModel);
  ASSERT_TRUE(SealBool(10, At(0, hero).String("chara\\hero")));
  // While the queue has not started, the loads are only queued, so these calls answer true even
  // for the missing "none".
  EXPECT_TRUE(SealBool(49, At(0, hero).String("walk")));
  EXPECT_TRUE(SealBool(57, At(0, hero).String("none")));
  EXPECT_TRUE(SealBool(12, At(0, hero)));
  testsupport::CNoticeCapture capture;
  ASSERT_TRUE(m_queue->Start());
  Settle();
  // Only the next motion's load failed and was reported; walk arrived with its range end of 100.
  EXPECT_EQ(capture.Errors(), std::vector<std::string>{"ネクストモーション【 chara\\hero - none 】\nの読み込みに失敗しました\n"});
  EXPECT_NE(Instance(0, hero)->GetMotionSlot(), nullptr);
  EXPECT_EQ(Instance(0, hero)->GetNextMotionSlot(), nullptr);
  EXPECT_EQ(Instance(0, hero)->MotionState().end, 100.0f);

  // At once, the load's own answer.
  Scene(0).GetInstances().SetThreadLoading(false);
  Instance(0, hero)->SetThreadLoading(false);
  capture.Clear();
  EXPECT_FALSE(SealBool(49, At(0, hero).String("none")));
  EXPECT_EQ(capture.Errors(), std::vector<std::string>{"モーション【 chara\\hero - none 】\nの読み込みに失敗しました"});
  EXPECT_TRUE(SealBool(49, At(0, hero).String("run")));
}

TEST_F(SealEngineMotion, SwappingExchangesPlayValuesAndDataButNotNames) {
  Start(false);
  const int32_t hero = Hero();
  ASSERT_TRUE(SealBool(49, At(0, hero).String("walk")));
  ASSERT_TRUE(SealBool(57, At(0, hero).String("run")));
  ASSERT_TRUE(SealBool(53, At(0, hero).Int(2)));
  ASSERT_TRUE(SealBool(54, At(0, hero).Float(12.0f)));
  // 58 to 61 set the next motion's mode, frame, range and loop; after the swap at 65 they appear
  // as the current motion's values, and the current values move to the next motion.
  ASSERT_TRUE(SealBool(58, At(0, hero).Int(1)));
  ASSERT_TRUE(SealBool(59, At(0, hero).Float(3.0f)));
  ASSERT_TRUE(SealBool(60, At(0, hero).Float(1.0f).Float(9.0f)));
  ASSERT_TRUE(SealBool(61, At(0, hero).Float(2.0f).Float(8.0f)));
  // The slot pointers are taken before the swap so the test can check that the data itself was
  // exchanged; the names stay where they were.
  const sealengine::CMotionSlot* walk = Instance(0, hero)->GetMotionSlot();
  const sealengine::CMotionSlot* run = Instance(0, hero)->GetNextMotionSlot();
  ASSERT_TRUE(SealBool(65, At(0, hero)));
  CInstance& instance = *Instance(0, hero);
  EXPECT_EQ(SealInt(51, At(0, hero)), 1);
  EXPECT_EQ(SealFloat(52, At(0, hero)), 3.0f);
  EXPECT_EQ(instance.MotionState().end, 9.0f);
  EXPECT_EQ(instance.MotionState().loopStart, 2.0f);
  EXPECT_EQ(instance.NextMotionState().mode, 2);
  EXPECT_EQ(instance.NextMotionState().frame, 12.0f);
  EXPECT_EQ(instance.GetMotionSlot(), run);
  EXPECT_EQ(instance.GetNextMotionSlot(), walk);
  EXPECT_EQ(instance.GetMotionName(), "walk");
  EXPECT_EQ(instance.GetNextMotionName(), "run");

  // Clearing the next motion zeroes its values and drops its data.
  ASSERT_TRUE(SealBool(66, At(0, hero)));
  EXPECT_EQ(instance.NextMotionState().mode, 0);
  EXPECT_EQ(instance.NextMotionState().frame, 0.0f);
  EXPECT_EQ(instance.NextMotionState().end, 0.0f);
  EXPECT_EQ(instance.GetNextMotionSlot(), nullptr);

  // 64 answers false until 63 is set to true; 62 stores blendFactor.
  EXPECT_FALSE(SealBool(64, At(0, hero)));
  ASSERT_TRUE(SealBool(63, At(0, hero).Bool(true)));
  ASSERT_TRUE(SealBool(62, At(0, hero).Float(0.5f)));
  EXPECT_TRUE(SealBool(64, At(0, hero)));
  EXPECT_EQ(instance.blendFactor, 0.5f);
  EXPECT_FALSE(SealBool(64, At(0, 99)));
  EXPECT_FALSE(SealBool(65, At(0, 99)));
}

TEST_F(SealEngineMotion, ClearingAPendingNextMotionTakesItOffTheQueue) {
  Start(true, false);
  const int32_t hero = Make(CInstance::kMotionModel);
  ASSERT_TRUE(SealBool(10, At(0, hero).String("chara\\hero")));
  ASSERT_TRUE(SealBool(57, At(0, hero).String("run")));
  ASSERT_TRUE(SealBool(12, At(0, hero)));
  // 66 runs while the next motion's load is still queued, and the part is no longer marked as
  // loading.
  ASSERT_TRUE(SealBool(66, At(0, hero)));
  EXPECT_FALSE(Instance(0, hero)->IsPartLoading(CInstance::kNextMotionPart));
  ASSERT_TRUE(m_queue->Start());
  Settle();
  // After the queue runs, 12 answers false and the next slot stays empty, so the cleared request
  // was never loaded into the instance.
  EXPECT_FALSE(SealBool(12, At(0, hero)));
  EXPECT_EQ(Instance(0, hero)->GetNextMotionSlot(), nullptr);
}

TEST_F(SealEngineMotion, PlayAskedForWhileTheEffectLoadsWaitsForIt) {
  Start(true, false);
  const int32_t fire = Make(CInstance::kParticleEffect);
  ASSERT_TRUE(SealBool(10, At(0, fire).String("fx\\fire")));
  // Mode 2 is asked for while the effect is still queued; 51 reads 0 until the load ends, then
  // reads 2, with the loop 5 to 25 taken from the effect.
  ASSERT_TRUE(SealBool(53, At(0, fire).Int(2)));
  EXPECT_EQ(SealInt(51, At(0, fire)), 0) << "pending";
  ASSERT_TRUE(m_queue->Start());
  Settle();
  EXPECT_EQ(SealInt(51, At(0, fire)), 2);
  const sealengine::SMotionPlayState& state = Instance(0, fire)->MotionState();
  EXPECT_EQ(state.loopStart, 5.0f);
  EXPECT_EQ(state.loopEnd, 25.0f);

  // Stopping while it is loaded stores at once and drops any request.
  ASSERT_TRUE(SealBool(53, At(0, fire).Int(0)));
  EXPECT_EQ(SealInt(51, At(0, fire)), 0);
  EXPECT_EQ(Instance(0, fire)->GetParticlePlayRequest(), 0);
}

}  // namespace
}  // namespace sealenginetest
