// The ".mot" reader on arbitrary bytes, then the pose sampling and the
// cross-fade of what it read (parent chains may loop): no crash, no hang,
// no memory out of proportion to the input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene3d/resources/motiondata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sealengine::CMotionData* motion = new sealengine::CMotionData("fuzz/motion", nullptr);
  if (motion->Load(data, size, nullptr)) {
    for (float frame : {-1.0f, 0.5f, 3.0f, 1e9f})
      (void)sealengine::SampleMotionPose(motion, frame);
    std::vector<math3d::SMatrix> matrices;
    sealengine::BlendMotionPoseMatrices(motion, 1.5f, 0.25f, motion, 0.5f, matrices);
    if (matrices.size() != motion->GetTracks().size())
      __builtin_trap();
  }
  motion->Release();
  return 0;
}
