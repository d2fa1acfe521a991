// Real scenes for the "SealEngine" instance functions: a 3D data folder
// written by the model and motion writers, a resource manager over it whose
// archive records every existence question, the texture cache, one worker
// queue, and a directory that answers the library's lookups with scenes in
// slots 0 and 2 (slot 1 empty).  Calls go through the dispatcher with
// argument records a program would pass.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/workerqueue.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/resources/gametexture.h"
#include "scene3d/scene/scene.h"
#include "scene3d/scene/sealenginelibrary.h"
#include "scene3d/scene/sealenginelibraryscenes.h"
#include "tests/scene3d/resources/texturefolder.h"
#include "tests/scene3d/scene/sealenginecall.h"
#include "tests/support/instancedata.h"
#include "tests/support/litpwriter.h"
#include "tests/support/notices.h"
#include "tests/support/sealdefinitionwriter.h"

namespace sealenginetest {

// An archive that answers as the one it wraps and writes down each name it
// is asked whether it holds.
class CRecordingArchive final : public IAFAFile {
public:
  explicit CRecordingArchive(IAFAFile* inner) : m_inner(inner) {}
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  IMemory* Read(const char* name, uint32_t maximum) override { return m_inner->Read(name, maximum); }
  IMemory* ReadAll(const char* name) override { return m_inner->ReadAll(name); }
  bool Exists(const char* name) override {
    {
      std::lock_guard<std::mutex> lock(m_askedLock);
      asked.emplace_back(name);
    }
    return m_inner->Exists(name);
  }
  int32_t GetEntryCount() override { return m_inner->GetEntryCount(); }
  void GetEntryName(IString* out, int32_t index) override { m_inner->GetEntryName(out, index); }
  int32_t FindContaining(const char* key) override { return m_inner->FindContaining(key); }
  int32_t FindPrefix(const char* key) override { return m_inner->FindPrefix(key); }
  int32_t FindSuffix(const char* key) override { return m_inner->FindSuffix(key); }
  int32_t GetResultCount() override { return m_inner->GetResultCount(); }
  void GetResultName(IString* out, int32_t index) override { m_inner->GetResultName(out, index); }

  std::vector<std::string> asked;

private:
  common::CInterfacePtr<IAFAFile> m_inner;
  std::mutex m_askedLock;
};

// The library's lookups answered by real scenes (a null entry is an empty
// slot).
class CSealSceneDirectory final : public sealengine::ISealEngineScenes {
public:
  int32_t GetSceneSlotCount() override { return int32_t(scenes.size()); }
  sealengine::CScene* FindScene(int32_t slot) override { return scenes.at(size_t(slot)).get(); }
  sealengine::CInstanceList* GetInstanceList(sealengine::CScene& scene) override { return &scene.GetInstances(); }
  sealengine::CResourceManager* GetResourceManager() override { return manager; }
  sealengine::CDetectMapManager* GetDetectMaps(sealengine::CScene& scene) override { return &scene.GetDetectMaps(); }
  sealengine::CGameTextureCache* GetTextureCache() override { return textures; }
  void SetSceneRate(sealengine::CScene& scene, int32_t rate) override { scene.rate = rate; }

  std::vector<std::unique_ptr<sealengine::CScene>> scenes;
  sealengine::CResourceManager* manager = nullptr;
  sealengine::CGameTextureCache* textures = nullptr;
};

// The data folder (debug mode, loose files unless said otherwise):
//   chara\hero    model with collision object and 2 bones; motions walk
//                 (101 keys) and run; a definition listing "walk" at 0-100
//                 looping 10-20
//   chara\prop    model without collision object or bones
//   chara\packed  in the archive only, packed: the model and motion "jump"
//   light\sun     light parameters (value 5 is 0.25)
//   fx\fire       particle effect
//   fx\spark      nothing (kind 3 lookups find no image)
class SealEngineScenes : public scene3dtest::CTextureFolder {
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
    AddPacked("chara\\packed\\packed.pol", instancedata::ModelPol(40.0f, 2, false));
    AddPacked("chara\\packed\\jump.mot", instancedata::MotionMot(2, 10));
    AddEntry("chara\\packed\\HasMotion", "");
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
  }

  void TearDown() override {
    m_installed.reset();
    m_directory.scenes.clear();
    m_queue.reset();
    m_textures.reset();
    CTextureFolder::TearDown();
  }

  // Makes the manager, the caches and the scenes and installs the
  // directory.  Threaded: loads run on the worker (started or not).
  void Start(bool threaded, bool startWorker = true) {
    const common::CInterfacePtr<IAFAFile> archive = OpenArchive();
    m_recording = std::make_unique<CRecordingArchive>(archive.Get());
    m_manager = std::make_unique<sealengine::CResourceManager>(m_recording.get(), m_factory.Get(), m_graph.Get(),
                                                               m_decoder.Get(), true);
    ASSERT_TRUE(m_manager->Init(DataFolder()));
    m_textures = std::make_unique<sealengine::CGameTextureCache>(*m_manager);
    if (startWorker)
      ASSERT_TRUE(m_queue->Start());
    m_directory.manager = m_manager.get();
    m_directory.textures = m_textures.get();
    m_directory.scenes.push_back(MakeScene(threaded));
    m_directory.scenes.push_back(nullptr);
    m_directory.scenes.push_back(MakeScene(threaded));
    m_installed = std::make_unique<sealengine::CSealEngineScenesScope>(&m_directory);
    m_recording->asked.clear();
  }

  std::unique_ptr<sealengine::CScene> MakeScene(bool threaded) {
    auto scene = std::make_unique<sealengine::CScene>(nullptr, nullptr, m_textures.get(), m_manager.get(),
                                                      m_queue.get());
    scene->GetInstances().SetThreadLoading(threaded);
    return scene;
  }

  sealengine::CScene& Scene(int32_t slot) { return *m_directory.scenes.at(size_t(slot)); }
  sealengine::CInstance* Instance(int32_t slot, int32_t number) { return Scene(slot).GetInstance(number); }

  // Runs function `index` with the arguments built so far.
  qeb43vm::CHLLValue Seal(int index, hllharness::CArgBuilder builder) {
    std::vector<qeb43vm::CHLLArg> args = builder.Build();
    return m_h.Call(&sealengine::SealEngineDispatcher, index, args);
  }
  bool SealBool(int index, hllharness::CArgBuilder builder) { return Seal(index, std::move(builder)).GetValue() != 0; }
  int32_t SealInt(int index, hllharness::CArgBuilder builder) { return Seal(index, std::move(builder)).GetValue(); }
  float SealFloat(int index, hllharness::CArgBuilder builder) {
    return Seal(index, std::move(builder)).GetFloatValue();
  }
  // Arguments S, I and the rest.
  hllharness::CArgBuilder At(int32_t scene, int32_t instance) { return m_h.Args().Int(scene).Int(instance); }

  // A new instance of a kind in scene 0 (through the library).
  int32_t Make(int32_t kind, int32_t scene = 0) {
    const int32_t number = SealInt(7, m_h.Args().Int(scene));
    EXPECT_TRUE(SealBool(16, At(scene, number).Int(kind)));
    return number;
  }
  // Waits for the worker and shows what it reported.
  void Settle() {
    m_queue->WaitIdle();
    sealengine::CErrorDeferral show;
  }

  CHLLHarness m_h;
  std::unique_ptr<CRecordingArchive> m_recording;
  std::unique_ptr<thread::CWorkerQueue> m_queue = std::make_unique<thread::CWorkerQueue>();
  std::unique_ptr<sealengine::CGameTextureCache> m_textures;
  CSealSceneDirectory m_directory;
  std::unique_ptr<sealengine::CSealEngineScenesScope> m_installed;
};

}  // namespace sealenginetest
