// Writes ".bone" files for tests and fuzz seeds, with the reader's format
// constants (scene3d/model/boneformat.h).  Tag, version and both counts can
// be set apart from the records to make damaged files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bonewriter {

using Bytes = std::vector<uint8_t>;

struct SBone {
  int32_t physics = 0;
  float angleMin[3] = {-180.0f, -180.0f, -180.0f};
  float angleMax[3] = {180.0f, 180.0f, 180.0f};
  float damping = 0.5f;
  float mass = 1.0f;
  float collisionVelocityScale = 0.2f;
};

struct SCollider {
  int32_t type = 0;
  float point1[3] = {};
  float point2[3] = {};
  float radius = 0.0f;
  int32_t bone = -1;
  std::vector<int32_t> ids;  // written as given
  std::optional<int32_t> idCount;
};

struct SBoneFile {
  std::string tag = "BON";  // written with one zero byte after it
  int32_t version = 0;
  std::vector<SBone> bones;
  std::optional<int32_t> boneCount;  // default: bones.size()
  bool colliderSection = true;       // false ends the file after the bones
  std::vector<SCollider> colliders;
  std::optional<int32_t> colliderCount;
};

Bytes Write(const SBoneFile& file);

}  // namespace bonewriter
