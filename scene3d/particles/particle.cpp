// Particles by kind: set-up, orientation, transform, draw collection,
// camera placement and guides.
#include "scene3d/particles/particle.h"

#include <algorithm>
#include <cmath>

#include "base/path.h"
#include "scene3d/model/motionobject.h"
#include "scene3d/particles/particleinstance.h"
#include "scene3d/resources/lightparam.h"
#include "scene3d/resources/motiondata.h"
#include "scene3d/resources/resourcemanager.h"

namespace sealengine {

namespace {

// Normalises v through math3d::Normalize and returns the result by value, so callers can chain it
// inside expressions.
math3d::S3D ParticleUnit(const math3d::S3D& v) {
  math3d::S3D out;
  math3d::Normalize(v, out);
  return out;
}

// An exact test against zero with no tolerance, so a very short but nonzero direction still counts
// as set.
bool IsZeroParticleVector(const math3d::S3D& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

math3d::S3D ParticlePointThrough(const math3d::S3D& p, const math3d::SMatrix& m) {
  math3d::S3D out;
  math3d::TransformCoord(p, m, out);
  return out;
}

// Builds a matrix whose first three rows are x, y and z, which is how the orientation helpers
// below express a basis.
math3d::SMatrix ParticleRows(const math3d::S3D& x, const math3d::S3D& y, const math3d::S3D& z) {
  math3d::SMatrix m;
  math3d::SetAxes(m, x, y, z);
  return m;
}

math3d::SMatrix ParticleQuaternionMatrix(const math3d::SQuaternion& q) {
  math3d::SMatrix m;
  math3d::QuaternionToMatrix(q, m);
  return m;
}

// The matrix product a times b; with row vectors and translation in the fourth row, a point passes
// through a first and then b.
math3d::SMatrix ParticleProduct(const math3d::SMatrix& a, const math3d::SMatrix& b) {
  math3d::SMatrix out;
  math3d::MultiplyMatrix(out, a, b);
  return out;
}

// Rows (S, F, V) with S = F x G and V = S x F.
math3d::SMatrix ParticleBasis(const math3d::S3D& f, const math3d::S3D& g) {
  // S is not normalised, so its length is that of F times G times the sine of their angle, and
  // parallel F and G give a zero row. Example: F (0,1,0) and G (0,0,-1) give S (-1,0,0) and V
  // (0,0,-1).
  const math3d::S3D s = math3d::Cross(f, g);
  const math3d::S3D v = math3d::Cross(s, f);
  return ParticleRows(s, f, v);
}

}  // namespace

SParticleModel::SParticleModel() = default;
SParticleModel::~SParticleModel() = default;

// ---- shaped products ---------------------------------------------------------------------

namespace particlematrix {

// Equals the full product only when a's fourth column is (0,0,0,w): rows 0 to 2 skip the a.m[i][3]
// term, and row 3 adds w times b's fourth row.
math3d::SMatrix AffineTimesGeneral(const math3d::SMatrix& a, const math3d::SMatrix& b) {
  math3d::SMatrix out;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      out.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                    (i == 3 ? a.m[3][3] * b.m[3][j] : 0.0f);
  return out;
}

// Equals the full product only when a has no translation and its fourth column and row are those
// of the identity. Rows 0 to 2 combine a's upper 3 x 3 with b's first three rows, and row 3 is b's
// fourth row unchanged.
math3d::SMatrix RotationScaleTimesGeneral(const math3d::SMatrix& a, const math3d::SMatrix& b) {
  math3d::SMatrix out;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j)
      out.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
  for (int j = 0; j < 4; ++j)
    out.m[3][j] = b.m[3][j];
  return out;
}

// The translation comes from whatever fourth row SetAxes leaves in the row matrix.
math3d::SMatrix Rotation3TimesRows(const math3d::SMatrix& a, const math3d::S3D& x, const math3d::S3D& y,
                                   const math3d::S3D& z) {
  return RotationScaleTimesGeneral(a, ParticleRows(x, y, z));
}

// Translation followed by scaling, so the translation is scaled too. Example: t (2,0,0) and s
// (3,1,1) give a fourth row of (6,0,0).
math3d::SMatrix TranslationTimesScaling(const math3d::S3D& t, const math3d::S3D& s) {
  math3d::SMatrix out;
  math3d::SetScaling(out, s);
  out.m[3][0] = t.x * s.x;
  out.m[3][1] = t.y * s.y;
  out.m[3][2] = t.z * s.z;
  return out;
}

// Right-multiplies a by a rotation about Z by mixing columns 0 and 1 of every row, including the
// translation row. Example: at 90 degrees (c 0, s 1) a row (1,0) becomes (0,1).
math3d::SMatrix ScaleTranslateTimesRotationZ(const math3d::SMatrix& a, float degrees) {
  const float r = degrees * math3d::kDegreesToRadians;
  const float c = std::cos(r), s = std::sin(r);
  math3d::SMatrix out = a;
  for (int i = 0; i < 4; ++i) {
    const float x = a.m[i][0], y = a.m[i][1];
    out.m[i][0] = x * c - y * s;
    out.m[i][1] = x * s + y * c;
  }
  return out;
}

// The same for X: columns 1 and 2 of every row are mixed, and columns 0 and 3 are kept.
math3d::SMatrix ScaleTranslateTimesRotationX(const math3d::SMatrix& a, float degrees) {
  const float r = degrees * math3d::kDegreesToRadians;
  const float c = std::cos(r), s = std::sin(r);
  math3d::SMatrix out = a;
  for (int i = 0; i < 4; ++i) {
    const float y = a.m[i][1], z = a.m[i][2];
    out.m[i][1] = y * c - z * s;
    out.m[i][2] = y * s + z * c;
  }
  return out;
}

// Scaling every row's first three columns also scales the translation row, so earlier offsets grow
// with s.
math3d::SMatrix ScaleTranslateTimesScaling(const math3d::SMatrix& a, const math3d::S3D& s) {
  math3d::SMatrix out = a;
  for (int i = 0; i < 4; ++i) {
    out.m[i][0] *= s.x;
    out.m[i][1] *= s.y;
    out.m[i][2] *= s.z;
  }
  return out;
}

// a is a scale-and-translate matrix, whose fourth column is (0,0,0,1), which meets the condition
// of AffineTimesGeneral.
math3d::SMatrix ScaleTranslateTimesGeneral(const math3d::SMatrix& a, const math3d::SMatrix& b) {
  return AffineTimesGeneral(a, b);
}

}  // namespace particlematrix

// ---- particles ---------------------------------------------------------------------------

CParticle::CParticle() { math3d::SetIdentity(capturedMatrix); }
// ResetDraw releases the billboard, the carried instances and the model before the members go.
CParticle::~CParticle() { ResetDraw(); }

// Also the first step of InitialiseKind, so a particle set up again never keeps the draw objects
// of its previous kind.
void CParticle::ResetDraw() {
  billboard.reset();
  carried.clear();
  model.reset();
  targetEmitter = -1;
  visible = false;
}

// False without a definition or for an index the effect does not know. Kinds that draw through
// nothing of their own succeed at once, and an unknown kind fails.
bool CParticle::InitialiseKind(int32_t index, const CParticleEffect& effect, SParticleBuild& build) {
  ResetDraw();
  if (def == nullptr || effect.GetEmitter(index) == nullptr)
    return false;
  emitterIndex = index;
  // Only posture 4 aims at another emitter. For every other posture targetEmitter stays -1 from
  // ResetDraw, and a failed name lookup gives -1 as well.
  if (def->postureType == 4)
    targetEmitter = effect.FindEmitterByName(def->targetName);
  switch (def->kind) {
    case kKindBillboard:
      billboard = std::make_unique<CParticleBillboard>();
      // Without a texture cache the billboard has no frames and draws
      // nothing.
      return build.load.textures == nullptr || billboard->LoadTextures(effect, index, *build.load.textures);
    case kKindModel:
      return SetUpModel(effect, build);
    case kKindCarrier:
      return SetUpCarrier(effect, build);
    case kKindBoneDriver:
    case kKindCamera:
    case kKindNothing:
    case kKindFolder:
      return true;
    default:
      return false;
  }
}

// The model object exists even for an empty polygon name; with no draw object in it, DrawModel
// returns early. A polygon name needs all three load caches, or set-up fails.
bool CParticle::SetUpModel(const CParticleEffect& effect, SParticleBuild& build) {
  model = std::make_unique<SParticleModel>();
  if (def->polygon.empty())
    return true;
  if (build.load.manager == nullptr || build.load.textures == nullptr || build.load.surfaces == nullptr)
    return false;
  CResourceManager& manager = *build.load.manager;
  model->name = common::AddTrailingBackslash(effect.GetName()) + def->polygon;
  // The name is the effect name with a trailing backslash followed by the polygon name. The same
  // name keys the motion slot load below.
  model->polyData = manager.GetPolyData(model->name, true, *build.load.textures);
  if (model->polyData.IsNull())
    return false;
  SSkeletonModel skeleton;
  skeleton.parents.reserve(model->polyData->bones.size());
  for (const SPolyDataBone& bone : model->polyData->bones)
    skeleton.parents.push_back(bone.parent);
  skeleton.filePath = model->polyData->sourcePath;
  // Create fails for parent indices out of range, for a parent chain with no root or for an
  // unreadable bone file, and then the particle fails too.
  if (!model->skeleton.Create(&skeleton, &manager))
    return false;
  model->draw = std::make_unique<CMotionObject>();
  // After a failed build the draw object is dropped but polyData stays, so GetTransform still uses
  // the model's scale and offset.
  if (!model->draw->Build(model->polyData.Get(), false, false, manager, *build.load.surfaces)) {
    model->draw.reset();
    return false;
  }
  // A missing motion entry leaves the model unposed; so does one whose motion does not load.
  model->motionEntry = FindMotionEntryByName(model->polyData->motions, def->motion);
  if (model->motionEntry != nullptr) {
    model->motionSlot = std::make_unique<CMotionSlot>();
    if (!model->motionSlot->Load(model->name, model->motionEntry->motionName, manager)) {
      // Drawn unposed.
      model->motionSlot.reset();
      model->motionEntry = nullptr;
    }
  }
  return true;
}

// A reference name that is not found, or one naming this particle's own emitter, gives a carrier
// that carries nothing and still succeeds.
bool CParticle::SetUpCarrier(const CParticleEffect& effect, SParticleBuild& build) {
  const int32_t r = effect.FindEmitterByName(def->referenceEmitter);
  if (r == -1 || r == emitterIndex)
    return true;
  carried.clear();
  const CParticleEmitterDef* target = effect.GetEmitter(r);
  if (target == nullptr)
    return false;
  // A single emitter is carried even when its build failed, and the build result is returned.
  if (target->kind != kKindFolder) {
    auto instance = std::make_unique<CParticleEmitterInstance>();
    const bool built = instance->Build(r, effect, build);
    carried.push_back(std::move(instance));
    return built;
  }
  // For a folder, only the emitters that directly follow it and name it as their parent folder are
  // carried, and the first one outside it ends the walk. Set-up stops at the first failed build,
  // which stays in the list.
  for (int32_t j = r + 1; j < effect.GetEmitterCount(); ++j) {
    if (effect.GetEmitter(j)->parentFolder != target->id)
      break;
    auto instance = std::make_unique<CParticleEmitterInstance>();
    const bool built = instance->Build(j, effect, build);
    carried.push_back(std::move(instance));
    if (!built)
      return false;
  }
  return true;
}

// Only the first branch that applies runs: billboard, then model with a draw object, then carried
// instances. A model whose device objects are already built is not created again.
bool CParticle::PrepareDraw(IGraphEngine* engine) {
  if (billboard)
    return billboard->CreateTextures(engine);
  if (model && model->draw)
    return model->draw->IsBuilt() || model->draw->CreateDeviceObjects(engine);
  for (const auto& instance : carried)
    if (!instance->PrepareDraw(engine))
      return false;
  return true;
}

// Recursive through carried emitter instances, so a carrier casts a shadow when anything it
// carries does.
bool CParticle::CastsShadow() const {
  if (model && model->draw && model->draw->HasShadowBounds())
    return true;
  return std::any_of(carried.begin(), carried.end(), [](const auto& instance) { return instance->CastsShadow(); });
}

// back is the unit reverse of up x right. Posture 1 faces the camera, posture 4 falls back to that
// basis without a usable target, and unknown postures give the identity.
math3d::SMatrix CParticle::GetOrientation(float t, const SParticleScene& scene, const math3d::S3D& up,
                                          const math3d::S3D& right) const {
  const math3d::S3D c = ParticleUnit(math3d::Cross(up, right));
  const math3d::S3D back = math3d::Scale(c, -1.0f);
  const auto facing = [&] {
    // The direction through the instance's second matrix, or the camera's
    // up for a particle without one.
    if (IsZeroParticleVector(direction))
      return up;
    return ParticleUnit(ParticlePointThrough(direction, scene.secondMatrix));
  };
  switch (def->postureType) {
    case 0:
      return scene.secondMatrix;
    case 1:
      return ParticleRows(right, up, back);
    case 2:
      return ParticleBasis(facing(), back);
    case 3:
      return ParticleBasis(facing(),
                           math3d::Scale(ParticleUnit({def->direction[0], def->direction[1], def->direction[2]}), -1.0f));
    case 4: {
      const CParticleEmitterDef* target =
          targetEmitter != -1 && targetEmitter != emitterIndex && scene.effect != nullptr
              ? scene.effect->GetEmitter(targetEmitter)
              : nullptr;
      if (target == nullptr)
        return ParticleRows(right, up, back);
      // The target is sampled at the same time as this particle. Example: with up (0,1,0) and d
      // (0,0,1), x is (1,0,0) and Cross(d, x) is (0,1,0), so the result is the identity.
      const SParticlePositionSample at = target->SamplePosition(t);
      const math3d::S3D d = ParticleUnit(math3d::Sub(worldPosition, {at.x, at.y, at.z}));
      const math3d::S3D x = ParticleUnit(math3d::Cross(up, d));
      return ParticleRows(x, math3d::Cross(d, x), d);
    }
    case 5:
      return ParticleBasis(facing(), math3d::Scale(pathTangent, -1.0f));
    case 6:
      return ParticleProduct(ParticleQuaternionMatrix(def->SampleRotation(t)), scene.secondMatrix);
    case 7:
      return ParticleBasis(motionDirection, back);
    default: {
      math3d::SMatrix identity;
      math3d::SetIdentity(identity);
      return identity;
    }
  }
}

// sizes[1] to sizes[3] are the X, Y and Z sizes, each multiplied by the scene scale. The link
// rotation is the sampled rotation only for link types 2 and 3 with the rotation list in use, and
// otherwise the identity.
math3d::SMatrix CParticle::GetTransform(float t, const math3d::S3D& sceneScale) const {
  math3d::SMatrix out;
  math3d::SetIdentity(out);
  float sizes[4];
  GetSizes(t, sizes);
  const math3d::S3D s{sizes[1] * sceneScale.x, sizes[2] * sceneScale.y, sizes[3] * sceneScale.z};
  const math3d::S3D angles = GetRotationAngles(t);
  math3d::SMatrix link;
  math3d::SetIdentity(link);
  if ((def->linkType == 2 || def->linkType == 3) && def->useList[kListRotation])
    link = ParticleQuaternionMatrix(def->SampleRotation(t));
  switch (def->kind) {
    case kKindBillboard: {
      // The offset is negated and then multiplied by the size. Example: offset (1,2) with size
      // (2,3) gives a translation of (-2,-6,0), after which Z, X, Y and the link rotate in that
      // order.
      math3d::SMatrix m = particlematrix::TranslationTimesScaling({-offset[0], -offset[1], 0.0f}, {s.x, s.y, 1.0f});
      m = particlematrix::ScaleTranslateTimesRotationZ(m, angles.z);
      m = particlematrix::ScaleTranslateTimesRotationX(m, angles.x);
      math3d::SMatrix y;
      math3d::SetRotationYDegrees(y, angles.y);
      out = particlematrix::AffineTimesGeneral(particlematrix::AffineTimesGeneral(m, y), link);
      break;
    }
    case kKindModel: {
      if (!model || model->polyData.IsNull())
        return out;
      const CPolyData& data = *model->polyData.Get();
      const float b = data.scale;
      math3d::SMatrix m;
      math3d::SetScalingByValue(m, b, b, b);
      math3d::SMatrix move;
      math3d::SetTranslationByValue(move, offset[0] + data.offset.x, offset[1] + data.offset.y,
                                    offset[2] + data.offset.z);
      m = particlematrix::ScaleTranslateTimesGeneral(m, move);
      // The size scales the moved translation but the model scale does not. Example: scale 2,
      // total offset (1,0,0) and X size 3 give X scale 6 and translation (3,0,0).
      m = particlematrix::ScaleTranslateTimesScaling(m, s);
      out = particlematrix::AffineTimesGeneral(
          particlematrix::AffineTimesGeneral(m, EulerToMatrix(angles.y, angles.x, angles.z)), link);
      break;
    }
    case kKindCarrier: {
      const math3d::SMatrix m = particlematrix::TranslationTimesScaling({offset[0], offset[1], offset[2]}, s);
      out = particlematrix::AffineTimesGeneral(
          particlematrix::ScaleTranslateTimesGeneral(m, EulerToMatrix(angles.y, angles.x, angles.z)), link);
      break;
    }
    default:
      return out;
  }
  // Only the upper 3 x 3 is replaced, so the fourth row keeps the translation that the chain above
  // produced, while the angles and the link rotation are dropped.
  if (def->postureType == 1 && def->kind != kKindModel) {
    // A billboard or carrier facing the camera: the camera orientation
    // supplies the rotation, only the plain scaling stays in the upper 3 x 3.
    // A model keeps its angles, its Z size and its own scale.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        out.m[i][j] = 0.0f;
    out.m[0][0] = s.x;
    out.m[1][1] = s.y;
    out.m[2][2] = 1.0f;
  }
  return out;
}

// A hidden call marks the particle invisible and succeeds. Independent particles run on their own
// clock, and age is measured from the spawn frame.
bool CParticle::CollectDraws(bool shown, float t, const SParticleScene& scene, const SParticleParentState& parent,
                             const SParticleCamera& camera, CParticleBillboardBatch& batch,
                             std::vector<IDrawInstance*>& models) {
  if (!shown) {
    visible = false;
    return true;
  }
  if (def->independent)
    t = ownClock;
  const float age = t - spawnFrame;
  visible = IsVisible(t);
  if (!visible)
    return true;
  // Applied in order: the local transform, then the orientation, then the parent's matrix.
  math3d::SMatrix m = ParticleProduct(
      ParticleProduct(GetTransform(t, scene.scale), GetOrientation(t, scene, camera.up, camera.right)),
      parent.matrix);
  // A carrier's matrix gets no world-position translation; each carried particle adds its own
  // after this matrix.
  if (def->kind != kKindCarrier) {
    math3d::SMatrix at;
    math3d::SetTranslation(at, worldPosition);
    m = ParticleProduct(m, at);
  }
  float multiply[4], add[4], alpha = 1.0f;
  GetColors(t, parent, multiply, add, alpha);
  switch (def->kind) {
    case kKindBillboard: {
      if (!billboard)
        return true;
      const math3d::S3D normal = ParticleUnit(math3d::Cross(camera.up, camera.right));
      const SParticlePositionSample at = def->SamplePosition(t);
      const math3d::S3D toEmitter = math3d::Sub({at.x, at.y, at.z}, camera.position);
      // The distance passed is the squared distance from the camera to the emitter's sampled
      // position, not to the particle.
      billboard->Prepare(m, normal, multiply, add, alpha, def->softFogEdge, math3d::Dot(toEmitter, toEmitter), batch,
                         age);
      return true;
    }
    case kKindModel:
      return DrawModel(age, scene, m, multiply, add, alpha, camera, models);
    case kKindCarrier: {
      SParticleParentState state;
      state.matrix = m;
      std::copy(multiply, multiply + 4, state.multiply);
      std::copy(add, add + 4, state.add);
      state.alpha = alpha;
      for (const auto& instance : carried)
        if (!instance->CollectDraws(true, age, scene, state, camera, batch, models))
          return false;
      return true;
    }
    default:
      return true;
  }
}

// Posed only when both the motion slot and its entry exist; the motion frame is the age plus the
// entry's start frame.
bool CParticle::DrawModel(float age, const SParticleScene& scene, const math3d::SMatrix& matrix,
                          const float multiply[4], const float add[4], float alpha, const SParticleCamera& camera,
                          std::vector<IDrawInstance*>& models) {
  if (!model || model->polyData.IsNull() || !model->draw)
    return true;
  const bool posed = model->motionSlot && model->motionEntry != nullptr;
  const float frame = age + (posed ? model->motionEntry->frameStart : 0.0f);
  const CMotionData* motion = posed ? model->motionSlot->GetMotion() : nullptr;
  // Zero elapsed milliseconds make the physics step zero seconds long, which leaves the bone
  // velocities unchanged.
  model->skeleton.Update(frame, motion, 0);
  float mul[4], plus[4];
  // Multiply colours combine by product and add colours by sum. Example: scene 0.5 with particle
  // 0.8 gives 0.4, and adds of 0.1 and 0.2 give 0.3.
  for (int i = 0; i < 4; ++i) {
    mul[i] = scene.multiply[i] * multiply[i];
    plus[i] = scene.add[i] + add[i];
  }
  CMotionObject& draw = *model->draw;
  draw.GetMeshes().SetMultiplyColours(mul, motion, frame);
  draw.GetMeshes().SetAddColours(plus, motion, frame);
  draw.GetMeshes().SetAlpha(alpha, motion, frame);
  draw.GetOwner().receivesShadow = def->drawShadow;
  draw.GetOwner().castsShadow = def->castShadow;
  draw.GetOwner().edge = scene.edge;
  if (!draw.Update(model->skeleton.GetMatrices(), matrix, camera.viewProjection, 0.0f, 0.0f, camera.engine))
    return false;
  // The pointer refers to the draw object owned through model, so it stays valid only until
  // ResetDraw or destruction releases it.
  models.push_back(&draw);
  return true;
}

// Kinds other than camera succeed without touching placement. The position is the emitter position
// multiplied by the scene's X scale, passed through the second matrix and added to the scene
// position.
bool CParticle::GetCameraPlacement(const SParticleScene& scene, const math3d::S3D& emitterPosition,
                                   const math3d::SQuaternion& emitterRotation,
                                   SParticleCameraPlacement& placement) const {
  if (def->kind != kKindCamera)
    return true;
  const math3d::SMatrix turn = EulerToMatrix(-scene.rotation[0], -scene.rotation[1], -scene.rotation[2]);
  const math3d::S3D position = math3d::Add(
      scene.position, ParticlePointThrough(math3d::Scale(emitterPosition, scene.scale.x), scene.secondMatrix));
  math3d::SMatrix rotation = ParticleProduct(turn, ParticleQuaternionMatrix(emitterRotation));
  // A target that cannot be found keeps the emitter rotation; only a missing effect fails.
  if (def->postureType == 4 && targetEmitter != -1 && targetEmitter != emitterIndex) {
    if (scene.effect == nullptr)
      return false;
    if (const CParticleEmitterDef* target = scene.effect->GetEmitter(targetEmitter)) {
      const SParticlePositionSample at = target->SamplePosition(scene.frame);
      const math3d::S3D d = ParticleUnit(math3d::Sub({at.x, at.y, at.z}, emitterPosition));
      const math3d::S3D x = ParticleUnit(math3d::Cross({0.0f, 1.0f, 0.0f}, d));
      const math3d::S3D y = math3d::Cross(d, x);
      // X, Y and D as columns.
      math3d::SMatrix look = ParticleRows({x.x, y.x, d.x}, {x.y, y.y, d.y}, {x.z, y.z, d.z});
      rotation = ParticleProduct(turn, look);
    }
  }
  math3d::MatrixToQuaternion(rotation, placement.rotation);
  placement.position = position;
  return true;
}

// Invisible particles add nothing. Carried instances get the particle's age as their time, and
// models and the other kinds draw no guides.
bool CParticle::DrawGuides(float t, std::vector<SLineSegment>& lines, const CParticleEffect& effect,
                           const math3d::S3D& cameraDirection) const {
  if (!visible)
    return true;
  if (def->kind == kKindBillboard && billboard) {
    billboard->AddGuideOutline(lines, worldPosition, def->showEmitterGuides);
    DrawGuideFlatArrow(lines, worldPosition, motionDirection, cameraDirection);
  } else if (def->kind == kKindCarrier) {
    for (const auto& instance : carried)
      if (!instance->DrawGuides(t - spawnFrame, lines, effect, cameraDirection))
        return false;
  }
  return true;
}

// ---- emitter instance walks --------------------------------------------------------------

bool CParticleEmitterInstance::PrepareDraw(IGraphEngine* engine) {
  // Particles are prepared before child instances, and the first failure stops the walk.
  for (const auto& particle : particles)
    if (!particle->PrepareDraw(engine))
      return false;
  for (const auto& child : children)
    if (!child->PrepareDraw(engine))
      return false;
  return true;
}

bool CParticleEmitterInstance::CastsShadow() const {
  for (const auto& particle : particles)
    if (particle->CastsShadow())
      return true;
  return std::any_of(children.begin(), children.end(), [](const auto& child) { return child->CastsShadow(); });
}

bool CParticleEmitterInstance::CollectDraws(bool shown, float t, const SParticleScene& scene,
                                            const SParticleParentState& parent, const SParticleCamera& camera,
                                            CParticleBillboardBatch& batch, std::vector<IDrawInstance*>& models) {
  // Without the definition nothing is drawn, children included.
  const CParticleEmitterDef* def = scene.effect != nullptr ? scene.effect->GetEmitter(emitterIndex) : nullptr;
  if (def == nullptr)
    return true;
  // Particles get the mapped frame and a copy of the parent state with this emitter's colours
  // applied. Children get the unmapped time and the parent state as it came in.
  if (!particles.empty()) {
    const float at = MapFrame(t);
    SParticleParentState state = parent;
    def->ApplyColors(state, at);
    for (const auto& particle : particles)
      if (!particle->CollectDraws(shown, at, scene, state, camera, batch, models))
        return false;
  }
  for (const auto& child : children)
    if (!child->CollectDraws(shown, t, scene, parent, camera, batch, models))
      return false;
  return true;
}

bool CParticleEmitterInstance::DrawGuides(float t, std::vector<SLineSegment>& lines, const CParticleEffect& effect,
                                          const math3d::S3D& cameraDirection) const {
  const CParticleEmitterDef* def = effect.GetEmitter(emitterIndex);
  if (def == nullptr)
    return true;
  const float at = MapFrame(t);
  // Emitter guides use the unmapped time, particle guides the mapped frame.
  if (def->showEmitterGuides)
    DrawEmitterGuides(*def, t, effect, lines);
  if (def->showParticleGuides) {
    for (const auto& particle : particles)
      if (!particle->DrawGuides(at, lines, effect, cameraDirection))
        return false;
  }
  for (const auto& child : children)
    if (!child->DrawGuides(t, lines, effect, cameraDirection))
      return false;
  return true;
}

}  // namespace sealengine
