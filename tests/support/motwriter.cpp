#include "tests/support/motwriter.h"

#include <cstring>

#include "base/fileimage.h"
#include "scene3d/resources/motformat.h"

namespace motwriter {

Bytes Write(const SMotFile& file) {
  fileimage::CFileImageMaker out;
  auto writeFloat = [&out](float value) {
    int32_t bits;
    std::memcpy(&bits, &value, 4);
    out.WriteInt32(bits);
  };
  out.WriteCString(file.tag);
  out.WriteInt32(file.version);
  out.WriteInt32(file.frameCount.value_or(file.tracks.empty() ? 0 : static_cast<int32_t>(file.tracks[0].keys.size())));
  out.WriteInt32(file.trackCount.value_or(static_cast<int32_t>(file.tracks.size())));
  for (const STrack& track : file.tracks) {
    out.WriteCString(track.name);
    out.WriteInt32(track.id);
    out.WriteInt32(track.parentId);
    for (const SKey& key : track.keys) {
      for (float value : {key.x, key.y, key.z, key.qw, key.qx, key.qy, key.qz})
        writeFloat(value);
      for (float value : key.unread)
        writeFloat(value);
    }
  }
  static_assert(sealengine::mot::kKeySize == 7 * 4 + sealengine::mot::kKeyUnreadSize);
  return out.GetBytes();
}

}  // namespace motwriter
