/*
 * Serialises an SBoneFile field by field through CFileImageMaker: the tag with its terminator, the
 * version, the bone count, fixed-size bone records, then an optional collider section of counted
 * records, each followed by its id list.
 */
#include "tests/support/bonewriter.h"

#include "base/fileimage.h"
#include "scene3d/model/boneformat.h"

namespace bonewriter {

Bytes Write(const SBoneFile& file) {
  fileimage::CFileImageMaker out;
  out.WriteCString(file.tag);
  out.WriteInt32(file.version);
  // The count written may differ from the records that follow, to make damaged files; either way,
  // every record in bones is written.
  out.WriteInt32(file.boneCount.value_or(static_cast<int32_t>(file.bones.size())));
  for (const SBone& bone : file.bones) {
    const size_t start = out.GetSize();
    out.WriteInt32(bone.physics);
    for (float v : bone.angleMin)
      out.WriteFloat(v);
    for (float v : bone.angleMax)
      out.WriteFloat(v);
    out.WriteFloat(bone.damping);
    out.WriteFloat(bone.mass);
    out.WriteFloat(bone.collisionVelocityScale);
    // Each record must be exactly the size the reader expects; if the layout here and the format
    // constant disagree, an empty result is returned instead of a file with shifted records.
    if (out.GetSize() - start != sealengine::bonefile::kBoneRecordSize)
      return {};
  }
  if (file.colliderSection) {
    out.WriteInt32(file.colliderCount.value_or(static_cast<int32_t>(file.colliders.size())));
    for (const SCollider& collider : file.colliders) {
      const size_t start = out.GetSize();
      out.WriteInt32(collider.type);
      for (float v : collider.point1)
        out.WriteFloat(v);
      for (float v : collider.point2)
        out.WriteFloat(v);
      out.WriteFloat(collider.radius);
      out.WriteInt32(collider.bone);
      out.WriteInt32(collider.idCount.value_or(static_cast<int32_t>(collider.ids.size())));
      // Only the fixed part is checked, because the ids that follow have a variable length.
      if (out.GetSize() - start != sealengine::bonefile::kColliderFixedSize)
        return {};
      // The ids are written as given, even when idCount claims another number.
      for (int32_t id : collider.ids)
        out.WriteInt32(id);
    }
  }
  return out.GetBytes();
}

}  // namespace bonewriter
