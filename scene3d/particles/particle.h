// What particles draw by kind: billboards (kind 0), a polygon model with its
// skeleton and motion (kind 1), the emitter instances a carrier particle
// takes along (kind 2); how a particle is oriented (posture types 0 to 7)
// and sized (its transform by kind); and the scene-side values a particle
// effect needs to be set up, advanced and drawn.
//
// The particle effect view fills SParticleScene from its scene instance
// each frame; nothing here reaches the scene itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "base/math3d.h"
#include "scene3d/model/skeleton.h"
#include "scene3d/resources/polydata.h"

class IGraphEngine;

namespace sealengine {

class CGameTextureCache;
class CMotionObject;
class CMotionSlot;
class CParticleEffect;
class CResourceManager;
class CSurfaceTextureCache;
class IDrawInstance;
class IParticleHost;
struct SPolyDataMotionEntry;

// The loaders a particle needs to make what it draws.  Any may be null: the
// kinds that need it then fail to set up (billboards load no textures).
struct SParticleLoad {
  CGameTextureCache* textures = nullptr;
  CResourceManager* manager = nullptr;
  CSurfaceTextureCache* surfaces = nullptr;
};

// The set-up of one view: the loaders, the chain of emitters being built
// (a carrier that meets one of them again fails) and the particles made so
// far, carried ones included, against the view's cap.
struct SParticleBuild {
  static constexpr int64_t kMaxViewParticles = 1048576;
  SParticleLoad load;
  std::vector<int32_t> chain;
  int64_t particleCount = 0;
};

// The scene instance an effect plays on, as the particles see it.
struct SParticleScene {
  SParticleScene() { math3d::SetIdentity(secondMatrix); }
  const CParticleEffect* effect = nullptr;
  float frame = 0.0f;
  bool playing = true;
  math3d::S3D position;
  math3d::S3D scale{1.0f, 1.0f, 1.0f};
  float rotation[3] = {0.0f, 0.0f, 0.0f};  // the instance's stored angles, degrees
  math3d::SMatrix secondMatrix;
  float multiply[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float add[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  bool edge = false;  // the instance's third draw setting
  IParticleHost* host = nullptr;
};

// The renderer's camera of the frame.
struct SParticleCamera {
  SParticleCamera() {
    math3d::SetIdentity(matrix);
    math3d::SetIdentity(viewProjection);
  }
  math3d::S3D position;
  math3d::S3D up{0.0f, 1.0f, 0.0f};
  math3d::S3D right{1.0f, 0.0f, 0.0f};
  math3d::SMatrix matrix;          // the camera's rotation; its third row looks forward
  math3d::SMatrix viewProjection;  // handed through to the model draws
  IGraphEngine* engine = nullptr;
};

// A camera placement: rotation and position.
struct SParticleCameraPlacement {
  math3d::SQuaternion rotation;
  math3d::S3D position;
};

// The model of a polygon particle.
struct SParticleModel {
  SParticleModel();
  ~SParticleModel();
  common::CInterfacePtr<CPolyData> polyData;
  std::string name;
  CSkeleton skeleton;
  std::unique_ptr<CMotionObject> draw;
  const SPolyDataMotionEntry* motionEntry = nullptr;
  std::unique_ptr<CMotionSlot> motionSlot;
};

// Products of 4 x 4 matrices where the first factor is known to have a
// shape; each equals math3d::MultiplyMatrix of the same two matrices.
namespace particlematrix {
// Zero fourth column.
math3d::SMatrix AffineTimesGeneral(const math3d::SMatrix& a, const math3d::SMatrix& b);
// Only a's upper 3 x 3; the result's fourth row is b's.
math3d::SMatrix RotationScaleTimesGeneral(const math3d::SMatrix& a, const math3d::SMatrix& b);
// a's upper 3 x 3 times the rows x, y, z (no translation).
math3d::SMatrix Rotation3TimesRows(const math3d::SMatrix& a, const math3d::S3D& x, const math3d::S3D& y,
                                   const math3d::S3D& z);
math3d::SMatrix TranslationTimesScaling(const math3d::S3D& t, const math3d::S3D& s);
// a: a scaling with a translation row.
math3d::SMatrix ScaleTranslateTimesRotationZ(const math3d::SMatrix& a, float degrees);
math3d::SMatrix ScaleTranslateTimesRotationX(const math3d::SMatrix& a, float degrees);
math3d::SMatrix ScaleTranslateTimesScaling(const math3d::SMatrix& a, const math3d::S3D& s);
math3d::SMatrix ScaleTranslateTimesGeneral(const math3d::SMatrix& a, const math3d::SMatrix& b);
}  // namespace particlematrix

}  // namespace sealengine
