#include "tests/support/spriteblockwriter.h"

#include "base/fileimage.h"
#include "parts/sprites/sprite.h"

namespace spriteblockwriter {

Bytes WriteCGSpriteBlock(const std::string& name, int32_t transform, const int32_t area[4], int32_t version) {
  fileimage::CFileImageMaker w;
  w.WriteCString(name);
  if (version < partsengine::kSpriteByteFieldsVersion)
    w.WriteInt32(transform);
  else
    w.WriteU8(transform);
  for (int i = 0; i < 4; ++i)
    w.WriteInt32(area[i]);
  return w.GetBytes();
}

Bytes WriteRectangleDetectionBlock(uint8_t mode, const float corners[8], const int32_t area[4]) {
  fileimage::CFileImageMaker w;
  w.WriteU8(mode);
  for (int i = 0; i < 8; ++i)
    w.WriteFloat(corners[i]);
  for (int i = 0; i < 4; ++i)
    w.WriteInt32(area[i]);
  return w.GetBytes();
}

Bytes WriteAlphaClipperBlock(const std::vector<std::pair<int32_t, int32_t>>& entries, int32_t claimedCount) {
  fileimage::CFileImageMaker w;
  w.WriteInt32(claimedCount);
  for (const auto& [number, count] : entries) {
    w.WriteInt32(number);
    w.WriteInt32(count);
  }
  return w.GetBytes();
}

Bytes WriteAlphaClipperBlock(const std::vector<std::pair<int32_t, int32_t>>& entries) {
  return WriteAlphaClipperBlock(entries, static_cast<int32_t>(entries.size()));
}

}  // namespace spriteblockwriter
