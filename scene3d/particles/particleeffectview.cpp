/*
 * Runs one particle effect inside the scene. Setup builds one emitter instance per emitter and
 * takes the effect's sound, and PrepareDraw readies their drawing resources. Each frame, Advance
 * updates the instances with the frame's delta, and Build applies goals, gathers billboards into
 * the one batch and particle models into a depth-sorted list, refreshes the shadow sphere,
 * restarts the sound and rebuilds guide lines. Draw and DrawShadowCaster then replay what the last
 * Build collected. While the enabled flag is clear, Advance, Build and BuildCamera return true and
 * change nothing.
 */
#include "scene3d/particles/particleeffectview.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "scene3d/model/linelist.h"
#include "scene3d/render/sphere.h"
#include "sound/soundengine.h"
#include "sound/soundmanager.h"

namespace sealengine {

namespace {

// Larger than any frame, so the first RestartSound after Setup or Reset never counts as a forward
// move and always plays.
constexpr float kViewLargestFloat = 3.4028235e38f;

// The parent matrix handed to every top-level emitter instance.
math3d::SMatrix ViewIdentity() {
  math3d::SMatrix m;
  math3d::SetIdentity(m);
  return m;
}

}  // namespace

CParticleEffectView::CParticleEffectView() = default;

CParticleEffectView::~CParticleEffectView() {
  // The raw model-draw pointers are dropped before the instances are destroyed.
  m_guides.reset();
  m_sound.Release();
  m_modelDraws.clear();
  m_batch.Clear();
  m_instances.clear();
}

void CParticleEffectView::Reset() {
  // Leaves the view disabled and empty, and puts the sound frame back to the largest float so the
  // next restart plays; the generation, camera flag and last frame are left alone, and Setup sets
  // the first two.
  m_sound.Release();
  m_lastSoundFrame = kViewLargestFloat;
  m_bounds = CSphereVolume();
  m_guides.reset();
  m_effectName.clear();
  m_modelDraws.clear();
  m_batch.Clear();
  m_instances.clear();
  m_batch.ReleaseBuffer();
  m_enabled = false;
}

bool CParticleEffectView::Setup(const CParticleEffect& effect, CGameTextureCache* textures, CResourceManager* manager,
                                CSurfaceTextureCache* surfaces) {
  Reset();
  // One build record is shared by every instance, so the view-wide particle cap and the
  // carrier-cycle chain span all emitters.
  SParticleBuild build;
  build.load = {textures, manager, surfaces};
  m_instances.reserve(static_cast<size_t>(effect.GetEmitterCount()));
  for (int32_t i = 0; i < effect.GetEmitterCount(); ++i) {
    auto instance = std::make_unique<CParticleEmitterInstance>();
    if (!instance->Build(i, effect, build))
      return false;
    m_instances.push_back(std::move(instance));
  }
  m_sound.Release();
  m_lastSoundFrame = kViewLargestFloat;
  const common::CInterfacePtr<IInterface> sound = effect.GetSound();
  // A sound that is not an IMemory leaves m_sound null, and RestartSound then does nothing.
  if (sound.IsNotNull())
    m_sound = common::CInterfacePtr<IMemory>(dynamic_cast<IMemory*>(sound.Get()));
  m_effectName = effect.GetName();
  m_generation = effect.GetGeneration();
  m_hasCamera = false;
  // True when at least one emitter is a camera (kind 4); BuildCamera returns early otherwise.
  for (int32_t i = 0; i < effect.GetEmitterCount(); ++i)
    m_hasCamera = m_hasCamera || effect.GetEmitter(i)->kind == kKindCamera;
  return true;
}

bool CParticleEffectView::PrepareDraw(IGraphEngine* engine) {
  // Stops at the first failing instance; later instances are not prepared.
  for (const auto& instance : m_instances)
    if (!instance->PrepareDraw(engine))
      return false;
  return true;
}

void CParticleEffectView::UpdateInstances(float frame, float delta, const SParticleScene& scene) {
  // Every top-level instance gets the identity as parent and the same delta; loop copies and
  // carried instances are reached through them.
  const math3d::SMatrix identity = ViewIdentity();
  for (const auto& instance : m_instances)
    instance->Update(frame, scene.host, *scene.effect, delta, identity, scene.scale);
}

bool CParticleEffectView::Advance(float frame, const SParticleScene& scene) {
  if (!m_enabled)
    return true;
  if (scene.effect == nullptr)
    return false;
  // The delta runs from the last advanced frame: 10 to 12 gives 2, while a loop jump from 60 back
  // to 0 gives -60, which independent particles treat as a jump back.
  const float delta = frame - m_lastFrame;
  m_lastFrame = frame;
  UpdateInstances(frame, delta, scene);
  return true;
}

bool CParticleEffectView::Build(const SParticleScene& scene, const SParticleCamera& camera) {
  if (!m_enabled)
    return true;
  const float frame = scene.frame;
  // While disabled, the previous draws are kept; past this point a missing effect leaves the batch
  // and model list empty.
  m_batch.Clear();
  m_modelDraws.clear();
  if (scene.effect == nullptr)
    return false;
  const CParticleEffect& effect = *scene.effect;

  // Goals read the world positions from the last update, so every instance is pulled before any
  // draws are collected.
  for (const auto& instance : m_instances)
    instance->ApplyGoals(m_instances);
  // Default parent colours: no tint, nothing added, full alpha.
  const SParticleParentState root;
  for (const auto& instance : m_instances)
    if (!instance->CollectDraws(effect.IsEmitterShown(instance->emitterIndex), frame, scene, root, camera, m_batch,
                                m_modelDraws))
      return false;

  m_batch.Sort();
  // Vertex data is made only when there are billboards.
  if (!m_batch.GetBillboards().empty() && (!m_batch.PrepareVertexBuffer(camera.engine) || !m_batch.UploadVertices()))
    return false;

  SortModelDraws(m_modelDraws);

  // Only model draws that report shadow bounds count; without any, the bounds stay a default
  // sphere.
  m_bounds = CSphereVolume();
  std::vector<CSphereVolume> casters;
  for (IDrawInstance* draw : m_modelDraws)
    if (draw->HasShadowBounds())
      casters.push_back(draw->GetBoundingSphere());
  if (!casters.empty())
    m_bounds = MakeBoundingSphere(casters);

  // The sound follows the frame only while the scene plays, so a paused scene never restarts it.
  if (scene.playing)
    RestartSound(frame);

  std::vector<SLineSegment> lines;
  const math3d::S3D forward{camera.matrix.m[2][0], camera.matrix.m[2][1], camera.matrix.m[2][2]};
  for (const auto& instance : m_instances)
    if (!instance->DrawGuides(frame, lines, effect, forward))
      return false;
  // With no guide lines the line view is freed, so Draw skips it.
  if (lines.empty()) {
    m_guides.reset();
    return true;
  }
  if (!m_guides)
    m_guides = std::make_unique<CLineListView>();
  return m_guides->SetLines(lines, {1.0f, 1.0f, 1.0f, 1.0f}, false, false, camera.engine);
}

void CParticleEffectView::SortModelDraws(std::vector<IDrawInstance*>& draws) {
  std::stable_sort(draws.begin(), draws.end(),
                   [](IDrawInstance* a, IDrawInstance* b) { return a->GetSortDepth() > b->GetSortDepth(); });
}

void CParticleEffectView::RestartSound(float frame) {
  if (m_sound.IsNull())
    return;
  // A forward move only records the frame; an equal or earlier frame plays from that frame.
  // Example: after a start at 5, frames 6 and 7 are silent, and a jump back to 0 plays again.
  if (frame > m_lastSoundFrame) {
    m_lastSoundFrame = frame;
    return;
  }
  m_lastSoundFrame = frame;
  kiwi::CSoundManager* manager = kiwi::GetSoundManager();
  if (manager == nullptr)
    return;
  manager->SetSetOptions(kSoundSet, kSoundMinPlayMs, true);
  // Truncated toward zero; a frame past the int range starts at its end.
  const double start = std::trunc(static_cast<double>(frame) * static_cast<double>(kMillisecondsPerFrame));
  // NaN and non-positive starts become 0. Example: frame 30 times 33.333332 gives 999.99996,
  // truncated to 999 ms.
  const int32_t startMs = !(start > 0.0) ? 0
                          : start >= static_cast<double>(std::numeric_limits<int32_t>::max())
                              ? std::numeric_limits<int32_t>::max()
                              : static_cast<int32_t>(start);
  manager->PlayFromMemory(kSoundSet, m_sound->GetData(), m_sound->GetSize(), startMs);
}

bool CParticleEffectView::Draw(int pass, CRenderContext* context, IGraphEngine* engine) {
  // The translucent-depth pass draws nothing of the effect; billboards draw only in the
  // alpha-blend pass, while model draws and guides see every other pass.
  if (pass == kPassTranslucentDepth)
    return true;
  if (pass == kPassAlphaBlend && !m_batch.Draw(context, engine))
    return false;
  for (IDrawInstance* draw : m_modelDraws)
    if (!draw->Draw(pass, context, engine))
      return false;
  if (m_guides && !m_guides->Draw(pass, context, engine))
    return false;
  return true;
}

bool CParticleEffectView::DrawShadowCaster(CShadowMap* shadowMap, IGraphEngine* engine) {
  // Only particle models cast shadows; the billboard batch is never drawn here.
  for (IDrawInstance* draw : m_modelDraws)
    if (!draw->DrawShadowCaster(shadowMap, engine))
      return false;
  return true;
}

bool CParticleEffectView::HasShadowBounds() {
  // Asks the instances rather than the frame's draw list, so the answer does not depend on the
  // last Build.
  return std::any_of(m_instances.begin(), m_instances.end(),
                     [](const auto& instance) { return instance->CastsShadow(); });
}

const CParticle* CParticleEffectView::FindCameraParticle(float frame, const CParticleEffect& effect) const {
  // Only camera particles of top-level instances are searched. The first one whose window, from
  // first key to last key, holds the frame wins at once. Otherwise, among those past their last
  // key, the latest last key wins, with ties going to the later first key: windows 0–50 and 10–50
  // at frame 60 pick the second. A frame before every first key gives null.
  const CParticle* best = nullptr;
  int32_t bestFirst = 0, bestLast = 0;
  for (const auto& instance : m_instances) {
    for (const auto& particle : instance->particles) {
      const CParticleEmitterDef* def = effect.GetEmitter(particle->emitterIndex);
      if (def == nullptr || def->kind != kKindCamera)
        continue;
      // Without position keys, the window starts at frame 0.
      const int32_t first = def->positionKeys.empty() ? 0 : def->positionKeys.front().frame;
      const int32_t last = def->GetLastKeyFrame();
      if (frame < static_cast<float>(first))
        continue;
      if (frame < static_cast<float>(last))
        return particle.get();
      if (best == nullptr || last > bestLast || (last == bestLast && first > bestFirst)) {
        best = particle.get();
        bestFirst = first;
        bestLast = last;
      }
    }
  }
  return best;
}

bool CParticleEffectView::BuildCamera(const SParticleScene& scene, SParticleCameraPlacement& placement) {
  if (!m_enabled || !m_hasCamera)
    return true;
  if (scene.effect == nullptr)
    return false;
  const CParticleEffect& effect = *scene.effect;
  const float frame = scene.frame;
  // Updates the instances itself at the scene's frame, without storing that frame as the last
  // frame.
  UpdateInstances(frame, frame - m_lastFrame, scene);
  const CParticle* particle = FindCameraParticle(frame, effect);
  if (particle == nullptr)
    return true;
  const CParticleEmitterDef* def = effect.GetEmitter(particle->emitterIndex);
  if (def == nullptr)
    return false;
  // Placed from the emitter's position and rotation keys at the scene frame, unmapped.
  const SParticlePositionSample at = def->SamplePosition(frame);
  return particle->GetCameraPlacement(scene, {at.x, at.y, at.z}, def->SampleRotation(frame), placement);
}

}  // namespace sealengine
