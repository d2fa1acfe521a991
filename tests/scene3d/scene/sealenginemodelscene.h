// A 3D data folder with one scene for the "SealEngine" model, bone and
// query functions, installed as scene 0 of the library, and the files its
// instances load:
//
//   chara\hero   model (hero.pol, hero.txtex) with bones root - spine - head
//                (a chain) and tail (a second root), objects "body",
//                "collision" (material "skin") and "ground" (a height
//                object), "cape(alpha)" (material "cloth"); placed by its
//                definition at scale 2 and offset (1, 2, 3), radius 0.3;
//                motion walk.mot poses the bones 1 m apart: root at the
//                origin, spine and head above it, tail along x
//   chara\bare   the same geometry without bones
//   fx\spark     particle effect: emitter "1" (size 0.5, keys at frames 5
//                and 20) and emitter "2" (size 3, keys at frames 2 and 8)
//   fx\still     particle effect: one emitter without keys
//   light\sun    light parameters whose value 5 is 0.25
//
// Lengths in the files are written so that they read as whole metres.
// Instances are made and loaded through the scene's instance table, at once
// (threaded loading off) unless a test turns it on; the worker queue runs
// from the start.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/workerqueue.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/resources/gametexture.h"
#include "scene3d/scene/scene.h"
#include "scene3d/scene/sceneinstance.h"
#include "scene3d/scene/sealenginelibrary.h"
#include "scene3d/scene/sealenginelibraryscenes.h"
#include "tests/scene3d/resources/texturefolder.h"
#include "tests/scene3d/scene/sealenginecall.h"
#include "tests/support/hllcall.h"
#include "tests/support/litpwriter.h"
#include "tests/support/motwriter.h"
#include "tests/support/notices.h"
#include "tests/support/polwriter.h"
#include "tests/support/sealdefinitionwriter.h"

namespace sealenginemodeltest {

// File units a metre (the readers scale by 0.0254).
inline constexpr float kMetre = 1.0f / 0.0254f;

// The bones of chara\hero, in file order.
inline constexpr int32_t kRootBone = 0;
inline constexpr int32_t kSpineBone = 1;
inline constexpr int32_t kHeadBone = 2;
inline constexpr int32_t kTailBone = 3;

// A square [-half, half]^2 at height y (metres), both windings, its
// vertices weighted to `bone`.
inline polwriter::SObject SealSquare(const std::string& name, int32_t material, float half, float y, int32_t bone) {
  polwriter::SObject object;
  object.name = name;
  object.material = material;
  object.uv1 = {0, 0};
  const float h = half * kMetre;
  for (const auto& [x, z] : {std::pair{-h, -h}, {h, -h}, {-h, h}, {h, h}})
    object.vertices.push_back({x, y * kMetre, z, {{bone, 1.0f}}, {}});
  for (const auto& corners : {std::array{0, 1, 2}, {2, 1, 3}, {2, 1, 0}, {3, 1, 2}}) {
    polwriter::SFace face;
    for (int c = 0; c < 3; ++c)
      face.vertices[c] = corners[size_t(c)];
    object.faces.push_back(face);
  }
  return object;
}

inline std::string SealHeroPol(bool withBones) {
  polwriter::SPolFile file;
  file.materials.push_back({"skin", 0, {}, {}, {}, {}});
  file.materials.push_back({"cloth", 0, {}, {}, {}, {}});
  file.slots.push_back({0, SealSquare("body", 0, 1.0f, 0.0f, 0)});
  file.slots.push_back({0, SealSquare("collision", 0, 1.0f, 0.0f, 0)});
  file.slots.push_back({0, SealSquare("ground", 1, 2.0f, 0.5f, 0)});
  file.slots.push_back({0, SealSquare("cape(alpha)", 1, 0.5f, 0.25f, withBones ? 2 : 0)});
  if (withBones) {
    const struct {
      const char* name;
      int32_t parent;
    } bones[] = {{"root", -1}, {"spine", 0}, {"head", 1}, {"tail", -1}};
    for (int32_t i = 0; i < 4; ++i) {
      polwriter::SBone bone;
      bone.name = bones[i].name;
      bone.id = i;
      bone.parentId = bones[i].parent;
      file.bones.push_back(bone);
    }
  }
  const polwriter::Bytes bytes = polwriter::Write(file);
  return std::string(bytes.begin(), bytes.end());
}

inline std::string SealHeroWalk() {
  motwriter::SMotFile file;
  const struct {
    const char* name;
    int32_t parent;
    float x, y;
  } tracks[] = {{"root", -1, 0.0f, 0.0f}, {"spine", 0, 0.0f, 1.0f}, {"head", 1, 0.0f, 1.0f}, {"tail", -1, 1.0f, 0.0f}};
  for (int32_t i = 0; i < 4; ++i) {
    motwriter::STrack track;
    track.name = tracks[i].name;
    track.id = i;
    track.parentId = tracks[i].parent;
    for (int frame = 0; frame < 2; ++frame) {
      motwriter::SKey key;
      key.x = tracks[i].x * kMetre;
      key.y = tracks[i].y * kMetre;
      track.keys.push_back(key);
    }
    file.tracks.push_back(track);
  }
  const motwriter::Bytes bytes = motwriter::Write(file);
  return std::string(bytes.begin(), bytes.end());
}

class CSealModelScene : public scene3dtest::CTextureFolder {
protected:
  void SetUp() override {
    CTextureFolder::SetUp();
    {
      testsupport::CNoticeCapture discard;
      sealengine::CErrorDeferral flush;  // drop messages of earlier tests
    }
    const std::string heroDefinition = sealdefinitionwriter::CDefinitionText()
                                           .Line("オフセット位置 = [1, 2, 3]")
                                           .Line("スケール = 2")
                                           .Line("影ボーン半径 = 0.3")
                                           .Line("メッシュ追加データ * ground")
                                           .Line("** 高さ当たり判定 = 1")
                                           .Build();
    PutLoose("chara/hero/hero.pol", SealHeroPol(true));
    PutLoose("chara/hero/hero.txtex", heroDefinition);
    PutLoose("chara/hero/walk.mot", SealHeroWalk());
    PutLoose("chara/bare/bare.pol", SealHeroPol(false));
    PutLoose("fx/spark/spark.txtex",
             sealdefinitionwriter::CDefinitionText()
                 .Line("エミッタリスト * \"1\"")
                 .Line("** 個数 = 1")
                 .Line("** 寿命 = [40, 0]")
                 .Line("** サイズ = [0.5]")
                 .Line("** 位置リスト(int f, int m, float x, float y = 0, float z = 0, float r = 0, float a = 0)")
                 .Line("{")
                 .Line("  5, 0, 1, 2, 3")
                 .Line("  20, 0, -1, 0, 4")
                 .Line("}")
                 .Line("* \"2\"")
                 .Line("** 個数 = 0")
                 .Line("** サイズ = [3]")
                 .Line("** 位置リスト(int f, int m, float x, float y = 0, float z = 0, float r = 0, float a = 0)")
                 .Line("{")
                 .Line("  2, 0, 0, 10, 0")
                 .Line("  8, 0, 0, 10, 0")
                 .Line("}")
                 .Build());
    PutLoose("fx/still/still.txtex", sealdefinitionwriter::CDefinitionText()
                                         .Line("エミッタリスト * \"1\"")
                                         .Line("** 個数 = 1")
                                         .Build());
    litpwriter::SLitpRecord sun;
    sun.values[5] = 0.25f;
    const litpwriter::Bytes litp = litpwriter::Write(sun);
    PutLoose("light/sun", std::string(litp.begin(), litp.end()));
    MakeImageManager(true);
    m_textures = std::make_unique<sealengine::CGameTextureCache>(*m_manager);
    m_scene = std::make_unique<sealengine::CScene>(nullptr, nullptr, m_textures.get(), m_manager.get(), &m_queue);
    m_scene->GetInstances().SetThreadLoading(false);
    ASSERT_TRUE(m_queue.Start());
    m_app.slots = {{true, nullptr, m_scene.get()}};
    m_installed = std::make_unique<sealengine::CSealEngineScenesScope>(&m_app);
  }

  void TearDown() override {
    m_installed.reset();
    m_queue.Start();  // a test may have stopped it
    m_scene.reset();
    m_textures.reset();
    CTextureFolder::TearDown();
  }

  // A new instance of the kind in scene 0; its number.
  int32_t Make(int32_t kind) {
    const int32_t number = m_scene->GetInstances().CreateInstance(&m_scene->GetDetectMaps());
    Instance(number).SetKind(kind);
    return number;
  }
  // A new instance of the kind loaded from the name (at once, unless
  // threaded loading was turned on).
  int32_t Load(int32_t kind, const std::string& name) {
    const int32_t number = Make(kind);
    EXPECT_TRUE(Instance(number).Load(name, *m_textures, *m_manager)) << name;
    return number;
  }
  // The hero, loaded, with its walk motion and posed at frame 0.
  int32_t PosedHero() {
    const int32_t number = Load(sealengine::CInstance::kUnmergedMotionModel, "chara\\hero");
    sealengine::CInstance& hero = Instance(number);
    EXPECT_TRUE(hero.LoadMotion("walk", *m_manager));
    hero.Update(0.0f);
    return number;
  }
  sealengine::CInstance& Instance(int32_t number) { return *m_scene->GetInstance(number); }

  // Calls the function of that name with the arguments.
  qeb43vm::CHLLValue Call(const std::string& name, hllharness::CArgBuilder args) {
    const int32_t index = hllharness::RowIndexOf(sealengine::SealEngineSignatures(), name);
    if (index < 0) {
      ADD_FAILURE() << "no function " << name;
      return qeb43vm::CHLLValue::ConstructVoid();
    }
    std::vector<qeb43vm::CHLLArg> built = args.Build();
    return m_h.Call(&sealengine::SealEngineDispatcher, index, built);
  }
  // Scene 0 and the instance, followed by what the caller adds.
  hllharness::CArgBuilder On(int32_t instance) { return m_h.Args().Int(0).Int(instance); }
  int32_t CallInt(const std::string& name, hllharness::CArgBuilder args) { return Call(name, args).GetValue(); }
  bool CallBool(const std::string& name, hllharness::CArgBuilder args) { return Call(name, args).GetValue() != 0; }
  float CallFloat(const std::string& name, hllharness::CArgBuilder args) {
    return Call(name, args).GetFloatValue();
  }

  // Float variables and their values.
  std::vector<hllharness::SSlot> Floats(size_t count, float value = -7.0f) {
    std::vector<hllharness::SSlot> slots;
    for (size_t i = 0; i < count; ++i)
      slots.push_back(m_h.NewFloatVariable(value));
    return slots;
  }
  static hllharness::CArgBuilder& PassFloats(hllharness::CArgBuilder& args,
                                             const std::vector<hllharness::SSlot>& slots) {
    for (const hllharness::SSlot& slot : slots)
      args.Ref(qeb43vm::kTypeRefFloat, slot);
    return args;
  }
  std::vector<float> Read(const std::vector<hllharness::SSlot>& slots) const {
    std::vector<float> values;
    for (const hllharness::SSlot& slot : slots)
      values.push_back(sealenginetest::SlotFloat(m_h, slot));
    return values;
  }

  sealenginetest::CHLLHarness m_h;
  thread::CWorkerQueue m_queue;
  std::unique_ptr<sealengine::CGameTextureCache> m_textures;
  std::unique_ptr<sealengine::CScene> m_scene;
  sealenginetest::CFakeSealScenes m_app;
  std::unique_ptr<sealengine::CSealEngineScenesScope> m_installed;
};

}  // namespace sealenginemodeltest
