// Loading scene instances from a 3D data folder, on the worker queue and at
// once: models with collision maps, motions, billboard frames, light
// parameters, particle effects, batches, dropped instances, and a stress run
// of many instances changed while the worker loads them.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/fileimage.h"
#include "base/sjis.h"
#include "base/workerqueue.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/particles/particleeffect.h"
#include "scene3d/resources/gametexture.h"
#include "scene3d/scene/instancejob.h"
#include "scene3d/scene/sceneinstance.h"
#include "tests/scene3d/resources/texturefolder.h"
#include "tests/support/instancedata.h"
#include "tests/support/litpwriter.h"
#include "tests/support/notices.h"
#include "tests/support/sealdefinitionwriter.h"

namespace instancejobtest {

using sealengine::CInstance;
using sealengine::CInstanceList;

// A data folder (debug mode, loose files) with:
//   chara\hero       model, collision object, 2 bones, motions walk and run,
//                    a definition listing "walk" at 0-100 looping 10-20
//   chara\prop       model without collision object or bones
//   light\sun        light parameters
//   fx\fire          particle effect with loop frames
//   fx\tree          billboard frames tree.png, tree[1].png, tree[2].png
//   fx\bush          only bush[1].png
class InstanceJobs : public scene3dtest::CTextureFolder {
protected:
  void SetUp() override {
    CTextureFolder::SetUp();
    {
      testsupport::CNoticeCapture discard;
      sealengine::CErrorDeferral flush;  // drop messages of earlier tests
    }
    PutLoose("chara/hero/hero.pol", instancedata::ModelPol(40.0f, 2, true));
    PutLoose("chara/hero/walk.mot", instancedata::MotionMot(2, 101));
    PutLoose("chara/hero/run.mot", instancedata::MotionMot(2, 30));
    PutLoose("chara/hero/hero.txtex", sealdefinitionwriter::CDefinitionText()
                                          .Line("モーション * walk")
                                          .Line("** フレーム = [0, 100]")
                                          .Line("** ループフレーム = [10, 20]")
                                          .Build());
    PutLoose("chara/prop/prop.pol", instancedata::ModelPol(40.0f, 0, false));
    litpwriter::SLitpRecord light;
    light.values[5] = 0.25f;
    const litpwriter::Bytes litp = litpwriter::Write(light);
    PutLoose("light/sun", std::string(litp.begin(), litp.end()));
    PutLoose("fx/fire/fire.txtex", sealdefinitionwriter::CDefinitionText()
                                       .Line("ループ開始フレーム = 5")
                                       .Line("ループ終了フレーム = 25")
                                       .Line("エミッタリスト * \"1\"")
                                       .Line("** 個数 = 1")
                                       .Line("** 寿命 = [40, 0]")
                                       .Build());
    for (const char* frame : {"fx/tree/tree.png", "fx/tree/tree[1].png", "fx/tree/tree[2].png", "fx/bush/bush[1].png"})
      PutLoose(frame, "png bytes");
    MakeImageManager(true);
    m_textures = std::make_unique<sealengine::CGameTextureCache>(*m_manager);
  }

  void TearDown() override {
    m_list.reset();
    m_queue.reset();
    m_textures.reset();
    m_maps.Clear();
    CTextureFolder::TearDown();
  }

  CInstance& Make(int32_t kind, bool threaded = true) {
    m_list->SetThreadLoading(threaded);
    CInstance& instance = *m_list->GetInstance(m_list->CreateInstance(&m_maps));
    instance.SetKind(kind);
    return instance;
  }
  bool Load(CInstance& instance, const std::string& name) { return instance.Load(name, *m_textures, *m_manager); }
  float HeightAt(float x, float z) {
    float y = -1000.0f;
    return m_maps.GetHeight(x, z, y) ? y : -1000.0f;
  }

  sealengine::CDetectMapManager m_maps;
  std::unique_ptr<thread::CWorkerQueue> m_queue = std::make_unique<thread::CWorkerQueue>();
  std::unique_ptr<sealengine::CGameTextureCache> m_textures;
  std::unique_ptr<CInstanceList> m_list = std::make_unique<CInstanceList>(m_queue.get());
};

TEST_F(InstanceJobs, ModelLoadsOnTheWorkerWithSkeletonCollisionMapAndBaseMatrix) {
  ASSERT_TRUE(m_queue->Start());
  CInstance& hero = Make(CInstance::kMotionModel);
  hero.SetPosition(10, 2, 0);
  ASSERT_TRUE(Load(hero, "chara\\hero"));
  EXPECT_TRUE(Load(hero, "chara\\hero"));  // an unchanged name does nothing
  m_queue->WaitIdle();
  EXPECT_FALSE(hero.IsLoading());
  ASSERT_NE(hero.GetModel(), nullptr);
  EXPECT_EQ(hero.GetBoneCount(), 2);
  EXPECT_EQ(hero.GetSkeleton().GetBones().size(), 2u);
  EXPECT_EQ(hero.GetMaterialCount(), 1);
  std::string material;
  EXPECT_TRUE(hero.GetMaterialName(0, material));
  EXPECT_EQ(material, "mat");
  EXPECT_FALSE(hero.GetMaterialName(1, material));
  EXPECT_NE(hero.GetModelInfoText(), "");
  EXPECT_EQ(hero.GetModelBaseMatrix().m[0][0], hero.GetModel()->scale);
  EXPECT_TRUE(m_maps.HasMap(hero));
  EXPECT_FLOAT_EQ(HeightAt(10.5f, 0.5f), 2.0f);

  // A new position moves the map; the same position again builds nothing
  // (the map removed by hand stays away).
  hero.SetPosition(20, 3, 0);
  EXPECT_FLOAT_EQ(HeightAt(20.5f, 0.5f), 3.0f);
  EXPECT_EQ(HeightAt(10.5f, 0.5f), -1000.0f);
  m_maps.RemoveInstanceMap(hero);
  hero.SetPosition(20, 3, 0);
  EXPECT_FALSE(m_maps.HasMap(hero));
  hero.SetPosition(20, 4, 0);
  EXPECT_TRUE(m_maps.HasMap(hero));

  // Releasing the model drops the map and queues a grid rebuild.
  hero.ReleaseModel();
  EXPECT_FALSE(m_maps.HasMap(hero));
  m_queue->WaitIdle();
  EXPECT_EQ(HeightAt(20.5f, 0.5f), -1000.0f);
  EXPECT_EQ(hero.GetModel(), nullptr);
  EXPECT_EQ(hero.GetModelBaseMatrix().m[0][0], 1.0f);

  // A model without collision objects makes no map; an unmerged kind loads
  // the same file.
  CInstance& prop = Make(CInstance::kUnmergedPolygonModel);
  ASSERT_TRUE(Load(prop, "chara\\prop"));
  m_queue->WaitIdle();
  ASSERT_NE(prop.GetModel(), nullptr);
  EXPECT_FALSE(m_maps.HasMap(prop));
  EXPECT_EQ(prop.GetBoneCount(), 0);
}

TEST_F(InstanceJobs, MissingModelThreadedAnswersTrueAndReportsAtTheNextFrameStep) {
  ASSERT_TRUE(m_queue->Start());
  testsupport::CNoticeCapture capture;
  CInstance& threaded = Make(CInstance::kPolygonModel, true);
  EXPECT_TRUE(Load(threaded, "chara\\ghost"));
  m_queue->WaitIdle();
  EXPECT_TRUE(capture.Errors().empty());
  // The failed load has ended: nothing loads and nothing is shown.
  EXPECT_FALSE(threaded.IsLoading());
  EXPECT_FALSE(m_list->IsLoading());
  EXPECT_EQ(threaded.GetModel(), nullptr);
  EXPECT_EQ(threaded.GetBoneCount(), 0);
  {
    sealengine::CErrorDeferral frameStep;
    m_list->UpdateAll(16.0f, 1.0f);
  }
  ASSERT_EQ(capture.Errors().size(), 1u);
  EXPECT_EQ(capture.Errors()[0], "ポリゴンデータ【 chara\\ghost 】\nの読み込みに失敗しました\n");

  capture.Clear();
  CInstance& direct = Make(CInstance::kPolygonModel, false);
  EXPECT_FALSE(Load(direct, "chara\\ghost"));
  ASSERT_EQ(capture.Errors().size(), 1u);  // at once, outside any frame step
  EXPECT_EQ(capture.Errors()[0], "ポリゴンデータ【 chara\\ghost 】\nの読み込みに失敗しました");
  EXPECT_FALSE(direct.IsLoading());
  EXPECT_EQ(direct.GetModel(), nullptr);

  // The same instances load a model that is there afterwards.
  EXPECT_TRUE(Load(threaded, "chara\\hero"));
  EXPECT_TRUE(Load(direct, "chara\\prop"));
  m_queue->WaitIdle();
  EXPECT_FALSE(m_list->IsLoading());
  EXPECT_NE(threaded.GetModel(), nullptr);
  EXPECT_NE(direct.GetModel(), nullptr);
}

// The worker paused: a next motion still queued is loaded before the swap,
// not dropped from the queue.
TEST_F(InstanceJobs, SwapMotionsFinishesAQueuedLoadFirst) {
  ASSERT_TRUE(m_queue->Start());
  CInstance& hero = Make(CInstance::kMotionModel);
  ASSERT_TRUE(Load(hero, "chara\\hero"));
  ASSERT_TRUE(hero.LoadMotion("run", *m_manager));
  m_queue->WaitIdle();
  m_queue->Stop();
  ASSERT_TRUE(hero.LoadNextMotion("walk", *m_manager));
  ASSERT_TRUE(hero.IsPartLoading(CInstance::kNextMotionPart));
  ASSERT_EQ(m_queue->PendingCount(), 1u);

  hero.SwapMotions();
  EXPECT_FALSE(hero.IsLoading());
  EXPECT_EQ(m_queue->PendingCount(), 0u);
  ASSERT_NE(hero.GetMotionSlot(), nullptr);
  EXPECT_EQ(hero.GetMotionSlot()->GetName(), "walk");
  EXPECT_EQ(hero.MotionState().loopEnd, 20.0f);  // walk's frames came along
  ASSERT_NE(hero.GetNextMotionSlot(), nullptr);
  EXPECT_EQ(hero.GetNextMotionSlot()->GetName(), "run");
  ASSERT_TRUE(m_queue->Start());
  m_queue->WaitIdle();
  EXPECT_EQ(hero.GetMotionSlot()->GetName(), "walk") << "nothing ran a second time";
}

// The model, its motion and the swap in one frame, the worker paused: the
// model's load finishes before the motion's, so the motion-list frames
// reach the swapped state (and are not lost for good while the model still
// waits in the queue).
TEST_F(InstanceJobs, SwapMotionsInTheFrameOfTheModelsLoadKeepsTheMotionsFrames) {
  CInstance& hero = Make(CInstance::kMotionModel);
  ASSERT_TRUE(Load(hero, "chara\\hero"));
  ASSERT_TRUE(hero.LoadMotion("walk", *m_manager));
  ASSERT_EQ(m_queue->PendingCount(), 2u);

  hero.SwapMotions();
  ASSERT_TRUE(m_queue->Start());
  m_queue->WaitIdle();
  {
    sealengine::CErrorDeferral frameStep;
    m_list->UpdateAll(0.0f, 1.0f);
  }
  EXPECT_FALSE(hero.IsLoading());
  ASSERT_NE(hero.GetModel(), nullptr);
  ASSERT_NE(hero.GetNextMotionSlot(), nullptr);
  EXPECT_EQ(hero.GetNextMotionSlot()->GetName(), "walk");
  const sealengine::SMotionPlayState walk = hero.NextMotionState();
  EXPECT_EQ(walk.end, 100.0f);
  EXPECT_EQ(walk.loopStart, 10.0f);
  EXPECT_EQ(walk.loopEnd, 20.0f);
  EXPECT_EQ(hero.GetMotionSlot(), nullptr);
}

TEST_F(InstanceJobs, FailedLightAndEffectLoadsEndTheirLoadingToo) {
  PutLoose("fx/bad/bad.txtex", sealdefinitionwriter::CDefinitionText().Line("エミッタリスト * \"x\"").Build());
  MakeImageManager(true);
  m_textures = std::make_unique<sealengine::CGameTextureCache>(*m_manager);
  ASSERT_TRUE(m_queue->Start());
  testsupport::CNoticeCapture capture;
  CInstance& light = Make(CInstance::kLight);
  CInstance& effect = Make(CInstance::kParticleEffect);
  EXPECT_TRUE(Load(light, "light\\none"));
  EXPECT_TRUE(Load(effect, "fx\\bad"));
  m_queue->WaitIdle();
  EXPECT_FALSE(m_list->IsLoading());
  EXPECT_EQ(light.GetLightParam(), nullptr);
  EXPECT_EQ(effect.GetParticleEffect(), nullptr);
  {
    sealengine::CErrorDeferral frameStep;
    m_list->UpdateAll(16.0f, 1.0f);
  }
  // Both failures are reported, together at the frame step.
  std::string shown;
  for (const std::string& error : capture.Errors())
    shown += error;
  EXPECT_NE(shown.find("ライトパラメータデータ【 light\\none 】"), std::string::npos) << shown;
  EXPECT_NE(shown.find("パーティクルエフェクト【 fx\\bad 】"), std::string::npos) << shown;
}

TEST_F(InstanceJobs, MotionsLoadWithTheirFramesAndPoseTheSkeleton) {
  ASSERT_TRUE(m_queue->Start());
  testsupport::CNoticeCapture capture;
  CInstance& hero = Make(CInstance::kMotionModel);

  // Without a data name a motion cannot load.
  EXPECT_FALSE(hero.LoadMotion("walk", *m_manager));
  EXPECT_FALSE(hero.LoadNextMotion("run", *m_manager));
  ASSERT_EQ(capture.Errors().size(), 2u);
  EXPECT_EQ(capture.Errors()[0], "モーション【 walk 】のロードにおいて、オブジェクトがロードされていませんでした");
  EXPECT_EQ(capture.Errors()[1], "ネクストモーション【 run 】のロードにおいて、オブジェクトがロードされていませんでした");
  capture.Clear();

  ASSERT_TRUE(Load(hero, "chara\\hero"));
  EXPECT_TRUE(hero.ExistsMotion("walk", *m_manager));
  EXPECT_FALSE(hero.ExistsMotion("jump", *m_manager));
  ASSERT_TRUE(hero.LoadMotion("walk", *m_manager));
  ASSERT_TRUE(hero.LoadNextMotion("run", *m_manager));
  m_queue->WaitIdle();
  EXPECT_FALSE(hero.IsLoading());
  ASSERT_NE(hero.GetMotionSlot(), nullptr);
  ASSERT_NE(hero.GetNextMotionSlot(), nullptr);
  // The model's motion list gives walk its range and loop; run has none.
  const sealengine::SMotionPlayState walk = hero.MotionState();
  EXPECT_EQ(walk.end, 100.0f);
  EXPECT_EQ(walk.loopStart, 10.0f);
  EXPECT_EQ(walk.loopEnd, 20.0f);
  EXPECT_EQ(hero.NextMotionState().end, 0.0f);

  hero.MotionState().mode = 2;
  hero.MotionState().frame = 19.0f;
  m_list->UpdateAll(25.0f * 1000.0f / 30.0f, 1.0f);
  EXPECT_NEAR(hero.MotionState().frame, 14.0f, 1e-3f);
  ASSERT_EQ(hero.GetSkeleton().GetMatrices().size(), 2u);
  // Bone 0 of walk moves one unit a frame (scaled by the model's unit).
  const float x14 = hero.GetSkeleton().GetMatrices()[0].m[3][0];
  EXPECT_GT(x14, 0.0f);
  hero.shown = false;  // a hidden instance is not posed
  m_list->UpdateAll(1000.0f / 30.0f, 1.0f);
  EXPECT_EQ(hero.GetSkeleton().GetMatrices()[0].m[3][0], x14);

  // An empty name clears the motion; a missing one reports at once when
  // loading unthreaded.
  EXPECT_TRUE(hero.LoadMotion("", *m_manager));
  EXPECT_EQ(hero.GetMotionSlot(), nullptr);
  EXPECT_EQ(hero.GetMotionName(), "");
  hero.SetThreadLoading(false);
  EXPECT_FALSE(hero.LoadMotion("jump", *m_manager));
  ASSERT_EQ(capture.Errors().size(), 1u);
  EXPECT_EQ(capture.Errors()[0], "モーション【 chara\\hero - jump 】\nの読み込みに失敗しました");
  EXPECT_FALSE(hero.IsLoading());  // a failed motion clears its flag
  EXPECT_TRUE(hero.LoadMotion("walk", *m_manager));
  EXPECT_EQ(hero.MotionState().loopEnd, 20.0f);

  hero.ClearNextMotionState();
  EXPECT_EQ(hero.GetNextMotionSlot(), nullptr);
  EXPECT_EQ(hero.GetNextMotionName(), "run");
  hero.SwapMotions();
  EXPECT_EQ(hero.GetMotionSlot(), nullptr);
  ASSERT_NE(hero.GetNextMotionSlot(), nullptr);
  EXPECT_EQ(hero.NextMotionState().loopEnd, 20.0f);
}

TEST_F(InstanceJobs, BillboardFramesAreCountedAtOnce) {
  CInstance& board = Make(CInstance::kBillboard);
  struct SCase {
    const char* name;
    bool loaded;
    int32_t frames;
  };
  // Each name loads over the previous one without a reset: a failure keeps
  // the count it found.
  for (const SCase& c : {SCase{"fx\\tree", true, 3}, {"fx\\bush", false, 3},
                         {"fx\\none", false, 3}, {"", true, 3}}) {
    EXPECT_EQ(Load(board, c.name), c.loaded) << c.name;
    EXPECT_EQ(board.GetBillboardFrameCount(), c.frames) << c.name;
  }
  EXPECT_TRUE(board.LoadIfChanged("fx\\bush", *m_textures, *m_manager) == false);
  EXPECT_EQ(board.GetBillboardFrameCount(), 0);  // reset first
  EXPECT_EQ(m_queue->PendingCount(), 0u);
}

TEST_F(InstanceJobs, LightParametersLoadAndSave) {
  ASSERT_TRUE(m_queue->Start());
  testsupport::CNoticeCapture capture;
  CInstance& light = Make(CInstance::kLight);
  ASSERT_TRUE(Load(light, "light\\sun"));
  m_queue->WaitIdle();
  ASSERT_NE(light.GetLightParam(), nullptr);
  EXPECT_EQ(light.GetLightParam()->values[5], 0.25f);

  const std::string path = m_game.EngineAt("saved.litp");
  EXPECT_FALSE(light.SaveLightParamFile(""));
  ASSERT_TRUE(light.SaveLightParamFile(path));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(filesystem::ReadFileToVector(path, bytes, 4096));
  fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
  sealengine::SLightParam read;
  ASSERT_TRUE(read.Read(reader));
  EXPECT_EQ(read.values[5], 0.25f);

  // A missing file reports; a new kind-4 instance saves defaults.
  CInstance& other = Make(CInstance::kLight, false);
  EXPECT_FALSE(Load(other, "light\\none"));
  ASSERT_EQ(capture.Errors().size(), 1u);
  EXPECT_EQ(capture.Errors()[0], "ライトパラメータデータ【 light\\none 】\nの読み込みに失敗しました");
  CInstance& fresh = Make(CInstance::kLight);
  EXPECT_TRUE(fresh.SaveLightParamFile(path));
  ASSERT_NE(fresh.GetLightParam(), nullptr);
  CInstance& model = Make(CInstance::kPolygonModel);
  EXPECT_FALSE(model.SaveLightParamFile(path));
}

TEST_F(InstanceJobs, ParticleEffectTakesItsFramesAndTheWaitingPlayMode) {
  ASSERT_TRUE(m_queue->Start());
  CInstance& fire = Make(CInstance::kParticleEffect);
  fire.SetParticlePlayRequest(2);
  ASSERT_TRUE(Load(fire, "fx\\fire"));
  m_queue->WaitIdle();
  const std::shared_ptr<sealengine::CParticleEffect> effect = fire.GetParticleEffect();
  ASSERT_TRUE(effect);
  const sealengine::SMotionPlayState state = fire.MotionState();
  EXPECT_EQ(state.mode, 2);
  EXPECT_EQ(fire.GetParticlePlayRequest(), 0);
  EXPECT_EQ(state.start, static_cast<float>(effect->GetFrameRange().first));
  EXPECT_EQ(state.end, static_cast<float>(effect->GetFrameRange().second));
  EXPECT_GT(state.end, 0.0f);
  EXPECT_EQ(state.loopStart, 5.0f);
  EXPECT_EQ(state.loopEnd, 25.0f);

  // A range already set is kept; the request waits only for a load.
  fire.ClearParticleEffect();
  EXPECT_FALSE(fire.GetParticleEffect());
  fire.MotionState() = {0, 3, 3, 4, 3, 4};
  fire.SetParticlePlayRequest(1);
  fire.SetThreadLoading(false);
  ASSERT_TRUE(Load(fire, "fx\\fire2"));  // no definition: an effect without emitters
  ASSERT_TRUE(fire.GetParticleEffect());
  EXPECT_EQ(fire.MotionState().end, 4.0f);
  EXPECT_EQ(fire.MotionState().mode, 1);
  EXPECT_EQ(fire.GetParticlePlayRequest(), 0);
}

TEST_F(InstanceJobs, BatchesQueueOneTaskPerChangedInstanceAndDroppedTasksNeverRun) {
  // The worker is not started: queued tasks wait.
  const int32_t a = m_list->CreateInstance(&m_maps);
  const int32_t b = m_list->CreateInstance(&m_maps);
  const int32_t c = m_list->CreateInstance(&m_maps);
  for (const int32_t n : {a, b, c})
    m_list->GetInstance(n)->SetKind(CInstance::kPolygonModel);
  m_list->GetInstance(b)->SetThreadLoading(false);
  Load(*m_list->GetInstance(b), "chara\\prop");
  ASSERT_NE(m_list->GetInstance(b)->GetModel(), nullptr);
  m_list->GetInstance(b)->SetThreadLoading(true);

  const size_t queued = sealengine::LoadInstanceBatch(
      *m_list, {{a, "chara\\hero"}, {b, "chara\\prop"}, {99, "chara\\hero"}, {c, "chara\\prop"}}, *m_textures,
      *m_manager);
  EXPECT_EQ(queued, 2u);
  EXPECT_EQ(m_queue->PendingCount(), 2u);
  EXPECT_TRUE(m_list->GetInstance(a)->IsLoading());
  EXPECT_FALSE(m_list->GetInstance(b)->IsLoading());
  EXPECT_NE(m_list->GetInstance(b)->GetModel(), nullptr);

  // Dropping a: its task leaves the queue; c's runs.
  std::weak_ptr<CInstance> dropped = m_list->GetInstance(a);
  m_list->FreeInstance(a);
  EXPECT_TRUE(dropped.expired());
  EXPECT_EQ(m_queue->PendingCount(), 1u);
  ASSERT_TRUE(m_queue->Start());
  m_queue->WaitIdle();
  EXPECT_FALSE(m_list->IsLoading());
  EXPECT_NE(m_list->GetInstance(c)->GetModel(), nullptr);
  EXPECT_FALSE(m_maps.HasMap(*m_list->GetInstance(c)));
  EXPECT_EQ(m_maps.GetMapCount(), 0u);

  // Threaded loading off: a batch starts no load.
  m_list->SetThreadLoading(false);
  EXPECT_EQ(sealengine::LoadInstanceBatch(*m_list, {{c, "chara\\hero"}}, *m_textures, *m_manager), 0u);
  EXPECT_EQ(m_list->GetInstance(c)->GetName(), "chara\\hero");
  EXPECT_EQ(m_list->GetInstance(c)->GetModel(), nullptr);
}

TEST_F(InstanceJobs, ScriptGeometryMakesAModelWithItsCollisionMap) {
  testsupport::CNoticeCapture capture;
  CInstance& made = Make(CInstance::kPolygonModel);
  made.SetPosition(5, 1, 5);
  sealengine::SScriptGeometry geometry;
  geometry.positions = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
  geometry.colours.assign(3, {1, 1, 1, 1});
  geometry.withCollision = true;
  ASSERT_TRUE(made.CreatePolyData(geometry, *m_textures, *m_manager));
  EXPECT_TRUE(m_maps.HasMap(made));
  EXPECT_EQ(made.GetSkeleton().GetBones().size(), 0u);
  geometry.colours.pop_back();
  EXPECT_FALSE(made.CreatePolyData(geometry, *m_textures, *m_manager));
  ASSERT_EQ(capture.Errors().size(), 1u);
  EXPECT_EQ(capture.Errors()[0], "ポリゴンデータの作成に失敗しました");
  EXPECT_FALSE(m_maps.HasMap(made));
}

// 200 instances are made, loaded, re-kinded, moved and dropped at random
// while the worker loads them.  At the end every flag is clear or belongs to
// a failed load, and the grid holds the maps of the instances left, each at
// its last position.
TEST_F(InstanceJobs, StressOfInstancesChangedWhileTheWorkerLoads) {
  ASSERT_TRUE(m_queue->Start());
  testsupport::CNoticeCapture capture;
  std::mt19937 random(1234);
  std::vector<int32_t> numbers;
  for (int i = 0; i < 200; ++i)
    numbers.push_back(m_list->CreateInstance(&m_maps));
  const char* const names[] = {"chara\\hero", "chara\\prop", "chara\\ghost"};
  const int32_t kinds[] = {CInstance::kPolygonModel, CInstance::kMotionModel, CInstance::kLight,
                           CInstance::kParticleEffect, CInstance::kBillboard};
  for (int step = 0; step < 3000; ++step) {
    const int32_t number = numbers[random() % numbers.size()];
    std::shared_ptr<CInstance> instance = m_list->GetInstance(number);
    switch (random() % 7) {
      case 0:
        if (!instance)
          m_list->CreateInstance(&m_maps);
        else
          instance->SetKind(kinds[random() % 5]);
        break;
      case 1:
      case 2:
        if (instance) {
          const int32_t kind = instance->GetKind();
          const std::string name = kind == CInstance::kLight            ? "light\\sun"
                                   : kind == CInstance::kParticleEffect ? "fx\\fire"
                                   : kind == CInstance::kBillboard      ? "fx\\tree"
                                                                        : names[random() % 3];
          instance->LoadIfChanged(name, *m_textures, *m_manager);
        }
        break;
      case 3:
      case 4:
        if (instance)
          instance->SetPosition(static_cast<float>((number + 1) * 4), static_cast<float>(random() % 5),
                                static_cast<float>(random() % 2) * 100.0f);
        break;
      case 5:
        if (instance && instance->GetName() == "chara\\hero")
          instance->LoadMotion(random() % 2 ? "walk" : "run", *m_manager);
        break;
      default:
        m_list->FreeInstance(number);
        break;
    }
    if (step % 100 == 0) {
      sealengine::CErrorDeferral frameStep;
      m_list->UpdateAll(16.0f, 1.0f);
    }
  }
  m_queue->WaitIdle();
  {
    sealengine::CErrorDeferral frameStep;
    m_list->UpdateAll(16.0f, 1.0f);
  }

  size_t maps = 0;
  for (int32_t n = 0; n < m_list->GetSlotCount(); ++n) {
    std::shared_ptr<CInstance> instance = m_list->GetInstance(n);
    if (!instance)
      continue;
    EXPECT_FALSE(instance->IsLoading()) << n;  // failed loads (chara\ghost) end too
    if (CInstance::IsModelKind(instance->GetKind()) && instance->GetName() == "chara\\ghost")
      EXPECT_EQ(instance->GetModel(), nullptr) << n;
    const bool collides = instance->GetModel() && instance->GetModel()->HasCollisionObject();
    EXPECT_EQ(m_maps.HasMap(*instance), collides) << n;
    if (!collides)
      continue;
    ++maps;
    const math3d::S3D position = instance->GetPosition();
    EXPECT_FLOAT_EQ(HeightAt(position.x + 0.5f, position.z + 0.5f), position.y) << n;
  }
  EXPECT_GT(maps, 0u);
  EXPECT_EQ(m_maps.GetMapCount(), maps);
  m_list->Clear();
  m_queue->WaitIdle();
  EXPECT_EQ(m_maps.GetMapCount(), 0u);
  EXPECT_EQ(HeightAt(0.5f, 0.5f), -1000.0f);
}

}  // namespace instancejobtest
