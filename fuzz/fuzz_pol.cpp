// The ".pol" reader on arbitrary bytes: it ends without a crash, a hang or
// memory out of proportion to the input, and a file that reads holds only
// faces whose indices lie inside their object's lists.
#include <cstddef>
#include <cstdint>

#include "scene3d/resources/polfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sealengine::CPolFile pol;
  pol.unitScale = 0.0254f;
  if (!pol.Read(data, size))
    return 0;
  for (const auto& object : pol.objects)
    for (const sealengine::SPolFace& face : object->faces)
      for (int k = 0; k < 3; ++k)
        if (face.vertices[k] < 0 || static_cast<size_t>(face.vertices[k]) >= object->vertices.size() ||
            face.uv1[k] < 0 || static_cast<size_t>(face.uv1[k]) >= object->uvs.size())
          __builtin_trap();
  for (const sealengine::SPolBone& bone : pol.bones)
    if (bone.parentIndex >= static_cast<int32_t>(pol.bones.size()))
      __builtin_trap();
  return 0;
}
