/*
 * Serializes a motion file: tag, version, frame and track counts, then for each track its name,
 * id, parent id and keys of seven floats plus the unread floats. WriteWrappingCounts reuses Write
 * with no tracks and only the two counts set, then pads the image to a fixed size.
 */
#include "tests/support/motwriter.h"

#include <cstring>

#include "base/fileimage.h"
#include "scene3d/resources/motformat.h"

namespace motwriter {

Bytes Write(const SMotFile& file) {
  fileimage::CFileImageMaker out;
  // Floats go out as their raw bit patterns through WriteInt32, so they share the byte order of
  // the integer fields.
  auto writeFloat = [&out](float value) {
    int32_t bits;
    std::memcpy(&bits, &value, 4);
    out.WriteInt32(bits);
  };
  out.WriteCString(file.tag);
  out.WriteInt32(file.version);
  // With no tracks and no override the frame count is 0; otherwise it is the first track's key
  // count, even when later tracks hold more or fewer keys.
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
  // The assert ties the per-key layout written above, seven floats plus the unread part, to the
  // reader's key size, so a change on either side fails the build.
  static_assert(sealengine::mot::kKeySize == 7 * 4 + sealengine::mot::kKeyUnreadSize);
  return out.GetBytes();
}

Bytes WriteWrappingCounts() {
  constexpr int32_t kFrames = 350179828;
  constexpr int32_t kTracks = 1197225396;
  static_assert(static_cast<uint64_t>(kTracks) *
                    (sealengine::mot::kMinTrackSize + static_cast<uint64_t>(kFrames) * sealengine::mot::kKeySize) ==
                20);  // modulo 2^64
  SMotFile file;
  file.frameCount = kFrames;
  file.trackCount = kTracks;
  Bytes bytes = Write(file);
  // Zero bytes pad the header out to 103 bytes, so more bytes follow the header than the wrapped
  // size of 20 calls for.
  bytes.resize(103, 0);
  return bytes;
}

}  // namespace motwriter
