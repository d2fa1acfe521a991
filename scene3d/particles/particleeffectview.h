// The particle effect view: how a particle-effect scene instance is drawn.
//
// The view plays one effect: one emitter instance per emitter, which own the
// particles.  Each frame the scene advances it to the instance's frame and
// builds it: billboards go into the view's one batch (drawn in the
// alpha-blended pass only), particle models become draw instances of their
// own, sorted farthest first.  The view restarts the effect's sound when the
// effect starts or jumps back (a loop), offers the placement of a camera
// emitter (kind 4), and draws guide lines for emitters that ask for them.
//
// The scene hands the view its instance's values as an SParticleScene.
// Setup may run on a loader thread while the view is disabled; everything
// else runs on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/imemory.h"
#include "base/interfaceptr.h"
#include "scene3d/common/drawinstance.h"
#include "scene3d/particles/particle.h"
#include "scene3d/particles/particlebillboard.h"
#include "scene3d/particles/particleinstance.h"

namespace sealengine {

class CLineListView;

class CParticleEffectView final : public IDrawInstance {
public:
  // The sound plays on this multi-channel set, a new play beside the old
  // ones, none within 200 ms of the last start of the same bytes.
  static constexpr int32_t kSoundSet = 4;
  static constexpr int32_t kSoundMinPlayMs = 200;
  static constexpr float kMillisecondsPerFrame = 33.333332f;
  static constexpr float kSortDepth = -3.4028235e38f;

  CParticleEffectView();
  ~CParticleEffectView() override;
  CParticleEffectView(const CParticleEffectView&) = delete;
  CParticleEffectView& operator=(const CParticleEffectView&) = delete;

  // Builds one emitter instance per emitter and takes the effect's sound,
  // name and generation; disabled until the scene enables it.  False when
  // an instance cannot be built (those made before stay until Reset).
  bool Setup(const CParticleEffect& effect, CGameTextureCache* textures, CResourceManager* manager,
             CSurfaceTextureCache* surfaces);
  void Reset();
  // The drawing resources of every instance (textures, model buffers);
  // the scene enables the view once this succeeds.
  bool PrepareDraw(IGraphEngine* engine);
  // To the frame: every instance updated with the frame's delta.  True and
  // nothing done while disabled; false without an effect.
  bool Advance(float frame, const SParticleScene& scene);
  // The frame's draws: goals, draw collection, the batch's GPU data, the
  // model order, the shadow sphere, the sound, the guide lines.
  bool Build(const SParticleScene& scene, const SParticleCamera& camera);
  // The camera particle's placement at the scene's frame; the placement is
  // left as it is without a camera emitter or particle.
  bool BuildCamera(const SParticleScene& scene, SParticleCameraPlacement& placement);
  // Farthest first; equal depths keep their order.
  static void SortModelDraws(std::vector<IDrawInstance*>& draws);
  // The sound restart at a frame: a play unless the frame moved forward.
  void RestartSound(float frame);

  // ---- IDrawInstance ------------------------------------------------------------
  bool Draw(int pass, CRenderContext* context, IGraphEngine* engine) override;
  bool DrawShadowCaster(CShadowMap* shadowMap, IGraphEngine* engine) override;
  bool IsTranslucent() override { return true; }
  float GetSortDepth() override { return kSortDepth; }
  uint32_t GetSortKey(int) override { return 0; }
  bool HasShadowBounds() override;
  const CSphereVolume& GetBoundingSphere() override { return m_bounds; }

  bool IsEnabled() const { return m_enabled; }
  void SetEnabled(bool enabled) { m_enabled = enabled; }
  const std::string& GetEffectName() const { return m_effectName; }
  int32_t GetEffectGeneration() const { return m_generation; }
  bool HasCamera() const { return m_hasCamera; }
  const ParticleInstanceList& GetEmitterInstances() const { return m_instances; }
  const std::vector<IDrawInstance*>& GetModelDraws() const { return m_modelDraws; }
  const CParticleBillboardBatch& GetBatch() const { return m_batch; }
  const CLineListView* GetGuideLines() const { return m_guides.get(); }
  float GetLastFrame() const { return m_lastFrame; }
  float GetLastSoundFrame() const { return m_lastSoundFrame; }
  // The camera particle for the frame, or null.
  const CParticle* FindCameraParticle(float frame, const CParticleEffect& effect) const;

private:
  void UpdateInstances(float frame, float delta, const SParticleScene& scene);

  bool m_enabled = false;
  std::string m_effectName;
  int32_t m_generation = -1;
  bool m_hasCamera = false;
  ParticleInstanceList m_instances;
  float m_lastFrame = 0.0f;
  CParticleBillboardBatch m_batch;
  std::vector<IDrawInstance*> m_modelDraws;
  CSphereVolume m_bounds;
  common::CInterfacePtr<IMemory> m_sound;
  float m_lastSoundFrame = 3.4028235e38f;
  std::unique_ptr<CLineListView> m_guides;
};

}  // namespace sealengine
