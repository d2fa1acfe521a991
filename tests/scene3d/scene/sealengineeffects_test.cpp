// The "SealEngine" particle emitter functions, the easing curve, definition
// texts for cached models and motions and the FBX text, called through the
// dispatcher on instances loaded from written files: the effect fx\spark
// is EX text in the data folder.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/interface.h"
#include "base/workerqueue.h"
#include "scene3d/particles/particleeffect.h"
#include "scene3d/particles/particleeffectview.h"
#include "scene3d/resources/exdefinitionset.h"
#include "scene3d/resources/motiondata.h"
#include "scene3d/resources/polydata.h"
#include "scene3d/resources/resourcemanager.h"
#include "scene3d/scene/fbxexport.h"
#include "tests/scene3d/scene/sealenginemodelscene.h"

namespace sealengine {
namespace {

using namespace sealenginemodeltest;
using sealenginetest::SSlot;

// The library's lookups answered by the fixture's scene, with the resource
// manager and a hook run at every scene lookup.
class CEffectSceneDirectory final : public ISealEngineScenes {
public:
  int32_t GetSceneSlotCount() override { return 1; }
  CScene* FindScene(int32_t) override {
    if (onLookup)
      onLookup();
    return scene;
  }
  CInstanceList* GetInstanceList(CScene& found) override { return &found.GetInstances(); }
  CResourceManager* GetResourceManager() override { return manager; }
  CDetectMapManager* GetDetectMaps(CScene& found) override { return &found.GetDetectMaps(); }
  CGameTextureCache* GetTextureCache() override { return textures; }

  CScene* scene = nullptr;
  CResourceManager* manager = nullptr;
  CGameTextureCache* textures = nullptr;
  std::function<void()> onLookup;
};

// A job that waits until it is let go, then marks itself done.
struct SGatedJob {
  std::mutex lock;
  std::condition_variable opened;
  bool open = false;
  std::atomic<bool> done{false};

  void Open() {
    {
      std::lock_guard<std::mutex> guard(lock);
      open = true;
    }
    opened.notify_all();
  }
  void Run() {
    std::unique_lock<std::mutex> guard(lock);
    opened.wait(guard, [this] { return open; });
    guard.unlock();
    done.store(true);
  }
};

// A sound stand-in the effect holds.
class CEffectSoundToken final : public common::SuicideRefCounter<IInterface> {};

// One emitter "7" from frame 0 to 10, moving from (0, 0, 0) to (10, 0, 0).
std::string SingleEmitterText() {
  return sealdefinitionwriter::CDefinitionText()
      .Line("エミッタリスト * \"7\"")
      .Line("** 個数 = 0")
      .Line("** 位置リスト(int f, int m, float x, float y = 0, float z = 0, float r = 0, float a = 0)")
      .Line("{")
      .Line("  0, 1, 0, 0, 0")
      .Line("  10, 0, 10, 0, 0")
      .Line("}")
      .Build();
}

std::string ScaleText(float scale) { return sealdefinitionwriter::CDefinitionText().Float("スケール", scale).Build(); }

std::string WalkAlphaText() {
  return sealdefinitionwriter::CDefinitionText()
      .Line("モーション追加データ * walk")
      .Line("** \"2\"")
      .Line("*** オブジェクトアルファ乗算カラー = 0.4")
      .Build();
}

class SealEngineEffects : public CSealModelScene {
protected:
  void SetUp() override {
    CSealModelScene::SetUp();
    m_installed.reset();
    m_directory.scene = m_scene.get();
    m_directory.manager = m_manager.get();
    m_directory.textures = m_textures.get();
    m_installed = std::make_unique<CSealEngineScenesScope>(&m_directory);
  }

  CParticleEffect& Effect(int32_t instance) { return *Instance(instance).GetParticleEffect(); }

  // The emitter functions on (instance, emitter), each with fresh
  // variables: which answered true, and whether any variable changed.
  struct SEmitterAnswers {
    bool reload = false, position = false, range = false, emitterSwitch = false, optionA = false, optionB = false;
    bool variablesWritten = false;
  };
  SEmitterAnswers AskEmitter(int32_t instance, int32_t emitter, const std::string& reloadText) {
    SEmitterAnswers a;
    const std::vector<SSlot> position = Floats(3);
    const SSlot first = m_h.NewIntVariable(-7);
    const SSlot last = m_h.NewIntVariable(-7);
    a.reload = CallBool("ReloadParticleEffectText", On(instance).String(reloadText));
    auto args = On(instance).Int(emitter);
    a.position = CallBool("GetEmitterPosition", PassFloats(args, position));
    a.range = CallBool("GetEmitterFrameRange", On(instance).Int(emitter).RefInt(first).RefInt(last));
    a.emitterSwitch = CallBool("SetEmitterSwitch", On(instance).Int(emitter).Int(0).Bool(true));
    a.optionA = CallBool("SetEmitterOptionA", On(instance).Int(emitter).Bool(true));
    a.optionB = CallBool("SetEmitterOptionB", On(instance).Int(emitter).Bool(true));
    a.variablesWritten = Read(position) != std::vector<float>(3, -7.0f) || m_h.ReadSlot(first) != -7 ||
                         m_h.ReadSlot(last) != -7;
    return a;
  }
  static bool AnyTrue(const SEmitterAnswers& a) {
    return a.reload || a.position || a.range || a.emitterSwitch || a.optionA || a.optionB;
  }

  CEffectSceneDirectory m_directory;
};

// Emitter "1": count 1, life 40, keys (1, 2, 3) at frame 5 and (-1, 0, 4)
// at frame 20.  Emitter "2": count 0, keys (0, 10, 0) at frames 2 and 8.
TEST_F(SealEngineEffects, EmitterPositionsAndFrameRangesComeFromTheEffectsKeys) {
  const int32_t spark = Load(CInstance::kParticleEffect, "fx\\spark");
  const struct {
    int32_t emitter;
    float frame;
    std::vector<float> position;
    int32_t first, last;
  } cases[] = {
      {0, 5.0f, {1.0f, 2.0f, 3.0f}, 5, 45},
      {0, 20.0f, {-1.0f, 0.0f, 4.0f}, 5, 45},
      {1, 30.0f, {0.0f, 10.0f, 0.0f}, 2, 8},
  };
  for (const auto& c : cases) {
    Instance(spark).MotionState().frame = c.frame;
    const std::vector<SSlot> position = Floats(3);
    auto args = On(spark).Int(c.emitter);
    EXPECT_TRUE(CallBool("GetEmitterPosition", PassFloats(args, position)));
    EXPECT_EQ(Read(position), c.position) << c.emitter << " at " << c.frame;
    const SSlot first = m_h.NewIntVariable(-7);
    const SSlot last = m_h.NewIntVariable(-7);
    EXPECT_TRUE(CallBool("GetEmitterFrameRange", On(spark).Int(c.emitter).RefInt(first).RefInt(last)));
    EXPECT_EQ(m_h.ReadSlot(first), c.first) << c.emitter;
    EXPECT_EQ(m_h.ReadSlot(last), c.last) << c.emitter;
  }
}

TEST_F(SealEngineEffects, SwitchesAndOptionsAreStoredOnTheNamedEmitterOnly) {
  const int32_t spark = Load(CInstance::kParticleEffect, "fx\\spark");
  const struct {
    int32_t emitter, number;
    bool on, answer;
  } cases[] = {
      {0, 0, true, true},  {0, 10, true, true}, {1, 3, true, true},   {0, 10, false, true},
      {0, 11, true, true},  // outside the switches: nothing stored, still true
      {0, -1, true, true},  {2, 0, true, false}, {-1, 0, true, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CallBool("SetEmitterSwitch", On(spark).Int(c.emitter).Int(c.number).Bool(c.on)), c.answer)
        << c.emitter << " switch " << c.number;
  std::array<uint8_t, CParticleEmitterDef::kSwitchCount> first{};
  first[0] = 1;
  std::array<uint8_t, CParticleEmitterDef::kSwitchCount> second{};
  second[3] = 1;
  EXPECT_EQ(Effect(spark).GetEmitter(0)->switches, first);
  EXPECT_EQ(Effect(spark).GetEmitter(1)->switches, second);

  EXPECT_TRUE(CallBool("SetEmitterOptionA", On(spark).Int(1).Bool(true)));
  EXPECT_TRUE(CallBool("SetEmitterOptionB", On(spark).Int(0).Bool(true)));
  EXPECT_TRUE(CallBool("SetEmitterOptionB", On(spark).Int(0).Bool(false)));
  EXPECT_FALSE(CallBool("SetEmitterOptionA", On(spark).Int(2).Bool(true)));
  EXPECT_FALSE(CallBool("SetEmitterOptionB", On(spark).Int(-1).Bool(true)));
  EXPECT_EQ(Effect(spark).GetEmitter(0)->optionA, 0);
  EXPECT_EQ(Effect(spark).GetEmitter(1)->optionA, 1);
  EXPECT_EQ(Effect(spark).GetEmitter(0)->optionB, 0);
  EXPECT_EQ(Effect(spark).GetEmitter(1)->optionB, 0);
}

TEST_F(SealEngineEffects, WithoutAReadyEffectTheEmitterFunctionsAnswerFalseAndWriteNothing) {
  const int32_t hero = Load(CInstance::kUnmergedMotionModel, "chara\\hero");
  const int32_t empty = Make(CInstance::kParticleEffect);
  for (int32_t instance : {hero, empty, 99, -1}) {
    const SEmitterAnswers a = AskEmitter(instance, 0, SingleEmitterText());
    EXPECT_FALSE(AnyTrue(a)) << instance;
    EXPECT_FALSE(a.variablesWritten) << instance;
  }

  // While the effect loads nothing reaches it: the reload text is not
  // stored either, so the load still reads the folder's definition.
  m_scene->GetInstances().SetThreadLoading(true);
  m_queue.Stop();
  const int32_t loading = Load(CInstance::kParticleEffect, "fx\\spark");
  ASSERT_TRUE(Instance(loading).IsPartLoading(CInstance::kParticlePart));
  const SEmitterAnswers a = AskEmitter(loading, 0, SingleEmitterText());
  EXPECT_FALSE(AnyTrue(a));
  EXPECT_FALSE(a.variablesWritten);
  ASSERT_TRUE(m_queue.Start());
  m_queue.WaitIdle();
  ASSERT_EQ(Effect(loading).GetEmitterCount(), 2);
  EXPECT_EQ(Effect(loading).GetEmitter(0)->switches[0], 0);
  EXPECT_EQ(Effect(loading).GetEmitter(0)->optionA, 0);
}

TEST_F(SealEngineEffects, ReloadingFromTextReplacesTheEmittersAndKeepsTheSound) {
  const int32_t spark = Load(CInstance::kParticleEffect, "fx\\spark");
  Effect(spark).SetSound(common::AdoptInterface(static_cast<IInterface*>(new CEffectSoundToken)).Get());
  IInterface* sound = Effect(spark).GetSound().Get();
  const int32_t generation = Effect(spark).GetGeneration();
  ASSERT_TRUE(CallBool("SetEmitterSwitch", On(spark).Int(0).Int(4).Bool(true)));

  ASSERT_TRUE(CallBool("ReloadParticleEffectText", On(spark).String(SingleEmitterText())));
  ASSERT_EQ(Effect(spark).GetEmitterCount(), 1);
  EXPECT_EQ(Effect(spark).GetEmitter(0)->id, 7);
  EXPECT_EQ(Effect(spark).GetEmitter(0)->switches[4], 0);  // a new emitter starts clear
  EXPECT_EQ(Effect(spark).GetGeneration(), generation + 1);
  EXPECT_EQ(Effect(spark).GetSound().Get(), sound);
  Instance(spark).MotionState().frame = 5.0f;
  const std::vector<SSlot> position = Floats(3);
  auto args = On(spark).Int(0);
  EXPECT_TRUE(CallBool("GetEmitterPosition", PassFloats(args, position)));
  EXPECT_EQ(Read(position), (std::vector<float>{5.0f, 0.0f, 0.0f}));
  const SSlot first = m_h.NewIntVariable(-7);
  const SSlot last = m_h.NewIntVariable(-7);
  EXPECT_FALSE(CallBool("GetEmitterFrameRange", On(spark).Int(1).RefInt(first).RefInt(last)));
  EXPECT_TRUE(CallBool("GetEmitterFrameRange", On(spark).Int(0).RefInt(first).RefInt(last)));
  EXPECT_EQ(m_h.ReadSlot(first), 0);
  EXPECT_EQ(m_h.ReadSlot(last), 10);

  // The text is the stored definition now: the next load reads it.
  const int32_t again = Load(CInstance::kParticleEffect, "fx\\spark");
  EXPECT_EQ(Effect(again).GetEmitterCount(), 1);

  // A text that does not analyse changes nothing.
  {
    testsupport::CNoticeCapture notices;
    EXPECT_FALSE(CallBool("ReloadParticleEffectText", On(spark).String("= = =")));
    CErrorDeferral show;
  }
  EXPECT_EQ(Effect(spark).GetEmitterCount(), 1);
  EXPECT_EQ(Effect(spark).GetGeneration(), generation + 1);

  // Without resource manager there is no definition to replace.
  m_directory.manager = nullptr;
  EXPECT_FALSE(CallBool("ReloadParticleEffectText", On(spark).String(SingleEmitterText())));
}

// Particles keep pointers into their effect's definitions until their view
// sees a new generation: a reload that fails after reading more entries
// than the effect held must leave those definitions where they are.
TEST_F(SealEngineEffects, AFailedReloadLeavesAPlayingViewsDefinitionsInPlace) {
  const int32_t spark = Load(CInstance::kParticleEffect, "fx\\spark");
  CParticleEffect& effect = Effect(spark);
  CParticleEffectView view;
  ASSERT_TRUE(view.Setup(effect, nullptr, nullptr, nullptr));
  view.SetEnabled(true);
  SParticleScene scene;
  scene.effect = &effect;
  const auto play = [&](float frame) {
    scene.frame = frame;
    return view.Advance(frame, scene) && view.Build(scene, SParticleCamera());
  };
  ASSERT_TRUE(play(6.0f));
  const int32_t generation = effect.GetGeneration();
  const CParticleEmitterDef* first = effect.GetEmitter(0);
  sealdefinitionwriter::CDefinitionText text;
  text.Line("エミッタリスト * \"11\"").Line("** 個数 = 1");
  for (const char* name : {"12", "13", "14", "15", "ab"})
    text.Line(std::string("* \"") + name + "\"").Line("** 個数 = 1");
  EXPECT_FALSE(CallBool("ReloadParticleEffectText", On(spark).String(text.Build())));
  // The view sees the same generation and plays on over the definitions it
  // was built on (the sanitizers watch its particles read them).
  EXPECT_EQ(view.GetEffectGeneration(), effect.GetGeneration());
  EXPECT_TRUE(play(7.0f));
  EXPECT_TRUE(play(12.0f));
  EXPECT_FALSE(view.GetEmitterInstances()[0]->particles.empty());
  EXPECT_EQ(effect.GetGeneration(), generation);
  ASSERT_EQ(effect.GetEmitterCount(), 2);
  EXPECT_EQ(effect.GetEmitter(0), first);
  EXPECT_EQ(first->id, 1);
}

// The worker may be reading the effect's emitters, or the definition being
// replaced: the functions that replace a definition return only after every
// job queued before them has run.
TEST_F(SealEngineEffects, DefinitionTextsWaitUntilTheWorkerIsIdle) {
  const int32_t spark = Load(CInstance::kParticleEffect, "fx\\spark");
  (void)Load(CInstance::kUnmergedMotionModel, "chara\\hero");
  const std::vector<std::pair<std::string, std::function<bool()>>> calls = {
      {"ReloadParticleEffectText",
       [&] { return CallBool("ReloadParticleEffectText", On(spark).String(SingleEmitterText())); }},
      {"ApplyModelDefinitionText",
       [&] { return CallBool("ApplyModelDefinitionText", m_h.Args().String("chara\\hero").String(ScaleText(2))); }},
      {"ApplyMotionDefinitionText",
       [&] {
         return CallBool("ApplyMotionDefinitionText",
                         m_h.Args().String("chara\\hero").String("walk").String(WalkAlphaText()));
       }},
  };
  for (const auto& [name, call] : calls) {
    SGatedJob job;
    ASSERT_TRUE(m_queue.Push(thread::MakeWorkerThread([&job] { job.Run(); })));
    // The job is let go once the call has begun.
    m_directory.onLookup = [&job] { job.Open(); };
    (void)call();
    m_directory.onLookup = nullptr;
    EXPECT_TRUE(job.done.load()) << name;
    job.Open();
    m_queue.WaitIdle();
  }
}

TEST_F(SealEngineEffects, DefinitionTextsReapplyToCachedModelsAndMotionsAndStayStored) {
  const int32_t hero = PosedHero();
  const common::CInterfacePtr<CPolyData> model = m_manager->GetPolyDataCache().Find("chara\\hero");
  const common::CInterfacePtr<CMotionData> walk = m_manager->GetMotionCache().Find("chara\\hero/walk");
  ASSERT_TRUE(model && walk);
  ASSERT_EQ(Instance(hero).GetModel(), model.Get());

  EXPECT_TRUE(CallBool("ApplyModelDefinitionText", m_h.Args().String("chara\\hero").String(ScaleText(3))));
  EXPECT_EQ(model->scale, 3.0f);
  EXPECT_TRUE(CallBool("ApplyMotionDefinitionText",
                       m_h.Args().String("chara\\hero").String("walk").String(WalkAlphaText())));
  ASSERT_EQ(walk->objectAlpha.size(), 1u);
  EXPECT_EQ(walk->objectAlpha[0].value, 0.4f);

  // Not cached: false, yet the text is the definition the next load reads.
  EXPECT_FALSE(CallBool("ApplyModelDefinitionText", m_h.Args().String("chara\\bare").String(ScaleText(5))));
  const int32_t bare = Load(CInstance::kUnmergedPolygonModel, "chara\\bare");
  ASSERT_NE(Instance(bare).GetModel(), nullptr);
  EXPECT_EQ(Instance(bare).GetModel()->scale, 5.0f);
  EXPECT_FALSE(CallBool("ApplyMotionDefinitionText",
                        m_h.Args().String("chara\\hero").String("run").String(WalkAlphaText())));

  {
    testsupport::CNoticeCapture notices;  // the analyser reports the bad text
    EXPECT_FALSE(CallBool("ApplyModelDefinitionText", m_h.Args().String("chara\\hero").String("= = =")));
    EXPECT_FALSE(
        CallBool("ApplyMotionDefinitionText", m_h.Args().String("chara\\hero").String("walk").String("= = =")));
    CErrorDeferral show;
  }
  EXPECT_EQ(model->scale, 3.0f);

  m_directory.manager = nullptr;
  EXPECT_FALSE(CallBool("ApplyModelDefinitionText", m_h.Args().String("chara\\hero").String(ScaleText(4))));
  EXPECT_FALSE(CallBool("ApplyMotionDefinitionText",
                        m_h.Args().String("chara\\hero").String("walk").String(WalkAlphaText())));
  EXPECT_EQ(model->scale, 3.0f);
}

TEST_F(SealEngineEffects, TheCurveEasesFromZeroToOne) {
  const struct {
    float x1, y1, x2, y2, t, expected, tolerance;
  } cases[] = {
      // no control points: t itself, also outside 0 to 1
      {0.0f, 0.0f, 0.0f, 0.0f, 0.3f, 0.3f, 0.0f},
      {0.0f, 0.0f, 0.0f, 0.0f, 2.5f, 2.5f, 0.0f},
      {0.0f, 0.0f, 0.0f, 0.0f, -1.0f, -1.0f, 0.0f},
      // the ends of any curve
      {0.25f, 0.1f, 0.25f, 1.0f, 0.0f, 0.0f, 0.0f},
      {0.25f, 0.1f, 0.25f, 1.0f, 1.0f, 1.0f, 0.0f},
      // y equal to x, and a curve symmetric about its middle
      {0.0f, 0.0f, 1.0f, 1.0f, 0.7f, 0.7f, 1e-3f},
      {0.42f, 0.0f, 0.58f, 1.0f, 0.5f, 0.5f, 1e-3f},
      // x = t^3, y = 1 - (1 - t)^3: far ahead of its input
      {0.0f, 1.0f, 0.0f, 1.0f, 0.25f, 0.9493f, 1e-3f},
  };
  for (const auto& c : cases) {
    const float value =
        CallFloat("EvaluateCurve", m_h.Args().Float(c.x1).Float(c.y1).Float(c.x2).Float(c.y2).Float(c.t));
    EXPECT_NEAR(value, c.expected, c.tolerance) << c.x1 << " " << c.y1 << " " << c.x2 << " " << c.y2 << " t " << c.t;
  }
}

TEST_F(SealEngineEffects, TheFbxTextIsTheInstancesExport) {
  const int32_t hero = PosedHero();
  Instance(hero).SetPosition(1.0f, 2.0f, 3.0f);
  const qeb43vm::CHLLValue result = Call("ExportFBX", On(hero));
  const std::string text = m_h.ResultText(result);
  EXPECT_EQ(text, MakeInstanceFbxText(Instance(hero), hero));
  EXPECT_EQ(text.rfind("; FBX 7.4.0 project file", 0), 0u);

  const int32_t spark = Load(CInstance::kParticleEffect, "fx\\spark");
  m_scene->GetInstances().SetThreadLoading(true);
  m_queue.Stop();
  const int32_t loading = Load(CInstance::kUnmergedPolygonModel, "chara\\bare");
  for (int32_t instance : {spark, loading, 99, -1})
    EXPECT_EQ(m_h.ResultText(Call("ExportFBX", On(instance))), "") << instance;
}

}  // namespace
}  // namespace sealengine
