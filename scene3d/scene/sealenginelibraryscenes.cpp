#include "scene3d/scene/sealenginelibraryscenes.h"

#include <atomic>

#include "scene3d/scene/scene.h"
#include "scene3d/scene/sceneinstance.h"

namespace sealengine {

bool ISealEngineScenes::SwitchDrawMode(int32_t /*slot*/, CScene& scene, int32_t mode) { return scene.SetDrawMode(mode); }

namespace {

// Set by the application on the main thread; atomic so that a reader on
// another thread sees either the old or the new answers.
std::atomic<ISealEngineScenes*> g_sealEngineScenes{nullptr};

}  // namespace

ISealEngineScenes* SetSealEngineScenes(ISealEngineScenes* scenes) { return g_sealEngineScenes.exchange(scenes); }

ISealEngineScenes* GetSealEngineScenes() { return g_sealEngineScenes.load(); }

int32_t GetSealSceneCount() {
  ISealEngineScenes* scenes = GetSealEngineScenes();
  const int32_t count = scenes ? scenes->GetSceneSlotCount() : 0;
  return count > 0 ? count : 0;
}

namespace {

CScene* FindSealSceneIn(ISealEngineScenes* scenes, int32_t scene) {
  if (!scenes || scene < 0 || scene >= scenes->GetSceneSlotCount())
    return nullptr;
  return scenes->FindScene(scene);
}

}  // namespace

CScene* FindSealScene(int32_t scene) { return FindSealSceneIn(GetSealEngineScenes(), scene); }

// Every function taking S and I comes here: the answers are read once.
CInstance* FindSealInstance(int32_t scene, int32_t instance) {
  ISealEngineScenes* scenes = GetSealEngineScenes();
  CScene* found = FindSealSceneIn(scenes, scene);
  if (!found)
    return nullptr;
  CInstanceList* list = scenes->GetInstanceList(*found);
  if (!list || instance < 0 || instance >= list->GetSlotCount())
    return nullptr;
  return list->GetInstancePointer(instance);
}

CResourceManager* GetSealResourceManager() {
  ISealEngineScenes* scenes = GetSealEngineScenes();
  return scenes ? scenes->GetResourceManager() : nullptr;
}

// ---------------------------------------------------------------------------
// The instance's getters already hold back a part whose flag is set; these
// name the rule once for the library.

const CPolyData* ReadyModel(const CInstance& instance) { return instance.GetModel(); }

CSkeleton* ReadySkeleton(CInstance& instance) {
  return instance.GetModel() && !instance.IsPartLoading(CInstance::kModelPart) ? &instance.GetSkeleton() : nullptr;
}

const CMotionSlot* ReadyMotion(const CInstance& instance) { return instance.GetMotionSlot(); }

const CMotionSlot* ReadyNextMotion(const CInstance& instance) { return instance.GetNextMotionSlot(); }

SLightParam* ReadyLight(CInstance& instance) { return instance.GetLightParam(); }

std::shared_ptr<CParticleEffect> ReadyParticleEffect(const CInstance& instance) {
  return instance.GetParticleEffect();
}

}  // namespace sealengine
