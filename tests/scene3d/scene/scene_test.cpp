// The 3D scene with a stepped timer and a scripted renderer: defaults, the
// model step's timing, failed view builds and draws, draw modes, suspend
// and resume, the projection and the pixel/world conversions.
#include "scene3d/scene/scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/sjis.h"
#include "interfaces/imainsystem.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/resources/gametexture.h"
#include "scene3d/resources/resourcemanager.h"
#include "tests/support/notices.h"

namespace scenetest {

// Each test writes time before calling BuildModel, and that value becomes the scene's reading, so
// every step's elapsed milliseconds is chosen exactly.
class CSteppedTimer final : public ITimer {
public:
  int GetTime() override { return time; }
  int time = 0;
};

// What the scripted renderer does, shared with the test after the scene
// took the renderer.
struct SRendererScript {
  // initResult is what Init returns; the draw-mode and resume tests set it false to see how the
  // scene treats a renderer that fails its start.
  bool initResult = true;
  bool buildResult = true;
  bool renderResult = true;
  bool viewsLoading = false;
  bool workPending = false;
  bool viewsMatch = true;
  // made counts constructions and alive counts constructions minus destructions, so an alive of 0
  // shows that every renderer the scene made has been destroyed, as after Suspend or Shutdown.
  int made = 0;
  int alive = 0;
  // builds and renders count BuildViews and Render calls, so a test can tell whether the scene
  // reached the renderer at all, e.g. renders stays 1 after a failed draw while builds keeps
  // growing.
  int builds = 0;
  int renders = 0;
  int deviceReleases = 0;
  bool threaded = false;
  // lastElapsed starts at -1, which no BuildViews call passes in these tests, so a change shows a
  // build happened; each call overwrites it with the elapsed it received.
  int32_t lastElapsed = -1;
};

// Every override answers from or records into the shared script, so the test steers and watches a
// renderer it never owns; the scene gets it through the factory that SetUp installs.
class CScriptedRenderer final : public sealengine::CRenderer {
public:
  // Only a reference is kept: m_script is declared before m_scene and TearDown resets the scene
  // first, so the script outlives every renderer.
  explicit CScriptedRenderer(SRendererScript& script) : m_script(script) {
    ++m_script.made;
    ++m_script.alive;
  }
  ~CScriptedRenderer() override { --m_script.alive; }
  void SetThreadedViewBuilding(bool on) override { m_script.threaded = on; }
  bool Init(sealengine::CScene&, IGraphEngine*) override { return m_script.initResult; }
  // Only elapsed is recorded; the instance list, queue, caches and manager are ignored.
  bool BuildViews(sealengine::CInstanceList&, int32_t elapsed, thread::CWorkerQueue*, sealengine::CGameTextureCache*,
                  sealengine::CResourceManager*) override {
    ++m_script.builds;
    m_script.lastElapsed = elapsed;
    return m_script.buildResult;
  }
  bool Render() override {
    ++m_script.renders;
    return m_script.renderResult;
  }
  void ReleaseDeviceObjects() override { ++m_script.deviceReleases; }
  bool AreViewsLoading() const override { return m_script.viewsLoading; }
  bool IsWorkPending() const override { return m_script.workPending; }
  bool ViewsMatchInstances(const sealengine::CInstanceList&) const override { return m_script.viewsMatch; }

private:
  SRendererScript& m_script;
};

class Scene3D : public ::testing::Test {
protected:
  // The factory is installed and the queue started before the scene is made, since the scene is
  // handed the queue and every positive draw mode builds its renderer through the factory.
  void SetUp() override {
    {
      // The capture outlives the deferral inside this block, so whatever the deferral lets out as
      // the block ends goes into the capture and is dropped with it.
      testsupport::CNoticeCapture discard;
      sealengine::CErrorDeferral flush;  // drop messages of earlier tests
    }
    sealengine::SetRendererFactory([this] { return std::make_unique<CScriptedRenderer>(m_script); });
    ASSERT_TRUE(m_queue.Start());
    m_manager = std::make_unique<sealengine::CResourceManager>(nullptr, nullptr, nullptr, nullptr, false);
    ASSERT_TRUE(m_manager->Init("nowhere"));
    m_textures = std::make_unique<sealengine::CGameTextureCache>(*m_manager);
    m_scene = std::make_unique<sealengine::CScene>(&m_timer, nullptr, m_textures.get(), m_manager.get(), &m_queue);
  }
  // The scene goes first, while the queue it was given is still running; clearing the factory
  // keeps a later test from reaching this fixture's script.
  void TearDown() override {
    m_scene.reset();
    m_queue.Stop();
    sealengine::SetRendererFactory(nullptr);
  }

  // Holds the worker inside a job until Release.
  void BlockWorker() {
    // A fresh promise each call, because a promise can be satisfied only once; the shared future
    // lets the job hold a copy of the gate.
    m_release = std::promise<void>();
    std::shared_future<void> gate = m_release.get_future().share();
    // entered lives on this stack frame and the job uses it by reference; inside.wait() returns
    // only after the job's set_value, its last use of entered.
    std::promise<void> entered;
    std::future<void> inside = entered.get_future();
    m_queue.Push(thread::MakeWorkerThread([gate, &entered] {
      entered.set_value();
      gate.wait();
    }));
    // Once this returns the job has started and holds the worker until ReleaseWorker opens the
    // gate.
    inside.wait();
  }
  // After opening the gate it waits for the queue to go idle, so jobs queued behind the blocker,
  // such as an instance load, have finished before the test checks them.
  void ReleaseWorker() {
    m_release.set_value();
    m_queue.WaitIdle();
  }
  // A particle-effect instance whose load waits on the blocked worker.
  int32_t StartBlockedLoad() {
    // The worker is blocked first so the load queues behind it and the instance stays loading,
    // which is what makes Suspend and Resume refuse in the tests below.
    BlockWorker();
    const int32_t number = m_scene->GetInstances().CreateInstance(&m_scene->GetDetectMaps());
    m_scene->GetInstance(number)->SetKind(sealengine::CInstance::kParticleEffect);
    EXPECT_TRUE(m_scene->LoadInstance(number, "fx\\fire"));
    EXPECT_TRUE(m_scene->GetInstance(number)->IsLoading());
    return number;
  }

  SRendererScript m_script;
  CSteppedTimer m_timer;
  thread::CWorkerQueue m_queue;
  std::unique_ptr<sealengine::CResourceManager> m_manager;
  std::unique_ptr<sealengine::CGameTextureCache> m_textures;
  std::unique_ptr<sealengine::CScene> m_scene;
  // Set by ReleaseWorker, or from another thread in the shutdown test; BlockWorker replaces it
  // each time.
  std::promise<void> m_release;
};

TEST_F(Scene3D, StartsWithItsDefaults) {
  const sealengine::CScene& scene = *m_scene;
  EXPECT_EQ(scene.GetDrawMode(), 0);
  // No renderer exists at draw mode 0; the draw-mode test shows a positive mode making one.
  EXPECT_EQ(scene.GetRenderer(), nullptr);
  EXPECT_TRUE(scene.IsDrawingOn());
  EXPECT_TRUE(scene.IsThreadedViewBuilding());
  EXPECT_FALSE(scene.IsSuspended());
  EXPECT_EQ(scene.rate, 1);
  EXPECT_EQ(scene.GetLastTime(), 0u);
  EXPECT_EQ(scene.GetElapsed(), 0);
  EXPECT_TRUE(scene.GetInstances().IsThreadLoading());
  EXPECT_EQ(scene.GetInstances().GetSlotCount(), 0);

  EXPECT_EQ(scene.camera.position.x, 0.0f);
  EXPECT_EQ(scene.camera.yaw, 0.0f);
  EXPECT_EQ(scene.camera.pitch, 0.0f);
  EXPECT_EQ(scene.postEffect, sealengine::CDofSettings());

  EXPECT_EQ(scene.shadow, sealengine::CShadowSettings());

  EXPECT_EQ(scene.render.mode, 0);
  EXPECT_EQ(scene.render.value1, 1.0f);
  EXPECT_EQ(scene.render.value2, 10.0f);
  EXPECT_EQ(scene.render.colour, (std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(scene.render.value3, 1.0f);
  EXPECT_EQ(scene.render.value4, 0.02f);
  EXPECT_EQ(scene.render.value5, 0.0f);
  EXPECT_EQ(scene.render.vector, (std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f}));

  EXPECT_EQ(scene.viewport.position.x, 0);
  EXPECT_EQ(scene.viewport.size.width, 1280);
  EXPECT_EQ(scene.viewport.size.height, 720);
  EXPECT_EQ(scene.projection.width, 1280);
  EXPECT_EQ(scene.projection.height, 720);
  EXPECT_EQ(scene.projection.nearZ, 10.0f);
  EXPECT_EQ(scene.projection.farZ, 70.0f);
  EXPECT_EQ(scene.projection.fieldOfView, 45.0f);

  EXPECT_EQ(scene.renderOptions, sealengine::CRenderOptions());
  EXPECT_EQ(scene.renderOptionA, 0);
  EXPECT_EQ(scene.renderSwitches, (std::array<int32_t, 7>{}));
  EXPECT_EQ(scene.renderOptionB, 0);
  EXPECT_EQ(scene.renderOptionC, 1);
  ASSERT_NE(scene.lightParams, nullptr);
  EXPECT_EQ(scene.renderTable, std::vector<uint32_t>(9, 0));
}

// Elapsed is 1 on the first step and when the timer has not moved, otherwise the difference from
// the last reading capped at 100: 500 then 520 gives 20, and 5000 after 5620 wraps to a huge
// unsigned difference that the cap turns into 100.
TEST_F(Scene3D, ModelStepCountsOneMillisecondFirstAndCapsLongGapsAtOneHundred) {
  struct SStep {
    int time;
    int32_t elapsed;
  };
  const SStep steps[] = {
      {500, 1},    // the first step
      {500, 1},    // the timer did not move
      {520, 20},   //
      {620, 100},  // exactly the cap
      {5620, 100}, // a gap of five seconds
      {5000, 100}, // the timer ran backwards: a huge unsigned difference
      {5001, 1},
  };
  // The last time always records the new reading, even when the elapsed was capped or the timer
  // ran backwards.
  for (const SStep& step : steps) {
    m_timer.time = step.time;
    EXPECT_TRUE(m_scene->BuildModel()) << step.time;
    EXPECT_EQ(m_scene->GetElapsed(), step.elapsed) << step.time;
    EXPECT_EQ(m_scene->GetLastTime(), static_cast<uint32_t>(step.time));
  }
  // Wrapping of the unsigned timer value.
  EXPECT_EQ(sealengine::ModelStepMilliseconds(0xFFFFFFF0u, 0x10u), 32);
  // The first argument is the last time and the second the new one: 0xFFFFFFF0 to 0x10 wraps to
  // 0x20, which is 32, while a last time of 0 counts as a first step and gives 1 whatever the new
  // reading.
  EXPECT_EQ(sealengine::ModelStepMilliseconds(0, 12345), 1);
}

// After one failed Render the scene reports a single error and turns drawing off; later draws
// answer true without calling the renderer, while view builds go on.
TEST_F(Scene3D, AFailedDrawIsReportedOnceAndTheSceneDrawsNoMore) {
  testsupport::CNoticeCapture capture;
  ASSERT_TRUE(m_scene->SetDrawMode(1));
  m_script.renderResult = false;
  EXPECT_FALSE(m_scene->Draw());
  EXPECT_FALSE(m_scene->IsDrawingOn());
  EXPECT_EQ(capture.Errors(), std::vector<std::string>{"ビューの描画に失敗しました\n"});

  m_script.renderResult = true;
  // Each frame builds a view and draws, yet renders stays at the one failed call.
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_TRUE(m_scene->BuildView());
    EXPECT_TRUE(m_scene->Draw());
  }
  EXPECT_EQ(m_script.renders, 1);
  EXPECT_EQ(m_script.builds, 3) << "views are still built";
  EXPECT_EQ(capture.Errors().size(), 1u);
}

// Unlike a failed draw, a failed build is reported on every call and leaves drawing on.
TEST_F(Scene3D, AFailedViewBuildIsReportedEachFrameAndHandsTheElapsedTime) {
  testsupport::CNoticeCapture capture;
  // Draw mode 0: nothing is built.
  EXPECT_TRUE(m_scene->BuildView());
  // At draw mode 0 BuildView answers true without asking any renderer.
  EXPECT_EQ(m_script.builds, 0);

  m_scene->SetDrawMode(2);
  m_timer.time = 100;
  m_scene->BuildModel();
  m_timer.time = 133;
  m_scene->BuildModel();
  m_script.buildResult = false;
  EXPECT_FALSE(m_scene->BuildView());
  EXPECT_FALSE(m_scene->BuildView());
  // The model step handed to BuildViews is 133 - 100 = 33 milliseconds.
  EXPECT_EQ(m_script.lastElapsed, 33);
  EXPECT_EQ(capture.Errors(), (std::vector<std::string>{"ビューのビルドに失敗しました\n", "ビューのビルドに失敗しました\n"}));
  EXPECT_TRUE(m_scene->IsDrawingOn());
}

TEST_F(Scene3D, DrawModeMakesAndDropsTheRenderer) {
  m_scene->SetThreadedViewBuilding(false);
  EXPECT_TRUE(m_scene->SetDrawMode(1));
  ASSERT_NE(m_scene->GetRenderer(), nullptr);
  EXPECT_FALSE(m_script.threaded);
  EXPECT_TRUE(m_scene->SetDrawMode(3));
  EXPECT_EQ(m_script.made, 1) << "a second positive mode keeps the renderer";
  EXPECT_EQ(m_scene->GetDrawMode(), 3);
  // A negative mode drops the renderer and is still stored as the mode.
  EXPECT_TRUE(m_scene->SetDrawMode(-1));
  EXPECT_EQ(m_scene->GetRenderer(), nullptr);
  EXPECT_EQ(m_scene->GetDrawMode(), -1);

  // A renderer that fails its start is kept, and the mode answers true.
  m_script.initResult = false;
  // Init fails, yet the renderer stays and SetDrawMode answers true; CreateRenderer then answers
  // true without making another, so made is 2, one for each positive mode set after a drop.
  EXPECT_TRUE(m_scene->SetDrawMode(1));
  EXPECT_NE(m_scene->GetRenderer(), nullptr);
  EXPECT_TRUE(m_scene->CreateRenderer()) << "one exists";
  EXPECT_EQ(m_script.made, 2);
}

TEST_F(Scene3D, DetachingTheGraphEngineDropsDeviceObjectsButKeepsTheRenderer) {
  m_scene->SetDrawMode(1);
  m_scene->DetachGraphEngine();
  // ReleaseDeviceObjects runs once while the renderer object itself stays.
  EXPECT_EQ(m_script.deviceReleases, 1);
  EXPECT_NE(m_scene->GetRenderer(), nullptr);
  EXPECT_EQ(m_scene->GetGraphEngine(), nullptr);
}

TEST_F(Scene3D, BusyTestCountsRendererWorkOnlyWithARenderer) {
  struct SRow {
    const char* name;
    bool viewsLoading, workPending, viewsMatch;
  };
  // Each row changes exactly one of the three answers from the idle ones (not loading, no work,
  // views matching), and each alone makes the scene busy once a renderer exists.
  const SRow rows[] = {
      {"views loading", true, false, true},
      {"work pending", false, true, true},
      {"views do not match", false, false, false},
  };
  for (const SRow& row : rows) {
    m_script.viewsLoading = row.viewsLoading;
    m_script.workPending = row.workPending;
    m_script.viewsMatch = row.viewsMatch;
    // At mode 0 the renderer's answers do not count, so the same script gives not busy.
    m_scene->SetDrawMode(0);
    EXPECT_FALSE(m_scene->IsBusy()) << row.name;
    m_scene->SetDrawMode(1);
    EXPECT_TRUE(m_scene->IsBusy()) << row.name;
  }
}

TEST_F(Scene3D, SuspendWhileAnInstanceLoadsFailsAndKeepsTheRenderer) {
  testsupport::CNoticeCapture capture;
  m_scene->SetDrawMode(1);
  const int32_t number = StartBlockedLoad();
  // The script is idle here, so the busy answer comes from the instance still loading.
  EXPECT_TRUE(m_scene->IsBusy());
  EXPECT_FALSE(m_scene->Suspend());
  EXPECT_FALSE(m_scene->IsSuspended());
  EXPECT_NE(m_scene->GetRenderer(), nullptr);
  EXPECT_EQ(capture.Errors(), std::vector<std::string>{"スレッドローディング中はサスペンドできません"});
  ReleaseWorker();
  // ReleaseWorker waited for the queue, so the particle part has finished loading and Suspend can
  // go ahead, destroying the renderer.
  EXPECT_FALSE(m_scene->GetInstance(number)->IsPartLoading(sealengine::CInstance::kParticlePart));
  EXPECT_TRUE(m_scene->Suspend());
  EXPECT_EQ(m_scene->GetRenderer(), nullptr);
}

TEST_F(Scene3D, SuspendedSceneStoresModesAndResumeStartsTheClockAgain) {
  testsupport::CNoticeCapture capture;
  m_scene->SetDrawMode(1);
  m_timer.time = 1000;
  m_scene->BuildModel();
  EXPECT_TRUE(m_scene->Suspend());
  // Suspending twice answers true the second time too.
  EXPECT_TRUE(m_scene->Suspend()) << "already suspended";
  EXPECT_EQ(m_script.alive, 0);

  // While suspended: no renderer is made, builds and draws do nothing, the
  // model step still runs.
  EXPECT_TRUE(m_scene->SetDrawMode(2));
  // The mode is stored while suspended, but no renderer is made until Resume.
  EXPECT_EQ(m_scene->GetDrawMode(), 2);
  EXPECT_EQ(m_scene->GetRenderer(), nullptr);
  EXPECT_TRUE(m_scene->BuildView());
  EXPECT_TRUE(m_scene->Draw());
  m_timer.time = 1040;
  m_scene->BuildModel();
  // The model step still runs: 1040 - 1000 gives 40.
  EXPECT_EQ(m_scene->GetElapsed(), 40);

  // A renderer that cannot start keeps the scene suspended.
  m_script.initResult = false;
  // Resume makes a renderer from the stored mode; with Init failing it answers false with an error
  // and the scene stays suspended.
  EXPECT_FALSE(m_scene->Resume());
  EXPECT_TRUE(m_scene->IsSuspended());
  EXPECT_EQ(capture.Errors(), std::vector<std::string>{"レジュームでのDirect3Dオブジェクト作成に失敗しました"});

  m_script.initResult = true;
  EXPECT_TRUE(m_scene->Resume());
  EXPECT_FALSE(m_scene->IsSuspended());
  EXPECT_NE(m_scene->GetRenderer(), nullptr);
  // Resume on a running scene answers true and does nothing more.
  EXPECT_TRUE(m_scene->Resume()) << "not suspended";
  m_timer.time = 9000;
  m_scene->BuildModel();
  // 9000 after 1040 would be capped at 100, but Resume restarted the clock, so this counts as a
  // first step of 1.
  EXPECT_EQ(m_scene->GetElapsed(), 1) << "the first step after a resume";
}

TEST_F(Scene3D, ResumeWhileBusyFailsAndAModeOfZeroResumesWithoutARenderer) {
  testsupport::CNoticeCapture capture;
  EXPECT_TRUE(m_scene->Suspend());
  StartBlockedLoad();
  // Busy is checked before the renderer: the blocked load makes Resume fail even at mode 0.
  EXPECT_FALSE(m_scene->Resume());
  EXPECT_TRUE(m_scene->IsSuspended());
  EXPECT_EQ(capture.Errors(), std::vector<std::string>{"スレッドローディング中はレジュームできません"});
  ReleaseWorker();
  EXPECT_TRUE(m_scene->Resume());
  EXPECT_EQ(m_scene->GetRenderer(), nullptr);
  // Suspend and Resume both ran at mode 0, so the factory was never called.
  EXPECT_EQ(m_script.made, 0);
}

TEST_F(Scene3D, InstanceOperationsRefuseBadNumbers) {
  const int32_t number = m_scene->GetInstances().CreateInstance(&m_scene->GetDetectMaps());
  // number + 1 is the next slot number, not yet made, and 1000 lies far past the table; both are
  // refused like -1.
  for (int32_t bad : {-1, number + 1, 1000}) {
    EXPECT_FALSE(m_scene->LoadInstance(bad, "a")) << bad;
    EXPECT_FALSE(m_scene->LoadMotion(bad, "walk")) << bad;
    EXPECT_FALSE(m_scene->LoadNextMotion(bad, "walk")) << bad;
    EXPECT_FALSE(m_scene->ExistsMotion(bad, "walk")) << bad;
    math3d::S3D hit;
    EXPECT_FALSE(m_scene->PickInstance(bad, 10, 10, hit)) << bad;
  }
  // A batch skips the bad numbers.
  EXPECT_TRUE(m_scene->LoadInstances({{-1, "x"}, {number, "y"}, {7, "z"}}));
  // Loads run on the worker queue, so the name is only checked once the queue has gone idle.
  m_queue.WaitIdle();
  EXPECT_EQ(m_scene->GetInstance(number)->GetName(), "y");
}

TEST_F(Scene3D, ShutDownSceneLetsGoOfTheSharedObjects) {
  StartBlockedLoad();
  m_scene->SetDrawMode(1);
  // The queued load is cancelled or waited out; nothing is left to run on
  // the scene afterwards.
  std::thread releaser([this] { m_release.set_value(); });
  // Shutdown runs here while the other thread opens the gate, so a Shutdown that waits for the
  // queued load does not wait forever.
  m_scene->Shutdown();
  releaser.join();
  EXPECT_EQ(m_scene->GetInstances().GetSlotCount(), 0);
  EXPECT_EQ(m_script.alive, 0);
  m_timer.time = 77;
  EXPECT_TRUE(m_scene->BuildModel());
  // BuildModel still answers true but no longer reads the timer, so the last time stays 0.
  EXPECT_EQ(m_scene->GetLastTime(), 0u) << "no timer any more";
  // After shutdown even an empty batch is refused.
  EXPECT_FALSE(m_scene->LoadInstances({}));
}

// ===========================================================================
// Projection and conversions
// ===========================================================================

TEST(SceneProjection, OrthographicAndDegenerateProjections) {
  struct SRow {
    const char* name;
    int32_t width, height;
    float nearZ, farZ, fov;
    float m00, m11, m22, m32, m23, m33;
  };
  // t is the tangent of half the 45-degree field of view, about 0.414.
  const float t = static_cast<float>(std::tan(45.0 * 0.5 * 3.14159265358979323846 / 180.0));
  // Perspective gives m00 = 1/t, m11 = (width/height)/t, m22 = far/(far - near) = 70/60 and m32 =
  // -far·near/(far - near); when far equals near those two are 0. A field of view of 0 or less is
  // an orthographic zoom: m00 = zoom, m11 = zoom·width/height, m22 = 1/(far - near) and m32 =
  // -near/(far - near), with m11 = 0 for a height of 0.
  const SRow rows[] = {
      {"perspective", 1280, 720, 10.0f, 70.0f, 45.0f, 1.0f / t, 1280.0f / (720.0f * t), 70.0f / 60.0f,
       -70.0f * 10.0f / 60.0f, 1.0f, 0.0f},
      {"perspective, far equals near", 1280, 720, 5.0f, 5.0f, 45.0f, 1.0f / t, 1280.0f / (720.0f * t), 0.0f, 0.0f,
       1.0f, 0.0f},
      {"orthographic zoom 2", 1280, 720, 10.0f, 70.0f, -2.0f, 2.0f, 2.0f * 1280.0f / 720.0f, 1.0f / 60.0f,
       -10.0f / 60.0f, 0.0f, 1.0f},
      {"orthographic zoom 0", 1280, 720, 10.0f, 70.0f, 0.0f, 0.0f, 0.0f, 1.0f / 60.0f, -10.0f / 60.0f, 0.0f, 1.0f},
      {"orthographic, no height", 1280, 0, 10.0f, 70.0f, -1.0f, 1.0f, 0.0f, 1.0f / 60.0f, -10.0f / 60.0f, 0.0f, 1.0f},
  };
  for (const SRow& row : rows) {
    sealengine::SProjection projection;
    projection.Set(row.width, row.height, row.nearZ, row.farZ, row.fov);
    const auto& m = projection.matrix.m;
    EXPECT_FLOAT_EQ(m[0][0], row.m00) << row.name;
    EXPECT_FLOAT_EQ(m[1][1], row.m11) << row.name;
    EXPECT_FLOAT_EQ(m[2][2], row.m22) << row.name;
    EXPECT_FLOAT_EQ(m[3][2], row.m32) << row.name;
    EXPECT_EQ(m[2][3], row.m23) << row.name;
    EXPECT_EQ(m[3][3], row.m33) << row.name;
    EXPECT_EQ(projection.fieldOfView, row.fov) << row.name;
    // A field of view of exactly 0 already counts as orthographic.
    EXPECT_EQ(projection.IsOrthographic(), row.fov <= 0.0f) << row.name;
  }
}

TEST_F(Scene3D, PixelsOutsideTheViewportHaveNoRay) {
  // The 640 x 360 size alone bounds the pixels: x from 0 to 639 and y from 0 to 359, whatever the
  // position.
  m_scene->viewport = common::CRect(100, 50, 640, 360);
  math3d::S3D nearPoint;
  math3d::S3D farPoint;
  for (auto [x, y] : std::vector<std::pair<int32_t, int32_t>>{{640, 10}, {-1, 10}, {10, 360}, {10, -1}})
    EXPECT_FALSE(m_scene->ScreenToRay(x, y, nearPoint, farPoint)) << x << "," << y;
  // The viewport's position is not used.
  EXPECT_TRUE(m_scene->ScreenToRay(0, 0, nearPoint, farPoint));
  EXPECT_TRUE(m_scene->ScreenToRay(639, 359, nearPoint, farPoint));
}

TEST_F(Scene3D, MidpointOfAPixelsRayProjectsBackToThatPixel) {
  // A fixed seed makes the 200 random poses the same on every run.
  std::mt19937 random(71);
  std::uniform_real_distribution<float> position(-50.0f, 50.0f);
  std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
  std::uniform_real_distribution<float> pitch(-80.0f, 80.0f);
  std::uniform_real_distribution<float> fov(20.0f, 120.0f);
  std::uniform_int_distribution<int32_t> size(64, 1920);
  int checked = 0;
  for (int pose = 0; pose < 200; ++pose) {
    const int32_t width = size(random);
    const int32_t height = size(random);
    m_scene->viewport = common::CRect(0, 0, width, height);
    // Near lies between 1 and 6 and far between 100 and 150, so far always stays beyond near.
    m_scene->projection.Set(width, height, 1.0f + std::abs(position(random)) * 0.1f, 100.0f + std::abs(position(random)),
                            fov(random));
    m_scene->camera.position = {position(random), position(random), position(random)};
    m_scene->camera.yaw = angle(random);
    m_scene->camera.pitch = pitch(random);
    // Pixels on the view's first row or column sit exactly on its edge.
    std::uniform_int_distribution<int32_t> px(1, width - 2);
    std::uniform_int_distribution<int32_t> py(1, height - 2);
    for (int pixel = 0; pixel < 10; ++pixel) {
      const int32_t x = px(random);
      const int32_t y = py(random);
      math3d::S3D nearPoint;
      math3d::S3D farPoint;
      ASSERT_TRUE(m_scene->ScreenToRay(x, y, nearPoint, farPoint));
      // The midpoint of the near and far points lies on the pixel's ray, so it must project back
      // onto that pixel.
      const math3d::S3D middle = math3d::Scale(math3d::Add(nearPoint, farPoint), 0.5f);
      int32_t backX = -1;
      int32_t backY = -1;
      ASSERT_TRUE(m_scene->WorldToScreen(middle, backX, backY)) << pose << ": " << x << "," << y;
      // One pixel either way allows for rounding in the two conversions.
      EXPECT_NEAR(backX, x, 1) << pose;
      EXPECT_NEAR(backY, y, 1) << pose;
      ++checked;
    }
  }
  // 200 poses of 10 pixels each; an early ASSERT would leave the count short.
  EXPECT_EQ(checked, 2000);
}

TEST_F(Scene3D, WorldToScreenTakesTheLeftEdgeAndRefusesTheRightEdge) {
  // Orthographic zoom 0.5 over a 400 x 200 view: x = +-2 and y = +-1 are
  // the edges.
  m_scene->viewport = common::CRect(0, 0, 400, 200);
  // With zoom 0.5, m00 = 0.5 and m11 = 0.5·400/200 = 1, so x = 1.5 reaches clip 0.75 and pixel
  // (0.75 + 1)/2·400 = 350, while y = 0.5 reaches pixel (1 - 0.5)/2·200 = 50.
  m_scene->projection.Set(400, 200, 10.0f, 70.0f, -0.5f);
  struct SRow {
    math3d::S3D point;
    bool shown;
    int32_t x, y;
  };
  const SRow rows[] = {
      {{2.0f, 0.0f, 20.0f}, false, 0, 0},    // exactly x = 1
      {{-2.0f, 0.0f, 20.0f}, true, 0, 100},  // exactly x = -1
      {{0.0f, 0.0f, 20.0f}, true, 200, 100},
      {{1.5f, 0.5f, 20.0f}, true, 350, 50},
      {{0.0f, 1.0f, 20.0f}, false, 0, 0},  // exactly y = 1, the top edge
      {{0.0f, 0.0f, 5.0f}, false, 0, 0},   // before the near plane
      {{0.0f, 0.0f, 80.0f}, false, 0, 0},  // beyond the far plane
      {{0.0f, -1.0f, 20.0f}, true, 200, 199},  // exactly y = -1: clamped into the view
  };
  for (const SRow& row : rows) {
    int32_t x = -1;
    int32_t y = -1;
    EXPECT_EQ(m_scene->WorldToScreen(row.point, x, y), row.shown) << row.point.x << "," << row.point.y;
    // The outputs are only compared for points shown; a refused point's pixel is not checked.
    if (row.shown) {
      EXPECT_EQ(x, row.x) << row.point.x;
      EXPECT_EQ(y, row.y) << row.point.y;
    }
  }
}

}  // namespace scenetest
