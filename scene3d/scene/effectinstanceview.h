// The particle effect view of a kind-8 scene instance, as the instance
// views drive it: the instance's placement, colours and play state handed to
// the effect view each frame, and the instance as the emitters' host (its
// world matrix, its linked instance and that instance's bones).
#pragma once

#include <memory>

#include "scene3d/particles/particleeffectview.h"
#include "scene3d/scene/instanceview.h"

namespace sealengine {

class CInstance;

// A scene instance as the host of an effect's emitters.  Main thread.
class CInstanceParticleHost final : public IParticleHost {
public:
  explicit CInstanceParticleHost(bool followsLink = true) : m_followsLink(followsLink) {}

  void Bind(CInstance* instance) { m_instance = instance; }

  math3d::SMatrix GetWorldMatrix() override;
  IParticleHost* GetLinkedHost() override;
  math3d::SMatrix GetBoneWorldMatrix(const std::string& bone) override;
  bool DriveBone(const std::string& bone, const math3d::S3D& position, const math3d::S3D& scale) override;

private:
  // The bone's index in the instance's model, or -1.
  int32_t FindBone(const std::string& bone) const;

  CInstance* m_instance = nullptr;
  bool m_followsLink;
  std::unique_ptr<CInstanceParticleHost> m_linked;
};

class CEffectInstanceView final : public IEffectInstanceView {
public:
  bool Build(const std::shared_ptr<CParticleEffect>& effect, const std::shared_ptr<CInstance>& instance,
             CGameTextureCache* textures, CResourceManager* manager, CSurfaceTextureCache* surfaces) override;
  bool FinishBuild(IGraphEngine* engine) override;
  bool UpdateParticles(CInstance& instance) override;
  bool BuildCamera(SCameraOrientation& camera) override;
  bool Update(CInstance& instance, const SViewFrame& frame) override;
  IDrawInstance* GetDrawInstance() override;

  CParticleEffectView& GetView() { return m_view; }
  // The camera emitter's placement at the last BuildCamera.
  const SParticleCameraPlacement& GetCameraPlacement() const { return m_placement; }

private:
  SParticleScene MakeScene(CInstance& instance);

  // The view points into the effect's definitions: the effect lives as
  // long as the view.
  std::shared_ptr<CParticleEffect> m_effect;
  std::weak_ptr<CInstance> m_instance;
  CInstanceParticleHost m_host;
  CParticleEffectView m_view;
  SParticleCameraPlacement m_placement;
};

// Makes every later kind-8 instance view draw its effect.
void InstallEffectInstanceViews();

}  // namespace sealengine
