// The skeleton of a model: one world matrix per bone, once per frame, from
// the bone hierarchy and the pose of a motion, with a small bone-physics
// simulation on top.  Bones that the model's ".bone" file marks as physics
// bones keep their own rotation, are pulled by gravity, slowed by damping
// and moved by rotating their physics ancestors with an inverse-kinematics
// step clamped to per-bone Euler limits; sphere colliders on neighbouring
// list places push their bones apart.
//
// Row vectors, translation in the fourth row (base/math3d.h).  The skeleton
// has no lock: its owner keeps updates and edits away while Create runs on
// the loading worker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/math3d.h"
#include "scene3d/resources/motiondata.h"

namespace sealengine {

class CResourceManager;

struct SBone {
  int32_t index = 0;
  int32_t parent = -1;
  math3d::SQuaternion rotation{0.0f, 0.0f, 0.0f, 1.0f};
  math3d::S3D position;
  math3d::S3D offset;                   // applied after the local transform
  math3d::S3D scale{1.0f, 1.0f, 1.0f};  // applied before it
  math3d::SMatrix world = Identity();
  bool physicsEnabled = false;
  math3d::S3D angleMin{-180.0f, -180.0f, -180.0f};
  math3d::S3D angleMax{180.0f, 180.0f, 180.0f};
  math3d::S3D force;
  float damping = 0.5f;
  math3d::S3D acceleration;
  float mass = 1.0f;
  math3d::S3D velocity;  // units per second
  bool collided = false;
  float collisionVelocityScale = 0.2f;
  math3d::S3D previousPosition;

  math3d::S3D WorldPosition() const { return {world.m[3][0], world.m[3][1], world.m[3][2]}; }
  static math3d::SMatrix Identity();
};

struct SBoneCollider {
  enum : int32_t { kSphere = 0, kCapsule = 1 };
  int32_t type = kSphere;
  math3d::S3D point1;  // in the bone's space
  math3d::S3D point2;
  float radius = 0.0f;
  int32_t bone = -1;
  std::vector<int32_t> ids;  // distinct, ascending
};

// What the skeleton reads of a model: the parent index of every bone record
// (-1 for a root) and the model's path in the 3D data ("folder\name.pol").
struct SSkeletonModel {
  std::vector<int32_t> parents;
  std::string filePath;
};

class CSkeleton {
public:
  // Resets the skeleton and builds it for the model: false without a model,
  // for a parent index outside -1..n-1 or a parent chain that never reaches
  // a root (the skeleton is left empty), and for a bone file that does not
  // read (the bones are built and what was read before the fault stays).
  // A model without bones answers true and reads no bone file.  The bone
  // file is read through the data folder (null: none is read).
  bool Create(const SSkeletonModel* model, const CResourceManager* folder);
  // The same with the bone file's bytes at hand (none: no physics).
  bool Create(const SSkeletonModel* model, const uint8_t* boneFile, size_t size);

  // Offsets to zero and scales to one, for every bone.
  void ResetBoneAdjustments();
  // The frame update with one motion: the first fitting pose, then (with a
  // motion) the pose at the frame and a physics step of elapsed
  // milliseconds, then the world matrices.
  void Update(float frame, const CMotionData* motion, int32_t elapsedMilliseconds);
  // The frame update while two motions blend: the matrix list comes
  // straight from the blend, one per track of motion A; no physics.
  void UpdateBlended(float frameA, const CMotionData* motionA, const CMotionData* motionB, float frameB,
                     float blend);
  // Every bone's world matrix, parents first, into the matrix list.
  void UpdateMatrices();

  // Takes every bone's rotation and position from the pose when the key
  // count equals the bone count, once (until the next Create).
  void InitPose(const std::vector<SMotionKey>& pose);
  // The pose for the bones that are not physics bones, when the key count
  // equals the bone count.
  void ApplyAnimatedPose(const std::vector<SMotionKey>& pose);
  // One physics step of dt seconds over the animated pose.  World matrices
  // are those of the last UpdateMatrices; the rotations it changes show in
  // the next one.  A step of 0 seconds keeps the velocities.
  void StepPhysics(float dt, const std::vector<SMotionKey>& pose);
  // Rotates the physics ancestors of bone i so that it moves toward its
  // previous position plus the displacement.
  void SolveIK(int32_t bone, const math3d::S3D& displacement);
  void ResolveCollisions();

  // The ".bone" file at the bone file path, read through the data folder.
  // A missing or empty file is no failure and changes nothing.
  bool LoadBoneFile(const CResourceManager* folder);
  // The same from bytes in memory.
  bool LoadBoneData(const uint8_t* data, size_t size);
  // The current settings as ".bone" bytes.
  std::vector<uint8_t> MakeBoneData() const;
  // Writes MakeBoneData to the bone file path below the loose 3D data
  // folder (<game folder>\DebugData\01_First\3D), making missing folders;
  // folders and file are confined as every write game data names is
  // (base/file.h).  False for an empty path, a path that leaves that
  // folder, a refused one, or a failed write.
  bool SaveBoneFile() const;

  std::vector<SBone>& GetBones() { return m_bones; }
  const std::vector<SBone>& GetBones() const { return m_bones; }
  std::vector<SBoneCollider>& GetColliders() { return m_colliders; }
  const std::vector<SBoneCollider>& GetColliders() const { return m_colliders; }
  const std::vector<math3d::SMatrix>& GetMatrices() const { return m_matrices; }
  const std::vector<int32_t>& GetOrder() const { return m_order; }
  const std::string& GetBoneFilePath() const { return m_boneFilePath; }
  bool HasPhysics() const { return m_hasPhysics; }
  bool IsPoseInitialised() const { return m_poseInitialised; }

private:
  void Reset();
  template <typename LoadBones>
  bool CreateWith(const SSkeletonModel* model, LoadBones load);
  // Bones with their defaults and an order with every parent before its
  // children; false for a parent chain that never ends.
  bool BuildBones(const std::vector<int32_t>& parents);
  bool IsBone(int32_t index) const { return index >= 0 && static_cast<size_t>(index) < m_bones.size(); }

  std::vector<SBone> m_bones;
  std::vector<int32_t> m_order;  // bone indices, every ancestor first
  bool m_hasPhysics = false;
  std::vector<SBoneCollider> m_colliders;
  std::string m_boneFilePath;
  bool m_poseInitialised = false;
  std::vector<math3d::SMatrix> m_matrices;
};

}  // namespace sealengine
