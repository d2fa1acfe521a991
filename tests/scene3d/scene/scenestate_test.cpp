// The scene state record: a scene with every kind of instance saves, loads
// into a new scene and saves again to the same bytes; the record the
// writer in tests/support makes is the one a new scene saves; the rebuild
// after a load (renderer, view build, after-load mark, threaded flags);
// saved angles; refused versions, lying counts and cut records.
#include "scene3d/scene/scenestate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "base/workerqueue.h"
#include "interfaces/imainsystem.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/resources/gametexture.h"
#include "scene3d/scene/scene.h"
#include "scene3d/scene/sceneinstance.h"
#include "tests/scene3d/resources/texturefolder.h"
#include "tests/support/instancedata.h"
#include "tests/support/litpwriter.h"
#include "tests/support/notices.h"
#include "tests/support/scenerecordwriter.h"
#include "tests/support/sealdefinitionwriter.h"

namespace scenestatetest {

using sealengine::CInstance;
using sealengine::CScene;
using Bytes = std::vector<uint8_t>;

// Tests how CScene writes itself to a file image and reads one back. SetUp writes a loose data
// folder, starts the worker queue and installs a renderer factory whose CStateRenderer objects
// only count their calls into m_log. FullScene fills every instance kind and scene setting, so a
// save, a load into a new scene and a second save can be compared byte for byte. Other tests build
// records with scenerecordwriter to probe angle wrapping, version refusal, slot presence, motion
// names, the renderer rebuild after a load, failing loads, lying counts and records cut short.
// CStateTimer answers a fixed 1000 for every time query.
class CStateTimer final : public ITimer {
public:
  int GetTime() override { return 1000; }
};

// What the recording renderer saw, kept by the test.
struct SStateRendererLog {
  // Number of renderers the factory has built.
  int made = 0;
  // Number of BuildViews calls.
  int builds = 0;
  int afterLoadMarks = 0;
  // The threaded flag as it stood during the last BuildViews, so a test can see that views were
  // built with threading off.
  bool threadedAtBuild = true;
  // The last value SetThreadedViewBuilding received.
  bool threaded = true;
  // What BuildViews answers; setting it false makes a drawing load fail.
  bool buildResult = true;
};

class CStateRenderer final : public sealengine::CRenderer {
public:
  // Each construction is counted, so a test can tell how many renderers a load made.
  explicit CStateRenderer(SStateRendererLog& log) : m_log(log) { ++m_log.made; }
  void SetThreadedViewBuilding(bool on) override { m_log.threaded = on; }
  bool Init(CScene&, IGraphEngine*) override { return true; }
  // Records the threaded flag at build time and answers whatever the test put in buildResult.
  bool BuildViews(sealengine::CInstanceList&, int32_t, thread::CWorkerQueue*, sealengine::CGameTextureCache*,
                  sealengine::CResourceManager*) override {
    ++m_log.builds;
    m_log.threadedAtBuild = m_log.threaded;
    return m_log.buildResult;
  }
  bool Render() override { return true; }
  void ReleaseDeviceObjects() override {}
  bool AreViewsLoading() const override { return false; }
  bool IsWorkPending() const override { return false; }
  bool ViewsMatchInstances(const sealengine::CInstanceList&) const override { return true; }
  void SetAfterLoadMark() override { ++m_log.afterLoadMarks; }

private:
  // A reference into the fixture's log; TearDown destroys every scene, and with it every renderer,
  // before the fixture's members go.
  SStateRendererLog& m_log;
};

// A data folder (debug mode, loose files) with:
//   chara\hero   model with 2 bones and a collision object, motions walk
//                and run; its definition lists walk at 0-100 looping 10-20
//   light\sun    light parameters
//   fx\tree      billboard frames tree.png, tree[1].png
class SceneState : public scene3dtest::CTextureFolder {
protected:
  void SetUp() override {
    CTextureFolder::SetUp();
    {
      testsupport::CNoticeCapture discard;
      sealengine::CErrorDeferral flush;
    }
    PutLoose("chara/hero/hero.pol", instancedata::ModelPol(40.0f, 2, true));
    PutLoose("chara/hero/walk.mot", instancedata::MotionMot(2, 101));
    PutLoose("chara/hero/run.mot", instancedata::MotionMot(2, 30));
    PutLoose("chara/hero/hero.txtex", sealdefinitionwriter::CDefinitionText()
                                          .Line("モーション * walk")
                                          .Line("** フレーム = [0, 100]")
                                          .Line("** ループフレーム = [10, 20]")
                                          .Build());
    // values[5] is written as 0.25, and the round-trip test reads it back next to the later edit
    // of values[7].
    litpwriter::SLitpRecord light;
    light.values[5] = 0.25f;
    const litpwriter::Bytes litp = litpwriter::Write(light);
    // The light file is stored at light/sun itself, the name FullScene loads.
    PutLoose("light/sun", std::string(litp.begin(), litp.end()));
    // These are two billboard frames, which the loaded copy counts.
    for (const char* frame : {"fx/tree/tree.png", "fx/tree/tree[1].png"})
      PutLoose(frame, "png bytes");
    MakeImageManager(true);
    m_textures = std::make_unique<sealengine::CGameTextureCache>(*m_manager);
    // The queue must be running before any scene queues a load on it.
    ASSERT_TRUE(m_queue.Start());
    // Every scene made from here on gets a recording renderer that reports to m_log.
    sealengine::SetRendererFactory([this] { return std::make_unique<CStateRenderer>(m_log); });
  }

  // The factory goes first so nothing makes a new renderer; then the scenes are destroyed while
  // the queue and texture cache they hold pointers to still exist.
  void TearDown() override {
    sealengine::SetRendererFactory({});
    m_scenes.clear();
    m_queue.Stop();
    m_textures.reset();
    CTextureFolder::TearDown();
  }

  // Scenes live in m_scenes behind unique_ptr, so the returned reference stays valid as the vector
  // grows.
  CScene& NewScene() {
    m_scenes.push_back(std::make_unique<CScene>(&m_timer, nullptr, m_textures.get(), m_manager.get(), &m_queue));
    return *m_scenes.back();
  }

  // A failed save is marked by the EXPECT, but the bytes are returned anyway.
  static Bytes Save(const CScene& scene) {
    fileimage::CFileImageMaker writer;
    EXPECT_TRUE(scene.Save(writer));
    return writer.GetBytes();
  }

  static bool Load(CScene& scene, const Bytes& bytes) {
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
    return scene.Load(reader);
  }

  // Makes a slot, sets its kind and, for a non-empty name, loads that data; waiting for the worker
  // means the instance is ready when returned.
  CInstance& Add(CScene& scene, int32_t kind, const std::string& name) {
    const int32_t number = scene.GetInstances().CreateInstance(&scene.GetDetectMaps());
    CInstance& instance = *scene.GetInstance(number);
    instance.SetKind(kind);
    if (!name.empty())
      EXPECT_TRUE(scene.LoadInstance(number, name)) << name;
    m_queue.WaitIdle();
    return instance;
  }

  // Every kind of instance with every field away from its default, a freed
  // slot, and every scene setting changed.  Loads run on the worker.
  CScene& FullScene() {
    CScene& scene = NewScene();
    // The hero is slot 0, the number LoadMotion and LoadNextMotion are given below; tree, sun, the
    // empty instance and lines follow as slots 1 to 4.
    CInstance& hero = Add(scene, CInstance::kMotionModel, "chara\\hero");
    EXPECT_TRUE(scene.LoadMotion(0, "walk"));
    EXPECT_TRUE(scene.LoadNextMotion(0, "run"));
    m_queue.WaitIdle();
    hero.MotionState().mode = 2;
    hero.MotionState().frame = 15.5f;
    hero.NextMotionState().mode = 1;
    hero.NextMotionState().frame = 3.0f;
    hero.SetPosition(1.0f, 2.0f, 3.0f);
    hero.rotation.angle0 = 30.0f;
    hero.rotation.angle2 = -10.0f;
    hero.rotation.UpdateMatrix();
    hero.scale = {2.0f, 2.0f, 0.5f};
    hero.multiplyColor = {0.5f, 0.25f, 1.0f, 0.75f};
    hero.addColor = {0.1f, 0.2f, 0.3f, 0.0f};
    hero.alpha = 0.5f;
    hero.materialFactor = 0.25f;
    hero.drawFlagA = true;
    hero.drawSwitches = {0, 1, 1, 5};
    hero.followsSceneRate = false;
    hero.reservedValue = 7.0f;
    hero.blend = true;
    hero.blendFactor = 0.3f;
    // links[0] names the sun's slot 2 and links[15] names the tree's slot 1.
    hero.links[0] = 2;
    hero.links[15] = 1;
    hero.framesPerSecond = 60.0f;
    hero.AddDebugLine({0, 0, 0}, 0xFF00FF00u, {1, 1, 1}, 0xFFFF0000u);
    hero.SetBoundsMargin(0.75f);
    hero.scriptFlag = true;

    CInstance& tree = Add(scene, CInstance::kBillboard, "fx\\tree");
    tree.SetBillboardCorner(2, {-1.0f, 4.0f, 0.5f});
    tree.billboardTexCoords[3] = {0.5f, 0.5f};
    tree.shown = false;

    CInstance& sun = Add(scene, CInstance::kLight, "light\\sun");
    sun.GetLightParam()->values[7] = 0.875f;  // changed after the load: the save keeps it

    Add(scene, CInstance::kEmpty, "");
    CInstance& lines = Add(scene, CInstance::kLineList, "");
    lines.AddDebugLine({-1, 0, 2}, 0x80FFFFFFu, {3, 0, -2}, 0x80000000u);
    lines.AddDebugLine({5, 5, 5}, 1u, {6, 6, 6}, 2u);
    // Thread loading is turned off on this one instance only, and the copy must read it back as
    // off.
    lines.SetThreadLoading(false);
    // Slot 3 is the empty instance, and freeing it leaves a hole the record must keep.
    scene.GetInstances().FreeInstance(3);

    scene.camera = {{4.0f, 5.0f, -6.0f}, 45.0f, 350.0f};
    scene.postEffect.on = true;
    scene.postEffect.values[2] = 300.0f;
    scene.shadow.on = 1;
    scene.shadow.fitMode = 1;
    scene.shadow.margins = {0.5f, 1.0f};
    scene.shadow.splits = {0.0f, 0.3f, 1.0f};
    scene.render.mode = 2;
    scene.render.colour = {0.1f, 0.2f, 0.3f, 0.4f};
    scene.render.value5 = 9.0f;
    scene.render.vector = {1.0f, 2.0f, 3.0f, 4.0f};
    scene.projection.Set(640, 480, 1.0f, 500.0f, 60.0f);
    scene.viewport = common::CRect(10, 20, 640, 480);
    scene.renderOptions.values = {{0, 1}, {1, 0}, {5, 7}};
    scene.renderOptions.ints = {1, 2, 3, 4, 5, 6, 7, 8};
    scene.renderOptionA = 3;
    scene.renderOptionB = -4;
    scene.renderOptionC = 0;
    scene.lightParams->values[12] = 0.625f;
    scene.renderTable = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    // Draw mode 1 makes a load of this record create a renderer and build views.
    scene.SetDrawMode(1);
    return scene;
  }

  CStateTimer m_timer;
  thread::CWorkerQueue m_queue;
  std::unique_ptr<sealengine::CGameTextureCache> m_textures;
  std::vector<std::unique_ptr<CScene>> m_scenes;
  SStateRendererLog m_log;
};

// Ties the test writer's default record to what an untouched scene saves, and shows that one save
// does not change the next.
TEST_F(SceneState, NewSceneSavesTheWritersDefaultRecordTwiceAlike) {
  CScene& scene = NewScene();
  const Bytes saved = Save(scene);
  EXPECT_EQ(saved, scenerecordwriter::WriteScene(scenerecordwriter::SSceneRecord{}));
  EXPECT_EQ(Save(scene), saved);
}

TEST_F(SceneState, FullSceneSavesLoadsAndSavesAgainToTheSameBytes) {
  CScene& source = FullScene();
  const Bytes saved = Save(source);
  ASSERT_EQ(Save(source), saved);

  // Counts the renderers made so far, so the copy's load can be shown to make exactly one.
  const int madeBefore = m_log.made;
  CScene& copy = NewScene();
  ASSERT_TRUE(Load(copy, saved));
  // Equal bytes from the copy show that every saved field is read back into the same place.
  EXPECT_EQ(Save(copy), saved);

  // The table: the freed slot stays free, the rest load their data at once.
  ASSERT_EQ(copy.GetInstances().GetSlotCount(), 5);
  EXPECT_EQ(copy.GetInstance(3), nullptr);
  CInstance& hero = *copy.GetInstance(0);
  EXPECT_FALSE(hero.IsLoading());
  ASSERT_NE(hero.GetModel(), nullptr);
  EXPECT_EQ(hero.GetSkeleton().GetBones().size(), 2u);
  ASSERT_NE(hero.GetMotionSlot(), nullptr);
  EXPECT_EQ(hero.GetMotionSlot()->GetName(), "walk");
  ASSERT_NE(hero.GetNextMotionSlot(), nullptr);
  EXPECT_EQ(hero.GetNextMotionSlot()->GetName(), "run");
  EXPECT_EQ(hero.MotionState().mode, 2);
  EXPECT_EQ(hero.MotionState().frame, 15.5f);
  // Loop start 10 and end 100 come from the definition's walk entry once the motion is loaded.
  EXPECT_EQ(hero.MotionState().loopStart, 10.0f);
  EXPECT_EQ(hero.MotionState().end, 100.0f);
  EXPECT_EQ(hero.NextMotionState().mode, 1);  // run has no entry: its saved range stays
  EXPECT_EQ(hero.NextMotionState().frame, 3.0f);
  EXPECT_EQ(hero.GetPosition().z, 3.0f);
  EXPECT_EQ(hero.rotation.matrix.m[2][0], source.GetInstance(0)->rotation.matrix.m[2][0]);
  EXPECT_EQ(hero.GetBoundsMargin(), 0.75f);  // not the model's
  EXPECT_TRUE(hero.IsThreadLoading());
  // The hero has its detect map in the copy's map manager.
  EXPECT_TRUE(copy.GetDetectMaps().HasMap(hero));
  EXPECT_EQ(copy.GetInstance(1)->GetBillboardFrameCount(), 2);
  ASSERT_NE(copy.GetInstance(2)->GetLightParam(), nullptr);
  EXPECT_EQ(copy.GetInstance(2)->GetLightParam()->values[7], 0.875f);
  EXPECT_EQ(copy.GetInstance(2)->GetLightParam()->values[5], 0.25f);
  EXPECT_FALSE(copy.GetInstance(4)->IsThreadLoading());
  EXPECT_EQ(copy.GetInstance(4)->debugLines.size(), 2u);

  // The rebuild: the projection matrix from its values, one renderer that
  // built the views once on this thread and got the after-load mark, then
  // threaded view building back on.
  EXPECT_EQ(copy.projection.matrix.m[0][0], source.projection.matrix.m[0][0]);
  EXPECT_EQ(copy.GetDrawMode(), 1);
  ASSERT_NE(copy.GetRenderer(), nullptr);
  EXPECT_EQ(m_log.made, madeBefore + 1);
  EXPECT_EQ(m_log.builds, 1);
  EXPECT_FALSE(m_log.threadedAtBuild);
  EXPECT_EQ(m_log.afterLoadMarks, 1);
  EXPECT_TRUE(m_log.threaded);
  EXPECT_TRUE(copy.IsThreadedViewBuilding());
  EXPECT_EQ(copy.GetLastTime(), 0u);
}

TEST_F(SceneState, SavedAnglesWrapIntoOneTurnAndNonFiniteOnesKeepTheScenes) {
  struct SAngleCase {
    float saved;
    float expected;
  };
  // WrapSavedAngle takes the saved angle and the scene's current one. Finite angles are folded
  // into [0, 360), and non-finite ones give back the second argument. Traces: -90 + 360 = 270, 725
  // - 720 = 5 and -720.25 + 1080 = 359.75. For -1e-8, adding 360 rounds to 360 in float, which is
  // outside the range, so the answer is 0.
  const float inf = std::numeric_limits<float>::infinity();
  const SAngleCase cases[] = {
      {-90.0f, 270.0f},  {725.0f, 5.0f},   {360.0f, 0.0f},   {-360.0f, 0.0f},
      {359.5f, 359.5f},  {-1e-8f, 0.0f},   {-720.25f, 359.75f},
      {1e30f, std::fmod(1e30f, 360.0f)},    // once a step of 360 no longer changes the value
      {-3e38f, std::fmod(-3e38f, 360.0f) + 360.0f},
      {inf, 12.0f},      {-inf, 12.0f},    {std::numeric_limits<float>::quiet_NaN(), 12.0f},
  };
  for (const SAngleCase& c : cases) {
    const float wrapped = sealengine::scenestate::WrapSavedAngle(c.saved, 12.0f);
    EXPECT_EQ(wrapped, c.expected) << c.saved;
    // Every answer, folded or fallback, must lie in [0, 360).
    EXPECT_TRUE(wrapped >= 0.0f && wrapped < 360.0f) << c.saved;
  }

  // Through the record: yaw -90 reads back as 270; a NaN pitch keeps the
  // scene's pitch.
  scenerecordwriter::SSceneRecord record;
  // The camera is given as position, then yaw and pitch.
  record.camera = {1.0f, 2.0f, 3.0f, -90.0f, std::numeric_limits<float>::quiet_NaN()};
  CScene& scene = NewScene();
  scene.camera.pitch = 33.0f;
  ASSERT_TRUE(Load(scene, scenerecordwriter::WriteScene(record)));
  EXPECT_EQ(scene.camera.yaw, 270.0f);
  EXPECT_EQ(scene.camera.pitch, 33.0f);
  EXPECT_EQ(scene.camera.position.y, 2.0f);
}

TEST_F(SceneState, AnotherVersionIsRefusedBeforeAnythingChanges) {
  scenerecordwriter::SSceneRecord record;
  // Version 1 is not accepted. The record also carries slots and a camera, so any partial
  // application would show in the second save.
  record.version = 1;
  record.slots.resize(2);
  record.camera = {9.0f, 9.0f, 9.0f, 9.0f, 9.0f};
  CScene& scene = NewScene();
  Add(scene, CInstance::kEmpty, "");
  const Bytes before = Save(scene);
  EXPECT_FALSE(Load(scene, scenerecordwriter::WriteScene(record)));
  EXPECT_EQ(Save(scene), before);
}

TEST_F(SceneState, TableSlotsMarkedAbsentAreFreedAndPresentOnesReused) {
  CScene& scene = NewScene();
  for (int i = 0; i < 4; ++i)
    Add(scene, CInstance::kEmpty, "");
  // This is held so the test can see that a present slot keeps the same instance object rather
  // than a replacement.
  const std::shared_ptr<CInstance> first = scene.GetInstances().GetInstance(0);

  scenerecordwriter::SSceneRecord record;
  record.slots.resize(3);
  record.slots[0].instance.alpha = 0.5f;
  record.slots[1].presence = 0;
  record.slots[2].presence = 2;  // anything but 1 frees the slot
  record.slots[0].instance.shown = 2;  // a bool byte is true only as 1
  ASSERT_TRUE(Load(scene, scenerecordwriter::WriteScene(record)));
  EXPECT_EQ(scene.GetInstances().GetSlotCount(), 3);  // the fourth slot is dropped
  EXPECT_EQ(scene.GetInstances().GetInstance(0), first);
  EXPECT_EQ(first->alpha, 0.5f);
  EXPECT_FALSE(first->shown);
  EXPECT_EQ(scene.GetInstance(1), nullptr);
  EXPECT_EQ(scene.GetInstance(2), nullptr);
  // The list's thread-loading setting is left as it was.
  EXPECT_TRUE(scene.GetInstances().IsThreadLoading());
}

TEST_F(SceneState, EmptyMotionNamesLeaveBothMotionSlotsEmpty) {
  CScene& scene = NewScene();
  CInstance& hero = Add(scene, CInstance::kMotionModel, "chara\\hero");
  ASSERT_TRUE(scene.LoadMotion(0, "walk"));
  ASSERT_TRUE(scene.LoadNextMotion(0, "run"));
  m_queue.WaitIdle();
  ASSERT_NE(hero.GetMotionSlot(), nullptr);

  scenerecordwriter::SSceneRecord record;
  record.slots.resize(1);
  // The record names the model already loaded but no motions. Both motion slots are emptied, while
  // the saved motion state, whose fourth value is the end 2, is kept.
  record.slots[0].instance.kind = CInstance::kMotionModel;
  record.slots[0].instance.name = "chara\\hero";
  record.slots[0].instance.motion = {2, 4.0f, 1.0f, 2.0f, 3.0f, 4.0f};
  ASSERT_TRUE(Load(scene, scenerecordwriter::WriteScene(record)));
  EXPECT_EQ(scene.GetInstance(0), &hero);
  EXPECT_EQ(hero.GetMotionSlot(), nullptr);
  EXPECT_EQ(hero.GetNextMotionSlot(), nullptr);
  EXPECT_EQ(hero.GetMotionName(), "");
  EXPECT_EQ(hero.MotionState().end, 2.0f);  // saved, nothing loaded over it
  EXPECT_NE(hero.GetModel(), nullptr);      // the same name is not loaded again
}

TEST_F(SceneState, SuspendedOrNotDrawingScenesLoadWithoutRenderer) {
  struct SRebuildCase {
    const char* what;
    uint8_t suspended;
    int32_t drawMode;
    uint8_t threadedByte;
    bool renderer;
    bool threaded;
  };
  // Being suspended, or having draw mode 0, means no renderer is made, yet the threaded setting
  // still reads back; only the byte value 1 reads as on.
  const SRebuildCase cases[] = {
      {"suspended", 1, 1, 1, false, true},
      {"draw mode 0", 0, 0, 1, false, true},
      {"drawing", 0, 2, 1, true, true},
      {"threaded byte 2 reads as off", 0, 1, 2, true, false},
  };
  for (const SRebuildCase& c : cases) {
    // Each case gets a fresh log, since each checks counts of 0 or 1.
    m_log = SStateRendererLog();
    CScene& scene = NewScene();
    // The scene starts drawing, so the record's draw mode must replace it.
    scene.SetDrawMode(1);
    scenerecordwriter::SSceneRecord record;
    record.suspended = c.suspended;
    record.drawMode = c.drawMode;
    record.threadedViewBuilding = c.threadedByte;
    ASSERT_TRUE(Load(scene, scenerecordwriter::WriteScene(record))) << c.what;
    EXPECT_EQ(scene.IsSuspended(), c.suspended == 1) << c.what;
    EXPECT_EQ(scene.GetRenderer() != nullptr, c.renderer) << c.what;
    EXPECT_EQ(m_log.builds, c.renderer ? 1 : 0) << c.what;
    EXPECT_EQ(m_log.afterLoadMarks, c.renderer ? 1 : 0) << c.what;
    EXPECT_EQ(scene.IsThreadedViewBuilding(), c.threaded) << c.what;
    if (c.renderer)
      EXPECT_EQ(m_log.threaded, c.threaded) << c.what;
  }
}

TEST_F(SceneState, FailedLoadsAndViewBuildsFailTheRecord) {
  // Captures the error notices the absent model raises.
  testsupport::CNoticeCapture notices;
  scenerecordwriter::SSceneRecord missing;
  missing.slots.resize(1);
  missing.slots[0].instance.kind = CInstance::kPolygonModel;
  missing.slots[0].instance.name = "chara\\nobody";
  CScene& scene = NewScene();
  // A polygon model whose data folder doesn't exist fails the load.
  EXPECT_FALSE(Load(scene, scenerecordwriter::WriteScene(missing)));
  EXPECT_FALSE(notices.Errors().empty());

  scenerecordwriter::SSceneRecord noModel;
  noModel.slots.resize(1);
  noModel.slots[0].instance.kind = CInstance::kMotionModel;
  noModel.slots[0].instance.motionName = "walk";  // no data name: nothing to load
  // A motion name with no model name loads nothing and still succeeds.
  EXPECT_TRUE(Load(NewScene(), scenerecordwriter::WriteScene(noModel)));

  scenerecordwriter::SSceneRecord badMotion;
  badMotion.slots.resize(1);
  badMotion.slots[0].instance.kind = CInstance::kMotionModel;
  badMotion.slots[0].instance.name = "chara\\hero";
  badMotion.slots[0].instance.motionName = "fly";
  // The model loads but its motion "fly" doesn't exist, which fails the record.
  EXPECT_FALSE(Load(NewScene(), scenerecordwriter::WriteScene(badMotion)));

  scenerecordwriter::SSceneRecord drawing;
  drawing.drawMode = 1;
  // A drawing record with BuildViews answering false fails the load.
  m_log.buildResult = false;
  EXPECT_FALSE(Load(NewScene(), scenerecordwriter::WriteScene(drawing)));
}

TEST_F(SceneState, LyingCountsAreRefusedBeforeAnythingIsSizedByThem) {
  using scenerecordwriter::SSceneRecord;
  struct SLyingCase {
    const char* what;
    void (*lie)(SSceneRecord&);
  };
  // Each case breaks one count of a one-slot default record. The cases include counts too large to
  // have data behind them, counts with the top bit set, a light flag with no light record after it
  // and a render-table count of 10. Every load must answer false.
  const SLyingCase cases[] = {
      {"slot count", [](SSceneRecord& r) { r.slotCount = 0x7FFFFFFFu; }},
      {"slot count top bit", [](SSceneRecord& r) { r.slotCount = 0x80000001u; }},
      {"corners", [](SSceneRecord& r) { r.slots[0].instance.cornerCount = 0x20000000u; }},
      {"texture coordinates", [](SSceneRecord& r) { r.slots[0].instance.texCoordCount = 0x40000000u; }},
      {"draw switches", [](SSceneRecord& r) { r.slots[0].instance.drawSwitchCount = 0x40000000u; }},
      {"links top bit", [](SSceneRecord& r) { r.slots[0].instance.linkCount = 0xFFFFFFFFu; }},
      {"debug lines", [](SSceneRecord& r) { r.slots[0].instance.debugLineCount = 0x08000000u; }},
      {"light presence without a record", [](SSceneRecord& r) { r.slots[0].instance.lightPresence = 1; }},
      // 0x20000000 pairs of 8 bytes wrap to 0 in 32 bits.
      {"light pairs", [](SSceneRecord& r) { r.renderOptions.count = 0x20000000u; }},
      {"light pairs past the end", [](SSceneRecord& r) { r.renderOptions.count = 0x7FFFFFFFu; }},
      {"render table", [](SSceneRecord& r) { r.renderTableCount = 10; }},
  };
  for (const SLyingCase& c : cases) {
    SSceneRecord record;
    record.slots.resize(1);
    c.lie(record);
    EXPECT_FALSE(Load(NewScene(), scenerecordwriter::WriteScene(record))) << c.what;
  }
}

TEST_F(SceneState, RecordCutAtEveryByteFailsCleanly) {
  const Bytes saved = Save(FullScene());
  // Every length from 0 up to one byte short must fail, and the scene is popped each round so
  // scenes don't pile up.
  for (size_t size = 0; size < saved.size(); ++size) {
    CScene& scene = NewScene();
    const Bytes cut(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_FALSE(Load(scene, cut)) << size;
    m_scenes.pop_back();
  }
  // The whole record still loads, so each failure above came from the cut alone.
  EXPECT_TRUE(Load(NewScene(), saved));
}

TEST_F(SceneState, LightListReadsOnlyTheSavedKeys) {
  scenerecordwriter::SSceneRecord record;
  // Both pairs use key 4, and the later value 9 is the one kept.
  record.renderOptions.pairs = {{4, 1}, {4, 9}};
  record.renderOptions.ints[0] = 8;
  CScene& scene = NewScene();
  ASSERT_TRUE(Load(scene, scenerecordwriter::WriteScene(record)));
  EXPECT_EQ(scene.renderOptions.values, (std::map<int32_t, int32_t>{{4, 9}}));
  EXPECT_EQ(scene.renderOptions.ints[0], 8);

  // A pair count with its top bit set stands for no pairs.
  record.renderOptions.pairs.clear();
  // Unlike the slot count, whose top bit fails the load, a pair count with its top bit set loads
  // as an empty list.
  record.renderOptions.count = 0x80000003u;
  ASSERT_TRUE(Load(scene, scenerecordwriter::WriteScene(record)));
  EXPECT_TRUE(scene.renderOptions.values.empty());
}

}  // namespace scenestatetest
