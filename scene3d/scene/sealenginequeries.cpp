// "SealEngine" functions that summarise an instance (texture count, info
// texts, bounding box, height under a point), keep its debug lines, radius,
// scene-rate switch and script flag, copy light parameters between it and
// its scene, draw bone and collider shapes into a debug line list, and read
// a particle effect's frame range.
//
// As everywhere in the library, a part that is loading, or whose load
// failed, counts as missing.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "scene3d/model/skeleton.h"
#include "scene3d/particles/particleeffect.h"
#include "scene3d/resources/lightparam.h"
#include "scene3d/resources/polydata.h"
#include "scene3d/scene/scene.h"
#include "scene3d/scene/sceneinstance.h"
#include "scene3d/scene/sealenginelibrarybodies.h"
#include "scene3d/scene/sealenginelibraryscenes.h"

namespace sealengine::script {
// Helpers of this family, in a namespace of their own so that their names
// stay apart from other families' when sources are compiled together.
namespace queryrows {

// Colours of the bone shapes.
constexpr uint32_t kBoneShapeColorA = 0x000000C0;
constexpr uint32_t kBoneShapeColorB = 0x00FF0000;
constexpr uint32_t kBoneShapeColor = 0x00C0C0C0;
// Length of a bone without child, and the half width of its shape.
constexpr float kChildlessBoneLength = 0.1f;
constexpr float kBoneShapeHalfWidth = 0.01f;
// Where along the bone the shape is widest.
constexpr float kBoneShapeWaist = 0.25f;

static math3d::S3D UnitOrZero(const math3d::S3D& v) {
  math3d::S3D out;
  math3d::Normalize(v, out);
  return out;
}

static float DistanceOfPoints(const math3d::S3D& a, const math3d::S3D& b) {
  const math3d::S3D d = math3d::Sub(a, b);
  return std::sqrt(math3d::Dot(d, d));
}

// The box of the model's vertices, both corners carried by the base matrix.
static bool ModelBoxOf(const CInstance& instance, const CPolyData& model, math3d::S3D& low, math3d::S3D& high) {
  math3d::S3D minimum, maximum;
  if (!model.GetBoundingBox(minimum, maximum))
    return false;
  math3d::TransformCoord(minimum, instance.GetModelBaseMatrix(), low);
  math3d::TransformCoord(maximum, instance.GetModelBaseMatrix(), high);
  return true;
}

// The box around every emitter's position keys, widened by the emitter's
// size (at least 1).  The extreme starting values stay when no emitter has
// keys.
static void EmitterBoxOf(const CParticleEffect& effect, math3d::S3D& low, math3d::S3D& high) {
  low = {FLT_MAX, FLT_MAX, FLT_MAX};
  high = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (int32_t i = 0; i < effect.GetEmitterCount(); ++i) {
    const CParticleEmitterDef* emitter = effect.GetEmitter(i);
    if (!emitter)
      continue;
    float size = emitter->size.start;
    if (size <= 1.0f)
      size = 1.0f;
    for (const SParticlePositionKey& key : emitter->positionKeys) {
      low = {std::min(low.x, key.x - size), std::min(low.y, key.y - size), std::min(low.z, key.z - size)};
      high = {std::max(high.x, key.x + size), std::max(high.y, key.y + size), std::max(high.z, key.z + size)};
    }
  }
}

// Twelve lines of one bone: a thin double pyramid from the bone's origin
// to its tip, widest a quarter of the way.
static void AddBoneShape(CInstance& target, const CInstance& source, int32_t bone, int32_t child, uint32_t color) {
  const math3d::S3D origin = source.BoneToWorld({}, bone);
  const float length = child >= 0 ? DistanceOfPoints(origin, source.BoneToWorld({}, child)) : kChildlessBoneLength;
  const math3d::S3D tip = source.BoneToWorld({length, 0.0f, 0.0f}, bone);
  const math3d::S3D centre = math3d::Add(origin, math3d::Scale(math3d::Sub(tip, origin), kBoneShapeWaist));
  const math3d::S3D u = UnitOrZero(math3d::Sub(source.BoneToWorld({0.0f, 1.0f, 0.0f}, bone), origin));
  const math3d::S3D w = UnitOrZero(math3d::Sub(source.BoneToWorld({0.0f, 0.0f, 1.0f}, bone), origin));
  const math3d::S3D uSides[2] = {math3d::Add(centre, math3d::Scale(u, kBoneShapeHalfWidth)),
                                 math3d::Sub(centre, math3d::Scale(u, kBoneShapeHalfWidth))};
  const math3d::S3D wSides[2] = {math3d::Add(centre, math3d::Scale(w, kBoneShapeHalfWidth)),
                                 math3d::Sub(centre, math3d::Scale(w, kBoneShapeHalfWidth))};
  for (const math3d::S3D& a : uSides)
    for (const math3d::S3D& b : wSides)
      target.AddDebugLine(a, color, b, color);
  for (const math3d::S3D& end : {origin, tip}) {
    for (const math3d::S3D& side : uSides)
      target.AddDebugLine(end, color, side, color);
    for (const math3d::S3D& side : wSides)
      target.AddDebugLine(end, color, side, color);
  }
}

}  // namespace queryrows

// ---- summaries of the model ------------------------------------------------------

int32_t GetTextureCount(int32_t scene, int32_t instance) {
  const CInstance* found = FindSealInstance(scene, instance);
  return found ? found->GetTextureCount() : 0;
}

std::string GetModelInfoText(int32_t scene, int32_t instance) {
  const CInstance* found = FindSealInstance(scene, instance);
  return found ? found->GetModelInfoText() : std::string();
}

std::string GetMaterialInfoText(int32_t scene, int32_t instance) {
  const CInstance* found = FindSealInstance(scene, instance);
  return found ? found->GetMaterialInfoText() : std::string();
}

// The model's box (the instance's own placement is not applied); else the
// particle emitters' box; else nothing.
bool GetBoundingBox(int32_t scene, int32_t instance, CSealRefFloat minX, CSealRefFloat minY, CSealRefFloat minZ,
                    CSealRefFloat maxX, CSealRefFloat maxY, CSealRefFloat maxZ) {
  const CInstance* found = FindSealInstance(scene, instance);
  if (!found)
    return false;
  math3d::S3D low, high;
  if (const CPolyData* model = ReadyModel(*found)) {
    if (!queryrows::ModelBoxOf(*found, *model, low, high))
      return false;
  } else {
    const std::shared_ptr<CParticleEffect> effect = ReadyParticleEffect(*found);
    if (!effect || effect->GetEmitterCount() <= 0)
      return false;
    queryrows::EmitterBoxOf(*effect, low, high);
  }
  SSealFloatRefs3{minX, minY, minZ}.Write(low);
  SSealFloatRefs3{maxX, maxY, maxZ}.Write(high);
  return true;
}

bool GetHeightAt(int32_t scene, int32_t instance, float x, float z, CSealRefFloat y) {
  const CInstance* found = FindSealInstance(scene, instance);
  float height = 0.0f;
  if (!found || !found->GetHeightAt({x, 0.0f, z}, height))
    return false;
  y.Set(height);
  return true;
}

// ---- debug lines, radius and switches ------------------------------------------

bool ClearDebugLines(int32_t scene, int32_t instance) {
  CInstance* found = FindSealInstance(scene, instance);
  if (!found)
    return false;
  found->debugLines.clear();
  return true;
}

bool AddDebugLine(int32_t scene, int32_t instance, float x1, float y1, float z1, int32_t color1, float x2, float y2,
                  float z2, int32_t color2) {
  CInstance* found = FindSealInstance(scene, instance);
  if (!found)
    return false;
  found->AddDebugLine({x1, y1, z1}, static_cast<uint32_t>(color1), {x2, y2, z2}, static_cast<uint32_t>(color2));
  return true;
}

float GetRadius(int32_t scene, int32_t instance) {
  const CInstance* found = FindSealInstance(scene, instance);
  return found ? found->GetBoundsMargin() : 0.0f;
}

bool SetRadius(int32_t scene, int32_t instance, float radius) {
  CInstance* found = FindSealInstance(scene, instance);
  if (!found)
    return false;
  found->SetBoundsMargin(radius);
  return true;
}

bool SetFollowSceneRate(int32_t scene, int32_t instance, bool on) {
  CInstance* found = FindSealInstance(scene, instance);
  if (!found)
    return false;
  found->followsSceneRate = on;
  return true;
}

bool IsFollowSceneRate(int32_t scene, int32_t instance) {
  const CInstance* found = FindSealInstance(scene, instance);
  return found && found->followsSceneRate;
}

bool GetScriptFlag(int32_t scene, int32_t instance) {
  const CInstance* found = FindSealInstance(scene, instance);
  return found && found->scriptFlag;
}

bool SetScriptFlag(int32_t scene, int32_t instance, bool on) {
  CInstance* found = FindSealInstance(scene, instance);
  if (!found)
    return false;
  found->scriptFlag = on;
  return true;
}

// ---- light parameters --------------------------------------------------------------

bool CopySceneLightToInstance(int32_t scene, int32_t instance) {
  CScene* foundScene = FindSealScene(scene);
  CInstance* found = FindSealInstance(scene, instance);
  if (!foundScene || !found || !foundScene->lightParams)
    return false;
  SLightParam* light = found->MakeLightParam();
  if (!light)
    return false;  // its own block is still loading
  *light = *foundScene->lightParams;
  return true;
}

bool CopyInstanceLightToScene(int32_t scene, int32_t instance) {
  CScene* foundScene = FindSealScene(scene);
  CInstance* found = FindSealInstance(scene, instance);
  const SLightParam* light = found ? ReadyLight(*found) : nullptr;
  if (!foundScene || !light)
    return false;
  if (foundScene->lightParams)
    *foundScene->lightParams = *light;
  else
    foundScene->lightParams = std::make_shared<SLightParam>(*light);
  return true;
}

// ---- bone and collider shapes ----------------------------------------------------

bool DrawSkeletonLines(int32_t scene, int32_t target, int32_t source, int32_t boneA, int32_t boneB) {
  CInstance* into = FindSealInstance(scene, target);
  CInstance* from = FindSealInstance(scene, source);
  const CSkeleton* skeleton = from ? ReadySkeleton(*from) : nullptr;
  if (!into || !skeleton)
    return false;
  into->debugLines.clear();
  const std::vector<SBone>& bones = skeleton->GetBones();
  // Each bone's last child in bone order, or -1.
  std::vector<int32_t> lastChild(bones.size(), -1);
  for (size_t i = 0; i < bones.size(); ++i) {
    const int32_t parent = bones[i].parent;
    if (parent >= 0 && static_cast<size_t>(parent) < bones.size())
      lastChild[static_cast<size_t>(parent)] = static_cast<int32_t>(i);
  }
  for (size_t i = 0; i < bones.size(); ++i) {
    const int32_t bone = static_cast<int32_t>(i);
    const uint32_t color = bone == boneA   ? queryrows::kBoneShapeColorA
                           : bone == boneB ? queryrows::kBoneShapeColorB
                                           : queryrows::kBoneShapeColor;
    queryrows::AddBoneShape(*into, *from, bone, lastChild[i], color);
  }
  return true;
}

bool DrawColliderLines(int32_t scene, int32_t target, int32_t source, int32_t colliderA, int32_t colliderB) {
  CInstance* into = FindSealInstance(scene, target);
  CInstance* from = FindSealInstance(scene, source);
  if (!into || !from)
    return false;
  if (ReadySkeleton(*from))
    into->BuildBoneDebugLines(*from, colliderA, colliderB);
  else
    into->debugLines.clear();  // no model, no colliders
  return true;
}

// ---- particle effects ------------------------------------------------------------

bool GetParticleFrameRange(int32_t scene, int32_t instance, CSealRefInt first, CSealRefInt last) {
  const CInstance* found = FindSealInstance(scene, instance);
  const std::shared_ptr<CParticleEffect> effect = found ? ReadyParticleEffect(*found) : nullptr;
  if (!effect)
    return false;
  const auto [start, end] = effect->GetFrameRange();
  first.Set(start);
  last.Set(end);
  return true;
}

}  // namespace sealengine::script
