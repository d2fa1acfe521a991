// Emitter instances and their particles on the CPU.
//
// An emitter instance makes every particle its emitter will ever show up
// front, each with its spawn frame, lifetime and random values drawn from a
// generator seeded with the emitter's seed, so an effect plays the same way
// every time and can be shown at any frame.  A particle's state at a frame
// is computed in closed form from its spawn values: clock, life progress,
// displacement, position by link type, world position, goal pull, fade,
// colours, sizes and rotation angles.
//
// The scene instance an effect plays on is reached through
// IParticleHost; its placement and bones are the scene's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/math3d.h"
#include "scene3d/math/linesegment.h"
#include "scene3d/particles/particle.h"
#include "scene3d/particles/particlebillboard.h"
#include "scene3d/particles/particleeffect.h"

namespace math {
struct CRand521;
}

namespace sealengine {

// What the particles need of the scene instance their effect plays on.
class IParticleHost {
public:
  // Rotation x scale x second matrix x translation of the instance.
  virtual math3d::SMatrix GetWorldMatrix() = 0;
  // The instance this one is linked to (the host of bone-following
  // emitters); null without one.
  virtual IParticleHost* GetLinkedHost() = 0;
  // The world matrix of the named bone: the identity without a model or
  // such a bone (or while loading).
  virtual math3d::SMatrix GetBoneWorldMatrix(const std::string& bone) = 0;
  // Moves and scales the named bone and marks the skeleton for
  // recomputation; false (nothing moved) without a model or such a bone.
  virtual bool DriveBone(const std::string& bone, const math3d::S3D& position, const math3d::S3D& scale) = 0;

protected:
  ~IParticleHost() = default;
};

class CParticleEmitterInstance;
using ParticleInstanceList = std::vector<std::unique_ptr<CParticleEmitterInstance>>;

class CParticle {
public:
  CParticle();
  ~CParticle();
  CParticle(const CParticle&) = delete;
  CParticle& operator=(const CParticle&) = delete;

  // The most particles one instance makes; a larger "個数" fails the build.
  static constexpr int32_t kMaxCount = 65536;

  // Draws the spawn values of particle i of n in their order.  False for a
  // kind that cannot be made (outside 0 to 6).
  bool Initialise(int32_t emitterIndex, int32_t i, int32_t n, math::CRand521& random, const CParticleEffect& effect);

  // One frame: the clock, life progress, world position and (for posture 7
  // or guides) the motion direction.
  void Update(float t, const CParticleEffect& effect, float delta, const math3d::SMatrix& parent,
              const math3d::SMatrix& world, bool showGuides, IParticleHost* host = nullptr,
              const math3d::S3D& sceneScale = {1.0f, 1.0f, 1.0f});
  // Pulls the world position toward the goal emitter's first top-level
  // instance by life progress x influence.
  void ApplyGoal(const std::vector<std::unique_ptr<CParticleEmitterInstance>>& topLevel);

  math3d::S3D GetDisplacement(float c, float progress) const;
  math3d::S3D GetLocalPosition(float c, const math3d::SMatrix& parent) const;
  float GetFadeAlpha(float age) const;
  float GetLifeProgress(float c) const;
  bool IsVisible(float c) const;
  // Colours for drawing from the parent state (emitter colours applied).
  void GetColors(float c, const SParticleParentState& parent, float multiply[4], float add[4], float& alpha) const;
  // Size, then X, Y, Z sizes (each times the size).
  void GetSizes(float c, float out[4]) const;
  // X, Y, Z in degrees.
  math3d::S3D GetRotationAngles(float c) const;

  // ---- spawn values ---------------------------------------------------------------
  const CParticleEmitterDef* def = nullptr;
  float spawnFrame = 0.0f;
  float deathFrame = 0.0f;
  int32_t lifetime = 0;
  float sizeStart[4] = {};  // size, X, Y, Z
  float sizeEnd[4] = {};
  bool sizeAnimate[4] = {};
  float offset[3] = {};
  math3d::S3D spawnPosition;
  math3d::S3D spawnOffset;
  math3d::S3D pathTangent;
  math3d::S3D direction;
  float speed = 0.0f;
  float acceleration = 0.0f;
  float distance = 0.0f;
  float curveExponent = 0.0f;
  float rotationStart[3] = {};
  float rotationEnd[3] = {};
  bool rotationAnimate[3] = {};
  float fadeIn = 0.0f;
  float fadeOut = 0.0f;

  // ---- motion state -----------------------------------------------------------------
  float ownClock = 0.0f;
  float clock = 0.0f;  // the frame of the last update
  math3d::SMatrix capturedMatrix;
  float lifeProgress = 0.0f;
  math3d::S3D worldPosition;
  math3d::S3D motionDirection;
  int32_t goalEmitter = -1;

  // ---- drawing by kind (particle.cpp) ---------------------------------------------------
  // After the spawn values: the target emitter and, by kind, the billboard
  // textures, the model or the carried instances.  False for a kind outside
  // 0 to 6, a missing loader, a model that cannot be made, or a carried
  // instance that cannot be built.
  bool InitialiseKind(int32_t emitterIndex, const CParticleEffect& effect, SParticleBuild& build);
  // GPU resources: billboard textures, model buffers, carried instances.
  bool PrepareDraw(IGraphEngine* engine);
  // Drops everything drawn by kind.
  void ResetDraw();
  bool CastsShadow() const;
  math3d::SMatrix GetOrientation(float t, const SParticleScene& scene, const math3d::S3D& up,
                                 const math3d::S3D& right) const;
  math3d::SMatrix GetTransform(float t, const math3d::S3D& sceneScale) const;
  bool CollectDraws(bool shown, float t, const SParticleScene& scene, const SParticleParentState& parent,
                    const SParticleCamera& camera, CParticleBillboardBatch& batch,
                    std::vector<IDrawInstance*>& models);
  bool GetCameraPlacement(const SParticleScene& scene, const math3d::S3D& emitterPosition,
                          const math3d::SQuaternion& emitterRotation, SParticleCameraPlacement& placement) const;
  bool DrawGuides(float t, std::vector<SLineSegment>& lines, const CParticleEffect& effect,
                  const math3d::S3D& cameraDirection) const;

  int32_t emitterIndex = 0;
  int32_t targetEmitter = -1;
  bool visible = false;
  std::unique_ptr<CParticleBillboard> billboard;
  std::unique_ptr<SParticleModel> model;
  ParticleInstanceList carried;

private:
  bool SetUpModel(const CParticleEffect& effect, SParticleBuild& build);
  bool SetUpCarrier(const CParticleEffect& effect, SParticleBuild& build);
  bool DrawModel(float age, const SParticleScene& scene, const math3d::SMatrix& matrix, const float multiply[4],
                 const float add[4], float alpha, const SParticleCamera& camera, std::vector<IDrawInstance*>& models);
  float AdvanceOwnClock(float t, float delta, const CParticleEffect& effect, const math3d::SMatrix& world);
};

class CParticleEmitterInstance {
public:
  // Makes the particles and, for "ループコピー数" n over a frame range that
  // starts at 0 or later, n time-shifted copies.  False for an index outside
  // the effect, a particle that cannot be made, or more particles than the
  // cap (the copies' particles counted with the instance's).
  bool Build(int32_t emitterIndex, const CParticleEffect& effect);
  bool BuildParticles(int32_t emitterIndex, const CParticleEffect& effect, SParticleBuild* build = nullptr);
  // The same with the loaders: each particle also sets up what it draws.
  // False as well when the emitter is already being built further up the
  // chain (a carrier cycle) or the view's particle cap would be passed.
  bool Build(int32_t emitterIndex, const CParticleEffect& effect, SParticleBuild& build);

  // One frame: loop mapping, placement (bone following and bone driving),
  // the particles, the copies.  The host may be null (identity placement).
  void Update(float t, IParticleHost* host, const CParticleEffect& effect, float delta,
              const math3d::SMatrix& parent, const math3d::S3D& sceneScale = {1.0f, 1.0f, 1.0f});
  // After every top-level instance was updated.
  void ApplyGoals(const std::vector<std::unique_ptr<CParticleEmitterInstance>>& topLevel);
  // The instance frame after the loop mapping of a copy.
  float MapFrame(float t) const;

  // ---- drawing walks (particle.cpp) -----------------------------------------------------
  bool PrepareDraw(IGraphEngine* engine);
  bool CastsShadow() const;
  bool CollectDraws(bool shown, float t, const SParticleScene& scene, const SParticleParentState& parent,
                    const SParticleCamera& camera, CParticleBillboardBatch& batch,
                    std::vector<IDrawInstance*>& models);
  bool DrawGuides(float t, std::vector<SLineSegment>& lines, const CParticleEffect& effect,
                  const math3d::S3D& cameraDirection) const;

  std::vector<std::unique_ptr<CParticle>> particles;
  int32_t emitterIndex = -1;
  float frameOffset = 0.0f;
  int32_t loopStart = -1;
  int32_t loopEnd = -1;
  math3d::S3D worldPosition;
  math3d::SMatrix worldMatrix;  // of the last update
  std::vector<std::unique_ptr<CParticleEmitterInstance>> children;

private:
  bool BuildAll(int32_t emitterIndex, const CParticleEffect& effect, SParticleBuild* build);
};

}  // namespace sealengine
