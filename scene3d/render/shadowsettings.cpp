/*
 * Holds the shadow settings with their defaults, writes them to and reads them from the binary
 * record stream, and resolves each map's margin and split range. Read fills a temporary and
 * assigns it only when every item succeeds.
 */
#include "scene3d/render/shadowsettings.h"

#include <iterator>

#include "base/fileimage.h"

namespace sealengine {

namespace {

void WriteShadowFloatList(fileimage::CFileImageMaker& out, const std::vector<float>& values) {
  // The count goes out as a signed 32-bit value; ReadShadowFloatList reads the same four bytes
  // back as unsigned.
  out.WriteInt32(static_cast<int32_t>(values.size()));
  for (float v : values)
    out.WriteFloat(v);
}

// A count, then that many floats; the count is checked against what is left
// before anything is reserved.
bool ReadShadowFloatList(fileimage::CFileImageAnalyser& in, std::vector<float>& out) {
  uint32_t count = 0;
  // Each float takes 4 bytes, so a count above remaining / 4 cannot be met and fails before the
  // vector is allocated. On failure out is left untouched.
  if (!in.ReadUInt32(count) || count > in.GetRemaining() / 4)
    return false;
  std::vector<float> values(count);
  for (float& v : values)
    if (!in.ReadFloat(v))
      return false;
  out = std::move(values);
  return true;
}

bool SameShadowVector(const math3d::S3D& a, const math3d::S3D& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

// margins and splits each start as copies of the four default entries.
CShadowSettings::CShadowSettings()
    : margins(std::begin(kDefaultShadowMargins), std::end(kDefaultShadowMargins)),
      splits(std::begin(kDefaultShadowSplits), std::end(kDefaultShadowSplits)) {}

void CShadowSettings::Write(fileimage::CFileImageMaker& out) const {
  out.WriteInt32(on);
  out.WriteInt32(fitMode);
  out.WriteFloat(lightDirection.x);
  out.WriteFloat(lightDirection.y);
  out.WriteFloat(lightDirection.z);
  out.WriteFloat(bias);
  out.WriteInt32(sizeLevel);
  WriteShadowFloatList(out, margins);
  WriteShadowFloatList(out, splits);
  out.WriteFloat(density);
  out.WriteFloat(minimumRadius);
}

bool CShadowSettings::Read(fileimage::CFileImageAnalyser& in) {
  CShadowSettings read;
  if (!in.ReadInt32(read.on) || !in.ReadInt32(read.fitMode) || !in.ReadFloat(read.lightDirection.x) ||
      !in.ReadFloat(read.lightDirection.y) || !in.ReadFloat(read.lightDirection.z) || !in.ReadFloat(read.bias) ||
      !in.ReadInt32(read.sizeLevel) || !ReadShadowFloatList(in, read.margins) ||
      !ReadShadowFloatList(in, read.splits) || !in.ReadFloat(read.density) || !in.ReadFloat(read.minimumRadius))
    return false;
  *this = std::move(read);
  return true;
}

float CShadowSettings::MarginOf(size_t map) const {
  if (map < margins.size())
    return margins[map];
  // Past both the saved and the default margins the margin is 0.
  return map < std::size(kDefaultShadowMargins) ? kDefaultShadowMargins[map] : 0.0f;
}

// A split range needs both of its ends from one list: saved splits too short
// for the map give way to the default splits.
float CShadowSettings::SplitNearOf(size_t map) const {
  // Example: saved splits {0, 0.5} give map 0 the range 0 .. 0.5. Map 1 has no far end there, so
  // it takes the defaults 0.965 .. 0.975, and map 3 falls past both lists to 0 .. 1.
  if (map + 1 < splits.size())
    return splits[map];
  return map + 1 < std::size(kDefaultShadowSplits) ? kDefaultShadowSplits[map] : 0.0f;
}

float CShadowSettings::SplitFarOf(size_t map) const {
  if (map + 1 < splits.size())
    return splits[map + 1];
  return map + 1 < std::size(kDefaultShadowSplits) ? kDefaultShadowSplits[map + 1] : 1.0f;
}

bool CShadowSettings::operator==(const CShadowSettings& other) const {
  return on == other.on && fitMode == other.fitMode && SameShadowVector(lightDirection, other.lightDirection) &&
         bias == other.bias && sizeLevel == other.sizeLevel && margins == other.margins && splits == other.splits &&
         density == other.density && minimumRadius == other.minimumRadius;
}

}  // namespace sealengine
