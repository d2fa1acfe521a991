// The ".bone" reader on arbitrary bytes for a skeleton of as many bones as
// the file claims (up to 64), then physics steps over what it read: no
// crash, no hang, no memory out of proportion to the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "scene3d/model/skeleton.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int32_t claimed = 2;
  if (size >= 12)
    std::memcpy(&claimed, data + 8, sizeof claimed);
  if (claimed < 0 || claimed > 64)
    claimed = 2;
  sealengine::SSkeletonModel model{{}, "fuzz\\model.pol"};
  for (int32_t i = 0; i < claimed; ++i)
    model.parents.push_back(i - 1);
  sealengine::CSkeleton skeleton;
  if (skeleton.Create(&model, data, size)) {
    std::vector<sealengine::SMotionKey> pose(static_cast<size_t>(claimed));
    for (size_t i = 1; i < pose.size(); ++i)
      pose[i].position = {1.0f, 0.0f, 0.0f};
    skeleton.InitPose(pose);
    for (int step = 0; step < 8; ++step) {
      skeleton.StepPhysics(0.016f, pose);
      skeleton.UpdateMatrices();
    }
    const std::vector<uint8_t> again = skeleton.MakeBoneData();
    sealengine::CSkeleton reread;
    if (!reread.Create(&model, again.data(), again.size()) || reread.MakeBoneData() != again)
      __builtin_trap();
  }
  return 0;
}
