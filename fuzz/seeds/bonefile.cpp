// Seeds for fuzz_bonefile: bone files with physics chains, limits, sphere
// and capsule colliders with ids, and the damaged forms the reader refuses.
#include "fuzz/seeds/registry.h"
#include "tests/support/bonewriter.h"

TAZRE_FUZZ_SEEDS(bonefile) {
  bonewriter::SBoneFile file;
  file.bones.resize(4);
  for (size_t i = 1; i < file.bones.size(); ++i) {
    file.bones[i].physics = 1;
    file.bones[i].angleMin[2] = -45.0f;
    file.bones[i].angleMax[2] = 45.0f;
  }
  file.bones[2].mass = 0.0f;
  for (int32_t b = 0; b < 4; ++b) {
    bonewriter::SCollider collider;
    collider.type = b == 2 ? 1 : 0;
    collider.radius = 0.6f;
    collider.bone = b == 3 ? -1 : b;
    collider.ids = {5, 3, 5, 1};
    file.colliders.push_back(collider);
  }
  Add("chain", bonewriter::Write(file));
  bonewriter::SBoneFile bonesOnly = file;
  bonesOnly.colliderSection = false;
  Add("bones_only", bonewriter::Write(bonesOnly));
  bonewriter::SBoneFile none;
  none.bones.resize(2);
  none.colliderCount = -1;
  Add("no_colliders", bonewriter::Write(none));
}
