// "SealEngine" functions on an instance's particle emitters (reload from
// definition text, position and frame range, switches and options), the
// easing curve, definition texts for cached models and motions, and the FBX
// text of an instance.
//
// An effect that is loading, or whose load failed, counts as missing: the
// emitter functions answer as for an instance without effect.
//
// Definition texts replace entries of the definition set whose trees the
// worker may be reading (loads of other instances, view builds over the
// effect's emitter list or the cached model): every function that replaces
// one waits until the worker is idle first.  Only the main thread queues
// work, so none starts meanwhile.
#include <cstdint>
#include <memory>
#include <string>

#include "base/interfaceptr.h"
#include "base/workerqueue.h"
#include "scene3d/math/bezier.h"
#include "scene3d/particles/particleeffect.h"
#include "scene3d/resources/exdefinitionset.h"
#include "scene3d/resources/resourcemanager.h"
#include "scene3d/scene/fbxexport.h"
#include "scene3d/scene/scene.h"
#include "scene3d/scene/sceneinstance.h"
#include "scene3d/scene/sealenginelibrarybodies.h"
#include "scene3d/scene/sealenginelibraryscenes.h"

namespace sealengine::script {
// Helpers of this family, in a namespace of their own so that their names
// stay apart from other families' when sources are compiled together.
namespace effectrows {

static void WaitForInstanceWorker(const CInstance& instance) {
  const CInstanceList* list = instance.GetOwner();
  if (thread::CWorkerQueue* queue = list ? list->GetWorkerQueue() : nullptr)
    queue->WaitIdle();
}

// The scenes share one worker: the first scene with a queue names it.
static void WaitForScenesWorker() {
  ISealEngineScenes* scenes = GetSealEngineScenes();
  for (int32_t slot = 0; slot < GetSealSceneCount(); ++slot) {
    CScene* scene = FindSealScene(slot);
    const CInstanceList* list = scene ? scenes->GetInstanceList(*scene) : nullptr;
    if (thread::CWorkerQueue* queue = list ? list->GetWorkerQueue() : nullptr) {
      queue->WaitIdle();
      return;
    }
  }
}

// The instance's ready effect (a reference held) and its emitter.
struct SEmitterAccess {
  std::shared_ptr<CParticleEffect> effect;
  CParticleEmitterDef* emitter = nullptr;
};

static SEmitterAccess FindEmitter(int32_t scene, int32_t instance, int32_t emitter) {
  SEmitterAccess access;
  const CInstance* found = FindSealInstance(scene, instance);
  access.effect = found ? ReadyParticleEffect(*found) : nullptr;
  if (access.effect)
    access.emitter = access.effect->GetEmitter(emitter);
  return access;
}

static uint8_t FlagByte(bool on) { return on ? 1 : 0; }

}  // namespace effectrows

// ---- particle emitters -------------------------------------------------------------

bool ReloadParticleEffectText(int32_t scene, int32_t instance, const std::string& text) {
  const CInstance* found = FindSealInstance(scene, instance);
  const std::shared_ptr<CParticleEffect> effect = found ? ReadyParticleEffect(*found) : nullptr;
  CResourceManager* manager = GetSealResourceManager();
  CEXDefinitionSet* definitions = manager ? manager->GetDefinitionSet() : nullptr;
  if (!effect || !definitions)
    return false;
  effectrows::WaitForInstanceWorker(*found);
  IEXTreeReader* tree = definitions->AddText(found->GetName(), text);
  if (!tree)
    return false;
  // The sound comes from the effect's folder, not from its definition: a
  // new definition keeps it.
  const common::CInterfacePtr<IInterface> sound = effect->GetSound();
  const bool loaded = effect->Load(tree);
  effect->SetSound(sound.Get());
  return loaded;
}

bool GetEmitterPosition(int32_t scene, int32_t instance, int32_t emitter, CSealRefFloat x, CSealRefFloat y,
                        CSealRefFloat z) {
  CInstance* found = FindSealInstance(scene, instance);
  const std::shared_ptr<CParticleEffect> effect = found ? ReadyParticleEffect(*found) : nullptr;
  const CParticleEmitterDef* def = effect ? effect->GetEmitter(emitter) : nullptr;
  if (!def)
    return false;
  const SParticlePositionSample position = def->SamplePosition(found->MotionState().frame);
  SSealFloatRefs3{x, y, z}.Write(position.x, position.y, position.z);
  return true;
}

bool GetEmitterFrameRange(int32_t scene, int32_t instance, int32_t emitter, CSealRefInt first, CSealRefInt last) {
  const effectrows::SEmitterAccess access = effectrows::FindEmitter(scene, instance, emitter);
  if (!access.emitter)
    return false;
  const auto [start, end] = access.emitter->GetFrameRange();
  first.Set(start);
  last.Set(end);
  return true;
}

// A switch number outside the emitter's switches stores nothing, yet
// answers true: the emitter exists.
bool SetEmitterSwitch(int32_t scene, int32_t instance, int32_t emitter, int32_t number, bool on) {
  const effectrows::SEmitterAccess access = effectrows::FindEmitter(scene, instance, emitter);
  if (!access.emitter)
    return false;
  if (number >= 0 && number < CParticleEmitterDef::kSwitchCount)
    access.emitter->switches[static_cast<size_t>(number)] = effectrows::FlagByte(on);
  return true;
}

bool SetEmitterOptionA(int32_t scene, int32_t instance, int32_t emitter, bool on) {
  const effectrows::SEmitterAccess access = effectrows::FindEmitter(scene, instance, emitter);
  if (!access.emitter)
    return false;
  access.emitter->optionA = effectrows::FlagByte(on);
  return true;
}

bool SetEmitterOptionB(int32_t scene, int32_t instance, int32_t emitter, bool on) {
  const effectrows::SEmitterAccess access = effectrows::FindEmitter(scene, instance, emitter);
  if (!access.emitter)
    return false;
  access.emitter->optionB = effectrows::FlagByte(on);
  return true;
}

// ---- easing --------------------------------------------------------------------------

float EvaluateCurve(float x1, float y1, float x2, float y2, float t) {
  return EvaluateCubicBezier(SCubicBezier{x1, y1, x2, y2}, t);
}

// ---- definition texts ----------------------------------------------------------------

// The text stays stored as the model's definition even when its polygon
// data is not cached (it then serves the next load).
bool ApplyModelDefinitionText(const std::string& model, const std::string& text) {
  CResourceManager* manager = GetSealResourceManager();
  if (!manager)
    return false;
  effectrows::WaitForScenesWorker();
  return manager->ApplyPolyDataDefinitionText(model, text);
}

bool ApplyMotionDefinitionText(const std::string& model, const std::string& motion, const std::string& text) {
  CResourceManager* manager = GetSealResourceManager();
  if (!manager)
    return false;
  effectrows::WaitForScenesWorker();
  return manager->ApplyMotionDataDefinitionText(model, motion, text);
}

// ---- export ----------------------------------------------------------------------------

std::string ExportFBX(int32_t scene, int32_t instance) {
  const CInstance* found = FindSealInstance(scene, instance);
  return found ? MakeInstanceFbxText(*found, instance) : std::string();
}

}  // namespace sealengine::script
