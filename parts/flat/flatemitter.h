// partsengine::CFlatEmitter: the particles of a graphic layer whose source
// is a library emitter.
//
// Particles are not stored.  Each drawn frame recomputes every live particle
// from its age, the emitter's parameters and a random generator re-seeded
// for its spawn frame, so a frame always shows the same particles.  The
// emitter keeps how many particles each emission frame spawns, a history of
// the drawing states the layer received (particles may stay where and as
// the emitter was when they were born), the generators of the live spawn
// frames and a pool of image drawers, one per particle drawn at once.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/math3d.h"
#include "parts/core/sprite.h"
#include "parts/core/transformchain.h"
#include "parts/flat/flatdata.h"
#include "parts/surface/drawstate.h"

namespace math {
struct CRand521;
}

namespace partsengine {

class CFlatImageDrawer;
class CFlatLayer;
class CFlatNamePairs;
struct SFlatTree;

// At most this many particles are computed and drawn in one frame.
inline constexpr int32_t kFlatMaxParticlesPerFrame = 65536;
// The history keeps at most Lifetime states, and never more than this.
inline constexpr int32_t kFlatMaxHistory = 65536;
// The histories of one playback together keep about as many states as one
// frame can show particles: each emitter at most this many over the
// playback's live emitters (and at least 2), however many other layers the
// flat has.  A particle older than its emitter's history takes the oldest
// state kept.
inline constexpr int32_t kFlatMaxTreeHistory = kFlatMaxParticlesPerFrame;
// The generators of at most Lifetime spawn frames are kept, and never more
// than this (the numbers drawn do not depend on it).
inline constexpr int32_t kFlatMaxCachedGenerators = 256;

// Generators by seed.  Selecting a seed restarts its sequence: a kept
// generator is rewound, a new one seeded; past the capacity the oldest made
// one goes first.
class CFlatGeneratorCache {
public:
  CFlatGeneratorCache();
  ~CFlatGeneratorCache();
  CFlatGeneratorCache(const CFlatGeneratorCache&) = delete;
  CFlatGeneratorCache& operator=(const CFlatGeneratorCache&) = delete;

  void SetCapacity(int32_t capacity);
  math::CRand521* Select(uint32_t seed);
  void Clear();
  int32_t GetCount() const { return static_cast<int32_t>(m_generators.size()); }

private:
  int32_t m_capacity = 10;
  std::unordered_map<uint32_t, std::unique_ptr<math::CRand521>> m_generators;
  std::deque<uint32_t> m_order;
};

// A drawing state with the transform chain it was composed from (root
// level first).
struct CFlatLayerDrawState {
  SPartsDrawState State;
  FlatTransformChain Chain;
};

// One particle's drawing parameters.
struct SFlatParticle {
  float X = 0.0f;  // pixels
  float Y = 0.0f;
  float ScaleX = 1.0f;
  float ScaleY = 1.0f;
  float RotateX = 0.0f;
  float RotateY = 0.0f;
  float RotateZ = 0.0f;
  int32_t Alpha = 255;
};

// The particle computations of one emitter, over the generator selected for
// a spawn frame.  Every Draw takes the generator's next word in place.
class CFlatParticleMotion {
public:
  CFlatParticleMotion(const CFlatEmitterData& emitter, const CFlatData& data, int32_t version);

  void SetGenerator(math::CRand521* generator) { m_rand = generator; }
  // A word as a float in [0, 1]; 0 without a generator.
  float Draw();
  // A whole number of degrees 0..359.
  float DrawAngle();

  void ParticleScale(float age, float& sx, float& sy);
  void ParticleRotation(float age, float& rx, float& ry, float& rz);
  math3d::S3D SpawnOffset();
  math3d::S3D InitialDirection(const math3d::S3D& motion, const math3d::S3D& offset);
  float SpeedFactor();
  float TravelDistance(float s, float age) const;
  // targetImage: the surface PathMode 2 aims at (may be null).
  math3d::S3D ParticleOffset(float s, const math3d::S3D& offset, const math3d::S3D& origin, const math3d::S3D& d,
                             float age, ISurface* targetImage);
  int32_t ParticleAlpha(float age) const;
  float FallDistance(float age) const;

  // The whole particle: draws in their order, then the drawing parameters.
  SFlatParticle Compute(float age, const math3d::S3D& motion, const math3d::S3D& origin, ISurface* targetImage);

private:
  math3d::S3D SpreadByAxis(const math3d::S3D& d);
  math3d::S3D SpreadByRejection(const math3d::S3D& d);
  math3d::S3D RandomUnitVector();

  const CFlatEmitterData& m_emitter;
  const CFlatData& m_data;
  int32_t m_version;
  math::CRand521* m_rand = nullptr;
};

// Particle counts per emission frame: total over frames.
void DistributeFlatSpawns(int32_t total, int32_t frames, std::vector<int32_t>& counts);
// The count of one emission frame (index 0 .. frames - 1), the same value
// DistributeFlatSpawns gives there.
int32_t FlatSpawnCountAt(int32_t total, int32_t frames, int32_t index);

class CFlatEmitter {
public:
  CFlatEmitter(CFlatLayer* layer, const CFlatNamePairs* namePairs);
  ~CFlatEmitter();
  CFlatEmitter(const CFlatEmitter&) = delete;
  CFlatEmitter& operator=(const CFlatEmitter&) = delete;

  void Bind(std::shared_ptr<CFlatData> data, std::shared_ptr<CFlatEmitterData> emitter);
  void Reset();
  // frame: the absolute timeline frame.
  void Update(int32_t frame, const SPartsDrawState& state, bool draw);
  void Draw();
  void SuspendTextures();
  void ResumeTextures();
  void HideParticles();
  void CollectSprites(EngineSpriteList& list) const;
  bool HitTest(int32_t x, int32_t y, bool pixelTest);
  bool HasSprite() const;
  void ReloadImage(const std::string& name);

  // The particle image's origin in pixels by the emitter's anchor.
  void GetAnchorOffset(int32_t& x, int32_t& y) const;

  const std::deque<CFlatLayerDrawState>& GetHistory() const { return m_history; }
  const CFlatLayerDrawState& GetCurrent() const { return m_current; }
  int32_t GetLastFrame() const { return m_lastFrame; }
  int32_t GetDrawerCount() const { return static_cast<int32_t>(m_drawers.size()); }
  CFlatImageDrawer& GetDrawer(int32_t index) { return *m_drawers[size_t(index)]; }
  // Particles drawn by the last drawn update.
  int32_t GetDrawnCount() const { return m_drawnCount; }

private:
  void RecordDrawState(const SPartsDrawState& state, bool sameFrame);
  void BuildFromChain(CFlatLayerDrawState& target, const SPartsDrawState& state) const;
  void MergeChain(CFlatLayerDrawState& entry, const CFlatLayerDrawState& current) const;
  SPartsTransform ComposeChain(const FlatTransformChain& chain, const SPartsDrawState& state) const;
  CFlatImageDrawer& DrawerAt(int32_t index, const std::string& image, int32_t framesPerImage, int32_t playMode);

  int32_t m_version = 0;
  std::shared_ptr<CFlatData> m_data;
  std::shared_ptr<CFlatEmitterData> m_emitterData;
  const CFlatNamePairs* m_namePairs;
  std::vector<std::unique_ptr<CFlatImageDrawer>> m_drawers;
  // The image sequence the drawers share, and the name it was resolved for.
  std::shared_ptr<const std::vector<std::string>> m_sequence;
  std::string m_sequenceName;
  int32_t m_lastFrame = 0;
  std::deque<CFlatLayerDrawState> m_history;
  CFlatLayerDrawState m_current;
  CFlatGeneratorCache m_generators;
  CFlatLayer* m_layer;
  // The playback's shared counts, which count this emitter while it lives;
  // null for an emitter outside a playback.
  SFlatTree* m_tree = nullptr;
  bool m_texturesSuspended = false;
  int32_t m_drawnCount = 0;
};

}  // namespace partsengine
