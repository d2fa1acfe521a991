// "SealEngine" functions 49 to 66, 74 and 75: an instance's two motion
// slots (the motion and the next motion), their loads and play values, the
// blend between them and the playback speed.  The play state and frame of
// the motion also drive a particle-effect instance.  Every setter answers
// true once the instance exists.
#include <cstdint>
#include <string>

#include "scene3d/scene/sceneinstance.h"
#include "scene3d/scene/sealenginelibrarybodies.h"
#include "scene3d/scene/sealenginelibraryscenes.h"

namespace sealengine::script {
namespace {

// One slot's play values, with the frames a finished load brought applied.
SMotionPlayState* FindMotionPlayState(int32_t scene, int32_t instance, bool next) {
  CInstance* found = FindSealInstance(scene, instance);
  if (!found)
    return nullptr;
  return next ? &found->NextMotionState() : &found->MotionState();
}

bool StartMotionSlotLoad(int32_t scene, int32_t instance, const std::string& name, bool next) {
  CInstance* found = FindSealInstance(scene, instance);
  CResourceManager* manager = GetSealResourceManager();
  if (!found || !manager)
    return false;
  // Clears the slot; an instance never loaded reports and answers false, an
  // empty name answers true with the slot empty; threaded, the load is
  // queued and answers true, else it answers for itself.
  return next ? found->LoadNextMotion(name, *manager) : found->LoadMotion(name, *manager);
}

bool SetMotionPlayFrame(int32_t scene, int32_t instance, bool next, float frame) {
  SMotionPlayState* state = FindMotionPlayState(scene, instance, next);
  if (!state)
    return false;
  state->frame = frame;
  return true;
}

bool SetMotionPlayRange(int32_t scene, int32_t instance, bool next, float start, float end) {
  SMotionPlayState* state = FindMotionPlayState(scene, instance, next);
  if (!state)
    return false;
  state->start = start;
  state->end = end;
  return true;
}

bool SetMotionPlayLoop(int32_t scene, int32_t instance, bool next, float start, float end) {
  SMotionPlayState* state = FindMotionPlayState(scene, instance, next);
  if (!state)
    return false;
  state->loopStart = start;
  state->loopEnd = end;
  return true;
}

}  // namespace

bool LoadMotion(int32_t scene, int32_t instance, const std::string& name) {
  return StartMotionSlotLoad(scene, instance, name, false);
}

bool ExistsMotionFile(int32_t scene, int32_t instance, const std::string& name) {
  const CInstance* found = FindSealInstance(scene, instance);
  const CResourceManager* manager = GetSealResourceManager();
  // False too for an instance without data name.
  return found && manager && found->ExistsMotion(name, *manager);
}

int32_t GetMotionState(int32_t scene, int32_t instance) {
  const SMotionPlayState* state = FindMotionPlayState(scene, instance, false);
  return state ? state->mode : 0;
}

float GetMotionFrame(int32_t scene, int32_t instance) {
  const SMotionPlayState* state = FindMotionPlayState(scene, instance, false);
  return state ? state->frame : 0.0f;
}

bool SetMotionState(int32_t scene, int32_t instance, int32_t state) {
  CInstance* found = FindSealInstance(scene, instance);
  if (!found)
    return false;
  // Play asked for while the particle effect loads waits for the effect
  // (its frame range comes with it).
  if ((state == 1 || state == 2) && found->IsPartLoading(CInstance::kParticlePart)) {
    found->SetParticlePlayRequest(state);
    return true;
  }
  found->MotionState().mode = state;
  found->SetParticlePlayRequest(0);
  return true;
}

bool SetMotionFrame(int32_t scene, int32_t instance, float frame) {
  return SetMotionPlayFrame(scene, instance, false, frame);
}

bool SetMotionFrameRange(int32_t scene, int32_t instance, float start, float end) {
  return SetMotionPlayRange(scene, instance, false, start, end);
}

bool SetMotionLoopRange(int32_t scene, int32_t instance, float start, float end) {
  return SetMotionPlayLoop(scene, instance, false, start, end);
}

bool LoadNextMotion(int32_t scene, int32_t instance, const std::string& name) {
  return StartMotionSlotLoad(scene, instance, name, true);
}

bool SetNextMotionState(int32_t scene, int32_t instance, int32_t state) {
  SMotionPlayState* play = FindMotionPlayState(scene, instance, true);
  if (!play)
    return false;
  play->mode = state;
  return true;
}

bool SetNextMotionFrame(int32_t scene, int32_t instance, float frame) {
  return SetMotionPlayFrame(scene, instance, true, frame);
}

bool SetNextMotionFrameRange(int32_t scene, int32_t instance, float start, float end) {
  return SetMotionPlayRange(scene, instance, true, start, end);
}

bool SetNextMotionLoopRange(int32_t scene, int32_t instance, float start, float end) {
  return SetMotionPlayLoop(scene, instance, true, start, end);
}

bool SetMotionBlendRate(int32_t scene, int32_t instance, float rate) {
  CInstance* found = FindSealInstance(scene, instance);
  if (!found)
    return false;
  found->blendFactor = rate;
  return true;
}

bool SetMotionBlend(int32_t scene, int32_t instance, bool on) {
  CInstance* found = FindSealInstance(scene, instance);
  if (!found)
    return false;
  found->blend = on;
  return true;
}

bool IsMotionBlend(int32_t scene, int32_t instance) {
  const CInstance* found = FindSealInstance(scene, instance);
  return found && found->blend;
}

bool SwapMotions(int32_t scene, int32_t instance) {
  CInstance* found = FindSealInstance(scene, instance);
  if (!found)
    return false;
  // Play values and motion data change places; names and flags stay.
  found->SwapMotions();
  return true;
}

bool ClearNextMotion(int32_t scene, int32_t instance) {
  CInstance* found = FindSealInstance(scene, instance);
  if (!found)
    return false;
  // A pending load leaves the queue or is waited for first.
  found->ClearNextMotionState();
  return true;
}

float GetMotionFPS(int32_t scene, int32_t instance) {
  const CInstance* found = FindSealInstance(scene, instance);
  return found ? found->framesPerSecond : 0.0f;
}

bool SetMotionFPS(int32_t scene, int32_t instance, float framesPerSecond) {
  CInstance* found = FindSealInstance(scene, instance);
  if (!found)
    return false;
  found->framesPerSecond = framesPerSecond;
  return true;
}

}  // namespace sealengine::script
