// The "SealEngine" functions of a scene's state: busy, suspend and resume,
// the light parameters, the background-loading switch, the resource caches,
// the colour histogram of a rendered frame and the number of instance slots;
// and the save hooks that write and read the scene's state record.  A
// missing scene gives the row's failure value.
#include "scene3d/scene/sealenginestate.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "scene3d/resources/lightparam.h"
#include "scene3d/resources/resourcemanager.h"
#include "scene3d/scene/scene.h"
#include "scene3d/scene/sealenginelibrarybodies.h"
#include "scene3d/scene/sealenginelibraryscenes.h"

namespace sealengine {

bool SaveSceneState(int32_t scene, fileimage::CFileImageMaker& writer) {
  const CScene* found = FindSealScene(scene);
  return found && found->Save(writer);
}

bool LoadSceneState(int32_t scene, fileimage::CFileImageAnalyser& reader) {
  CScene* found = FindSealScene(scene);
  return found && found->Load(reader);
}

namespace script {
namespace {

// The scene's light parameters, made when a scene has none.
SLightParam& SealStateLightParams(CScene& scene) {
  if (!scene.lightParams)
    scene.lightParams = std::make_shared<SLightParam>();
  return *scene.lightParams;
}

bool InSealLightParamRange(int32_t index) { return index >= 0 && index < litp::kValueCount; }

}  // namespace

bool IsSceneBusy(int32_t s) {
  const CScene* scene = FindSealScene(s);
  return scene && scene->IsBusy();
}

bool ResetLightParams(int32_t s) {
  CScene* scene = FindSealScene(s);
  if (!scene)
    return false;
  SealStateLightParams(*scene).SetDefault();
  return true;
}

bool SetLightParam(int32_t s, int32_t index, float value) {
  CScene* scene = FindSealScene(s);
  if (!scene || !InSealLightParamRange(index))
    return false;
  SealStateLightParams(*scene).values[index] = value;
  return true;
}

float GetLightParam(int32_t s, int32_t index) {
  CScene* scene = FindSealScene(s);
  if (!scene || !InSealLightParamRange(index))
    return 0.0f;
  return SealStateLightParams(*scene).values[index];
}

// Only a change reaches the instances and the renderer's views: setting
// the current value leaves both alone.
bool SetBackgroundLoading(int32_t s, bool on) {
  CScene* scene = FindSealScene(s);
  if (!scene)
    return false;
  if (scene->IsThreadedViewBuilding() == on)
    return true;
  scene->GetInstances().SetThreadLoading(on);
  if (CRenderer* renderer = scene->GetRenderer())
    renderer->SetThreadedViewBuilding(on);
  scene->SetThreadedViewBuilding(on);
  return true;
}

bool IsBackgroundLoading(int32_t s) {
  const CScene* scene = FindSealScene(s);
  return scene && scene->IsThreadedViewBuilding();
}

// Objects already handed out stay with their holders; the next request
// reads its file again.
bool ClearResourceCaches(int32_t s) {
  if (!FindSealScene(s))
    return false;
  if (CResourceManager* manager = GetSealResourceManager())
    manager->ClearCaches();
  return true;
}

bool SuspendScene(int32_t s) {
  CScene* scene = FindSealScene(s);
  return scene && scene->Suspend();
}

bool IsSceneSuspended(int32_t s) {
  const CScene* scene = FindSealScene(s);
  return scene && scene->IsSuspended();
}

bool ResumeScene(int32_t s) {
  CScene* scene = FindSealScene(s);
  return scene && scene->Resume();
}

// The array becomes 256 cleared bins before the frame is drawn; they are
// filled only when the whole capture succeeds.  An array that is not an
// array of ints has no int bins: false, and it is left alone.
bool GetFrameHistogram(int32_t s, CSealIntArray bins) {
  CScene* scene = FindSealScene(s);
  if (!scene || !bins.Exists())
    return false;
  constexpr size_t kBinCount = 256;
  if (!bins.Assign(std::vector<int32_t>(kBinCount, 0)))
    return false;
  CRenderer* renderer = scene->GetRenderer();
  if (!renderer)
    return false;
  std::array<int32_t, kBinCount> counts{};
  if (!renderer->CaptureHistogram(counts))
    return false;
  return bins.Assign(std::vector<int32_t>(counts.begin(), counts.end()));
}

int32_t GetInstanceSlotCount(int32_t s) {
  const CScene* scene = FindSealScene(s);
  return scene ? scene->GetInstances().GetSlotCount() : 0;
}

}  // namespace script

}  // namespace sealengine
