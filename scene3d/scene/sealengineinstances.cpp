// "SealEngine" functions 0 to 16: the scenes, the data files, the update
// rate and the life of an instance (create, delete, load, kind, name, the
// model a script builds from arrays, the light file of a light instance).
#include <string>
#include <utility>
#include <vector>

#include "base/math3d.h"
#include "base/workerqueue.h"
#include "scene3d/resources/resourcemanager.h"
#include "scene3d/scene/app.h"
#include "scene3d/scene/instancejob.h"
#include "scene3d/scene/sceneinstance.h"
#include "scene3d/scene/sealenginelibrarybodies.h"
#include "scene3d/scene/sealenginelibraryscenes.h"

namespace sealengine::script {
namespace {

// A colour byte of a script's model arrays as a 0..1 channel.
constexpr float kLifecycleColourByteScale = 0.003921569f;

// The instance table of scene S, or null.
CInstanceList* FindLifecycleInstanceList(int32_t scene) {
  CScene* found = FindSealScene(scene);
  return found ? GetSealEngineScenes()->GetInstanceList(*found) : nullptr;
}

// Every scene that exists, in slot order.
std::vector<CScene*> ExistingLifecycleScenes() {
  std::vector<CScene*> scenes;
  const int32_t count = GetSealSceneCount();
  for (int32_t slot = 0; slot < count; ++slot)
    if (CScene* scene = FindSealScene(slot))
      scenes.push_back(scene);
  return scenes;
}

}  // namespace

int32_t GetSceneCount() { return GetSealSceneCount(); }

bool ExistsScene(int32_t scene) { return FindSealScene(scene) != nullptr; }

bool ExistsResourceFile(const std::string& name, int32_t kind) {
  const CResourceManager* manager = GetSealResourceManager();
  return manager && ExistsDataFileOfKind(*manager, name, kind);
}

bool HasMotionFiles(const std::string& folder) {
  const CResourceManager* manager = GetSealResourceManager();
  return manager && manager->HasMotion(folder);
}

std::vector<std::string> GetMotionFileList(const std::string& folder) {
  const CResourceManager* manager = GetSealResourceManager();
  return manager ? manager->ListMotions(folder) : std::vector<std::string>();
}

void ReloadDefinitions() {
  CResourceManager* manager = GetSealResourceManager();
  CEXDefinitionSet* definitions = manager ? manager->GetDefinitionSet() : nullptr;
  if (!definitions)
    return;
  // The loaders look definitions up on the worker while the set grows
  // unguarded: the import waits until no load runs.  Only this thread
  // queues loads, so none starts meanwhile.
  for (CScene* scene : ExistingLifecycleScenes()) {
    CInstanceList* list = GetSealEngineScenes()->GetInstanceList(*scene);
    if (thread::CWorkerQueue* queue = list ? list->GetWorkerQueue() : nullptr) {
      queue->WaitIdle();
      break;  // the scenes share one worker
    }
  }
  definitions->ImportArchive(manager->GetArchive());
}

void SetUpdateRate(int32_t rate) {
  for (CScene* scene : ExistingLifecycleScenes())
    GetSealEngineScenes()->SetSceneRate(*scene, rate);
}

int32_t CreateInstance(int32_t scene) {
  CScene* found = FindSealScene(scene);
  CInstanceList* list = found ? GetSealEngineScenes()->GetInstanceList(*found) : nullptr;
  if (!list)
    return -1;
  return list->CreateInstance(GetSealEngineScenes()->GetDetectMaps(*found));
}

bool DeleteInstance(int32_t scene, int32_t instance) {
  if (!FindSealScene(scene))
    return false;
  // A number that names nothing changes nothing.
  if (CInstanceList* list = FindLifecycleInstanceList(scene))
    (void)list->FreeInstance(instance);
  return true;
}

bool LoadInstances(int32_t scene, CSealIntArray numbers, CSealStringArray names) {
  CInstanceList* list = FindLifecycleInstanceList(scene);
  CGameTextureCache* textures = GetSealEngineScenes() ? GetSealEngineScenes()->GetTextureCache() : nullptr;
  CResourceManager* manager = GetSealResourceManager();
  if (!list || !textures || !manager || !numbers.Exists())
    return false;
  // The whole batch is checked before any instance is touched: a number
  // that names no instance, or a number without its name, stops it with
  // nothing prepared, so no instance waits for a load that never comes.
  const std::vector<int32_t> wanted = numbers.Values();
  if (!names.HasAtLeast(int32_t(wanted.size())))
    return false;
  std::vector<std::pair<int32_t, std::string>> loads;
  loads.reserve(wanted.size());
  for (size_t i = 0; i < wanted.size(); ++i) {
    if (!list->GetInstancePointer(wanted[i]))
      return false;
    loads.emplace_back(wanted[i], names.At(int32_t(i)));
  }
  (void)LoadInstanceBatch(*list, loads, *textures, *manager);
  // The batch answers false even when its loads started.
  return false;
}

bool LoadInstance(int32_t scene, int32_t instance, const std::string& name) {
  CInstance* found = FindSealInstance(scene, instance);
  if (!found)
    return false;
  if (name == found->GetName())
    return true;
  CGameTextureCache* textures = GetSealEngineScenes()->GetTextureCache();
  CResourceManager* manager = GetSealResourceManager();
  if (!textures || !manager)
    return false;
  return found->LoadIfChanged(name, *textures, *manager);
}

bool SaveLightParamFile(int32_t scene, int32_t instance, const std::string& fileName) {
  CInstance* found = FindSealInstance(scene, instance);
  // The instance writes only for a light with a file name, through a
  // temporary file renamed into place.
  return found && found->SaveLightParamFile(fileName);
}

bool IsInstanceLoading(int32_t scene, int32_t instance) {
  const CInstance* found = FindSealInstance(scene, instance);
  return found && found->IsLoading();
}

bool CreatePolygonModel(int32_t scene, int32_t instance, CSealFloatArray a, CSealFloatArray b, CSealFloatArray c,
                        CSealIntArray red, CSealIntArray green, CSealIntArray blue, bool flag) {
  // Positions come from a, b and c at the same index, colours from red,
  // green and blue: arrays missing, of another kind or shorter than their
  // first change nothing.
  if (!a.Exists() || !red.Exists())
    return false;
  const std::vector<float> xs = a.Values();
  const std::vector<int32_t> reds = red.Values();
  if (!b.HasAtLeast(int32_t(xs.size())) || !c.HasAtLeast(int32_t(xs.size())) ||
      !green.HasAtLeast(int32_t(reds.size())) || !blue.HasAtLeast(int32_t(reds.size())))
    return false;
  const std::vector<float> ys = b.Values(int32_t(xs.size()));
  const std::vector<float> zs = c.Values(int32_t(xs.size()));
  const std::vector<int32_t> greens = green.Values(int32_t(reds.size()));
  const std::vector<int32_t> blues = blue.Values(int32_t(reds.size()));

  SScriptGeometry geometry;
  geometry.positions.reserve(xs.size());
  for (size_t i = 0; i < xs.size(); ++i)
    geometry.positions.push_back(math3d::S3D{xs[i], ys[i], zs[i]});
  geometry.colours.reserve(reds.size());
  for (size_t i = 0; i < reds.size(); ++i)
    geometry.colours.push_back(math3d::SColorF{float(reds[i]) * kLifecycleColourByteScale,
                                               float(greens[i]) * kLifecycleColourByteScale,
                                               float(blues[i]) * kLifecycleColourByteScale, 1.0f});
  geometry.withCollision = flag;

  CInstance* found = FindSealInstance(scene, instance);
  if (!found)
    return false;
  CGameTextureCache* textures = GetSealEngineScenes()->GetTextureCache();
  CResourceManager* manager = GetSealResourceManager();
  if (!textures || !manager)
    return false;
  return found->CreatePolyData(geometry, *textures, *manager);
}

bool ExistsInstanceResourceFile(int32_t scene, int32_t instance, const std::string& name) {
  const CInstance* found = FindSealInstance(scene, instance);
  return found && ExistsResourceFile(name, found->GetKind());
}

bool GetInstanceName(int32_t scene, int32_t instance, CSealRefString name) {
  const CInstance* found = FindSealInstance(scene, instance);
  if (!found)
    return false;
  name.Set(found->GetName());
  return true;
}

bool SetInstanceKind(int32_t scene, int32_t instance, int32_t kind) {
  CInstance* found = FindSealInstance(scene, instance);
  if (!found)
    return false;
  found->SetKind(kind);
  return true;
}

}  // namespace sealengine::script
