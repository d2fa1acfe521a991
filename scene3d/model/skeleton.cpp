/*
 * Keeps a bone hierarchy's local rotations and positions and turns them into world matrices each
 * frame, visiting parents before children through an order sorted by depth. Create checks the
 * parent indices, refuses cycles, then reads the optional bone file: which bones use physics, with
 * their angle limits, damping, mass and collision velocity scale, plus the colliders. Update
 * samples the motion and copies the animated pose onto the bones without physics. It then moves
 * the physics bones under gravity and damping by turning their ancestors toward each bone's new
 * place, pushes touching spheres apart the same way, and rebuilds the matrices. The first Update
 * seeds every bone from the motion's frame 0, and edited settings are written back in the layout
 * they are read in.
 */
#include "scene3d/model/skeleton.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "base/file.h"
#include "base/fileimage.h"
#include "base/path.h"
#include "scene3d/math/rendermath.h"
#include "scene3d/model/boneformat.h"
#include "scene3d/resources/resourcemanager.h"

namespace sealengine {

namespace {

constexpr float kGravity = 9.8f;
constexpr int kIKPasses = 5;
constexpr float kIKTolerance = 0.00001f;
constexpr float kSmallCosine = 0.0001f;
constexpr float kRadiansToDegrees = 57.2957763671875f;

float Length(const math3d::S3D& a) { return std::sqrt(Dot(a, a)); }
math3d::S3D Normalised(const math3d::S3D& v) {
  math3d::S3D out;
  math3d::Normalize(v, out);
  return out;
}
bool IsFinite(const math3d::S3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsFinite(const math3d::SQuaternion& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
float Clamp(float value, float low, float high) {
  // Below the minimum first, as a limit pair given the wrong way round has
  // always been read.
  if (value < low)
    return low;
  // So with low 10 and high -10 given the wrong way round, 0 gives 10 and 20 gives -10.
  if (value > high)
    return high;
  return value;
}

// Where an edited bone file is saved: below the loose 3D data folder.
std::string SavedBoneFilePath(const std::string& boneFilePath) {
  filesystem::CFilePath path;
  path.SetDebugDataFirst();
  path.AddBackslash();
  path += bonefile::kDataFolder;
  path.AddBackslash();
  path += boneFilePath;
  return path.Get();
}

}  // namespace

math3d::SMatrix SBone::Identity() {
  math3d::SMatrix m;
  math3d::SetIdentity(m);
  return m;
}

// Also clears the pose flag, so the next Update seeds the bones from frame 0 again.
void CSkeleton::Reset() {
  m_poseInitialised = false;
  m_boneFilePath.clear();
  m_colliders.clear();
  m_order.clear();
  m_bones.clear();
  m_matrices.clear();
  m_hasPhysics = false;
}

bool CSkeleton::Create(const SSkeletonModel* model, const CResourceManager* folder) {
  return CreateWith(model, [&] { return LoadBoneFile(folder); });
}

bool CSkeleton::Create(const SSkeletonModel* model, const uint8_t* boneFile, size_t size) {
  return CreateWith(model, [&] { return LoadBoneData(boneFile, size); });
}

template <typename LoadBones>
bool CSkeleton::CreateWith(const SSkeletonModel* model, LoadBones load) {
  // Starts empty: a null model fails, and a model with no parents is an empty skeleton that reads
  // no bone file.
  Reset();
  if (!model)
    return false;
  if (model->parents.empty())
    return true;
  const int64_t n = static_cast<int64_t>(model->parents.size());
  // Each parent must be -1 (a root) or an index below the bone count; BuildBones then refuses
  // cycles.
  for (int32_t parent : model->parents) {
    if (parent < -1 || parent >= n)
      return false;
  }
  if (!BuildBones(model->parents)) {
    Reset();
    return false;
  }
  for (SBone& bone : m_bones)
    bone.previousPosition = bone.WorldPosition();
  // The bone file sits beside the model file, under the bone extension.
  m_boneFilePath = common::ReplaceExtension(model->filePath, bonefile::kExtension);
  if (!load())
    return false;
  // Physics runs only when at least one bone has it turned on.
  m_hasPhysics = std::any_of(m_bones.begin(), m_bones.end(), [](const SBone& b) { return b.physicsEnabled; });
  return true;
}

bool CSkeleton::BuildBones(const std::vector<int32_t>& parents) {
  const size_t n = parents.size();
  // Depth of every bone, walking each chain once: 0 unknown, -1 on the
  // walk now (a repeat closes a cycle), else depth + 1.
  std::vector<int64_t> depth(n, 0);
  std::vector<int32_t> chain;
  // With parents {2, -1, 1}, the walk from bone 0 collects 0, 2, 1 and reaches -1, so bone 1 gets
  // depth 1, bone 2 depth 2 and bone 0 depth 3; later starts stop at a depth already known.
  for (size_t start = 0; start < n; ++start) {
    chain.clear();
    int32_t i = static_cast<int32_t>(start);
    while (i != -1 && depth[static_cast<size_t>(i)] == 0) {
      depth[static_cast<size_t>(i)] = -1;
      chain.push_back(i);
      i = parents[static_cast<size_t>(i)];
    }
    // Parents {1, 0} walk 0, 1 and come back to 0 while it is still marked -1: a cycle.
    if (i != -1 && depth[static_cast<size_t>(i)] == -1)
      return false;
    int64_t d = i == -1 ? 0 : depth[static_cast<size_t>(i)];
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
      depth[static_cast<size_t>(*it)] = ++d;
  }

  m_bones.assign(n, SBone{});
  m_order.resize(n);
  // With the depths above, the sort below turns the order into {1, 2, 0}.
  for (size_t i = 0; i < n; ++i) {
    m_bones[i].index = static_cast<int32_t>(i);
    m_bones[i].parent = parents[i];
    m_order[i] = static_cast<int32_t>(i);
  }
  // Any order with ancestors first gives the same matrices; by depth, then
  // by index.
  std::stable_sort(m_order.begin(), m_order.end(),
                   [&depth](int32_t a, int32_t b) { return depth[static_cast<size_t>(a)] < depth[static_cast<size_t>(b)]; });
  return true;
}

void CSkeleton::ResetBoneAdjustments() {
  for (SBone& bone : m_bones) {
    // Back to no shift and unit scale, the adjustments UpdateMatrices wraps around each bone's
    // pose.
    bone.offset = {};
    bone.scale = {1.0f, 1.0f, 1.0f};
  }
}

void CSkeleton::UpdateMatrices() {
  // Ancestors come first in m_order, so a parent's world matrix is already this frame's when a
  // child uses it.
  for (int32_t index : m_order) {
    SBone& bone = m_bones[static_cast<size_t>(index)];
    math3d::SMatrix scale, translation;
    math3d::SetScaling(scale, bone.scale);
    math3d::SetTranslation(translation, bone.offset);
    math3d::SMatrix world;
    // World = scale x rotation-translation x offset shift x parent world, multiplied left to
    // right.
    math3d::MultiplyMatrix(world, scale, MakeRotationTranslationMatrix(bone.rotation, bone.position));
    math3d::MultiplyMatrix(world, world, translation);
    if (IsBone(bone.parent))
      math3d::MultiplyMatrix(world, world, m_bones[static_cast<size_t>(bone.parent)].world);
    bone.world = world;
  }
  // m_matrices is laid out by bone index, not by update order.
  if (m_matrices.size() != m_bones.size())
    m_matrices.resize(m_bones.size());
  for (size_t i = 0; i < m_bones.size(); ++i)
    m_matrices[i] = m_bones[i].world;
}

void CSkeleton::InitPose(const std::vector<SMotionKey>& pose) {
  // Seeds the bones only once and only from a pose with one key per bone; a pose of another length
  // leaves the flag off, so the next Update tries again.
  if (m_poseInitialised || pose.size() != m_bones.size())
    return;
  for (size_t i = 0; i < m_bones.size(); ++i) {
    m_bones[i].rotation = pose[i].rotation;
    m_bones[i].position = pose[i].position;
  }
  m_poseInitialised = true;
}

void CSkeleton::ApplyAnimatedPose(const std::vector<SMotionKey>& pose) {
  if (pose.empty() || pose.size() != m_bones.size())
    return;
  for (size_t i = 0; i < m_bones.size(); ++i) {
    // Physics bones keep their simulated rotation and position.
    if (m_bones[i].physicsEnabled)
      continue;
    m_bones[i].rotation = pose[i].rotation;
    m_bones[i].position = pose[i].position;
  }
}

void CSkeleton::Update(float frame, const CMotionData* motion, int32_t elapsedMilliseconds) {
  if (!m_poseInitialised)
    InitPose(motion ? SampleMotionPose(motion, 0.0f) : std::vector<SMotionKey>());
  // Milliseconds become seconds: 16 ms is a step of 0.016.
  if (motion)
    StepPhysics(static_cast<float>(elapsedMilliseconds) * 0.001f, SampleMotionPose(motion, frame));
  // Without a motion no physics runs, and only the matrices are rebuilt.
  UpdateMatrices();
}

void CSkeleton::UpdateBlended(float frameA, const CMotionData* motionA, const CMotionData* motionB, float frameB,
                              float blend) {
  if (!m_poseInitialised)
    InitPose(motionA ? SampleMotionPose(motionA, 0.0f) : std::vector<SMotionKey>());
  // Writes m_matrices straight from the two sampled motions, leaving the bones' own world matrices
  // and the physics untouched.
  if (motionA && motionB)
    BlendMotionPoseMatrices(motionA, frameA, frameB, motionB, blend, m_matrices);
}

void CSkeleton::StepPhysics(float dt, const std::vector<SMotionKey>& pose) {
  ApplyAnimatedPose(pose);
  if (!m_hasPhysics)
    return;
  for (SBone& bone : m_bones) {
    // Gravity minus damping: mass 2, damping 0.5 and velocity (0, -4, 0) give (0, -19.6 + 2, 0) =
    // (0, -17.6, 0).
    bone.force = {0.0f, -kGravity * bone.mass, 0.0f};
    bone.force = Sub(bone.force, Scale(bone.velocity, bone.damping));
  }
  for (SBone& bone : m_bones)
    bone.acceleration = bone.mass == 0.0f ? math3d::S3D{} : Scale(bone.force, 1.0f / bone.mass);
  for (SBone& bone : m_bones)
    bone.velocity = Add(bone.velocity, Scale(bone.acceleration, dt));
  for (size_t i = 0; i < m_bones.size(); ++i) {
    if (m_bones[i].physicsEnabled)
      SolveIK(static_cast<int32_t>(i), Scale(m_bones[i].velocity, dt));
  }
  ResolveCollisions();
  // A step of no time has no velocity to measure: the velocities stay.
  if (dt != 0.0f) {
    for (SBone& bone : m_bones) {
      if (!bone.physicsEnabled)
        continue;
      // The velocity becomes the distance actually moved over dt, so any limit or collision that
      // held the bone back shows in its next velocity.
      bone.velocity = Scale(Sub(bone.WorldPosition(), bone.previousPosition), 1.0f / dt);
      if (bone.collided)
        bone.velocity = Scale(bone.velocity, bone.collisionVelocityScale);
    }
  }
  for (SBone& bone : m_bones)
    bone.previousPosition = bone.WorldPosition();
}

void CSkeleton::SolveIK(int32_t boneIndex, const math3d::S3D& displacement) {
  if (!IsBone(boneIndex) || !m_bones[static_cast<size_t>(boneIndex)].physicsEnabled)
    return;
  const SBone& effector = m_bones[static_cast<size_t>(boneIndex)];
  // A collision push takes the same path, with the push added to the last position.
  const math3d::S3D target = Add(effector.previousPosition, displacement);
  // World matrices are not recomputed here, so the effector stays where the
  // last UpdateMatrices put it and every pass corrects on top of the last.
  const math3d::S3D end = effector.WorldPosition();
  // Written as !(>) so that a NaN distance also stops here.
  if (!(Length(Sub(end, target)) > kIKTolerance))
    return;
  // In each of the passes, only physics-enabled ancestors turn, and the climb stops at the first
  // bone without physics.
  for (int pass = 0; pass < kIKPasses; ++pass) {
    // Ancestor chains are acyclic (Create refuses others), so the climb ends.
    for (int32_t j = effector.parent; IsBone(j) && m_bones[static_cast<size_t>(j)].physicsEnabled;
         j = m_bones[static_cast<size_t>(j)].parent) {
      SBone& bone = m_bones[static_cast<size_t>(j)];
      math3d::S3D pivot;
      // The bone's own origin in the world is the pivot it turns about.
      math3d::TransformCoord(math3d::S3D{}, bone.world, pivot);
      const math3d::S3D e = Normalised(Sub(end, pivot));
      const math3d::S3D t = Normalised(Sub(target, pivot));
      math3d::SMatrix inverse = bone.world;
      math3d::InverseMatrix(inverse);
      math3d::S3D eLocal, tLocal;
      math3d::TransformCoord(e, inverse, eLocal);
      // Both directions go into the bone's local space, so the turn can be combined with the
      // bone's local rotation.
      math3d::TransformCoord(t, inverse, tLocal);
      eLocal = Normalised(eLocal);
      tLocal = Normalised(tLocal);
      if (!IsFinite(eLocal) || !IsFinite(tLocal))
        continue;  // a singular world matrix gives no direction to turn by
      const math3d::S3D c = Cross(eLocal, tLocal);
      // Rounding can take 2 (e.t) + 2 a little below zero.
      const float s = std::sqrt(std::max(0.0f, 2.0f * Dot(eLocal, tLocal) + 2.0f));
      // Opposite directions have no single axis to turn about, so this bone is skipped.
      if (s == 0.0f)
        continue;
      const math3d::SQuaternion d{c.x / s, c.y / s, c.z / s, s / 2.0f};
      const math3d::SQuaternion& q = bone.rotation;
      const math3d::SQuaternion r{q.x * d.w + q.w * d.x + q.y * d.z - q.z * d.y,
                                  q.y * d.w + q.w * d.y + q.z * d.x - q.x * d.z,
                                  q.z * d.w + q.w * d.z + q.x * d.y - q.y * d.x,
                                  q.w * d.w - q.x * d.x - q.y * d.y - q.z * d.z};
      math3d::SMatrix m;
      math3d::QuaternionToMatrix(r, m);
      // Euler angles from the matrix: y from -m[0][2], then x and z by atan2; dividing both atan2
      // arguments by k = cos y changes no angle, since k is never negative for a y from asin.
      const float y = std::asin(Clamp(-m.m[0][2], -1.0f, 1.0f));
      float k = std::cos(y);
      if (k == 0.0f)
        k = kSmallCosine;
      const float x = std::atan2(m.m[1][2] / k, m.m[2][2] / k);
      const float z = std::atan2(m.m[0][1] / k, m.m[0][0] / k);
      // Each angle is limited in degrees by the bone file's limits, and only a finite result is
      // kept.
      const math3d::S3D angles{Clamp(x * kRadiansToDegrees, bone.angleMin.x, bone.angleMax.x),
                               Clamp(y * kRadiansToDegrees, bone.angleMin.y, bone.angleMax.y),
                               Clamp(z * kRadiansToDegrees, bone.angleMin.z, bone.angleMax.z)};
      const math3d::SQuaternion rotation = math3d::EulerDegreesToQuaternion(angles.x, angles.y, angles.z);
      if (IsFinite(rotation))
        bone.rotation = rotation;
    }
  }
}

void CSkeleton::ResolveCollisions() {
  for (SBone& bone : m_bones)
    bone.collided = false;
  // Only neighbouring entries of the collider list are tested against each other, and only pairs
  // of spheres.
  for (size_t k = 0; k + 1 < m_colliders.size(); ++k) {
    const SBoneCollider& a = m_colliders[k];
    const SBoneCollider& b = m_colliders[k + 1];
    if (a.type != SBoneCollider::kSphere || b.type != SBoneCollider::kSphere)
      continue;
    // A collider that follows no bone of this skeleton has no place to test.
    if (!IsBone(a.bone) || !IsBone(b.bone))
      continue;
    math3d::S3D pa, pb;
    // Each sphere's centre, point1, follows its bone's world matrix.
    math3d::TransformCoord(a.point1, m_bones[static_cast<size_t>(a.bone)].world, pa);
    math3d::TransformCoord(b.point1, m_bones[static_cast<size_t>(b.bone)].world, pb);
    const math3d::S3D v = Sub(pa, pb);
    const float dist = Length(v);
    const float reach = a.radius + b.radius;
    // Written as !(<=) so a NaN distance is no contact, while spheres that just touch do count.
    if (!(dist <= reach))
      continue;
    // The push runs from b's centre toward a's by the overlap: radii 1 and 1 at distance 1.5 give
    // a push of 0.5, and coincident centres give none.
    const math3d::S3D push = dist == 0.0f ? math3d::S3D{} : Scale(v, (reach - dist) / dist);
    m_bones[static_cast<size_t>(a.bone)].collided = true;
    m_bones[static_cast<size_t>(b.bone)].collided = true;
    // Both bones are flagged for the velocity scale, but only a's bone is moved.
    SolveIK(a.bone, push);
  }
}

// ---------------------------------------------------------------------------
// ".bone" files

bool CSkeleton::LoadBoneFile(const CResourceManager* folder) {
  // No resource folder means no bone settings, which is not a failure.
  if (!folder)
    return true;
  common::CInterfacePtr<IMemory> memory;
  // The folder first, then the archive.
  if (!folder->LoadMemory(m_boneFilePath, memory, kMaxBoneFileBytes) || memory.IsNull())
    folder->LoadArchiveEntry(m_boneFilePath, memory);
  // The data folder's listing is made once; a file saved since then (see
  // SaveBoneFile) is read from where it was saved.
  if (memory.IsNull() && folder->IsDebugMode() && StaysInsideFolder(m_boneFilePath))
    memory = filesystem::ReadFileToMemory(SavedBoneFilePath(m_boneFilePath), kMaxBoneFileBytes);
  if (memory.IsNull() || memory->GetSize() == 0)
    return true;  // no file: no physics bones, no colliders
  return LoadBoneData(static_cast<const uint8_t*>(memory->GetData()), memory->GetSize());
}

bool CSkeleton::LoadBoneData(const uint8_t* data, size_t size) {
  if (size == 0)
    return true;
  fileimage::CFileImageAnalyser reader(data, size);
  std::string tag;
  int32_t version = 0;
  int32_t count = 0;
  // The tag, the version and the bone count must all match this skeleton, or nothing is read.
  if (!reader.ReadCString(tag) || tag != bonefile::kTag || !reader.ReadInt32(version) ||
      version != bonefile::kVersion || !reader.ReadInt32(count) || static_cast<int64_t>(count) != static_cast<int64_t>(m_bones.size()))
    return false;
  for (SBone& bone : m_bones) {
    // Each record's full size is checked first, so the reads below go unchecked.
    if (reader.GetRemaining() < bonefile::kBoneRecordSize)
      return false;
    int32_t physics = 0;
    float v[9];
    reader.ReadInt32(physics);
    for (float& value : v)
      reader.ReadFloat(value);
    bone.physicsEnabled = physics != 0;
    // Record layout: physics flag, then angle min xyz, angle max xyz, damping, mass and collision
    // velocity scale.
    bone.angleMin = {v[0], v[1], v[2]};
    bone.angleMax = {v[3], v[4], v[5]};
    bone.damping = v[6];
    bone.mass = v[7];
    bone.collisionVelocityScale = v[8];
  }
  int32_t colliders = 0;
  if (!reader.ReadInt32(colliders))
    return false;
  m_colliders.clear();
  for (int32_t c = 0; c < colliders; ++c) {
    if (reader.GetRemaining() < bonefile::kColliderFixedSize)
      return false;
    SBoneCollider collider;
    float v[7];
    reader.ReadInt32(collider.type);
    for (float& value : v)
      reader.ReadFloat(value);
    collider.point1 = {v[0], v[1], v[2]};
    collider.point2 = {v[3], v[4], v[5]};
    collider.radius = v[6];
    int32_t idCount = 0;
    reader.ReadInt32(collider.bone);
    reader.ReadInt32(idCount);
    // Checked against what is there before a single id is read.
    if (idCount > 0 && static_cast<uint64_t>(idCount) * 4u > reader.GetRemaining())
      return false;
    // A set drops repeated ids and sorts the rest in ascending order.
    std::set<int32_t> ids;
    for (int32_t i = 0; i < idCount; ++i)
      ids.insert(reader.ReadInt32Unchecked());
    collider.ids.assign(ids.begin(), ids.end());
    m_colliders.push_back(std::move(collider));
  }
  return true;
}

// Writes the same layout LoadBoneData reads, so a saved file loads back into this skeleton.
std::vector<uint8_t> CSkeleton::MakeBoneData() const {
  fileimage::CFileImageMaker writer;
  writer.WriteCString(bonefile::kTag);
  writer.WriteInt32(bonefile::kVersion);
  writer.WriteInt32(static_cast<int32_t>(m_bones.size()));
  for (const SBone& bone : m_bones) {
    writer.WriteInt32(bone.physicsEnabled ? 1 : 0);
    for (float value : {bone.angleMin.x, bone.angleMin.y, bone.angleMin.z, bone.angleMax.x, bone.angleMax.y,
                        bone.angleMax.z, bone.damping, bone.mass, bone.collisionVelocityScale})
      writer.WriteFloat(value);
  }
  writer.WriteInt32(static_cast<int32_t>(m_colliders.size()));
  for (const SBoneCollider& collider : m_colliders) {
    writer.WriteInt32(collider.type);
    for (float value : {collider.point1.x, collider.point1.y, collider.point1.z, collider.point2.x, collider.point2.y,
                        collider.point2.z, collider.radius})
      writer.WriteFloat(value);
    writer.WriteInt32(collider.bone);
    writer.WriteInt32(static_cast<int32_t>(collider.ids.size()));
    for (int32_t id : collider.ids)
      writer.WriteInt32(id);
  }
  return writer.GetBytes();
}

bool CSkeleton::SaveBoneFile() const {
  // The path comes from the model's name, which scripts choose: it must name
  // a place inside the data folder.
  if (!StaysInsideFolder(m_boneFilePath))
    return false;
  filesystem::CFilePath path(SavedBoneFilePath(m_boneFilePath));
  const std::string folder = path.GetDirectory();
  if (!folder.empty() && !filesystem::CreateConfinedFolder(folder))
    return false;
  const std::vector<uint8_t> bytes = MakeBoneData();
  return filesystem::WriteConfinedFile(path.Get(), bytes.data(), static_cast<int64_t>(bytes.size()));
}

}  // namespace sealengine
