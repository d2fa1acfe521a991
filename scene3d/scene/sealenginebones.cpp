// "SealEngine" functions on an instance's model data, link slots, bones,
// bone physics settings and bone colliders.
//
// Everything reads the model, the skeleton and the motion through the
// readiness helpers: while a load runs, or after it failed, a function
// answers as for an instance without that part, so none of them touches a
// skeleton the worker is building.  Bone and collider numbers outside their
// lists change nothing and answer the failure value.
#include <cstdint>
#include <string>
#include <vector>

#include "scene3d/model/skeleton.h"
#include "scene3d/resources/polydata.h"
#include "scene3d/scene/sceneinstance.h"
#include "scene3d/scene/sealenginelibrarybodies.h"
#include "scene3d/scene/sealenginelibraryscenes.h"

namespace sealengine::script {
// Helpers of this family, in a namespace of their own so that their names
// stay apart from other families' when sources are compiled together.
namespace bonerows {

// The model of an instance that exists and has one ready.
static const CPolyData* SealModelOf(int32_t scene, int32_t instance) {
  // Null when the instance is missing or ReadyModel gives no model, as while a load runs.
  const CInstance* found = FindSealInstance(scene, instance);
  return found ? ReadyModel(*found) : nullptr;
}

// Null when the instance is missing or ReadySkeleton gives no skeleton.
static CSkeleton* SealSkeletonOf(int32_t scene, int32_t instance) {
  CInstance* found = FindSealInstance(scene, instance);
  return found ? ReadySkeleton(*found) : nullptr;
}

// Bone B of a ready skeleton, or null.
static SBone* SealBoneAt(int32_t scene, int32_t instance, int32_t bone) {
  CSkeleton* skeleton = SealSkeletonOf(scene, instance);
  // The number is checked against the skeleton's own bone list; -1, or a number equal to the list
  // size, gives null.
  if (!skeleton || bone < 0 || static_cast<size_t>(bone) >= skeleton->GetBones().size())
    return nullptr;
  return &skeleton->GetBones()[static_cast<size_t>(bone)];
}

// Collider N of a ready skeleton, or null.
static SBoneCollider* SealColliderAt(int32_t scene, int32_t instance, int32_t collider) {
  CSkeleton* skeleton = SealSkeletonOf(scene, instance);
  // The same bounds rule against the skeleton's collider list.
  if (!skeleton || collider < 0 || static_cast<size_t>(collider) >= skeleton->GetColliders().size())
    return nullptr;
  return &skeleton->GetColliders()[static_cast<size_t>(collider)];
}

// Object N of a ready model, or null (also for an empty entry).
static const CPolyDataObject* SealObjectAt(int32_t scene, int32_t instance, int32_t object) {
  const CPolyData* model = SealModelOf(scene, instance);
  // A number outside the object list gives null before the entry is looked at.
  if (!model || object < 0 || static_cast<size_t>(object) >= model->objects.size())
    return nullptr;
  return model->objects[static_cast<size_t>(object)].get();
}

// Clamps so a size above INT32_MAX returns INT32_MAX rather than a negative number: 3,000,000,000
// gives 2147483647.
static int32_t SealCountOf(size_t count) { return count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count); }

}  // namespace bonerows

// ---- materials, no-ops and link slots ---------------------------------------------

int32_t GetMaterialCount(int32_t scene, int32_t instance) {
  const CInstance* found = FindSealInstance(scene, instance);
  // 0 for a missing instance.
  return found ? found->GetMaterialCount() : 0;
}

bool GetMaterialName(int32_t scene, int32_t instance, int32_t number, CSealRefString name) {
  const CInstance* found = FindSealInstance(scene, instance);
  std::string text;
  // The name is set only on success, so the script's string keeps its old value on failure.
  if (!found || !found->GetMaterialName(number, text))
    return false;
  name.Set(text);
  return true;
}

// Each of these three ignores its arguments and returns the same constant.
float NoOpFloat(int32_t, int32_t, int32_t, int32_t) { return 0.0f; }

bool NoOpBoolA(int32_t, int32_t, int32_t, int32_t, float) { return false; }

bool NoOpBoolB(int32_t, int32_t) { return false; }

bool SetLink(int32_t scene, int32_t instance, int32_t slot, int32_t value) {
  CInstance* found = FindSealInstance(scene, instance);
  if (!found)
    return false;
  // The slot must be below both kLinkCount and the size of links; a slot outside either bound
  // changes nothing, yet the call still returns true when the instance exists.
  if (slot >= 0 && slot < CInstance::kLinkCount && static_cast<size_t>(slot) < found->links.size())
    found->links[static_cast<size_t>(slot)] = value;
  return true;
}

int32_t GetLink(int32_t scene, int32_t instance, int32_t slot) {
  const CInstance* found = FindSealInstance(scene, instance);
  // -1 for a missing instance or an out-of-range slot, the same answer as a stored -1.
  if (!found || slot < 0 || slot >= CInstance::kLinkCount || static_cast<size_t>(slot) >= found->links.size())
    return -1;
  return found->links[static_cast<size_t>(slot)];
}

// ---- bones of the model ----------------------------------------------------------

int32_t GetBoneCount(int32_t scene, int32_t instance) {
  const CPolyData* model = bonerows::SealModelOf(scene, instance);
  // Counts the model's bone list; the physics functions below index the skeleton's bone list
  // instead.
  return model ? bonerows::SealCountOf(model->bones.size()) : 0;
}

bool GetBoneName(int32_t scene, int32_t instance, int32_t bone, CSealRefString name) {
  const CPolyData* model = bonerows::SealModelOf(scene, instance);
  std::string text;
  if (!model || !model->GetBoneName(bone, text))
    return false;
  name.Set(text);
  return true;
}

bool GetBoneParent(int32_t scene, int32_t instance, int32_t bone, CSealRefInt parent) {
  const CPolyData* model = bonerows::SealModelOf(scene, instance);
  int32_t number = -1;
  // parent receives a value only when GetBoneParent succeeds.
  if (!model || !model->GetBoneParent(bone, number))
    return false;
  parent.Set(number);
  return true;
}

int32_t FindMotionTrack(int32_t scene, int32_t instance, const std::string& boneName) {
  const CInstance* found = FindSealInstance(scene, instance);
  const CMotionSlot* slot = found ? ReadyMotion(*found) : nullptr;
  // -1 when there is no ready motion or the slot holds no motion.
  if (!slot || !slot->GetMotion())
    return -1;
  // Qualified so that the call reaches the function in sealengine rather than this script function
  // of the same name.
  return ::sealengine::FindMotionTrack(slot->GetMotion(), boneName);
}

bool TransformBonePoint(int32_t scene, int32_t instance, int32_t bone, float x, float y, float z, CSealRefFloat outX,
                        CSealRefFloat outY, CSealRefFloat outZ) {
  CInstance* found = FindSealInstance(scene, instance);
  // Only a missing instance returns false.
  if (!found)
    return false;
  const math3d::S3D point{x, y, z};
  // Without a ready skeleton, or for a bone outside its matrix list, the
  // point comes back as it went in.
  const math3d::S3D carried = ReadySkeleton(*found) ? found->BoneToWorld(point, bone) : point;
  SSealFloatRefs3{outX, outY, outZ}.Write(carried);
  return true;
}

bool SaveBoneFile(int32_t scene, int32_t instance) {
  const CSkeleton* skeleton = bonerows::SealSkeletonOf(scene, instance);
  // False without a ready skeleton; otherwise the result of the skeleton's own SaveBoneFile.
  return skeleton && skeleton->SaveBoneFile();
}

// ---- bone physics settings ------------------------------------------------------------

bool IsBonePhysics(int32_t scene, int32_t instance, int32_t bone) {
  const SBone* found = bonerows::SealBoneAt(scene, instance, bone);
  // False for a bone number outside the skeleton's list as well as for a bone without physics.
  return found && found->physicsEnabled;
}

// Only marks the bone: a skeleton whose bone file enabled no bone keeps
// running without simulation, and the marked bone then stops following the
// motion.
bool SetBonePhysics(int32_t scene, int32_t instance, int32_t bone, bool on) {
  SBone* found = bonerows::SealBoneAt(scene, instance, bone);
  if (!found)
    return false;
  found->physicsEnabled = on;
  return true;
}

bool GetBoneRotation(int32_t scene, int32_t instance, int32_t bone, CSealRefFloat x, CSealRefFloat y,
                     CSealRefFloat z) {
  CInstance* found = FindSealInstance(scene, instance);
  math3d::S3D degrees;
  // CInstance::GetBoneRotation clamps the sine into [-1, 1], so a bone
  // turned by a right angle gives finite angles.
  if (!found || !ReadySkeleton(*found) || !found->GetBoneRotation(bone, degrees))
    return false;
  // The three angles go out in x, y, z order through the reference helper.
  SSealFloatRefs3{x, y, z}.Write(degrees);
  return true;
}

bool GetBoneAngleMin(int32_t scene, int32_t instance, int32_t bone, CSealRefFloat x, CSealRefFloat y,
                     CSealRefFloat z) {
  const SBone* found = bonerows::SealBoneAt(scene, instance, bone);
  if (!found)
    return false;
  // Writes the stored minimum as three floats; nothing is computed.
  SSealFloatRefs3{x, y, z}.Write(found->angleMin);
  return true;
}

bool GetBoneAngleMax(int32_t scene, int32_t instance, int32_t bone, CSealRefFloat x, CSealRefFloat y,
                     CSealRefFloat z) {
  const SBone* found = bonerows::SealBoneAt(scene, instance, bone);
  if (!found)
    return false;
  SSealFloatRefs3{x, y, z}.Write(found->angleMax);
  return true;
}

bool SetBoneAngleMin(int32_t scene, int32_t instance, int32_t bone, float x, float y, float z) {
  SBone* found = bonerows::SealBoneAt(scene, instance, bone);
  if (!found)
    return false;
  // Stored as given, with no comparison against angleMax.
  found->angleMin = {x, y, z};
  return true;
}

bool SetBoneAngleMax(int32_t scene, int32_t instance, int32_t bone, float x, float y, float z) {
  SBone* found = bonerows::SealBoneAt(scene, instance, bone);
  if (!found)
    return false;
  found->angleMax = {x, y, z};
  return true;
}

bool SetBoneMass(int32_t scene, int32_t instance, int32_t bone, float mass) {
  SBone* found = bonerows::SealBoneAt(scene, instance, bone);
  if (!found)
    return false;
  // Any value, including zero or a negative one, is stored as given.
  found->mass = mass;
  return true;
}

bool SetBoneDamping(int32_t scene, int32_t instance, int32_t bone, float damping) {
  SBone* found = bonerows::SealBoneAt(scene, instance, bone);
  if (!found)
    return false;
  found->damping = damping;
  return true;
}

bool SetBoneCollisionVelocityScale(int32_t scene, int32_t instance, int32_t bone, float scale) {
  SBone* found = bonerows::SealBoneAt(scene, instance, bone);
  if (!found)
    return false;
  found->collisionVelocityScale = scale;
  return true;
}

float GetBoneMass(int32_t scene, int32_t instance, int32_t bone) {
  const SBone* found = bonerows::SealBoneAt(scene, instance, bone);
  // 0 for an out-of-range bone, the same answer as a stored zero.
  return found ? found->mass : 0.0f;
}

float GetBoneDamping(int32_t scene, int32_t instance, int32_t bone) {
  const SBone* found = bonerows::SealBoneAt(scene, instance, bone);
  return found ? found->damping : 0.0f;
}

float GetBoneCollisionVelocityScale(int32_t scene, int32_t instance, int32_t bone) {
  const SBone* found = bonerows::SealBoneAt(scene, instance, bone);
  return found ? found->collisionVelocityScale : 0.0f;
}

// ---- bone colliders ---------------------------------------------------------------

int32_t GetColliderCount(int32_t scene, int32_t instance) {
  const CSkeleton* skeleton = bonerows::SealSkeletonOf(scene, instance);
  // Counts the colliders of the ready skeleton, clamped like every count here.
  return skeleton ? bonerows::SealCountOf(skeleton->GetColliders().size()) : 0;
}

int32_t GetColliderType(int32_t scene, int32_t instance, int32_t collider) {
  const SBoneCollider* found = bonerows::SealColliderAt(scene, instance, collider);
  // -1 when the collider does not exist.
  return found ? found->type : -1;
}

bool GetColliderPoint1(int32_t scene, int32_t instance, int32_t collider, CSealRefFloat x, CSealRefFloat y,
                       CSealRefFloat z) {
  const SBoneCollider* found = bonerows::SealColliderAt(scene, instance, collider);
  if (!found)
    return false;
  SSealFloatRefs3{x, y, z}.Write(found->point1);
  return true;
}

bool GetColliderPoint2(int32_t scene, int32_t instance, int32_t collider, CSealRefFloat x, CSealRefFloat y,
                       CSealRefFloat z) {
  const SBoneCollider* found = bonerows::SealColliderAt(scene, instance, collider);
  if (!found)
    return false;
  SSealFloatRefs3{x, y, z}.Write(found->point2);
  return true;
}

float GetColliderRadius(int32_t scene, int32_t instance, int32_t collider) {
  const SBoneCollider* found = bonerows::SealColliderAt(scene, instance, collider);
  return found ? found->radius : 0.0f;
}

int32_t GetColliderBone(int32_t scene, int32_t instance, int32_t collider) {
  const SBoneCollider* found = bonerows::SealColliderAt(scene, instance, collider);
  return found ? found->bone : -1;
}

bool SetColliderType(int32_t scene, int32_t instance, int32_t collider, int32_t type) {
  SBoneCollider* found = bonerows::SealColliderAt(scene, instance, collider);
  if (!found)
    return false;
  // Stored without any check of the type value.
  found->type = type;
  return true;
}

bool SetColliderPoint1(int32_t scene, int32_t instance, int32_t collider, float x, float y, float z) {
  SBoneCollider* found = bonerows::SealColliderAt(scene, instance, collider);
  if (!found)
    return false;
  found->point1 = {x, y, z};
  return true;
}

bool SetColliderPoint2(int32_t scene, int32_t instance, int32_t collider, float x, float y, float z) {
  SBoneCollider* found = bonerows::SealColliderAt(scene, instance, collider);
  if (!found)
    return false;
  found->point2 = {x, y, z};
  return true;
}

bool SetColliderRadius(int32_t scene, int32_t instance, int32_t collider, float radius) {
  SBoneCollider* found = bonerows::SealColliderAt(scene, instance, collider);
  if (!found)
    return false;
  found->radius = radius;
  return true;
}

bool SetColliderBone(int32_t scene, int32_t instance, int32_t collider, int32_t bone) {
  SBoneCollider* found = bonerows::SealColliderAt(scene, instance, collider);
  if (!found)
    return false;
  // The bone number is stored without a check against the bone list.
  found->bone = bone;
  return true;
}

bool AddCollider(int32_t scene, int32_t instance) {
  CSkeleton* skeleton = bonerows::SealSkeletonOf(scene, instance);
  if (!skeleton)
    return false;
  // A sphere at the origin of no bone, radius 0, no ids.
  skeleton->GetColliders().push_back(SBoneCollider{});
  // The new collider's number is the old count: with three colliders it becomes number 3.
  return true;
}

bool RemoveCollider(int32_t scene, int32_t instance, int32_t collider) {
  CSkeleton* skeleton = bonerows::SealSkeletonOf(scene, instance);
  std::vector<SBoneCollider>* colliders = skeleton ? &skeleton->GetColliders() : nullptr;
  if (!colliders || collider < 0 || static_cast<size_t>(collider) >= colliders->size())
    return false;
  // Later colliders move down by one: removing 1 from 0, 1, 2 makes the old 2 number 1.
  colliders->erase(colliders->begin() + collider);
  return true;
}

// ---- model counts and objects ---------------------------------------------------

int32_t GetPolygonCount(int32_t scene, int32_t instance) {
  const CPolyData* model = bonerows::SealModelOf(scene, instance);
  if (!model)
    return 0;
  size_t count = 0;
  for (const auto& object : model->objects)
    count += object ? object->triangles.size() : 0;
  return bonerows::SealCountOf(count);
}

int32_t GetVertexCount(int32_t scene, int32_t instance) {
  const CPolyData* model = bonerows::SealModelOf(scene, instance);
  // Counts the model's position list.
  return model ? bonerows::SealCountOf(model->positions.size()) : 0;
}

int32_t GetNormalCount(int32_t scene, int32_t instance) {
  const CPolyData* model = bonerows::SealModelOf(scene, instance);
  return model ? bonerows::SealCountOf(model->normals.size()) : 0;
}

int32_t GetObjectCount(int32_t scene, int32_t instance) {
  const CPolyData* model = bonerows::SealModelOf(scene, instance);
  return model ? bonerows::SealCountOf(model->objects.size()) : 0;
}

bool GetObjectName(int32_t scene, int32_t instance, int32_t object, CSealRefString name) {
  const CPolyDataObject* found = bonerows::SealObjectAt(scene, instance, object);
  if (!found)
    return false;
  name.Set(found->name);
  return true;
}

int32_t GetObjectMaterial1(int32_t scene, int32_t instance, int32_t object) {
  const CPolyDataObject* found = bonerows::SealObjectAt(scene, instance, object);
  // -1 when the object does not exist or its entry is empty.
  return found ? found->material : -1;
}

int32_t GetObjectMaterial2(int32_t scene, int32_t instance, int32_t object) {
  const CPolyDataObject* found = bonerows::SealObjectAt(scene, instance, object);
  return found ? found->subMaterial : -1;
}

int32_t GetObjectPolygonCount(int32_t scene, int32_t instance, int32_t object) {
  const CPolyDataObject* found = bonerows::SealObjectAt(scene, instance, object);
  return found ? bonerows::SealCountOf(found->triangles.size()) : 0;
}

bool IsObjectAlpha(int32_t scene, int32_t instance, int32_t object) {
  const CPolyDataObject* found = bonerows::SealObjectAt(scene, instance, object);
  // False for a missing object as well as for one without alpha blending.
  return found && found->alphaBlend;
}

}  // namespace sealengine::script
