/*
 * Reads and writes the render options as one record: Write emits the pair count, each map pair in
 * ascending key order, then the eight ints. Read checks that the whole record fits in the
 * remaining input before parsing anything. It parses into a temporary and replaces this object
 * only once every value has been read.
 */
#include "scene3d/render/renderoptions.h"

#include <utility>

#include "base/fileimage.h"

namespace sealengine {

CRenderOptions::CRenderOptions()
    : values{{kRenderOptionEdge, 0}, {kRenderOptionLighting, 1}, {kRenderOptionDepthOfField, 0}} {}

// A missing key reads as 0 and is not inserted, so Get never changes the map.
int32_t CRenderOptions::Get(int32_t key) const {
  auto found = values.find(key);
  return found == values.end() ? 0 : found->second;
}

void CRenderOptions::Write(fileimage::CFileImageMaker& out) const {
  out.WriteInt32(static_cast<int32_t>(values.size()));
  for (const auto& [key, value] : values) {
    out.WriteInt32(key);
    out.WriteInt32(value);
  }
  for (int32_t v : ints)
    out.WriteInt32(v);
}

bool CRenderOptions::Read(fileimage::CFileImageAnalyser& in) {
  uint32_t count = 0;
  if (!in.ReadUInt32(count))
    return false;
  // With the top bit set, the pair count is taken as zero and only the eight ints follow.
  if (count & kRenderOptionNoPairsBit)
    count = 0;
  // Sized in 64 bits: a count near 2^29 must not wrap into a small need.
  const uint64_t need = uint64_t{count} * 8 + kRenderOptionIntCount * 4;
  // For example, a count of 3 needs 3 * 8 + 8 * 4 = 56 bytes.
  if (need > in.GetRemaining())
    return false;
  CRenderOptions read;
  // The temporary starts with the constructor's three default keys; clearing it leaves only keys
  // from the data.
  read.values.clear();
  for (uint32_t i = 0; i < count; ++i) {
    int32_t key = 0;
    int32_t value = 0;
    if (!in.ReadInt32(key) || !in.ReadInt32(value))
      return false;
    // A repeated key overwrites, so the later value wins.
    read.values[key] = value;
  }
  for (int32_t& v : read.ints)
    if (!in.ReadInt32(v))
      return false;
  *this = std::move(read);
  return true;
}

}  // namespace sealengine
